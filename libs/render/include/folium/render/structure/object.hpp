#pragma once
// The object model the structure inspection reads: a plain, self-contained copy of PDF
// objects, filled either from our own object layer or from qpdf, so that everything
// above it is written once. Nothing here borrows from the document it came from.

#include <compare>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace folium_render::structure {

// An indirect object's identity: object number and generation.
struct ObjId {
  std::uint32_t num = 0;
  std::uint16_t gen = 0;
  friend bool operator==(const ObjId&, const ObjId&) = default;
  friend auto operator<=>(const ObjId&, const ObjId&) = default;
};

// The kinds of object, in the order the variant holds them.
enum class ObjKind : std::uint8_t {
  Null,
  Boolean,
  Integer,
  Real,
  Name,
  String,
  Array,
  Dictionary,
  Stream,
  Reference
};

// "Null", "Boolean", ... as the error messages name the kinds.
std::string_view kind_name(ObjKind kind);

class Object;

struct Null {
  friend bool operator==(const Null&, const Null&) { return true; }
};

// A name's bytes without the slash, #xx escapes decoded.
struct Name {
  std::string bytes;
  friend bool operator==(const Name&, const Name&) = default;
};

// A string's raw bytes and whether it was written in hexadecimal form.
struct String {
  std::string bytes;
  bool hex = false;
  friend bool operator==(const String&, const String&) = default;
};

using Array = std::vector<Object>;

// A dictionary in insertion order with unique keys. `set` replaces the value of a key
// already present in place; lookups are linear for small dictionaries and go through a
// key index once a dictionary grows past a few dozen entries (name dictionaries of
// real files hold thousands).
class Dict {
 public:
  using Pair = std::pair<std::string, Object>;

  Dict() = default;
  Dict(const Dict&);
  Dict(Dict&&) noexcept;
  Dict& operator=(const Dict&);
  Dict& operator=(Dict&&) noexcept;
  ~Dict();

  const Object* get(std::string_view key) const;
  Object* get_mut(std::string_view key);
  bool contains(std::string_view key) const { return get(key) != nullptr; }
  // The value under the first of `keys` present, or nullptr, as the object layer's
  // dictionaries give it.
  const Object* first_of(std::initializer_list<std::string_view> keys) const {
    for (const std::string_view key : keys)
      if (const Object* v = get(key)) return v;
    return nullptr;
  }
  // Stores `value` under `key`: an existing key keeps its position.
  void set(std::string_view key, Object value);
  // Makes room for `n` pairs, so that filling a dictionary of known size allocates once.
  void reserve(std::size_t n) { pairs_.reserve(n); }
  // Appends `key` with a null value and gives that value to be filled in place; only for
  // a caller that knows the key is not present yet (the keys of a dictionary it copies).
  Object& append_new(std::string_view key);

  const std::vector<Pair>& pairs() const { return pairs_; }
  std::vector<Pair>::const_iterator begin() const { return pairs_.begin(); }
  std::vector<Pair>::const_iterator end() const { return pairs_.end(); }
  std::size_t size() const { return pairs_.size(); }
  bool empty() const { return pairs_.empty(); }

  friend bool operator==(const Dict& a, const Dict& b);

 private:
  std::optional<std::size_t> find(std::string_view key) const;
  std::vector<Pair> pairs_;
  std::unique_ptr<std::unordered_map<std::string, std::size_t>> index_;
};

// A stream: its dictionary (with /Length equal to the data's size) and a copy of its
// still-encoded data.
struct Stream {
  Dict dict;
  std::vector<std::uint8_t> data;
  friend bool operator==(const Stream&, const Stream&) = default;
};

// A stream held out of line. Streams are few next to the names, numbers, arrays and
// dictionaries of a document, so keeping their dictionary and data behind a pointer
// keeps every other object, and with it every array and dictionary, smaller.
// Copies are deep; only a moved-from box is empty.
class StreamBox {
 public:
  explicit StreamBox(Stream s) : stream_(std::make_unique<Stream>(std::move(s))) {}
  StreamBox(const StreamBox& other)
      : stream_(other.stream_ ? std::make_unique<Stream>(*other.stream_) : nullptr) {}
  StreamBox(StreamBox&&) noexcept = default;
  StreamBox& operator=(const StreamBox& other) {
    if (this != &other) *this = StreamBox(other);
    return *this;
  }
  StreamBox& operator=(StreamBox&&) noexcept = default;

  const Stream* get() const { return stream_.get(); }
  Stream* get_mut() { return stream_.get(); }

  friend bool operator==(const StreamBox& a, const StreamBox& b) {
    if (!a.stream_ || !b.stream_) return a.stream_ == b.stream_;
    return *a.stream_ == *b.stream_;
  }

 private:
  std::unique_ptr<Stream> stream_;
};

// One object. Copies are deep.
class Object {
 public:
  using Value =
      std::variant<Null, bool, std::int64_t, float, Name, String, Array, Dict, StreamBox, ObjId>;
  Value value;

  Object() = default;
  Object(Null v) : value(v) {}  // NOLINT
  // Booleans, integers and reals convert only from their own kind of C++ value, so that
  // a pointer never turns into a Boolean.
  template <std::same_as<bool> T>
  Object(T v) : value(v) {}  // NOLINT
  template <std::integral T>
  requires(!std::same_as<T, bool>) Object(T v) : value(static_cast<std::int64_t>(v)) {}  // NOLINT
  template <std::floating_point T>
  Object(T v) : value(static_cast<float>(v)) {}         // NOLINT
  Object(Name v) : value(std::move(v)) {}               // NOLINT
  Object(String v) : value(std::move(v)) {}             // NOLINT
  Object(Array v) : value(std::move(v)) {}              // NOLINT
  Object(Dict v) : value(std::move(v)) {}               // NOLINT
  Object(Stream v) : value(StreamBox(std::move(v))) {}  // NOLINT
  Object(ObjId v) : value(v) {}                         // NOLINT

  static Object name(std::string_view bytes) { return Object(Name{std::string(bytes)}); }

  ObjKind kind() const { return static_cast<ObjKind>(value.index()); }
  bool is_null() const { return kind() == ObjKind::Null; }

  const bool* as_bool() const { return std::get_if<bool>(&value); }
  const std::int64_t* as_int() const { return std::get_if<std::int64_t>(&value); }
  const float* as_real() const { return std::get_if<float>(&value); }
  const Name* as_name() const { return std::get_if<Name>(&value); }
  const String* as_string() const { return std::get_if<String>(&value); }
  const Array* as_array() const { return std::get_if<Array>(&value); }
  const Dict* as_dict() const { return std::get_if<Dict>(&value); }
  const Stream* as_stream() const {
    const StreamBox* box = std::get_if<StreamBox>(&value);
    return box ? box->get() : nullptr;
  }
  const ObjId* as_ref() const { return std::get_if<ObjId>(&value); }
  // The dictionary of a Dictionary or of a Stream, else nullptr: the same view the object
  // layer's objects give, for the readers that take either.
  const Dict* dict_view() const {
    if (const Dict* d = as_dict()) return d;
    if (const Stream* s = as_stream()) return &s->dict;
    return nullptr;
  }
  // An Integer or a Real as a 32-bit float; else nothing.
  std::optional<float> as_number() const;

  friend bool operator==(const Object& a, const Object& b) { return a.value == b.value; }
};

}  // namespace folium_render::structure

template <>
struct std::hash<folium_render::structure::ObjId> {
  std::size_t operator()(const folium_render::structure::ObjId& id) const noexcept {
    return std::hash<std::uint64_t>{}((std::uint64_t{id.num} << 16) | id.gen);
  }
};
