// A camera page made into a scan through the session: corners found in user space on
// upright and turned pages; the page drawn at its photo's resolution within the limits;
// each level's picture file; one undo step that restores the photo exactly; refusals,
// failures and a cancelled job leave the document as it was.

#include <gtest/gtest.h>

#include <cmath>
#include <stop_token>

#include "camera_photo.hpp"
#include "folium/engine/camera.hpp"
#include "folium/engine/creating.hpp"
#include "folium/engine/image_codecs.hpp"
#include "helpers.hpp"

namespace camera_session_test {

using namespace folium_engine;
using folium_engine::test::open_ok;
using folium_engine::test::photo;
using folium_engine::test::Quad;
using folium_geom::perspective::Point;
using camera::ScanLevel;

constexpr std::int64_t kNow = 1'700'000'000;

// With the clock fixed, whatever takes its time from the session gets the same value on each run,
// which the byte comparisons of whole files below rely on.
Session fixed_session() {
  Session s = test::test_session();
  s.clock = [] { return kNow; };
  return s;
}

// A one-page PDF of one JPEG picture of `width` × `height` pixels at `dpi`.
std::string photo_pdf(const Session& s, std::uint32_t width, std::uint32_t height, double dpi,
                      const Quad& paper) {
  // The synthetic photo is RGBA, so its alpha is dropped to match the three channels declared
  // here.
  codecs::Raster raster{width, height, 3, test::rgb_of(photo(width, height, paper))};
  auto jpeg = codecs::encode_jpeg(raster, 92, std::nullopt);
  if (!jpeg) {
    // ADD_FAILURE records the failure and lets the function go on to return a value. The fatal
    // ASSERT macros can't be used in a function that returns a string.
    ADD_FAILURE() << jpeg.error().message();
    return {};
  }
  auto pdf = create_from_images(s.new_files(), {{"photo.jpg", std::move(*jpeg)}}, dpi);
  if (!pdf) {
    ADD_FAILURE() << pdf.error().message();
    return {};
  }
  return test::text_of(*pdf);
}

// The paper of the photos below, in its picture's pixels.
const Quad kPaper{{{120, 60}, {660, 90}, {620, 540}, {150, 520}}};

// A picture pixel of a page made at `dpi` as a user-space point.
Point user_of(Point pixel, std::uint32_t height, double dpi) {
  // Picture rows count down from the top while user space counts up from the bottom, so y is
  // flipped. At 144 dpi and height 600, pixel 120, 60 becomes 60, 270 in points.
  return {pixel.x * 72 / dpi, (height - pixel.y) * 72 / dpi};
}

double distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

std::string mutool_png(const std::string& pdf) {
  folium_testing::TempDir dir;
  folium_testing::write_file(dir / "in.pdf", pdf);
  // Page 1 is drawn at 36 dpi. Callers compare the PNG bytes, so two documents count as equal when
  // the page looks the same, even if the files are written differently.
  const auto r = folium_testing::run_tool(
      {"mutool", "draw", "-q", "-r", "36", "-o", (dir / "out.png").string(), (dir / "in.pdf").string(), "1"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  return folium_testing::read_file(dir / "out.png");
}

TEST(CameraSession, CornersComeBackInUserSpaceOnUprightAndTurnedPages) {
  for (const std::int64_t turn : {0, 90, 180, 270}) {
    SCOPED_TRACE("rotated " + std::to_string(turn));
    Session s = fixed_session();
    // 800 × 600 pixels at 144 dpi make a page of 400 × 300 points, which is where the 400 in the
    // tolerance comes from: 1 % of it is 4 points.
    const DocId id = open_ok(s, photo_pdf(s, 800, 600, 144, kPaper));
    if (turn != 0) {
      // Turning the page changes how it is shown but not its user space, so the same corner
      // positions are expected for every turn.
      ASSERT_TRUE(s.apply(id, Edit::RotatePages{{0}, turn}));
    }
    const auto found = camera::detect_corners(s, id, 0);
    ASSERT_TRUE(found);
    // Each of the paper's corners has a found corner on it (1 % of the longer side).
    for (const Point& corner : kPaper) {
      const Point want = user_of(corner, 600, 144);
      // The nearest found corner is taken because on a turned page the list starts at another
      // corner of the sheet. The order is checked on its own further down.
      double nearest = 1e9;
      for (const Point& got : *found) nearest = std::min(nearest, distance(got, want));
      EXPECT_LE(nearest, 0.01 * 400) << want.x << ", " << want.y;
    }
    // As the page is shown, they run top-left, top-right, bottom-right, bottom-left.
    const auto& info = s.get(id)->info.pages[0];
    // The corners are mapped to the page as shown, with the page's width in points as the pixel
    // width. If order_quad() returns them unchanged, they were already in screen order.
    Quad shown{};
    for (std::size_t i = 0; i < 4; ++i)
      shown[i] = camera::user_to_pixel(info, static_cast<std::uint32_t>(info.size[0]), (*found)[i]);
    EXPECT_EQ(folium_geom::perspective::order_quad(shown), shown);
  }
}

TEST(CameraSession, NoCornersForWhatHoldsNoSheet) {
  Session s = fixed_session();
  const DocId blank = open_ok(s, test::simple_pdf(2));
  EXPECT_FALSE(camera::detect_corners(s, blank, 0));
  // The document has pages 0 and 1, so index 2 is just past the end. This and the unknown document
  // give no corners, the same as a blank page.
  EXPECT_FALSE(camera::detect_corners(s, blank, 2));
  EXPECT_FALSE(camera::detect_corners(s, DocId{9999}, 0));
}

TEST(CameraSession, ThePageIsDrawnAtItsPhotosResolutionWithinTheLimits) {
  const auto placed = [](std::uint32_t w, std::uint32_t h, double pw, double ph) {
    auto record = std::make_shared<folium_edit::images::PageImage>();
    record->width = w;
    record->height = h;
    // The matrix stretches the unit square to `pw` × `ph` points, so a picture's resolution in
    // pixels per point is w / pw across and h / ph down.
    record->matrix = {pw, 0, 0, ph, 0, 0};
    PageImage image;
    image.record = record;
    return image;
  };
  const float a4[2] = {595.28F, 841.89F};
  // Scales are pixels per point. 4000 pixels on 800 points give 5, but on 200 points they give 20,
  // which is held to 600 / 72. Of two pictures the sharper counts, and of its two directions the
  // larger: 300 / 100 = 3, not 200 / 100 = 2. A tenth of a pixel per point is raised to 1. For
  // huge pages the limit of 40 million pixels goes below that, down to a floor of 0.01.
  const struct {
    const char* name;
    std::vector<PageImage> images;
    std::array<float, 2> view;
    float scale;
  } cases[] = {
      {"no picture", {}, {612, 792}, 300.0F / 72.0F},
      {"4000 × 3000 on 800 × 600", {placed(4000, 3000, 800, 600)}, {800, 600}, 5.0F},
      {"4000 × 3000 on 200 × 150", {placed(4000, 3000, 200, 150)}, {200, 150}, 600.0F / 72.0F},
      {"the sharpest of two", {placed(100, 100, 100, 100), placed(300, 200, 100, 100)}, {612, 792}, 3.0F},
      {"a form or an empty picture counts not", {placed(0, 100, 1, 1)}, {612, 792}, 300.0F / 72.0F},
      {"below 72 ppi", {placed(10, 10, 100, 100)}, {612, 792}, 1.0F},
      {"A4 at 600 ppi", {placed(5000, 7100, a4[0], a4[1])}, {a4[0], a4[1]}, 600.0F / 72.0F},
      {"60,000 points square", {}, {60000, 60000}, std::sqrt(40e6F / 3.6e9F)},
      {"a million points square", {}, {1e6F, 1e6F}, 0.01F},
  };
  for (const auto& c : cases) {
    const float scale = camera::render_scale(camera::native_resolution(c.images), c.view);
    EXPECT_NEAR(scale, c.scale, 1e-5) << c.name;
    // Above the floor, the drawing stays within the pixel limit.
    if (scale > 0.01F) {
      // The small allowance covers float rounding. The floor itself is left out because the limit
      // can't hold there: a million points at 0.01 is 10,000 pixels a side, or 100 million in all.
      EXPECT_LE(double(c.view[0]) * scale * c.view[1] * scale, camera::MAX_PIXELS * 1.0001)
          << c.name;
    }
  }
  // At the highest resolution A4 comes to about 4961 × 7016 pixels, 34.8 million, so it stays
  // under the pixel limit and is not reduced.
  EXPECT_NEAR(camera::render_scale(600.0F / 72.0F, {a4[0], a4[1]}) * a4[0] * (600.0F / 72.0F) * a4[1], 34.8e6, 0.1e6);
  // The dpi is 72 times the scale, kept between 1 and 1200: 0.01 gives 0.72 and is raised to 1, 20
  // gives 1440 and is lowered to 1200.
  const struct {
    double scale, dpi;
  } dpis[] = {{0.01, 1}, {300.0 / 72, 300}, {5, 360}, {20, 1200}};
  for (const auto& d : dpis) EXPECT_NEAR(camera::page_dpi(d.scale), d.dpi, 1e-9) << d.scale;

  // The same rules through a document's own pictures.
  Session s = fixed_session();
  const DocId sharp = open_ok(s, photo_pdf(s, 400, 300, 360, kPaper), "sharp.pdf");  // 80 × 60 pt
  // 400 pixels at 1200 dpi cover 24 points, about 16.7 pixels per point, so this page meets the
  // upper limit, while the one before has exactly 5.
  const DocId sharper = open_ok(s, photo_pdf(s, 400, 300, 1200, kPaper), "sharper.pdf");
  const DocId blank = open_ok(s, test::simple_pdf(), "blank.pdf");
  // The scale comes from the page and its pictures, so the corners only have to form a valid
  // quadrilateral.
  const Quad any{{{0, 0}, {10, 0}, {10, 10}, {0, 10}}};
  EXPECT_NEAR(camera::camera_job(s, sharp, 0, any, ScanLevel::Colour, 50)->scale, 5.0F, 1e-4);
  EXPECT_NEAR(camera::camera_job(s, sharper, 0, any, ScanLevel::Colour, 50)->scale, 600.0F / 72.0F, 1e-5);
  EXPECT_NEAR(camera::camera_job(s, blank, 0, any, ScanLevel::Colour, 50)->scale, 300.0F / 72.0F, 1e-5);
}

// The user-space corners of the paper of a photo page made at `dpi`.
Quad user_paper(std::uint32_t height, double dpi) {
  Quad out{};
  // The corners stay in the order of kPaper, which the side lengths in the next test depend on.
  for (std::size_t i = 0; i < 4; ++i) out[i] = user_of(kPaper[i], height, dpi);
  return out;
}

TEST(CameraSession, EachLevelGivesItsPictureFileOnANewPageOfTheRightSize) {
  Session s = fixed_session();
  const DocId id = open_ok(s, photo_pdf(s, 800, 600, 144, kPaper));
  const struct {
    ScanLevel level;
    const char* filter;
    const char* space;
  } cases[] = {
      {ScanLevel::Original, "/DCTDecode", "/DeviceRGB"},
      {ScanLevel::Colour, "/DCTDecode", "/DeviceRGB"},
      {ScanLevel::Greyscale, "/DCTDecode", "/DeviceGray"},
      {ScanLevel::BlackAndWhite, "/FlateDecode", "/DeviceGray"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.level));
    // The job is taken from the session first, and enhance() then works from the job alone.
    // Nothing is applied to the document in this loop, so every level starts from the same photo.
    const auto job = camera::camera_job(s, id, 0, user_paper(600, 144), c.level, 50);
    ASSERT_TRUE(job);
    const auto pdf = camera::enhance(*job);
    ASSERT_TRUE(pdf) << pdf.error();
    const std::string text = test::text_of(*pdf);
    EXPECT_NE(text.find(c.filter), std::string::npos);
    EXPECT_NE(text.find(c.space), std::string::npos);
    // Other streams may use /FlateDecode too, so finding it says little about the picture. That no
    // /DCTDecode occurs shows the picture was not stored as a JPEG.
    if (c.level == ScanLevel::BlackAndWhite) {
      EXPECT_EQ(text.find("/DCTDecode"), std::string::npos);
    }
    EXPECT_EQ(test::qpdf_check(text), "");
  }
  // The page drawn at 2 pixels a point (144 dpi) is placed back at 144 dpi: the paper's
  // longer sides in points.
  ASSERT_TRUE(camera::enhance_camera_page_at(s, id, 0, user_paper(600, 144), ScanLevel::Colour, 50));
  const auto& page = s.get(id)->info.pages[0];
  const Quad paper = user_paper(600, 144);
  // Opposite sides differ in length because of the perspective, and the new page takes the longer
  // of each pair: about 270.4 points (top) against 235.2, and 230.5 (left) against 225.9. The
  // tolerance of one point is two pixels at this scale.
  const double top = distance(paper[0], paper[1]), bottom = distance(paper[3], paper[2]);
  const double left = distance(paper[0], paper[3]), right = distance(paper[1], paper[2]);
  EXPECT_NEAR(page.size[0], std::max(top, bottom), 1.0);
  EXPECT_NEAR(page.size[1], std::max(left, right), 1.0);
  EXPECT_EQ(s.get(id)->editor->undo.back().label.text(), "Enhance camera image");
}

TEST(CameraSession, CornersInAnyOrderGiveTheSamePage) {
  Session s = fixed_session();
  const DocId id = open_ok(s, photo_pdf(s, 400, 300, 72, {{{40, 30}, {350, 40}, {340, 260}, {50, 250}}}));
  // These are the photo's paper corners in user space. At 72 dpi one pixel is one point, so only y
  // changes: 300 - 30 = 270.
  const Quad corners{{{40, 270}, {350, 260}, {340, 40}, {50, 50}}};
  const auto first = camera::enhance(*camera::camera_job(s, id, 0, corners, ScanLevel::Greyscale, 70));
  ASSERT_TRUE(first);
  // The first order crosses over itself and the second runs the other way round, so the corners
  // have to be sorted before the page is straightened.
  for (const Quad& order : {Quad{corners[2], corners[0], corners[3], corners[1]},
                            Quad{corners[3], corners[2], corners[1], corners[0]}}) {
    const auto again = camera::enhance(*camera::camera_job(s, id, 0, order, ScanLevel::Greyscale, 70));
    ASSERT_TRUE(again);
    EXPECT_EQ(test::text_of(*again), test::text_of(*first));
  }
}

TEST(CameraSession, UndoRestoresThePhotoPageExactly) {
  Session s = fixed_session();
  const DocId id = open_ok(s, photo_pdf(s, 400, 300, 72, {{{40, 30}, {350, 40}, {340, 260}, {50, 250}}}));
  const auto before = s.save_bytes(id);
  ASSERT_TRUE(before);
  const std::string drawn_before = mutool_png(test::text_of(*before));
  ASSERT_TRUE(camera::enhance_camera_page_at(s, id, 0, {{{40, 270}, {350, 260}, {340, 40}, {50, 50}}},
                                             ScanLevel::BlackAndWhite, 30));
  const auto enhanced = s.save_bytes(id);
  ASSERT_TRUE(enhanced);
  // The enhanced page must look different, which shows that the drawings compared at the end can
  // tell the two apart.
  EXPECT_NE(mutool_png(test::text_of(*enhanced)), drawn_before);
  const auto undone = s.undo(id);
  ASSERT_TRUE(undone);
  // undo() returns the label of the step it took back, and one call is enough to bring the photo
  // back.
  EXPECT_EQ(undone->text(), "Enhance camera image");
  const auto after = s.save_bytes(id);
  ASSERT_TRUE(after);
  EXPECT_EQ(mutool_png(test::text_of(*after)), drawn_before);
}

TEST(CameraSession, RefusalsAndFailuresLeaveTheDocumentAsItWas) {
  Session s = fixed_session();
  const DocId id = open_ok(s, photo_pdf(s, 400, 300, 72, {{{40, 30}, {350, 40}, {340, 260}, {50, 250}}}));
  const auto before = s.save_bytes(id);
  ASSERT_TRUE(before);
  const Quad good{{{40, 270}, {350, 260}, {340, 40}, {50, 50}}};
  // The first three points lie on one line, so together with the fourth they form a triangle. It
  // has an area but is no convex quadrilateral and is refused.
  const Quad in_line{{{0, 0}, {100, 0}, {200, 0}, {50, 50}}};
  const struct {
    const char* name;
    DocId doc;
    std::size_t page;
    Quad corners;
    std::string message;
  } cases[] = {
      {"no such document", DocId{9999}, 0, good, "no such document"},
      {"the page count", id, 1, good, "there is no page 2"},
      {"far past the last page", id, 41, good, "there is no page 42"},
      {"corners on a line", id, 0, in_line, "the four corners must enclose an area (a convex quadrilateral)"},
  };
  for (const auto& c : cases) {
    const auto done = camera::enhance_camera_page_at(s, c.doc, c.page, c.corners, ScanLevel::Colour, 50);
    ASSERT_FALSE(done) << c.name;
    EXPECT_EQ(done.error().message(), c.message) << c.name;
  }
  // A job stopped before it ran makes nothing, and nothing is applied.
  auto job = camera::camera_job(s, id, 0, good, ScanLevel::Colour, 50);
  ASSERT_TRUE(job);
  std::stop_source stop;
  // The stop is requested before enhance() starts, so the outcome doesn't depend on timing.
  stop.request_stop();
  const auto cancelled = camera::enhance(*job, stop.get_token());
  ASSERT_FALSE(cancelled);
  EXPECT_EQ(cancelled.error(), EditError(EditError::Cancelled{}));
  // These two checks cover the refusals in the loop as well as the cancelled job, since all of
  // them ran on this document without an undo step being added.
  EXPECT_TRUE(s.get(id)->editor->undo.empty());
  EXPECT_EQ(test::text_of(*s.save_bytes(id)), test::text_of(*before));

  // A document open for viewing only says why.
  s.get_mut(id)->editor.reset();
  s.get_mut(id)->edit_error = Reason::diagnostic("the file could not be read");
  const auto viewing = camera::enhance_camera_page_at(s, id, 0, good, ScanLevel::Colour, 50);
  ASSERT_FALSE(viewing);
  EXPECT_EQ(viewing.error().message(), "this document can't be edited: the file could not be read");
}

}  // namespace camera_session_test
