// The ZIP writer: the PKWARE application note's plain records, with the ZIP64 extra fields,
// end record and locator written only for the values that do not fit the plain fields.

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

#include "folium/export/zip.hpp"

namespace folium_export::zip {

std::span<const std::uint32_t, 256> crc32_table() {
  static_assert(sizeof(z_crc_t) == sizeof(std::uint32_t));
  return std::span<const std::uint32_t, 256>(reinterpret_cast<const std::uint32_t*>(get_crc_table()), 256);
}

std::uint32_t crc32(std::span<const std::uint8_t> data) {
  return static_cast<std::uint32_t>(crc32_z(0, data.data(), data.size()));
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

// The entry being written: where its header starts, and the running checksum, size and
// Deflate stream of its data.
struct Zip::Entry {
  std::string name;
  bool compress = false;
  std::uint64_t offset = 0;
  std::uint64_t data_start = 0;
  std::uint64_t size = 0;
  std::uint32_t crc = 0;  // zlib's running CRC-32 of the data so far
  z_stream z{};
};

Zip::Zip() = default;
Zip::~Zip() {
  if (entry_ && entry_->compress) deflateEnd(&entry_->z);
}
Zip::Zip(Zip&&) noexcept = default;
Zip& Zip::operator=(Zip&&) noexcept = default;

void Zip::add(std::string_view name, std::span<const std::uint8_t> data, bool compress) {
  begin(name, compress);
  write(data);
  end();
}

void Zip::add(std::string_view name, std::string_view data, bool compress) {
  add(name, std::span(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()), compress);
}

void Zip::begin(std::string_view raw_name, bool compress) {
  if (entry_) end();
  entry_ = std::make_unique<Entry>();
  auto& e = *entry_;
  e.name = fitted_name(raw_name);
  // A Deflate stream that zlib cannot set up (it fails only without memory) leaves the entry
  // stored, which every reader still takes.
  e.compress = compress && deflateInit2(&e.z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) == Z_OK;
  e.offset = out.size();
  // The checksum and sizes are filled in by end(), once the data is known.
  put32(out, 0x04034b50);
  put16(out, 20);
  put16(out, 0x0800);
  put16(out, e.compress ? 8 : 0);
  put16(out, 0);
  put16(out, 0x0021);
  put32(out, 0);
  put32(out, 0);
  put32(out, 0);
  put16(out, e.name.size());
  put16(out, 0);
  put_bytes(out, e.name.data(), e.name.size());
  e.data_start = out.size();
}

namespace {

// Runs the stream over its input (if any) with the given flush, appending its output to out.
void pump(z_stream& z, std::vector<std::uint8_t>& out, int flush) {
  for (;;) {
    const std::size_t used = out.size();
    const std::size_t room = std::max<std::size_t>(16384, z.avail_in / 4);
    out.resize(used + room);
    z.next_out = out.data() + used;
    z.avail_out = static_cast<uInt>(room);
    const int rc = deflate(&z, flush);
    out.resize(used + room - z.avail_out);
    if (rc == Z_STREAM_END || rc == Z_STREAM_ERROR) return;
    if (flush == Z_NO_FLUSH && z.avail_in == 0 && z.avail_out != 0) return;
  }
}

}  // namespace

void Zip::write(std::span<const std::uint8_t> piece) {
  if (!entry_) return;
  auto& e = *entry_;
  e.crc = static_cast<std::uint32_t>(crc32_z(e.crc, piece.data(), piece.size()));
  e.size += piece.size();
  if (!e.compress) {
    out.insert(out.end(), piece.begin(), piece.end());
    return;
  }
  // zlib counts its input in 32 bits: larger pieces go in slices.
  while (!piece.empty()) {
    const auto slice = std::min(piece.size(), kChunk);
    e.z.next_in = const_cast<Bytef*>(piece.data());
    e.z.avail_in = static_cast<uInt>(slice);
    pump(e.z, out, Z_NO_FLUSH);
    piece = piece.subspan(slice);
  }
}

void Zip::write(std::string_view piece) {
  write(std::span(reinterpret_cast<const std::uint8_t*>(piece.data()), piece.size()));
}

void Zip::end() {
  if (!entry_) return;
  auto& e = *entry_;
  if (e.compress) {
    e.z.next_in = nullptr;
    e.z.avail_in = 0;
    pump(e.z, out, Z_FINISH);
    deflateEnd(&e.z);
    e.compress = false;
  }
  const std::uint32_t crc = e.crc;
  const std::uint64_t size = e.size;
  std::uint64_t csize = out.size() - e.data_start;
  const std::uint64_t offset = e.offset;
  const bool compressed = out[offset + 8] == 8;

  // A size that does not fit goes, with its partner, into the local ZIP64 extra field, which
  // must then hold both; the data moves up to make room for it.
  const bool big_sizes = size >= kMax32 || csize >= kMax32;
  const bool big_offset = offset >= kMax32;
  const std::uint64_t version = big_sizes || big_offset ? 45 : 20;
  if (big_sizes) {
    std::vector<std::uint8_t> extra;
    put16(extra, 0x0001);
    put16(extra, 16);
    put64(extra, size);
    put64(extra, csize);
    out.insert(out.begin() + static_cast<std::ptrdiff_t>(e.data_start), extra.begin(), extra.end());
  }
  const auto patch = [&](std::size_t at, std::uint64_t v, int bytes) {
    for (int k = 0; k < bytes; ++k)
      out[offset + at + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(v >> (8 * k));
  };
  patch(4, version, 2);
  patch(14, crc, 4);
  patch(18, big_sizes ? kMax32 : csize, 4);
  patch(22, big_sizes ? kMax32 : size, 4);
  patch(28, big_sizes ? 20 : 0, 2);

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
  put16(central, compressed ? 8 : 0);
  put16(central, 0);
  put16(central, 0x0021);
  put32(central, crc);
  put32(central, csize >= kMax32 ? kMax32 : csize);
  put32(central, size >= kMax32 ? kMax32 : size);
  put16(central, e.name.size());
  put16(central, extra.empty() ? 0 : extra.size() + 4);
  put16(central, 0);
  put16(central, 0);
  put16(central, 0);
  put32(central, 0);
  put32(central, big_offset ? kMax32 : offset);
  put_bytes(central, e.name.data(), e.name.size());
  if (!extra.empty()) {
    put16(central, 0x0001);
    put16(central, extra.size());
    put_bytes(central, extra.data(), extra.size());
  }
  ++count;
  entry_.reset();
}

std::vector<std::uint8_t> Zip::finish() && {
  end();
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
