#pragma once
// Stream data as a read-only range of a shared, reference-counted buffer, so that a
// stream read from a file points into the file's bytes instead of copying them.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace folium_cos::bytes {

// An immutable byte buffer shared by reference count (the count is atomic: copies may
// be made and dropped on any thread). A document's file bytes are held this way.
using Buffer = std::shared_ptr<const std::vector<std::uint8_t>>;

// Makes a shared buffer that owns `bytes`.
Buffer make_buffer(std::vector<std::uint8_t> bytes);

// The bytes of `buf` from `start` up to `end` (exclusive). A range that does not fit
// its buffer (start > end, end past the buffer, no buffer) reads as empty; reading never
// fails. Copying shares the buffer.
struct Bytes {
  Buffer buf;
  std::size_t start = 0;
  std::size_t end = 0;

  Bytes() = default;
  Bytes(Buffer buffer, std::size_t start_pos, std::size_t end_pos)
      : buf(std::move(buffer)), start(start_pos), end(end_pos) {}
  // A range covering a new buffer that owns exactly `bytes`.
  static Bytes from_vec(std::vector<std::uint8_t> bytes);
  // A range covering the whole of `buffer`.
  static Bytes whole(Buffer buffer);

  // The content as a slice (empty when the range is invalid).
  std::span<const std::uint8_t> slice() const;
  // The content viewed as characters (same bytes as `slice`).
  std::string_view view() const;
  std::size_t size() const { return slice().size(); }
  bool empty() const { return slice().empty(); }
  const std::uint8_t* data() const { return slice().data(); }
  // An owned copy of the content.
  std::vector<std::uint8_t> to_vec() const;
  // True when both ranges name the same buffer with the same start and end.
  bool same_range(const Bytes& other) const {
    return buf == other.buf && start == other.start && end == other.end;
  }

  // Equal at once when the ranges are the same, otherwise compared byte for byte.
  friend bool operator==(const Bytes& a, const Bytes& b);
};

}  // namespace folium_cos::bytes
