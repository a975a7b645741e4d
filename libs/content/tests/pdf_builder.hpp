#pragma once
// Builds small PDF files for tests: numbered objects written in order with a correct
// cross-reference table, so outside tools read them without repair.

#include <string>
#include <string_view>
#include <vector>
#include "folium/testing/pdf_writer.hpp"

namespace folium_test_pdf {

class PdfBuilder {
 public:
  // Adds an object body (without "N 0 obj") and gives its number.
  int add(std::string body) {
    bodies_.push_back(std::move(body));
    return static_cast<int>(bodies_.size());
  }
  // Reserves a number now and fills the body later (for objects that refer forward).
  int reserve() { return add(""); }
  void set(int num, std::string body) {
    bodies_[static_cast<std::size_t>(num - 1)] = std::move(body);
  }
  // Adds a stream with the extra dictionary entries `dict` (no Length) and raw `data`.
  int add_stream(std::string_view data, std::string_view dict = {}) {
    return add("<< " + std::string(dict) + " /Length " + std::to_string(data.size()) +
               " >>\nstream\n" + std::string(data) + "\nendstream");
  }

  // The whole file with `root` as the catalog.
  std::string build(int root) const { return folium_testing::write_pdf(bodies_, root); }

 private:
  std::vector<std::string> bodies_;
};

// A one-page document of `width` × `height` points drawing the content streams in
// order (an array of them when there are several), with Helvetica as /F1.
inline std::string page_of_streams(const std::vector<std::string>& contents, int width = 200,
                                   int height = 200) {
  PdfBuilder b;
  const int catalog = b.reserve();
  const int pages = b.reserve();
  const int font = b.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  std::string refs;
  for (const auto& c : contents) refs += std::to_string(b.add_stream(c)) + " 0 R ";
  const std::string value = contents.size() == 1 ? refs : "[" + refs + "]";
  const int page =
      b.add("<< /Type /Page /Parent " + std::to_string(pages) + " 0 R /MediaBox [0 0 " +
            std::to_string(width) + " " + std::to_string(height) + "] /Resources << /Font << /F1 " +
            std::to_string(font) + " 0 R >> >> /Contents " + value + ">>");
  b.set(catalog, "<< /Type /Catalog /Pages " + std::to_string(pages) + " 0 R >>");
  b.set(pages, "<< /Type /Pages /Kids [" + std::to_string(page) + " 0 R] /Count 1 >>");
  return b.build(catalog);
}

inline std::string single_page(std::string_view content, int width = 200, int height = 200) {
  return page_of_streams({std::string(content)}, width, height);
}

}  // namespace folium_test_pdf
