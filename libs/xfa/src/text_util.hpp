#pragma once
// Small text readers the template readers share: trimming Unicode white space, numbers
// read whole or not at all, and keywords looked up in a table.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace folium_xfa::text {

// The length of the white-space character at `i` (any Unicode white space), or 0.
std::size_t space_at(std::string_view s, std::size_t i);
std::string_view trim(std::string_view s);
// `s` without the ASCII white space (space, tab, line ends, form feed, vertical tab) at its
// ends: the trimming of field values, where other white space stays part of the value.
std::string_view trim_ascii(std::string_view s);
// `s` without the ASCII white space at its end.
std::string_view trim_ascii_end(std::string_view s);
// The pieces of `s` between runs of white space.
std::vector<std::string_view> split_spaces(std::string_view s);

// The value a keyword of an attribute stands for, in a table of (keyword, value) pairs.
template <class Value, std::size_t N>
std::optional<Value> keyword(std::string_view word,
                             const std::pair<std::string_view, Value> (&table)[N]) {
  for (const auto& [name, value] : table)
    if (name == word) return value;
  return std::nullopt;
}

// A decimal floating-point number filling the whole text: optional sign, digits, fraction,
// exponent, or the words for infinity and not-a-number.
std::optional<double> parse_double(std::string_view s);
// A signed 64-bit decimal integer filling the whole text: optional sign, digits only.
std::optional<std::int64_t> parse_i64(std::string_view s);
// An unsigned 64-bit decimal integer filling the whole text: optional "+", digits only.
std::optional<std::uint64_t> parse_u64(std::string_view s);

}  // namespace folium_xfa::text
