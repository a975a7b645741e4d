#pragma once
// Documents built from object bodies, their page order, and the outside judge's view of
// them once written.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "folium/cos/document.hpp"
#include "folium/cos/writer.hpp"
#include "folium/organize/page_tree.hpp"
#include "folium/testing/cos_documents.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/testing/qpdf_json.hpp"
#include "folium/testing/tools.hpp"

namespace folium_organize::test {

using folium_cos::document::Document;
using namespace folium_cos::object;

using folium_testing::open_objects;

// A catalog (1) with `catalog_extra`, a flat tree (2) with `root_extra` and pages 3 ..
// n + 2, each with `page_extra`.
inline std::vector<std::string> flat_objects(int pages, const std::string& root_extra = "",
                                             const std::string& page_extra = "",
                                             const std::string& catalog_extra = "") {
  std::vector<std::string> objects{"<< /Type /Catalog /Pages 2 0 R " + catalog_extra + " >>"};
  std::string kids;
  for (int i = 0; i < pages; ++i) kids += std::to_string(3 + i) + " 0 R ";
  objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " " +
                    root_extra + " >>");
  for (int i = 0; i < pages; ++i)
    objects.push_back("<< /Type /Page /Parent 2 0 R " + page_extra + " >>");
  return objects;
}

inline Document flat(int pages, const std::string& root_extra = "/MediaBox [0 0 612 792]") {
  return open_objects(flat_objects(pages, root_extra));
}

// The object numbers of the pages in page-tree order.
inline std::vector<std::uint32_t> order(const Document& doc) {
  std::vector<std::uint32_t> out;
  auto pages = walk(doc);
  if (!pages) return out;
  for (const PageEntry& p : *pages) out.push_back(p.reference.num);
  return out;
}

inline Dict dict_at(const Document& doc, std::uint32_t num) {
  const auto object = doc.get(num);
  if (const auto* d = object->as_dict()) return *d;
  return {};
}

// What qpdf makes of the document written as an incremental update: its check report and
// its JSON view of the pages and the outline.
struct Judged {
  bool checked = false;
  std::string report;
  nlohmann::json json;

  // The page objects in order, as qpdf lists them ("3 0 R", ...).
  std::vector<std::string> pages() const {
    std::vector<std::string> out;
    for (const auto& p : json["pages"]) out.push_back(p["object"]);
    return out;
  }
  // The outline titles, depth first, each prefixed by two spaces per level.
  std::vector<std::string> titles() const {
    std::vector<std::string> out;
    const auto add = [&](const auto& self, const nlohmann::json& items, int depth) -> void {
      for (const auto& item : items) {
        out.push_back(std::string(2 * depth, ' ') + item["title"].get<std::string>());
        self(self, item["kids"], depth + 1);
      }
    };
    add(add, json["outlines"], 0);
    return out;
  }
};

// How a document is written out for the judge: as an update of the bytes it was read from,
// or as a new file.
enum class Writing { Update, Full };

// A written file and what `qpdf --check` said of it.
struct CheckedFile {
  std::filesystem::path path;
  bool checked = false;  // qpdf exited cleanly
  std::string report;    // what it printed
};

// `doc` written to `name` in `dir` and checked by qpdf; nothing, failing the test, when it
// cannot be written.
inline std::optional<CheckedFile> write_checked(const Document& doc, Writing writing,
                                                const folium_testing::TempDir& dir,
                                                std::string_view name) {
  auto bytes = writing == Writing::Full ? folium_cos::writer::write_full(doc, {})
                                        : folium_cos::writer::write_incremental(doc, {});
  EXPECT_TRUE(bytes) << bytes.error().message();
  if (!bytes) return std::nullopt;
  CheckedFile out{dir / name};
  folium_testing::write_file(out.path, std::string(bytes->begin(), bytes->end()));
  const auto check = folium_testing::run_tool({"qpdf", "--check", out.path.string()});
  out.checked = check.exit_code == 0;
  out.report = check.out + check.err;
  return out;
}

inline Judged judge(const Document& doc) {
  Judged judged;
  folium_testing::TempDir dir;
  const auto file = write_checked(doc, Writing::Update, dir, "judged.pdf");
  if (!file) return judged;
  judged.checked = file->checked;
  judged.report = file->report;
  // Exit code 3: qpdf read the file with warnings, which the check report names.
  judged.json = folium_testing::qpdf_json(file->path, {"--json-key=pages", "--json-key=outlines"},
                                          folium_testing::QpdfWarnings::Accept);
  EXPECT_TRUE(judged.json.is_object());
  return judged;
}

inline std::string ref_text(std::uint32_t num) { return std::to_string(num) + " 0 R"; }

}  // namespace folium_organize::test
