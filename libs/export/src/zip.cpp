// The ZIP writer: the PKWARE application note's plain records, with the ZIP64 extra fields,
// end record and locator written only for the values that do not fit the plain fields.

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "folium/export/zip.hpp"

namespace folium_export::zip {

const std::array<std::uint32_t, 256>& crc32_table() {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  return table;
}

std::uint32_t crc32(std::span<const std::uint8_t> data) {
  const auto& table = crc32_table();
  std::uint32_t c = 0xFFFFFFFFu;
  for (const std::uint8_t byte : data) c = table[(c ^ byte) & 0xFF] ^ (c >> 8);
  return ~c;
}

namespace {

constexpr std::uint64_t kMax32 = 0xFFFFFFFFu;
constexpr std::uint64_t kMax16 = 0xFFFFu;
constexpr std::size_t kChunk = std::size_t{1} << 30;

void put16(std::vector<std::uint8_t>& out, std::uint64_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put32(std::vector<std::uint8_t>& out, std::uint64_t v) {
  for (int k = 0; k < 4; ++k) out.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
}
void put64(std::vector<std::uint8_t>& out, std::uint64_t v) {
  for (int k = 0; k < 8; ++k) out.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
}

// Raw Deflate (no zlib or gzip wrapper) at level 6, fed in chunks so that inputs past what
// zlib's 32-bit counters take are compressed whole.
std::vector<std::uint8_t> deflate_raw(std::span<const std::uint8_t> data) {
  z_stream z{};
  std::vector<std::uint8_t> out;
  if (deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return out;
  out.resize(std::min<std::size_t>(deflateBound(&z, static_cast<uLong>(std::min(data.size(), kChunk))) + 64,
                                   data.size() + 1024));
  std::size_t in_pos = 0;
  std::size_t out_pos = 0;
  for (;;) {
    const std::size_t in_left = data.size() - in_pos;
    const std::size_t feed = std::min(in_left, kChunk);
    z.next_in = const_cast<Bytef*>(data.data() + in_pos);
    z.avail_in = static_cast<uInt>(feed);
    const int flush = feed == in_left ? Z_FINISH : Z_NO_FLUSH;
    int rc = Z_OK;
    do {
      if (out.size() - out_pos < 65536) out.resize(out.size() + std::max<std::size_t>(out.size() / 2, 65536));
      const std::size_t room = std::min(out.size() - out_pos, kChunk);
      z.next_out = out.data() + out_pos;
      z.avail_out = static_cast<uInt>(room);
      rc = deflate(&z, flush);
      out_pos += room - z.avail_out;
    } while (z.avail_out == 0 || (flush == Z_FINISH && rc != Z_STREAM_END));
    in_pos += feed;
    if (flush == Z_FINISH) break;
  }
  deflateEnd(&z);
  out.resize(out_pos);
  return out;
}

// The longest prefix of the name that fits a 16-bit length and ends on a whole character.
std::string_view fitted_name(std::string_view name) {
  if (name.size() <= kMax16) return name;
  std::size_t end = kMax16;
  while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
  return name.substr(0, end);
}

void put_bytes(std::vector<std::uint8_t>& out, const void* p, std::size_t n) {
  const auto* b = static_cast<const std::uint8_t*>(p);
  out.insert(out.end(), b, b + n);
}

}  // namespace

void Zip::add(std::string_view raw_name, std::span<const std::uint8_t> data, bool compress) {
  const auto name = fitted_name(raw_name);
  const std::uint32_t crc = crc32(data);
  std::vector<std::uint8_t> packed;
  if (compress) packed = deflate_raw(data);
  const std::span<const std::uint8_t> body = compress ? std::span<const std::uint8_t>(packed) : data;
  const std::uint64_t size = data.size();
  const std::uint64_t csize = body.size();
  const std::uint64_t offset = out.size();
  const std::uint16_t method = compress ? 8 : 0;

  // A size that does not fit goes, with its partner, into the local ZIP64 extra field, which
  // must then hold both.
  const bool big_sizes = size >= kMax32 || csize >= kMax32;
  const bool big_offset = offset >= kMax32;
  const std::uint64_t version = big_sizes || big_offset ? 45 : 20;

  put32(out, 0x04034b50);
  put16(out, version);
  put16(out, 0x0800);
  put16(out, method);
  put16(out, 0);
  put16(out, 0x0021);
  put32(out, crc);
  put32(out, big_sizes ? kMax32 : csize);
  put32(out, big_sizes ? kMax32 : size);
  put16(out, name.size());
  put16(out, big_sizes ? 20 : 0);
  put_bytes(out, name.data(), name.size());
  if (big_sizes) {
    put16(out, 0x0001);
    put16(out, 16);
    put64(out, size);
    put64(out, csize);
  }
  put_bytes(out, body.data(), body.size());

  // The central record's extra field holds only the values that overflow, in the order of
  // the application note: uncompressed size, compressed size, offset.
  std::vector<std::uint8_t> extra;
  if (size >= kMax32) put64(extra, size);
  if (csize >= kMax32) put64(extra, csize);
  if (big_offset) put64(extra, offset);
  put32(central, 0x02014b50);
  put16(central, version);
  put16(central, version);
  put16(central, 0x0800);
  put16(central, method);
  put16(central, 0);
  put16(central, 0x0021);
  put32(central, crc);
  put32(central, csize >= kMax32 ? kMax32 : csize);
  put32(central, size >= kMax32 ? kMax32 : size);
  put16(central, name.size());
  put16(central, extra.empty() ? 0 : extra.size() + 4);
  put16(central, 0);
  put16(central, 0);
  put16(central, 0);
  put32(central, 0);
  put32(central, big_offset ? kMax32 : offset);
  put_bytes(central, name.data(), name.size());
  if (!extra.empty()) {
    put16(central, 0x0001);
    put16(central, extra.size());
    put_bytes(central, extra.data(), extra.size());
  }
  ++count;
}

std::vector<std::uint8_t> Zip::finish() && {
  const std::uint64_t dir_offset = out.size();
  const std::uint64_t dir_size = central.size();
  out.insert(out.end(), central.begin(), central.end());
  const bool zip64 = count >= kMax16 || dir_size >= kMax32 || dir_offset >= kMax32;
  if (zip64) {
    const std::uint64_t record_offset = out.size();
    put32(out, 0x06064b50);
    put64(out, 44);
    put16(out, 45);
    put16(out, 45);
    put32(out, 0);
    put32(out, 0);
    put64(out, count);
    put64(out, count);
    put64(out, dir_size);
    put64(out, dir_offset);
    put32(out, 0x07064b50);
    put32(out, 0);
    put64(out, record_offset);
    put32(out, 1);
  }
  put32(out, 0x06054b50);
  put16(out, 0);
  put16(out, 0);
  put16(out, count >= kMax16 ? kMax16 : count);
  put16(out, count >= kMax16 ? kMax16 : count);
  put32(out, dir_size >= kMax32 ? kMax32 : dir_size);
  put32(out, dir_offset >= kMax32 ? kMax32 : dir_offset);
  put16(out, 0);
  return std::move(out);
}

}  // namespace folium_export::zip
