#pragma once
// One-page documents whose content the tests write: /F1 Courier (every code 0.6 em wide),
// /F2 Helvetica, /F3 a font whose codes A, B, C read as the Hebrew letters alef, bet, gimel.

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "folium/content/content.hpp"
#include "folium/edit/text.hpp"
#include "folium/testing/cos_documents.hpp"

namespace text_fixture {

inline std::string stream(const std::string& dict_extra, const std::string& data) {
  return folium_testing::stream_object(data, "", dict_extra.empty() ? "" : " " + dict_extra);
}

inline const std::string kHebrewMap =
    "/CIDInit /ProcSet findresource begin 12 dict begin begincmap 1 begincodespacerange <00> <FF> "
    "endcodespacerange 3 beginbfchar <41> <05D0> <42> <05D1> <43> <05D2> endbfchar endcmap end end";

// Objects 1 to 7 are the catalog, the page tree, the page and the fonts; `extra` are objects
// 8 on (forms, say), named in the page's /XObject by `xobjects`; the content streams follow.
inline folium_cos::document::Document page(const std::vector<std::string>& streams,
                                           const std::string& xobjects = "",
                                           const std::vector<std::string>& extra = {}) {
  const std::size_t first_stream = 8 + extra.size();
  std::string contents = "[";
  for (std::size_t i = 0; i < streams.size(); ++i) contents += std::to_string(first_stream + i) + " 0 R ";
  contents += "]";
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 4 0 R /F2 5 0 R "
      "/F3 6 0 R >> /XObject << " + xobjects + " >> >> /Contents " + contents + " >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Courier /ToUnicode 7 0 R >>",
      stream("", kHebrewMap),
  };
  for (const auto& e : extra) objects.push_back(e);
  for (const auto& s : streams) objects.push_back(stream("", s));
  return folium_testing::open_objects(objects);
}

// The first page's content, all its streams joined.
inline std::string page_content(const folium_cos::document::Document& doc) {
  const auto page = folium_edit::text::page_dict(doc, 0);
  std::string out;
  for (const auto& [object, bytes] : folium_edit::text::content_streams(doc, page->dict))
    out.append(bytes.begin(), bytes.end());
  return out;
}

// The page's /Font resources.
inline folium_cos::object::Dict fonts(const folium_cos::document::Document& doc) {
  auto p = folium_edit::text::page_dict(doc, 0);
  auto res = doc.dict(*p->dict.get("Resources"));
  return *doc.dict(*res->get("Font"));
}

// The runs the interpreter reports for `content` over the page's fonts.
inline std::vector<folium_edit::text::Shown> runs(const folium_cos::document::Document& doc,
                                                  const std::string& content,
                                                  folium_edit::text::Carry* carry_out = nullptr) {
  const auto parsed = folium_content::parse(content);
  folium_edit::text::FontCache cache;
  folium_edit::text::Carry carry;
  std::vector<folium_edit::text::Shown> out;
  folium_edit::text::interpret(out, doc, parsed.ops, fonts(doc), cache, carry, nullptr, true);
  if (carry_out) *carry_out = std::move(carry);
  return out;
}

// The page's line texts in order.
inline std::vector<std::string> texts(const std::vector<folium_edit::text::TextLine>& lines) {
  std::vector<std::string> out;
  for (const auto& l : lines) out.push_back(l.text);
  return out;
}

}  // namespace text_fixture
