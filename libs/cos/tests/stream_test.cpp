// Stream filter chains, decoding limits and Flate streams.
#include <gtest/gtest.h>

#include "folium/cos/parser.hpp"
#include "folium/testing/tools.hpp"

using namespace folium_cos;
using namespace folium_cos::object;
using folium_filters::Filter;

namespace {

using folium_testing::bytes_of;

// Text that does not parse fails the test without ending it, and the caller gets an empty
// dictionary. A parsed object of another type also gives an empty one.
Dict parse_dict(std::string_view text) {
  parser::Lexer lx(text);
  auto r = lx.object();
  EXPECT_TRUE(r.has_value()) << text;
  return r && r->as_dict() ? *r->as_dict() : Dict{};
}

// The data is stored as given, still encoded, so it has to be written in the form that the
// dictionary's filters expect.
Stream stream(std::string_view dict, std::string_view data) {
  return Stream::from_raw(parse_dict(dict), bytes_of(data));
}

}  // namespace

TEST(StreamFilters, ChainTable) {
  struct Case {
    const char* dict;
    std::vector<Filter::Kind> kinds;
    std::vector<std::int64_t> predictors;
  };
  using K = Filter::Kind;
  // The rows fix how parameters pair with filters. A /Crypt entry is left out of the chain but
  // still uses up its place: with [null, 12], null goes to Crypt and 12 to Flate. An element that
  // is not a name uses none: in [/AHx 1 /LZW], LZW is the second filter and takes the second
  // entry, Predictor 2, not 15. A lone dictionary beside several filters goes to the first, and
  // the others keep predictor 1.
  const std::vector<Case> cases = {
      {"<< /Filter [/Crypt /FlateDecode] /DecodeParms [null << /Predictor 12 >>] >>",
       {K::Flate},
       {12}},
      {"<< /Filter /FlateDecode /DecodeParms [<< /Predictor 12 >>] >>", {K::Flate}, {12}},
      {"<< /Filter /Fl /DecodeParms << /Predictor 12.0 /Columns 3.5 >> >>", {K::Flate}, {12}},
      {"<< /Filter 5 0 R >>", {}, {}},
      {"<< /Filter [/AHx 1 /LZW] /DecodeParms [null << /Predictor 2 >> << /Predictor 15 >>] >>",
       {K::AsciiHex, K::Lzw},
       {1, 2}},
      {"<< /Filter [/A85 /Fl] /DecodeParms << /Predictor 12 >> >>",
       {K::Ascii85, K::Flate},
       {12, 1}},
      {"<< /Filter /Crypt >>", {}, {}},
      {"<< /Filter (FlateDecode) >>", {}, {}},
      {"<< /Filter /Foo >>", {K::Other}, {1}},
      {"<< >>", {}, {}},
  };
  for (const auto& c : cases) {
    // The data can stay empty because the chain is worked out from the dictionary, with nothing
    // decoded.
    const auto chain = Stream{parse_dict(c.dict), {}}.filters();
    // The sizes must match before the loop, which indexes the expected lists by position in the
    // chain.
    ASSERT_EQ(chain.size(), c.kinds.size()) << c.dict;
    for (std::size_t i = 0; i < chain.size(); ++i) {
      EXPECT_EQ(chain[i].first.kind(), c.kinds[i]) << c.dict;
      EXPECT_EQ(chain[i].second.predictor, c.predictors[i]) << c.dict;
    }
  }
  // Columns 3.5 is fractional: the default stays.
  const Stream fractional{parse_dict("<< /Filter /Fl /DecodeParms << /Columns 3.5 >> >>"), {}};
  EXPECT_EQ(fractional.filters()[0].second.columns, 1);
  // A stream element of DecodeParms contributes its dictionary.
  Dict with_stream = parse_dict("<< /Filter [/FlateDecode] >>");
  // The parser helper reads a bare object, so the stream element is put into the array by hand.
  with_stream.set("DecodeParms", Array{Stream{parse_dict("<< /Predictor 11 >>"), {}}});
  const Stream parms_stream{with_stream, {}};
  EXPECT_EQ(parms_stream.filters()[0].second.predictor, 11);
}

TEST(StreamFilters, DecodingTable) {
  const std::string limit_10 =
      "stream data could not be decoded: decoded output exceeds the limit of 10 bytes";
  // `out_or_error` is the decoded output when `ok` is true and the full error message otherwise.
  struct Case {
    const char* what;
    Stream s;
    std::function<std::expected<std::vector<std::uint8_t>, CosError>(const Stream&)> op;
    std::string out_or_error;
    bool ok;
  };
  // Limits are inclusive: 11 bytes pass a limit of 11 and fail one of 10. They apply to the
  // output, so the 22 hex digits count as 11 bytes. In "4142zz" the digits give A and B, then the
  // z at offset 4 is invalid: tolerant decoding returns "AB", while strict decoding returns an
  // error and no partial output.
  const std::vector<Case> cases = {
      {"indirect /Filter gives the raw bytes", stream("<< /Filter 5 0 R >>", "48656C6C6F"),
       [](const Stream& s) { return s.decoded(); }, "48656C6C6F", true},
      {"hex then DCT refused as a whole", stream("<< /Filter [/AHx /DCT] >>", "48656C6C6F>"),
       [](const Stream& s) { return s.decoded(); },
       "stream data could not be decoded: unsupported filter: DCTDecode", false},
      {"hex then DCT through the first filter", stream("<< /Filter [/AHx /DCT] >>", "48656C6C6F>"),
       [](const Stream& s) { return s.decoded_first_filter_strict(100); }, "Hello", true},
      {"Crypt is skipped before the first filter",
       stream("<< /Filter [/Crypt /AHx /DCT] >>", "414243>"),
       [](const Stream& s) { return s.decoded_first_filter_strict(100); }, "ABC", true},
      {"11 raw bytes over a limit of 10", stream("<< >>", "0123456789A"),
       [](const Stream& s) { return s.decoded_within(10); }, limit_10, false},
      {"11 raw bytes within 11", stream("<< >>", "0123456789A"),
       [](const Stream& s) { return s.decoded_within(11); }, "0123456789A", true},
      {"raw copy over its limit", stream("<< >>", "0123456789A"),
       [](const Stream& s) { return s.raw_within(10); }, limit_10, false},
      {"decoded output over the limit", stream("<< /Filter /AHx >>", "3031323334353637383941"),
       [](const Stream& s) { return s.decoded_within(10); }, limit_10, false},
      {"tolerant decoding keeps the partial output", stream("<< /Filter /AHx >>", "4142zz"),
       [](const Stream& s) { return s.decoded(); }, "AB", true},
      {"strict decoding refuses corrupt data", stream("<< /Filter /AHx >>", "4142zz"),
       [](const Stream& s) { return s.decoded_strict(); },
       "stream data could not be decoded: ASCIIHexDecode: corrupt data: invalid character 0x7a "
       "at offset 4",
       false},
      {"strict decoding of an unfiltered stream", stream("<< >>", "abc"),
       [](const Stream& s) { return s.decoded_strict(); }, "abc", true},
      {"huge limits are lowered to 1 GiB", stream("<< >>", "abc"),
       [](const Stream& s) { return s.decoded_within(std::numeric_limits<std::size_t>::max()); },
       "abc", true},
  };
  for (const auto& c : cases) {
    const auto r = c.op(c.s);
    if (c.ok) {
      // The message operands are evaluated only if the assertion fails, so error() is not called
      // on a result that holds a value.
      ASSERT_TRUE(r.has_value()) << c.what << ": " << r.error().message();
      EXPECT_EQ(std::string(r->begin(), r->end()), c.out_or_error) << c.what;
    } else {
      ASSERT_FALSE(r.has_value()) << c.what;
      // Going over a limit, an unsupported filter and corrupt data all share this kind, so only
      // the message tells them apart.
      EXPECT_EQ(r.error().kind(), CosError::Kind::Decode) << c.what;
      EXPECT_EQ(r.error().message(), c.out_or_error) << c.what;
    }
  }
}

TEST(StreamFilters, FlateReplacesTheFilterInPlace) {
  // The run of 300 equal characters makes the text sure to shrink, which the size comparison below
  // relies on.
  const std::string plain = "BT /F1 12 Tf (Hello) Tj ET\n" + std::string(300, 'x');
  const Stream s = Stream::flate(
      parse_dict("<< /Type /X /Filter [/A85 /LZW] /DecodeParms [null null] /N 1 >>"), plain);
  std::vector<std::string> keys;
  for (const auto& [k, v] : s.dict) keys.push_back(k);
  // Filter keeps its place between Type and N, though its value changes from an array to one name.
  // DecodeParms must go, since its entries belonged to the filters that were replaced.
  EXPECT_EQ(keys, (std::vector<std::string>{"Type", "Filter", "N"}));
  EXPECT_EQ(s.dict.name("Filter"), "FlateDecode");
  EXPECT_FALSE(s.dict.contains("Length"));
  const auto back = s.decoded_strict();
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(std::string(back->begin(), back->end()), plain);
  EXPECT_LT(s.data.size(), plain.size());

  // zlib itself judges the compressed bytes.
  FOLIUM_REQUIRE_TOOL("zlib-flate");
  // The round trip above uses this library on both sides, where a mistake made alike in encoding
  // and decoding would cancel out. A separate program has no such blind spot.
  const auto judged = folium_testing::run_tool({"zlib-flate", "-uncompress"}, s.data.view());
  EXPECT_EQ(judged.exit_code, 0) << judged.err;
  EXPECT_EQ(judged.out, plain);
}
