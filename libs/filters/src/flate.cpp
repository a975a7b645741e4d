// Flate: raw and zlib-wrapped Deflate decoding through zlib, and zlib compression.

#include <folium/filters/filters.hpp>
#include <folium/filters/large_buffer.hpp>

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstdint>

#ifdef __linux__
#endif

#include "detail.hpp"

namespace folium_filters::flate {
namespace {

constexpr std::string_view kName = "FlateDecode";

// zlib counts in uInt; larger spans are fed in pieces.
uInt clamp_uint(std::size_t n) { return static_cast<uInt>(std::min<std::size_t>(n, UINT_MAX)); }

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
  z_stream zs{};
  ByteVec out(data.size() / 2 + 64);
  if (deflateInit(&zs, 6) != Z_OK) return {};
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
