// Outside readers judge changed pictures: qpdf checks the saved files and shows that only the
// changed content stream was replaced; MuPDF draws the picture moved, turned, mirrored and
// gone.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "folium/testing/tools.hpp"
#include "images_fixture.hpp"

namespace {

using folium_edit::images::change_image;
using folium_edit::images::ImageChange;
using folium_edit::images::Matrix;
using folium_edit::images::turn_about_centre;

// A red and blue picture (left, right) at 20 20 100 50 on a white page, after a line in a
// stream of its own.
images_fixture::Document picture_page() {
  // The extra image takes number 5, which makes the line's stream object 6 and the picture's
  // stream object 7. The qpdf test relies on these numbers.
  images_fixture::PageSpec spec{{"0 0 m 0 0 l S", "q 100 0 0 50 20 20 cm /Im0 Do Q"}};
  // The colour argument holds two pixels here, red then blue, and they fill the image's single
  // row.
  spec.extra.push_back(images_fixture::image(2, 1, "FF00000000FF"));
  spec.xobjects = "/Im0 5 0 R";
  return images_fixture::page(spec);
}

struct Raster {
  int width = 0, height = 0;
  std::string data;
  // The colour at a point of the page (72 dpi, y up).
  std::array<int, 3> at(int x, int y) const {
    // PPM rows run from the top down while y points up, hence the flip. On a 200 by 200 raster,
    // (30, 45) is in row 154 and starts at byte (154 * 200 + 30) * 3 = 92490. The point must lie
    // inside the raster.
    const std::size_t i = (static_cast<std::size_t>(height - 1 - y) * width + x) * 3;
    // A plain char may be signed, in which case a full 255 would come out as -1 without the cast.
    return {static_cast<unsigned char>(data[i]), static_cast<unsigned char>(data[i + 1]),
            static_cast<unsigned char>(data[i + 2])};
  }
};

// Saves the PDF, has qpdf check it and mutool render page 1, then reads the PPM. At 72 dpi a pixel
// is one point, so page coordinates index the raster directly. The name becomes the file name, so
// it must differ between cases that share a directory.
Raster drawn(const folium_testing::TempDir& dir, const std::string& name, const std::string& pdf) {
  folium_testing::write_file(dir / (name + ".pdf"), pdf);
  const auto check = folium_testing::run_tool({"qpdf", "--check", (dir / (name + ".pdf")).string()});
  // qpdf also exits with a nonzero code for warnings, so a file that merely needs repair fails
  // here too.
  EXPECT_EQ(check.exit_code, 0) << name << "\n" << check.out << check.err;
  const auto draw = folium_testing::run_tool({"mutool", "draw", "-q", "-r", "72", "-o",
                                              (dir / (name + ".ppm")).string(),
                                              (dir / (name + ".pdf")).string(), "1"});
  EXPECT_EQ(draw.exit_code, 0) << draw.err;
  const std::string ppm = folium_testing::read_file(dir / (name + ".ppm"));
  Raster out;
  std::size_t at = 0;
  std::array<int, 3> header{};
  // "P6", then width, height and the largest value, each after white space.
  at = ppm.find_first_of(" \t\r\n", 0);
  for (int& value : header) {
    at = ppm.find_first_not_of(" \t\r\n", at);
    const std::size_t end = ppm.find_first_of(" \t\r\n", at);
    value = std::stoi(ppm.substr(at, end - at));
    at = end;
  }
  out.width = header[0];
  out.height = header[1];
  // Exactly one white space byte separates the header from the pixels. Skipping more could swallow
  // pixel bytes that happen to have the value of a space or line break.
  out.data = ppm.substr(at + 1);
  // Three bytes a pixel, 120000 for a 200 by 200 page, which also confirms one byte per sample.
  EXPECT_EQ(out.data.size(), static_cast<std::size_t>(out.width) * out.height * 3);
  return out;
}

constexpr std::array<int, 3> kRed{255, 0, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255};

TEST(ImagesJudged, MuPdfDrawsEachChange) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  FOLIUM_REQUIRE_TOOL("mutool");
  const folium_testing::TempDir dir;
  // Must match the cm in picture_page, 100 by 50 at 20 20, because the centre of the turns, (70,
  // 45), is taken from it.
  const folium_edit::images::Rect bounds{20, 20, 120, 70};
  const struct {
    const char* name;
    std::optional<ImageChange> change;
    // Points and the colours expected there. The quarter turn puts the picture at x 45 to 95 and y
    // -5 to 95 with its red left end on top, so (70, 88) is red, (70, 2) is blue and (30, 45) is
    // bare page.
    std::vector<std::pair<std::array<int, 2>, std::array<int, 3>>> points;
  } cases[] = {
      {"unchanged", std::nullopt, {{{30, 45}, kRed}, {{110, 45}, kBlue}, {{150, 150}, kWhite}}},
      {"moved", ImageChange{ImageChange::Transform{Matrix{1, 0, 0, 1, 50, 100}}},
       {{{80, 145}, kRed}, {{160, 145}, kBlue}, {{30, 45}, kWhite}}},
      {"turned", ImageChange{ImageChange::Transform{turn_about_centre(bounds, 1, false, false)}},
       {{{70, 88}, kRed}, {{70, 2}, kBlue}, {{30, 45}, kWhite}}},
      {"flipped", ImageChange{ImageChange::Transform{turn_about_centre(bounds, 0, true, false)}},
       {{{30, 45}, kBlue}, {{110, 45}, kRed}}},
      {"deleted", ImageChange{ImageChange::Delete{}}, {{{30, 45}, kWhite}, {{110, 45}, kWhite}}},
  };
  for (const auto& c : cases) {
    auto doc = picture_page();
    // The case without a change shows that the fixture, the renderer and the raster reader agree
    // before any edit is judged.
    if (c.change) {
      auto done = change_image(doc, 0, 0, *c.change);
      ASSERT_TRUE(done) << c.name << ": " << done.error().message();
    }
    const Raster raster = drawn(dir, c.name, images_fixture::saved(doc));
    // A width of 200 confirms one pixel per point, which the sample points depend on.
    ASSERT_EQ(raster.width, 200) << c.name;
    for (const auto& [point, colour] : c.points)
      EXPECT_EQ(raster.at(point[0], point[1]), colour) << c.name << " at " << point[0] << "," << point[1];
  }
}

// Checks the saved file rather than the document in memory: the page as qpdf reports it must still
// refer to object 6 and no longer to object 7.
TEST(ImagesJudged, QpdfShowsOnlyTheChangedStreamReplaced) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  const folium_testing::TempDir dir;
  auto doc = picture_page();
  ASSERT_TRUE(change_image(doc, 0, 0, {ImageChange::Transform{Matrix{1, 0, 0, 1, 5, 5}}}));
  const std::string path = (dir / "moved.pdf").string();
  folium_testing::write_file(path, images_fixture::saved(doc));
  const auto pages = folium_testing::run_tool({"qpdf", "--json", "--json-key=pages", path});
  ASSERT_EQ(pages.exit_code, 0) << pages.err;
  // The line's stream (6) stays; the picture's stream (7) gave way to a new object.
  EXPECT_NE(pages.out.find("\"6 0 R\""), std::string::npos) << pages.out;
  // The quotes are part of the search text, so a reference such as "17 0 R" does not count as a
  // match.
  EXPECT_EQ(pages.out.find("\"7 0 R\""), std::string::npos) << pages.out;
}

}  // namespace
