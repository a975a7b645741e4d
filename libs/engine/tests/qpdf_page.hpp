#pragma once
// What qpdf reads of one page of a saved file, for the tests that let it judge a save.

#include <cstddef>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "folium/testing/qpdf_json.hpp"
#include "folium/testing/tools.hpp"

namespace folium_engine::test {

struct QpdfPage {
  std::size_t page_count = 0;        // the pages qpdf lists in the file
  std::vector<std::string> annots;   // the object numbers of the page's /Annots, in order
  std::string problem;               // why qpdf could not tell; empty when it could
};

// Page `index` (from 0) of `file` as qpdf lists it.
inline QpdfPage qpdf_page(const std::filesystem::path& file, std::size_t index) {
  QpdfPage out;
  const auto pages = folium_testing::qpdf_json(file, {"--json-key=pages"});
  if (pages.is_null()) {
    out.problem = "qpdf could not list the pages";
    return out;
  }
  const auto listed = pages["pages"];
  out.page_count = listed.size();
  if (index >= listed.size()) {
    out.problem = "qpdf lists " + std::to_string(listed.size()) + " pages";
    return out;
  }
  const std::string ref = listed[index]["object"];
  const auto page = folium_testing::run_tool(
      {"qpdf", "--show-object=" + ref.substr(0, ref.find(' ')), file.string()});
  const auto at = page.out.find("/Annots [ ");
  if (at == std::string::npos) {
    out.problem = page.out;
    return out;
  }
  // "/Annots [ 12 0 R 40 0 R ]": a number, a generation and an R for each.
  const auto begin = at + 10;
  std::istringstream words(page.out.substr(begin, page.out.find(']', begin) - begin));
  std::string number, generation, r;
  while (words >> number >> generation >> r) out.annots.push_back(number);
  return out;
}

// `bytes` saved to a file of their own, page `index` of it as qpdf lists it, and qpdf's text
// of the page's comment `nth` (from 0; empty when the page has fewer).
struct QpdfComment {
  QpdfPage page;
  std::string object;
};

inline QpdfComment qpdf_comment(const std::string& bytes, std::size_t index, std::size_t nth) {
  folium_testing::TempDir dir;
  const auto file = dir / "saved.pdf";
  folium_testing::write_file(file, bytes);
  QpdfComment out{qpdf_page(file, index), {}};
  if (nth < out.page.annots.size())
    out.object =
        folium_testing::run_tool({"qpdf", "--show-object=" + out.page.annots[nth], file.string()})
            .out;
  return out;
}

}  // namespace folium_engine::test
