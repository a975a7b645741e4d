#pragma once
// Number reading for options and settings typed as text. The error texts are the ones
// users of the command line and the control channel already see (and scripts match):
// `std::from_chars` has no such texts and refuses the leading "+" these inputs accept.

#include <cmath>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace folium_ui::number_text {

// A whole number 0..2^64-1: an optional "+" and decimal digits, nothing else. Errors:
// "cannot parse integer from empty string", "invalid digit found in string",
// "number too large to fit in target type".
std::expected<std::uint64_t, std::string> parse_u64(std::string_view text);

// A decimal number: optional sign, digits with an optional point, optional exponent, or
// "inf", "infinity", "nan" in any case. Rounded to the nearest 32-bit float (a value too
// large becomes infinite). Errors: "cannot parse float from empty string", "invalid
// float literal".
std::expected<float, std::string> parse_f32(std::string_view text);

// A number typed into a widget's box: spaces before it and a "+" are allowed, and what
// follows it (a unit such as "pt") is ignored. Nothing when no number starts the text or
// when it is not finite ("nan", "inf", a value beyond a double's range), so that the
// widget keeps the value it had.
std::optional<double> typed_number(std::string_view text);

// True when `v` is a finite number that stays finite as a 32-bit float.
inline bool fits_f32(double v) { return std::isfinite(v) && std::isfinite(static_cast<float>(v)); }

}  // namespace folium_ui::number_text
