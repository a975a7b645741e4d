#pragma once
// Writes small PDF files for the render and text tests: numbered objects, a page tree and a
// cross-reference table.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "folium/cos/bytes.hpp"
#include "folium/testing/pdf_writer.hpp"

namespace render_tests {

/// One page: its content stream and extra entries of its dictionary.
struct PageSpec {
  std::string content;
  std::string media_box = "[0 0 612 792]";
  /// Further page dictionary entries, e.g. "/Rotate 90 /CropBox [0 0 0 792]".
  std::string extra;
  /// Extra resources inside the resource dictionary (beside the font F1).
  std::string resources;
};

class PdfWriter {
 public:
  /// Adds an object body and gives its number.
  int add(const std::string& body) {
    objects_.push_back(body);
    return static_cast<int>(objects_.size());
  }
  /// Adds a stream with the dictionary entries `dict` (without << >>) and `data`.
  int add_stream(const std::string& dict, const std::string& data) {
    return add("<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
               "\nendstream");
  }
  /// Reserves a number for an object written later with `set`.
  int reserve() { return add("null"); }
  void set(int number, const std::string& body) { objects_[number - 1] = body; }

  /// The file with `root` as the catalog.
  std::string finish(int root) const { return folium_testing::write_pdf(objects_, root); }

  /// The file of one page drawn by the content stream `contents`, its dictionary holding
  /// `entries` before /Contents (its /MediaBox, /Resources, ...) and `after` behind it.
  std::string finish_one_page(int contents, const std::string& entries,
                              const std::string& after = "") {
    const int tree = reserve();
    const int page = add("<< /Type /Page /Parent " + std::to_string(tree) + " 0 R " + entries +
                         " /Contents " + std::to_string(contents) + " 0 R " + after + ">>");
    set(tree, "<< /Type /Pages /Kids [" + std::to_string(page) + " 0 R] /Count 1 >>");
    return finish(add("<< /Type /Catalog /Pages " + std::to_string(tree) + " 0 R >>"));
  }

 private:
  std::vector<std::string> objects_;
};

/// The file of one page in `media_box` that shows `content` with the font object `font` as
/// /F1, the font's objects already added to `w`.
inline std::string one_page_with_font(PdfWriter& w, int font, const std::string& content,
                                      const std::string& media_box) {
  const int contents = w.add_stream("", content);
  return w.finish_one_page(contents, "/MediaBox " + media_box + " /Resources << /Font << /F1 " +
                                         std::to_string(font) + " 0 R >> >>");
}

/// A document of `pages`, each with Helvetica as /F1; `annots` per page are raw annotation
/// dictionaries added to that page.
inline std::string make_pdf(const std::vector<PageSpec>& pages,
                            const std::vector<std::vector<std::string>>& annots = {},
                            PdfWriter* writer_out = nullptr) {
  PdfWriter w;
  const int font =
      w.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  const int tree = w.reserve();
  std::string kids;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    const PageSpec& p = pages[i];
    const int content = w.add_stream("", p.content);
    std::string annot_refs;
    if (i < annots.size()) {
      for (const std::string& a : annots[i]) annot_refs += std::to_string(w.add(a)) + " 0 R ";
    }
    const int page =
        w.add("<< /Type /Page /Parent " + std::to_string(tree) + " 0 R /MediaBox " + p.media_box +
              " /Resources << /Font << /F1 " + std::to_string(font) + " 0 R >> " + p.resources +
              " >> /Contents " + std::to_string(content) + " 0 R " +
              (annot_refs.empty() ? "" : "/Annots [" + annot_refs + "] ") + p.extra + " >>");
    kids += std::to_string(page) + " 0 R ";
  }
  w.set(tree,
        "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>");
  const int root = w.add("<< /Type /Catalog /Pages " + std::to_string(tree) + " 0 R >>");
  (void)writer_out;
  return w.finish(root);
}

/// The bytes of `text` as the shared buffer the renderer takes.
inline folium_cos::bytes::Buffer shared_bytes(const std::string& text) {
  return folium_cos::bytes::make_buffer(std::vector<std::uint8_t>(text.begin(), text.end()));
}

}  // namespace render_tests
