#pragma once
// The long text documents of the whole-process benchmarks: pages of two columns of 60 lines,
// as `bench/make_fixtures.py` writes text200.pdf and text1000.pdf.

#include <string>
#include <vector>

#include "folium/testing/pdf_writer.hpp"

namespace bench_pages {

inline std::string two_columns(int page) {
  std::string out = "BT /F1 9 Tf 11 TL";
  for (const int x : {40, 320}) {
    out += " 1 0 0 1 " + std::to_string(x) + " 750 Tm";
    for (int line = 0; line < 60; ++line)
      out += " (Line " + std::to_string(line) + " of page " + std::to_string(page) +
             ", full of words that wrap in columns.) '";
  }
  return out + " ET";
}

// A document of `pages` such pages in Helvetica.
inline std::string two_column_pdf(int pages) {
  std::vector<std::string> objects{
      "<< /Type /Catalog /Pages 2 0 R >>", "",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"};
  std::string kids;
  for (int i = 0; i < pages; ++i) {
    const int page = 4 + 2 * i;
    kids += std::to_string(page) + " 0 R ";
    objects.push_back(
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font "
        "<< /F1 3 0 R >> >> /Contents " +
        std::to_string(page + 1) + " 0 R >>");
    const std::string text = two_columns(i + 1);
    objects.push_back(folium_testing::stream_object(text));
  }
  objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>";
  return folium_testing::write_pdf(objects);
}

}  // namespace bench_pages
