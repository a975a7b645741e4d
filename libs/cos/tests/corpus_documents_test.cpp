// Every real-world file of the corpus opens or is refused with an error value; for the
// ones that open, every object loads and every stream decodes or fails with its error.

#include <gtest/gtest.h>

#include <folium/cos/document.hpp>
#include <folium/testing/tools.hpp>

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

}  // namespace
