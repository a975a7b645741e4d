// FlateDecode through zlib: round trips, header forms, damage, limits and bombs.

#include <gtest/gtest.h>

#include <folium/filters/filters.hpp>
#include <folium/testing/tools.hpp>
#include <zlib.h>

#include <random>

#include "alloc_probe.hpp"
#include "test_util.hpp"

namespace {

using namespace folium_filters;
using filters_test::bytes;
using filters_test::LsbBitWriter;
using filters_test::text;
using K = Filter::Kind;

const Chain kFlate{{K::Flate, {}}};
constexpr std::size_t kFlateLimit = 1 << 26;

ByteVec varied(std::size_t n, unsigned seed = 7) {
  // Text-like data: words from a small vocabulary, so it compresses but not trivially.
  static const char* words[] = {"BT ", "/F1 ", "12 ",  "Tf ", "(Hello) ",
                                "Tj ", "ET\n", "0.5 ", "re "};
  std::mt19937 rng(seed);
  ByteVec out;
  out.reserve(n + 16);
  while (out.size() < n) {
    const char* w = words[rng() % 9];
    while (*w) out.push_back(static_cast<std::uint8_t>(*w++));
    if (rng() % 5 == 0) out.push_back(static_cast<std::uint8_t>(rng()));
  }
  out.resize(n);
  return out;
}

ByteVec zlib_compress(ByteView in, int level, int window_bits) {
  z_stream zs{};
  EXPECT_EQ(deflateInit2(&zs, level, Z_DEFLATED, window_bits, 8, Z_DEFAULT_STRATEGY), Z_OK);
  ByteVec out(deflateBound(&zs, in.size()) + 16);
  zs.next_in = const_cast<Bytef*>(in.data());
  zs.avail_in = static_cast<uInt>(in.size());
  zs.next_out = out.data();
  zs.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
  out.resize(zs.total_out);
  deflateEnd(&zs);
  return out;
}

TEST(Flate, EncodeThenDecodeRoundTrips) {
  ByteVec all_bytes;
  for (int i = 0; i < 4096; ++i) all_bytes.push_back(static_cast<std::uint8_t>(i * 7));
  const std::vector<ByteVec> inputs = {{}, bytes("Hello"), all_bytes, varied(1 << 20)};
  for (const ByteVec& in : inputs) {
    SCOPED_TRACE(in.size());
    const ByteVec z = encode_flate(in);
    // zlib itself judges the encoding: a complete zlib stream with a valid checksum.
    ByteVec check(in.size() + 1);
    uLongf check_len = check.size();
    ASSERT_EQ(uncompress(check.data(), &check_len, z.data(), z.size()), Z_OK);
    check.resize(check_len);
    EXPECT_EQ(check, in);

    auto back = decode(kFlate, z, kFlateLimit);
    ASSERT_TRUE(back) << back.error().message();
    EXPECT_EQ(*back, in);
  }
}

TEST(Flate, ShortInputsRoundTripThroughZlibAndShrinkWhenTheyRepeat) {
  // Short inputs take their own encoder: every length up to past its limit, runs that
  // copy from one byte back, matches of the longest length and random bytes.
  std::mt19937 rng(11);
  ByteVec random(1100);
  for (auto& b : random) b = static_cast<std::uint8_t>(rng());
  struct Case {
    const char* label;
    ByteVec in;
    std::size_t at_most;  // compressed size bound, 0 for none
  };
  // The appearance: zlib at its best level makes 94 bytes of it.
  std::vector<Case> cases = {
      {"one byte", bytes("x"), 0},
      {"a run", ByteVec(1024, 'a'), 24},
      {"a run past the limit", ByteVec(1025, 'a'), 24},
      {"a longest match then more", ByteVec(600, 0xFF), 24},
      {"random", random, 0},
      {"an appearance",
       bytes("/Tx BMC\nq\n0 0 250 12 re W n\nBT\n/Helv 6.957 Tf\n0 g\n1 0 0 1 2 4.223 Tm "
             "(value 0) Tj\nET\nQ\nEMC\n"),
       96},
  };
  for (std::size_t n = 0; n <= 1030; n += 7) cases.push_back({"varied", varied(n, 5), 0});
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.label) + " of " + std::to_string(c.in.size()));
    const ByteVec z = encode_flate(c.in);
    ByteVec check(c.in.size() + 1);
    uLongf check_len = check.size();
    ASSERT_EQ(uncompress(check.data(), &check_len, z.data(), z.size()), Z_OK);
    check.resize(check_len);
    EXPECT_EQ(check, c.in);
    if (c.at_most) {
      EXPECT_LE(z.size(), c.at_most);
    }
  }
}

TEST(Flate, AcceptsEveryHeaderFormZlibWrites) {
  const ByteVec in = varied(100000, 3);
  struct Form {
    const char* label;
    int level;
    int window_bits;
  };
  for (const Form& f :
       {Form{"zlib level 1", 1, 15}, Form{"zlib level 9", 9, 15}, Form{"zlib small window", 6, 9},
        Form{"raw deflate", 6, -15}, Form{"stored", 0, 15}}) {
    SCOPED_TRACE(f.label);
    auto r = decode(kFlate, zlib_compress(in, f.level, f.window_bits), kFlateLimit);
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_EQ(*r, in);
  }
}

TEST(Flate, IgnoresChecksumAndTrailingBytes) {
  const ByteVec in = varied(5000);
  ByteVec bad_sum = encode_flate(in);
  bad_sum.back() ^= 0x5A;
  ByteVec trailing = encode_flate(in);
  trailing.insert(trailing.end(), {'\r', '\n', 'e', 'n', 'd'});
  ByteVec no_sum = encode_flate(in);
  no_sum.resize(no_sum.size() - 4);
  for (const ByteVec& data : {bad_sum, trailing, no_sum}) {
    auto strict = decode(kFlate, data, kFlateLimit);
    ASSERT_TRUE(strict) << strict.error().message();
    EXPECT_EQ(*strict, in);
    auto tolerant = decode_tolerant(kFlate, data, kFlateLimit);
    ASSERT_TRUE(tolerant);
    EXPECT_FALSE(tolerant->damaged);
  }
}

TEST(Flate, RawDataThatLooksLikeAZlibHeaderIsRetriedFromTheFirstByte) {
  // 08 1D passes the zlib header test, but is really a stored block of 29 bytes;
  // read after the header the lengths do not match and nothing comes out.
  ByteVec raw = bytes({0x08, 0x1D, 0x00, 0xE2, 0xFF});
  const std::string payload = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012";
  raw.insert(raw.end(), payload.begin(), payload.end());
  raw.insert(raw.end(), {0x03, 0x00});  // a final, empty fixed-code block
  auto r = decode(kFlate, raw, kFlateLimit);
  ASSERT_TRUE(r) << r.error().message();
  EXPECT_EQ(text(*r), payload);
}

TEST(Flate, DamageMessagesAndPartialOutput) {
  // A stored block "abc" and then a block of the reserved type 3.
  const ByteVec bad_block = bytes({0x00, 0x03, 0x00, 0xFC, 0xFF, 'a', 'b', 'c', 0x07});
  auto strict = decode(kFlate, bad_block, kFlateLimit);
  ASSERT_FALSE(strict);
  EXPECT_EQ(strict.error().message(), "FlateDecode: corrupt data: deflate decompression error");
  auto tolerant = decode_tolerant(kFlate, bad_block, kFlateLimit);
  ASSERT_TRUE(tolerant);
  EXPECT_TRUE(tolerant->damaged);
  EXPECT_EQ(text(tolerant->bytes), "abc");

  // Cut in half: the first half of the data comes out and the rest is reported missing.
  const ByteVec in = varied(200000);
  ByteVec cut = encode_flate(in);
  cut.resize(cut.size() / 2);
  auto s = decode(kFlate, cut, kFlateLimit);
  ASSERT_FALSE(s);
  EXPECT_EQ(s.error().message(), "FlateDecode: corrupt data: unexpected end of deflate data");
  auto t = decode_tolerant(Chain{{K::Flate, {}}, {K::AsciiHex, {}}}, cut, kFlateLimit);
  ASSERT_TRUE(t);
  EXPECT_TRUE(t->damaged);
  auto prefix = decode_tolerant(kFlate, cut, kFlateLimit);
  ASSERT_TRUE(prefix);
  ASSERT_GT(prefix->bytes.size(), 1000u);
  ASSERT_LT(prefix->bytes.size(), in.size());
  EXPECT_TRUE(std::equal(prefix->bytes.begin(), prefix->bytes.end(), in.begin()));

  // Truncated header alone.
  auto header_only = decode(kFlate, bytes({0x78, 0x9C}), kFlateLimit);
  ASSERT_FALSE(header_only);
  EXPECT_EQ(header_only.error().message(),
            "FlateDecode: corrupt data: unexpected end of deflate data");
}

TEST(Flate, OutputExactlyAtTheLimitPassesOneMoreFails) {
  const ByteVec in = varied(10000);
  const ByteVec z = encode_flate(in);
  auto at = decode(kFlate, z, in.size());
  ASSERT_TRUE(at) << at.error().message();
  EXPECT_EQ(*at, in);
  auto over = decode(kFlate, z, in.size() - 1);
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error().kind, FilterError::Kind::Limit);
  EXPECT_EQ(over.error().message(), "decoded output exceeds the limit of 9999 bytes");
  auto over_tolerant = decode_tolerant(kFlate, z, in.size() - 1);
  ASSERT_FALSE(over_tolerant);
  EXPECT_EQ(over_tolerant.error().message(), "decoded output exceeds the limit of 9999 bytes");
  auto zero = decode(kFlate, encode_flate({}), 0);
  ASSERT_TRUE(zero);
  EXPECT_TRUE(zero->empty());
}

// A fixed-code Deflate stream of one zero byte and `matches` copies of 258 bytes at
// distance 1: 13 bits per 258 output bytes, about the best ratio Deflate allows.
ByteVec zero_bomb(std::size_t matches) {
  LsbBitWriter w;
  w.put(1, 1);          // final block
  w.put(1, 2);          // fixed Huffman codes
  w.put_code(0x30, 8);  // literal 0
  // Length code 285 (258 bytes, 8 bits 0xC5) then distance code 0 (5 zero bits).
  LsbBitWriter one;
  one.put_code(0xC5, 8);
  const std::uint32_t match = one.finish()[0];
  for (std::size_t i = 0; i < matches; ++i) w.put(match, 13);
  w.put_code(0, 7);  // end of block
  return w.finish();
}

TEST(Flate, DecompressionBombsStopAtTheLimitWithoutAllocatingPastIt) {
  // About 3 GiB of zeros, Deflated twice so that the file holds only a few kilobytes.
  const ByteVec inner = zero_bomb((std::size_t{3} << 30) / 258);
  const ByteVec outer = encode_flate(inner);
  ASSERT_LT(outer.size(), 128u * 1024);
  const std::size_t limit = std::size_t{24} << 20;
  const Chain twice{{K::Flate, {}}, {K::Flate, {}}};
  filters_test::AllocProbe probe;
  auto r = decode_tolerant(twice, outer, limit);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "decoded output exceeds the limit of 25165824 bytes");
  EXPECT_LE(probe.largest(), limit + 1);

  // One layer, small limit: the same stop, at once.
  auto single = decode(kFlate, inner, 1 << 20);
  ASSERT_FALSE(single);
  EXPECT_EQ(single.error().kind, FilterError::Kind::Limit);
  EXPECT_LE(probe.largest(), limit + 1);
}

TEST(Flate, QpdfReadsOurFlateStreams) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  const ByteVec content = varied(30000, 11);
  const ByteVec z = encode_flate(content);
  const std::string pdf = filters_test::make_pdf(
      {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 4 0 R >>",
       "<< /Length " + std::to_string(z.size()) + " /Filter /FlateDecode >>\nstream\n" + text(z) +
           "\nendstream"});
  folium_testing::TempDir dir;
  folium_testing::write_file(dir / "f.pdf", pdf);
  auto shown = folium_testing::run_tool(
      {"qpdf", "--show-object=4", "--filtered-stream-data", (dir / "f.pdf").string()});
  ASSERT_EQ(shown.exit_code, 0) << shown.err;
  EXPECT_EQ(shown.out, text(content));
}

}  // namespace
