// Every real-world file of the corpus opens or is refused with an error value; for the
// ones that open, every object loads and every stream decodes or fails with its error.

#include <gtest/gtest.h>

#include <folium/cos/document.hpp>
#include <folium/testing/tools.hpp>

#include "document_judge.hpp"

#include <iostream>

namespace {

using folium_cos::document::Document;

TEST(DocumentCorpus, EveryFileOpensOrIsRefused) {
  auto files = folium_testing::corpus_files();
  if (files.empty()) GTEST_SKIP() << "no corpus";
  std::size_t opened = 0, refused = 0, repaired = 0, objects = 0, load_errors = 0, streams = 0,
              decode_errors = 0;
  for (const auto& path : files) {
    std::string bytes = folium_testing::read_file(path);
    auto buf = folium_cos::bytes::make_buffer(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    auto doc = Document::open(buf);
    if (!doc) {
      ++refused;
      EXPECT_FALSE(doc.error().message().empty()) << path;
      continue;
    }
    ++opened;
    if (!doc->repairs().empty()) ++repaired;
    for (const auto& item : doc->scan_objects()) {
      ++objects;
      if (item.error) ++load_errors;
      if (const auto* s = item.object->as_stream()) {
        ++streams;
        auto decoded = s->decoded_within(doc->decode_limit);
        if (!decoded) {
          ++decode_errors;
          EXPECT_FALSE(decoded.error().message().empty()) << path;
        }
      }
    }
    // A copy reads the same catalog.
    auto copy = doc->clone();
    EXPECT_EQ(copy.root(), doc->root()) << path;
  }
  std::cout << "[ corpus ] " << files.size() << " files: " << opened << " open (" << repaired
            << " repaired), " << refused << " refused; " << objects << " objects (" << load_errors
            << " failed to load), " << streams << " streams (" << decode_errors
            << " not decodable here)\n";
  EXPECT_GT(opened, 0u);
}

// Files that qpdf checks clean and that open without repairs must list exactly the
// objects qpdf lists.
TEST(DocumentCorpus, SoundFilesListTheObjectsQpdfLists) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  auto files = folium_testing::corpus_files();
  if (files.empty()) GTEST_SKIP() << "no corpus";
  std::size_t compared = 0;
  for (const auto& path : files) {
    std::string bytes = folium_testing::read_file(path);
    auto doc = Document::open(doc_judge::buffer_of(bytes));
    if (!doc || !doc->repairs().empty() || doc->security) continue;
    if (folium_testing::run_tool({"qpdf", "--check", path.string()}).exit_code != 0) continue;
    ++compared;
    EXPECT_EQ(doc->object_numbers(), doc_judge::qpdf_numbers(path)) << path;
  }
  std::cout << "[ corpus ] " << compared << " sound files compared with qpdf\n";
  EXPECT_GT(compared, 0u);
}

}  // namespace
