#pragma once
// The number formats of page labels, in lower case (upper-case styles convert the
// result). Labels never grow past 1024 bytes, whatever maximum the caller allows.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace folium_cos::page_labels {

// Letters: 1 a, 26 z, 27 aa, 52 zz, 53 aaa (0 counts as 1). Nothing when the label
// would be longer than `max_len`.
std::optional<std::string> alpha(std::uint64_t number, std::size_t max_len);

// Roman numerals (1994 mcmxciv, 4000 mmmm, 0 the empty text). Nothing when the label
// would be longer than `max_len`.
std::optional<std::string> roman(std::uint64_t number, std::size_t max_len);

}  // namespace folium_cos::page_labels
