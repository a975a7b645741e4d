#pragma once
// Small PDF files written by hand for the structure and inspector tests: numbered
// objects, a correct cross-reference table and a trailer, plus openers for both
// structure sources.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "folium/cos/bytes.hpp"
#include "folium/cos/document.hpp"
#include "folium/cos/object.hpp"
#include "folium/render/structure/qpdf_structure.hpp"
#include "folium/render/structure/structure.hpp"

namespace structure_fixtures {

namespace st = folium_render::structure;

// Objects by number, each "N G obj ... endobj", with an xref table that lists them.
class PdfBuilder {
 public:
  PdfBuilder& obj(std::uint32_t num, std::string body, std::uint16_t gen = 0) {
    objects_[num] = {gen, std::move(body)};
    return *this;
  }
  // A stream object: `dict` holds the entries inside << >> without /Length.
  PdfBuilder& stream(std::uint32_t num, const std::string& dict, const std::string& data) {
    return obj(num, "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" +
                        data + "\nendstream");
  }
  // A stream whose data is `plain` compressed with Flate.
  PdfBuilder& flate_stream(std::uint32_t num, const std::string& dict, const std::string& plain) {
    auto s = folium_cos::object::Stream::flate({}, plain);
    return stream(num, dict + " /Filter /FlateDecode", std::string(s.data.view()));
  }
  PdfBuilder& trailer(std::string entries) {
    trailer_ = std::move(entries);
    return *this;
  }

  std::string bytes() const {
    std::string out = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
    std::map<std::uint32_t, std::pair<std::size_t, std::uint16_t>> offsets;
    for (const auto& [num, o] : objects_) {
      offsets[num] = {out.size(), o.first};
      out +=
          std::to_string(num) + " " + std::to_string(o.first) + " obj\n" + o.second + "\nendobj\n";
    }
    std::uint32_t size = objects_.empty() ? 1 : objects_.rbegin()->first + 1;
    std::size_t xref = out.size();
    out += "xref\n0 " + std::to_string(size) + "\n";
    for (std::uint32_t i = 0; i < size; ++i) {
      auto it = offsets.find(i);
      char line[32];
      if (it == offsets.end()) {
        std::snprintf(line, sizeof line, "%010u %05u f \n", 0u, i == 0 ? 65535u : 0u);
      } else {
        std::snprintf(line, sizeof line, "%010zu %05u n \n", it->second.first,
                      static_cast<unsigned>(it->second.second));
      }
      out += line;
    }
    out += "trailer\n<< /Size " + std::to_string(size) + " " + trailer_ + " >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return out;
  }

 private:
  std::map<std::uint32_t, std::pair<std::uint16_t, std::string>> objects_;
  std::string trailer_ = "/Root 1 0 R";
};

inline folium_cos::bytes::Buffer buffer(const std::string& s) {
  return folium_cos::bytes::make_buffer(std::vector<std::uint8_t>(s.begin(), s.end()));
}

// The lazy view over our object layer, or a test failure.
inline std::unique_ptr<st::LazyStructure> lazy(const std::string& pdf) {
  auto doc = folium_cos::document::Document::open(buffer(pdf));
  EXPECT_TRUE(doc.has_value()) << (doc ? "" : doc.error().message());
  if (!doc) return nullptr;
  auto s = st::LazyStructure::create(std::move(*doc));
  EXPECT_TRUE(s.has_value());
  return s ? std::move(*s) : nullptr;
}

// qpdf's reading, or a test failure.
inline std::unique_ptr<st::QpdfStructure> qpdf(const std::string& pdf) {
  auto s = st::QpdfStructure::open(buffer(pdf), std::nullopt);
  EXPECT_TRUE(s.has_value()) << (s ? "" : s.error().message());
  return s ? std::move(*s) : nullptr;
}

// Both sources over the same bytes, for tests that must hold for each.
inline std::vector<std::pair<std::string, std::unique_ptr<st::Structure>>> both(
    const std::string& pdf) {
  std::vector<std::pair<std::string, std::unique_ptr<st::Structure>>> out;
  out.emplace_back("lazy", lazy(pdf));
  out.emplace_back("qpdf", qpdf(pdf));
  return out;
}

// A catalog at 1 and a one-level page tree at 2 over the page objects `pages`.
inline PdfBuilder with_pages(const std::vector<std::uint32_t>& pages,
                             const std::string& catalog_extra = "") {
  PdfBuilder b;
  std::string kids;
  for (auto p : pages) kids += std::to_string(p) + " 0 R ";
  b.obj(1, "<< /Type /Catalog /Pages 2 0 R " + catalog_extra + " >>");
  b.obj(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>");
  for (auto p : pages) b.obj(p, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
  return b;
}

}  // namespace structure_fixtures
