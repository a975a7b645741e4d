// The form data of every real-world XFA form of the corpus: read as a tree, exported, and
// the export imported back into the document, which then exports the same data again.

#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <vector>

#include "folium/cos/bytes.hpp"
#include "folium/cos/document.hpp"
#include "folium/testing/tools.hpp"
#include "folium/xfa/data.hpp"
#include "folium/xfa/packets.hpp"

namespace {

using namespace folium_xfa::data;

TEST(DataCorpus, ExportsImportBackAndExportAlike) {
  const auto files = folium_testing::corpus_files();
  if (files.empty()) GTEST_SKIP() << "no corpus";
  std::size_t forms = 0, with_data = 0, round_trips = 0;
  for (const auto& path : files) {
    const std::string bytes = folium_testing::read_file(path);
    auto doc = folium_cos::document::Document::open(
        folium_cos::bytes::make_buffer(std::vector<std::uint8_t>(bytes.begin(), bytes.end())));
    if (!doc) continue;
    const auto packets = folium_xfa::packets::read_packets(*doc);
    if (!packets || !*packets) continue;
    ++forms;
    if (parse_datasets((*packets)->text)) ++with_data;
    auto first = export_data(*doc, false, "form.pdf");
    if (!first) {
      EXPECT_FALSE(first.error().message().empty()) << path;
      continue;
    }
    auto nodes = parse_data_file(*first, std::nullopt);
    ASSERT_TRUE(nodes) << path << ": " << nodes.error().message();
    auto imported = import_data(*doc, *first, std::nullopt, std::nullopt);
    if (!imported) {
      EXPECT_FALSE(imported.error().message().empty()) << path;
      continue;
    }
    EXPECT_EQ(imported->count, import_count(*nodes)) << path;
    auto second = export_data(*doc, false, "form.pdf");
    ASSERT_TRUE(second) << path;
    auto again = parse_data_file(*second, std::nullopt);
    ASSERT_TRUE(again) << path;
    EXPECT_EQ(*again, *nodes) << path;  // the same data, whatever indentation it lost
    ++round_trips;
  }
  std::cout << "[ corpus ] " << forms << " XFA forms, " << with_data << " with data, "
            << round_trips << " exported, imported and exported again\n";
}

}  // namespace
