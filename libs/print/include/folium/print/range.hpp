#pragma once
// What a user typed into a page field ("1-3, 7; iv") turned into the 0-based page
// indices a job works on, in the order typed. Pure: no document is read.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "folium/print/error.hpp"

namespace folium_print {

// By position in the selection: Odd keeps the 1st, 3rd, ... entry, Even the 2nd, 4th, ...
enum class PageSubset : std::uint8_t { All = 0, Odd = 1, Even = 2 };

namespace range {

using Pages = std::vector<std::uint64_t>;

// Every page for no text or a blank one; otherwise the items separated by "," or ";",
// each a label, a number or a range of either, then narrowed.
std::expected<Pages, PrintError> select_pages(std::uint64_t page_count,
                                              const std::optional<std::string>& text,
                                              std::span<const std::string> labels,
                                              PageSubset subset, bool reverse);
// A list already made (each index below the count), then narrowed.
std::expected<Pages, PrintError> select_listed(std::uint64_t page_count,
                                               std::span<const std::uint64_t> pages,
                                               PageSubset subset, bool reverse);
// The subset, then the reversal; nothing left is NoPages.
std::expected<Pages, PrintError> narrow(Pages pages, PageSubset subset, bool reverse);
// One item: a label (labels win over numbers) or a page number from 1.
std::expected<std::uint64_t, PrintError> page_of(std::string_view item, std::uint64_t page_count,
                                                 std::span<const std::string> labels);

}  // namespace range
}  // namespace folium_print
