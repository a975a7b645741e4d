#pragma once
// Recognising the text of a document's pages: the settings of a recognition, and the
// words it places on each page it handles.

#include <array>
#include <cstddef>
#include <expected>
#include <string>
#include <vector>

#include "folium/cos/document.hpp"
#include "folium/ocr/error.hpp"

namespace folium_ocr {

// One recognised word with its placement (user space).
struct PlacedWord {
  std::string text;
  std::array<double, 4> rect{};
  friend bool operator==(const PlacedWord&, const PlacedWord&) = default;
};

// How the pages are read: the language, the rendering resolution, and whether pages
// that already hold text are left alone.
struct OcrOptions {
  std::string language = "en";
  float dpi = 300;
  bool skip_pages_with_text = true;
  friend bool operator==(const OcrOptions&, const OcrOptions&) = default;
};

// The words recognised on one page (0-based), in recognition order.
struct OcrPage {
  std::size_t page = 0;
  std::vector<PlacedWord> words;
  friend bool operator==(const OcrPage&, const OcrPage&) = default;
};

// Recognises the text of the pages (empty: every page); gives one result per page
// handled, in page order. Not built yet: refuses with "text recognition is not built
// yet".
std::expected<std::vector<OcrPage>, OcrError> recognize(const folium_cos::document::Document& store,
                                                        const std::vector<std::size_t>& pages,
                                                        const OcrOptions& options);

}  // namespace folium_ocr
