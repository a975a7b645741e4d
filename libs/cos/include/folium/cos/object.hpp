#pragma once
// PDF object values: the ten kinds of object, dictionaries, strings, streams and
// indirect references. Plain values with no knowledge of documents; an object owns
// everything in it except stream data, which is a shared byte range.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <initializer_list>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "folium/cos/bytes.hpp"
#include "folium/cos/error.hpp"
#include "folium/cos/obj_ref.hpp"
#include "folium/filters/filters.hpp"

namespace folium_cos::parser {
class Lexer;
}

namespace folium_cos::object {

class Object;

// The null object.
struct Null {
  friend bool operator==(const Null&, const Null&) { return true; }
};

// A name's bytes: no leading slash, #xx escapes already decoded, any byte values.
struct Name {
  std::string bytes;
  friend bool operator==(const Name&, const Name&) = default;
};

// A PDF string: raw bytes (any values) and whether it was read in hexadecimal form and
// is to be written that way again. The bytes are only interpreted by `to_text`.
struct PdfString {
  std::string bytes;
  bool hex = false;

  // A text string for UTF-8 `text`: its own bytes when every character is printable
  // ASCII, TAB, LF or CR; otherwise UTF-16BE behind FE FF. `hex` is false.
  static PdfString text(std::string_view utf8);
  // The string's text as UTF-8: UTF-16BE or UTF-8 behind a byte-order mark, plain UTF-8
  // with a byte of 0x80 or above, else PDFDocEncoding. Never fails.
  std::string to_text() const;

  // Equal when `hex` and the bytes are equal.
  friend bool operator==(const PdfString&, const PdfString&) = default;
};

using Array = std::vector<Object>;

// A dictionary: (key bytes, value) pairs with unique keys in first-insertion order.
// Keys carry no slash and compare byte for byte; lookups scan linearly from the start.
class Dict {
 public:
  using Pair = std::pair<std::string, Object>;

  Dict() = default;

  // The value under `key`, or nullptr.
  const Object* get(std::string_view key) const;
  Object* get_mut(std::string_view key);
  bool contains(std::string_view key) const { return get(key) != nullptr; }
  // The value under the first of `keys` the dictionary holds, or nullptr: for an entry
  // written under a preferred key and an older one (a file specification's UF and F).
  const Object* first_of(std::initializer_list<std::string_view> keys) const;
  // `as_int`, `as_name` and `as_ref` of the value; nothing when the key is absent.
  std::optional<std::int64_t> integer(std::string_view key) const;
  std::optional<std::string_view> name(std::string_view key) const;
  std::optional<ObjRef> reference(std::string_view key) const;

  // Stores `value` under `key`: an existing pair keeps its place and gets the new value,
  // a new key is appended. A Null value is stored like any other.
  // Integers, PdfStrings and every other value convert to Object implicitly.
  void set(std::string_view key, Object value);
  // Room for `n` pairs, for a caller that knows how many the dictionary will hold: a copy
  // that gains one entry then takes that room alone, not twice its pairs.
  void reserve(std::size_t n) { pairs_.reserve(n); }
  // Removes the pair with `key` and gives its value; the others keep their order.
  std::optional<Object> remove(std::string_view key);

  // The pairs in their order.
  const std::vector<Pair>& iter() const { return pairs_; }
  std::vector<Pair>::const_iterator begin() const { return pairs_.begin(); }
  std::vector<Pair>::const_iterator end() const { return pairs_.end(); }
  std::size_t size() const { return pairs_.size(); }
  bool empty() const { return pairs_.empty(); }

  // Same number of pairs and, place by place, equal keys and values.
  friend bool operator==(const Dict& a, const Dict& b);

 private:
  friend class folium_cos::parser::Lexer;
  // Appends without the scan; only for a caller that already knows the key is new.
  void append_new(std::string key, Object value);

  std::vector<Pair> pairs_;
};

// The most bytes any stream operation produces: 1 GiB.
inline constexpr std::size_t MAX_DECODED = 1073741824;

// A stream: its dictionary and its still-encoded data. The data range is the stream's
// length; /Length in `dict` is not read by these operations.
struct Stream {
  Dict dict;
  bytes::Bytes data;

  // A stream over a new buffer holding exactly `encoded`; `d` is kept unchanged.
  static Stream from_raw(Dict d, std::vector<std::uint8_t> encoded);
  // A stream of `plain` compressed with Flate: /Filter becomes /FlateDecode (in place
  // when present), /DecodeParms is removed, /Length is left alone.
  static Stream flate(Dict d, std::span<const std::uint8_t> plain);
  static Stream flate(Dict d, std::string_view plain);

  // The filter chain from /Filter and /DecodeParms; Crypt entries are left out and
  // references are not followed (an indirect /Filter gives an empty chain).
  folium_filters::Chain filters() const;

  // Every limit below is first lowered to MAX_DECODED; failures are CosError::Decode.
  // A copy of the encoded bytes, refused when longer than `limit`.
  std::expected<std::vector<std::uint8_t>, CosError> raw_within(std::size_t limit) const;
  // Tolerant decoding within 1 GiB (corrupt data gives the partial output).
  std::expected<std::vector<std::uint8_t>, CosError> decoded() const;
  // Tolerant decoding within `limit`.
  std::expected<std::vector<std::uint8_t>, CosError> decoded_within(std::size_t limit) const;
  // Strict decoding within 1 GiB: any stage's failure is the result.
  std::expected<std::vector<std::uint8_t>, CosError> decoded_strict() const;
  // Strict decoding of the first filter of the chain only, within `limit`.
  std::expected<std::vector<std::uint8_t>, CosError> decoded_first_filter_strict(
      std::size_t limit) const;

  // Dictionaries equal and data equal as byte ranges.
  friend bool operator==(const Stream&, const Stream&) = default;
};

// A value of `T` held out of line. Streams and strings are few beside the numbers, names,
// references, arrays and dictionaries of a document, and they are the largest kinds: held
// inline they made every object, and with it every array element and dictionary entry, as
// large as a stream. Copies are deep; an empty box (moved from) reads as a default `T`.
template <class T>
class Boxed {
 public:
  Boxed() = default;
  explicit Boxed(T v) : held_(std::make_unique<T>(std::move(v))) {}
  Boxed(const Boxed& other) : held_(other.held_ ? std::make_unique<T>(*other.held_) : nullptr) {}
  Boxed(Boxed&&) noexcept = default;
  Boxed& operator=(const Boxed& other) {
    if (this == &other) return *this;
    if (held_ && other.held_)
      *held_ = *other.held_;
    else
      held_ = other.held_ ? std::make_unique<T>(*other.held_) : nullptr;
    return *this;
  }
  Boxed& operator=(Boxed&&) noexcept = default;

  const T& get() const { return held_ ? *held_ : empty(); }
  T& get_mut() {
    if (!held_) held_ = std::make_unique<T>();
    return *held_;
  }

  friend bool operator==(const Boxed& a, const Boxed& b) { return a.get() == b.get(); }

 private:
  static const T& empty() {
    static const T value{};
    return value;
  }
  std::unique_ptr<T> held_;
};

// One PDF object value. The variant alternatives, in this order:
// 0 Null, 1 Boolean, 2 Integer, 3 Real, 4 String, 5 Name, 6 Array, 7 Dictionary,
// 8 Stream, 9 Reference; a String's and a Stream's fields are held in a `Boxed`.
// Copies are deep, except stream data which is shared.
class Object {
 public:
  using Value = std::variant<Null, bool, std::int64_t, double, Boxed<PdfString>, Name, Array, Dict,
                             Boxed<Stream>, ObjRef>;
  enum class Kind : std::uint8_t {
    Null,
    Boolean,
    Integer,
    Real,
    String,
    Name,
    Array,
    Dictionary,
    Stream,
    Reference
  };

  Value value;

  Object() = default;
  // Integers, reals and booleans convert only from their own kind of C++ value, so that
  // a pointer or a string literal never turns into a Boolean by accident.
  // Unsigned values beyond the signed 64-bit range saturate rather than wrap.
  template <std::integral T>
  requires(!std::same_as<T, bool>) Object(T v) : value(to_i64(v)) {}  // NOLINT: implicit on purpose
  template <std::same_as<bool> T>
  Object(T v) : value(v) {}  // NOLINT
  template <std::floating_point T>
  Object(T v) : value(static_cast<double>(v)) {}  // NOLINT
  Object(Null v) : value(v) {}                    // NOLINT
  Object(PdfString v) : value(Boxed<PdfString>(std::move(v))) {}  // NOLINT
  Object(Name v) : value(std::move(v)) {}         // NOLINT
  Object(Array v) : value(std::move(v)) {}        // NOLINT
  Object(Dict v) : value(std::move(v)) {}         // NOLINT
  Object(Stream v) : value(Boxed<Stream>(std::move(v))) {}  // NOLINT
  Object(ObjRef v) : value(v) {}                  // NOLINT

  template <std::integral T>
  static std::int64_t to_i64(T v) {
    if constexpr (std::is_unsigned_v<T> && sizeof(T) >= sizeof(std::int64_t)) {
      constexpr auto top = std::numeric_limits<std::int64_t>::max();
      if (v > static_cast<T>(top)) return top;
    }
    return static_cast<std::int64_t>(v);
  }

  // A Name object holding a copy of `bytes`.
  static Object name(std::string_view bytes) { return Object(Name{std::string(bytes)}); }

  Kind kind() const { return static_cast<Kind>(value.index()); }
  bool is_null() const { return kind() == Kind::Null; }

  // The bytes of a Name, else nothing.
  std::optional<std::string_view> as_name() const;
  // An Integer's value, or a finite whole Real converted with saturation; else nothing.
  std::optional<std::int64_t> as_int() const;
  // A Real's value, or an Integer as a double; else nothing.
  std::optional<double> as_f64() const;
  // A Reference's ObjRef, else nothing. No accessor follows references.
  std::optional<ObjRef> as_ref() const;
  std::optional<bool> as_bool() const;

  // Pointers to the payload of the matching variant, else nullptr.
  const PdfString* as_string() const { return unboxed<PdfString>(); }
  const Array* as_array() const { return std::get_if<Array>(&value); }
  const Dict* as_dict() const { return std::get_if<Dict>(&value); }
  const Stream* as_stream() const { return unboxed<Stream>(); }
  PdfString* as_string_mut() { return unboxed_mut<PdfString>(); }
  Array* as_array_mut() { return std::get_if<Array>(&value); }
  Dict* as_dict_mut() { return std::get_if<Dict>(&value); }
  Stream* as_stream_mut() { return unboxed_mut<Stream>(); }
  // The dictionary of a Dictionary or of a Stream (its stream dictionary), else nullptr:
  // most readers take a page, a font or an annotation's entries from either.
  const Dict* dict_view() const;
  Dict* dict_view_mut();

  // Different variants are never equal; Reals compare as doubles (NaN equals nothing).
  friend bool operator==(const Object& a, const Object& b) { return a.value == b.value; }

 private:
  template <class T>
  const T* unboxed() const {
    const auto* box = std::get_if<Boxed<T>>(&value);
    return box ? &box->get() : nullptr;
  }
  template <class T>
  T* unboxed_mut() {
    auto* box = std::get_if<Boxed<T>>(&value);
    return box ? &box->get_mut() : nullptr;
  }
};

// Every array element and dictionary entry is one of these: a page's dictionary, its box and
// its resources are mostly objects, so their size is most of a parsed page's memory.
static_assert(sizeof(Object) <= 40, "an object value stays within 40 bytes");

}  // namespace folium_cos::object
