// What a document made of picture files is called and how its pages are sized.

#include "folium/ui/shared/image_import.hpp"

#include "folium/create/create.hpp"

namespace folium_ui {

namespace create_ui {

std::optional<double> resolution(const ImageImport& import) {
  switch (import.choice) {
    case ResolutionChoice::ImageResolution: return std::nullopt;
    case ResolutionChoice::OnePointPerPixel: return 72.0;
    case ResolutionChoice::Custom: return import.dpi;
  }
  return std::nullopt;
}

std::string created_name(const std::vector<ImageFile>& files) {
  if (files.size() != 1) return "Images.pdf";
  return folium_create::stem(files.front().first) + ".pdf";
}

}  // namespace create_ui

}  // namespace folium_ui
