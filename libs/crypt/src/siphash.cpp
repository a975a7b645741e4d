// SipHash-1-3: shared by the document identifier of new encryption, the comparison of
// word lists, resource de-duplication and the program's own file names and tokens.

#include "folium/crypt/siphash.hpp"

#include <bit>

namespace folium_crypt {
namespace {

// The members are references, so a call changes the caller's four words in place: the hasher's own
// in absorb(), local copies in finish().
struct Rounds {
  std::uint64_t &v0, &v1, &v2, &v3;
  void operator()() {
    v0 += v1;
    v1 = std::rotl(v1, 13);
    v1 ^= v0;
    v0 = std::rotl(v0, 32);
    v2 += v3;
    v3 = std::rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = std::rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = std::rotl(v1, 17);
    v1 ^= v2;
    v2 = std::rotl(v2, 32);
  }
};

}  // namespace

SipHasher13::SipHasher13(std::uint64_t k0, std::uint64_t k1)
    : v0_(k0 ^ 0x736f6d6570736575ull), v1_(k1 ^ 0x646f72616e646f6dull),
      v2_(k0 ^ 0x6c7967656e657261ull), v3_(k1 ^ 0x7465646279746573ull) {}

// Runs one round for each 8-byte word; the word goes into v3_ before the round and into v0_ after
// it, and that order affects the hash.
void SipHasher13::absorb(std::uint64_t m) {
  v3_ ^= m;
  Rounds{v0_, v1_, v2_, v3_}();
  v0_ ^= m;
}

// How the input is split between calls does not change the hash, as tail_ keeps the bytes of an
// unfinished word. Five bytes and then six: three finish the first word, which is absorbed, and
// three wait in tail_.
void SipHasher13::write(std::span<const std::uint8_t> bytes) {
  std::size_t i = 0;
  unsigned filled = static_cast<unsigned>(length_ % 8);
  length_ += bytes.size();
  // Finish a started word, then whole words, then keep the rest.
  while (filled != 0 && i < bytes.size()) {
    tail_ |= std::uint64_t{bytes[i++]} << (8 * filled);
    if (++filled == 8) {
      absorb(tail_);
      tail_ = 0;
      filled = 0;
    }
  }
  for (; i + 8 <= bytes.size(); i += 8) {
    std::uint64_t m = 0;
    for (unsigned b = 0; b < 8; ++b) m |= std::uint64_t{bytes[i + b]} << (8 * b);
    absorb(m);
  }
  // If bytes remain here, filled is 0, since the first loop stops only at a word boundary or at
  // the end of the input.
  for (; i < bytes.size(); ++i) tail_ |= std::uint64_t{bytes[i]} << (8 * filled++);
}

void SipHasher13::write(std::string_view bytes) {
  write(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                      bytes.size()));
}

// The low byte goes first, whatever the machine's byte order.
void SipHasher13::write_u16(std::uint16_t v) {
  const std::uint8_t b[2] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)};
  write(b);
}

void SipHasher13::write_u32(std::uint32_t v) {
  std::uint8_t b[4];
  for (unsigned i = 0; i < 4; ++i) b[i] = static_cast<std::uint8_t>(v >> (8 * i));
  write(b);
}

void SipHasher13::write_u64(std::uint64_t v) {
  std::uint8_t b[8];
  for (unsigned i = 0; i < 8; ++i) b[i] = static_cast<std::uint8_t>(v >> (8 * i));
  write(b);
}

// Works on copies of the state, so more can be written afterwards.
std::uint64_t SipHasher13::finish() const {
  std::uint64_t v0 = v0_, v1 = v1_, v2 = v2_, v3 = v3_;
  Rounds round{v0, v1, v2, v3};
  // tail_ holds at most seven bytes, which leaves the top byte for the length modulo 256: after 11
  // bytes it is 0x0B, above three bytes of data.
  const std::uint64_t last = (length_ << 56) | tail_;
  v3 ^= last;
  round();
  v0 ^= last;
  v2 ^= 0xff;
  round();
  round();
  round();
  return v0 ^ v1 ^ v2 ^ v3;
}

std::uint64_t siphash13(std::uint64_t k0, std::uint64_t k1, std::span<const std::uint8_t> data) {
  SipHasher13 h(k0, k1);
  h.write(data);
  return h.finish();
}

}  // namespace folium_crypt
