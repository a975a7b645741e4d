/*
 * Checks page numbers turned into letter and roman labels against tables of number, length limit
 * and expected text. Both tests walk their table the same way and print the failing number and
 * limit. A label over its limit must come back as nullopt, not cut short.
 */
#include <gtest/gtest.h>

#include <limits>

#include "folium/cos/page_labels.hpp"

namespace {

using folium_cos::page_labels::alpha;
using folium_cos::page_labels::roman;

struct LabelCase {
  std::uint64_t number;
  std::size_t max_len;
  std::optional<std::string> expected;
};

// Letters repeat rather than count on: (n - 1) % 26 picks the letter and (n - 1) / 26 + 1 how
// often it stands, so 703 gives 28 times a. Zero reads as 1.
TEST(PageLabels, Alpha) {
  const LabelCase cases[] = {
      {0, 10, "a"},
      {1, 10, "a"},
      {2, 10, "b"},
      {26, 10, "z"},
      {27, 10, "aa"},
      {52, 10, "zz"},
      {53, 10, "aaa"},
      {703, 28, std::string(28, 'a')},
      {703, 27, std::nullopt},
      {1, 0, std::nullopt},
      // The label stops at 1024 letters however large the caller's maximum.
      {26 * 1024, 5000, std::string(1024, 'z')},
      {26 * 1024 + 1, 5000, std::nullopt},
      {std::numeric_limits<std::uint64_t>::max(), std::numeric_limits<std::size_t>::max(),
       std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(alpha(c.number, c.max_len), c.expected) << c.number << " max " << c.max_len;
}

// Zero gives an empty label, not nullopt. Thousands just repeat m, so 1024001 would need 1025
// letters and is refused.
TEST(PageLabels, Roman) {
  const LabelCase cases[] = {
      {0, 10, ""},
      {1, 10, "i"},
      {4, 10, "iv"},
      {9, 10, "ix"},
      {14, 10, "xiv"},
      {40, 10, "xl"},
      {90, 10, "xc"},
      {400, 10, "cd"},
      {1994, 10, "mcmxciv"},
      {1994, 7, "mcmxciv"},
      {1994, 6, std::nullopt},
      {3999, 20, "mmmcmxcix"},
      {4000, 20, "mmmm"},
      {1024000, 2000, std::string(1024, 'm')},
      {1024001, 2000, std::nullopt},
      {2000000, 5000, std::nullopt},
      {std::numeric_limits<std::uint64_t>::max(), std::numeric_limits<std::size_t>::max(),
       std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(roman(c.number, c.max_len), c.expected) << c.number << " max " << c.max_len;
}

}  // namespace
