#pragma once
// Documents built object by object for the checker's tests: a catalog (1), a page tree (2),
// then pages and whatever else a test adds, numbered in the order added.

#include <string>
#include <vector>

#include "folium/a11y/check.hpp"
#include "folium/cos/document.hpp"
#include "folium/testing/cos_documents.hpp"
#include "folium/testing/pdf_writer.hpp"

namespace check_fixture {

inline std::string stream(const std::string& content, const std::string& extra = "") {
  return folium_testing::stream_object(content, "", " " + extra);
}

struct Pdf {
  std::vector<std::string> objects{"", ""};
  std::vector<int> pages;
  std::string catalog_extra;
  std::string trailer_extra;

  int next() const { return static_cast<int>(objects.size()) + 1; }
  int add(std::string body) {
    objects.push_back(std::move(body));
    return static_cast<int>(objects.size());
  }
  static std::string ref(int n) { return std::to_string(n) + " 0 R"; }
  // A page drawing `content` (no Contents when empty) with `extra` page entries.
  int page(const std::string& content, const std::string& extra = "") {
    std::string entries = extra;
    if (!content.empty()) entries += " /Contents " + ref(add(stream(content)));
    const int p = add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] " + entries + " >>");
    pages.push_back(p);
    return p;
  }
  // A structure tree root with `entries`; the catalog names it and is marked tagged.
  int tag(const std::string& entries = "") {
    const int root = add("<< /Type /StructTreeRoot " + entries + " >>");
    catalog_extra += " /StructTreeRoot " + ref(root) + " /MarkInfo << /Marked true >>";
    return root;
  }
  std::string text() const {
    std::vector<std::string> all = objects;
    all[0] = "<< /Type /Catalog /Pages 2 0 R " + catalog_extra + " >>";
    std::string kids;
    for (int p : pages) kids += ref(p) + " ";
    all[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>";
    return folium_testing::write_pdf(all, 1, trailer_extra);
  }
  folium_cos::document::Document open() const { return folium_testing::open_text(text()); }
};

// The findings of one rule when the whole document is checked with the default options.
inline std::vector<folium_a11y::Finding> found(const Pdf& pdf, folium_a11y::Rule rule) {
  const auto report = folium_a11y::check(pdf.open(), folium_a11y::Options{});
  const auto* r = report.result(rule);
  return r ? r->findings : std::vector<folium_a11y::Finding>{};
}

// Those findings' English messages.
inline std::vector<std::string> said(const Pdf& pdf, folium_a11y::Rule rule) {
  std::vector<std::string> out;
  for (const folium_a11y::Finding& f : found(pdf, rule)) out.push_back(f.message);
  return out;
}

}  // namespace check_fixture
