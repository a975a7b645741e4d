#pragma once
// SipHash-1-3 (one compression round, three finalisation rounds), 64-bit output: the
// one-shot form over a byte span and a hasher that takes its message in pieces.

#include <cstdint>
#include <span>
#include <string_view>

namespace folium_crypt {

// Feeding the same bytes in any split gives the one-shot value.
class SipHasher13 {
 public:
  SipHasher13(std::uint64_t k0 = 0, std::uint64_t k1 = 0);  // NOLINT: a zero-keyed default
  void write(std::span<const std::uint8_t> bytes);
  void write(std::string_view bytes);
  void write_u8(std::uint8_t v) { write(std::span<const std::uint8_t>(&v, 1)); }
  // Little-endian.
  void write_u16(std::uint16_t v);
  void write_u32(std::uint32_t v);
  void write_u64(std::uint64_t v);
  // The hash of everything written; the hasher is not changed.
  std::uint64_t finish() const;

 private:
  void absorb(std::uint64_t m);
  std::uint64_t v0_, v1_, v2_, v3_;
  std::uint64_t tail_ = 0;  // the bytes of an unfinished word, low first
  std::uint64_t length_ = 0;
};

std::uint64_t siphash13(std::uint64_t k0, std::uint64_t k1, std::span<const std::uint8_t> data);

}  // namespace folium_crypt
