// Our pixels judged against mutool's rendering of the same page.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "folium/render/raster/renderer.hpp"
#include "folium/testing/tools.hpp"
#include "mutool_pixels.hpp"
#include "render_pdf_writer.hpp"

namespace {

using namespace folium_render::raster;

std::string sample_page() {
  std::string c;
  c += "BT /F1 14 Tf 16 TL 50 740 Td ";
  for (int i = 0; i < 30; ++i)
    c += "(Line " + std::to_string(i) + ": The quick brown fox jumps over the lazy dog.) ' ";
  c += "ET ";
  c += "0.2 0.4 0.8 rg 350 500 200 120 re f ";
  c += "4 w 0.8 0.1 0.1 RG 360 300 m 540 460 l 540 300 l h S ";
  // The matrix halves everything, so the square lands at (350, 50) with sides of 75. Q undoes the
  // scaling before the image is placed.
  c += "q 0.5 0 0 0.5 0 0 cm 0 0.6 0 rg 700 100 150 150 re f Q ";
  c += "q 120 0 0 90 400 100 cm /Im Do Q ";
  std::string image;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      // Red grows with x and green with y, up to 15 * 16 = 240, so a flipped or transposed image
      // would show up in the comparison.
      image += static_cast<char>(x * 16);
      image += static_cast<char>(y * 16);
      image += static_cast<char>(128);
    }
  render_tests::PdfWriter w;
  const int font =
      w.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  const int im = w.add_stream(
      "/Type /XObject /Subtype /Image /Width 16 /Height 16 /ColorSpace /DeviceRGB "
      "/BitsPerComponent 8",
      image);
  const int contents = w.add_stream("", c);
  return w.finish_one_page(
      contents, "/MediaBox [0 0 612 792] /Resources << /Font << /F1 " + std::to_string(font) +
                    " 0 R >> /XObject << /Im " + std::to_string(im) + " 0 R >> >>");
}

TEST(RasterPixels, AgreeWithMutoolAt150Dpi) {
  FOLIUM_REQUIRE_TOOL("mutool");
  const std::string pdf = sample_page();
  folium_testing::TempDir dir;
  folium_testing::write_file(dir / "page.pdf", pdf);
  const auto pam = render_tests::mutool_draw(dir / "page.pdf", 150);
  ASSERT_TRUE(pam);

  PageRenderer renderer(render_tests::shared_bytes(pdf), {});
  RenderRequest q;
  // PDF units are 1/72 inch, so this matches the 150 dpi given to mutool: 612 x 792 points become
  // 1275 x 1650 pixels.
  q.scale = 150.0F / 72.0F;
  const RenderedPage ours = renderer.render(q);
  ASSERT_FALSE(ours.error);
  const render_tests::PixelAgreement a = render_tests::compare(ours, *pam);
  // The agreement has to cover our whole page, otherwise the percentages below would describe only
  // part of it.
  ASSERT_EQ(a.pixels, ours.pixels.size());
  // The page is not blank, and at least 99 % of the pixels agree within 8 levels.
  EXPECT_GT(a.ours_inked, a.pixels / 20);
  // Multiplying both sides keeps the test in integers. With 2,103,750 pixels, at most 21,037 may
  // differ.
  EXPECT_GE(a.close * 100, a.pixels * 99) << a.close << " of " << a.pixels;
}

}  // namespace
