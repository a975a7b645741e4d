// The fonts a page offers the text editor: page fonts with an embedded program, by resource
// name and subset-free name, within the entry and byte bounds; a missing page fails.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "folium/edit/text_fonts.hpp"
#include "folium/fonts/script.hpp"
#include "folium/testing/cos_documents.hpp"
#include "folium/testing/tools.hpp"

namespace text_fonts_test {

std::string font_stream() {
  const auto face = folium_fonts::script::INTER_REGULAR;
  const std::string data(reinterpret_cast<const char*>(face.data()), face.size());
  return "<< /Length " + std::to_string(data.size()) + " /Length1 " + std::to_string(data.size()) +
         " >>\nstream\n" + data + "\nendstream";
}

// /F1 a TrueType subset embedding the program under `base`, /F2 standard Helvetica with none.
folium_cos::document::Document document(const std::string& base = "ABCDEF+Inter-Regular") {
  return folium_testing::open_objects({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F2 6 0 R "
      "/F1 4 0 R >> >> >>",
      "<< /Type /Font /Subtype /TrueType /BaseFont /" + base +
          " /FirstChar 32 /LastChar 126 "
          "/FontDescriptor 5 0 R /Encoding /WinAnsiEncoding >>",
      "<< /Type /FontDescriptor /FontName /" + base + " /Flags 32 /FontFile2 7 0 R >>",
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

// The name the editor shows is the font's own, without a subset tag.
TEST(TextEditorFonts, TheSubsetTagIsLeftOutOfTheName) {
  const struct {
    const char* base;
    const char* shown;
  } rows[] = {
      {"ABCDEF+Foo-Bold", "Foo-Bold"},
      {"Foo-Bold", "Foo-Bold"},
      {"QWERTY+Inter-Regular", "Inter-Regular"},
  };
  for (const auto& r : rows) {
    const auto fonts = folium_edit::text::text_editor_fonts(document(r.base), 0);
    ASSERT_TRUE(fonts) << r.base;
    ASSERT_FALSE(fonts->empty()) << r.base;
    EXPECT_EQ(fonts->front().resource, "F1") << r.base;
    EXPECT_EQ(fonts->front().display_name, r.shown) << r.base;
  }
}

// A font file embedded into a page whose resources are an indirect object: they become a
// direct dictionary holding the new font; a file over 16 MiB or cut short changes nothing.
TEST(RegisterTextFont, EmbedsIntoDirectResources) {
  const std::filesystem::path dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  if (!std::filesystem::exists(dejavu)) GTEST_SKIP() << "DejaVu Sans is not installed";
  const std::string text = folium_testing::read_file(dejavu);
  const std::vector<std::uint8_t> face(text.begin(), text.end());
  auto doc = folium_testing::open_objects({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources 4 0 R >>",
      "<< /Font << /F2 5 0 R >> >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
  });
  const std::vector<std::uint8_t> huge(folium_edit::text::FONT_FILE_LIMIT + 1, 0);
  const auto too_large = folium_edit::text::register_text_font(doc, 0, huge);
  ASSERT_FALSE(too_large);
  EXPECT_EQ(too_large.error().message(), "the font file is larger than 16 MiB");
  const std::vector<std::uint8_t> cut(face.begin(), face.begin() + static_cast<std::ptrdiff_t>(face.size() / 3));
  EXPECT_FALSE(folium_edit::text::register_text_font(doc, 0, cut));
  EXPECT_TRUE(doc.modified_objects().empty());

  const auto name = folium_edit::text::register_text_font(doc, 0, face);
  ASSERT_TRUE(name) << name.error().message();
  const auto page = doc.dict(folium_cos::object::Object(folium_cos::object::ObjRef{3, 0}));
  ASSERT_TRUE(page);
  const auto* resources = page->get("Resources");
  ASSERT_TRUE(resources);
  ASSERT_TRUE(resources->as_dict()) << "the resources stay indirect";
  const auto fonts = doc.dict(*resources->as_dict()->get("Font"));
  ASSERT_TRUE(fonts);
  EXPECT_TRUE(fonts->get("F2"));
  const auto added = doc.dict(*fonts->get(*name));
  ASSERT_TRUE(added);
  EXPECT_EQ(added->name("Subtype"), std::optional<std::string_view>("Type0"));
  EXPECT_FALSE(folium_edit::text::register_text_font(doc, 1, face));
}

}  // namespace text_fonts_test
