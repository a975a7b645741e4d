#pragma once
// Small tagged documents: a catalog (1) naming the structure tree root (4), a page tree (2)
// and pages (3, and any more the caller lists by number), then the caller's objects from 4.

#include <cstdint>
#include <string>
#include <vector>

#include "folium/cos/document.hpp"
#include "folium/testing/cos_documents.hpp"
#include "folium/testing/tools.hpp"

namespace a11y_fixture {

// Objects 4 .. from `rest`; page 3 draws `content` (none when empty) with `page_extra`
// entries.
inline std::string tagged_pdf(const std::vector<std::string>& rest,
                              const std::string& page_extra = "",
                              const std::string& kids = "3 0 R", int count = 1) {
  std::vector<std::string> objects{
      "<< /Type /Catalog /Pages 2 0 R /StructTreeRoot 4 0 R /MarkInfo << /Marked true >> >>",
      "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(count) + " >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] " + page_extra + " >>",
  };
  objects.insert(objects.end(), rest.begin(), rest.end());
  return folium_testing::write_pdf(objects);
}

inline folium_cos::document::Document tagged(const std::vector<std::string>& rest,
                                             const std::string& page_extra = "",
                                             const std::string& kids = "3 0 R", int count = 1) {
  return folium_testing::open_text(tagged_pdf(rest, page_extra, kids, count));
}

inline std::string stream(const std::string& content, const std::string& extra = "") {
  return folium_testing::stream_object(content, "", " " + extra);
}

// What `qpdf --show-object=<number>` prints of the saved document, and whether
// `qpdf --check` passes it; empty when qpdf is missing.
struct Judged {
  bool checked = false;
  std::string object;
};
inline Judged judge(const folium_cos::document::Document& doc, const std::string& number,
                    bool decoded = false) {
  if (!folium_testing::have_tool("qpdf")) return {};
  folium_testing::TempDir dir;
  const auto path = (dir / "out.pdf").string();
  folium_testing::write_file(path, folium_testing::saved(doc));
  const auto check = folium_testing::run_tool({"qpdf", "--check", path});
  std::vector<std::string> show{"qpdf", "--show-object=" + number};
  if (decoded) show.push_back("--filtered-stream-data");
  show.push_back(path);
  const auto shown = folium_testing::run_tool(show);
  return {check.exit_code == 0, shown.out};
}

}  // namespace a11y_fixture
