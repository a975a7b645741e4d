#pragma once
// The decimal number syntax of the lexer: integers and floating-point text.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace folium_cos::detail {

// The length of the longest leading part of `s` that is a decimal floating-point
// number: [sign] (digits [. digits] | . digits) [(e|E) [sign] digits], or [sign] followed
// by inf, infinity or nan in any case. 0 when no leading part is one.
std::size_t float_prefix_len(std::string_view s);

// The value of `s`, which must be a whole float as accepted above, rounded to the
// nearest double (too large becomes infinity).
double float_value(std::string_view s);

// `s` as [-]digits within the signed 64-bit range, else nothing.
std::optional<std::int64_t> parse_i64(std::string_view s);

// `s` as digits only within the unsigned 64-bit range, else nothing.
std::optional<std::uint64_t> parse_u64_digits(std::string_view s);

}  // namespace folium_cos::detail
