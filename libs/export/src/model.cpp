// The body size and the reading-order stream of the export pages.

#include <algorithm>
#include <utility>

#include "folium/export/model.hpp"
#include "numbers.hpp"
#include "page_items.hpp"

namespace folium_export {

// Finds the size that carries the most text, counted in bytes rather than blocks, so that a few
// long paragraphs outweigh many short labels.
double body_size(std::span<const Page> pages) {
  // Few distinct sizes occur, so a list in order of first appearance is the cheap map, and it
  // gives the tie rule: of equal weights the later size wins.
  std::vector<std::pair<std::int64_t, std::uint64_t>> weights;
  for (const auto& page : pages) {
    for (const auto& block : page.blocks) {
      // Sizes are grouped by half points: 10.2 becomes key 20 (10.0 points) and 10.3 becomes key
      // 21 (10.5 points).
      const auto key = detail::round_i64(block.size * 2);
      auto it = std::find_if(weights.begin(), weights.end(),
                             [key](const auto& entry) { return entry.first == key; });
      if (it == weights.end())
        weights.emplace_back(key, block.text.size());
      else
        it->second += block.text.size();
    }
  }
  // With no blocks there is nothing to weigh, and the loop below would leave `best` pointing at no
  // entry.
  if (weights.empty()) return 11.0;
  std::size_t best = 0;
  for (std::size_t i = 1; i < weights.size(); ++i)
    if (weights[i].second >= weights[best].second) best = i;
  return static_cast<double>(weights[best].first) * 0.5;
}

namespace {

// Returns 1 or 2 for a heading and 0 for plain text. With a body size of 10, 16 points gives level
// 1 and 12.5 gives level 2; text of 200 bytes or more is plain at any size.
std::uint8_t heading_level(const Block& block, double body) {
  const auto length = block.text.size();
  if (length >= 200) return 0;
  if (block.size >= 1.6 * body) return 1;
  if (block.size >= 1.25 * body) return 2;
  // Bold text no smaller than the body also counts if it is short and has no closing full stop;
  // the empty test must precede `back()`.
  if (length < 80 && block.size >= body && block.bold && !block.text.empty() &&
      block.text.back() != '.')
    return 2;
  return 0;
}

// An item with its position keys, computed once so that sorting compares plain integers.
struct Keyed {
  std::int64_t top;
  std::int64_t left;
  Item item;
};

}  // namespace

// Appends to `out` without clearing it. Text and image items hold pointers into `page`, which must
// outlive them; tables are moved in and owned.
void detail::page_items(const Page& page, double body, std::vector<Item>& out) {
  auto found = tables(page.blocks);
  std::vector<Keyed> entries;
  entries.reserve(page.blocks.size() + found.tables.size() + page.images.size());
  for (std::size_t b = 0; b < page.blocks.size(); ++b) {
    // Blocks already taken into a table are skipped, or their words would appear twice.
    if (b < found.used.size() && found.used[b]) continue;
    const auto& block = page.blocks[b];
    entries.push_back({detail::total_key(block.y1), detail::total_key(block.x0),
                       Item{Item::Text{&block, heading_level(block, body)}}});
  }
  for (auto& table : found.tables) {
    // Both keys are read before the table is moved from.
    const auto top = detail::total_key(table.y1);
    const auto left = detail::total_key(table.x0);
    entries.push_back({top, left, Item{Item::Table{std::move(table)}}});
  }
  for (const auto& image : page.images)
    entries.push_back(
        {detail::total_key(image.y1), detail::total_key(image.x0), Item{Item::Image{&image}}});
  // Higher `y1` comes first, then smaller `x0`. Being stable, the sort leaves full ties in
  // insertion order: text, tables, images.
  std::stable_sort(entries.begin(), entries.end(), [](const Keyed& a, const Keyed& b) {
    if (a.top != b.top) return a.top > b.top;
    return a.left < b.left;
  });
  for (auto& entry : entries) out.push_back(std::move(entry.item));
}

std::vector<Item> items(std::span<const Page> pages) {
  const double body = body_size(pages);
  std::vector<Item> out;
  for (std::size_t j = 0; j < pages.size(); ++j) {
    if (j > 0) out.push_back(Item{Item::PageBreak{}});
    detail::page_items(pages[j], body, out);
  }
  return out;
}

}  // namespace folium_export
