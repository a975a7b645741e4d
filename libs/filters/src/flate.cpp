// Flate: raw and zlib-wrapped Deflate decoding through zlib, and zlib compression.

#include <folium/filters/filters.hpp>
#include <folium/filters/large_buffer.hpp>

#include <zlib.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>

#ifdef __linux__
#endif

#include "src/detail.hpp"

namespace folium_filters::flate {
namespace {

constexpr std::string_view kName = "FlateDecode";

// zlib counts in uInt; larger spans are fed in pieces.
uInt clamp_uint(std::size_t n) { return static_cast<uInt>(std::min<std::size_t>(n, UINT_MAX)); }

// The smallest window that still reaches back over the whole input, with a hash table
// sized to it: a stream of a few kilobytes then costs a few kilobytes of compressor state
// instead of the full 256 KiB set up and cleared for each call, and compresses exactly as
// well. zlib keeps 262 bytes of look-ahead out of the window's reach.
struct Window {
  int bits = MAX_WBITS;
  int mem_level = 8;
};

Window window_for(std::size_t size) {
  Window w;
  w.bits = 9;
  while (w.bits < MAX_WBITS && (std::size_t{1} << w.bits) < size + 262) ++w.bits;
  w.mem_level = std::min(8, w.bits - 6);
  return w;
}

// Inputs up to this size are compressed here, as one block with the fixed Huffman codes
// of the Deflate format and greedy matches. zlib builds and weighs three Huffman trees
// for every block it ends, about 50,000 instructions whatever the size: for the hundred
// bytes of a field's appearance that is fifty times the matching, and a form import
// writes thousands of them. Below a kilobyte the trees would save only a few bytes.
constexpr std::size_t SHORT_INPUT = 1024;

// Bits into a buffer sized beforehand for the worst case, least significant first.
class BitWriter {
 public:
  explicit BitWriter(std::uint8_t* at) : at_(at) {}
  void put(std::uint32_t value, int n) {
    acc_ |= static_cast<std::uint64_t>(value) << count_;
    count_ += n;
    if (count_ >= 32) {
      for (int i = 0; i < 4; ++i) *at_++ = static_cast<std::uint8_t>(acc_ >> (8 * i));
      acc_ >>= 32;
      count_ -= 32;
    }
  }
  // Ends on a byte boundary; gives the position after the last byte.
  std::uint8_t* finish() {
    while (count_ > 0) {
      *at_++ = static_cast<std::uint8_t>(acc_);
      acc_ >>= 8;
      count_ -= 8;
    }
    return at_;
  }

 private:
  std::uint8_t* at_;
  std::uint64_t acc_ = 0;
  int count_ = 0;
};

// A Huffman code, which Deflate stores most significant bit first, turned around for
// the writer's least-significant-first order.
constexpr std::uint32_t reversed(std::uint32_t value, int n) {
  std::uint32_t out = 0;
  for (int i = 0; i < n; ++i) out |= ((value >> i) & 1u) << (n - 1 - i);
  return out;
}

struct Code {
  std::uint16_t bits = 0;
  std::uint8_t length = 0;
};

// The fixed literal/length code of every symbol 0..287.
constexpr std::array<Code, 288> FIXED_CODES = [] {
  std::array<Code, 288> codes{};
  for (std::uint32_t v = 0; v < 288; ++v) {
    std::uint32_t code = 0;
    int n = 0;
    if (v < 144) code = 0x30 + v, n = 8;
    else if (v < 256) code = 0x190 + (v - 144), n = 9;
    else if (v < 280) code = v - 256, n = 7;
    else code = 0xC0 + (v - 280), n = 8;
    codes[v] = {static_cast<std::uint16_t>(reversed(code, n)), static_cast<std::uint8_t>(n)};
  }
  return codes;
}();

void fixed_symbol(BitWriter& bits, unsigned v) { bits.put(FIXED_CODES[v].bits, FIXED_CODES[v].length); }

constexpr std::uint16_t LENGTH_BASE[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,
                                           15, 17, 19, 23, 27, 31, 35, 43, 51,  59,
                                           67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::uint8_t LENGTH_EXTRA[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                           2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::uint16_t DIST_BASE[30] = {1,    2,    3,    4,    5,    7,     9,     13,
                                         17,   25,   33,   49,   65,   97,    129,   193,
                                         257,  385,  513,  769,  1025, 1537,  2049,  3073,
                                         4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::uint8_t DIST_EXTRA[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                         6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
constexpr std::size_t MIN_MATCH = 3;
constexpr std::size_t MAX_MATCH = 258;

void put_match(BitWriter& bits, std::size_t length, std::size_t distance) {
  unsigned l = 28;
  while (LENGTH_BASE[l] > length) --l;
  fixed_symbol(bits, 257 + l);
  bits.put(static_cast<std::uint32_t>(length - LENGTH_BASE[l]), LENGTH_EXTRA[l]);
  unsigned d = 29;
  while (DIST_BASE[d] > distance) --d;
  bits.put(reversed(d, 5), 5);
  bits.put(static_cast<std::uint32_t>(distance - DIST_BASE[d]), DIST_EXTRA[d]);
}

ByteVec encode_short(ByteView data) {
  // At most 9 bits a byte, with the header, the block's 3 bits and end code and the sum.
  ByteVec out(data.size() + data.size() / 8 + 16);
  // CMF 0x78 (Deflate, 32 KiB window) and FLG 0x01 (fastest level, check bits): 0x7801 is
  // a multiple of 31 as the header check requires.
  out[0] = 0x78;
  out[1] = 0x01;
  BitWriter bits(out.data() + 2);
  bits.put(1, 1);  // the final block
  bits.put(1, 2);  // fixed Huffman codes
  constexpr std::size_t HASH_SIZE = 1024;
  std::array<std::int16_t, HASH_SIZE> head;
  head.fill(-1);
  const auto hash = [&](std::size_t i) {
    const std::uint32_t v = static_cast<std::uint32_t>(data[i]) << 16 |
                            static_cast<std::uint32_t>(data[i + 1]) << 8 | data[i + 2];
    return (v * 2654435761u) >> 22;  // the top 10 bits
  };
  const std::size_t n = data.size();
  std::size_t i = 0;
  while (i < n) {
    std::size_t length = 0;
    std::size_t distance = 0;
    if (i + MIN_MATCH <= n) {
      const auto h = hash(i);
      const std::int16_t candidate = head[h];
      head[h] = static_cast<std::int16_t>(i);
      if (candidate >= 0) {
        const auto c = static_cast<std::size_t>(candidate);
        const std::size_t most = std::min(MAX_MATCH, n - i);
        std::size_t k = 0;
        while (k < most && data[c + k] == data[i + k]) ++k;
        if (k >= MIN_MATCH) {
          length = k;
          distance = i - c;
        }
      }
    }
    if (length == 0) {
      fixed_symbol(bits, data[i]);
      ++i;
      continue;
    }
    put_match(bits, length, distance);
    // The positions inside the match stay findable for later matches.
    for (std::size_t j = i + 1; j < i + length && j + MIN_MATCH <= n; ++j)
      head[hash(j)] = static_cast<std::int16_t>(j);
    i += length;
  }
  fixed_symbol(bits, 256);  // end of block
  std::uint8_t* end = bits.finish();
  const uLong sum = adler32(adler32(0L, Z_NULL, 0), data.data(), static_cast<uInt>(n));
  for (int shift = 24; shift >= 0; shift -= 8) *end++ = static_cast<std::uint8_t>(sum >> shift);
  out.resize(static_cast<std::size_t>(end - out.data()));
  return out;
}

struct Inflater {
  z_stream zs{};
  bool ok = false;
  Inflater() { ok = inflateInit2(&zs, -MAX_WBITS) == Z_OK; }
  ~Inflater() {
    if (ok) inflateEnd(&zs);
  }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;
};

constexpr std::size_t kSlice = std::size_t{1} << 20;

bool has_zlib_header(ByteView data) {
  if (data.size() < 2) return false;
  const unsigned cmf = data[0];
  const unsigned flg = data[1];
  return (cmf & 0x8F) == 8 && (cmf * 256 + flg) % 31 == 0;
}

}  // namespace

std::expected<ByteVec, Failure> inflate_raw(ByteView data, std::size_t limit) {
  Inflater inf;
  if (!inf.ok) return detail::corrupt(kName, "deflate decompression error");

  // The buffer never grows past limit + 1 bytes: one byte beyond the limit is enough to
  // know the output is too large, so a decompression bomb costs at most that much memory.
  const std::size_t cap = limit == SIZE_MAX ? limit : limit + 1;
  ByteVec out;
  std::size_t produced = 0;
  const std::uint8_t* in = data.data();
  std::size_t in_left = data.size();

  for (;;) {
    if (produced == out.size()) {
      if (out.size() == out.capacity()) {
        if (out.capacity() >= cap) return detail::over_limit(limit);
        const std::size_t grow =
            std::max({data.size() > SIZE_MAX / 2 ? SIZE_MAX / 2 : 2 * data.size(), out.capacity(),
                      std::size_t{4096}});
        // reserve gives exactly this capacity; resize alone could round it up past the cap.
        out.reserve(out.capacity() + std::min(grow, cap - out.capacity()));
        advise_large(out);
      }
      // The reserved space is made usable a slice at a time, so memory is first touched
      // by the decompressor's own writes rather than by zeroing far ahead of them.
      out.resize(out.size() + std::min(kSlice, out.capacity() - out.size()));
    }

    const uInt avail_in = clamp_uint(in_left);
    const uInt avail_out = clamp_uint(out.size() - produced);
    inf.zs.next_in = const_cast<Bytef*>(in);
    inf.zs.avail_in = avail_in;
    inf.zs.next_out = out.data() + produced;
    inf.zs.avail_out = avail_out;
    const int rc = inflate(&inf.zs, Z_NO_FLUSH);
    const std::size_t consumed = avail_in - inf.zs.avail_in;
    const std::size_t made = avail_out - inf.zs.avail_out;
    in += consumed;
    in_left -= consumed;
    produced += made;

    if (produced > limit) return detail::over_limit(limit);
    if (rc == Z_STREAM_END) {
      out.resize(produced);
      return out;
    }
    if (rc != Z_OK && rc != Z_BUF_ERROR) {
      out.resize(produced);
      return detail::corrupt(kName, "deflate decompression error", std::move(out));
    }
    const bool full = produced == out.size();
    const bool go_on =
        (consumed > 0 && in_left > 0) || full || (consumed == 0 && in_left > 0 && made > 0);
    if (!go_on) {
      out.resize(produced);
      return detail::corrupt(kName, "unexpected end of deflate data", std::move(out));
    }
  }
}

std::expected<ByteVec, Failure> decode(ByteView data, std::size_t limit) {
  if (!has_zlib_header(data)) return inflate_raw(data, limit);
  if (data[1] & 0x20) return detail::corrupt(kName, "zlib preset dictionary is not allowed in PDF");

  auto first = inflate_raw(data.subspan(2), limit);
  if (first || first.error().error.kind != FilterError::Kind::Corrupt ||
      !first.error().partial.empty()) {
    return first;
  }
  // Two bytes that merely look like a zlib header may begin raw Deflate data.
  auto second = inflate_raw(data, limit);
  if (second) return second;
  return first;
}

ByteVec encode(ByteView data) {
  if (data.size() <= SHORT_INPUT) return encode_short(data);
  z_stream zs{};
  ByteVec out(data.size() / 2 + 64);
  const Window w = window_for(data.size());
  if (deflateInit2(&zs, 6, Z_DEFLATED, w.bits, w.mem_level, Z_DEFAULT_STRATEGY) != Z_OK) return {};
  const std::uint8_t* in = data.data();
  std::size_t in_left = data.size();
  std::size_t produced = 0;
  for (;;) {
    if (produced == out.size()) out.resize(out.size() * 2);
    const uInt avail_in = clamp_uint(in_left);
    const uInt avail_out = clamp_uint(out.size() - produced);
    zs.next_in = const_cast<Bytef*>(in);
    zs.avail_in = avail_in;
    zs.next_out = out.data() + produced;
    zs.avail_out = avail_out;
    const int flush = in_left == avail_in ? Z_FINISH : Z_NO_FLUSH;
    const int rc = deflate(&zs, flush);
    const std::size_t consumed = avail_in - zs.avail_in;
    in += consumed;
    in_left -= consumed;
    produced += avail_out - zs.avail_out;
    if (rc == Z_STREAM_END) break;
    if (rc != Z_OK && rc != Z_BUF_ERROR) break;  // cannot happen with an in-memory buffer
  }
  deflateEnd(&zs);
  out.resize(produced);
  return out;
}

}  // namespace folium_filters::flate

namespace folium_filters {
ByteVec encode_flate(ByteView data) { return flate::encode(data); }
}  // namespace folium_filters
