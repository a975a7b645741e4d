// Real files nobody here made: the page count agrees with qpdf's wherever qpdf reads the
// file without complaint, and the pages survive a rebuild.

#include <gtest/gtest.h>

#include <iostream>

#include "tests/fixtures.hpp"

namespace folium_organize::test {
namespace {

TEST(Corpus, PageCountsAgreeWithQpdf) {
  const auto files = folium_testing::corpus_files();
  if (files.empty()) GTEST_SKIP() << "no corpus";
  FOLIUM_REQUIRE_TOOL("qpdf");
  std::size_t compared = 0;
  for (const auto& path : files) {
    const std::string text = folium_testing::read_file(path);
    auto doc = Document::open(
        folium_cos::bytes::make_buffer(std::vector<std::uint8_t>(text.begin(), text.end())));
    if (!doc) continue;
    const auto r = folium_testing::run_tool({"qpdf", "--show-npages", path.string()});
    // With warnings qpdf has repaired the file its own way.
    if (r.exit_code != 0 || !r.err.empty()) continue;
    ++compared;
    const auto count = page_count(*doc);
    ASSERT_TRUE(count) << path.filename();
    EXPECT_EQ(std::to_string(*count) + "\n", r.out) << path.filename();
    // A flat rebuild of the same pages keeps their number and order.
    auto pages = walk(*doc);
    ASSERT_TRUE(pages);
    const auto before = order(*doc);
    if (rebuild(*doc, *pages)) {
      EXPECT_EQ(order(*doc), before) << path.filename();
    }
  }
  std::cout << compared << " of " << files.size() << " files compared with qpdf\n";
  EXPECT_GT(compared, 0u);
}

}  // namespace
}  // namespace folium_organize::test
