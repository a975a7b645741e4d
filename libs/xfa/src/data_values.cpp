// Field values read out of the datasets and written back into them: dates by the field's
// picture, check boxes judged against their on value, radio groups by their chosen value.

#include "folium/cos/utf8.hpp"
#include "folium/xfa/data.hpp"
#include "folium/xfa/packets.hpp"
#include "folium/xfa/xfa.hpp"

namespace folium_xfa::data {

namespace {

// The template root the caller gave, else the document's own when it reads.
const model::Subform* root_or_own(const folium_cos::document::Document& store,
                                  const model::Subform* root,
                                  std::optional<model::Template>& own) {
  if (root) return root;
  auto t = script::template_of(store);
  if (!t) return nullptr;
  // The template moves into the caller's optional because the returned pointer leads into it; that
  // optional must live as long as the pointer is used.
  own = std::move(*t);
  return &own->root;
}

}  // namespace

// Packets or datasets that can't be read give an empty list, and a field whose path is not in the
// data is left out of the result.
std::vector<std::pair<std::string, FieldData>> read_values_with(
    const folium_cos::document::Document& store, const model::Subform* root,
    const std::vector<FieldDatum>& fields) {
  std::vector<std::pair<std::string, FieldData>> out;
  const auto read = packets::read_packets(store);
  if (!read || !*read) return out;
  const auto tree = parse_datasets((*read)->text);
  if (!tree) return out;
  std::optional<model::Template> own;
  const model::Subform* form = root_or_own(store, root, own);
  for (const FieldDatum& f : fields) {
    if (std::holds_alternative<Unbound>(f.data)) continue;
    const std::string som = som_of(store, f);
    // Without a template nothing tells which containers lack a data level, so the path is taken
    // from the field's SOM step by step.
    const DataPath path = form ? data_path(*form, som) : som_to_path(som);
    const auto value = tree->value_at(path);
    if (!value) continue;
    if (std::holds_alternative<Text>(f.data)) {
      const auto picture = date_pattern_of(store, f.id);
      // With the picture "dd.mm.yyyy" the data's "2024-03-09" becomes "09.03.2024"; a value that
      // is not such a date passes unchanged.
      out.emplace_back(f.name, Text{picture ? iso_to_pattern(*value, *picture) : *value});
    } else if (std::holds_alternative<Check>(f.data)) {
      out.emplace_back(f.name, Check{is_on(*value, items_of(store, f.id).first)});
    } else {
      const std::string_view trimmed = folium_cos::utf8::trim_white_space(*value);
      // A blank value means that no button of the group is chosen.
      out.emplace_back(f.name, Radio{trimmed.empty() ? std::nullopt
                                                     : std::optional<std::string>(trimmed)});
    }
  }
  return out;
}

std::vector<std::pair<std::string, FieldData>> read_values(
    const folium_cos::document::Document& store, const std::vector<FieldDatum>& fields) {
  return read_values_with(store, nullptr, fields);
}

std::expected<DatasetsWrite, XfaError> write_datasets_with(
    folium_cos::document::Document& store, const model::Subform* root,
    const std::vector<FieldDatum>& fields, std::optional<folium_cos::object::ObjRef> prev) {
  // Declared out here so that the template behind form is still alive while wanted reads it.
  std::optional<model::Template> own;
  const model::Subform* form = root_or_own(store, root, own);
  return rewrite(store, {Values{wanted(store, fields, form)}}, prev);
}

}  // namespace folium_xfa::data
