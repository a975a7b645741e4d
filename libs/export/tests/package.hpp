#pragma once
// Reads back the archives the writers make: the entries in order, each with its header
// fields and its data inflated, so that the tests look at the parts as a reader would.

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace export_tests {

struct Entry {
  std::string name;
  std::uint16_t version = 0, flags = 0, method = 0, time = 0, date = 0;
  std::uint32_t crc = 0, csize = 0, size = 0;
  std::string data;  // inflated
};

inline std::uint32_t le(const std::vector<std::uint8_t>& b, std::size_t at, int n) {
  std::uint32_t v = 0;
  for (int k = n - 1; k >= 0; --k) v = (v << 8) | b.at(at + static_cast<std::size_t>(k));
  return v;
}

inline std::string inflate_raw(const std::uint8_t* p, std::size_t n, std::size_t expected) {
  std::string out(expected, '\0');
  z_stream z{};
  inflateInit2(&z, -15);
  z.next_in = const_cast<Bytef*>(p);
  z.avail_in = static_cast<uInt>(n);
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  const int rc = inflate(&z, Z_FINISH);
  inflateEnd(&z);
  if (rc != Z_STREAM_END) return "<inflate failed>";
  return out;
}

// The entries of an archive of the plain format, in the order of their local headers.
inline std::vector<Entry> entries(const std::vector<std::uint8_t>& zip) {
  std::vector<Entry> out;
  std::size_t at = 0;
  while (at + 30 <= zip.size() && le(zip, at, 4) == 0x04034b50) {
    Entry e;
    e.version = static_cast<std::uint16_t>(le(zip, at + 4, 2));
    e.flags = static_cast<std::uint16_t>(le(zip, at + 6, 2));
    e.method = static_cast<std::uint16_t>(le(zip, at + 8, 2));
    e.time = static_cast<std::uint16_t>(le(zip, at + 10, 2));
    e.date = static_cast<std::uint16_t>(le(zip, at + 12, 2));
    e.crc = le(zip, at + 14, 4);
    e.csize = le(zip, at + 18, 4);
    e.size = le(zip, at + 22, 4);
    const auto name_len = le(zip, at + 26, 2), extra_len = le(zip, at + 28, 2);
    e.name.assign(reinterpret_cast<const char*>(zip.data() + at + 30), name_len);
    const std::size_t data_at = at + 30 + name_len + extra_len;
    if (e.method == 8)
      e.data = inflate_raw(zip.data() + data_at, e.csize, e.size);
    else
      e.data.assign(reinterpret_cast<const char*>(zip.data() + data_at), e.csize);
    at = data_at + e.csize;
    out.push_back(std::move(e));
  }
  return out;
}

// The parts of a package by name.
inline std::map<std::string, std::string> parts(const std::vector<std::uint8_t>& zip) {
  std::map<std::string, std::string> out;
  for (auto& e : entries(zip)) out[e.name] = std::move(e.data);
  return out;
}

inline std::size_t count(const std::string& haystack, const std::string& needle) {
  std::size_t n = 0;
  for (auto at = haystack.find(needle); at != std::string::npos;
       at = haystack.find(needle, at + needle.size()))
    ++n;
  return n;
}

inline std::string text(const std::vector<std::uint8_t>& bytes) {
  return {bytes.begin(), bytes.end()};
}

inline bool has(const std::string& haystack, const std::string& needle) {
  return haystack.find(needle) != std::string::npos;
}

}  // namespace export_tests
