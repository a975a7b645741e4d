// A picture under a mark leaves the file even when the page's resources are shared with
// pages that never draw it (as office programs write them): after applying and a save,
// mutool extracts nothing with the original's bytes and pdfimages lists no picture.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "folium/codec/jpeg.hpp"
#include "folium/redact/redact.hpp"
#include "folium/testing/cos_documents.hpp"
#include "folium/testing/tools.hpp"

namespace {

using folium_cos::document::Document;

// A 32 × 32 grey JPEG, a gradient, written by the codec library.
std::string photo_jpeg() {
  std::vector<std::uint8_t> grey(32 * 32);
  for (std::size_t i = 0; i < grey.size(); ++i) grey[i] = static_cast<std::uint8_t>((i * 7) % 251);
  auto jpeg = folium_codec::encode_jpeg(grey, 32, 32, 1, {});
  EXPECT_TRUE(jpeg);
  return jpeg ? std::string(jpeg->begin(), jpeg->end()) : std::string();
}

std::string image_object(const std::string& jpeg) {
  return "<< /Type /XObject /Subtype /Image /Width 32 /Height 32 /ColorSpace /DeviceGray "
         "/BitsPerComponent 8 /Filter /DCTDecode /Length " +
         std::to_string(jpeg.size()) + " >>\nstream\n" + jpeg + "\nendstream";
}

// Three pages sharing resources 4; page 1 draws `drawn` (Im1 or Fm1) over 100..300 × 400..600,
// with a mark over its lower-left corner; page 2 draws only text, page 3 `third`. Fm1 draws
// Im1.
Document shared_pages(const std::string& drawn,
                      const std::string& third = "BT /F1 12 Tf 72 700 Td (Other page) Tj ET") {
  const std::string jpeg = photo_jpeg();
  const std::string text = "BT /F1 12 Tf 72 700 Td (Other page) Tj ET";
  return folium_testing::open_objects({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R 6 0 R 7 0 R] /Count 3 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources 4 0 R /Contents 5 0 R "
      "/Annots [9 0 R] >>",
      "<< /Font << /F1 10 0 R >> /XObject << /Im1 8 0 R /Fm1 11 0 R >> >>",
      folium_testing::stream_object("q 200 0 0 200 100 400 cm /" + drawn + " Do Q"),
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources 4 0 R /Contents 12 0 R >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources 4 0 R /Contents 13 0 R >>",
      image_object(jpeg),
      "<< /Type /Annot /Subtype /Redact /Rect [100 400 150 450] /IC [0 0 0] >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
      "<< /Type /XObject /Subtype /Form /BBox [0 0 1 1] /Resources << /XObject << /Im1 8 0 R >> >> "
      "/Length 16 >>\nstream\nq /Im1 Do Q    \nendstream",
      folium_testing::stream_object(text),
      folium_testing::stream_object(third),
  });
}

TEST(SharedResources, APictureUnderAMarkIsExtractedFromNoPage) {
  FOLIUM_REQUIRE_TOOL("mutool");
  FOLIUM_REQUIRE_TOOL("pdfimages");
  FOLIUM_REQUIRE_TOOL("env");
  const std::string jpeg = photo_jpeg();
  for (const char* drawn : {"Im1", "Fm1"}) {
    SCOPED_TRACE(drawn);
    Document doc = shared_pages(drawn);
    const auto done = folium_redact::apply(doc, std::nullopt);
    ASSERT_TRUE(done) << done.error().message();
    const std::string saved = folium_testing::saved(doc);
    ASSERT_FALSE(saved.empty());

    folium_testing::TempDir dir;
    const auto file = dir / "saved.pdf";
    folium_testing::write_file(file, saved);
    const auto out = dir / "out";
    std::filesystem::create_directory(out);
    const auto extracted =
        folium_testing::run_tool({"env", "-C", out.string(), "mutool", "extract", file.string()});
    ASSERT_EQ(extracted.exit_code, 0) << extracted.err;
    for (const auto& entry : std::filesystem::directory_iterator(out))
      EXPECT_TRUE(folium_testing::read_file(entry.path()) != jpeg) << entry.path();

    const auto listed = folium_testing::run_tool({"pdfimages", "-list", file.string()});
    ASSERT_EQ(listed.exit_code, 0) << listed.err;
    // No page draws the original: page 1 at most its cleared copy (a JPEG again, whose
    // bytes the extraction above found to be new), pages 2 and 3 nothing.
    std::istringstream lines(listed.out);
    std::string line;
    std::getline(lines, line);
    std::getline(lines, line);
    int listed_images = 0;
    while (std::getline(lines, line)) {
      std::istringstream fields(line);
      int page = 0;
      fields >> page;
      EXPECT_EQ(page, 1) << listed.out;
      ++listed_images;
    }
    EXPECT_LE(listed_images, 1) << listed.out;
  }
}

// A page that draws the shared picture itself keeps it: only pages that never draw it lose it.
TEST(SharedResources, APageThatDrawsThePictureKeepsIt) {
  Document doc = shared_pages("Im1", "q 50 0 0 50 300 100 cm /Im1 Do Q");
  ASSERT_TRUE(folium_redact::apply(doc, std::nullopt));
  const std::string saved = folium_testing::saved(doc);
  EXPECT_NE(saved.find(photo_jpeg()), std::string::npos);
}

}  // namespace
