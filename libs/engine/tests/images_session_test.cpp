// Page pictures through the session with the real editing library: the listing, the exact
// hit test, each image command carried out and undone, and the refusals arriving whole.

#include <gtest/gtest.h>

#include <cmath>

#include "folium/engine/edit.hpp"
#include "folium/engine/page_images.hpp"
#include "helpers.hpp"

namespace folium_engine::test {
// Named, not anonymous: the tests are compiled in batches.
namespace images_session {

// A 200 × 200 page drawing a 2 × 1 image (red, blue) at 20 20 100 50, a quarter-turned copy,
// and a form.
std::string pictures_pdf(const std::string& content = "q 100 0 0 50 20 20 cm /Im0 Do Q") {
  const std::string pixels("\xFF\x00\x00\x00\x00\xFF", 6);
  return folium_testing::write_pdf({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources << /XObject << /Im0 4 0 R "
      "/Fm0 6 0 R >> >> /Contents 5 0 R >>",
      "<< /Type /XObject /Subtype /Image /Width 2 /Height 1 /ColorSpace /DeviceRGB "
      "/BitsPerComponent 8 /Length 6 >>\nstream\n" + pixels + "\nendstream",
      folium_testing::stream_object(content),
      "<< /Type /XObject /Subtype /Form /BBox [0 0 10 10] /Length 0 >>\nstream\n\nendstream",
  });
}

bool near(const Rect& a, const Rect& b) {
  for (std::size_t i = 0; i < 4; ++i)
    if (std::fabs(a[i] - b[i]) > 1e-6) return false;
  return true;
}

TEST(ImagesSession, CommandsMoveTurnFlipAndDeleteThePicture) {
  const struct {
    ImageEdit change;
    std::string label;
    Rect placement;  // afterwards; empty: the picture is gone
  } cases[] = {
      {ImageEdit::Move{{40, 40, 240, 140}}, "Move image", {40, 40, 240, 140}},
      {ImageEdit::Rotate{1}, "Rotate image", {45, -5, 95, 95}},
      {ImageEdit::Flip{true}, "Flip image", {20, 20, 120, 70}},
      {ImageEdit::Delete{}, "Delete image", {}},
  };
  for (const auto& c : cases) {
    Session s;
    const DocId id = open_ok(s, pictures_pdf());
    const auto before = page_images(*s.get(id), 0);
    ASSERT_EQ(before.size(), 1U);
    EXPECT_TRUE(near(before[0].placement, {20, 20, 120, 70}));
    EXPECT_TRUE(near(before[0].bbox, {20, 20, 120, 70}));
    auto done = s.apply(id, Edit::EditImage{0, 0, c.change.clone()});
    ASSERT_TRUE(done) << c.label << ": " << done.error().message();
    EXPECT_EQ(s.get(id)->editor->undo.back().label.text(), c.label);
    const auto after = page_images(*s.get(id), 0);
    if (c.placement == Rect{}) {
      EXPECT_TRUE(after.empty());
    } else {
      ASSERT_EQ(after.size(), 1U) << c.label;
      EXPECT_TRUE(near(after[0].placement, c.placement)) << c.label;
    }
    auto undone = s.undo(id);
    ASSERT_TRUE(undone);
    EXPECT_EQ(undone->text(), c.label);
    EXPECT_EQ(page_images(*s.get(id), 0).size(), 1U);
  }
}

TEST(ImagesSession, TurnsAreClockwiseAndFlipsMirror) {
  Session s;
  const DocId id = open_ok(s, pictures_pdf());
  ASSERT_TRUE(s.apply(id, Edit::EditImage{0, 0, ImageEdit::Rotate{1}}));
  // The left (red) end of the picture now lies at the top: unit point (0, 0.5) maps above
  // the centre (70, 45).
  auto images = page_images(*s.get(id), 0);
  ASSERT_EQ(images.size(), 1U);
  ASSERT_TRUE(images[0].record);
  const auto& m = images[0].record->matrix;
  EXPECT_NEAR(m.c * 0.5 + m.e, 70, 1e-6);
  EXPECT_NEAR(m.d * 0.5 + m.f, 95, 1e-6);
  ASSERT_TRUE(s.apply(id, Edit::EditImage{0, 0, ImageEdit::Flip{false}}));
  images = page_images(*s.get(id), 0);
  const auto& flipped = images[0].record->matrix;
  // Mirrored about the visible part, which the page edge cuts at y = 0: its centre is 47.5.
  EXPECT_NEAR(flipped.d * 0.5 + flipped.f, 0, 1e-6);
}

TEST(ImagesSession, HitTestFollowsTheTurnedPicture) {
  Session s;
  // A 45° turned square with corners (100,0), (200,100), (100,200), (0,100).
  const DocId id = open_ok(s, pictures_pdf("q 100 100 -100 100 100 0 cm /Im0 Do Q"));
  const Document& doc = *s.get(id);
  EXPECT_EQ(page_image_at(doc, 0, 100, 100), 0U);
  EXPECT_EQ(page_image_at(doc, 0, 10, 10), std::nullopt);  // in the box, off the picture
}

TEST(ImagesSession, FilesPixelsAndRefusals) {
  Session s;
  const DocId id = open_ok(s, pictures_pdf("q 100 0 0 50 20 20 cm /Im0 Do Q /Fm0 Do"));
  const Document& doc = *s.get(id);
  auto file = page_image_file(doc, 0, 0);
  ASSERT_TRUE(file) << file.error();
  EXPECT_EQ(file->extension, "png");
  auto rgba = page_image_rgba(doc, 0, 0);
  ASSERT_TRUE(rgba) << rgba.error();
  EXPECT_EQ(rgba->width, 2U);
  EXPECT_EQ(rgba->height, 1U);
  EXPECT_EQ(rgba->pixels, (std::vector<std::uint8_t>{255, 0, 0, 255, 0, 0, 255, 255}));
  EXPECT_EQ(page_image_file(doc, 0, 2).error().message(), "page 1 has no image 3");

  const struct {
    Edit edit;
    std::string message;
  } refusals[] = {
      {Edit::EditImage{0, 1, ImageEdit::Replace{"p.png", buffer_of("x")}},
       "grouped Form artwork can be moved, resized, rotated, flipped or deleted; replacing it with "
       "a bitmap is not supported"},
      {Edit::EditImage{0, 5, ImageEdit::Delete{}}, "page 1 has no image 6"},
      {Edit::EditImage{2, 0, ImageEdit::Delete{}}, "page 3 does not exist"},
  };
  const std::string before = text_of(*s.save_bytes(id));
  for (const auto& r : refusals) {
    auto refused = s.apply(id, r.edit.clone());
    ASSERT_FALSE(refused) << r.message;
    EXPECT_EQ(refused.error().message(), r.message);
    EXPECT_EQ(text_of(*s.save_bytes(id)), before);
  }
}

}  // namespace images_session
}  // namespace folium_engine::test
