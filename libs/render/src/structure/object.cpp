/*
 * Implements the insertion-ordered dictionary of document objects, with two small helpers that
 * name a kind and read a number. The pairs sit in pairs_, and a hash map from key to position
 * joins them once there are more than INDEX_FROM. Reads and writes start at find, which uses the
 * map if it exists and scans otherwise; append_new adds a pair and keeps the map in step.
 */
#include "folium/render/structure/object.hpp"

#include <tuple>

namespace folium_render::structure {

namespace {
// Below this many keys a linear scan beats hashing.
constexpr std::size_t INDEX_FROM = 32;
}  // namespace

std::string_view kind_name(ObjKind kind) {
  switch (kind) {
    case ObjKind::Null:
      return "Null";
    case ObjKind::Boolean:
      return "Boolean";
    case ObjKind::Integer:
      return "Integer";
    case ObjKind::Real:
      return "Real";
    case ObjKind::Name:
      return "Name";
    case ObjKind::String:
      return "String";
    case ObjKind::Array:
      return "Array";
    case ObjKind::Dictionary:
      return "Dictionary";
    case ObjKind::Stream:
      return "Stream";
    case ObjKind::Reference:
      return "Reference";
  }
  return "Null";
}

// A float holds integers exactly only up to 16777216, so 16777217 comes back as 16777216.
std::optional<float> Object::as_number() const {
  if (const auto* i = as_int()) return static_cast<float>(*i);
  if (const auto* r = as_real()) return *r;
  return std::nullopt;
}

// The index stores positions, not pointers, so its copy fits the copied pairs as it stands.
Dict::Dict(const Dict& other) : pairs_(other.pairs_) {
  if (other.index_)
    index_ = std::make_unique<std::unordered_map<std::string, std::size_t>>(*other.index_);
}
Dict::Dict(Dict&&) noexcept = default;
Dict& Dict::operator=(const Dict& other) {
  if (this != &other) {
    // Everything that can throw happens while building the copy, so a failed assignment leaves
    // this dictionary unchanged.
    Dict copy(other);
    *this = std::move(copy);
  }
  return *this;
}
Dict& Dict::operator=(Dict&&) noexcept = default;
Dict::~Dict() = default;

std::optional<std::size_t> Dict::find(std::string_view key) const {
  if (index_) {
    auto it = index_->find(std::string(key));
    if (it == index_->end()) return std::nullopt;
    return it->second;
  }
  for (std::size_t i = 0; i < pairs_.size(); ++i) {
    if (pairs_[i].first == key) return i;
  }
  return std::nullopt;
}

// The pointer leads into pairs_, so do not keep it across a set that adds a key.
const Object* Dict::get(std::string_view key) const {
  auto at = find(key);
  return at ? &pairs_[*at].second : nullptr;
}

Object* Dict::get_mut(std::string_view key) {
  auto at = find(key);
  return at ? &pairs_[*at].second : nullptr;
}

void Dict::set(std::string_view key, Object value) {
  if (auto at = find(key)) {
    pairs_[*at].second = std::move(value);
    return;
  }
  append_new(key) = std::move(value);
}

// The caller must know that the key is absent: a second pair with the same key would be stored,
// but emplace would leave the index on the first. Adding the 33rd key builds the index over all 33
// pairs; later keys are added singly.
Object& Dict::append_new(std::string_view key) {
  pairs_.emplace_back(std::piecewise_construct, std::forward_as_tuple(key),
                      std::forward_as_tuple());
  if (index_) {
    index_->emplace(pairs_.back().first, pairs_.size() - 1);
  } else if (pairs_.size() > INDEX_FROM) {
    index_ = std::make_unique<std::unordered_map<std::string, std::size_t>>();
    index_->reserve(pairs_.size() * 2);
    for (std::size_t i = 0; i < pairs_.size(); ++i) index_->emplace(pairs_[i].first, i);
  }
  return pairs_.back().second;
}

// Order counts: the same pairs inserted in another order compare unequal. The index is derived
// data and is left out.
bool operator==(const Dict& a, const Dict& b) { return a.pairs_ == b.pairs_; }

}  // namespace folium_render::structure
