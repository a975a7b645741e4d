// Decoding through chains: bytes in, exact bytes or exact message out, strict and tolerant.

#include <gtest/gtest.h>

#include <folium/filters/filters.hpp>

#include <optional>

#include "test_util.hpp"

namespace {

using namespace folium_filters;
using filters_test::bytes;
using filters_test::text;
using K = Filter::Kind;
using namespace std::literals;

// Runs encoded inputs through decode and decode_tolerant and compares bytes, damage flag and exact
// error text. Three small builders turn each input into a Case holding the expectations for both
// modes, cases() collects them, and one test loops over the table. Separate tests cover decoding
// only the first pair of a chain, the limit per stage, and damage in the first of several stages.
// Rows that don't test the limit use kBig, far above the size of their output.
constexpr std::size_t kBig = 1 << 20;

// Filter converts implicitly from a Kind, so rows can pass either K::Flate or
// Filter::other("Foo").
Chain one(Filter f, Params p = {}) { return Chain{{std::move(f), p}}; }

// One input with its expected result in both modes. The builders fill the fields by position, so
// adding or moving a field means changing all three.
struct Case {
  const char* label;
  Chain chain;
  ByteVec input;
  // Given to both decoders. Limit rows come as a pair around the exact size: hex "414243" makes 3
  // bytes, so it passes with 3 and fails with 2.
  std::size_t limit;
  std::optional<ByteVec> strict;  // expected bytes, or nullopt for an error
  std::string message;            // the strict error's message
  // Tolerant decoding: expected bytes and damage, or (when tolerant_error is set) an error.
  ByteVec tolerant;
  // Compared only when tolerant_error is false, since an error carries no result to hold the flag.
  bool damaged = false;
  bool tolerant_error = false;
};

// Input that strict decoding accepts must give the same bytes, undamaged, in tolerant mode, so out
// fills both expectations and is copied, not moved.
Case ok(const char* label, Chain chain, ByteVec in, ByteVec out, std::size_t limit = kBig) {
  return Case{label, std::move(chain), std::move(in), limit, out, {}, out, false, false};
}
// Strict decoding must fail with msg, while tolerant decoding must succeed with partial and report
// damage. partial holds only completed output: hex "4G" gives nothing, because the 4 still lacks
// its second digit.
Case corrupt(const char* label, Chain chain, ByteVec in, std::string msg, ByteVec partial,
             std::size_t limit = kBig) {
  return Case{label,          std::move(chain),   std::move(in), limit, std::nullopt,
              std::move(msg), std::move(partial), true,          false};
}
// Limit and Unsupported errors are errors in both modes.
Case fails(const char* label, Chain chain, ByteVec in, std::string msg, std::size_t limit = kBig) {
  // The one msg is checked against both modes, so strict and tolerant decoding must report
  // identical text.
  return Case{
      label, std::move(chain), std::move(in), limit, std::nullopt, std::move(msg), {}, false, true};
}

ByteVec hello() { return bytes("Hello"); }

// Hex offsets count from the start of the input, ASCII85 offsets from after the "<~" marker: in
// "<~87{" the brace is reported at 2, not 4. In the damaged chain row, "0241424380" becomes 02 41
// 42 43 80 before the x stops the hex stage; RunLength then copies three literals, ABC, and ends
// at 0x80. The "zz" row with Jpx shows that an unsupported filter later in the chain takes
// precedence over corrupt data in an earlier stage.
std::vector<Case> cases() {
  const Chain ahx = one(K::AsciiHex);
  const Chain a85 = one(K::Ascii85);
  const Chain rl = one(K::RunLength);
  return {
      ok("empty chain copies", {}, bytes("raw \x01 bytes"), bytes("raw \x01 bytes")),
      // ASCIIHex
      ok("hex Hello", ahx, bytes("48656C6C6F>"), hello()),
      ok("hex odd digit", ahx, bytes("414"), bytes({0x41, 0x40})),
      ok("hex whitespace and end", ahx, bytes("\0 4\t1\n\f\r42 > 4G"sv), bytes("AB")),
      ok("hex lower case", ahx, bytes("6a6B"), bytes("jk")),
      ok("hex empty", ahx, {}, {}),
      corrupt("hex bad char", ahx, bytes("4G"),
              "ASCIIHexDecode: corrupt data: invalid character 0x47 at offset 1", {}),
      corrupt("hex bad char keeps output", ahx, bytes("4142\xff"),
              "ASCIIHexDecode: corrupt data: invalid character 0xff at offset 4", bytes("AB")),
      ok("hex exactly at limit", ahx, bytes("414243"), bytes("ABC"), 3),
      fails("hex one over limit", ahx, bytes("414243"),
            "decoded output exceeds the limit of 2 bytes", 2),
      fails("hex lone digit over limit", ahx, bytes("41 4"),
            "decoded output exceeds the limit of 1 bytes", 1),
      // ASCII85
      ok("a85 bare", a85, bytes("87cURDZ"), hello()),
      ok("a85 markers", a85, bytes("<~87cURDZ~>"), hello()),
      ok("a85 leading space then markers", a85, bytes(" \n<~87cU RD\nZ~>"), hello()),
      ok("a85 tilde without >", a85, bytes("87cURDZ~x!!"), hello()),
      ok("a85 z", a85, bytes("z87cURDZ"), bytes({0, 0, 0, 0, 'H', 'e', 'l', 'l', 'o'})),
      ok("a85 largest group", a85, bytes("s8W-!"), bytes({0xff, 0xff, 0xff, 0xff})),
      ok("a85 empty", a85, {}, {}),
      corrupt("a85 z inside group", a85, bytes("87cUR8z"),
              "ASCII85Decode: corrupt data: 'z' inside a group at 6", bytes("Hell")),
      corrupt("a85 single final digit", a85, bytes("87cURD~>"),
              "ASCII85Decode: corrupt data: final group has a single character", bytes("Hell")),
      corrupt("a85 invalid character", a85, bytes("<~87{"),
              "ASCII85Decode: corrupt data: invalid character 0x7b at 2", {}),
      corrupt("a85 group too large", a85, bytes("<~87cURuuuuu"),
              "ASCII85Decode: corrupt data: group ending at 9 exceeds 2^32", bytes("Hell")),
      corrupt("a85 final group too large", a85, bytes("uuu"),
              "ASCII85Decode: corrupt data: final group exceeds 2^32", {}),
      ok("a85 exactly at limit", a85, bytes("87cURDZ"), hello(), 5),
      fails("a85 final group over limit", a85, bytes("87cURDZ"),
            "decoded output exceeds the limit of 4 bytes", 4),
      fails("a85 z over limit", a85, bytes("zz"), "decoded output exceeds the limit of 7 bytes", 7),
      // RunLength
      ok("rl literal and repeat", rl, bytes({0x02, 0x41, 0x42, 0x43, 0xFE, 0x5A, 0x80, 0x00, 0x41}),
         bytes("ABCZZZ")),
      ok("rl end of input ends", rl, bytes({0x00, 0x41}), bytes("A")),
      ok("rl longest repeat", rl, bytes({0x81, 0x2E}), ByteVec(128, '.')),
      ok("rl empty", rl, {}, {}),
      corrupt("rl truncated literal", rl, bytes({0x00, 0x41, 0x03, 0x42}),
              "RunLengthDecode: corrupt data: truncated literal run", bytes("AB")),
      corrupt("rl truncated repeat", rl, bytes({0x00, 0x41, 0xFE}),
              "RunLengthDecode: corrupt data: truncated repeat run", bytes("A")),
      ok("rl exactly at limit", rl, bytes({0xFE, 0x5A}), bytes("ZZZ"), 3),
      fails("rl over limit", rl, bytes({0xFE, 0x5A}), "decoded output exceeds the limit of 2 bytes",
            2),
      // Chains
      ok("hex then a85", Chain{{K::AsciiHex, {}}, {K::Ascii85, {}}}, bytes("3837635552445A"),
         hello()),
      fails("unsupported DCT after hex", Chain{{K::AsciiHex, {}}, {K::Dct, {}}}, bytes("4142"),
            "unsupported filter: DCTDecode"),
      fails("unsupported even after bad data", Chain{{K::AsciiHex, {}}, {K::Jpx, {}}}, bytes("zz"),
            "unsupported filter: JPXDecode"),
      fails("unsupported other name", one(Filter::other("Foo")), bytes("x"),
            "unsupported filter: Foo"),
      fails("unsupported crypt", one(K::Crypt), {}, "unsupported filter: Crypt"),
      fails("unsupported jbig2", one(K::Jbig2), {}, "unsupported filter: JBIG2Decode"),
      fails("unsupported ccitt", one(K::CcittFax), {}, "unsupported filter: CCITTFaxDecode"),
      // A damaged first stage hands its partial output to the second in tolerant mode.
      corrupt("damaged stage feeds the next", Chain{{K::AsciiHex, {}}, {K::RunLength, {}}},
              bytes("0241424380x"),
              "ASCIIHexDecode: corrupt data: invalid character 0x78 at offset 10", bytes("ABC")),
      // Flate
      corrupt("flate empty", one(K::Flate), {},
              "FlateDecode: corrupt data: unexpected end of deflate data", {}),
      corrupt("flate preset dictionary", one(K::Flate), bytes({0x78, 0x20, 0x01, 0x02}),
              "FlateDecode: corrupt data: zlib preset dictionary is not allowed in PDF", {}),
      ok("lzw empty", one(K::Lzw), {}, {}),
  };
}

// The trace names the row in any failure. A failed ASSERT leaves the whole test, so later rows
// don't run, while a failed EXPECT lets the loop go on.
TEST(Chain, DecodesTableOfCases) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.label);
    auto strict = decode(c.chain, c.input, c.limit);
    // Asks whether the optional holds a value, not whether the bytes are empty: "hex empty"
    // expects success with no output.
    if (c.strict) {
      ASSERT_TRUE(strict.has_value()) << strict.error().message();
      EXPECT_EQ(text(*strict), text(*c.strict));
    } else {
      ASSERT_FALSE(strict.has_value()) << text(*strict);
      EXPECT_EQ(strict.error().message(), c.message);
      // The free function message() must agree with the error's own member.
      EXPECT_EQ(message(strict.error()), c.message);
    }
    // Runs whatever the strict result was, on the same input and limit, so each row checks both
    // modes.
    auto tolerant = decode_tolerant(c.chain, c.input, c.limit);
    if (c.tolerant_error) {
      ASSERT_FALSE(tolerant.has_value());
      EXPECT_EQ(tolerant.error().message(), c.message);
    } else {
      ASSERT_TRUE(tolerant.has_value()) << tolerant.error().message();
      EXPECT_EQ(text(tolerant->bytes), text(c.tolerant));
      EXPECT_EQ(tolerant->damaged, c.damaged);
    }
  }
}

TEST(Chain, FirstPairAloneYieldsTheFirstStageBytes) {
  // [AHx DCT] is refused as a whole, but its first pair decodes to the DCT data.
  const Chain full{{K::AsciiHex, {}}, {K::Dct, {}}};
  const ByteVec data = bytes("FFD8FFE0>");
  auto refused = decode(full, data, kBig);
  ASSERT_FALSE(refused);
  // The table compares only message text, so the error kind is checked here.
  EXPECT_EQ(refused.error().kind, FilterError::Kind::Unsupported);
  EXPECT_EQ(refused.error().message(), "unsupported filter: DCTDecode");
  // With the view cut to one pair, Dct is no longer part of the chain and the same data decodes:
  // the eight digits before ">" give four bytes.
  auto first = decode(ChainView(full).first(1), data, kBig);
  ASSERT_TRUE(first);
  EXPECT_EQ(*first, bytes({0xFF, 0xD8, 0xFF, 0xE0}));
}

TEST(Chain, LimitAppliesToEachStageNotTheTotal) {
  // Each of the two stages outputs 5 bytes: a limit of 5 passes though 10 bytes were made.
  const Chain chain{{K::AsciiHex, {}}, {K::AsciiHex, {}}};
  // The 20 digits decode to the ten characters "4142434445", and those to ABCDE. The stages make
  // 10 and 5 bytes, so a limit of 10 passes although the total is 15.
  auto r = decode(chain, bytes("34313432343334343435"), 10);
  ASSERT_TRUE(r);
  EXPECT_EQ(text(*r), "ABCDE");
  // The final result would still be 5 bytes, but the first stage needs 10, so intermediate output
  // is held to the limit too.
  auto second = decode(chain, bytes("34313432343334343435"), 9);
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error().message(), "decoded output exceeds the limit of 9 bytes");
  // One pair fewer leaves nine characters, "414243444", which just fit. The second stage completes
  // the lone last digit as 0x40, giving 5 more bytes.
  ASSERT_TRUE(decode(chain, bytes("343134323433343434"), 9));
}

// The first byte, 'n' or 0x6E, has low bits that announce a deflate block of the reserved type 3,
// so Flate yields nothing. Empty input is no error for the two later stages, as the "a85 empty"
// and "rl empty" rows show, so the damaged flag must carry over from the first stage to the final
// result.
TEST(Chain, EveryStageFailingEarlyGivesEmptyDamagedData) {
  const Chain chain{{K::Flate, {}}, {K::Ascii85, {}}, {K::RunLength, {}}};
  auto r = decode_tolerant(chain, bytes("not deflate at all"), kBig);
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->damaged);
  EXPECT_TRUE(r->bytes.empty());
}

}  // namespace
