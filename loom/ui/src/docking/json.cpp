/*
 * Converts docking enums and sizes to and from JSON. Writers index a name table with the enum's
 * number, and readers turn a name's position in that table back into the enum, so the tables and
 * enumerators must keep the same order.
 */
#include "loom/ui/docking/json.hpp"

namespace loom_ui::docking::json {

nlohmann::json write_axis(SplitAxis a) {
  return std::string(kAxisNames[static_cast<std::size_t>(a)]);
}
nlohmann::json write_zone(Zone z) {
  return std::string(kZoneNames[static_cast<std::size_t>(z)]);
}
nlohmann::json write_split_size(const SplitSize& s) {
  nlohmann::json out = nlohmann::json::object();
  out[std::string(kSizeNames[static_cast<std::size_t>(s.kind)])] = write_number(s.value);
  return out;
}
nlohmann::json write_optional_number(const std::optional<float>& v) {
  return v ? write_number(*v) : nlohmann::json(nullptr);
}

namespace detail {

Read<void> expect_struct_variant(const VariantPick& pick) {
  // Null content means the variant was written as a bare string, with no payload to read.
  if (pick.content == nullptr)
    return std::unexpected(JsonError{"invalid type: unit variant, expected struct variant"});
  if (pick.content->kind != Value::Kind::Object)
    return std::unexpected(invalid_type(*pick.content, "struct variant"));
  return {};
}

// Must run before content is dereferenced, as read_split_size does. The payload may be any JSON
// value, even null, so its type is still unchecked.
Read<void> expect_newtype_variant(const VariantPick& pick) {
  if (pick.content == nullptr)
    return std::unexpected(JsonError{"invalid type: unit variant, expected newtype variant"});
  return {};
}

}  // namespace detail

Read<SplitAxis> read_axis(const Value& v) {
  auto i = read_unit_variant(v, kAxisNames);
  if (!i) return std::unexpected(i.error());
  return static_cast<SplitAxis>(*i);
}

Read<Zone> read_zone(const Value& v) {
  auto i = read_unit_variant(v, kZoneNames);
  if (!i) return std::unexpected(i.error());
  return static_cast<Zone>(*i);
}

Read<SplitSize> read_split_size(const Value& v) {
  auto pick = pick_variant(v, kSizeNames);
  if (!pick) return std::unexpected(pick.error());
  if (auto r = detail::expect_newtype_variant(*pick); !r) return std::unexpected(r.error());
  auto f = read_f32(*pick->content);
  if (!f) return std::unexpected(f.error());
  // pick->index is below the length of kSizeNames, so the cast needs no range check of its own.
  return SplitSize{static_cast<SplitSize::Kind>(pick->index), *f};
}

}  // namespace loom_ui::docking::json
