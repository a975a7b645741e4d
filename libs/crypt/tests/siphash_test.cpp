// SipHash-1-3 with zero keys against known values, whole and fed in pieces.

#include "folium/crypt/siphash.hpp"

#include <gtest/gtest.h>

#include <string>

namespace folium_crypt::siphash_test {
namespace {

TEST(SipHash13, KnownValuesWholeAndInPieces) {
  // Values from CPython's bytes hash with PYTHONHASHSEED=0, which is SipHash-1-3 under
  // two zero keys.
  struct Case {
    std::string in;
    std::uint64_t out;
  } cases[] = {{"", 0xd1fba762150c532cull},
               {"a", 4644417185603328019ull},
               {"abcdefgh", 4574395652268504554ull},
               {"hello world, sip", 9205561944928621252ull},
               {"0123456789abcdef0", 17814194274854507048ull}};
  for (const auto& c : cases) {
    std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(c.in.data()),
                                        c.in.size());
    EXPECT_EQ(siphash13(0, 0, bytes), c.out) << c.in;
    // Every split of the message into two writes, and byte by byte.
    for (std::size_t cut = 0; cut <= c.in.size(); ++cut) {
      SipHasher13 h;
      h.write(std::string_view(c.in).substr(0, cut));
      h.write(std::string_view(c.in).substr(cut));
      EXPECT_EQ(h.finish(), c.out) << c.in << " cut at " << cut;
    }
    SipHasher13 bytewise;
    for (char ch : c.in) bytewise.write_u8(static_cast<std::uint8_t>(ch));
    EXPECT_EQ(bytewise.finish(), c.out) << c.in;
  }
  // Numbers go in little-endian.
  SipHasher13 number;
  number.write_u32(0x68676665);
  number.write_u16(0x6261);
  SipHasher13 text;
  text.write("efghab");
  EXPECT_EQ(number.finish(), text.finish());
}

}  // namespace
}  // namespace folium_crypt::siphash_test
