#pragma once
// Small documents with words on their pages, written in full and read back by qpdf and
// pdftotext, for the combine, split and extraction tests.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/fixtures.hpp"
#include "folium/cos/writer.hpp"
#include "folium/testing/pdf_writer.hpp"

namespace folium_organize::test {

// A stream object body holding `data` as written.
inline std::string stream_body(const std::string& data, const std::string& extra = "") {
  return folium_testing::stream_object(data, "", " " + extra);
}

// The object bodies of a document with one page per word: catalog 1 (with
// `catalog_extra`), tree 2, font 3, then page k at 4 + 2k and its content at 5 + 2k.
// `more` are appended from number 4 + 2 * words.size() on.
inline std::vector<std::string> word_objects(const std::vector<std::string>& words,
                                             const std::string& catalog_extra = "",
                                             const std::vector<std::string>& more = {},
                                             const std::string& page_extra = "") {
  std::vector<std::string> objects{"<< /Type /Catalog /Pages 2 0 R " + catalog_extra + " >>"};
  std::string kids;
  for (std::size_t i = 0; i < words.size(); ++i) kids += std::to_string(4 + 2 * i) + " 0 R ";
  objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(words.size()) +
                    " >>");
  objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  for (std::size_t i = 0; i < words.size(); ++i) {
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << "
                      "/F1 3 0 R >> >> /Contents " +
                      std::to_string(5 + 2 * i) + " 0 R " + page_extra + " >>");
    objects.push_back(stream_body("BT /F1 24 Tf 72 700 Td (" + words[i] + ") Tj ET"));
  }
  objects.insert(objects.end(), more.begin(), more.end());
  return objects;
}

inline Document word_doc(const std::vector<std::string>& words, const std::string& catalog_extra = "",
                         const std::vector<std::string>& more = {}) {
  return open_objects(word_objects(words, catalog_extra, more));
}

// The objects with `info_body` appended as the trailer's Info.
inline Document with_info_object(std::vector<std::string> objects, const std::string& info_body) {
  objects.push_back(info_body);
  const std::string text =
      folium_testing::write_pdf(objects, 1, "/Info " + std::to_string(objects.size()) + " 0 R");
  auto doc = Document::open(
      folium_cos::bytes::make_buffer(std::vector<std::uint8_t>(text.begin(), text.end())));
  EXPECT_TRUE(doc);
  return std::move(*doc);
}

// What the outside tools make of a document written in full.
struct Written {
  bool checked = false;
  std::string report;
  nlohmann::json json;
  std::vector<std::string> page_words;  // pdftotext of each page, trimmed

  // Outline titles depth first, two spaces per level, each with its page from 1.
  std::vector<std::string> outline() const {
    std::vector<std::string> out;
    const auto add = [&](const auto& self, const nlohmann::json& items, int depth) -> void {
      for (const auto& item : items) {
        std::string line = std::string(2 * depth, ' ') + item["title"].get<std::string>();
        if (item.contains("destpageposfrom1") && !item["destpageposfrom1"].is_null())
          line += " @" + std::to_string(item["destpageposfrom1"].get<int>());
        out.push_back(line);
        self(self, item["kids"], depth + 1);
      }
    };
    add(add, json["outlines"], 0);
    return out;
  }
  std::vector<std::string> attachments() const {
    std::vector<std::string> out;
    for (const auto& [key, value] : json["attachments"].items()) out.push_back(key);
    return out;
  }
  std::vector<std::string> fields() const {
    std::vector<std::string> out;
    for (const auto& f : json["acroform"]["fields"]) out.push_back(f["fullname"]);
    return out;
  }
};

inline std::string trimmed(std::string text) {
  const auto first = text.find_first_not_of(" \n\f\r\t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \n\f\r\t") - first + 1);
}

inline Written written(const Document& doc) {
  Written out;
  folium_testing::TempDir dir;
  const auto file = write_checked(doc, Writing::Full, dir, "written.pdf");
  if (!file) return out;
  const auto& path = file->path;
  out.checked = file->checked;
  out.report = file->report;
  out.json = folium_testing::qpdf_json(
      path, {"--json-key=pages", "--json-key=outlines", "--json-key=attachments", "--json-key=acroform"},
      folium_testing::QpdfWarnings::Accept);
  EXPECT_TRUE(out.json.is_object());
  if (folium_testing::have_tool("pdftotext")) {
    const std::size_t pages = out.json.is_object() ? out.json["pages"].size() : 0;
    for (std::size_t p = 1; p <= pages; ++p) {
      const auto text = folium_testing::run_tool(
          {"pdftotext", "-q", "-f", std::to_string(p), "-l", std::to_string(p), path.string(), "-"});
      out.page_words.push_back(trimmed(text.out));
    }
  }
  return out;
}

// The document written in full and opened again, as another program would find it.
inline Document reopened(const Document& doc) {
  auto bytes = folium_cos::writer::write_full(doc, {});
  EXPECT_TRUE(bytes);
  auto again = Document::open(folium_cos::bytes::make_buffer(std::move(*bytes)));
  EXPECT_TRUE(again);
  return std::move(*again);
}

}  // namespace folium_organize::test
