#pragma once
// The dense page of the text benchmarks: 120 lines of 14 words, each word a text object of
// its own in Courier (about 10,000 operators), as `bench/make_fixtures.py` writes dense.pdf.

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "folium/cos/bytes.hpp"
#include "folium/testing/buffers.hpp"
#include "folium/testing/pdf_writer.hpp"

namespace bench_pages {

inline const std::vector<std::string> kWords = {"alpha", "beta", "gamma", "delta",  "epsilon", "zeta", "eta",
                                         "theta", "iota", "kappa", "lambda", "mu",      "nu",   "xi"};

// A page of `width` × `height` points drawing `content`, its font /F1 Courier.
inline std::string courier_page_pdf(const std::string& content, int width, int height) {
  const std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [4 0 R] /Count 1 >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Courier /Encoding /WinAnsiEncoding >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(width) + " " +
          std::to_string(height) +
          "] /Resources << /Font << /F1 3 0 R >> >> /Contents 5 0 R >>",
      folium_testing::stream_object(content)};
  return folium_testing::write_pdf(objects);
}

inline std::string dense_pdf() {
  std::string content;
  for (int line = 0; line < 120; ++line) {
    double x = 36.0;
    for (const auto& word : kWords) {
      char op[128];
      std::snprintf(op, sizeof op, "BT /F1 6 Tf 0 g %.2f %.2f Td (%s) Tj ET\n", x, 760.0 - 6 * line, word.c_str());
      content += op;
      x += 3.6 * static_cast<double>(word.size() + 1);
    }
  }
  content.pop_back();
  return courier_page_pdf(content, 612, 792);
}

}  // namespace bench_pages
