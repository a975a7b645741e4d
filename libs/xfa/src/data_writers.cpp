// What the form's data should hold, built as change requests for the rewrite: the fields'
// values, the operations a script run recorded, and a picture for an image field.

#include <unordered_set>

#include "folium/platform/base64.hpp"
#include "folium/xfa/data.hpp"

namespace folium_xfa::data {

namespace {

// Caps the wants that a single Instances operation can add, whatever count it carries.
constexpr std::size_t kMaxInstances = 10000;
constexpr std::size_t kMaxContentType = 64;

std::string want_name(const std::string& name, std::size_t i) {
  return name + "[" + std::to_string(i) + "]";
}

// Hashes the path behind the pointer, not the address, so that equal paths in different wants
// meet. WantEq must go on comparing the same parts, the flag and the steps.
struct WantKey {
  std::size_t operator()(const std::pair<bool, const DataPath*>& k) const {
    std::size_t h = k.first ? 1 : 0;
    for (const Step& s : *k.second)
      h = h * 1000003u ^ (std::hash<std::string>{}(s.name) + s.index * 31u);
    return h;
  }
};
struct WantEq {
  bool operator()(const std::pair<bool, const DataPath*>& a,
                  const std::pair<bool, const DataPath*>& b) const {
    return a.first == b.first && *a.second == *b.second;
  }
};

// The group's wants with only the last of each (create, path) kept, in their order.
void close_group(std::vector<Want>& group, std::vector<DatasetsChange>& out) {
  if (group.empty()) return;
  std::unordered_set<std::pair<bool, const DataPath*>, WantKey, WantEq> seen;
  std::vector<bool> keep(group.size());
  // Going backwards, the first insertion of a key is its last occurrence in the group. The keys
  // point into the group's own paths, so nothing may be moved out before this loop has finished.
  for (std::size_t i = group.size(); i-- > 0;)
    keep[i] = seen.insert({group[i].create, &group[i].path}).second;
  std::vector<Want> survivors;
  for (std::size_t i = 0; i < group.size(); ++i)
    if (keep[i]) survivors.push_back(std::move(group[i]));
  out.push_back(Values{std::move(survivors)});
  group.clear();
}

// Drops unwanted characters and carries on rather than stopping at them: "image/png; x=1" becomes
// "image/pngx1". The limit counts the characters kept.
std::string clean_content_type(std::string_view type) {
  std::string out;
  for (char c : type) {
    if (out.size() == kMaxContentType) break;
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '+' || c == '-' || c == '.' || c == '/';
    if (ok) out += c;
  }
  return out;
}

}  // namespace

// Builds one want per field with the create flag off. Fields with an empty path or with no value
// to write are passed over.
std::vector<Want> wanted(const folium_cos::document::Document& store,
                         const std::vector<FieldDatum>& fields, const model::Subform* root) {
  std::vector<Want> out;
  for (const FieldDatum& f : fields) {
    const std::string som = som_of(store, f);
    DataPath path = root ? data_path(*root, som) : som_to_path(som);
    if (path.empty()) continue;
    std::string value;
    if (const auto* check = std::get_if<Check>(&f.data)) {
      auto [on, off] = items_of(store, f.id);
      value = check->on ? on : off;
    } else if (const auto* radio = std::get_if<Radio>(&f.data)) {
      // A group with no button chosen writes an empty value, which clears the earlier choice.
      value = radio->value.value_or("");
    } else if (const auto* text = std::get_if<Text>(&f.data)) {
      // The typed text stands unless the field has a date picture and the text fits it; then the
      // ISO form is written.
      value = text->value;
      if (auto picture = date_pattern_of(store, f.id))
        if (auto iso = pattern_to_iso(text->value, *picture)) value = *iso;
    } else {
      continue;
    }
    out.push_back(Want{som, std::move(path), std::move(value), false});
  }
  return out;
}

// Collects sets and instances into groups that end at each removal, then hands the changes over in
// the order recorded.
std::expected<DatasetsWrite, XfaError> write_data_ops(folium_cos::document::Document& store,
                                                      const std::vector<DataOp>& ops,
                                                      std::optional<folium_cos::object::ObjRef> prev) {
  std::vector<Want> group;
  std::vector<DatasetsChange> out;
  for (const DataOp& op : ops) {
    if (const auto* set = std::get_if<Set>(&op)) {
      if (!set->path.empty()) group.push_back(Want{path_text(set->path), set->path, set->value, false});
    } else if (const auto* inst = std::get_if<Instances>(&op)) {
      // A count of 3 for row asks for row[0], row[1] and row[2], each with the create flag set and
      // an empty value.
      for (std::size_t i = 0; i < std::min(inst->count, kMaxInstances); ++i) {
        DataPath path = inst->path;
        path.push_back({inst->name, i});
        group.push_back(Want{want_name(inst->name, i), std::move(path), {}, true});
      }
    } else if (const auto* rm = std::get_if<Remove>(&op)) {
      if (rm->path.empty()) continue;
      // A removal shifts the indexes of later siblings, so the same path can mean another node
      // afterwards. Closing the group keeps a later want from replacing one recorded before the
      // removal.
      close_group(group, out);
      out.push_back(RemoveNode{rm->path});
    }
  }
  close_group(group, out);
  return rewrite(store, out, prev);
}

std::expected<DatasetsWrite, XfaError> write_data_image(
    folium_cos::document::Document& store, const DataPath& path, std::string_view content_type,
    std::span<const std::uint8_t> bytes, std::optional<folium_cos::object::ObjRef> prev) {
  if (path.empty())
    return std::unexpected(XfaError::refused(XfaReason::of(XfaReasonKind::PictureNeedsPath)));
  // Tested before encoding, so an oversized picture costs no base64 work.
  if (bytes.size() > kMaxPictureBytes)
    return std::unexpected(
        XfaError::refused(XfaReason::with(XfaReasonKind::PictureTooLarge, {{"limit", "8"}})));
  std::vector<DatasetsChange> changes;
  // The create request for the path comes ahead of the image that is to go there, so the order of
  // the two changes matters.
  changes.push_back(Values{{Want{{}, path, {}, true}}});
  changes.push_back(Image{path, clean_content_type(content_type), folium_platform::base64::encode(bytes)});
  return rewrite(store, changes, prev);
}

}  // namespace folium_xfa::data
