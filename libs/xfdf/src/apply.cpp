// Setting fields from imported name and value pairs, without running document scripts.

#include <algorithm>
#include <unordered_map>

#include "folium/forms/forms.hpp"
#include "folium/forms/scripting.hpp"
#include "folium/forms/values.hpp"
#include "folium/xfdf/xfdf.hpp"

namespace folium_xfdf {

namespace {

using namespace folium_forms;

std::vector<std::string> non_empty(const std::vector<std::string>& values) {
  std::vector<std::string> out;
  for (const auto& v : values)
    if (!v.empty()) out.push_back(v);
  return out;
}

std::optional<FieldValue> value_for(const Field& field, const std::vector<std::string>& values) {
  const std::string first = values.empty() ? std::string() : values.front();
  switch (field.kind) {
    case FieldKind::Text: return FieldValue::text(first);
    case FieldKind::CheckBox: return FieldValue::check(!first.empty() && first != "Off");
    case FieldKind::Radio:
      return FieldValue::radio(first.empty() || first == "Off" ? std::nullopt
                                                               : std::optional<std::string>(first));
    case FieldKind::PushButton:
    case FieldKind::Signature: return std::nullopt;
    case FieldKind::Combo: return FieldValue::choice(non_empty(values));
    case FieldKind::List: {
      if ((field.flags & folium_forms::FF_MULTI_SELECT) && values.size() == 1) {
        const auto& one = values.front();
        for (const auto& opt : field.options)
          if (opt.first == one) return FieldValue::choice({one});
        std::vector<std::string> pieces;
        std::size_t start = 0;
        for (;;) {
          const auto at = one.find(", ", start);
          auto piece = one.substr(start, at == std::string::npos ? std::string::npos : at - start);
          if (!piece.empty()) pieces.push_back(std::move(piece));
          if (at == std::string::npos) break;
          start = at + 2;
        }
        return FieldValue::choice(std::move(pieces));
      }
      return FieldValue::choice(non_empty(values));
    }
  }
  return std::nullopt;
}

void store_flags(Document& doc, folium_cos::object::ObjRef ref, std::uint32_t flags) {
  (void)doc.update_dict(ref.num, ref.gen, [&](folium_cos::object::Dict& d) {
    d.set("Ff", static_cast<std::int64_t>(flags));
  });
}

}  // namespace

void apply_values(Document& doc, const Pairs& pairs, Report& report) {
  // The fields are listed once and each value is written through its record; the form's
  // calculations run once after the last value, which leaves every calculated field as a
  // recalculation after each value would (setting fields one by one by name lists the
  // whole form twice per value: minutes for a form of thousands of fields).
  auto form = folium_forms::fields_with_adopted(doc);
  auto& list = form.list;
  std::unordered_map<std::string_view, std::size_t> by_name;
  for (std::size_t i = 0; i < list.size(); ++i) by_name.try_emplace(list[i].name, i);
  std::vector<bool> written(list.size(), false);
  folium_forms::scripting::NoScripts none;
  bool any = false;
  for (const auto& [name, values] : pairs) {
    const auto found = by_name.find(name);
    if (found == by_name.end()) continue;
    if (written[found->second]) {
      // A second value for a field is written over what the first one left.
      auto fresh = folium_forms::fields_with_adopted(doc).list;
      for (auto& f : fresh)
        if (f.name == name) {
          list[found->second] = std::move(f);
          break;
        }
    }
    const Field& field = list[found->second];
    const auto value = value_for(field, values);
    if (!value) continue;
    // Reading a large form pushed the field's object out of the document's cache; the
    // copy the reading made stands in for it, so that writing does not parse it again.
    if (found->second < form.objects.size())
      doc.remember_loaded(field.object.num, form.objects[found->second]);
    const bool read_only = field.flags & folium_forms::FF_READ_ONLY;
    if (read_only) store_flags(doc, field.object, field.flags & ~folium_forms::FF_READ_ONLY);
    if (folium_forms::write_value(doc, field, *value, none)) {
      ++report.fields;
      any = true;
    } else {
      report.rejected.push_back(name);
    }
    written[found->second] = true;
    if (read_only) store_flags(doc, field.object, field.flags);
  }
  // Writing values changes no field's actions: a form without calculated fields has
  // nothing to recalculate, and listing its fields again would be wasted.
  const bool calculated = std::any_of(list.begin(), list.end(), [](const Field& f) {
    return !f.actions.calculate.is_none() || f.actions.calculate_script.has_value();
  });
  if (any && calculated) (void)folium_forms::recalculate_with(doc, none);
}

}  // namespace folium_xfdf
