// Random and mutated input through random chains: never a crash, never more than the
// limit, and strict and tolerant decoding agree whenever strict decoding succeeds.

#include <gtest/gtest.h>

#include <folium/filters/filters.hpp>

#include <random>

#include "test_util.hpp"

namespace {

using namespace folium_filters;
using K = Filter::Kind;

TEST(Hostile, RandomChainsOnRandomAndMutatedData) {
  std::mt19937 rng(20261216);
  const K kinds[] = {K::Flate, K::Lzw, K::AsciiHex, K::Ascii85, K::RunLength};
  const std::int64_t predictors[] = {1, 1, 2, 10, 12, 15, 3};
  const std::int64_t odd[] = {0, 1, 2, 3, 4, 8, 16, 255, 256, -1, INT64_MAX, INT64_MIN, 1 << 30};
  // Valid encodings of text, so that mutations reach deep into each decoder.
  const ByteVec text = filters_test::bytes("BT /F1 12 Tf 72 712 Td (A quick brown fox) Tj ET\n");
  const std::vector<std::pair<K, ByteVec>> seeds = {
      {K::Flate, encode_flate(text)},
      {K::AsciiHex, filters_test::bytes("4254202F4631203132205466>")},
      {K::Ascii85, filters_test::bytes("<~87cURD]i,\"Ebo80~>")},
      {K::RunLength, filters_test::bytes({0x02, 'a', 'b', 'c', 0xFD, 'z', 0x80})},
      {K::Lzw, filters_test::bytes({0x80, 0x0B, 0x60, 0x50, 0x22, 0x0C, 0x0C, 0x85, 0x01})},
  };
  for (int round = 0; round < 3000; ++round) {
    Chain chain;
    ByteVec data;
    if (round % 2 == 0) {
      const auto& [kind, seed] = seeds[rng() % seeds.size()];
      data = seed;
      for (int m = 0, n = 1 + static_cast<int>(rng() % 4); m < n && !data.empty(); ++m) {
        data[rng() % data.size()] = static_cast<std::uint8_t>(rng());
      }
      if (rng() % 4 == 0) data.resize(rng() % (data.size() + 1));
      chain.push_back({kind, {}});
    } else {
      data.resize(rng() % 200);
      for (auto& b : data) b = static_cast<std::uint8_t>(rng());
    }
    for (int s = 0, n = static_cast<int>(rng() % 3); s < n; ++s) {
      Params p;
      if (rng() % 3 == 0) {
        p.predictor = predictors[rng() % 7];
        p.colors = rng() % 4 ? 1 + rng() % 4 : odd[rng() % 13];
        p.bits_per_component = rng() % 4 ? std::int64_t{1} << (rng() % 5) : odd[rng() % 13];
        p.columns = rng() % 4 ? 1 + rng() % 9 : odd[rng() % 13];
        p.early_change = rng() % 2;
      }
      chain.push_back({kinds[rng() % 5], p});
    }
    const std::size_t limit = rng() % 2 ? 64 : 1 << 16;
    auto strict = decode(chain, data, limit);
    auto tolerant = decode_tolerant(chain, data, limit);
    if (strict) {
      ASSERT_LE(strict->size(), chain.empty() ? data.size() : limit);
      ASSERT_TRUE(tolerant);
      EXPECT_FALSE(tolerant->damaged);
      EXPECT_EQ(tolerant->bytes, *strict);
    }
    if (tolerant) {
      ASSERT_LE(tolerant->bytes.size(), chain.empty() ? data.size() : limit);
    } else {
      // Tolerant decoding only ever stops at a limit or an unsupported filter; strict
      // decoding has failed too, perhaps earlier on corrupt data.
      ASSERT_FALSE(strict);
      EXPECT_NE(tolerant.error().kind, FilterError::Kind::Corrupt);
      if (strict.error().kind != FilterError::Kind::Corrupt) {
        EXPECT_EQ(tolerant.error().message(), strict.error().message());
      }
    }
  }
}

}  // namespace
