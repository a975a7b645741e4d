#pragma once
// The JSON value the dock readers work on, and the words of their refusals. Text is
// parsed through nlohmann's event interface into this tree so that an object keeps
// every member in order, a member given twice included (nlohmann's own value keeps only
// the last), and nesting is bounded before any value is built.

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace loom_ui::docking::json {

/// Why a read failed; `message` is the reader's full sentence, e.g. "missing field `open`".
struct JsonError {
  std::string message;
  friend bool operator==(const JsonError&, const JsonError&) = default;
};

template <class T>
using Read = std::expected<T, JsonError>;

/// Deeper JSON nesting is refused while parsing: enough for a layout tree at its depth
/// limit (two levels per tree level) with room for its wrappers.
inline constexpr std::size_t kMaxNesting = 160;

class Value {
 public:
  enum class Kind : std::uint8_t { Null, Boolean, Integer, Unsigned, Float, String, Array, Object };
  Kind kind = Kind::Null;
  bool boolean = false;
  std::int64_t integer = 0;                            // Integer: a negative whole number
  std::uint64_t unsigned_value = 0;                    // Unsigned: a non-negative whole number
  double number = 0;                                   // Float
  std::string text;                                    // String
  std::vector<Value> items;                            // Array
  std::vector<std::pair<std::string, Value>> members;  // Object, in text order

  bool is_null() const { return kind == Kind::Null; }
  bool is_number() const {
    return kind == Kind::Integer || kind == Kind::Unsigned || kind == Kind::Float;
  }
  double as_double() const;
};

/// Parses JSON text; syntax errors, nesting beyond kMaxNesting (with the dock's limit
/// message) and trailing text are refused.
Read<Value> parse(std::string_view text);
/// Converts a value already parsed by nlohmann (its duplicates are already lost).
Read<Value> from_nlohmann(const nlohmann::json& value);

/// How a refusal names a value: "string \"x\"", "integer `1`", "floating point `1.5`",
/// "boolean `true`", "null", "sequence" or "map".
std::string describe(const Value& v);

JsonError invalid_type(const Value& found, std::string_view expected);
JsonError invalid_value(std::string_view found, std::string_view expected);
JsonError invalid_length(std::size_t length, std::string_view expected);
JsonError unknown_variant(std::string_view name, std::span<const std::string_view> expected);
JsonError missing_field(std::string_view name);
JsonError duplicate_field(std::string_view name);
JsonError limit_exceeded();

/// The variant an enumeration value names: its index in `names` and its content (null
/// for the plain-string form).
struct VariantPick {
  std::size_t index = 0;
  const Value* content = nullptr;
};
Read<VariantPick> pick_variant(const Value& v, std::span<const std::string_view> names);

/// A variant without content: a string, or an object whose one member's value is null.
Read<std::size_t> read_unit_variant(const Value& v, std::span<const std::string_view> names);

/// The members of a record, read in text order: `on_field(index, value)` is called once
/// for each member whose name is in `names` (others are skipped; a second occurrence is
/// a duplicate). Afterwards each field not seen that `required` marks is missing.
template <class F>
Read<void> read_fields(const Value& object, std::span<const std::string_view> names,
                       std::span<const bool> required, F&& on_field) {
  std::vector<bool> seen(names.size(), false);
  for (const auto& [key, value] : object.members) {
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (key != names[i]) continue;
      if (seen[i]) return std::unexpected(duplicate_field(key));
      seen[i] = true;
      if (auto r = on_field(i, value); !r) return std::unexpected(r.error());
      break;
    }
  }
  for (std::size_t i = 0; i < names.size(); ++i)
    if (!seen[i] && required[i]) return std::unexpected(missing_field(names[i]));
  return {};
}

/// The array form of a record: exactly `names.size()` elements in declared order.
template <class F>
Read<void> read_elements(const Value& array, std::size_t count, std::string_view struct_text,
                         F&& on_field) {
  for (std::size_t i = 0; i < count; ++i) {
    if (i >= array.items.size()) return std::unexpected(invalid_length(i, struct_text));
    if (auto r = on_field(i, array.items[i]); !r) return std::unexpected(r.error());
  }
  if (array.items.size() > count)
    return std::unexpected(invalid_length(array.items.size(), "fewer elements in array"));
  return {};
}

/// A number as a 32-bit float; beyond its range it becomes an infinity.
Read<float> read_f32(const Value& v);
Read<std::optional<float>> read_optional_f32(const Value& v);
Read<bool> read_bool(const Value& v);
Read<std::size_t> read_index(const Value& v);
Read<std::vector<bool>> read_path(const Value& v);
Read<std::array<float, 4>> read_rect(const Value& v);

/// A 32-bit float as a JSON number widened to a double; not finite: null.
nlohmann::json write_number(float v);
nlohmann::json write_rect(const std::array<float, 4>& r);

}  // namespace loom_ui::docking::json
