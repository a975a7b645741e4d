// Streams built to hurt: every one must parse in linear time with counted skips, and
// what parses must write back and read again the same.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <random>
#include <string>

#include "folium/content/content.hpp"

namespace {

using folium_content::parse;
using folium_content::serialize_ops;

std::string repeat(std::string_view s, std::size_t n) {
  std::string out;
  out.reserve(s.size() * n);
  for (std::size_t i = 0; i < n; ++i) out += s;
  return out;
}

TEST(ContentHostile, BoundedResults) {
  constexpr std::size_t N = 50000;
  struct Case {
    std::string name;
    std::string input;
    std::size_t ops;
    std::optional<std::size_t> skipped;  // unchecked when absent
  };
  const Case cases[] = {
      // Arrays and dictionaries nested far past the depth limit, never closed.
      {"open arrays", repeat("[", N), 0, N},
      {"open dictionaries", repeat("<<", N), 0, 2 * N},
      // Every start would read to the end again: past a budget of re-reading, the rest of
      // the data is passed over at once, the operator with it.
      {"open arrays then an operator", repeat("[", N) + " q", 0, N + 2},
      // Closed, but too deep: the levels past the limit are read through, so the array
      // ends early and the closing brackets left over are strays.
      {"deep closed arrays", repeat("[", N) + repeat("]", N) + " S", 1, N - 129},
      {"unterminated string", "q (" + repeat("x", N), 1, N + 1},
      // The bracket is passed over; the digits read as one operator token.
      {"unterminated hex string", "<" + repeat("a", N), 1, 1},
      {"stray delimiters", repeat(")}]>", N / 4), 0, N},
      {"operands without operator", repeat("1 ", N), 0, N},
      {"one operator with huge operand count", repeat("1 ", N) + "f", 1, 0},
      {"unterminated inline image", "BI /W 1 ID " + repeat("\x01\x02", N), 1, 0},
      {"inline image dictionary never ends", "BI " + repeat("/K 1 ", N), 1, 0},
      {"inline images with unreadable values", repeat("BI /W [ EI ", N / 4), 0, N / 4 * 10},
      // Each dictionary value reads to the end of the data before it fails.
      {"inline images with unterminated dictionaries", repeat("BI /W << EI ", N / 4), 0,
       std::nullopt},
      {"inline image with too many entries",
       "BI " + repeat("/K 1 /L 2 ", 100) +
           [] {
             std::string s;
             for (int i = 0; i < 1000; ++i) s += "/k" + std::to_string(i) + " 1 ";
             return s;
           }() +
           "ID xx EI Q",
       1, std::nullopt},
      {"many operators", repeat("q Q ", N), 2 * N, 0},
  };
  for (const auto& c : cases) {
    const auto t0 = std::chrono::steady_clock::now();
    const auto p = parse(c.input);
    const double secs =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_EQ(p.ops.size(), c.ops) << c.name;
    if (c.skipped) {
      EXPECT_EQ(p.skipped, *c.skipped) << c.name;
    }
    // Generous even under the sanitizers on a loaded machine: quadratic work would take many minutes.
    EXPECT_LT(secs, 30.0) << c.name;
    for (const auto& op : p.ops) {
      EXPECT_LE(op.range.start, op.range.end) << c.name;
      EXPECT_LE(op.range.end, c.input.size()) << c.name;
    }
  }
}

TEST(ContentHostile, TooManyImageEntriesAbandonTheImage) {
  std::string s = "BI ";
  for (int i = 0; i < 1000; ++i) s += "/k" + std::to_string(i) + " 1 ";
  s += "ID xx EI Q";
  const auto p = parse(s);
  ASSERT_EQ(p.ops.size(), 1u);
  EXPECT_EQ(p.ops[0].operator_, "Q");
  EXPECT_EQ(p.skipped, s.size() - 2);
}

// Random mixtures of content syntax: parsing never crashes, ranges stay ordered and
// inside the data, and written-back operations read back as themselves.
TEST(ContentHostile, RandomMixtures) {
  const std::string_view pieces[] = {"q",     "Q",    "1",    "-2.5", ".5",  "+",    "(",    ")",
                                     "(a\\)", "<",    ">",    "<<",   ">>",  "[",    "]",    "{",
                                     "}",     "/N",   "/#41", "%c\n", " ",   "\n",   "BI",   "ID",
                                     "EI",    "\x00", "\xff", "cm",   "Tj",  "<41>", "true", "null",
                                     "5 0 R", "1e5",  "E",    "I",    "\r\n"};
  std::mt19937 rng(1234);
  for (int round = 0; round < 3000; ++round) {
    std::string s;
    const int len = static_cast<int>(rng() % 60);
    for (int i = 0; i < len; ++i) {
      s += pieces[rng() % std::size(pieces)];
      if (rng() % 3 == 0) s += ' ';
    }
    const auto p = parse(s);
    std::size_t last = 0;
    for (const auto& op : p.ops) {
      ASSERT_LE(op.range.start, op.range.end) << s;
      ASSERT_LE(op.range.end, s.size()) << s;
      ASSERT_GE(op.range.start, last) << s;
      last = op.range.end;
    }
    // An operator R after two integers writes as a reference: an ambiguity of the syntax
    // itself, left out here.
    if (std::any_of(p.ops.begin(), p.ops.end(), [](const auto& op) { return op.operator_ == "R"; }))
      continue;
    const auto bytes = serialize_ops(p.ops);
    const auto again =
        parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    EXPECT_EQ(again.skipped, 0u) << s;
    ASSERT_EQ(again.ops.size(), p.ops.size()) << s;
    for (std::size_t i = 0; i < p.ops.size(); ++i) {
      EXPECT_EQ(again.ops[i].operator_, p.ops[i].operator_) << s;
      EXPECT_EQ(again.ops[i].image, p.ops[i].image) << s;
      if (!p.ops[i].image) {
        EXPECT_EQ(again.ops[i].operands.size(), p.ops[i].operands.size()) << s;
      }
    }
  }
}

}  // namespace
