#pragma once
// The pending creation of a PDF from image files and the clipboard's content: what the
// opening of documents hands the "Create PDF from images" dialog and takes back from it.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "folium/ui/forward.hpp"

namespace folium_ui::create_ui {

// One image file: its name (the last component of its path) and its bytes.
using ImageFile = std::pair<std::string, std::vector<std::uint8_t>>;

// How the page size of each picture is found.
enum class ResolutionChoice : std::uint8_t { ImageResolution = 0, OnePointPerPixel = 1, Custom = 2 };

// The image files waiting for the dialog's Create.
struct ImageImport {
  std::vector<ImageFile> files;
  double dpi = 300;
  ResolutionChoice choice = ResolutionChoice::ImageResolution;
};

// The resolution handed to the creation: none, 72 or the custom value.
std::optional<double> resolution(const ImageImport& import);

// What the clipboard gave.
struct ClipContent {
  struct Image {
    std::size_t width = 0;
    std::size_t height = 0;
    std::vector<std::uint8_t> rgba;  // 4 bytes a pixel, rows top to bottom
  };
  struct Text {
    std::string text;
  };
  std::variant<Image, Text> value;
};

// The dialog's button row: which button was clicked in this frame.
struct ImportButtons {
  bool create = false;
  bool cancel = false;
};

// The name of a document made from these files: "{stem}.pdf" for one, "Images.pdf" for more.
std::string created_name(const std::vector<ImageFile>& files);

}  // namespace folium_ui::create_ui
