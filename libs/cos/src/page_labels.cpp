/*
 * Turns page numbers into lowercase letter or roman labels. Both functions work out the length
 * before appending and return nullopt once it would exceed the smaller of max_len and HARD_LIMIT.
 */
#include "folium/cos/page_labels.hpp"

#include <algorithm>
#include <string_view>

namespace folium_cos::page_labels {

namespace {
// Keeps a label of a huge page number from becoming a huge allocation.
constexpr std::size_t HARD_LIMIT = 1024;
}  // namespace

// Letters repeat instead of counting in base 26: 26 gives "z", 27 gives k = 26 and count 2, so
// "aa", and 28 gives "bb". Zero is treated like 1.
std::optional<std::string> alpha(std::uint64_t number, std::size_t max_len) {
  const std::uint64_t k = number == 0 ? 0 : number - 1;
  const std::uint64_t count = k / 26 + 1;
  if (count > std::min(max_len, HARD_LIMIT)) return std::nullopt;
  return std::string(static_cast<std::size_t>(count), static_cast<char>('a' + k % 26));
}

// Works greedily from the largest value down, so 1994 becomes "mcmxciv"; zero gives an empty
// string, not nullopt.
std::optional<std::string> roman(std::uint64_t number, std::size_t max_len) {
  struct Numeral {
    std::uint64_t value;
    std::string_view text;
  };
  static constexpr Numeral TABLE[] = {{1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"},
                                      {90, "xc"},  {50, "l"},   {40, "xl"}, {10, "x"},   {9, "ix"},
                                      {5, "v"},    {4, "iv"},   {1, "i"}};
  const std::size_t limit = std::min(max_len, HARD_LIMIT);
  std::string out;
  for (const Numeral& n : TABLE) {
    const std::uint64_t times = number / n.value;
    if (times == 0) continue;
    // Checked before anything is built: times may be astronomically large.
    if (times > (limit - out.size()) / n.text.size()) return std::nullopt;
    for (std::uint64_t i = 0; i < times; ++i) out += n.text;
    number -= times * n.value;
  }
  return out;
}

}  // namespace folium_cos::page_labels
