#pragma once
// The pages the render benchmarks measure: letter pages full of text in two columns, and
// letter pages of four large images. Every text page has its own content stream (its lines
// name the page); the image pages share one image. And the pages the organizing benchmarks
// combine, split and import: a content stream each and one font set they all share.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "folium/testing/pdf_writer.hpp"

namespace folium_bench {

inline std::string stream(const std::string& dict, const std::string& data) {
  return folium_testing::stream_object(data, dict + " ");
}

// 60 lines of 9 pt text in each of two columns.
inline std::string text_content(std::size_t page) {
  std::string c = "BT /F1 9 Tf 11 TL ";
  for (int col = 0; col < 2; ++col) {
    c += "1 0 0 1 " + std::to_string(40 + col * 280) + " 750 Tm ";
    for (int i = 0; i < 60; ++i)
      c += "(Line " + std::to_string(i) + " of page " + std::to_string(page + 1) +
           ", full of words that wrap in columns.) ' ";
  }
  return c + "ET";
}

// A document of `pages` text pages: objects 1 catalog, 2 page tree, 3 font, then a page and
// its content per page.
inline std::string text_pages(std::size_t pages) {
  std::vector<std::string> objects{
      "<< /Type /Catalog /Pages 2 0 R >>", "",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"};
  std::string kids;
  for (std::size_t p = 0; p < pages; ++p) {
    const std::size_t page_num = objects.size() + 1;
    kids += std::to_string(page_num) + " 0 R ";
    objects.push_back(
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> "
        ">> "
        "/Contents " +
        std::to_string(page_num + 1) + " 0 R >>");
    objects.push_back(stream("", text_content(p)));
  }
  objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>";
  return folium_testing::write_pdf(objects);
}

// A document of `pages` pages, each drawing one 512 × 512 RGB image four times.
inline std::string image_pages(std::size_t pages) {
  std::string pixels;
  pixels.reserve(512 * 512 * 3);
  for (int y = 0; y < 512; ++y)
    for (int x = 0; x < 512; ++x) {
      pixels += static_cast<char>(x / 2);
      pixels += static_cast<char>(y / 2);
      pixels += static_cast<char>((x ^ y) & 0xFF);
    }
  std::string c;
  for (int i = 0; i < 4; ++i)
    c += "q 250 0 0 350 " + std::to_string(40 + (i % 2) * 280) + " " +
         std::to_string(40 + (i / 2) * 370) + " cm /Im Do Q ";
  std::vector<std::string> objects{"<< /Type /Catalog /Pages 2 0 R >>", "",
                                   stream("/Type /XObject /Subtype /Image /Width 512 /Height 512 "
                                          "/ColorSpace /DeviceRGB /BitsPerComponent 8",
                                          pixels),
                                   stream("", c)};
  std::string kids;
  for (std::size_t p = 0; p < pages; ++p) {
    kids += std::to_string(objects.size() + 1) + " 0 R ";
    objects.push_back(
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /XObject << /Im 3 0 R "
        ">> >> "
        "/Contents 4 0 R >>");
  }
  objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>";
  return folium_testing::write_pdf(objects);
}

// A document of `pages` pages sharing one font set (objects 3 to 5: the TrueType font
// `font`, its descriptor and a 2 kB font file), each with its own content stream
// `content(page)`, pages counted from 0.
inline std::string shared_font_pages(std::size_t pages, const std::string& font,
                                     const std::function<std::string(std::size_t)>& content) {
  std::vector<std::string> objects{
      "<< /Type /Catalog /Pages 2 0 R >>", "",
      "<< /Type /Font /Subtype /TrueType /BaseFont /" + font + " /FontDescriptor 4 0 R >>",
      "<< /Type /FontDescriptor /FontName /" + font + " /FontFile2 5 0 R >>",
      "<< /Length 2048 >>\nstream\n" + std::string(2048, 'f') + "\nendstream"};
  std::string kids;
  for (std::size_t i = 0; i < pages; ++i) {
    const std::size_t page = objects.size() + 1;
    kids += std::to_string(page) + " 0 R ";
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents " +
                      std::to_string(page + 1) + " 0 R /Resources << /Font << /F1 3 0 R >> >> >>");
    const std::string text = content(i);
    objects.push_back(folium_testing::stream_object(text));
  }
  objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>";
  return folium_testing::write_pdf(objects);
}

}  // namespace folium_bench
