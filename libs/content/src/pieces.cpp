/*
 * Joins several content streams into one buffer, so that they parse as one, and maps offsets in it
 * back to the streams. Each stream is followed by a newline, and `ends` holds the offset just past
 * that newline; every other method depends on this layout. Splicing applies edits given in joined
 * offsets and hands back one buffer per stream, without the newlines.
 */
#include <algorithm>

#include "folium/content/content.hpp"

namespace folium_content {

Pieces Pieces::join(std::span<const std::span<const std::uint8_t>> streams) {
  Pieces p;
  std::size_t total = 0;
  for (const auto& s : streams) total += s.size() + 1;
  p.joined.reserve(total);
  p.ends.reserve(streams.size());
  for (const auto& s : streams) {
    p.joined.insert(p.joined.end(), s.begin(), s.end());
    // Keeps the last token of one stream apart from the first of the next. Streams "q" and "Q"
    // give "q\nQ\n" with ends {2, 4}.
    p.joined.push_back('\n');
    p.ends.push_back(p.joined.size());
  }
  return p;
}

Pieces Pieces::join(const std::vector<std::vector<std::uint8_t>>& streams) {
  std::vector<std::span<const std::uint8_t>> views(streams.begin(), streams.end());
  return join(std::span<const std::span<const std::uint8_t>>(views));
}

Parsed Pieces::parse() const {
  return folium_content::parse(std::span<const std::uint8_t>(joined));
}

ByteRange Pieces::range(std::size_t index) const {
  if (ends.empty() && index == 0) return {0, joined.size()};
  if (index >= ends.size()) return {joined.size(), joined.size()};
  const std::size_t start = index == 0 ? 0 : ends[index - 1];
  // Leaves the separator out: with ends {2, 4}, piece 1 is {2, 3}.
  return {start, std::max(start, ends[index] - 1)};
}

std::size_t Pieces::piece_of(std::size_t offset) const {
  if (ends.empty()) return 0;
  // The first end beyond the offset marks its piece, so a separator belongs to the stream before
  // it. Offsets past everything go to the last piece.
  const auto it = std::upper_bound(ends.begin(), ends.end(), offset);
  if (it == ends.end()) return ends.size() - 1;
  return static_cast<std::size_t>(it - ends.begin());
}

std::pair<std::size_t, std::size_t> Pieces::pieces_of(const Op& op) const {
  return {piece_of(op.range.start), piece_of(op.range.end == 0 ? 0 : op.range.end - 1)};
}

std::vector<std::vector<std::uint8_t>> Pieces::splice(std::span<const Edit> edits) const {
  std::vector<std::vector<std::uint8_t>> out(ends.size());
  for (std::size_t i = 0; i < ends.size(); ++i) out[i].reserve(range(i).end - range(i).start);
  const std::size_t len = joined.size();

  // Copies joined[from, to) stream by stream, leaving out the separator newlines.
  auto copy = [&](std::size_t from, std::size_t to) {
    if (ends.empty()) return;
    for (std::size_t i = piece_of(from); i < ends.size() && from < to; ++i) {
      const std::size_t body_end = ends[i] - 1;  // the separator's offset
      const std::size_t stop = std::min(to, body_end);
      if (from < stop)
        out[i].insert(out[i].end(), joined.begin() + static_cast<std::ptrdiff_t>(from),
                      joined.begin() + static_cast<std::ptrdiff_t>(stop));
      // Steps over the separator to the start of the next stream.
      from = std::max(from, ends[i]);
    }
  };

  std::size_t cursor = 0;
  for (const Edit& e : edits) {
    // Edits must come in ascending order: one that starts before the cursor is clamped to it, so
    // text already passed is never copied twice.
    const std::size_t start = std::clamp(e.range.start, cursor, len);
    copy(cursor, start);
    if (!e.replacement.empty() && !out.empty()) {
      auto& dst = out[piece_of(start)];
      dst.insert(dst.end(), e.replacement.begin(), e.replacement.end());
    }
    cursor = std::clamp(e.range.end, start, len);
  }
  copy(cursor, len);
  return out;
}

}  // namespace folium_content
