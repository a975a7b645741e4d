/*
 * Typed access to a parsed object, which holds one of several kinds of value, and to the
 * dictionary that keeps its entries as a list of pairs in insertion order. Each as_ method here
 * answers only for the kinds it accepts and is otherwise empty; the dictionary's typed getters
 * combine a look-up with one of them. References are not followed, so an integer stored as "12 0
 * R" reads as absent until the caller resolves it.
 */
#include "folium/cos/object.hpp"

#include <cmath>
#include <limits>

namespace folium_cos::object {

std::string to_string(const ObjRef& ref) {
  return std::to_string(ref.num) + " " + std::to_string(ref.gen) + " R";
}

// The view points into this object's own bytes and must not outlive them.
std::optional<std::string_view> Object::as_name() const {
  if (const auto* n = std::get_if<Name>(&value)) return std::string_view(n->bytes);
  return std::nullopt;
}

// Whole-valued reals count as integers: 3.0 gives 3, 3.5 gives nothing.
std::optional<std::int64_t> Object::as_int() const {
  if (const auto* i = std::get_if<std::int64_t>(&value)) return *i;
  if (const auto* r = std::get_if<double>(&value)) {
    const double d = *r;
    // Infinity equals its own truncation, so without the finite test it would saturate below
    // instead of giving nothing.
    if (!std::isfinite(d) || std::trunc(d) != d) return std::nullopt;
    // 2^63 is exactly representable; anything at or past it saturates.
    if (d >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
    // The range is settled before the cast, because converting an out-of-range double to an
    // integer is undefined.
    if (d <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(d);
  }
  return std::nullopt;
}

std::optional<double> Object::as_f64() const {
  if (const auto* r = std::get_if<double>(&value)) return *r;
  // Integers beyond 2^53 in magnitude may be rounded here.
  if (const auto* i = std::get_if<std::int64_t>(&value)) return static_cast<double>(*i);
  return std::nullopt;
}

std::optional<ObjRef> Object::as_ref() const {
  if (const auto* r = std::get_if<ObjRef>(&value)) return *r;
  return std::nullopt;
}

std::optional<bool> Object::as_bool() const {
  if (const auto* b = std::get_if<bool>(&value)) return *b;
  return std::nullopt;
}

const Dict* Object::dict_view() const {
  if (const Dict* d = as_dict()) return d;
  if (const Stream* s = as_stream()) return &s->dict;
  return nullptr;
}

Dict* Object::dict_view_mut() {
  if (Dict* d = as_dict_mut()) return d;
  if (Stream* s = as_stream_mut()) return &s->dict;
  return nullptr;
}

namespace {

// `key == wanted`, with the keys of one length told apart by their first byte before the
// bytes are compared: most keys a look-up passes share their length with another.
bool same_key(const std::string& key, std::string_view wanted) {
  // The empty test keeps wanted[0] from being read when there is no first byte; equal sizes cover
  // key[0] as well.
  return key.size() == wanted.size() && (wanted.empty() || key[0] == wanted[0]) &&
         std::string_view(key) == wanted;
}

}  // namespace

// Scans from the front, so the first of two equal keys wins. The pointer leads into the list and
// may dangle once an entry is added or removed.
const Object* Dict::get(std::string_view key) const {
  for (const auto& [k, v] : pairs_)
    if (same_key(k, key)) return &v;
  return nullptr;
}

// The order of `keys` is the priority, not the order of entries in the dictionary.
const Object* Dict::first_of(std::initializer_list<std::string_view> keys) const {
  for (const std::string_view key : keys)
    if (const Object* v = get(key)) return v;
  return nullptr;
}

Object* Dict::get_mut(std::string_view key) {
  for (auto& [k, v] : pairs_)
    if (same_key(k, key)) return &v;
  return nullptr;
}

std::optional<std::int64_t> Dict::integer(std::string_view key) const {
  const Object* v = get(key);
  return v ? v->as_int() : std::nullopt;
}

std::optional<std::string_view> Dict::name(std::string_view key) const {
  const Object* v = get(key);
  return v ? v->as_name() : std::nullopt;
}

std::optional<ObjRef> Dict::reference(std::string_view key) const {
  const Object* v = get(key);
  return v ? v->as_ref() : std::nullopt;
}

// An existing key keeps its place and only its value changes; a new one goes to the end.
void Dict::set(std::string_view key, Object value) {
  if (Object* existing = get_mut(key)) {
    *existing = std::move(value);
    return;
  }
  pairs_.emplace_back(std::string(key), std::move(value));
}

// Skips the look-up, so the caller must know the key is absent. A duplicate would stay hidden
// behind the first entry until that one is removed.
void Dict::append_new(std::string key, Object value) {
  pairs_.emplace_back(std::move(key), std::move(value));
}

std::optional<Object> Dict::remove(std::string_view key) {
  for (auto it = pairs_.begin(); it != pairs_.end(); ++it) {
    if (it->first == key) {
      Object v = std::move(it->second);
      pairs_.erase(it);
      return v;
    }
  }
  return std::nullopt;
}

// Order counts: the same entries inserted in a different order compare unequal.
bool operator==(const Dict& a, const Dict& b) { return a.pairs_ == b.pairs_; }

}  // namespace folium_cos::object
