// What the text-ordering functions do with what a file can hand them beyond ordinary text:
// a failing bidirectional library and lines of a million characters.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "bidi_faults.hpp"
#include "code_points.hpp"
#include "folium/edit/bidi.hpp"
#include "folium/edit/indic.hpp"

namespace {

namespace bidi = folium_edit::bidi;
namespace indic = folium_edit::indic;

TEST(OrderLimits, LibraryFailureGivesTheTextWithoutFormatCharacters) {
  const std::vector<std::string> lines = {
      "\u202B\u05E9\u05DC\u05D5\u05DD abc\u202C 12 (\u05D0)",
      "\u05D0\u05D1\nab\u200F\n\n\u05D2 1.5",
  };
  const std::vector<std::string> stripped = {
      "\u05E9\u05DC\u05D5\u05DD abc 12 (\u05D0)",
      "\u05D0\u05D1\nab\n\n\u05D2 1.5",
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    int calls = 0;
    std::string whole;
    {
      const bidi::faults::FailFrom none(-1);
      whole = bidi::to_visual(lines[i]);
      calls = bidi::faults::calls();
    }
    ASSERT_GT(calls, 1);
    ASSERT_NE(whole, stripped[i]);
    // Whichever call fails, nothing half-ordered comes back.
    for (int call = 0; call < calls; ++call) {
      const bidi::faults::FailFrom fail(call);
      EXPECT_EQ(bidi::to_visual(lines[i]), stripped[i]) << "failing from call " << call;
    }
    EXPECT_EQ(bidi::to_visual(lines[i]), whole);
  }
}

// The work each function does on a line, counted in the steps of its scans.
template <typename F>
std::uint64_t steps_of(F&& f) {
  const std::uint64_t before = folium_edit::code_points::steps();
  f();
  return folium_edit::code_points::steps() - before;
}

std::string repeat(const std::string& piece, std::size_t characters, std::size_t piece_characters) {
  std::string out;
  for (std::size_t n = 0; n + piece_characters <= characters; n += piece_characters) out += piece;
  return out;
}

TEST(OrderLimits, MillionCharacterLinesCostWorkInProportionToTheirLength) {
  struct Case {
    const char* name;
    std::string piece;  // repeated to fill the line between a head and a tail
    std::size_t piece_characters;
    std::string head;
    std::string tail;
  };
  // Each piece makes many runs, numbers or clusters, or one run that every position could
  // search to its end: the patterns a search per run or per number would pay for twice.
  const std::vector<Case> cases = {
      {"hebrew words and numbers", "\u05D0\u05D1 12:30 3.5 ab ", 15},
      {"a letter, neutrals, then digits", "a \u05D0 1 ", 6},
      {"neutrals between letter and digit", "a      ", 7},
      {"one stretch of neutrals between two letters", " ", 1, "a", "b"},
      {"one stretch of neutrals between two digits", ". ", 2, "1", "2"},
      {"digits with separators", "1,2.", 4},
      {"one long right-to-left run", "\u05D0 ", 2},
      {"marks", "\u05D0\u05B8\u05BC", 3},
      {"devanagari conjuncts", "\u093F\u0915\u094D\u200D\u0937\u0902", 6},
      {"vowel signs before non-consonants", "\u093F\u0902\u0902 ", 4},
  };
  constexpr std::uint64_t kStepsPerCharacter = 64;
  const std::vector<std::function<void(const std::string&)>> functions = {
      [](const std::string& t) { (void)bidi::to_logical(t); },
      [](const std::string& t) { (void)bidi::to_visual(t); },
      [](const std::string& t) { (void)indic::to_logical(t); },
      [](const std::string& t) { (void)indic::to_visual(t); },
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Once with a left-to-right base, once with a right-to-left one.
    for (const std::string& lead : {std::string(""), std::string("\u05D0\u05D1\u05D2\u05D3 ")}) {
      const auto line = [&](std::size_t characters) {
        return lead + c.head + repeat(c.piece, characters, c.piece_characters) + c.tail;
      };
      const std::string small = line(1000);
      const std::string medium = line(10000);
      for (std::size_t f = 0; f < functions.size(); ++f) {
        SCOPED_TRACE(f);
        const std::uint64_t small_steps = steps_of([&] { functions[f](small); });
        // Ten times the text, about ten times the work: a search that grows with the line
        // stops here instead of running for hours on the long line.
        ASSERT_LE(steps_of([&] { functions[f](medium); }), small_steps * 11 + 1000);
        const std::uint64_t large_steps = steps_of([&] { functions[f](line(1000000)); });
        EXPECT_GT(large_steps, 0U);
        EXPECT_LE(large_steps, kStepsPerCharacter * 1000000);
        EXPECT_LE(large_steps, small_steps * 1100 + 1000);
      }
    }
  }
}

}  // namespace
