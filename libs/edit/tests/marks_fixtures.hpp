#pragma once
// Small documents and readers shared by the tests of tagged content, marks and flattening.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "folium/cos/document.hpp"
#include "folium/cos/writer.hpp"
#include "folium/edit/tagged.hpp"
#include "folium/model/pages.hpp"
#include "folium/testing/cos_documents.hpp"

namespace marks_fixtures {

using folium_cos::document::Document;
using folium_cos::object::Object;

// A catalog, a page tree and `pages` letter pages, each drawing "0 0 m" in a stream of its
// own: objects 1, 2, pages at 3, 5, 7 ... and their streams at 4, 6, 8 ...
inline std::vector<std::string> page_objects(int pages, const std::string& page_extra = "") {
  std::vector<std::string> objects{"<< /Type /Catalog /Pages 2 0 R >>"};
  std::string kids;
  for (int i = 0; i < pages; ++i) kids += std::to_string(3 + 2 * i) + " 0 R ";
  objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
  for (int i = 0; i < pages; ++i) {
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents " +
                      std::to_string(4 + 2 * i) + " 0 R " + page_extra + " >>");
    objects.push_back("<< /Length 8 >>\nstream\n0 0 m\nS\n\nendstream");
  }
  return objects;
}

inline Document pages_doc(int pages, const std::string& page_extra = "") {
  return folium_testing::open_objects(page_objects(pages, page_extra));
}

// The decoded data of a content item.
inline std::string data_of(const Document& doc, const Object& item) {
  const auto resolved = doc.resolve(item);
  const auto* s = resolved->as_stream();
  if (!s) return {};
  auto bytes = s->decoded();
  if (!bytes) return {};
  return {bytes->begin(), bytes->end()};
}

inline folium_model::Page page_at(const Document& doc, std::size_t index) {
  return (*folium_model::page_list(doc))[index];
}

// The tags of the page's content list in order, "own" for the page's own streams.
inline std::vector<std::string> tags_of(Document& doc, std::size_t index) {
  std::vector<std::string> out;
  for (const Object& item : folium_edit::contents(doc, page_at(doc, index).reference.num))
    out.push_back(folium_edit::stream_tag(doc, item).value_or("own"));
  return out;
}

// The data of the page's content items tagged `tag`, in order.
inline std::vector<std::string> tagged_data(Document& doc, std::size_t index,
                                            const std::string& tag) {
  std::vector<std::string> out;
  for (const Object& item : folium_edit::contents(doc, page_at(doc, index).reference.num))
    if (folium_edit::stream_tag(doc, item) == tag) out.push_back(data_of(doc, item));
  return out;
}

using folium_testing::saved;

}  // namespace marks_fixtures
