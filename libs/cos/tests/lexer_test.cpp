// Direct objects read by the lexer: bytes in, object (or exact message) out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "folium/cos/parser.hpp"
#include "folium/cos/writer.hpp"
#include "text_bytes.hpp"
#include "wanted_split.hpp"

using namespace folium_cos;
using namespace folium_cos::object;
using folium_cos::parser::Lexer;

namespace {

using cos_tests::repeat;
using cos_tests::str;

struct LexCase {
  std::string input;
  std::optional<Object> object;  // the expected object, or
  std::string error;             // the expected message
};

// Raises `highest` to the number of every reference in `obj`.
void collect_refs_max(const Object& obj, std::uint32_t& highest) {
  writer::collect_refs(obj, [&](const ObjRef& r) { highest = std::max(highest, r.num); });
}

void check(const std::vector<LexCase>& cases) {
  for (const auto& c : cases) {
    Lexer lx(c.input);
    const auto r = lx.object();
    if (c.object) {
      ASSERT_TRUE(r.has_value()) << c.input << ": " << r.error().message();
      EXPECT_EQ(*r, *c.object) << c.input;
    } else {
      ASSERT_FALSE(r.has_value()) << c.input;
      EXPECT_EQ(r.error().message(), c.error) << c.input;
    }
  }
}
}  // namespace

TEST(Lexer, References) {
  check({
      {"12 0 R", ObjRef{12, 0}, ""},
      {"+5 0 R", ObjRef{5, 0}, ""},
      {"5 70000 R", ObjRef{5, 65535}, ""},
      {"5 99999999999 R", ObjRef{5, 0}, ""},
      {"4294967295 1 R", ObjRef{4294967295u, 1}, ""},
      {"4294967296 0 R", Object(std::int64_t{4294967296}), ""},
      {"-3 0 R", Object(-3), ""},
      {"[1 0 2 R]", Array{1, ObjRef{0, 2}}, ""},
      {"[1 0 RG]", std::nullopt, "syntax error at byte 5: unexpected keyword \"RG\""},
  });
}

TEST(Lexer, ReferenceLookAheadRestoresThePosition) {
  const std::vector<std::pair<std::string, std::size_t>> cases = {
      {"12 0", 2},     {"12 0 S", 2},     {"12 0.5 R", 2}, {"4294967296 0 R", 10},
      {"12 0 R x", 6}, {"12 %c\n0 R", 9},
  };
  for (const auto& [input, pos] : cases) {
    Lexer lx(input);
    ASSERT_TRUE(lx.object().has_value()) << input;
    EXPECT_EQ(lx.pos, pos) << input;
  }
}

TEST(Lexer, Numbers) {
  const double inf = std::numeric_limits<double>::infinity();
  check({
      {"1.2.3", Object(1.2), ""},
      {".5", Object(0.5), ""},
      {"+.5", Object(0.5), ""},
      {"--1.5", Object(-1.5), ""},
      {".", Object(0.0), ""},
      {"5.", Object(5.0), ""},
      {"-.002", Object(-0.002), ""},
      {"1e5", Object(100000.0), ""},
      {"99999999999999999999", Object(1e20), ""},
      {"-9223372036854775808", Object(std::numeric_limits<std::int64_t>::min()), ""},
      {"9223372036854775808", Object(9223372036854775808.0), ""},
      {"-inf", Object(-inf), ""},
      {"1e99999", Object(inf), ""},
      {"++7", Object(7), ""},
      {"007", Object(7), ""},
      {"+", std::nullopt, "syntax error at byte 0: bad number \"+\""},
      {"-", std::nullopt, "syntax error at byte 0: bad number \"-\""},
      {"--1", std::nullopt, "syntax error at byte 0: bad number \"--1\""},
      {"0x10", std::nullopt, "syntax error at byte 0: bad number \"0x10\""},
      {" 12abc", std::nullopt, "syntax error at byte 1: bad number \"12abc\""},
      {"1\xff", std::nullopt, "syntax error at byte 2: bad number"},
  });
  Lexer lx("nan1");  // a keyword, not a number: it does not start like one
  EXPECT_FALSE(lx.object().has_value());
  Lexer n("-nan");
  const auto v = n.object();
  ASSERT_TRUE(v.has_value());
  EXPECT_TRUE(std::isnan(*v->as_f64()));
}

TEST(Lexer, LiteralStrings) {
  check({
      {"(a(b)c)", str("a(b)c"), ""},
      {"(a\\)b)", str("a)b"), ""},
      {"(\\101\\7)", str("A\x07"), ""},
      {"(\\777)", str("\xff"), ""},
      {"(\\0053)",
       str("\x05"
           "3"),
       ""},
      {"(a\\q)", str("aq"), ""},
      {"(\\n\\r\\t\\b\\f\\(\\\\)", str("\n\r\t\b\f(\\"), ""},
      {"(a\r\nb)", str("a\nb"), ""},
      {"(a\rb)", str("a\nb"), ""},
      {"(a\n\rb)", str("a\n\nb"), ""},
      {"(ab\\\ncd)", str("abcd"), ""},
      {"(ab\\\r\ncd)", str("abcd"), ""},
      {"(ab\\\rcd)", str("abcd"), ""},
      {"()", str(""), ""},
      {"(abc", std::nullopt, "syntax error at byte 4: unterminated string"},
      {"(abc\\", std::nullopt, "syntax error at byte 5: unterminated string"},
      {"((a)", std::nullopt, "syntax error at byte 4: unterminated string"},
  });
}

TEST(Lexer, HexStrings) {
  check({
      {"<48 65 6C 6C 6F>", str("Hello", true), ""},
      {"<ABC>", str("\xab\xc0", true), ""},
      {"<>", str("", true), ""},
      {"<a\nB>", str("\xab", true), ""},
      {"<4G>", std::nullopt, "syntax error at byte 3: invalid hex digit"},
      {"<41%>", std::nullopt, "syntax error at byte 4: invalid hex digit"},
      {"<41", std::nullopt, "syntax error at byte 3: unterminated hex string"},
      {"<", std::nullopt, "syntax error at byte 1: unterminated hex string"},
  });
}

TEST(Lexer, Names) {
  check({
      {"/A#42", Object::name("AB"), ""},
      {"/A#4 ", Object::name("A#4"), ""},
      {"/A#zz", Object::name("A#zz"), ""},
      {"/A#", Object::name("A#"), ""},
      {"/#4", Object::name("#4"), ""},
      {"/#00x", Object::name(std::string("\0x", 2)), ""},
      {"/", Object::name(""), ""},
      {"/Type/Page", Object::name("Type"), ""},
      {"/a\xff\x80", Object::name("a\xff\x80"), ""},
  });
}

TEST(Lexer, KeywordsAndStrayBytes) {
  check({
      {"true", Object(true), ""},
      {"false", Object(false), ""},
      {"null", Object(), ""},
      {"%c\n null", Object(), ""},
      {"True", std::nullopt, "syntax error at byte 0: unexpected keyword \"True\""},
      {"[1 foo]", std::nullopt, "syntax error at byte 3: unexpected keyword \"foo\""},
      {"a\"b\\c", std::nullopt, "syntax error at byte 0: unexpected keyword \"a\\\"b\\\\c\""},
      {"a\x01\xff", std::nullopt,
       "syntax error at byte 0: unexpected keyword \"a\\u{1}\xef\xbf\xbd\""},
      {"[1 ) 2]", std::nullopt, "syntax error at byte 3: unexpected byte 0x29"},
      {"}", std::nullopt, "syntax error at byte 0: unexpected byte 0x7d"},
      {"", std::nullopt, "syntax error at byte 0: unexpected end of data"},
      {"  % only a comment", std::nullopt, "syntax error at byte 18: unexpected end of data"},
  });
}

TEST(Lexer, ArraysAndDictionaries) {
  Dict a2;
  a2.set("A", Object(2));
  Dict a_null;
  a_null.set("A", Object());
  Dict a1;
  a1.set("A", Object(1));
  Dict two;
  two.set("A", Object(1));
  two.set("B", Array{Object::name("x")});
  check({
      {"[1 %comment\n2]", Array{1, 2}, ""},
      {"[]", Array{}, ""},
      {"[(a)<62>/c 1.5 true null [1]]",
       Array{str("a"), str("b", true), Object::name("c"), 1.5, true, Object(), Array{1}}, ""},
      {"<< /A 1 /A 2 >>", a2, ""},
      {"<< /A >>", a_null, ""},
      {"<< 5 /A 1 >>", a1, ""},
      {"<< ) /A 1 >>", a1, ""},
      {"<</A 1/B[/x]>>", two, ""},
      {"<< /A ] >>", std::nullopt, "syntax error at byte 6: unexpected byte 0x5d"},
      {"[1 2", std::nullopt, "syntax error at byte 4: unterminated array"},
      {"<< /A 1", std::nullopt, "syntax error at byte 7: unterminated dictionary"},
      {"<< /A", std::nullopt, "syntax error at byte 5: unexpected end of data"},
  });
}

// A long array is kept at its size, whatever its growth while it was read: the root of a
// long document lists every page in one, and it stays in the caches.
TEST(Lexer, LongArraysKeepNoRoomToGrow) {
  for (const std::size_t n : {std::size_t{5}, std::size_t{1000}, std::size_t{50000}}) {
    SCOPED_TRACE(n);
    const std::string input = "[" + repeat("12 0 R ", n) + "]";
    Lexer lx(input);
    const auto r = lx.object();
    ASSERT_TRUE(r.has_value());
    const Array* items = r->as_array();
    ASSERT_NE(items, nullptr);
    ASSERT_EQ(items->size(), n);
    EXPECT_EQ(items->back(), Object(ObjRef{12, 0}));
    EXPECT_LE(items->capacity() - items->size(), std::size_t{256});
  }
}

TEST(Lexer, NestingLimit) {
  // 129 arrays each holding the next: the innermost has depth 128 and is allowed.
  {
    const std::string in = repeat("[", 129) + repeat("]", 129);
    Lexer lx(in);
    auto r = lx.object();
    ASSERT_TRUE(r.has_value()) << r.error().message();
    const Object* o = &*r;
    int levels = 0;
    while (const Array* a = o->as_array()) {
      ++levels;
      if (a->empty()) break;
      o = &a->front();
    }
    EXPECT_EQ(levels, 129);
    EXPECT_EQ(lx.pos, in.size());
  }
  // At depth 128 an array cannot hold anything: its bytes are stepped over up to the
  // first ] it meets.
  {
    const std::string in = repeat("[", 129) + "1 (x) [2] 3]" + repeat("]", 128);
    Lexer lx(in);
    auto r = lx.object();
    ASSERT_TRUE(r.has_value()) << r.error().message();
    const Object* o = &*r;
    for (int i = 0; i < 128; ++i) o = &o->as_array()->front();
    EXPECT_EQ(*o, Object(Array{}));
    // "[2]" ended the innermost array early; the rest closes the outer ones.
    EXPECT_LT(lx.pos, in.size());
  }
  // A dictionary value at depth 129 is refused, and the refusal ends every container.
  {
    const std::string in = repeat("[", 128) + "<< /A 1 >>" + repeat("]", 128);
    Lexer lx(in);
    auto r = lx.object();
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().message(), "syntax error at byte 134: nesting too deep");
  }
  {
    Lexer lx("1");
    auto r = lx.object_depth(129);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().message(), "syntax error at byte 0: nesting too deep");
    EXPECT_EQ(lx.pos, 0u);
  }
}

TEST(Lexer, TokensAndKeywords) {
  Lexer lx("obj<<  % c\n endobj");
  EXPECT_EQ(lx.token(), "obj");
  EXPECT_EQ(lx.token(), "");
  EXPECT_EQ(lx.pos, 3u);
  EXPECT_FALSE(lx.eat_keyword("endobj"));
  EXPECT_EQ(lx.pos, 3u);
  lx.pos = 5;
  EXPECT_FALSE(lx.eat_keyword("endob"));
  EXPECT_EQ(lx.pos, 12u);  // after the skipped white space and comment
  EXPECT_TRUE(lx.eat_keyword("endobj"));
  EXPECT_TRUE(lx.at_end());
  Lexer past("abc", 10);
  EXPECT_EQ(past.pos, 3u);
  Lexer glued("streamx");
  EXPECT_FALSE(glued.eat_keyword("stream"));
  Lexer delimited("stream<");
  EXPECT_TRUE(delimited.eat_keyword("stream"));
}

namespace {

// `input` (a dictionary after its "<<") read whole and read for `wanted` only.
void expect_skim_reads_as_whole(const std::string& input,
                                const std::vector<std::string_view>& wanted) {
  Lexer whole(input);
  const auto all = whole.dict_body(0);
  Lexer skim(input);
  std::vector<std::string> others;
  std::size_t deepest = 0;
  const auto some = skim.dict_body_only(0, wanted, others, deepest);
  ASSERT_EQ(some.has_value(), all.has_value()) << input;
  if (!all) {
    EXPECT_EQ(some.error().message(), all.error().message()) << input;
    return;
  }
  EXPECT_EQ(skim.pos, whole.pos) << input;
  const auto expected = cos_tests::split_wanted<std::string>(*all, wanted);
  EXPECT_EQ(*some, expected.kept) << input;
  EXPECT_EQ(others, expected.others) << input;
}

}  // namespace

// A dictionary read for a few keys keeps what the whole reading keeps under them, steps
// over every other value to the same byte, and fails where the whole reading fails,
// whatever sits in the values it does not build.
TEST(Lexer, ADictionaryReadForSomeKeysReadsAsTheWhole) {
  const std::vector<std::string_view> wanted = {"Type", "Parent", "Kids", "MediaBox"};
  const std::string deep = repeat("[", 200) + repeat("]", 200);
  const std::string cases[] = {
      "/Type /Page /Parent 2 0 R >>",
      // The wanted keys after large values of every kind.
      "/Resources << /Font << /F1 4 0 R /F2 << /Type /Font /W [1 2 [3 4]] >> >> /X (a>>b) >>"
      " /Parent 2 0 R >>",
      "/T (a \\) /Parent 9 0 R (nested) >> ) /Parent 3 0 R /Type /Page >>",
      "/H <41 42 3e3e> /C [/Parent 7 0 R] % /Kids [9 0 R] >>\n /Kids [5 0 R] >>",
      "/A 1.5 /B -3 /C true /D null /E 12345678901 /F 5 0 % c\n R /MediaBox [0 0 612 792] >>",
      // A value nested past the limit is stepped over as the whole reading steps over it.
      "/Deep " + deep + " /Type /Page >>",
      "/Deep [" + repeat("<< /A ", 140) + " >>",
      // Keys written with escapes, repeated, without values; stray tokens.
      "/#50arent 4 0 R /Type /Page /Type /Pages /Other 1 /Other 2 /Empty >>",
      "/Type /Page 7 (stray) /Parent 2 0 R /Last >>",
      // Failures: an unfinished dictionary, a broken number inside a skipped value.
      "/Type /Page /Resources << /Font 4 0 R",
      "/Resources [1 2 1e5] /Type /Page >>",
      "/Resources <4G> /Type /Page >>",
      "/Resources (unfinished /Type /Page >>",
  };
  for (const auto& input : cases) expect_skim_reads_as_whole(input, wanted);
}

namespace {

// The nesting `skip` reaches in `value` stepped over at `depth`: its own depth for a number,
// name or empty container, one more for each array or dictionary around what it holds.
std::size_t stepped_depth(const Object& value, std::size_t depth) {
  std::size_t out = depth;
  if (const auto* arr = value.as_array())
    for (const auto& e : *arr) out = std::max(out, stepped_depth(e, depth + 1));
  if (const auto* dict = value.as_dict())
    for (const auto& [k, v] : *dict) out = std::max(out, stepped_depth(v, depth + 1));
  return out;
}

}  // namespace

// Page dictionaries as producers write them, read for the page walk's keys: each reads as the
// whole reading reads it (kept values, kinds included, the keys stepped over, the byte it
// ends at, the error it fails with) and notes the nesting of what it stepped over.
TEST(Lexer, APageReadForTheWalksKeysReadsAsTheWhole) {
  const std::vector<std::string_view> wanted = {"Type",     "Parent",  "Kids",   "Count",
                                                "MediaBox", "CropBox", "Rotate", "UserUnit",
                                                "Annots",   "Contents"};
  struct Case {
    std::string input;
    // No stray tokens (a number after a value is one): the nesting follows from the whole.
    bool depth_known = true;
  };
  const Case cases[] = {
      // Boxes as direct arrays of integers, of reals, mixed, negative, and by reference.
      {"/Type /Page /Parent 3 0 R /MediaBox [0 0 612 792] /Contents 9 0 R >>"},
      {"/Type/Page/Parent 3 0 R/MediaBox[0 0 595.276 841.89]/CropBox[.5 -.5 10. -0.25]>>"},
      {"/MediaBox [-10 -20 612.0 792] /Rotate -90 /UserUnit 2.5 /Type /Page >>"},
      {"/MediaBox 7 0 R /CropBox [1 2 3 4 5 6] /Rotate 90 /Type /Page >>"},
      {"/MediaBox [ 1 0 R 2 0 R 3 4 ] /Annots [11 0 R 12 0 R 13 65535 R] /Contents [4 0 R 5 0 R] >>"},
      // Odd white space (NUL, form feed, CR alone), comments between any two tokens.
      {std::string("\r/Type\f/Page\0/Parent\t3\n0\rR /MediaBox[\n0 0\f612 792\r] >>", 54)},
      {"/Type % the kind\n/Page /Parent 3 % number\n 0 % generation\r R /MediaBox [0 % x\n0 612 792] >>"},
      {"/Parent 3 0 % a comment before R\n R /Count 5 0 % not a reference\n /Kids [] >>", false},
      // Numbers near their limits; generations too large; numbers that a reference would take.
      {"/Count 999999999999999999 /Rotate 1234567890123456789012 /Type /Page >>"},
      {"/Parent 4294967295 0 R /Contents 4294967296 0 R /Annots [5 70000 R 6 99999999999 R] >>", false},
      {"/Annots 5 0 /Type /Page /Kids [1 2 R 3] /Rotate -0 /UserUnit +2 >>", false},
      {"/MediaBox [0 0 612 792 /Extra true null] /Rotate 1.5.5 /Type /Page >>"},
      // Names with escapes, repeated and valueless keys, wanted keys as escapes.
      {"/Type /P#61ge /#50arent 3 0 R /Type /Pages /MediaBox [0 0 1 1] /MediaBox [2 2 3 3] /Kids >>"},
      {"/Resources << /Font << /F1 4 0 R /F#202 5 0 R >> /XObject << >> /ProcSet [/PDF /Text] >>"
       " /Group << /S /Transparency /CS /DeviceRGB /I true /K false >> /Thumb 8 0 R /Type /Page >>"},
      // Values stepped over of every kind: strings with escapes and parentheses, hex strings,
      // nested arrays and dictionaries, reals and keywords.
      {"/StructParents 0 /Tabs /S /Name (a \\) b ( c ) \\\\) /ID <0A1b> /Type /Page"
       " /PieceInfo << /A << /B [1 [2 [3 << /C (x) >>]]] /D -1.5 /E null >> >> /Parent 2 0 R >>"},
      {"/Resources << /ExtGState << /G0 << /CA 0.5 /ca .25 /BM /Normal /SMask /None >> >> >>"
       " /MediaBox [0 0 612 792] >>"},
      // Stray tokens where keys belong, at the top and inside what is stepped over.
      {"/Type /Page 7 (stray) /Parent 2 0 R [1] /Last >>", false},
      {"/Resources << 12 /Font << >> (x) >> /Type /Page >>", false},
      // Broken: unfinished, broken numbers and strings, in kept and in stepped-over values.
      {"/Type /Page /MediaBox [0 0 612 792"},
      {"/Type /Page /Parent 3 0 R"},
      {"/MediaBox [0 0 6-12 792] >>"},
      {"/Rotate 9x >>"},
      {"/Resources << /A 1e5 >> /Type /Page >>"},
      {"/Resources << /A (unfinished >> /Type /Page >>"},
      {"/Resources << /A <4G> >> /Type /Page >>"},
      {"/Resources << /A [1 2 >> /Type /Page >>"},
      {"/Type /Page /Resources"},
      {"/Type /Page /Resources /R"},
  };
  for (const auto& c : cases) {
    expect_skim_reads_as_whole(c.input, wanted);
    if (!c.depth_known) continue;
    Lexer whole(c.input);
    const auto all = whole.dict_body(0);
    if (!all) continue;
    std::size_t expected = 0;
    for (const auto& [key, value] : *all)
      if (std::find(wanted.begin(), wanted.end(), key) == wanted.end())
        expected = std::max(expected, stepped_depth(value, 1));
    Lexer skim(c.input);
    std::vector<std::string> others;
    std::size_t deepest = 99;
    ASSERT_TRUE(skim.dict_body_only(0, wanted, others, deepest)) << c.input;
    EXPECT_EQ(deepest, expected) << c.input;
  }
  // More keys than a reading keeps places for are refused before anything is read; as many
  // as it keeps read as ever, the last of them too.
  std::vector<std::string> names;
  for (int i = 0; i < 17; ++i) names.push_back("K" + std::to_string(i));
  const std::string all_of_them = "/K0 1 /K15 /N /K16 2 0 R >>";
  for (const std::size_t count : {std::size_t{16}, std::size_t{17}}) {
    const std::vector<std::string_view> many(names.begin(), names.begin() + count);
    Lexer skim(all_of_them);
    std::vector<std::string> others;
    std::size_t deepest = 0;
    const auto read = skim.dict_body_only(0, many, others, deepest);
    if (count == 17) {
      EXPECT_FALSE(read);
      EXPECT_EQ(skim.pos, 0u);
      continue;
    }
    expect_skim_reads_as_whole(all_of_them, many);
  }
}

namespace {

// Objects written in every way that the plain readings and the general one tell apart, for
// the readings that note the references of an object.
std::vector<std::string> objects_with_references() {
  return {
      "<< /Type /Page /Parent 3 0 R /MediaBox [0 0 612 792] /Contents 12 0 R >>",
      "[1 2 3 R 4 0 R]",
      "[5 0 R 6]",
      "<< /A (a string with 900 0 R in it) /B 7 0 R >>",
      "<< /A (nested (parens 800 0 R) and \\) escaped 700 0 R) /B 8 0 R >>",
      "<< /A <48656C6C6F> /B <4 8 6> /C 9 0 R >>",
      "<< /A 10 % a comment 600 0 R\n 0 R /B 11 % between\n 0 % again\n R >>",
      "<< /Num 4294967295 0 R /Big 4294967296 0 R >>",
      "<< /Gen 13 99999999999 R /Neg -14 0 R /Real 15.0 0 R >>",
      "<< /Plus +16 0 R /Long 0000000000000000017 0 R >>",
      "<< /Name/18 /X 19 0 RR /Y 20 0 R>>",
      "<< /Bool true /Null null /F false /R 21 0 R >>",
      "<< /K [[[<< /D 22 0 R >>]]] >>",
      "<< /Bad ] /C 23 0 R >>",
      "<< /Bad { 24 0 R } >>",
      "[25 0 R >>",
      "<< /Key 26 0 R ]",
      "<< /Kw stream 27 0 R >>",
      "<< /Hex <zz> 28 0 R >>",
      "<< /Dots 1.2.3 /Minus - /E 5e3 29 0 R >>",
      "30 0 R",
      "31",
      "31 0",
      "(string) 32 0 R",
      "/Name",
      "<< >>",
      "",
  };
}

}  // namespace

// Stepping over an object noting its references finds what reading it whole finds, and
// stops where that reading stops, for every way an object is written and for every cut of
// it: a reading of bytes cut short (the end of a window of a file, say) must never pass
// for the reading of the whole.
TEST(Lexer, SteppingOverAnObjectNotesTheReferencesReadingItWholeFinds) {
  const std::vector<std::string> objects = objects_with_references();
  for (const std::string& whole : objects) {
    for (std::size_t cut = 0; cut <= whole.size(); ++cut) {
      const std::string text = whole.substr(0, cut);
      Lexer reading(text);
      const auto read = reading.object();
      std::uint32_t expected = 3;  // a floor that a reference may raise but never lowers
      if (read) collect_refs_max(*read, expected);
      Lexer stepping(text);
      std::uint32_t highest = 3;
      const auto stepped = stepping.skip_noting_references(highest);
      ASSERT_EQ(stepped.has_value(), read.has_value()) << "[" << text << "]";
      if (!read) continue;
      EXPECT_EQ(highest, expected) << "[" << text << "]";
      EXPECT_EQ(stepping.pos, reading.pos) << "[" << text << "]";
    }
  }
}

// A dictionary read for a few keys, the others stepped over, notes the references that
// stepping over it finds, in kept values and stepped-over ones alike, wherever its bytes
// are cut; a dictionary the plain reading leaves to the general one notes nothing, and
// nothing is noted where the reading fails.
TEST(Lexer, ReadingADictionaryForSomeKeysNotesTheReferencesSteppingOverItFinds) {
  const std::vector<std::string_view> wanted = {"Parent", "Contents", "Kids", "B"};
  std::size_t noted_wholes = 0;
  for (const std::string& whole : objects_with_references()) {
    if (!whole.starts_with("<<")) continue;
    for (std::size_t cut = 2; cut <= whole.size(); ++cut) {
      const std::string text = whole.substr(0, cut);
      Lexer stepping(text);
      std::uint32_t expected = 0;
      const bool stepped = stepping.skip_noting_references(expected).has_value();
      Lexer skim(text, 2);
      std::vector<std::string> others;
      std::size_t deepest = 0;
      parser::WantedValues found;
      std::optional<std::uint32_t> references = 77;
      const bool read =
          skim.dict_body_wanted(0, wanted, others, deepest, found, &references).has_value();
      ASSERT_EQ(read, stepped) << "[" << text << "]";
      if (!read) {
        EXPECT_FALSE(references) << "[" << text << "]";
        continue;
      }
      if (!references) continue;
      EXPECT_EQ(*references, expected) << "[" << text << "]";
      EXPECT_EQ(skim.pos, stepping.pos) << "[" << text << "]";
      if (cut == whole.size()) ++noted_wholes;
    }
  }
  Lexer page("<< /Type /Page /Parent 3 0 R /MediaBox [0 0 612 792] /Contents 12 0 R >>", 2);
  std::vector<std::string> others;
  std::size_t deepest = 0;
  parser::WantedValues found;
  std::optional<std::uint32_t> references;
  ASSERT_TRUE(page.dict_body_wanted(0, wanted, others, deepest, found, &references));
  EXPECT_EQ(references, 12u);
  // The plain ones, a page's first of them, had their references noted.
  EXPECT_GE(noted_wholes, 7u);
}
