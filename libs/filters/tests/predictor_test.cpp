// TIFF and PNG predictors after Flate, and their parameter checks.

#include <gtest/gtest.h>

#include <folium/filters/filters.hpp>

#include <algorithm>
#include <climits>

#include <folium/testing/tools.hpp>

#include "test_util.hpp"

namespace {

using namespace folium_filters;
using filters_test::bytes;
using filters_test::text;

// Signed 64-bit arguments let the tests pass negative and huge values as they stand. A row takes
// columns * colors * bpc bits, rounded up to whole bytes, and a PNG row has one type byte more in
// front.
Params params(std::int64_t predictor, std::int64_t columns, std::int64_t colors = 1,
              std::int64_t bpc = 8) {
  Params p;
  p.predictor = predictor;
  p.columns = columns;
  p.colors = colors;
  p.bits_per_component = bpc;
  return p;
}

// `predicted` is the input of the predictor step, PNG type bytes included, and `raw` the samples
// expected after undoing it.
struct PredictorCase {
  const char* label;
  Params params;
  ByteVec predicted;
  ByteVec raw;
};

// Runs each case twice: through the predictor alone, then compressed and sent through a whole
// Flate chain, which must hand the same parameters on. A failed ASSERT leaves this helper, so the
// later cases of that call are not run.
void expect_cases(const std::vector<PredictorCase>& cases) {
  for (const PredictorCase& c : cases) {
    SCOPED_TRACE(c.label);
    auto direct = predictor::decode(c.params, c.predicted, "FlateDecode");
    ASSERT_TRUE(direct) << direct.error().error.message();
    EXPECT_EQ(*direct, c.raw);
    auto through =
        decode(Chain{{Filter::Kind::Flate, c.params}}, encode_flate(c.predicted), 1 << 20);
    ASSERT_TRUE(through) << through.error().message();
    EXPECT_EQ(*through, c.raw);
  }
}

// Predictor 2 adds to each sample the decoded sample of the same colour to its left, modulo the
// sample's width, and starts afresh on each row. Sums are per sample, not per byte: 4-bit 1, F, 1,
// 1 gives 1, 0, 1, 2, and 16-bit 0x00FF + 0x0002 carries into the high byte as 0x0101.
TEST(Predictor, Tiff) {
  expect_cases({
      {"8 bit", params(2, 4), bytes({1, 1, 1, 1, 5, 1, 1, 1}), bytes({1, 2, 3, 4, 5, 6, 7, 8})},
      {"8 bit wraps", params(2, 2), bytes({250, 10}), bytes({250, 4})},
      {"3 colours", params(2, 2, 3), bytes({10, 20, 30, 1, 2, 3}), bytes({10, 20, 30, 11, 22, 33})},
      {"16 bit big-endian carry", params(2, 2, 1, 16), bytes({0x00, 0xFF, 0x00, 0x02}),
       bytes({0x00, 0xFF, 0x01, 0x01})},
      {"16 bit wraps", params(2, 2, 1, 16), bytes({0xFF, 0xFF, 0x00, 0x02}),
       bytes({0xFF, 0xFF, 0x00, 0x01})},
      {"4 bit", params(2, 4, 1, 4), bytes({0x1F, 0x11}), bytes({0x10, 0x12})},
      {"1 bit", params(2, 8, 1, 1), bytes({0x80, 0x01}), bytes({0xFF, 0x01})},
      {"2 bit 2 colours", params(2, 2, 2, 2), bytes({0b01101111}), bytes({0b01100001})},
      {"short last row", params(2, 4), bytes({1, 1, 1, 1, 5, 1}), bytes({1, 2, 3, 4, 5, 6})},
      {"16 bit half sample left alone", params(2, 2, 1, 16), bytes({0, 1, 0, 1, 0, 5, 0}),
       bytes({0, 1, 0, 2, 0, 5, 0})},
      {"predictor 1 unchanged", params(1, 4), bytes({9, 8, 7}), bytes({9, 8, 7})},
  });
}

// The type byte of each row selects the filter, whichever PNG predictor the parameters name, so 12
// also accepts a row of type 0. Filters work on whole bytes even for 1-bit samples: 0x0F + 0x0F
// gives 0x1E.
TEST(Predictor, Png) {
  // Average needs the sum of left and above in more than eight bits: (60 + 200) / 2 is 130, plus 5
  // gives 135. In the upper-left Paeth case, left 20, above 10 and upper left 15 estimate 20 + 10
  // - 15 = 15, so upper left wins and 1 + 15 gives 16.
  expect_cases({
      {"none", params(10, 2), bytes({0, 10, 20, 0, 30, 50}), bytes({10, 20, 30, 50})},
      {"sub", params(11, 2), bytes({0, 10, 20, 1, 30, 20}), bytes({10, 20, 30, 50})},
      {"up", params(12, 2), bytes({0, 10, 20, 2, 20, 30}), bytes({10, 20, 30, 50})},
      {"up from an all-zero row", params(12, 2), bytes({2, 10, 20}), bytes({10, 20})},
      {"average", params(13, 2), bytes({0, 10, 20, 3, 25, 25}), bytes({10, 20, 30, 50})},
      {"average keeps the ninth bit", params(13, 2), bytes({0, 100, 200, 3, 10, 5}),
       bytes({100, 200, 60, 135})},
      {"paeth", params(14, 2), bytes({0, 10, 20, 4, 20, 20}), bytes({10, 20, 30, 50})},
      {"paeth picks upper left", params(14, 2), bytes({0, 15, 10, 4, 5, 1}),
       bytes({15, 10, 20, 16})},
      {"types differ per row", params(15, 2),
       bytes({1, 10, 10, 2, 1, 1, 3, 0, 0, 4, 0, 0, 0, 7, 7}),
       bytes({10, 20, 11, 21, 5, 13, 5, 13, 7, 7})},
      {"sub over 3-byte pixels", params(11, 2, 3), bytes({1, 1, 2, 3, 10, 10, 10}),
       bytes({1, 2, 3, 11, 12, 13})},
      {"sub over 16-bit samples", params(11, 2, 1, 16), bytes({1, 1, 2, 1, 1}),
       bytes({1, 2, 2, 3})},
      {"short last row", params(12, 2), bytes({0, 1, 2, 2, 5}), bytes({1, 2, 6})},
      {"row of only the type byte", params(12, 2), bytes({0, 1, 2, 0}), bytes({1, 2})},
      {"1-bit rows", params(12, 16, 1, 1), bytes({0, 0xF0, 0x0F, 2, 0x0F, 0x0F}),
       bytes({0xF0, 0x0F, 0xFF, 0x1E})},
      // A row size far beyond the data must not be allocated up front.
      {"huge columns, tiny data", params(12, std::int64_t{1} << 40), bytes({2, 1, 2, 3}),
       bytes({1, 2, 3})},
  });
}

// Rows with several bad values fix the order of the checks: Predictor, BitsPerComponent, Colors,
// then Columns. The "too large" rows are positive column counts whose row size in bits no longer
// fits 64 bits, such as 2^60 * 16 * 8.
TEST(Predictor, BadParametersFailWithTheirMessage) {
  struct Row {
    Params params;
    std::string message;
  };
  const Row rows[] = {
      {params(3, 1), "invalid Predictor 3"},
      {params(0, 1), "invalid Predictor 0"},
      {params(-1, 1), "invalid Predictor -1"},
      {params(16, 1), "invalid Predictor 16"},
      {params(3, 0, 0, 3), "invalid Predictor 3"},  // the predictor is checked first
      {params(12, 1, 1, 3), "invalid BitsPerComponent 3"},
      {params(2, 1, 1, 32), "invalid BitsPerComponent 32"},
      {params(12, 0, 0, 0), "invalid BitsPerComponent 0"},
      {params(12, 1, 0), "invalid Colors 0"},
      {params(12, 1, 256), "invalid Colors 256"},
      {params(2, 0, -3), "invalid Colors -3"},
      {params(12, 0), "invalid Columns 0"},
      {params(2, -5), "invalid Columns -5"},
      {params(12, INT64_MAX, 1, 16), "Columns 9223372036854775807 too large"},
      {params(2, std::int64_t{1} << 60, 16), "Columns 1152921504606846976 too large"},
      {params(12, std::int64_t{1} << 57, 255, 16), "Columns 144115188075855872 too large"},
  };
  const ByteVec data = bytes({0, 1, 2, 3, 4, 5, 6, 7, 8});
  // The published LZW example, ten bytes once decoded.
  const ByteVec lzw = bytes({0x80, 0x0B, 0x60, 0x50, 0x22, 0x0C, 0x0C, 0x85, 0x01});
  for (const Row& r : rows) {
    SCOPED_TRACE(r.message);
    // Flate and LZW share the predictor step, and the error must begin with the name of the filter
    // that ran it.
    for (Filter::Kind kind : {Filter::Kind::Flate, Filter::Kind::Lzw}) {
      const Filter f(kind);
      const ByteVec encoded = kind == Filter::Kind::Flate ? encode_flate(data) : lzw;
      auto strict = decode(Chain{{f, r.params}}, encoded, 1000);
      ASSERT_FALSE(strict);
      EXPECT_EQ(strict.error().message(), f.full_name() + ": corrupt data: " + r.message);
      // Bad parameters leave no partial output.
      auto tolerant = decode_tolerant(Chain{{f, r.params}}, encoded, 1000);
      // Tolerant decoding still succeeds here and reports the problem through `damaged`, with no
      // bytes because no row could be undone.
      ASSERT_TRUE(tolerant);
      EXPECT_TRUE(tolerant->damaged);
      EXPECT_TRUE(tolerant->bytes.empty());
    }
  }
}

// With two columns a row is three bytes, so the data splits into 0 1 2, then 1 3 3, then 5 0 0.
// The Sub row gives 3 and 3 + 3 = 6, and type 5 stops the third. Strict decoding fails as a whole,
// tolerant decoding returns the four bytes already finished.
TEST(Predictor, BadPngRowTypeKeepsTheRowsBefore) {
  const ByteVec z = encode_flate(bytes({0, 1, 2, 1, 3, 3, 5, 0, 0}));
  const Chain chain{{Filter::Kind::Flate, params(12, 2)}};
  auto strict = decode(chain, z, 100);
  ASSERT_FALSE(strict);
  EXPECT_EQ(strict.error().message(), "FlateDecode: corrupt data: invalid PNG filter type 5");
  auto tolerant = decode_tolerant(chain, z, 100);
  ASSERT_TRUE(tolerant);
  EXPECT_TRUE(tolerant->damaged);
  EXPECT_EQ(tolerant->bytes, bytes({1, 2, 3, 6}));
}

// A row depends only on itself and the row above, so undoing the predictor on the first part of
// the data must give exactly the first part of the full result.
TEST(Predictor, TruncatedFlateStillRunsThePredictorOnWhatCameOut) {
  // Up-predicted rows of 5 columns, each adding 1 or 2 to the row above.
  ByteVec predicted;
  for (int row = 0; row < 20000; ++row) {
    predicted.push_back(2);
    for (int i = 0; i < 5; ++i) {
      predicted.push_back(row == 0 ? static_cast<std::uint8_t>(i * 37)
                                   : static_cast<std::uint8_t>(1 + (row % 7 == 0)));
    }
  }
  // The reference comes from the uncut rows without any compression: 20000 rows of 6 bytes become
  // 100000 bytes.
  auto full = predictor::decode(params(12, 5), predicted, "FlateDecode");
  ASSERT_TRUE(full);
  ByteVec cut = encode_flate(predicted);
  cut.resize(cut.size() / 2);
  const Chain chain{{Filter::Kind::Flate, params(12, 5)}};
  auto r = decode_tolerant(chain, cut, 1 << 20);
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->damaged);
  ASSERT_GT(r->bytes.size(), 0u);
  // Being shorter than the reference proves that the cut took effect, and also keeps the
  // three-iterator std::equal below from reading past the end of `full`.
  ASSERT_LT(r->bytes.size(), full->size());
  EXPECT_TRUE(std::equal(r->bytes.begin(), r->bytes.end(), full->begin()));
  // The strict error must be the one about the deflate data, not one from the predictor.
  auto strict = decode(chain, cut, 1 << 20);
  ASSERT_FALSE(strict);
  EXPECT_EQ(strict.error().message(), "FlateDecode: corrupt data: unexpected end of deflate data");
}

// Parameters must reach the predictor however the filter was named: the Up row of ones turns 1 2 3
// 4 into 2 3 4 5 for both spellings.
TEST(Predictor, AbbreviatedNameDecodesLikeTheFullName) {
  const ByteVec z = encode_flate(bytes({0, 1, 2, 3, 4, 2, 1, 1, 1, 1}));
  auto a = decode(Chain{{Filter::from_name("Fl"), params(12, 4)}}, z, 100);
  auto b = decode(Chain{{Filter::from_name("/FlateDecode"), params(12, 4)}}, z, 100);
  ASSERT_TRUE(a);
  ASSERT_TRUE(b);
  EXPECT_EQ(*a, *b);
  EXPECT_EQ(*a, bytes({1, 2, 3, 4, 2, 3, 4, 5}));
}

}  // namespace

namespace {

using folium_testing::run_tool;

// `mode` chooses between the stored bytes and those qpdf has decoded itself. The exit code is
// checked with EXPECT because a gtest ASSERT cannot be used in a function that returns a value.
std::string qpdf_stream(const std::filesystem::path& file, const std::string& num,
                        const char* mode) {
  auto r = run_tool({"qpdf", "--show-object=" + num, mode, file.string()});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  return r.out;
}

// Reads the integer after the first "key " in the text: "/Columns 5 /Predictor 12" gives 5 for
// "/Columns". An absent key gives `fallback`, while a value that does not start with a number
// makes std::stoll throw.
std::int64_t int_after(const std::string& dict, const std::string& key, std::int64_t fallback) {
  const auto at = dict.find(key + " ");
  if (at == std::string::npos) return fallback;
  return std::stoll(dict.substr(at + key.size() + 1));
}

// Uses qpdf both as the writer of real predicted streams and as the reference decoder for them.
TEST(Predictor, DecodesTheCompressedStreamsQpdfWrites) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  // Enough objects that the cross-reference stream has many rows with varied offsets.
  std::vector<std::string> bodies = {"<< /Type /Catalog /Pages 2 0 R >>",
                                     "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                     "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >>"};
  for (int i = 0; i < 400; ++i) {
    bodies.push_back("<< /N " + std::to_string(i * 7919) + " /S (" + std::string(i % 13, 'x') +
                     ") >>");
  }
  folium_testing::TempDir dir;
  folium_testing::write_file(dir / "in.pdf", filters_test::make_pdf(bodies));
  auto made = run_tool({"qpdf", "--object-streams=generate", "--compress-streams=y",
                        (dir / "in.pdf").string(), (dir / "out.pdf").string()});
  ASSERT_EQ(made.exit_code, 0) << made.err;
  const std::string out = folium_testing::read_file(dir / "out.pdf");

  int checked = 0;
  int predicted = 0;
  for (const char* type : {"/Type /XRef", "/Type /ObjStm"}) {
    // The file is searched as plain text: from each type name back to the nearest " 0 obj", then
    // back to the line start, so a line "12 0 obj" gives the number "12".
    for (std::size_t at = out.find(type); at != std::string::npos; at = out.find(type, at + 1)) {
      const std::size_t obj = out.rfind(" 0 obj", at);
      const std::size_t line = out.rfind('\n', obj);
      ASSERT_NE(obj, std::string::npos);
      const std::string num = out.substr(line + 1, obj - line - 1);
      // Holds the dictionary from its type name up to the "stream" keyword, so the lookups below
      // see only the keys written in that stretch.
      const std::string dict = out.substr(at, out.find("stream", at) - at);
      SCOPED_TRACE(dict);
      ASSERT_NE(dict.find("/FlateDecode"), std::string::npos);
      Params p;
      // Without a /Predictor key the value 1 leaves the inflated bytes unchanged.
      p.predictor = int_after(dict, "/Predictor", 1);
      p.columns = int_after(dict, "/Columns", 1);
      const ByteVec raw = bytes(qpdf_stream(dir / "out.pdf", num, "--raw-stream-data"));
      const std::string expected = qpdf_stream(dir / "out.pdf", num, "--filtered-stream-data");
      auto ours = decode(Chain{{Filter::Kind::Flate, p}}, raw, 1 << 24);
      ASSERT_TRUE(ours) << ours.error().message();
      EXPECT_EQ(text(*ours), expected);
      ++checked;
      // Adds one for a PNG predictor, which are the values from 10 up.
      predicted += p.predictor >= 10;
    }
  }
  // A search that found no streams, or none with a PNG predictor, would otherwise pass without
  // having compared anything of interest.
  EXPECT_GE(checked, 2);
  EXPECT_GE(predicted, 1);
}

}  // namespace
