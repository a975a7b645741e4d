// Keeping an XFA form's datasets and its AcroForm fields in step.

#include "folium/engine/xfa_fields.hpp"

#include <algorithm>

#include "folium/cos/utf8.hpp"
#include "folium/forms/author.hpp"
#include "folium/forms/forms.hpp"
#include "folium/forms/values.hpp"
#include "folium/fonts/win_ansi.hpp"

namespace folium_engine {

// The line break goes between values only: {"a", "b"} gives "a\nb", a single value stays as it is,
// and an empty list gives an empty string.
std::string xfa_joined_values(const std::vector<std::string>& values) {
  std::string out;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i) out += '\n';
    out += values[i];
  }
  return out;
}

namespace {

using folium_forms::Field;
using folium_forms::FieldKind;
using folium_forms::FieldValue;
namespace data = folium_xfa::data;

// A check box counts as on when it has any value at all, whatever the name of its on state. A
// radio group passes on its first value, or none when nothing is chosen. Buttons and signatures
// stay unbound, which change_for answers with no change.
data::FieldData datum_of(const Field& f) {
  switch (f.kind) {
    case FieldKind::Text:
    case FieldKind::Combo:
    case FieldKind::List:
      return data::Text{xfa_joined_values(f.value)};
    case FieldKind::CheckBox:
      return data::Check{!f.value.empty()};
    case FieldKind::Radio:
      return data::Radio{f.value.empty() ? std::nullopt
                                         : std::optional<std::string>(f.value.front())};
    case FieldKind::PushButton:
    case FieldKind::Signature:
      break;
  }
  return data::Unbound{};
}

// The export value a data text stands for: the first option whose export value or display
// text it is, else the text itself.
std::string export_of(const Field& f, const std::string& text) {
  // Both texts of an option lead to the same result: with "DE" shown as "Germany", either one
  // gives "DE". Options are tried in order, so an earlier display text wins over a later export
  // value that is equal to it.
  for (const auto& [exported, shown] : f.options)
    if (exported == text || shown == text) return exported;
  return text;
}

// The value to write into `f` for what the data holds, or nothing when it holds that already.
std::optional<FieldValue> change_for(const Field& f, const data::FieldData& value) {
  if (const auto* t = std::get_if<data::Text>(&value)) {
    if (f.kind == FieldKind::Combo || f.kind == FieldKind::List) {
      std::vector<std::string> chosen;
      // Several choices arrive as one text with a line for each. Lines are trimmed and blank ones
      // dropped, so "A\n\n B " gives A and B, and a text of blank lines gives an empty choice.
      if ((f.flags & folium_forms::FF_MULTI_SELECT) != 0) {
        for (std::string_view line : folium_fonts::split_lines(t->value)) {
          const std::string_view trimmed = folium_cos::utf8::trim_white_space(line);
          if (!trimmed.empty()) chosen.push_back(export_of(f, std::string(trimmed)));
        }
      } else {
        chosen.push_back(
            export_of(f, std::string(folium_cos::utf8::trim_white_space(t->value))));
      }
      // The comparison takes order into account: the same options listed in another order count as
      // a change.
      if (chosen == f.value) return std::nullopt;
      return FieldValue::choice(std::move(chosen));
    }
    if (xfa_joined_values(f.value) == t->value) return std::nullopt;
    return FieldValue::text(t->value);
  }
  if (const auto* c = std::get_if<data::Check>(&value)) {
    // Only on or off is compared; the text of the field's value plays no part.
    if (!f.value.empty() == c->on) return std::nullopt;
    return FieldValue::check(c->on);
  }
  if (const auto* r = std::get_if<data::Radio>(&value)) {
    // Data without a value clears the radio group, unless nothing is chosen already.
    if (!r->value) {
      if (f.value.empty()) return std::nullopt;
      return FieldValue::radio(std::nullopt);
    }
    if (!f.value.empty() && f.value.front() == *r->value) return std::nullopt;
    return FieldValue::radio(r->value);
  }
  return std::nullopt;
}

}  // namespace

std::vector<data::FieldDatum> xfa_field_data(const folium_cos::document::Document& store) {
  std::vector<data::FieldDatum> out;
  for (const Field& f : folium_forms::fields_with_adopted(store).list)
    out.push_back(data::FieldDatum{f.name, datum_of(f), f.object});
  return out;
}

// Writes the datasets' values into the fields and returns the names of those that changed. The
// fields are read once, before the first write, so each comparison is against the value a field
// had at the start. Names that no field bears are passed over, and a value that could not be set
// is left out of the result without an error.
std::vector<std::string> xfa_values_from_datasets(folium_cos::document::Document& store) {
  const auto fields = folium_forms::fields_with_adopted(store);
  std::vector<data::FieldDatum> datums;
  for (const Field& f : fields.list) datums.push_back(data::FieldDatum{f.name, datum_of(f), f.object});
  std::vector<std::string> changed;
  // The values are set with no scripts attached, so taking over the data does not itself start a
  // field's script.
  folium_forms::scripting::NoScripts none;
  for (const auto& [name, value] : data::read_values_with(store, nullptr, datums)) {
    const auto it = std::find_if(fields.list.begin(), fields.list.end(),
                                 [&](const Field& f) { return f.name == name; });
    if (it == fields.list.end()) continue;
    const auto change = change_for(*it, value);
    if (!change) continue;
    if (folium_forms::set_value_with(store, name, *change, none)) changed.push_back(name);
  }
  return changed;
}

// Writes the fields into the datasets and returns the notes made on the way as text. With `only`
// null every field is written, otherwise just those named in it. `datasets` goes in and out: it is
// replaced when the write reports a stored object and keeps its value otherwise, also on failure.
std::expected<std::vector<std::string>, folium_xfa::XfaError> xfa_sync_datasets(
    folium_cos::document::Document& store, const folium_xfa::model::Template* form,
    std::optional<folium_cos::object::ObjRef>& datasets, const std::vector<std::string>* only) {
  std::vector<data::FieldDatum> fields = xfa_field_data(store);
  if (only)
    std::erase_if(fields, [&](const data::FieldDatum& f) {
      return std::find(only->begin(), only->end(), f.name) == only->end();
    });
  // A filter that leaves no field ends here without touching the datasets. Without a filter, even
  // a form with no fields goes on to the write.
  if (only && fields.empty()) return std::vector<std::string>{};
  auto written = data::write_datasets_with(store, form ? &form->root : nullptr, fields, datasets);
  if (!written) return std::unexpected(std::move(written.error()));
  if (written->stored) datasets = written->stored;
  std::vector<std::string> notes;
  for (const auto& note : written->notes) notes.push_back(note.message());
  return notes;
}

// A signature field counts as signed once its dictionary has a V entry; what the entry holds is
// not looked at.
bool has_signed_signature(const folium_cos::document::Document& store) {
  for (const Field& f : folium_forms::fields_with_adopted(store).list) {
    if (f.kind != FieldKind::Signature) continue;
    const auto obj = store.get(f.object.num);
    const auto* d = obj ? obj->dict_view() : nullptr;
    if (d && d->contains("V")) return true;
  }
  return false;
}

// Redraws the fields one after another and stops at the first that fails, with those before it
// already redrawn in the store.
std::expected<void, folium_forms::FormError> xfa_redraw(folium_cos::document::Document& store) {
  for (const Field& f : folium_forms::fields_with_adopted(store).list) {
    if (f.kind == FieldKind::Signature) {
      const auto obj = store.get(f.object.num);
      const auto* d = obj ? obj->dict_view() : nullptr;
      // A signed signature keeps the appearance it has; an unsigned one is drawn like other
      // fields.
      if (d && d->contains("V")) continue;
    }
    if (auto drawn = folium_forms::author::redraw_field(store, f); !drawn)
      return std::unexpected(std::move(drawn.error()));
  }
  return {};
}

}  // namespace folium_engine
