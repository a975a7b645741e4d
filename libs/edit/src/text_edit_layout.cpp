// The layout the on-page editor shows while the user types: the paragraph is rewritten on a
// copy of the document and the lines the copy gains are its new lines.

#include <algorithm>
#include <array>
#include <bit>
#include <map>
#include <tuple>

#include "folium/edit/text_paragraph.hpp"
#include "text_detail.hpp"

namespace folium_edit::text {

namespace {

// A line as compared between the page and its rewritten copy: text, font, and the exact
// bits of its box, size and colour.
using LineKey = std::tuple<std::string, std::string, std::array<std::uint64_t, 8>>;

LineKey key_of(const TextLine& line) {
  std::array<std::uint64_t, 8> bits{};
  for (std::size_t i = 0; i < 4; ++i) bits[i] = std::bit_cast<std::uint64_t>(line.bbox[i]);
  bits[4] = std::bit_cast<std::uint64_t>(line.size);
  for (std::size_t i = 0; i < 3; ++i) bits[5 + i] = std::bit_cast<std::uint64_t>(line.color[i]);
  return {line.text, line.font, bits};
}

}  // namespace

std::expected<TextEditLayout, EditError> text_edit_layout(const Document& doc, std::size_t page,
                                                          std::size_t block, std::string_view text,
                                                          const BlockStyle& style) {
  // The page is read once for its paragraphs, its lines and the rewrite of the copy, which
  // holds the same objects until the rewrite changes them.
  detail::PageContent content;
  const auto lines = detail::text_lines_of(doc, page, content);
  if (!lines) return std::unexpected(lines.error());
  const auto blocks = regions::group_layout(*lines, true);
  if (block >= blocks.size()) return std::unexpected(EditError::refused(EditError::Kind::NoTextBlock));
  const TextBlock& edited = blocks[block];
  TextEditLayout out;
  out.before = edited.bbox;
  if (text == edited.text && style == BlockStyle{}) {
    out.bounds = edited.bbox;
    return out;
  }

  std::map<LineKey, std::size_t> kept;
  std::vector<bool> in_block(lines->size(), false);
  for (const std::size_t l : edited.lines)
    if (l < in_block.size()) in_block[l] = true;
  for (std::size_t l = 0; l < lines->size(); ++l)
    if (!in_block[l]) ++kept[key_of((*lines)[l])];

  Document copy = doc.clone();
  auto rewritten = detail::rewrite_read(copy, page, block, std::string(text), style, *lines, content);
  if (!rewritten) return std::unexpected(std::move(rewritten.error()));
  const auto after = text_lines(copy, page);
  if (!after) return std::unexpected(after.error());
  for (const TextLine& line : *after) {
    if (auto it = kept.find(key_of(line)); it != kept.end() && it->second > 0) {
      --it->second;
      continue;
    }
    out.bounds = out.bounds ? detail::united(*out.bounds, line.bbox) : line.bbox;
  }
  out.overflows = out.bounds && reaches_past(*out.bounds, out.before);
  return out;
}

bool reaches_past(const Box& b, const Box& o) {
  // Written so that a NaN counts as reaching past the old box.
  return !(b[0] >= o[0] - 0.5 && b[1] >= o[1] - 0.5 && b[2] <= o[2] + 0.5 && b[3] <= o[3] + 0.5);
}

}  // namespace folium_edit::text
