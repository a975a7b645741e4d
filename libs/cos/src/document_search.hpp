#pragma once
// Byte-level searches over a file's bytes used while opening and loading: the
// header, startxref, revision ends, and the lazy index of object headers that
// serves every object the cross-reference data fails to locate.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace folium_cos::document::detail {

using ByteView = std::span<const std::uint8_t>;

// A sum of offsets or sizes that stops at the largest value instead of wrapping.
inline std::uint64_t add_capped(std::uint64_t a, std::uint64_t b) {
  return a > std::numeric_limits<std::uint64_t>::max() - b
             ? std::numeric_limits<std::uint64_t>::max()
             : a + b;
}

inline bool is_white(std::uint8_t c) {
  return c == 0 || c == 9 || c == 10 || c == 12 || c == 13 || c == 32;
}
inline bool is_delim(std::uint8_t c) {
  return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' ||
         c == '}' || c == '/' || c == '%';
}
inline bool is_digit(std::uint8_t c) { return c >= '0' && c <= '9'; }

// First occurrence of `needle` wholly inside data[from, limit).
std::optional<std::size_t> find(ByteView data, std::string_view needle, std::size_t from = 0,
                                std::size_t limit = SIZE_MAX);
// Last occurrence of `needle` wholly inside data[from, end).
std::optional<std::size_t> rfind(ByteView data, std::string_view needle, std::size_t from = 0);

struct Header {
  std::size_t offset = 0;
  std::string version;
};
// "%PDF-" inside the first 1024 bytes, with the version text after it.
std::optional<Header> find_header(ByteView data);
// Whether " obj" occurs in the first 4096 bytes (a headerless file that is still PDF).
bool has_object_marker(ByteView data);
// The last "startxref" inside the last 4096 bytes.
std::optional<std::size_t> find_startxref(ByteView data);
// The end of the revision whose section starts at `from`: after the next "%%EOF" and up
// to two line-end bytes.
std::optional<std::size_t> revision_end(ByteView data, std::size_t from);

// Skips white space and comments from `pos`.
std::size_t skip_ws(ByteView data, std::size_t pos);
// Whether `keyword` stands at `pos` (after white space and comments) followed by the end,
// white space or a delimiter; on success `pos` moves past it, otherwise past the skipped
// white space.
bool eat_keyword(ByteView data, std::size_t& pos, std::string_view keyword);

// One object header "N G obj" found in the file.
struct HeaderHit {
  std::uint32_t num = 0;
  std::uint16_t gen = 0;
  std::size_t pos = 0;
};
// Every object header of the rebuild scan, in file order: a candidate position is the
// first byte or follows white space or ">", holds a digit, then two digit tokens and obj.
std::vector<HeaderHit> rebuild_headers(ByteView data);

// Positions at which an object with a given number may start ("N " after white space or
// at the file's start, then a second number and obj), built in one pass on first use and
// shared by every copy of a document, so a missing object never costs a file search.
class HeaderIndex {
 public:
  // The candidate positions for `num`, in file order.
  std::vector<std::size_t> positions(ByteView data, std::uint32_t num);

  // The number above every reference the file's objects make, as `find` gives it the first
  // time it is asked for. Kept here, beside the headers, because it too is a fact of the
  // file that every copy of the document shares.
  template <class Find>
  std::uint32_t reference_ceiling(Find&& find) {
    std::call_once(ceiling_once_, [&] { ceiling_ = find(); });
    return ceiling_;
  }

 private:
  std::once_flag ceiling_once_;
  std::uint32_t ceiling_ = 0;
  std::once_flag once_;
  std::unordered_map<std::uint32_t, std::vector<std::size_t>> by_number_;
};

}  // namespace folium_cos::document::detail
