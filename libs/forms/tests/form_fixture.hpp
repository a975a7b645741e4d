#pragma once
// Small form documents for the tests: object bodies numbered from 1, the catalog first.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "folium/cos/document.hpp"
#include "folium/cos/writer.hpp"
#include "folium/forms/forms.hpp"
#include "folium/testing/pdf_writer.hpp"

namespace forms_fixture {

inline folium_cos::document::Document open_pdf(const std::string& pdf) {
  auto buffer = std::make_shared<const folium_cos::bytes::Storage>(
      std::vector<std::uint8_t>(pdf.begin(), pdf.end()));
  auto doc = folium_cos::document::Document::open(buffer);
  EXPECT_TRUE(doc.has_value()) << (doc ? "" : doc.error().message());
  return std::move(*doc);
}

// A one-page document: 1 catalog (with `catalog_extra`), 2 pages, 3 the page whose
// /Annots is `annots`, 4 the AcroForm dictionary with `acroform` entries, then `more`
// objects from 5 on.
inline std::string one_page(const std::string& annots, const std::string& acroform,
                            const std::vector<std::string>& more,
                            const std::string& catalog_extra = "") {
  std::vector<std::string> objects{
      "<< /Type /Catalog /Pages 2 0 R /AcroForm 4 0 R " + catalog_extra + " >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [" + annots + "] >>",
      "<< " + acroform + " >>"};
  objects.insert(objects.end(), more.begin(), more.end());
  return folium_testing::write_pdf(objects);
}

inline const folium_forms::Field* named(const std::vector<folium_forms::Field>& list,
                                        const std::string& name) {
  for (const auto& f : list)
    if (f.name == name) return &f;
  return nullptr;
}

// An object in PDF syntax.
inline std::string written(const folium_cos::object::Object& o) {
  std::vector<std::uint8_t> out;
  folium_cos::writer::serialize(o, out);
  return std::string(out.begin(), out.end());
}

// The entry `key` of object `num` (a stream's dictionary included) in PDF syntax; "" when
// absent.
inline std::string entry(const folium_cos::document::Document& doc, std::uint32_t num,
                         std::string_view key) {
  const auto obj = doc.get(num);
  const auto* d = obj->dict_view();
  if (!d) return "";
  const auto* v = d->get(key);
  return v ? written(*v) : "";
}

}  // namespace forms_fixture
