// Typed page selections: items, ranges, labels, narrowing and the messages of failures.

#include <gtest/gtest.h>

#include "folium/print/range.hpp"

namespace folium_print {
namespace {

using range::Pages;
using range::select_pages;

// The alternative held in `result` picks the check: `Pages` demands success with exactly those
// indices, counted from 0, and a string demands failure with exactly that message, where pages
// count from 1.
struct Row {
  const char* text;
  std::uint64_t count;
  std::vector<std::string> labels;
  PageSubset subset;
  bool reverse;
  std::variant<Pages, std::string> result;  // the pages, or the message
};

TEST(SelectPages, ParsesItemsRangesAndLabels) {
  // Blank text selects every page, but separators alone select none and fail. A range may run
  // downwards and repeats stay: "3-1, 2" gives 2, 1, 0, 1. A label wins over a number, so "1"
  // finds the third page when that is labelled "1". Odd and Even go by position in the selection,
  // not by page number: "2-10" with Odd keeps the 1st, 3rd, 5th, 7th and 9th items, pages 2, 4, 6,
  // 8 and 10, while "4" with Even keeps nothing.
  const std::vector<Row> rows{
      {"", 3, {}, PageSubset::All, false, Pages{0, 1, 2}},
      {"  ", 2, {}, PageSubset::All, false, Pages{0, 1}},
      {",;,", 12, {}, PageSubset::All, false, "there are no pages to print"},
      {",,3,;", 5, {}, PageSubset::All, false, Pages{2}},
      {"3-1, 2", 12, {}, PageSubset::All, false, Pages{2, 1, 0, 1}},
      {"0", 12, {}, PageSubset::All, false, "page 0 is out of range (1\u201312)"},
      {"13", 12, {}, PageSubset::All, false, "page 13 is out of range (1\u201312)"},
      {"+2", 12, {}, PageSubset::All, false, Pages{1}},
      {"2.0", 12, {}, PageSubset::All, false, "\"2.0\" is not a page number or label"},
      {"1 2", 12, {}, PageSubset::All, false, "\"1 2\" is not a page number or label"},
      {"abc", 12, {}, PageSubset::All, false, "\"abc\" is not a page number or label"},
      {"a\"b", 12, {}, PageSubset::All, false, "\"a\\\"b\" is not a page number or label"},
      {"99999999999999999999", 12, {}, PageSubset::All, false,
       "\"99999999999999999999\" is not a page number or label"},
      {"iv", 4, {"i", "ii", "iii", "iv"}, PageSubset::All, false, Pages{3}},
      {"1", 3, {"x", "y", "1"}, PageSubset::All, false, Pages{2}},
      {"A-2-A-4", 5, {"A-1", "A-2", "A-3", "A-4", "A-5"}, PageSubset::All, false, Pages{1, 2, 3}},
      {"-", 3, {}, PageSubset::All, false, Pages{0, 1, 2}},
      {"2-", 3, {}, PageSubset::All, false, Pages{1, 2}},
      {"-2", 3, {}, PageSubset::All, false, Pages{0, 1}},
      {"-", 0, {}, PageSubset::All, false, "there are no pages to print"},
      {"1", 0, {}, PageSubset::All, false, "page 1 is out of range (1\u20130)"},
      {"1-5", 9, {}, PageSubset::Odd, true, Pages{4, 2, 0}},
      {"2-10", 10, {}, PageSubset::Odd, false, Pages{1, 3, 5, 7, 9}},
      {"4", 9, {}, PageSubset::Even, false, "there are no pages to print"},
  };
  for (const Row& row : rows) {
    auto got = select_pages(row.count, std::string(row.text), row.labels, row.subset, row.reverse);
    if (const auto* pages = std::get_if<Pages>(&row.result)) {
      // This must be an ASSERT, as `*got` below is undefined without a value; a failure here ends
      // the test, leaving later rows unchecked.
      ASSERT_TRUE(got) << row.text << ": " << got.error().message();
      EXPECT_EQ(*got, *pages) << row.text;
    } else {
      ASSERT_FALSE(got) << row.text;
      EXPECT_EQ(got.error().message(), std::get<std::string>(row.result)) << row.text;
    }
  }
  // An absent selection acts like an empty one. The parentheses keep the macro from splitting the
  // braced list at its comma.
  EXPECT_EQ(select_pages(2, std::nullopt, {}, PageSubset::All, false), (Pages{0, 1}));
}

TEST(SelectListed, RefusesAnIndexPastTheCountByItsNumber) {
  const Pages listed{0, 7};
  // Index 7 is past a count of 5 and is reported as page 8.
  auto got = range::select_listed(5, listed, PageSubset::All, false);
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error(), PrintError(PrintError::OutOfRange{8, 5}));
  EXPECT_EQ(range::select_listed(5, Pages{3, 1}, PageSubset::All, true), (Pages{1, 3}));
}

TEST(PrintErrorSaid, TranslatesTheTemplateBeforeFillingIt) {
  // The lookup matches the template with its placeholders still in it; text already filled in
  // would miss and come back in English.
  const folium_feature::Translate translate = [](std::string_view english) -> std::string_view {
    if (english == "page {n} is out of range (1\u2013{count})")
      return "página {n} fora (1\u2013{count})";
    return english;
  };
  EXPECT_EQ(PrintError(PrintError::OutOfRange{0, 12}).said(translate), "página 0 fora (1\u201312)");
  // An inserted value isn't scanned again, so the "{b}" put in stays, and an unclosed brace is
  // copied as it is.
  EXPECT_EQ(say("{a} and {b", {{"{a}", "{b}"}}), "{b} and {b");
  // A placeholder with no value given stays as written.
  EXPECT_EQ(say("{x}{y}", {{"{y}", "1"}}), "{x}1");
}

}  // namespace
}  // namespace folium_print
