#pragma once
// Page content streams as lists of operations: lenient parsing (inline images included)
// that remembers where each operation came from, writing operations back, and splicing
// edits into the several content streams of one page.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "folium/cos/object.hpp"

namespace folium_content {

using folium_cos::object::Dict;
using folium_cos::object::Object;

// Start and end byte offsets (end exclusive) into the data an operation was parsed from.
struct ByteRange {
  std::size_t start = 0;
  std::size_t end = 0;
  friend bool operator==(const ByteRange&, const ByteRange&) = default;
};

// The dictionary (keys as written, abbreviations kept) and data bytes of an inline image.
struct InlineImage {
  Dict dict;
  std::vector<std::uint8_t> data;
  friend bool operator==(const InlineImage&, const InlineImage&) = default;
};

// One content-stream operation. The operator is any run of regular bytes; it is not
// checked against the PDF operator set.
struct Op {
  std::string operator_;
  std::vector<Object> operands;
  std::optional<InlineImage> image;  // only for BI
  ByteRange range;  // from the first operand (or the operator) to just after the operator

  // An operation without image and with the range 0 to 0.
  static Op create(std::string_view op, std::vector<Object> operands);

  // The last N operands (N = 2, 4 or 6) as doubles; nothing when there are fewer than N
  // or one of them is not a number.
  template <std::size_t N>
  std::optional<std::array<double, N>> nums() const {
    static_assert(N == 2 || N == 4 || N == 6);
    if (operands.size() < N) return std::nullopt;
    std::array<double, N> out{};
    const std::size_t first = operands.size() - N;
    for (std::size_t i = 0; i < N; ++i) {
      const Object& o = operands[first + i];
      if (o.kind() != Object::Kind::Integer && o.kind() != Object::Kind::Real) return std::nullopt;
      out[i] = *o.as_f64();
    }
    return out;
  }

  friend bool operator==(const Op&, const Op&) = default;
};

// The operations of a stream in order, and how many bytes or operands were passed over
// because they could not be read (stray delimiters, unreadable objects, an abandoned
// inline image, operands left without an operator at the end).
struct Parsed {
  std::vector<Op> ops;
  std::size_t skipped = 0;
};

// Parses a content stream. Never fails; whatever cannot be read is skipped and counted.
// Work stays linear in the data's length even for hostile input.
Parsed parse(std::span<const std::uint8_t> data);
Parsed parse(std::string_view data);
// The same operations handed to `each` one at a time, in order, instead of kept: for a
// caller that reads each once, the buffers of one serve the next. An operation lives only
// for its call. Gives the count `Parsed::skipped` would hold.
std::size_t parse_each(std::span<const std::uint8_t> data, const std::function<void(const Op&)>& each);

// Appends one operation: operands in the file writer's object syntax, each followed by a
// space, then the operator and a newline; an inline image as BI, its entries, " ID ",
// the data, "\nEI\n".
void write_op(const Op& op, std::vector<std::uint8_t>& out);
// The operations written one after the other with `write_op`.
std::vector<std::uint8_t> serialize_ops(std::span<const Op> ops);

// One change of joined page content: the bytes in `range` give way to `replacement`.
struct Edit {
  ByteRange range;
  std::vector<std::uint8_t> replacement;
};

// The content streams of one page as one text: each stream followed by a newline, and
// the offset just after each stream's newline.
struct Pieces {
  std::vector<std::uint8_t> joined;
  std::vector<std::size_t> ends;

  static Pieces join(std::span<const std::span<const std::uint8_t>> streams);
  static Pieces join(const std::vector<std::vector<std::uint8_t>>& streams);

  // `parse` of `joined`: ranges are offsets into it.
  Parsed parse() const;
  // Where stream `index` lies in `joined`, its newline excluded; an index past the last
  // stream gives an empty range at the end.
  ByteRange range(std::size_t index) const;
  // The stream holding `offset` (an offset equal to a stream's end belongs to the next
  // stream, a separator newline to the stream before it); the last one when past the end.
  std::size_t piece_of(std::size_t offset) const;
  // The first and last stream an operation's range touches.
  std::pair<std::size_t, std::size_t> pieces_of(const Op& op) const;
  // New bytes for every stream after applying `edits` (ascending, not overlapping; ranges
  // are clamped so that a stray edit can neither go back nor run past the end). A
  // replacement lands whole in the stream holding its start.
  std::vector<std::vector<std::uint8_t>> splice(std::span<const Edit> edits) const;
};

}  // namespace folium_content
