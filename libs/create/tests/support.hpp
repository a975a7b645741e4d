#pragma once
// Helpers of the creation tests: made files written out and judged by outside tools.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "folium/cos/writer.hpp"
#include "folium/create/create.hpp"
#include "folium/testing/tools.hpp"

namespace create_test {

inline std::string written(const folium_create::Document& doc) {
  auto bytes = folium_cos::writer::write_full(doc, {});
  EXPECT_TRUE(bytes.has_value());
  if (!bytes) return {};
  return std::string(bytes->begin(), bytes->end());
}

// Writes the document into `dir` and gives the file's path.
inline std::string saved(const folium_testing::TempDir& dir, const folium_create::Document& doc,
                         const std::string& name = "made.pdf") {
  const auto path = dir.path() / name;
  folium_testing::write_file(path, written(doc));
  return path.string();
}

// The decoded content stream of page `index`.
inline std::string page_content(const folium_create::Document& doc, std::size_t index) {
  const auto root = doc.root();
  const auto pages = doc.get(doc.get(root->num)->as_dict()->reference("Pages")->num);
  const auto& kids = *pages->as_dict()->get("Kids")->as_array();
  const auto page = doc.get(kids.at(index).as_ref()->num);
  const auto contents = page->as_dict()->reference("Contents");
  if (!contents) return {};
  auto data = doc.get(contents->num)->as_stream()->decoded();
  return std::string(data->begin(), data->end());
}

inline std::string sv_bytes(const std::vector<std::uint8_t>& v) { return {v.begin(), v.end()}; }

}  // namespace create_test
