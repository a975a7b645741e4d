// The writers not written yet refuse with their typed error and its words.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "folium/export/error.hpp"
#include "folium/export/export.hpp"

namespace {

using folium_export::ExportError;

// The model has a title and a page, so a refusal cannot come from empty input. These calls take a
// whole model, unlike the page-list calls that return the package bytes directly.
TEST(ExportError, WritersNotWrittenYetSayWhich) {
  const folium_export::Model model{"Report", {folium_export::Page{}}};
  const std::vector<std::pair<ExportError, std::string>> cases = {
      {folium_export::docx(model).error(), "exporting to Word is not built yet"},
      {folium_export::pptx::pptx(model).error(), "exporting to PowerPoint is not built yet"},
      {folium_export::rtf(model).error(), "exporting to RTF is not built yet"},
      {folium_export::html(model).error(), "exporting to HTML is not built yet"},
  };
  // The kind is shared by the four rows, so only the message tells which format refused.
  for (const auto& [error, message] : cases) {
    EXPECT_EQ(error.kind, ExportError::Kind::NotBuilt);
    EXPECT_EQ(error.message(), message);
  }
}

}  // namespace
