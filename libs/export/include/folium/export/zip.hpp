#pragma once
// A ZIP archive built in memory, as the office packages need it: entries in the order they
// are added, XML compressed with raw Deflate, pictures stored, and a fixed timestamp so that
// the same input always gives the same bytes. Archives past the classic limits (65,535
// entries, 4 GiB sizes or offsets) get the ZIP64 records exactly where a value overflows its
// field; within them nothing ZIP64 is written.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace folium_export::zip {

// The CRC-32 table of ZIP (reflected polynomial 0xEDB88320): zlib's own, read-only.
std::span<const std::uint32_t, 256> crc32_table();
// The CRC-32 of ZIP (ISO-HDLC) of the bytes; empty data gives 0.
std::uint32_t crc32(std::span<const std::uint8_t> data);

struct Zip {
  // Local headers and entry data so far.
  std::vector<std::uint8_t> out;
  // The central-directory records so far.
  std::vector<std::uint8_t> central;
  std::uint64_t count = 0;

  Zip();
  ~Zip();
  Zip(Zip&&) noexcept;
  Zip& operator=(Zip&&) noexcept;

  // Appends one entry; compressed as raw Deflate at level 6 when `compress` is set, stored
  // otherwise. A name longer than the 65,535 bytes its field can hold is cut at the last
  // whole UTF-8 character that fits.
  void add(std::string_view name, std::span<const std::uint8_t> data, bool compress);
  void add(std::string_view name, std::string_view data, bool compress);

  // The same entry given in pieces, so that a large part never has to be held whole: begin,
  // any number of writes, end. The archive's bytes are those of one add of the pieces joined.
  void begin(std::string_view name, bool compress);
  void write(std::span<const std::uint8_t> piece);
  void write(std::string_view piece);
  void end();

  // The finished archive.
  std::vector<std::uint8_t> finish() &&;

 private:
  struct Entry;
  std::unique_ptr<Entry> entry_;
};

}  // namespace folium_export::zip
