// The fonts a page offers the text editor: page fonts with an embedded program, by resource
// name and subset-free name, within the entry and byte bounds; a missing page fails.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "folium/edit/text_fonts.hpp"
#include "folium/fonts/script.hpp"
#include "folium/testing/cos_documents.hpp"

namespace text_fonts_test {

std::string font_stream() {
  const auto face = folium_fonts::script::INTER_REGULAR;
  const std::string data(reinterpret_cast<const char*>(face.data()), face.size());
  return "<< /Length " + std::to_string(data.size()) + " /Length1 " + std::to_string(data.size()) +
         " >>\nstream\n" + data + "\nendstream";
}

// /F1 a TrueType subset embedding the program, /F2 standard Helvetica with none.
folium_cos::document::Document document() {
  return folium_testing::open_objects({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F2 6 0 R "
      "/F1 4 0 R >> >> >>",
      "<< /Type /Font /Subtype /TrueType /BaseFont /ABCDEF+Inter-Regular /FirstChar 32 /LastChar 126 "
      "/FontDescriptor 5 0 R /Encoding /WinAnsiEncoding >>",
      "<< /Type /FontDescriptor /FontName /ABCDEF+Inter-Regular /Flags 32 /FontFile2 7 0 R >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
      font_stream(),
  });
}

TEST(TextEditorFonts, EmbeddedProgramsByResourceAndFaceName) {
  const auto doc = document();
  const auto fonts = folium_edit::text::text_editor_fonts(doc, 0);
  ASSERT_TRUE(fonts);
  ASSERT_FALSE(fonts->empty());
  const auto& first = fonts->front();
  EXPECT_EQ(first.resource, "F1");
  EXPECT_EQ(first.display_name, "Inter-Regular");
  EXPECT_GT(first.data.size(), 1000U);
  // Helvetica embeds nothing; approved faces matching the page font follow it.
  for (std::size_t i = 1; i < fonts->size(); ++i)
    EXPECT_TRUE((*fonts)[i].resource.starts_with("FLApproved")) << (*fonts)[i].resource;
  EXPECT_FALSE(folium_edit::text::text_editor_fonts(doc, 1));
}

}  // namespace text_fonts_test
