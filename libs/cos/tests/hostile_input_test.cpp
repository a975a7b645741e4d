// Hostile and damaged input: every case ends in its error or a bounded result.
#include <gtest/gtest.h>

#include "folium/cos/parser.hpp"
#include "text_bytes.hpp"

using namespace folium_cos;
using namespace folium_cos::object;
using folium_cos::parser::Lexer;

namespace {

using cos_tests::repeat;
using cos_tests::span_of;

// Depth of nested arrays and dictionaries, to show that results stay within the limit.
std::size_t depth_of(const Object& o) {
  // A scalar and an empty container both count 0, and a container adds one to its deepest element.
  // So [[]] gives 1 and [[1]] gives 2. The function recurses once per level, so it relies on the
  // parser having bounded the nesting already.
  std::size_t d = 0;
  if (const Array* a = o.as_array())
    for (const Object& e : *a) d = std::max(d, 1 + depth_of(e));
  if (const Dict* di = o.as_dict())
    for (const auto& [k, v] : *di) d = std::max(d, 1 + depth_of(v));
  return d;
}

// The input is a std::string rather than a C string so that it can hold NUL bytes with their
// count. The error is compared as a whole message, byte position included.
struct HostileCase {
  const char* what;
  std::string input;
  std::string error;  // empty: the read succeeds
};

}  // namespace

TEST(HostileInput, DirectObjects) {
  const std::size_t n = 100000;
  // Positions count from 0, and an unterminated item is reported at the end of the input. Nested
  // dictionaries differ: each opener is 6 bytes, so 129 * 6 = 774 is where the 130th begins. For
  // the mix, n / 6 * 6 rounds 100000 down to 99996, the real length of 16666 whole repeats.
  const std::vector<HostileCase> cases = {
      {"10^5 opening brackets", repeat("[", n),
       "syntax error at byte " + std::to_string(n) + ": unterminated array"},
      {"10^5 balanced brackets", repeat("[", n) + repeat("]", n), ""},
      {"10^5 nested dictionaries", repeat("<< /A ", n),
       "syntax error at byte " + std::to_string(129 * 6) + ": nesting too deep"},
      {"10^5 dictionary openers without keys", repeat("<<", n),
       "syntax error at byte " + std::to_string(2 * n) + ": unterminated dictionary"},
      // The array reached at depth 128 steps over everything after it, looking for its ].
      {"deep mix of arrays and dictionaries", repeat("[<</K ", n / 6),
       "syntax error at byte " + std::to_string(n / 6 * 6) + ": unterminated array"},
      {"truncated dictionary", "<< /Type /Page /Kids [1 0 R",
       "syntax error at byte 27: unterminated array"},
      {"truncated after key", "<< /Type", "syntax error at byte 8: unexpected end of data"},
      {"unterminated dictionary", "<< /A 1 /B (x)",
       "syntax error at byte 14: unterminated dictionary"},
      {"unterminated string", "(abc\\)", "syntax error at byte 6: unterminated string"},
      {"string left open by nesting", repeat("(", n),
       "syntax error at byte " + std::to_string(n) + ": unterminated string"},
      {"unterminated hex string", "<414243", "syntax error at byte 7: unterminated hex string"},
      {"bad hex digit", "<41 4x>", "syntax error at byte 6: invalid hex digit"},
      {"bad escapes", "(\\9\\x\\\xff\\8)", ""},
      {"octal escape at the end", "(\\12", "syntax error at byte 4: unterminated string"},
      {"names with bad #xx", "[/A#G1 /# /#4 /#g /A#4",
       "syntax error at byte 22: unterminated array"},
      {"a million-digit integer", repeat("9", 1000000), ""},
      {"a million-digit real", "0." + repeat("1", 1000000), ""},
      {"huge exponent", "1e999999999999999999999", ""},
      {"huge generation", "1 99999999999999999999999 R", ""},
      {"a keyword of stray bytes", "\x80\x81\x82",
       "syntax error at byte 0: unexpected keyword \"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\""},
      {"stray closers", "]", "syntax error at byte 0: unexpected byte 0x5d"},
      {"NUL bytes", std::string("\0\0\0", 3), "syntax error at byte 3: unexpected end of data"},
      {"comment to the end", "% abc", "syntax error at byte 5: unexpected end of data"},
  };
  for (const auto& c : cases) {
    Lexer lx(c.input);
    const auto r = lx.object();
    if (c.error.empty()) {
      // An ASSERT leaves the whole test, so a wrong outcome also skips the cases after it; that
      // keeps *r below from being read without a value. The message calls r.error() only when the
      // assertion fails.
      ASSERT_TRUE(r.has_value()) << c.what << ": " << r.error().message();
      // The balanced brackets succeed although they go far deeper than the limit, so the value
      // returned must hold fewer levels than the input spells out.
      EXPECT_LE(depth_of(*r), parser::MAX_DEPTH) << c.what;
    } else {
      ASSERT_FALSE(r.has_value()) << c.what;
      EXPECT_EQ(r.error().message(), c.error) << c.what;
    }
    // Checked after success and failure alike; equality is allowed because many cases end exactly
    // at the last byte.
    EXPECT_LE(lx.pos, c.input.size()) << c.what;
  }
}

TEST(HostileInput, ManyKeysStayOrderedAndUnique) {
  // Large enough that a quadratic store would stall; duplicates keep their first place.
  std::string in = "<<";
  const int keys = 200000;
  // Key number and value both equal the insertion index, so a position in the dictionary can be
  // checked against its key.
  for (int i = 0; i < keys; ++i) in += " /K" + std::to_string(i) + " " + std::to_string(i);
  in += " /K5 -5 /K150000 -1 /K7 >>";
  Lexer lx(in);
  const auto r = lx.object();
  ASSERT_TRUE(r.has_value());
  // This refers into r, which must outlive it.
  const Dict& d = *r->as_dict();
  // The three repeated keys at the end replace values and add no entries, so the count stays
  // 200000.
  ASSERT_EQ(d.size(), static_cast<std::size_t>(keys));
  EXPECT_EQ(d.iter()[5].first, "K5");
  EXPECT_EQ(d.integer("K5"), -5);
  EXPECT_EQ(d.iter()[150000].second, Object(-1));
  // The final /K7 has no value before the closing >>. It reads as null, replacing the earlier 7,
  // and the key stays present.
  EXPECT_TRUE(d.get("K7")->is_null());
  EXPECT_EQ(d.iter().back().first, "K" + std::to_string(keys - 1));
}

TEST(HostileInput, IndirectObjects) {
  // The stream error at byte 43 points at the first data byte, just after the line feed that
  // follows the keyword. The overflowing header number is 2^64, one more than 64 bits can hold.
  const std::vector<HostileCase> cases = {
      {"header only", "1 0 obj", "syntax error at byte 7: unexpected end of data"},
      {"truncated dictionary", "1 0 obj << /Length 5",
       "syntax error at byte 20: unterminated dictionary"},
      {"huge length without endstream", "1 0 obj << /Length 9999999999999 >> stream\nabc",
       "syntax error at byte 43: stream without endstream"},
      {"huge length repaired", "1 0 obj << /Length 9999999999999 >> stream\nabc\nendstream", ""},
      {"length past the end repaired",
       "1 0 obj << /Length 18446744073709551615 >> stream\nabcendstream", ""},
      {"stream keyword at the very end", "1 0 obj << >> stream",
       "syntax error at byte 20: stream without endstream"},
      {"header number overflow", "18446744073709551616 0 obj 1",
       "syntax error at byte 0: expected object header"},
      {"deep object body", "1 0 obj " + repeat("[", 100000),
       "syntax error at byte 100008: unterminated array"},
      {"garbage", "\xff\xfe obj", "syntax error at byte 0: expected object header"},
  };
  for (const auto& c : cases) {
    auto huge = [](std::uint32_t, std::uint16_t) { return std::optional<std::uint64_t>(~0ULL); };
    const auto r = parser::parse_indirect_in(span_of(c.input), nullptr, 0, huge);
    if (c.error.empty()) {
      ASSERT_TRUE(r.has_value()) << c.what << ": " << r.error().message();
      const Stream* s = r->object.as_stream();
      ASSERT_NE(s, nullptr) << c.what;
      // Every case here without an error must be a stream holding abc. One input has a line feed
      // before endstream and the other has none, so that line end must not count as data, and
      // /Length must be corrected to 3.
      EXPECT_EQ(s->data.view(), "abc") << c.what;
      EXPECT_EQ(s->dict.integer("Length"), 3) << c.what;
    } else {
      ASSERT_FALSE(r.has_value()) << c.what;
      EXPECT_EQ(r.error().message(), c.error) << c.what;
    }
  }
  // An indirect /Length answered with a huge value is not trusted either.
  const std::string file = "1 0 obj << /Length 2 0 R >> stream\nabc\nendstream";
  const auto r = parser::parse_indirect_in(
      span_of(file), nullptr, 0,
      [](std::uint32_t, std::uint16_t) { return std::optional<std::uint64_t>(~0ULL); });
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->object.as_stream()->data.view(), "abc");
}

TEST(HostileInput, MutatedObjectsNeverFault) {
  // Bytes flipped, dropped and duplicated in a realistic object; every read ends in a
  // value within the nesting limit or a syntax error, with the position inside the input.
  const std::string seed =
      "12 0 obj\n<< /Type /Page /Kids [1 0 R 2 0 R] /Name (a\\(b\\)\\101\r\n) /H <4142 43>\n"
      "/N#20x -1.5e3 /A [[[<< /B true /C null >>]]] /Length 7 >>\nstream\r\n0123456\n"
      "endstream\nendobj\n";
  // The state must not start at zero, since the shifts and XORs below would then give zero
  // forever. A fixed start makes every run try the same inputs.
  std::uint64_t state = 0x9E3779B97F4A7C15ULL;
  // Each call advances the shared state, so adding, removing or reordering a draw changes all the
  // mutations after it.
  auto next = [&] {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  };
  static constexpr char INTERESTING[] = "()<>[]{}/%\\#+-.0123456789Rrobjstream \r\n";
  for (int round = 0; round < 20000; ++round) {
    std::string s = seed;
    const int edits = 1 + static_cast<int>(next() % 6);
    // Edits pile up within a round, one to six of them. The empty check keeps the modulo below
    // from dividing by zero.
    for (int e = 0; e < edits && !s.empty(); ++e) {
      const std::size_t at = next() % s.size();
      switch (next() % 4) {
        case 0:
          // The cast keeps the low byte of the draw, so any byte value can appear, NUL included.
          s[at] = static_cast<char>(next());
          break;
        case 1:
          // The minus one leaves out the literal's terminating NUL.
          s[at] = INTERESTING[next() % (sizeof(INTERESTING) - 1)];
          break;
        case 2:
          s.erase(at, 1 + next() % 8);
          break;
        default:
          // substr makes a copy first, so inserting a string's own bytes is well defined, and it
          // stops at the end of the string. With abcd, position 1 and length 2, the result is
          // abcbcd.
          s.insert(at, s.substr(at, 1 + next() % 16));
          break;
      }
    }
    const auto r = parser::parse_indirect_in(span_of(s), nullptr, 0, parser::no_lengths);
    if (r) {
      EXPECT_LE(depth_of(r->object), parser::MAX_DEPTH);
      if (const Stream* st = r->object.as_stream()) {
        // Holds even when an edit has damaged the number after /Length or the data itself: the
        // dictionary must state the size actually kept.
        EXPECT_EQ(st->dict.integer("Length"), static_cast<std::int64_t>(st->data.size()));
      }
    } else {
      EXPECT_EQ(r.error().kind(), CosError::Kind::Syntax);
      EXPECT_LE(r.error().offset, s.size());
    }
    // The + 1 lets reading start at the very end too, as well as in the middle of any token.
    Lexer lx(s, next() % (s.size() + 1));
    for (int k = 0; k < 64 && !lx.at_end(); ++k) {
      const std::size_t before = lx.pos;
      // A failed read may leave the position where it was, so at least one byte is skipped to keep
      // the loop moving. From 10, a failure that stays at 10 goes on at 11, while one that reached
      // 15 stays at 15.
      if (!lx.object()) lx.pos = std::max(lx.pos, before + 1);
      ASSERT_LE(lx.pos, s.size());
    }
  }
}
