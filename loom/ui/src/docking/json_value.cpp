/*
 * Reads JSON into a Value tree, checks it against expected types and names, and words the errors.
 * Text goes through parse and Builder, while an already built nlohmann value goes through convert;
 * both limit nesting and store non-negative integers as Unsigned. The read_ functions then take a
 * Value and return either the result or the first error met, and pick_variant is the shared step
 * for named variants. The write_ functions go the other way for floats and rectangles.
 */
#include "loom/ui/docking/json_value.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <limits>

#include "loom/ui/docking/model.hpp"

namespace loom_ui::docking::json {
namespace {

// Builds Values from nlohmann's parse events, keeping members in order and duplicates.
class Builder {
 public:
  using json = nlohmann::json;

  bool null() { return add(Value{}); }
  bool boolean(bool b) {
    Value v;
    v.kind = Value::Kind::Boolean;
    v.boolean = b;
    return add(std::move(v));
  }
  bool number_integer(json::number_integer_t i) {
    Value v;
    // Sign decides the kind, so the text -0 arrives here as 0 and is stored as Unsigned, which
    // read_index accepts.
    if (i >= 0) {
      v.kind = Value::Kind::Unsigned;
      v.unsigned_value = static_cast<std::uint64_t>(i);
    } else {
      v.kind = Value::Kind::Integer;
      v.integer = i;
    }
    return add(std::move(v));
  }
  bool number_unsigned(json::number_unsigned_t u) {
    Value v;
    v.kind = Value::Kind::Unsigned;
    v.unsigned_value = u;
    return add(std::move(v));
  }
  bool number_float(json::number_float_t d, const json::string_t&) {
    Value v;
    v.kind = Value::Kind::Float;
    v.number = d;
    return add(std::move(v));
  }
  bool string(json::string_t& s) {
    Value v;
    v.kind = Value::Kind::String;
    v.text = std::move(s);
    return add(std::move(v));
  }
  bool binary(json::binary_t&) { return fail("binary values are not JSON text"); }
  bool start_object(std::size_t) { return open(Value::Kind::Object); }
  // Parks the name until its value is complete; add then moves it into the parent. A nested object
  // in between uses its own slot, so this one is not overwritten.
  bool key(json::string_t& k) {
    keys_.back() = std::move(k);
    return true;
  }
  bool end_object() { return close(); }
  bool start_array(std::size_t) { return open(Value::Kind::Array); }
  bool end_array() { return close(); }
  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception&) {
    // The first error is kept. Returning false from this or another event stops the parser.
    if (!error_) error_ = JsonError{"invalid JSON at byte " + std::to_string(position)};
    return false;
  }

  // Call once, after parsing, since the root is moved out. The error is tested first because
  // trailing text can fail the parse after a complete root has set done_.
  Read<Value> result() {
    if (error_) return std::unexpected(*error_);
    if (!done_) return std::unexpected(JsonError{"invalid JSON: no value"});
    return std::move(root_);
  }

 private:
  bool fail(std::string message) {
    if (!error_) error_ = JsonError{std::move(message)};
    return false;
  }
  bool open(Value::Kind kind) {
    // Refused before pushing, so at most kMaxNesting containers are open at once and hostile depth
    // cannot grow the tree without bound.
    if (open_.size() >= kMaxNesting)
      return fail(std::string(model::message(model::DockError::LimitExceeded)));
    Value v;
    v.kind = kind;
    open_.push_back(std::move(v));
    // Arrays get a key slot too, though they leave it unused, so that keys_ and open_ stay the
    // same length.
    keys_.emplace_back();
    return true;
  }
  // Both stacks are popped before add, so that add sees the enclosing container and the key under
  // which this one belongs. With the pops after it, the container would be added to itself.
  bool close() {
    Value v = std::move(open_.back());
    open_.pop_back();
    keys_.pop_back();
    return add(std::move(v));
  }
  // Files a finished value under the innermost open container, or makes it the root when none is
  // open. Members are appended without a lookup, which is how repeated keys survive for later
  // checks.
  bool add(Value v) {
    if (open_.empty()) {
      root_ = std::move(v);
      done_ = true;
      return true;
    }
    Value& parent = open_.back();
    if (parent.kind == Value::Kind::Array)
      parent.items.push_back(std::move(v));
    else
      parent.members.emplace_back(std::move(keys_.back()), std::move(v));
    return true;
  }

  std::vector<Value> open_;
  std::vector<std::string> keys_;
  Value root_;
  bool done_ = false;
  std::optional<JsonError> error_;
};

std::string with_decimal_point(double d) {
  // Starts with 17 digits, enough for any double. NaN compares unequal to itself, so the loop
  // below finds no match for it and this text stands.
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.17g", d);
  // The shortest text that reads back as the same double.
  for (int precision = 1; precision <= 17; ++precision) {
    char trial[64];
    std::snprintf(trial, sizeof trial, "%.*g", precision, d);
    if (std::strtod(trial, nullptr) == d) {
      std::snprintf(buf, sizeof buf, "%s", trial);
      break;
    }
  }
  std::string s = buf;
  // Marks the number as a float in messages: 2.0 prints as "2" and becomes "2.0". 100.0 already
  // matches at one digit as "1e+02", whose exponent makes the suffix needless.
  if (std::isfinite(d) && s.find_first_of(".eE") == std::string::npos) s += ".0";
  return s;
}

std::string quote_text(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  out += '"';
  return out;
}

// Copies a nlohmann tree recursively, with the root at depth 0; the depth check bounds the
// recursion. Members come in the order nlohmann iterates them, sorted by key for its default
// object type, whereas parse keeps text order.
Read<Value> convert(const nlohmann::json& j, std::size_t depth) {
  if (depth > kMaxNesting) return std::unexpected(limit_exceeded());
  Value v;
  switch (j.type()) {
    case nlohmann::json::value_t::null:
    // A discarded value is treated as null, the kind a fresh Value is left with here.
    case nlohmann::json::value_t::discarded:
      break;
    case nlohmann::json::value_t::boolean:
      v.kind = Value::Kind::Boolean;
      v.boolean = j.get<bool>();
      break;
    case nlohmann::json::value_t::number_integer: {
      const auto i = j.get<std::int64_t>();
      if (i >= 0) {
        v.kind = Value::Kind::Unsigned;
        v.unsigned_value = static_cast<std::uint64_t>(i);
      } else {
        v.kind = Value::Kind::Integer;
        v.integer = i;
      }
      break;
    }
    case nlohmann::json::value_t::number_unsigned:
      v.kind = Value::Kind::Unsigned;
      v.unsigned_value = j.get<std::uint64_t>();
      break;
    case nlohmann::json::value_t::number_float:
      v.kind = Value::Kind::Float;
      v.number = j.get<double>();
      break;
    case nlohmann::json::value_t::string:
      v.kind = Value::Kind::String;
      v.text = j.get<std::string>();
      break;
    case nlohmann::json::value_t::binary:
      return std::unexpected(JsonError{"binary values are not JSON text"});
    case nlohmann::json::value_t::array:
      v.kind = Value::Kind::Array;
      for (const auto& item : j) {
        auto c = convert(item, depth + 1);
        if (!c) return c;
        v.items.push_back(std::move(*c));
      }
      break;
    case nlohmann::json::value_t::object:
      v.kind = Value::Kind::Object;
      for (const auto& [key, item] : j.items()) {
        auto c = convert(item, depth + 1);
        if (!c) return c;
        v.members.emplace_back(key, std::move(*c));
      }
      break;
  }
  return v;
}

}  // namespace

// Integers beyond 2^53 may round. Kinds that are not numbers give 0, so callers test is_number
// first, as read_f32 does.
double Value::as_double() const {
  switch (kind) {
    case Kind::Integer:
      return static_cast<double>(integer);
    case Kind::Unsigned:
      return static_cast<double>(unsigned_value);
    case Kind::Float:
      return number;
    default:
      return 0;
  }
}

Read<Value> parse(std::string_view text) {
  Builder builder;
  // The returned flag can be ignored because Builder records the failure itself and result reports
  // it.
  nlohmann::json::sax_parse(text.begin(), text.end(), &builder);
  return builder.result();
}

Read<Value> from_nlohmann(const nlohmann::json& value) { return convert(value, 0); }

std::string describe(const Value& v) {
  switch (v.kind) {
    case Value::Kind::Null:
      return "null";
    case Value::Kind::Boolean:
      return std::string("boolean `") + (v.boolean ? "true" : "false") + "`";
    case Value::Kind::Integer:
      return "integer `" + std::to_string(v.integer) + "`";
    case Value::Kind::Unsigned:
      return "integer `" + std::to_string(v.unsigned_value) + "`";
    case Value::Kind::Float:
      return "floating point `" + with_decimal_point(v.number) + "`";
    case Value::Kind::String:
      return "string " + quote_text(v.text);
    case Value::Kind::Array:
      return "sequence";
    case Value::Kind::Object:
      return "map";
  }
  return "null";
}

JsonError invalid_type(const Value& found, std::string_view expected) {
  return {"invalid type: " + describe(found) + ", expected " + std::string(expected)};
}
JsonError invalid_value(std::string_view found, std::string_view expected) {
  return {"invalid value: " + std::string(found) + ", expected " + std::string(expected)};
}
// For length 3 and "an array of length 4" this gives "invalid length 3, expected an array of
// length 4".
JsonError invalid_length(std::size_t length, std::string_view expected) {
  return {"invalid length " + std::to_string(length) + ", expected " + std::string(expected)};
}
JsonError unknown_variant(std::string_view name, std::span<const std::string_view> expected) {
  const std::string head = "unknown variant `" + std::string(name) + "`, ";
  auto tick = [](std::string_view s) {
    std::string out(1, '`');
    out.append(s);
    out.push_back('`');
    return out;
  };
  if (expected.empty()) return {head + "there are no variants"};
  if (expected.size() == 1) return {head + "expected " + tick(expected[0])};
  if (expected.size() == 2)
    return {head + "expected " + tick(expected[0]) + " or " + tick(expected[1])};
  std::string list = head + "expected one of ";
  // Joins three or more names: "expected one of `a`, `b`, `c`".
  for (std::size_t i = 0; i < expected.size(); ++i) list += (i ? ", " : "") + tick(expected[i]);
  return {list};
}
JsonError missing_field(std::string_view name) {
  return {"missing field `" + std::string(name) + "`"};
}
JsonError duplicate_field(std::string_view name) {
  return {"duplicate field `" + std::string(name) + "`"};
}
JsonError limit_exceeded() {
  return {std::string(model::message(model::DockError::LimitExceeded))};
}

// Accepts a bare string "a", giving null content, or a one-member object {"a": x}, giving a
// pointer to x. That pointer leads into v, so v must outlive the pick and stay unmodified. The
// index is the position in names.
Read<VariantPick> pick_variant(const Value& v, std::span<const std::string_view> names) {
  auto find = [&](std::string_view name) -> Read<std::size_t> {
    for (std::size_t i = 0; i < names.size(); ++i)
      if (names[i] == name) return i;
    return std::unexpected(unknown_variant(name, names));
  };
  if (v.kind == Value::Kind::String) {
    auto i = find(v.text);
    if (!i) return std::unexpected(i.error());
    return VariantPick{*i, nullptr};
  }
  if (v.kind != Value::Kind::Object) return std::unexpected(invalid_type(v, "string or map"));
  // Also refuses {"a": 1, "a": 2}, since repeated keys are kept as separate members.
  if (v.members.size() != 1) return std::unexpected(invalid_value("map", "map with a single key"));
  auto i = find(v.members[0].first);
  if (!i) return std::unexpected(i.error());
  return VariantPick{*i, &v.members[0].second};
}

Read<std::size_t> read_unit_variant(const Value& v, std::span<const std::string_view> names) {
  auto pick = pick_variant(v, names);
  if (!pick) return std::unexpected(pick.error());
  // Both "a" and {"a": null} count as a unit variant; any other payload is an error.
  if (pick->content != nullptr && !pick->content->is_null())
    return std::unexpected(invalid_type(*pick->content, "unit"));
  return pick->index;
}

// Size alone is no error: 1e39 reads as infinity. Callers that need a finite number must check, as
// split_rect does for a SplitSize.
Read<float> read_f32(const Value& v) {
  if (!v.is_number()) return std::unexpected(invalid_type(v, "f32"));
  const double d = v.as_double();
  // Converting an out-of-range double to float is undefined: saturate to infinity.
  if (std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max()))
    return d < 0 ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
  return static_cast<float>(d);
}

Read<std::optional<float>> read_optional_f32(const Value& v) {
  // Null is a successful read of an empty optional, matching what write_optional_number writes for
  // one.
  if (v.is_null()) return std::optional<float>{};
  auto f = read_f32(v);
  if (!f) return std::unexpected(f.error());
  return std::optional<float>{*f};
}

Read<bool> read_bool(const Value& v) {
  if (v.kind != Value::Kind::Boolean) return std::unexpected(invalid_type(v, "a boolean"));
  return v.boolean;
}

Read<std::size_t> read_index(const Value& v) {
  // Negative numbers have the right type but a bad value, hence the different error. A float such
  // as 2.0 is refused as a wrong type even though it is whole.
  if (v.kind == Value::Kind::Integer) return std::unexpected(invalid_value(describe(v), "usize"));
  if (v.kind != Value::Kind::Unsigned) return std::unexpected(invalid_type(v, "usize"));
  // Matters where size_t is narrower than 64 bits; otherwise the cast below would drop high bits.
  if (v.unsigned_value > std::numeric_limits<std::size_t>::max())
    return std::unexpected(invalid_value(describe(v), "usize"));
  return static_cast<std::size_t>(v.unsigned_value);
}

// An empty array gives an empty path. The first item that is not a boolean fails the whole read.
Read<std::vector<bool>> read_path(const Value& v) {
  if (v.kind != Value::Kind::Array) return std::unexpected(invalid_type(v, "a sequence"));
  std::vector<bool> out;
  out.reserve(v.items.size());
  for (const Value& item : v.items) {
    auto b = read_bool(item);
    if (!b) return std::unexpected(b.error());
    out.push_back(*b);
  }
  return out;
}

Read<std::array<float, 4>> read_rect(const Value& v) {
  constexpr std::string_view kExpected = "an array of length 4";
  if (v.kind != Value::Kind::Array) return std::unexpected(invalid_type(v, kExpected));
  std::array<float, 4> r{};
  auto ok = read_elements(v, 4, kExpected, [&](std::size_t i, const Value& item) -> Read<void> {
    auto f = read_f32(item);
    if (!f) return std::unexpected(f.error());
    r[i] = *f;
    return {};
  });
  // The callback fills r item by item, so r may be partly written on failure; it is returned only
  // after success.
  if (!ok) return std::unexpected(ok.error());
  return r;
}

nlohmann::json write_number(float v) {
  // JSON has no NaN or infinity, so they become null. Through write_optional_number, such a value
  // reads back as an empty optional.
  if (!std::isfinite(v)) return nullptr;
  // Widening to double is exact, so read_f32 recovers the same float even though 0.1f is written
  // as a longer decimal.
  return static_cast<double>(v);
}

nlohmann::json write_rect(const std::array<float, 4>& r) {
  nlohmann::json out = nlohmann::json::array();
  for (float v : r) out.push_back(write_number(v));
  return out;
}

}  // namespace loom_ui::docking::json
