#pragma once
// Letter pages that draw what they are given with Helvetica as /F1: the small documents that
// tests reading, recognising and printing pages open. Header-only and free of GoogleTest.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "folium/testing/pdf_writer.hpp"

namespace folium_testing {

// One page a content stream (an empty one: a blank page), laid out as the catalog (1), the
// page tree (2), the font (3), then each page and its stream (4 and 5, 6 and 7 ...).
// `page_extras[i]`, where there is one, is written into page i's dictionary; `font_extra`
// into the font's (the default: the encoding of a Windows text).
inline std::string text_pages_pdf(const std::vector<std::string>& contents,
                                  const std::vector<std::string>& page_extras = {},
                                  std::string_view font_extra = " /Encoding /WinAnsiEncoding") {
  std::vector<std::string> objects;
  std::string kids;
  for (std::size_t i = 0; i < contents.size(); ++i) kids += std::to_string(4 + 2 * i) + " 0 R ";
  objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
  objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " +
                    std::to_string(contents.size()) + " >>");
  objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica" + std::string(font_extra) +
                    " >>");
  for (std::size_t i = 0; i < contents.size(); ++i) {
    const std::string extra = i < page_extras.size() ? page_extras[i] : "";
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents " +
                      std::to_string(5 + 2 * i) + " 0 R /Resources << /Font << /F1 3 0 R >> >> " +
                      extra + ">>");
    objects.push_back("<< /Length " + std::to_string(contents[i].size()) + " >>\nstream\n" +
                      contents[i] + "\nendstream");
  }
  return write_pdf(objects, 1);
}

}  // namespace folium_testing
