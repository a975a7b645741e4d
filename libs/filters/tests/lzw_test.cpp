// LZWDecode: a published example, code widths, table growth and bad codes.

#include <gtest/gtest.h>

#include <folium/filters/filters.hpp>

#include <map>
#include <random>

#include "test_util.hpp"

namespace {

using namespace folium_filters;
using filters_test::bytes;
using filters_test::MsbBitWriter;
using filters_test::text;

Chain lzw_chain(std::int64_t early = 1) {
  Params p;
  p.early_change = early;
  return Chain{{Filter::Kind::Lzw, p}};
}

// The example of the PDF reference: 2D 2D 2D 2D 2D 41 2D 2D 2D 42.
const ByteVec kExampleIn = bytes({0x80, 0x0B, 0x60, 0x50, 0x22, 0x0C, 0x0C, 0x85, 0x01});
const ByteVec kExampleOut = bytes({0x2D, 0x2D, 0x2D, 0x2D, 0x2D, 0x41, 0x2D, 0x2D, 0x2D, 0x42});

TEST(Lzw, DecodesThePublishedExample) {
  auto r = decode(lzw_chain(), kExampleIn, 1000);
  ASSERT_TRUE(r) << r.error().message();
  EXPECT_EQ(*r, kExampleOut);
  // Bytes after the end-of-data code are not read.
  ByteVec trailing = kExampleIn;
  trailing.insert(trailing.end(), {0xFF, 0xFF, 0xFF});
  ASSERT_TRUE(decode(lzw_chain(), trailing, 1000));
  EXPECT_EQ(*decode(lzw_chain(), trailing, 1000), kExampleOut);
  // Exactly at the limit, then one byte short.
  EXPECT_TRUE(decode(lzw_chain(), kExampleIn, kExampleOut.size()));
  auto over = decode(lzw_chain(), kExampleIn, kExampleOut.size() - 1);
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error().message(), "decoded output exceeds the limit of 9 bytes");
}

TEST(Lzw, MissingEndOfDataIsNoError) {
  MsbBitWriter w;
  for (unsigned c : {256u, 72u, 105u}) w.put(c, 9);
  auto r = decode(lzw_chain(), w.finish(), 100);
  ASSERT_TRUE(r);
  EXPECT_EQ(text(*r), "Hi");
}

TEST(Lzw, BadCodesFailWithTheOutputSoFar) {
  struct Row {
    std::vector<unsigned> codes;
    std::string message;
    std::string partial;
  };
  const Row rows[] = {
      {{256, 258}, "LZWDecode: corrupt data: code 258 before any table entry", ""},
      {{65, 66, 256, 300}, "LZWDecode: corrupt data: code 300 before any table entry", "AB"},
      {{65, 300}, "LZWDecode: corrupt data: code 300 not in table (next 258)", "A"},
      {{65, 66, 67, 261}, "LZWDecode: corrupt data: code 261 not in table (next 260)", "ABC"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.message);
    MsbBitWriter w;
    for (unsigned c : r.codes) w.put(c, 9);
    const ByteVec data = w.finish();
    auto strict = decode(lzw_chain(), data, 100);
    ASSERT_FALSE(strict);
    EXPECT_EQ(strict.error().message(), r.message);
    auto tolerant = decode_tolerant(lzw_chain(), data, 100);
    ASSERT_TRUE(tolerant);
    EXPECT_TRUE(tolerant->damaged);
    EXPECT_EQ(text(tolerant->bytes), r.partial);
  }
}

// `nine` literal codes of 9 bits, then "XY" and end-of-data in 10 bits.
ByteVec width_probe(unsigned nine) {
  MsbBitWriter w;
  for (unsigned i = 0; i < nine; ++i) w.put('a' + i % 26, 9);
  w.put('X', 10);
  w.put('Y', 10);
  w.put(257, 10);
  return w.finish();
}

std::string probe_text(unsigned nine) {
  std::string s;
  for (unsigned i = 0; i < nine; ++i) s.push_back(static_cast<char>('a' + i % 26));
  return s + "XY";
}

TEST(Lzw, EarlyChangeDecidesWhenCodesWiden) {
  // 258 + 253 = 511 entries after 254 codes: with EarlyChange 1 the next code is 10 bits
  // wide; with EarlyChange 0 the switch comes one code later.
  auto early = decode(lzw_chain(1), width_probe(254), 10000);
  ASSERT_TRUE(early) << early.error().message();
  EXPECT_EQ(text(*early), probe_text(254));
  auto late = decode(lzw_chain(0), width_probe(255), 10000);
  ASSERT_TRUE(late) << late.error().message();
  EXPECT_EQ(text(*late), probe_text(255));
  // Any non-zero EarlyChange counts as 1.
  auto seven = decode(lzw_chain(7), width_probe(254), 10000);
  ASSERT_TRUE(seven);
  EXPECT_EQ(*seven, *early);
  // Read with the other setting, the streams do not give the same text.
  auto crossed = decode_tolerant(lzw_chain(0), width_probe(254), 10000);
  ASSERT_TRUE(crossed);
  EXPECT_NE(text(crossed->bytes), probe_text(254));
}

// A plain LZW encoder (no clear codes, so the table fills up and stays full).
ByteVec lzw_encode(ByteView in, bool early) {
  MsbBitWriter w;
  std::map<std::pair<int, int>, int> table;
  unsigned next = 258;
  auto width = [&] {
    const unsigned t = next - 1 + (early ? 1 : 0);
    return t < 512 ? 9u : t < 1024 ? 10u : t < 2048 ? 11u : 12u;
  };
  w.put(256, 9);
  int cur = -1;
  for (std::uint8_t c : in) {
    if (cur < 0) {
      cur = c;
      continue;
    }
    auto it = table.find({cur, c});
    if (it != table.end()) {
      cur = it->second;
      continue;
    }
    w.put(static_cast<unsigned>(cur), width());
    if (next < 4096) table[{cur, c}] = static_cast<int>(next++);
    cur = c;
  }
  if (cur >= 0) w.put(static_cast<unsigned>(cur), width());
  return w.finish();
}

TEST(Lzw, LongInputsFillTheTableAndStillDecode) {
  std::mt19937 rng(5);
  ByteVec in;
  for (int i = 0; i < 200000; ++i)
    in.push_back(static_cast<std::uint8_t>('a' + rng() % 6 + (i % 97 == 0)));
  for (bool early : {true, false}) {
    SCOPED_TRACE(early);
    auto r = decode(lzw_chain(early ? 1 : 0), lzw_encode(in, early), in.size());
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_EQ(*r, in);
  }
}

TEST(Lzw, PredictorAppliesAfterLzw) {
  Params p;
  p.predictor = 2;
  p.columns = 4;
  const ByteVec predicted = bytes({1, 1, 1, 1, 5, 1, 1, 1});
  auto r = decode(Chain{{Filter::Kind::Lzw, p}}, lzw_encode(predicted, true), 100);
  ASSERT_TRUE(r) << r.error().message();
  EXPECT_EQ(*r, bytes({1, 2, 3, 4, 5, 6, 7, 8}));
  p.predictor = 3;
  auto bad = decode(Chain{{Filter::Kind::Lzw, p}}, lzw_encode(predicted, true), 100);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().message(), "LZWDecode: corrupt data: invalid Predictor 3");
}

}  // namespace
