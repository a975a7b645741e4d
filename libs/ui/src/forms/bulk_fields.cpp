// The Shared Field Properties draft: built from the selected fields and their looks, and
// turned into one properties edit per field that the ticked rows change.

#include "folium/ui/forms/bulk_fields.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <string_view>
#include <unordered_map>

#include "folium/engine/edit.hpp"
#include "folium/ui/look/swatches.hpp"
#include "folium/ui/look/fields.hpp"
#include "folium/ui/look/widgets.hpp"
#include "folium/ui/look/widgets_wrapped.hpp"
#include "folium/engine/document.hpp"
#include "folium/engine/queries.hpp"
#include "folium/forms/appearance.hpp"
#include "folium/forms/author.hpp"
#include "folium/forms/forms.hpp"
#include "folium/ui/forms/field_props.hpp"
#include "folium/ui/i18n/describe.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/shared/dialog_parts.hpp"
#include "forms/field_dialog_parts.hpp"
#include "look/gui_names.hpp"

namespace folium_ui::bulk_fields {

namespace author = folium_forms::author;
using folium_forms::Field;
using folium_forms::FieldKind;

// Named, so that these helpers never meet the other files' in a unity build.
namespace draft_impl {

// These three bits have rows of their own in the dialog, so they stay out of the FlagSpec tables.
// create() reads them for the starting values and edits() reads them again to see whether a field
// would change.
constexpr std::uint32_t kReadOnly = 0x1;
constexpr std::uint32_t kRequired = 0x2;
constexpr std::uint32_t kMultiline = 0x1000;

// One flag row as it is offered: `bit` is tested in the field's flags, and `inverted` means that a
// set bit reads as No under this label. With `inverted` true, a field whose bit is clear shows
// Yes.
struct FlagSpec {
  std::string_view label;
  std::uint32_t bit;
  bool inverted;
};

// The rows appear in this order. The first two are worded as the opposite of their bit, hence the
// `true`.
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
// This flag and the next are kept apart from kChoiceFlags because each suits one kind: this one is
// added when every field is a combo, the next when every field is a list. A mix of combos and
// lists gets neither.
constexpr FlagSpec kEditFlag{i18n::en("Allow user to enter custom text"), 0x40000, false};
constexpr FlagSpec kMultiSelectFlag{i18n::en("Multiple selection"), 0x200000, false};

// Also the answer when fewer than two fields are selected, not just when a name is missing.
constexpr const char* kNotFound = i18n::en("The selected fields could not be found. Select them again.");
constexpr const char* kNoWidget =
    i18n::en("A selected field has no widget on any page, so the fields can't be edited together.");

bool is_choice(FieldKind k) { return k == FieldKind::Combo || k == FieldKind::List; }
bool is_check(FieldKind k) { return k == FieldKind::CheckBox || k == FieldKind::Radio; }
// Decides Draft::has_text, which gates the font, font size and text colour both in the dialog and
// in edits(). Check boxes and radio buttons fall outside it.
bool shows_text(FieldKind k) {
  return k == FieldKind::Text || k == FieldKind::PushButton || is_choice(k);
}

// The first field of each full name, found without a pass over the list per name.
std::unordered_map<std::string_view, const Field*> by_name(const folium_engine::Document& doc) {
  // Keys are views of the fields' own names and values point into doc.fields, so the map must not
  // outlive that list or survive a change to it. A document without a field list gives an empty
  // map, and each lookup then misses.
  std::unordered_map<std::string_view, const Field*> out;
  if (!doc.fields) return out;
  out.reserve(doc.fields->size());
  // emplace leaves an existing key alone, which is what makes the first of two equally named
  // fields win.
  for (const Field& f : *doc.fields) out.emplace(f.name, &f);
  return out;
}

const Field* find(const std::unordered_map<std::string_view, const Field*>& index,
                  const std::string& name) {
  const auto it = index.find(name);
  return it == index.end() ? nullptr : it->second;
}

// Falls back to Check for a null field, a field of another kind or a document without an editor.
// The fallback lets create() ask this of any selection; the result is offered and applied only
// when all_checks holds.
CheckStyle style_of(const folium_engine::Document& doc, const Field* field) {
  if (field == nullptr || !is_check(field->kind) || !doc.editor) return CheckStyle::Check;
  return folium_forms::author::check_style(doc.editor->store, *field);
}

// Affects just the caption of the font row: a resource name outside this list is captioned as a
// custom font even when its look maps to one of the three FieldFont values.
bool standard_font_name(std::string_view name) {
  for (std::string_view s : {"Helv", "TiRo", "Cour", "Courier", "Helvetica", "Times-Roman"})
    if (name == s) return true;
  return false;
}

// Reads one property from each field, in selection order, and leaves it to Change::from_values to
// merge the values. A default Change stands in when that yields nothing.
template <class T, class F>
Change<T> over(std::span<const Field* const> fields, F&& of) {
  std::vector<T> values;
  values.reserve(fields.size());
  for (const Field* f : fields) values.push_back(of(*f));
  return Change<T>::from_values(values).value_or(Change<T>{});
}

// The same merge as over(), for properties that come from the looks instead of the field records.
template <class T, class F>
Change<T> over_looks(std::span<const author::Look> looks, F&& of) {
  std::vector<T> values;
  values.reserve(looks.size());
  for (const author::Look& l : looks) values.push_back(of(l));
  return Change<T>::from_values(values).value_or(Change<T>{});
}

}  // namespace draft_impl
using namespace draft_impl;

// Finds the font size in a default appearance string by splitting it at white space and taking the
// word right before `Tf`. The last Tf counts: "/Helv 12 Tf 0 g" gives 12, and "/Helv 12 Tf /Cour 9
// Tf" gives 9. A string without Tf gives 0, which the dialog presents as automatic sizing.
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
    // An empty word means that only trailing white space was left, so the scan is over.
    if (start == i) break;
    const std::string_view word = da.substr(start, i - start);
    if (word == "Tf") {
      any_tf = true;
      // Cleared for every Tf, so that a later one with a bad operand gives 0 instead of keeping
      // the size of an earlier one.
      size = 0;
      if (has_before) {
        double v = 0;
        const auto [end, ec] = std::from_chars(before.data(), before.data() + before.size(), v);
        // The whole word has to be a number: "12pt" stops early at "p" and counts as 0, as do
        // negative, infinite and overflowing values. The test against 0 turns a parsed -0 into
        // plain 0.
        if (ec == std::errc{} && end == before.data() + before.size() && std::isfinite(v) && v >= 0)
          size = v == 0 ? 0.0 : v;
      }
    }
    // Stored after the Tf test, so that `before` is still the operand when the operator is
    // reached.
    before = word;
    has_before = true;
  }
  return any_tf ? size : 0;
}

// Returns the English text, which callers pass through t() for display. A value outside the
// enumerators also ends up as Helvetica.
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

// Builds the draft in three passes: resolve every name, read every look, then merge the
// properties. The first failure ends it with a message and no draft, so `fields`, `looks` and
// `names` have the same length and order afterwards.
std::expected<Draft, i18n::Text> Draft::create(const folium_engine::Document& doc,
                                               std::vector<std::string> names) {
  const auto index = by_name(doc);
  std::vector<const Field*> fields;
  fields.reserve(names.size());
  for (const std::string& name : names) {
    const Field* f = find(index, name);
    if (f == nullptr) return std::unexpected(i18n::Text(kNotFound));
    fields.push_back(f);
  }
  std::vector<author::Look> looks;
  looks.reserve(fields.size());
  for (const Field* f : fields) {
    // One widget placed on a page is enough. A field that has none, or a document without an
    // editor, leaves `look` empty and ends in kNoWidget.
    const bool on_page =
        std::any_of(f->widgets.begin(), f->widgets.end(), [](const auto& w) { return w.page.has_value(); });
    std::optional<author::Look> look;
    if (on_page && doc.editor) look = folium_forms::author::look(doc.editor->store, *f);
    if (!look) return std::unexpected(i18n::Text(kNoWidget));
    looks.push_back(*look);
  }
  // The code below relies on this check: it calls front() on both lists, and the all_* flags,
  // which start out true, would stay true for an empty selection.
  if (fields.size() < 2) return std::unexpected(i18n::Text(kNotFound));

  Draft d;
  // Each of these starts true and is ANDed with one test per field, so a single field of another
  // kind clears it for good. A text field with a combo leaves has_text true, but all_text and
  // all_choice false.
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

  // A selection that is neither all text nor all choice fields leaves this empty, and the dialog
  // then shows no flag rows.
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
    // The raw bits are compared, not the shown values, since inversion is the same for all fields.
    // The row shows the first field's state: bit set with `inverted` true gives `value` false. One
    // field that differs makes it mixed.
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
    // Two fields can look alike yet name different font resources, and that counts as mixed too.
    // Field 0 is skipped because first_font came from it.
    if (i > 0 && !font_mixed && prepare::da_font(fields[i]->da) != first_font) font_mixed = true;
  }
  d.font.value = looks.front().font;
  d.font.mixed = font_mixed;
  // Three captions for the closed drop-down: differing fonts, one known standard font, or one
  // shared font whose resource name isn't in the standard list. The caption gives way to the
  // chosen font's name once the row is ticked.
  if (font_mixed)
    d.font_label = i18n::en("Mixed");
  else if (standard_font_name(first_font))
    d.font_label = font_name(looks.front().font);
  else
    d.font_label = i18n::en("Custom font");

  const std::span<const Field* const> fs(fields);
  d.font_size = over<double>(fs, [](const Field& f) { return tf_size(f.da); });
  // A missing tooltip and an empty one are treated as equal here, and edits() compares them in the
  // same way.
  d.tooltip = over<std::string>(fs, [](const Field& f) { return f.tooltip.value_or(""); });
  d.read_only = over<bool>(fs, [](const Field& f) { return (f.flags & kReadOnly) != 0; });
  d.required = over<bool>(fs, [](const Field& f) { return (f.flags & kRequired) != 0; });
  d.locked = over<bool>(fs, [](const Field& f) { return f.locked(); });
  d.alignment = over<std::int64_t>(fs, [](const Field& f) { return f.quadding; });
  // A field without a limit is read as 0, the value that edits() turns back into no limit.
  d.max_len = over<std::size_t>(
      fs, [](const Field& f) { return static_cast<std::size_t>(f.max_len.value_or(0)); });
  d.multiline = over<bool>(fs, [](const Field& f) { return (f.flags & kMultiline) != 0; });
  // The lookup by name leads back to the same field, because `fields` was itself filled from this
  // index.
  d.check_style = over<CheckStyle>(fs, [&](const Field& f) { return style_of(doc, find(index, f.name)); });
  const std::span<const author::Look> ls(looks);
  d.text_color = over_looks<Colour>(ls, [](const author::Look& l) { return l.text_colour; });
  d.border_color = over_looks<std::optional<Colour>>(ls, [](const author::Look& l) { return l.border; });
  d.fill_color = over_looks<std::optional<Colour>>(ls, [](const author::Look& l) { return l.fill; });
  d.border_width = over_looks<double>(ls, [](const author::Look& l) { return l.border_width; });
  d.border_style = over_looks<BorderStyle>(ls, [](const author::Look& l) { return l.border_style; });

  // Moved only now, when nothing below needs the argument. The names and the document id are all
  // the draft keeps of the selection; no field pointer is stored, so edits() has to look the
  // fields up again.
  d.names = std::move(names);
  d.doc = doc.id;
  return d;
}

// Turns the ticked rows into edits, in the order of `names`. Fields are compared as they stand in
// `doc` now, not as they were in create(). The draft itself isn't changed, and an error returns no
// edits at all, even if earlier fields had already produced some.
std::expected<std::vector<folium_engine::Edit>, SharedPropsError> Draft::edits(
    const folium_engine::Document& doc) const {
  if (doc.id != this->doc)
    return std::unexpected(SharedPropsError::of(SharedPropsErrorKind::DocumentChanged));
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
  // Text colour and font need every field to show text. Without the has_text test, a mixed
  // selection could send them to check boxes.
  if (has_text && text_color.apply) patch.text_colour = text_color.value, patched = true;
  if (has_text && font.apply) patch.font = font.value, patched = true;

  std::vector<folium_engine::Edit> out;
  for (const std::string& name : names) {
    const Field* f = find(index, name);
    if (f == nullptr)
      return std::unexpected(SharedPropsError::with(SharedPropsErrorKind::FieldGone, "name", name));
    // Starts empty for each field. Most rows set a property only if they are ticked and the
    // field's present value differs, so a field that already matches adds nothing.
    author::FieldProps p;
    if (tooltip.apply && tooltip.value != f->tooltip.value_or("")) p.tooltip = tooltip.value;
    if (read_only.apply && read_only.value != ((f->flags & kReadOnly) != 0)) p.read_only = read_only.value;
    if (required.apply && required.value != ((f->flags & kRequired) != 0)) p.required = required.value;
    if (all_text && multiline.apply && multiline.value != ((f->flags & kMultiline) != 0))
      p.multiline = multiline.value;
    // A field with no limit counts as 0 here, so asking for 0 changes nothing in it.
    if (all_text && max_len.apply && max_len.value != f->max_len.value_or(0)) {
      const std::size_t limit = std::min<std::size_t>(max_len.value, 1000000);
      // Zero is passed on as an empty optional, meaning no limit, and not as a limit of zero
      // characters. A field limited to 20 with 0 typed in therefore loses its limit.
      p.max_len = limit == 0 ? std::optional<std::size_t>() : std::optional<std::size_t>(limit);
    }
    if ((all_text || all_choice) && alignment.apply && alignment.value != f->quadding)
      p.align = static_cast<std::size_t>(std::clamp<std::int64_t>(alignment.value, 0, 2));
    if (locked.apply && locked.value != f->locked()) p.locked = locked.value;
    if (all_checks && check_style.apply && check_style.value != style_of(doc, f))
      p.check_style = check_style.value;
    // Not compared with the field's present size: a ticked, finite size is set on every field,
    // held within 0 to 100. NaN and infinity are skipped because clamp can't put a NaN in range.
    if (has_text && font_size.apply && std::isfinite(font_size.value))
      p.font_size = std::clamp(font_size.value, 0.0, 100.0);
    if (patched) p.look_patch = patch;
    for (const FlagRow& row : flags) {
      if (!row.apply) continue;
      // The comparison is made in the terms of the label, then turned back into a bit. For "Scroll
      // long text", which is inverted, a field with the bit set reads as No; choosing Yes differs,
      // and Yes against inverted gives false, so the bit is cleared.
      const bool now = ((f->flags & row.bit) != 0) != row.inverted;
      if (row.value != now) p.flag_changes.emplace_back(row.bit, row.value != row.inverted);
    }
    // Properties still equal to a default FieldProps would change nothing, so the field gets no
    // edit. The result may be an empty list, which is not an error.
    if (p == author::FieldProps{}) continue;
    out.push_back(folium_engine::Edit{folium_engine::Edit::SetFieldProps{name, std::move(p)}});
  }
  return out;
}

}  // namespace folium_ui::bulk_fields

// ---- The dialog ----

namespace folium_ui::bulk_fields {

using i18n::fmt;
using i18n::t;
namespace parts = prepare::dialog_parts;

// Named, so that these helpers never meet the other files' in a unity build.
namespace body_impl {

constexpr float kWidth = 600;
constexpr float kColumnGap = 16;
constexpr float kRowGap = 10;
constexpr float kRowHeight = parts::kRow;

constexpr std::array<const char*, 5> kStyles{i18n::en("Solid"), i18n::en("Dashed"), i18n::en("Beveled"),
                                             i18n::en("Inset"), i18n::en("Underline")};
constexpr std::array<const char*, 6> kChecks{i18n::en("Check"),   i18n::en("Circle"), i18n::en("Cross"),
                                             i18n::en("Diamond"), i18n::en("Square"), i18n::en("Star")};
// The position is the alignment value itself: Left is 0, Center 1 and Right 2, matching the clamp
// in edits().
constexpr std::array<const char*, 3> kAlignments{i18n::en("Left"), i18n::en("Center"), i18n::en("Right")};
constexpr std::array<const char*, 3> kTabs{i18n::en("General"), i18n::en("Appearance"), i18n::en("Options")};

std::vector<std::string> translated(std::span<const char* const> english) {
  std::vector<std::string> out;
  for (const char* e : english) out.emplace_back(t(e));
  return out;
}

// A drop-down over a choice of `entries`, bound to the index `current`; the entries are
// shown as given.
float choice(Ui& ui, Vec2 at, std::string_view label, const std::string& closed,
             const std::vector<std::string>& entries, std::size_t current,
             const std::function<void(std::size_t)>& choose) {
  // As wide as the entries need, but at least 160, so that short lists such as Yes and No don't
  // give a tiny control.
  const float w = std::max(160.0f, parts::drop_width(ui.ctx(), entries));
  // A pick is ignored while `ui` is disabled, which is how row() hands over the editor of an
  // unticked row.
  const Rect r = parts::drop_down(ui, at, w, label, closed, entries, current, [&](std::size_t i) {
    if (ui.enabled()) choose(i);
  });
  return r.height();
}

// A number typed, dragged or stepped within [lo, hi]; the value changes only when the
// user changed it, so a value shown clamped stays as it is.
float decimal(Ui& ui, Vec2 at, std::string_view label, double& value, double lo, double hi) {
  double shown = value;
  const Response r =
      widgets::drag_value(ui, Rect{at.x, at.y, at.x + 120, at.y + kRowHeight}, label, shown, lo, hi, 0.25, 2, " pt");
  if (r.changed && ui.enabled() && std::isfinite(shown)) value = std::clamp(shown, lo, hi);
  return kRowHeight;
}

// Works like decimal() for whole numbers. A value above `hi` is shown as `hi` but stays stored
// until the user edits it: 2000000 with a top of 1000000 shows 1000000. The limiting is done
// before the cast, so a large size_t can't overflow the int.
float count(Ui& ui, Vec2 at, std::string_view label, std::size_t& value, int lo, int hi) {
  int shown = static_cast<int>(std::min<std::size_t>(value, static_cast<std::size_t>(hi)));
  const Response r =
      widgets::number_field(ui, Rect{at.x, at.y, at.x + 120, at.y + kRowHeight}, label, shown, lo, hi, "");
  if (r.changed && ui.enabled()) value = static_cast<std::size_t>(std::clamp(shown, lo, hi));
  return kRowHeight;
}

// Takes the English label and measures its translation, so the tick column fits the language in
// use.
float tick_width(loom_ui::gui::Context& ctx, std::string_view label) {
  return widgets::text_width(ctx, t(label), parts::font(ctx)) + 34;
}

void general(Ui& ui, Grid& g, Draft& d) {
  row(ui, g, i18n::en("Tooltip:"), d.tooltip, [&](Ui& e, Vec2 at) {
    (void)widgets::text_field(e, Rect{at.x, at.y, at.x + 280, at.y + kRowHeight}, t("Tooltip:"), d.tooltip.value,
                              4096);
    return kRowHeight;
  });
  bool_row(ui, g, i18n::en("Read Only"), d.read_only.value, d.read_only.mixed, d.read_only.apply);
  bool_row(ui, g, i18n::en("Required"), d.required.value, d.required.mixed, d.required.apply);
  bool_row(ui, g, i18n::en("Locked"), d.locked.value, d.locked.mixed, d.locked.apply);
}

// The rows for text come first and are drawn only if every field shows text; the border and fill
// rows suit any selection. A row added here needs its label in tab_labels() too, or the tick
// column may be too narrow for it.
void appearance(Ui& ui, Grid& g, Draft& d) {
  if (d.has_text) {
    row(ui, g, i18n::en("Font Size:"), d.font_size,
        [&](Ui& e, Vec2 at) { return decimal(e, at, t("Font Size:"), d.font_size.value, 0, 100); });
    row(ui, g, i18n::en("Font:"), d.font, [&](Ui& e, Vec2 at) {
      // The order must follow FieldFont, because the index is cast to it and back.
      const std::vector<std::string> names{"Helvetica", "Times Roman", "Courier"};
      // Until the row is ticked, the caption from create() is shown, which may be "Mixed" or
      // "Custom font". After that it is the name of the font that would be applied.
      const std::string closed(d.font.apply ? t(font_name(d.font.value)) : t(d.font_label));
      return choice(e, at, t("Font:"), closed, names, static_cast<std::size_t>(d.font.value),
                    [&](std::size_t i) { d.font.value = static_cast<FieldFont>(i); });
    });
    row(ui, g, i18n::en("Text Color:"), d.text_color, [&](Ui& e, Vec2 at) {
      Ui grid = e.child("text-colour", e.rect());
      const auto pick = swatches::swatch_grid(grid, at, d.text_color.value);
      if (pick.chosen && e.enabled()) d.text_color.value = *pick.chosen;
      return pick.size.y;
    });
  }
  row(ui, g, i18n::en("Border Color:"), d.border_color,
      [&](Ui& e, Vec2 at) { return color(e, at, d.border_color.value); });
  row(ui, g, i18n::en("Fill Color:"), d.fill_color,
      [&](Ui& e, Vec2 at) { return color(e, at, d.fill_color.value); });
  row(ui, g, i18n::en("Line Thickness:"), d.border_width,
      [&](Ui& e, Vec2 at) { return decimal(e, at, t("Line Thickness:"), d.border_width.value, 0, 12); });
  row(ui, g, i18n::en("Line Style:"), d.border_style, [&](Ui& e, Vec2 at) {
    const auto names = translated(kStyles);
    // Keeps the index inside kStyles, whatever value the style has.
    const auto at_style = std::min<std::size_t>(static_cast<std::size_t>(d.border_style.value), 4);
    return choice(e, at, t("Line Style:"), names[at_style], names, at_style,
                  [&](std::size_t i) { d.border_style.value = static_cast<BorderStyle>(i); });
  });
}

void options(Ui& ui, Grid& g, Draft& d) {
  if (d.all_text || d.all_choice) {
    row(ui, g, i18n::en("Alignment:"), d.alignment, [&](Ui& e, Vec2 at) {
      const auto names = translated(kAlignments);
      // Anything other than 1 and 2 is shown as Left. This affects the display alone; the stored
      // value changes when an entry is chosen.
      const std::size_t shown = d.alignment.value == 1 ? 1 : d.alignment.value == 2 ? 2 : 0;
      return choice(e, at, t("Alignment:"), names[shown], names, shown,
                    [&](std::size_t i) { d.alignment.value = static_cast<std::int64_t>(i); });
    });
  }
  if (d.all_text) {
    bool_row(ui, g, i18n::en("Multi-line"), d.multiline.value, d.multiline.mixed, d.multiline.apply);
    row(ui, g, i18n::en("Character limit:"), d.max_len,
        [&](Ui& e, Vec2 at) { return count(e, at, t("Character limit:"), d.max_len.value, 0, 1000000); });
  }
  if (d.all_checks) {
    row(ui, g, i18n::en("Button Style:"), d.check_style, [&](Ui& e, Vec2 at) {
      const auto names = translated(kChecks);
      const auto shown = std::min<std::size_t>(static_cast<std::size_t>(d.check_style.value), 5);
      return choice(e, at, t("Button Style:"), names[shown], names, shown,
                    [&](std::size_t i) { d.check_style.value = static_cast<CheckStyle>(i); });
    });
  }
  for (FlagRow& f : d.flags) bool_row(ui, g, f.label, f.value, f.mixed, f.apply);
}

// The English labels of a tab's rows, for the width of the tick column.
std::vector<std::string_view> tab_labels(const Draft& d) {
  switch (d.tab) {
    case 1:
      if (d.has_text)
        return {"Font Size:", "Font:", "Text Color:", "Border Color:", "Fill Color:", "Line Thickness:",
                "Line Style:"};
      return {"Border Color:", "Fill Color:", "Line Thickness:", "Line Style:"};
    // Lists the labels whether or not their rows are drawn for this selection, so the column may
    // be wider than the visible rows need.
    case 2: {
      std::vector<std::string_view> out{"Alignment:", "Multi-line", "Character limit:", "Button Style:"};
      for (const FlagRow& f : d.flags) out.push_back(f.label);
      return out;
    }
    default:
      return {"Tooltip:", "Read Only", "Required", "Locked"};
  }
}

}  // namespace body_impl
using namespace body_impl;

// Draws the tick box, the editor and the "Mixed" note side by side, then moves g.y down for the
// next row. The editor is called during this function, so callers may capture locals by reference.
void row(Ui& ui, Grid& g, std::string_view label, bool& apply, bool mixed, const Editor& editor) {
  // The row's identity is its English label, so that it is the same in every language.
  Ui scope = ui.child(widgets::Salt("bulk-row", label).c_str(), ui.rect());
  const std::string shown(t(label));
  Ui tick = scope.child("tick", scope.rect());
  const Response r = widgets::toggle(tick, {g.tick_x, g.y + 5}, tick.enabled(),
                                     widgets::CheckBox{&apply, shown}, std::uint8_t{3});
  Ui edit = scope.child("editor", scope.rect());
  // Read after the toggle, which writes `apply` through its pointer, so the editor follows the
  // tick's latest state. The tick box itself stays usable when the editor is off.
  edit.set_enabled(apply && scope.enabled());
  const float h = editor(edit, {g.editor_x, g.y});
  if (mixed) parts::label(scope, {g.mixed_x, g.y}, t("Mixed"), g.muted);
  // The tallest part sets the step: an editor 60 high, taller than the other two, moves the next
  // row down by 70. body() takes the last gap off again.
  g.y += std::max({kRowHeight, r.rect.height(), h}) + kRowGap;
}

void bool_row(Ui& ui, Grid& g, std::string_view label, bool& value, bool mixed, bool& apply) {
  row(ui, g, label, apply, mixed, [&](Ui& e, Vec2 at) {
    // Yes is entry 0, so the index runs opposite to the bool; both conversions below depend on
    // that.
    const std::vector<std::string> names{std::string(t("Yes")), std::string(t("No"))};
    return choice(e, at, t(label), names[value ? 0 : 1], names, value ? 0 : 1,
                  [&](std::size_t i) { value = i == 0; });
  });
}

float color(Ui& ui, Vec2 at, std::optional<Colour>& colour) {
  // A copy derived from `colour` on every call; a toggle reaches `colour` only through the
  // `changed` branch. Unticking needs some colour to start from, so it sets Colour{0, 0, 0}.
  bool none = !colour.has_value();
  Ui tick = ui.child("no-color", ui.rect());
  const Response r = widgets::toggle(tick, {at.x, at.y + 5}, tick.enabled(),
                                     widgets::CheckBox{&none, std::string(t("No color"))}, std::uint8_t{3});
  if (r.changed && ui.enabled()) {
    if (none)
      colour.reset();
    else
      colour = Colour{0, 0, 0};
  }
  Ui grid = ui.child("swatches", ui.rect());
  const auto pick = swatches::swatch_grid(grid, {r.rect.x1 + 12, at.y}, colour);
  if (pick.chosen && ui.enabled()) colour = *pick.chosen;
  // The extra 10 makes up for the toggle being drawn 5 below the top, so the row height covers it.
  return std::max(r.rect.height() + 10, pick.size.y);
}

Answer body(Ui& ui, Draft& d, const theme::Tokens& tokens) {
  auto& ctx = ui.ctx();
  const float x0 = ui.rect().x0;
  Ui frame = ui.child("bulk-fields", Rect{x0, ui.rect().y0, x0 + kWidth, ui.rect().y1});
  float y = frame.rect().y0;
  {
    Ui title = frame.child("title", frame.rect());
    y = widgets::wrapped_text(title, {x0, y}, t("Shared Field Properties"), theme::semibold(18), tokens.text,
                              false)
            .rect.y1 +
        4;
  }
  y = parts::text(frame, {x0, y}, fmt(t("{n} fields selected"), {{"n", std::to_string(d.names.size())}}),
                  tokens.text) +
      4;
  y = parts::text(frame,
                  {x0, y},
                  t("Only checked properties will change. Mixed means the selected fields have different "
                    "values."),
                  tokens.text_muted);
  y += 8;
  const bool has_options = d.all_text || d.all_choice || d.all_checks;
  // Runs before anything reads d.tab, so a stored tab that doesn't exist, or Options for a
  // selection without any, falls back to General.
  if (d.tab > 2 || (d.tab == 2 && !has_options)) d.tab = 0;
  {
    float x = x0;
    float row_h = 0;
    for (std::uint8_t tab = 0; tab < (has_options ? 3 : 2); ++tab) {
      Ui cell = frame.child(widgets::Salt("tab", kTabs[tab]).c_str(), frame.rect());
      const Response r = widgets::mode_tab(cell, {x, y}, t(kTabs[tab]), d.tab == tab, Role::Tab);
      // The rows below read d.tab after this loop, so a click already decides which rows are drawn
      // in this call.
      if (r.clicked) d.tab = tab;
      x = r.rect.x1 + 4;
      row_h = std::max(row_h, r.rect.height());
    }
    y += row_h + 4;
  }
  frame.painter().line({x0, y}, {x0 + kWidth, y}, tokens.border, 1);
  y += 8;
  y = dialogs::scroll_area(frame, "bulk-rows", y, 430, [&](Ui& area, float top) {
    // The widest label of the current tab sets where the editors start, up to 300, so one very
    // long translation can't push them out of the dialog. Labels of 120 and 180 put the editors at
    // 180 + 16 from the left.
    float tick = 0;
    for (std::string_view l : tab_labels(d)) tick = std::max(tick, tick_width(ctx, l));
    const float mixed_w = widgets::text_width(ctx, t("Mixed"), parts::font(ctx));
    Grid g;
    g.tick_x = area.rect().x0;
    g.editor_x = g.tick_x + std::min(tick, 300.0f) + kColumnGap;
    g.mixed_x = area.rect().x1 - mixed_w - kColumnGap;
    g.y = top;
    g.muted = tokens.text_muted;
    // The tab number is part of the id, so the rows of different tabs sit under different parents.
    Ui content = area.child(static_cast<std::uint64_t>(200 + d.tab), area.rect());
    const char* hint = nullptr;
    switch (d.tab) {
      case 1:
        appearance(content, g, d);
        if (d.has_text) hint = i18n::en("Font size 0 uses automatic sizing.");
        break;
      case 2:
        options(content, g, d);
        if (d.all_text) hint = i18n::en("Character limit 0 means no limit. A comb of characters needs a limit.");
        break;
      default:
        general(content, g, d);
        hint = i18n::en("To change locked fields, also set Locked to No.");
        break;
    }
    // g.y already includes the gap after the last row; it is swapped for a fixed 8 before the hint
    // or the end of the area.
    float bottom = g.y - kRowGap + 8;
    if (hint != nullptr) bottom = parts::text(content, {area.rect().x0, bottom}, t(hint), tokens.text_muted);
    return bottom - top;
  });
  if (d.problem) {
    y += 8;
    y = parts::text(frame, {x0, y}, i18n::describe(*d.problem), tokens.text);
  }
  y += 8;
  frame.painter().line({x0, y}, {x0 + kWidth, y}, tokens.border, 1);
  y += 8;
  // Neither `ok` nor `cancel` is set while no button is pressed. The edits aren't made here; the
  // answer just reports the choice and the height used, measured from the top of `ui`.
  Answer answer;
  dialogs::Column col{frame, y};
  if (auto c = col.buttons({{t("OK"), true}, {t("Cancel"), false}})) {
    if (*c == 0)
      answer.ok = true;
    else
      answer.cancel = true;
  }
  answer.height = col.y - ui.rect().y0;
  return answer;
}

}  // namespace folium_ui::bulk_fields
