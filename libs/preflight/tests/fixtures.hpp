#pragma once
// Small documents for the PDF/A tests: a catalog (1), a page tree (2), the pages (3 ...)
// and then the extra objects, numbered on from there.

#include <string>
#include <vector>

#include "folium/testing/cos_documents.hpp"

namespace preflight_test {

struct Fixture {
  std::vector<std::string> pages{""};  // each page's extra entries
  std::vector<std::string> objects;    // numbered after the pages
  std::string catalog;                 // extra catalog entries
  std::string trailer;                 // extra trailer entries
  bool binary = true;                  // the header's comment line of binary bytes
};

inline std::string stream(const std::string& dict, const std::string& data) {
  return folium_testing::stream_object(data, dict + " ");
}

// An XMP packet declaring `part` and `conformance` (left out when empty), with a dc:title
// when `title` is given.
inline std::string xmp(const std::string& part, const std::string& conformance,
                       const std::string& title = "") {
  std::string out = "<x:xmpmeta><rdf:RDF><rdf:Description";
  out += "><pdfaid:part>" + part + "</pdfaid:part>";
  if (!conformance.empty()) out += "<pdfaid:conformance>" + conformance + "</pdfaid:conformance>";
  if (!title.empty())
    out += "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">" + title + "</rdf:li></rdf:Alt></dc:title>";
  return out + "</rdf:Description></rdf:RDF></x:xmpmeta>";
}

inline std::string metadata_stream(const std::string& packet) {
  return stream("/Type /Metadata /Subtype /XML", packet);
}

inline std::string pdf(const Fixture& f) {
  std::vector<std::string> objects;
  std::string kids;
  for (std::size_t i = 0; i < f.pages.size(); ++i) kids += std::to_string(3 + i) + " 0 R ";
  objects.push_back("<< /Type /Catalog /Pages 2 0 R " + f.catalog + " >>");
  objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " +
                    std::to_string(f.pages.size()) + " >>");
  for (const std::string& extra : f.pages)
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] " + extra + " >>");
  objects.insert(objects.end(), f.objects.begin(), f.objects.end());
  return folium_testing::write_pdf(objects, 1, f.trailer,
                                   f.binary ? "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n" : "%PDF-1.7\n");
}

inline folium_cos::document::Document open(const Fixture& f) {
  return folium_testing::open_text(pdf(f));
}

}  // namespace preflight_test
