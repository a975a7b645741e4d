// The Shared Field Properties draft: built from the selected fields and their looks, and
// turned into one properties edit per field that the ticked rows change.

#include "folium/ui/forms/bulk_fields.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <string_view>
#include <unordered_map>

#include "folium/engine/document.hpp"
#include "folium/engine/queries.hpp"
#include "folium/forms/forms.hpp"
#include "folium/ui/forms/field_props.hpp"
#include "folium/ui/i18n/translate.hpp"

namespace folium_ui::bulk_fields {

namespace author = folium_forms::author;
using folium_forms::Field;
using folium_forms::FieldKind;

// Named, so that these helpers never meet the other files' in a unity build.
namespace draft_impl {

constexpr std::uint32_t kReadOnly = 0x1;
constexpr std::uint32_t kRequired = 0x2;
constexpr std::uint32_t kMultiline = 0x1000;

struct FlagSpec {
  std::string_view label;
  std::uint32_t bit;
  bool inverted;
};

constexpr std::array<FlagSpec, 5> kTextFlags{{
    {i18n::en("Scroll long text"), 0x800000, true},
    {i18n::en("Check spelling"), 0x400000, true},
    {i18n::en("Password"), 0x2000, false},
    {i18n::en("Comb of characters"), 0x1000000, false},
    {i18n::en("Field is used for file selection"), 0x100000, false},
}};
constexpr std::array<FlagSpec, 2> kChoiceFlags{{
    {i18n::en("Sort items"), 0x80000, false},
    {i18n::en("Commit selected value immediately"), 0x4000000, false},
}};
constexpr FlagSpec kEditFlag{i18n::en("Allow user to enter custom text"), 0x40000, false};
constexpr FlagSpec kMultiSelectFlag{i18n::en("Multiple selection"), 0x200000, false};

constexpr const char* kNotFound = i18n::en("The selected fields could not be found. Select them again.");
constexpr const char* kNoWidget =
    i18n::en("A selected field has no widget on any page, so the fields can't be edited together.");

bool is_choice(FieldKind k) { return k == FieldKind::Combo || k == FieldKind::List; }
bool is_check(FieldKind k) { return k == FieldKind::CheckBox || k == FieldKind::Radio; }
bool shows_text(FieldKind k) {
  return k == FieldKind::Text || k == FieldKind::PushButton || is_choice(k);
}

// The first field of each full name, found without a pass over the list per name.
std::unordered_map<std::string_view, const Field*> by_name(const folium_engine::Document& doc) {
  std::unordered_map<std::string_view, const Field*> out;
  if (!doc.fields) return out;
  out.reserve(doc.fields->size());
  for (const Field& f : *doc.fields) out.emplace(f.name, &f);
  return out;
}

const Field* find(const std::unordered_map<std::string_view, const Field*>& index,
                  const std::string& name) {
  const auto it = index.find(name);
  return it == index.end() ? nullptr : it->second;
}

CheckStyle style_of(const folium_engine::Document& doc, const Field* field) {
  if (field == nullptr || !is_check(field->kind) || !doc.editor) return CheckStyle::Check;
  return folium_engine::Document::Q::standard().field_check_style(doc.editor->store, *field).value_or(
      CheckStyle::Check);
}

bool standard_font_name(std::string_view name) {
  for (std::string_view s : {"Helv", "TiRo", "Cour", "Courier", "Helvetica", "Times-Roman"})
    if (name == s) return true;
  return false;
}

template <class T, class F>
Change<T> over(std::span<const Field* const> fields, F&& of) {
  std::vector<T> values;
  values.reserve(fields.size());
  for (const Field* f : fields) values.push_back(of(*f));
  return Change<T>::from_values(values).value_or(Change<T>{});
}

template <class T, class F>
Change<T> over_looks(std::span<const author::Look> looks, F&& of) {
  std::vector<T> values;
  values.reserve(looks.size());
  for (const author::Look& l : looks) values.push_back(of(l));
  return Change<T>::from_values(values).value_or(Change<T>{});
}

}  // namespace draft_impl
using namespace draft_impl;

double tf_size(std::string_view da) {
  double size = 0;
  bool any_tf = false;
  std::string_view before;
  bool has_before = false;
  std::size_t i = 0;
  while (i < da.size()) {
    while (i < da.size() && std::isspace(static_cast<unsigned char>(da[i])) != 0) ++i;
    const std::size_t start = i;
    while (i < da.size() && std::isspace(static_cast<unsigned char>(da[i])) == 0) ++i;
    if (start == i) break;
    const std::string_view word = da.substr(start, i - start);
    if (word == "Tf") {
      any_tf = true;
      size = 0;
      if (has_before) {
        double v = 0;
        const auto [end, ec] = std::from_chars(before.data(), before.data() + before.size(), v);
        if (ec == std::errc{} && end == before.data() + before.size() && std::isfinite(v) && v >= 0)
          size = v == 0 ? 0.0 : v;
      }
    }
    before = word;
    has_before = true;
  }
  return any_tf ? size : 0;
}

std::string_view font_name(FieldFont font) {
  switch (font) {
    case FieldFont::TimesRoman:
      return i18n::en("Times Roman");
    case FieldFont::Courier:
      return i18n::en("Courier");
    case FieldFont::Helvetica:
      break;
  }
  return i18n::en("Helvetica");
}

std::expected<Draft, std::string> Draft::create(const folium_engine::Document& doc,
                                                std::vector<std::string> names) {
  const auto index = by_name(doc);
  std::vector<const Field*> fields;
  fields.reserve(names.size());
  for (const std::string& name : names) {
    const Field* f = find(index, name);
    if (f == nullptr) return std::unexpected(std::string(kNotFound));
    fields.push_back(f);
  }
  std::vector<author::Look> looks;
  looks.reserve(fields.size());
  for (const Field* f : fields) {
    const bool on_page =
        std::any_of(f->widgets.begin(), f->widgets.end(), [](const auto& w) { return w.page.has_value(); });
    std::optional<author::Look> look;
    if (on_page && doc.editor) look = folium_engine::Document::Q::standard().field_look(doc.editor->store, *f);
    if (!look) return std::unexpected(std::string(kNoWidget));
    looks.push_back(*look);
  }
  if (fields.size() < 2) return std::unexpected(std::string(kNotFound));

  Draft d;
  d.all_text = d.all_choice = d.all_checks = d.has_text = true;
  bool all_combo = true;
  bool all_list = true;
  for (const Field* f : fields) {
    d.all_text = d.all_text && f->kind == FieldKind::Text;
    d.all_choice = d.all_choice && is_choice(f->kind);
    d.all_checks = d.all_checks && is_check(f->kind);
    d.has_text = d.has_text && shows_text(f->kind);
    all_combo = all_combo && f->kind == FieldKind::Combo;
    all_list = all_list && f->kind == FieldKind::List;
  }

  std::vector<FlagSpec> specs;
  if (d.all_text) {
    specs.assign(kTextFlags.begin(), kTextFlags.end());
  } else if (d.all_choice) {
    specs.assign(kChoiceFlags.begin(), kChoiceFlags.end());
    if (all_combo)
      specs.push_back(kEditFlag);
    else if (all_list)
      specs.push_back(kMultiSelectFlag);
  }
  for (const FlagSpec& s : specs) {
    FlagRow row{s.label, s.bit, s.inverted};
    const bool first = (fields.front()->flags & s.bit) != 0;
    row.value = first != s.inverted;
    for (const Field* f : fields)
      if (((f->flags & s.bit) != 0) != first) row.mixed = true;
    d.flags.push_back(row);
  }

  // The font: the resource names of the strings and the looks' fonts must all agree.
  const std::string first_font = prepare::da_font(fields.front()->da);
  bool font_mixed = false;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (looks[i].font != looks.front().font) font_mixed = true;
    if (i > 0 && !font_mixed && prepare::da_font(fields[i]->da) != first_font) font_mixed = true;
  }
  d.font.value = looks.front().font;
  d.font.mixed = font_mixed;
  if (font_mixed)
    d.font_label = i18n::en("Mixed");
  else if (standard_font_name(first_font))
    d.font_label = font_name(looks.front().font);
  else
    d.font_label = i18n::en("Custom font");

  const std::span<const Field* const> fs(fields);
  d.font_size = over<double>(fs, [](const Field& f) { return tf_size(f.da); });
  d.tooltip = over<std::string>(fs, [](const Field& f) { return f.tooltip.value_or(""); });
  d.read_only = over<bool>(fs, [](const Field& f) { return (f.flags & kReadOnly) != 0; });
  d.required = over<bool>(fs, [](const Field& f) { return (f.flags & kRequired) != 0; });
  d.locked = over<bool>(fs, [](const Field& f) { return f.locked(); });
  d.alignment = over<std::int64_t>(fs, [](const Field& f) { return f.quadding; });
  d.max_len = over<std::size_t>(
      fs, [](const Field& f) { return static_cast<std::size_t>(f.max_len.value_or(0)); });
  d.multiline = over<bool>(fs, [](const Field& f) { return (f.flags & kMultiline) != 0; });
  d.check_style = over<CheckStyle>(fs, [&](const Field& f) { return style_of(doc, find(index, f.name)); });
  const std::span<const author::Look> ls(looks);
  d.text_color = over_looks<Colour>(ls, [](const author::Look& l) { return l.text_colour; });
  d.border_color = over_looks<std::optional<Colour>>(ls, [](const author::Look& l) { return l.border; });
  d.fill_color = over_looks<std::optional<Colour>>(ls, [](const author::Look& l) { return l.fill; });
  d.border_width = over_looks<double>(ls, [](const author::Look& l) { return l.border_width; });
  d.border_style = over_looks<BorderStyle>(ls, [](const author::Look& l) { return l.border_style; });

  d.names = std::move(names);
  d.doc = doc.id;
  return d;
}

std::expected<std::vector<folium_engine::Edit>, std::string> Draft::edits(
    const folium_engine::Document& doc) const {
  if (doc.id != this->doc)
    return std::unexpected(std::string(i18n::t("The document changed while you were editing field properties.")));
  const auto index = by_name(doc);

  // The look patch is the same for every field: it is never compared with their looks.
  author::LookPatch patch;
  bool patched = false;
  if (border_color.apply) patch.border = border_color.value, patched = true;
  if (fill_color.apply) patch.fill = fill_color.value, patched = true;
  // A number that is no number never reaches the file; one out of range is held in it.
  if (border_width.apply && std::isfinite(border_width.value))
    patch.border_width = std::clamp(border_width.value, 0.0, 12.0), patched = true;
  if (border_style.apply) patch.border_style = border_style.value, patched = true;
  if (has_text && text_color.apply) patch.text_colour = text_color.value, patched = true;
  if (has_text && font.apply) patch.font = font.value, patched = true;

  std::vector<folium_engine::Edit> out;
  for (const std::string& name : names) {
    const Field* f = find(index, name);
    if (f == nullptr)
      return std::unexpected(i18n::fmt(i18n::t("The field {name} no longer exists."), {{"name", name}}));
    author::FieldProps p;
    if (tooltip.apply && tooltip.value != f->tooltip.value_or("")) p.tooltip = tooltip.value;
    if (read_only.apply && read_only.value != ((f->flags & kReadOnly) != 0)) p.read_only = read_only.value;
    if (required.apply && required.value != ((f->flags & kRequired) != 0)) p.required = required.value;
    if (all_text && multiline.apply && multiline.value != ((f->flags & kMultiline) != 0))
      p.multiline = multiline.value;
    if (all_text && max_len.apply && max_len.value != f->max_len.value_or(0)) {
      const std::size_t limit = std::min<std::size_t>(max_len.value, 1000000);
      p.max_len = limit == 0 ? std::optional<std::size_t>() : std::optional<std::size_t>(limit);
    }
    if ((all_text || all_choice) && alignment.apply && alignment.value != f->quadding)
      p.align = static_cast<std::size_t>(std::clamp<std::int64_t>(alignment.value, 0, 2));
    if (locked.apply && locked.value != f->locked()) p.locked = locked.value;
    if (all_checks && check_style.apply && check_style.value != style_of(doc, f))
      p.check_style = check_style.value;
    if (has_text && font_size.apply && std::isfinite(font_size.value))
      p.font_size = std::clamp(font_size.value, 0.0, 100.0);
    if (patched) p.look_patch = patch;
    for (const FlagRow& row : flags) {
      if (!row.apply) continue;
      const bool now = ((f->flags & row.bit) != 0) != row.inverted;
      if (row.value != now) p.flag_changes.emplace_back(row.bit, row.value != row.inverted);
    }
    if (p == author::FieldProps{}) continue;
    out.push_back(folium_engine::Edit{folium_engine::Edit::SetFieldProps{name, std::move(p)}});
  }
  return out;
}

}  // namespace folium_ui::bulk_fields
