// Real files nobody here made, made smaller with the one-step settings and written out whole:
// wherever qpdf finds nothing wrong with a file, it finds nothing wrong with the smaller copy,
// and the copy keeps every page.

#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <vector>

#include "folium/cos/bytes.hpp"
#include "folium/cos/document.hpp"
#include "folium/cos/writer.hpp"
#include "folium/optimize/optimize.hpp"
#include "folium/testing/tools.hpp"

namespace optimize_corpus_test {
namespace {

using folium_cos::document::Document;

folium_testing::ToolResult qpdf(const std::string& option, const std::filesystem::path& file) {
  return folium_testing::run_tool({"qpdf", option, file.string()});
}

TEST(OptimizeCorpus, SmallerCopiesStayAsSoundAsTheirOriginals) {
  const auto files = folium_testing::corpus_files();
  if (files.empty()) GTEST_SKIP() << "no corpus";
  FOLIUM_REQUIRE_TOOL("qpdf");
  const folium_testing::TempDir dir;
  const auto copy = dir / "smaller.pdf";
  std::size_t judged = 0;
  for (const auto& path : files) {
    // Only files qpdf reads without a warning: a repaired file may be repaired another way.
    if (qpdf("--check", path).exit_code != 0) continue;
    const auto pages = qpdf("--show-npages", path);
    const std::string text = folium_testing::read_file(path);
    auto doc = Document::open(
        folium_cos::bytes::make_buffer(std::vector<std::uint8_t>(text.begin(), text.end())));
    // An encrypted file wants its password first; the program asks for it before this.
    if (!doc) continue;
    const auto run = folium_optimize::optimize_with_progress(
        *doc, folium_optimize::OptimizeSettings::reduce_file_size(),
        [](const auto&) { return true; });
    ASSERT_TRUE(run) << path.filename() << ": " << run.error().message();
    const auto written = folium_cos::writer::write_full(*doc, {});
    ASSERT_TRUE(written) << path.filename() << ": " << written.error().message();
    folium_testing::write_file(
        copy, std::string_view(reinterpret_cast<const char*>(written->data()), written->size()));
    ++judged;
    const auto check = qpdf("--check", copy);
    EXPECT_EQ(check.exit_code, 0) << path.filename() << "\n" << check.out << check.err;
    EXPECT_EQ(qpdf("--show-npages", copy).out, pages.out) << path.filename();
  }
  std::cout << judged << " of " << files.size() << " files made smaller and judged by qpdf\n";
  EXPECT_GT(judged, 0u);
}

}  // namespace
}  // namespace optimize_corpus_test
