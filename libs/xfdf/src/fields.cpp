#include "src/fields.hpp"

#include "src/text.hpp"

namespace folium_xfdf::detail {

using folium_forms::FieldKind;

Pairs field_pairs(const Document& doc) {
  Pairs out;
  for (auto& f : folium_forms::fields_with_adopted(doc).list) {
    if (f.kind == FieldKind::PushButton || f.kind == FieldKind::Signature) continue;
    if (f.value.empty() && (f.kind == FieldKind::CheckBox || f.kind == FieldKind::Radio))
      f.value.push_back("Off");
    out.emplace_back(std::move(f.name), std::move(f.value));
  }
  return out;
}

std::vector<std::pair<std::string, std::string>> flat_pairs(const Document& doc) {
  std::vector<std::pair<std::string, std::string>> out;
  for (auto& [name, values] : field_pairs(doc)) out.emplace_back(std::move(name), join(values, ", "));
  return out;
}

}  // namespace folium_xfdf::detail
