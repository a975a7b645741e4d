// Listing the pictures a page draws: where each lands, the clipping in force, the refusals of
// hostile content, and the exact hit test.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "images_fixture.hpp"

namespace {

using folium_edit::images::intersection;
using folium_edit::images::page_images;
using folium_edit::images::reading_images;
using folium_edit::images::Rect;
using images_fixture::listed;
using images_fixture::page;
using images_fixture::PageSpec;

TEST(PageImages, PlacementClipAndRecordsOfEachDraw) {
  auto doc = page("q 100 0 0 50 20 30 cm /Im0 Do Q\nq 0 0 0 0 re W n /Im0 Do Q /Im0 Do");
  const auto images = listed(doc);
  ASSERT_EQ(images.size(), 3U);
  const auto& first = images[0];
  EXPECT_EQ(first.bounds, (Rect{20, 30, 120, 80}));
  EXPECT_EQ(first.visible, (Rect{20, 30, 120, 80}));
  EXPECT_EQ(first.clip, (Rect{0, 0, 200, 200}));
  EXPECT_EQ(first.name, "Im0");
  EXPECT_EQ(first.object, (folium_cos::object::ObjRef{4, 0}));
  EXPECT_EQ(first.width, 2U);
  EXPECT_EQ(first.height, 2U);
  EXPECT_FALSE(first.form);
  EXPECT_EQ(first.op, 2U);
  // A clip inside q … Q cuts only what is drawn before its Q.
  EXPECT_FALSE(images[1].visible);
  EXPECT_EQ(images[1].clip, (Rect{0, 0, 0, 0}));
  EXPECT_EQ(images[1].clip_paths.size(), 1U);
  EXPECT_EQ(images[2].clip, (Rect{0, 0, 200, 200}));
  EXPECT_TRUE(images[2].clip_paths.empty());
  EXPECT_EQ(images[2].visible, (Rect{0, 0, 1, 1}));
  EXPECT_NE(images[1].op, images[2].op);
}

TEST(PageImages, StateCarriesAcrossStreamsAndStrayOperatorsAreHarmless) {
  auto doc = page(PageSpec{{"q 50 0 0 50 10 10 cm", "/Im0 Do Q Q Q (Im0) Do /Missing Do 0 0 m h 5 5 6 6 v /Im0 Do"}});
  const auto images = listed(doc);
  ASSERT_EQ(images.size(), 2U);
  EXPECT_EQ(images[0].stream, 1U);
  EXPECT_EQ(images[0].op, 0U);
  EXPECT_EQ(images[0].bounds, (Rect{10, 10, 60, 60}));
  EXPECT_EQ(images[1].bounds, (Rect{0, 0, 1, 1}));
}

TEST(PageImages, MissedClipLeavesNothingVisible) {
  auto doc = page("q 1000 1000 10 10 re W n 100 0 0 100 0 0 cm /Im0 Do Q");
  const auto images = listed(doc);
  ASSERT_EQ(images.size(), 1U);
  EXPECT_FALSE(images[0].visible);
  EXPECT_EQ(images[0].clip, (Rect{0, 0, 0, 0}));
  for (const double p : {0.0, 50.0, 100.0}) EXPECT_FALSE(images[0].contains(p, p));
}

TEST(PageImages, WhatIsNotListed) {
  const std::string form = "/Type /XObject /Subtype /Form ";
  const struct {
    const char* what;
    std::string content;
    std::string extra;
    std::size_t listed;
  } cases[] = {
      {"singular matrix", "q 0 0 0 10 0 0 cm /Im0 Do Q", "", 0},
      {"BBox in the other corner order", "/Fm0 Do", form + "/BBox [100 100 0 0]", 0},
      {"five-number Matrix", "/Fm0 Do", form + "/BBox [0 0 10 10] /Matrix [1 0 0 1 0]", 0},
      {"BBox of three numbers", "/Fm0 Do", form + "/BBox [0 0 10]", 0},
      {"form without Matrix", "/Fm0 Do", form + "/BBox [0 0 10 20]", 1},
      {"not an XObject subtype", "/Fm0 Do", "/Subtype /PS", 0},
  };
  for (const auto& c : cases) {
    PageSpec spec{{c.content}, "/Im0 4 0 R /Fm0 5 0 R", {images_fixture::stream(c.extra, "")}};
    auto doc = page(spec);
    const auto images = listed(doc);
    EXPECT_EQ(images.size(), c.listed) << c.what;
    if (images.size() == 1) {
      EXPECT_TRUE(images[0].form);
      EXPECT_EQ(images[0].bounds, (Rect{0, 0, 10, 20}));
      EXPECT_EQ(images[0].width, 0U);
    }
  }
  auto singular = page("q 0 0 0 10 0 0 cm /Im0 Do Q");
  auto reading = reading_images(singular, 0);
  ASSERT_TRUE(reading);
  EXPECT_EQ(reading->size(), 1U);
}

TEST(PageImages, FormsAreListedWithTheirMatrix) {
  PageSpec spec{{"q 1 0 0 1 10 10 cm /Fm0 Do Q"},
                "/Fm0 5 0 R",
                {images_fixture::stream("/Type /XObject /Subtype /Form /BBox [0 0 10 10] /Matrix [2 0 0 3 5 5]", "")}};
  auto doc = page(spec);
  const auto images = listed(doc);
  ASSERT_EQ(images.size(), 1U);
  EXPECT_EQ(images[0].bounds, (Rect{15, 15, 35, 45}));
  EXPECT_EQ(images[0].ctm, (folium_edit::images::Matrix{1, 0, 0, 1, 10, 10}));
  EXPECT_EQ(images[0].matrix, (folium_edit::images::Matrix{2, 0, 0, 3, 15, 15}));
}

TEST(PageImages, HostileContentFailsWithItsMessage) {
  std::string long_path = "0 0 m\n";
  for (int i = 0; i < 16384; ++i) long_path += "1 1 l\n";
  std::string clips;
  for (int i = 0; i < 257; ++i) clips += "0 0 10 10 re W n\n";
  std::string saves;
  for (int i = 0; i < 4097; ++i) saves += "q\n";
  const std::string budget = "the image clip or graphics state exceeds its complexity budget";
  const std::string coordinates = "the image path contains invalid coordinates";
  const struct {
    std::string content;
    std::string error;
  } cases[] = {
      {long_path + "n", budget},
      {long_path.substr(0, long_path.size() - 6) + "n", ""},
      {clips + "n", budget},
      {saves + "n", budget},
      {"10000000000000.5 0 0 1 0 0 cm", coordinates},
      {"10000000000000 0 0 1 0 0 cm", coordinates},
      {"0 0 m 1000000000000 0 l S", ""},
      {"0 -10000000000000 m", coordinates},
  };
  for (const auto& c : cases) {
    // The page has no XObjects: its content is still tracked and checked.
    auto doc = page(PageSpec{{c.content}, ""});
    auto images = page_images(doc, 0);
    auto reading = reading_images(doc, 0);
    if (c.error.empty()) {
      EXPECT_TRUE(images) << c.content.substr(0, 40);
      EXPECT_TRUE(reading);
    } else {
      ASSERT_FALSE(images) << c.content.substr(0, 40);
      EXPECT_EQ(images.error().message(), c.error);
      ASSERT_FALSE(reading);
      EXPECT_EQ(reading.error().message(), c.error);
    }
  }
  auto missing = page_images(page("/Im0 Do"), 1);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message(), "page 2 does not exist");
}

TEST(PageImages, ContainsFollowsTheImageAndEveryClipPath) {
  // A 45° turned square whose corners are (50,0), (100,50), (50,100), (0,50), under a
  // triangular clip that keeps the half left of x = 50 (nonzero) and a ring clip (even-odd).
  auto doc = page(
      "q 0 0 m 50 0 l 50 200 l 0 200 l h W n 50 50 -50 50 50 0 cm /Im0 Do Q\n"
      "q 0 0 200 200 re 90 90 20 20 re W* n 200 0 0 200 0 0 cm /Im0 Do Q\n"
      "q 10 0 0 10 0 0 cm /Im0 Do Q");
  const auto images = listed(doc);
  ASSERT_EQ(images.size(), 3U);
  const struct {
    std::size_t image;
    double x, y;
    bool inside;
  } cases[] = {
      {0, 25, 50, true},      // inside the turned square and the clip
      {0, 75, 50, false},     // inside the square, cut by the clip
      {0, 10, 10, false},     // in the box, outside the turned square
      {1, 50, 50, true},      // between the ring's edges
      {1, 100, 100, false},   // in the ring's hole
      {2, 10, 10, true},      // the visible box's corner counts
      {2, 0, 5, true},        // its edge too
      {2, 10.000001, 5, false},
      {2, std::nan(""), 5, false},
      {2, 5, std::numeric_limits<double>::infinity(), false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(images[c.image].contains(c.x, c.y), c.inside) << c.image << " " << c.x << "," << c.y;
  // u = 1.0000001: the point lies just outside the image although inside its visible box
  // as rounding would have it.
  auto picture = images[2];
  picture.visible = Rect{0, 0, 20, 20};
  EXPECT_FALSE(picture.contains(10.000001, 5));
  EXPECT_TRUE(picture.contains(10, 5));
}

TEST(PageImages, IntersectionNeedsArea) {
  const double nan = std::nan("");
  EXPECT_EQ(intersection({0, 0, 10, 10}, {5, 5, 20, 20}), (Rect{5, 5, 10, 10}));
  EXPECT_FALSE(intersection({0, 0, 10, 10}, {10, 0, 20, 10}));
  EXPECT_FALSE(intersection({0, 0, 10, 10}, {20, 20, 30, 30}));
  EXPECT_EQ(intersection({nan, 0, 10, 10}, {5, 5, 20, 20}), (Rect{5, 5, 10, 10}));
  EXPECT_FALSE(intersection({0, 0, std::numeric_limits<double>::infinity(), 10}, {0, 0, nan, 10}));
}

TEST(ReadingImages, FormsAreEnteredOnceWithTheirMatrixAndBox) {
  const std::string form_dict =
      "/Type /XObject /Subtype /Form /BBox [0 0 50 50] /Matrix [1 0 0 1 100 100] "
      "/Resources << /XObject << /Im0 4 0 R /Fm0 5 0 R >> >>";
  // The form draws the image, then itself: it is entered once and then declined.
  PageSpec spec{{"/Im0 Do /Fm0 Do"}, "/Im0 4 0 R /Fm0 5 0 R",
                {images_fixture::stream(form_dict, "q 80 0 0 80 0 0 cm /Im0 Do Q /Fm0 Do")}};
  auto doc = page(spec);
  auto reading = reading_images(doc, 0);
  ASSERT_TRUE(reading) << reading.error().message();
  ASSERT_EQ(reading->size(), 2U);
  const auto& nested = (*reading)[1];
  EXPECT_EQ(nested.bounds, (Rect{100, 100, 180, 180}));
  EXPECT_EQ(nested.clip, (Rect{100, 100, 150, 150}));
  EXPECT_EQ(nested.visible, (Rect{100, 100, 150, 150}));
  EXPECT_EQ(nested.stream, 0U);
  EXPECT_EQ(nested.op, 2U);
  EXPECT_EQ(nested.object, (folium_cos::object::ObjRef{4, 0}));
  // The page's own listing names the form as one piece of artwork.
  const auto images = listed(doc);
  ASSERT_EQ(images.size(), 2U);
  EXPECT_TRUE(images[1].form);
}

TEST(ReadingImages, DirectImagesAndBadCoordinatesInForms) {
  const std::string form_dict = "/Type /XObject /Subtype /Form /BBox [0 0 50 50]";
  PageSpec spec{{"/Fm0 Do"}, "/Fm0 5 0 R", {images_fixture::stream(form_dict, "10000000000000 0 0 1 0 0 cm")}};
  auto doc = page(spec);
  auto reading = reading_images(doc, 0);
  ASSERT_FALSE(reading);
  EXPECT_EQ(reading.error().message(), "the image path contains invalid coordinates");
  // A page listing does not enter the form, so its content is not read.
  EXPECT_TRUE(page_images(doc, 0));
}

}  // namespace
