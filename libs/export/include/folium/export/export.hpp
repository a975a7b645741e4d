#pragma once
// The page model the writers read (text blocks and pictures placed on pages) and the
// writers of the office and web formats.

#include <array>
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "folium/export/error.hpp"

namespace folium_export {

// A run of text placed on a page (points, origin top-left), with its look.
struct Block {
  std::string text;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  double size = 12;
  std::array<double, 3> color{0, 0, 0};
  double angle = 0;
  bool bold = false;
  bool italic = false;
  friend bool operator==(const Block&, const Block&) = default;
};

// A picture placed on a page: its encoded file, the file's extension and its pixel size.
struct Image {
  std::vector<std::uint8_t> data;
  std::string ext;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  double angle = 0;
  friend bool operator==(const Image&, const Image&) = default;
};

// One page: its size in points and what it shows.
struct Page {
  double width = 612;
  double height = 792;
  std::vector<Block> blocks;
  std::vector<Image> images;
  friend bool operator==(const Page&, const Page&) = default;
};

// A whole document to write: its title and pages.
struct Model {
  std::string title;
  std::vector<Page> pages;
  friend bool operator==(const Model&, const Model&) = default;
};

// The model as a Word document. Not built yet: refuses with "exporting to Word is not
// built yet".
std::expected<std::vector<std::uint8_t>, ExportError> docx(const Model& model);
// The model as rich text. Not built yet: refuses with "exporting to RTF is not built
// yet".
std::expected<std::vector<std::uint8_t>, ExportError> rtf(const Model& model);
// The model as one web page. Not built yet: refuses with "exporting to HTML is not built
// yet".
std::expected<std::vector<std::uint8_t>, ExportError> html(const Model& model);

namespace pptx {
// The model as a PowerPoint presentation, a slide a page. Not built yet: refuses with
// "exporting to PowerPoint is not built yet".
std::expected<std::vector<std::uint8_t>, ExportError> pptx(const Model& model);
}  // namespace pptx

}  // namespace folium_export
