// The first page of every corpus file, at a low resolution, beside mutool's drawing of it: no
// page comes out blank where mutool draws ink, and where both draw, most pixels agree.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "folium/render/raster/renderer.hpp"
#include "folium/testing/tools.hpp"
#include "mutool_pixels.hpp"
#include "render_pdf_writer.hpp"

namespace {

using namespace folium_render::raster;

// Low enough that the whole corpus takes seconds, high enough for text to leave ink.
constexpr int dpi = 36;

TEST(RenderSweep, NoFirstPageIsBlankWhereMutoolDrawsInk) {
  FOLIUM_REQUIRE_TOOL("mutool");
  const auto files = folium_testing::corpus_files();
  if (files.empty()) GTEST_SKIP() << "no corpus";
  std::size_t judged = 0;
  for (const auto& path : files) {
    const auto theirs = render_tests::mutool_draw(path, dpi, 1, 5);
    if (!theirs) continue;  // mutool cannot draw it either (damaged, or needs a password)
    PageRenderer renderer(render_tests::shared_bytes(folium_testing::read_file(path)), {});
    RenderRequest q;
    q.scale = dpi / 72.0F;
    const RenderedPage ours = renderer.render(q, RenderLimits::within(std::chrono::seconds(10)));
    const render_tests::PixelAgreement a =
        ours.error ? render_tests::PixelAgreement{} : render_tests::compare(ours, *theirs);
    // mutool's ink: more than a speck (a stray hairline is not a page's content).
    const std::size_t their_pixels = std::size_t{theirs->width} * theirs->height;
    std::size_t theirs_inked = 0;
    for (std::size_t i = 0; i < their_pixels; ++i) {
      int rgb[3];
      render_tests::mutool_rgb(*theirs, i, rgb);
      theirs_inked += render_tests::inked(rgb) ? 1 : 0;
    }
    if (theirs_inked * 1000 < their_pixels) continue;
    ++judged;
    EXPECT_FALSE(ours.error) << path.filename() << ": " << ours.error.value_or("");
    if (ours.error) continue;
    EXPECT_EQ(a.pixels, their_pixels) << path.filename() << ": the rasters differ in size";
    EXPECT_GT(a.ours_inked, 0U) << path.filename() << ": blank where mutool draws " << theirs_inked
                                << " inked pixels";
    // Both drew the page: a coarse agreement, which a page missing most of its content fails.
    EXPECT_GE(a.close * 10, a.pixels * 8)
        << path.filename() << ": " << a.close << " of " << a.pixels << " pixels agree";
  }
  EXPECT_GT(judged, files.size() / 2);
}

}  // namespace
