#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "folium/cos/parser.hpp"
#include "folium/model/pages.hpp"

namespace {

using folium_cos::document::Document;
using namespace folium_cos::object;
using namespace folium_model;

// A page whose dictionary is the given object syntax. Objects 1 and 2 of the empty
// document are its page tree and catalog; the numbers below come after them.
Page page_of(std::string_view dict_syntax) {
  folium_cos::parser::Lexer lx(dict_syntax);
  auto obj = lx.object();
  EXPECT_TRUE(obj && obj->as_dict()) << dict_syntax;
  return Page{ObjRef{99, 0}, obj && obj->as_dict() ? *obj->as_dict() : Dict{}};
}

// A document with object 3 = 100, 4 = [0 0 300 400], 5 = 90.
Document doc_with_numbers() {
  Document doc = Document::new_empty();
  doc.add(Object(100));
  doc.add(Object(folium_cos::object::Array{Object(0), Object(0), Object(300), Object(400)}));
  doc.add(Object(90));
  return doc;
}

TEST(PageGeometry, Rectangles) {
  const Document doc = doc_with_numbers();
  struct Case {
    std::string dict;
    Rect crop;
  };
  const Case cases[] = {
      {"<<>>", {0, 0, 612, 792}},
      {"<< /MediaBox [0 0 200 300] >>", {0, 0, 200, 300}},
      {"<< /MediaBox [612 792 0 0] >>", {0, 0, 612, 792}},
      {"<< /MediaBox [10.5 -20 5 40] >>", {5, -20, 10.5, 40}},
      // Non-numbers are left out: four numbers among five elements are a box.
      {"<< /MediaBox [0 /x 0 100 200] >>", {0, 0, 100, 200}},
      {"<< /MediaBox [0 0 100] >>", {0, 0, 612, 792}},
      {"<< /MediaBox [0 0 100 200 300] >>", {0, 0, 612, 792}},
      {"<< /MediaBox (box) >>", {0, 0, 612, 792}},
      // References are followed, for the array and for its elements.
      {"<< /MediaBox 4 0 R >>", {0, 0, 300, 400}},
      {"<< /MediaBox [0 0 3 0 R 3 0 R] >>", {0, 0, 100, 100}},
      // The crop box is cut to the media box; an empty cut is ignored.
      {"<< /MediaBox [0 0 200 300] /CropBox [50 -10 250 100] >>", {50, 0, 200, 100}},
      {"<< /MediaBox [0 0 200 300] /CropBox [300 300 400 400] >>", {0, 0, 200, 300}},
      {"<< /MediaBox [0 0 200 300] /CropBox [200 0 300 300] >>", {0, 0, 200, 300}},
      {"<< /CropBox [10 20 30 40] >>", {10, 20, 30, 40}},
      {"<< /CropBox [10 20 30] /MediaBox [0 0 50 50] >>", {0, 0, 50, 50}},
  };
  for (const auto& c : cases) EXPECT_EQ(page_of(c.dict).crop(doc), c.crop) << c.dict;

  EXPECT_FALSE(folium_model::rect(doc, nullptr));
  const Object inf(folium_cos::object::Array{
      Object(0), Object(0), Object(std::numeric_limits<double>::infinity()), Object(1)});
  EXPECT_FALSE(folium_model::rect(doc, &inf));
  const Object nan(
      folium_cos::object::Array{Object(0), Object(std::nan("")), Object(1), Object(1)});
  EXPECT_FALSE(folium_model::rect(doc, &nan));
}

TEST(PageGeometry, RotationAndUserUnit) {
  const Document doc = doc_with_numbers();
  const std::pair<std::string, int> rotations[] = {
      {"<<>>", 0},
      {"<< /Rotate 90 >>", 90},
      {"<< /Rotate 450 >>", 90},
      {"<< /Rotate -90 >>", 270},
      {"<< /Rotate -450 >>", 270},
      {"<< /Rotate 100 >>", 90},
      {"<< /Rotate 45 >>", 0},
      {"<< /Rotate 359 >>", 270},
      {"<< /Rotate 90.5 >>", 0},
      {"<< /Rotate 90.0 >>", 90},
      {"<< /Rotate -180.0 >>", 180},
      {"<< /Rotate 5 0 R >>", 90},
      {"<< /Rotate /R90 >>", 0},
      // Saturating at the 64-bit limits: 2^63 - 1 is 7 past a turn, -2^63 is 352.
      {"<< /Rotate 1e300 >>", 0},
      {"<< /Rotate -1e300 >>", 270},
      {"<< /Rotate 9223372036854775807 >>", 0},
  };
  for (const auto& [dict, r] : rotations) EXPECT_EQ(page_of(dict).rotation(doc), r) << dict;

  const std::pair<std::string, double> units[] = {
      {"<<>>", 1},
      {"<< /UserUnit 2 >>", 2},
      {"<< /UserUnit 2.5 >>", 2.5},
      {"<< /UserUnit 0.5 >>", 1},
      {"<< /UserUnit -3 >>", 1},
      {"<< /UserUnit 100000 >>", 75000},
      {"<< /UserUnit 3 0 R >>", 100},
      {"<< /UserUnit (2) >>", 1},
  };
  for (const auto& [dict, u] : units) EXPECT_EQ(page_of(dict).user_unit(doc), u) << dict;
  Page nan_unit = page_of("<<>>");
  nan_unit.dict.set("UserUnit", std::nan(""));
  EXPECT_EQ(nan_unit.user_unit(doc), 1);
}

TEST(PageGeometry, DisplaySize) {
  const Document doc = doc_with_numbers();
  const std::pair<std::string, Size> cases[] = {
      {"<< /MediaBox [0 0 612 792] /Rotate 90 /UserUnit 2 >>", {1584, 1224}},
      {"<< /MediaBox [0 0 612 792] >>", {612, 792}},
      {"<< /MediaBox [0 0 612 792] /Rotate 180 >>", {612, 792}},
      {"<< /MediaBox [0 0 612 792] /Rotate 270 >>", {792, 612}},
      {"<< /MediaBox [0 0 612 792] /CropBox [100 100 200 400] /UserUnit 3 >>", {300, 900}},
  };
  for (const auto& [dict, size] : cases) EXPECT_EQ(page_of(dict).display_size(doc), size) << dict;
}

TEST(PageGeometry, ViewMatrix) {
  const Document doc = doc_with_numbers();
  const Page rotated = page_of("<< /MediaBox [0 0 612 792] /Rotate 90 >>");
  const auto m = rotated.view_matrix(doc);
  EXPECT_EQ(m, (folium_model::Matrix{0, 1, -1, 0, 612, 0}));
  // A point is a rectangle of no size.
  EXPECT_EQ(m.bbox({0, 0, 0, 0}), (Rect{612, 0, 612, 0}));
  EXPECT_EQ(m.bbox({792, 612, 792, 612}), (Rect{0, 792, 0, 792}));

  // For every rotation and user unit the displayed page maps exactly onto the crop box,
  // and the displayed lower-left corner lands on the corner the rotation brings there.
  struct Case {
    int rotate;
    double unit;
    double corner_x, corner_y;  // user-space image of view (0, 0)
  };
  const Case cases[] = {{0, 1, 10, 20}, {90, 1, 110, 20}, {180, 1, 110, 220}, {270, 1, 10, 220},
                        {0, 2, 10, 20}, {90, 2, 110, 20}, {180, 4, 110, 220}, {270, 2, 10, 220}};
  for (const auto& c : cases) {
    Page p = page_of("<< /MediaBox [0 0 500 500] /CropBox [10 20 110 220] >>");
    p.dict.set("Rotate", c.rotate);
    p.dict.set("UserUnit", c.unit);
    const auto vm = p.view_matrix(doc);
    const Size s = p.display_size(doc);
    EXPECT_EQ(vm.bbox({0, 0, s.width, s.height}), (Rect{10, 20, 110, 220}))
        << c.rotate << " " << c.unit;
    EXPECT_EQ(vm.bbox({0, 0, 0, 0}), (Rect{c.corner_x, c.corner_y, c.corner_x, c.corner_y}))
        << c.rotate << " " << c.unit;
    EXPECT_TRUE(vm.invert()) << c.rotate;
  }
}

}  // namespace
