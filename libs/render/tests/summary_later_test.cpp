// The summary with its font list left for later gives, once that list is read, the summary
// read whole: on made-up files and on every file of the corpus. A stopped reading gives
// nothing.

#include <gtest/gtest.h>

#include <stop_token>

#include "folium/testing/tools.hpp"
#include "summary_fixtures.hpp"

namespace {

using namespace summary_fixtures;

// The summary read whole, and the one with its fonts read later and put in.
struct BothWays {
  std::expected<in::DocInfo, folium_render::OpenError> whole;
  std::expected<in::DocInfo, folium_render::OpenError> later;
  bool deferred = false;
};

BothWays both_ways(const folium_cos::bytes::Buffer& bytes) {
  BothWays out{in::inspect(bytes, std::nullopt), {}, false};
  in::FontsReading reading;
  out.later = in::inspect(bytes, std::nullopt, nullptr, &reading);
  if (reading) {
    out.deferred = true;
    if (out.later) {
      EXPECT_TRUE(out.later->fonts.empty());
    }
    auto fonts = reading(std::stop_token());
    EXPECT_TRUE(fonts.has_value());
    if (out.later && fonts) out.later->fonts = std::move(*fonts);
  }
  return out;
}

std::string fonts_on_pages(std::size_t n) {
  // Pages are objects 3 to n + 2; the fonts come after them.
  std::vector<std::string> extra(n, "/Resources << /Font << /A 1000 0 R >> >>");
  extra[n - 1] = "/Resources << /Font << /A 1000 0 R /B 1001 0 R >> >>";
  auto b = pages(n, "", extra);
  b.obj(1000, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  b.obj(1001,
        "<< /Type /Font /Subtype /TrueType /BaseFont /ABCDEF+Arial /FontDescriptor 1002 0 R >>");
  b.obj(1002, "<< /Type /FontDescriptor /FontFile2 1003 0 R >>");
  b.stream(1003, "", "font");
  return b.bytes();
}

TEST(SummaryLater, FontsReadLaterAreTheWholeSummarysOnes) {
  struct Case {
    const char* what;
    std::string pdf;
    bool deferred;
  };
  auto missing = pages(2, "", {"/Resources << /Font << /A 20 0 R /B 30 0 R >> >>"});
  missing.obj(20, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  const std::vector<Case> cases = {
      {"fonts on every page", fonts_on_pages(40), true},
      {"no fonts", pages(3).bytes(), true},
      // A font that names an object the file lacks: the view's reading fails on it.
      {"a missing font object", missing.bytes(), true},
      {"not a PDF", "nothing here", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const BothWays got = both_ways(structure_fixtures::buffer(c.pdf));
    EXPECT_EQ(got.deferred, c.deferred);
    ASSERT_EQ(got.whole.has_value(), got.later.has_value());
    if (got.whole) {
      EXPECT_EQ(*got.later, *got.whole);
    }
  }
}

TEST(SummaryLater, AStoppedReadingGivesNothing) {
  in::FontsReading reading;
  ASSERT_TRUE(in::inspect(structure_fixtures::buffer(fonts_on_pages(5)), std::nullopt, nullptr,
                          &reading));
  ASSERT_TRUE(reading);
  std::stop_source stop;
  stop.request_stop();
  EXPECT_FALSE(reading(stop.get_token()).has_value());
  // The reading owns what it reads: it can run again, and gives the list.
  auto fonts = reading(std::stop_token());
  ASSERT_TRUE(fonts);
  EXPECT_EQ(fonts->size(), 2u);
}

TEST(SummaryLater, EveryCorpusFileSummarisesAlikeEitherWay) {
  const auto files = folium_testing::corpus_files();
  if (files.empty()) GTEST_SKIP() << "no corpus";
  std::size_t deferred = 0;
  for (const auto& path : files) {
    SCOPED_TRACE(path.filename().string());
    const std::string bytes = folium_testing::read_file(path);
    const BothWays got = both_ways(structure_fixtures::buffer(bytes));
    ASSERT_EQ(got.whole.has_value(), got.later.has_value());
    if (got.whole) {
      EXPECT_EQ(*got.later, *got.whole);
    } else {
      EXPECT_EQ(got.later.error().message(), got.whole.error().message());
    }
    if (got.deferred) ++deferred;
  }
  // Most files of the corpus are plain: their fonts are the part read later.
  EXPECT_GT(deferred, files.size() / 4);
}

}  // namespace
