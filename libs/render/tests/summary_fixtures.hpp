#pragma once
// Helpers of the summary tests: a document of N plain pages with extra objects and
// catalog entries, and its summary through the whole inspection.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "folium/render/inspect/inspect.hpp"
#include "structure_fixtures.hpp"

namespace summary_fixtures {

namespace in = folium_render::inspect;
using structure_fixtures::PdfBuilder;

// Catalog 1, page tree 2, pages 3 .. 3+n-1; page i gets `page_extra[i]` in its dictionary.
inline PdfBuilder pages(std::size_t n, const std::string& catalog_extra = "",
                        const std::vector<std::string>& page_extra = {}) {
  PdfBuilder b;
  std::string kids;
  for (std::size_t i = 0; i < n; ++i) kids += std::to_string(3 + i) + " 0 R ";
  b.obj(1, "<< /Type /Catalog /Pages 2 0 R " + catalog_extra + " >>");
  b.obj(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(n) + " >>");
  for (std::size_t i = 0; i < n; ++i) {
    b.obj(static_cast<std::uint32_t>(3 + i),
          "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] " +
              (i < page_extra.size() ? page_extra[i] : "") + " >>");
  }
  return b;
}

inline std::expected<in::DocInfo, folium_render::OpenError> inspect_bytes(
    const std::string& pdf, const std::optional<std::string>& password = std::nullopt) {
  return in::inspect(structure_fixtures::buffer(pdf), password);
}

// The summary, or a test failure with the error's message.
inline in::DocInfo summary(const std::string& pdf) {
  auto info = inspect_bytes(pdf);
  EXPECT_TRUE(info.has_value()) << (info ? "" : info.error().message());
  return info ? *info : in::DocInfo{};
}

}  // namespace summary_fixtures
