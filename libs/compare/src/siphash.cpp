#include "folium/compare/compare.hpp"

#include <bit>

namespace folium_compare {
namespace {

struct SipState {
  std::uint64_t v0 = 0x736f6d6570736575ULL;
  std::uint64_t v1 = 0x646f72616e646f6dULL;
  std::uint64_t v2 = 0x6c7967656e657261ULL;
  std::uint64_t v3 = 0x7465646279746573ULL;

  void round() {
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
  void compress(std::uint64_t m) {
    v3 ^= m;
    round();  // one compression round (SipHash-1-3)
    v0 ^= m;
  }
};

}  // namespace

std::uint64_t hash(std::string_view text) {
  // The message is the text's bytes and one terminating 0xFF, so that no word's bytes are
  // a prefix of another word's message.
  SipState s;  // keys k0 = k1 = 0 leave the initial constants as they are
  const std::uint64_t length = text.size() + 1;
  std::uint64_t word = 0;
  unsigned filled = 0;
  auto push = [&](std::uint8_t byte) {
    word |= std::uint64_t{byte} << (8 * filled);
    if (++filled == 8) {
      s.compress(word);
      word = 0;
      filled = 0;
    }
  };
  for (char c : text) push(static_cast<std::uint8_t>(c));
  push(0xFF);
  s.compress(word | (length << 56));
  s.v2 ^= 0xFF;
  s.round();
  s.round();
  s.round();
  return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

}  // namespace folium_compare
