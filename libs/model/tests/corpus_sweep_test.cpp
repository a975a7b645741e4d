// Every real-world file that opens lists its pages, and each page's contents parse as
// operations within bounds; the page count agrees with qpdf's where qpdf reads the file
// without complaint.

#include <gtest/gtest.h>

#include <iostream>

#include "folium/content/content.hpp"
#include "folium/model/pages.hpp"
#include "folium/testing/tools.hpp"

namespace {

using folium_cos::document::Document;
using folium_cos::object::Object;

// Decoded content streams of a page; each stream is capped so that a bomb in the corpus
// cannot take the sweep's memory.
std::vector<std::vector<std::uint8_t>> contents_of(const Document& doc,
                                                   const folium_model::Page& page) {
  constexpr std::size_t LIMIT = 64 << 20;
  std::vector<std::vector<std::uint8_t>> out;
  const Object* contents = page.dict.get("Contents");
  if (!contents) return out;
  auto add = [&](const Object& item) {
    const auto obj = doc.resolve(item);
    if (const auto* s = obj->as_stream())
      if (auto data = s->decoded_within(LIMIT)) out.push_back(std::move(*data));
  };
  const auto resolved = doc.resolve(*contents);
  if (const auto* arr = resolved->as_array()) {
    for (const Object& item : *arr) add(item);
  } else {
    add(*resolved);
  }
  return out;
}

TEST(CorpusSweep, PagesListAndContentsParse) {
  const auto files = folium_testing::corpus_files();
  if (files.empty()) GTEST_SKIP() << "no corpus";
  const bool have_qpdf = folium_testing::have_tool("qpdf");
  std::size_t opened = 0, page_count = 0, ops = 0, compared = 0;
  for (const auto& path : files) {
    const std::string text = folium_testing::read_file(path);
    auto doc = Document::open(
        folium_cos::bytes::make_buffer(std::vector<std::uint8_t>(text.begin(), text.end())));
    if (!doc) continue;
    ++opened;
    const auto ps = folium_model::pages(*doc);
    page_count += ps.size();
    if (have_qpdf) {
      const auto r = folium_testing::run_tool({"qpdf", "--show-npages", path.string()});
      // Exit 0 only: with warnings qpdf has repaired the file its own way.
      if (r.exit_code == 0 && r.err.empty()) {
        ++compared;
        EXPECT_EQ(std::to_string(ps.size()) + "\n", r.out) << path.filename();
      }
    }
    for (const auto& page : ps) {
      const auto size = page.display_size(*doc);
      EXPECT_TRUE(size.width >= 0 && size.height >= 0) << path.filename();
      (void)page.view_matrix(*doc);
      const auto joined = folium_content::Pieces::join(contents_of(*doc, page));
      const auto parsed = joined.parse();
      ops += parsed.ops.size();
      std::size_t last = 0;
      for (const auto& op : parsed.ops) {
        ASSERT_LE(last, op.range.start) << path.filename();
        ASSERT_LE(op.range.start, op.range.end) << path.filename();
        ASSERT_LE(op.range.end, joined.joined.size()) << path.filename();
        last = op.range.end;
      }
      // Written back, the operations read again as the same number of operations.
      const auto bytes = folium_content::serialize_ops(parsed.ops);
      EXPECT_EQ(folium_content::parse(bytes).ops.size(), parsed.ops.size()) << path.filename();
    }
  }
  std::cout << opened << " of " << files.size() << " files opened, " << page_count << " pages, "
            << ops << " operations, " << compared << " page counts compared with qpdf\n";
  EXPECT_GT(opened, files.size() / 2);
}

}  // namespace
