// Clearing an image's covered samples: which samples a mark covers, the value each gets in
// its colour space, what is refused as "remove", and the masks that go with the image.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "folium/cos/names.hpp"
#include "folium/redact/image.hpp"

namespace {

using folium_content::Matrix;
using folium_content::Rect;
using namespace folium_cos::names;
namespace image = folium_redact::image;

Dict image_dict(std::int64_t w, std::int64_t h, std::string_view space, std::int64_t bits) {
  Dict d;
  d.set("Type", Object::name("XObject"));
  d.set("Subtype", Object::name("Image"));
  d.set("Width", Object(w));
  d.set("Height", Object(h));
  if (!space.empty()) d.set("ColorSpace", Object::name(space));
  d.set("BitsPerComponent", Object(bits));
  return d;
}

Stream flate(Dict d, std::vector<std::uint8_t> samples) { return Stream::flate(std::move(d), samples); }

std::vector<std::uint8_t> samples_of(const image::Outcome& outcome) {
  const auto* r = std::get_if<image::Replacement>(&outcome);
  if (!r) return {};
  return r->image.decoded_within(1 << 20).value_or(std::vector<std::uint8_t>{});
}

// An image drawn one unit per sample from the origin.
Matrix unit_per_sample(double w, double h) { return Matrix{w, 0, 0, h, 0, 0}; }

TEST(ImageClear, CoveredSamplesAreZeroedAndTheRestKept) {
  const Document doc;
  // A DeviceRGB image 4 by 2 of 0xAA bytes; the mark covers its two left columns.
  const std::vector<std::uint8_t> full(4 * 2 * 3, 0xAA);
  const Rect left{0, 0, 2, 2};
  const auto rgb = image::clear(doc, flate(image_dict(4, 2, "DeviceRGB", 8), full),
                                unit_per_sample(4, 2), std::vector<Rect>{left});
  std::vector<std::uint8_t> expected = full;
  for (int row = 0; row < 2; ++row)
    for (int i = 0; i < 6; ++i) expected[row * 12 + i] = 0;
  EXPECT_EQ(samples_of(rgb), expected);
  const auto& dict = std::get<image::Replacement>(rgb).image.dict;
  EXPECT_EQ(dict.name("Filter"), std::optional<std::string_view>("FlateDecode"));
  EXPECT_EQ(dict.integer("Width"), 4);

  // The same picture as a JPEG is removed whole.
  Dict dct = image_dict(4, 2, "DeviceRGB", 8);
  dct.set("Filter", Object::name("DCTDecode"));
  EXPECT_TRUE(std::holds_alternative<image::Remove>(
      image::clear(doc, Stream::from_raw(dct, full), unit_per_sample(4, 2), std::vector<Rect>{left})));

  // CMYK: all four components 0, which shows white.
  const std::vector<std::uint8_t> cmyk(2 * 1 * 4, 0x55);
  EXPECT_EQ(samples_of(image::clear(doc, flate(image_dict(2, 1, "DeviceCMYK", 8), cmyk),
                                    unit_per_sample(2, 1), std::vector<Rect>{{0, 0, 1, 1}})),
            (std::vector<std::uint8_t>{0, 0, 0, 0, 0x55, 0x55, 0x55, 0x55}));
}

TEST(ImageClear, BitsOfOneSampleAndStencils) {
  const Document doc;
  // A 1-bit grey image 10 wide: rows of 2 bytes; pixel 9 of row 0 is bit 0x40 of byte 1.
  const auto one_bit = image::clear(doc, flate(image_dict(10, 2, "DeviceGray", 1), {0xFF, 0xFF, 0xFF, 0xFF}),
                                    unit_per_sample(10, 2), std::vector<Rect>{{9, 1, 10, 2}});
  EXPECT_EQ(samples_of(one_bit), (std::vector<std::uint8_t>{0xFF, 0xBF, 0xFF, 0xFF}));

  struct Row {
    const char* what;
    std::optional<Array> decode;
    std::uint8_t byte;
  } rows[] = {
      {"a stencil without Decode becomes unpainted with 1", std::nullopt, 0x80},
      {"a stencil with Decode [1 0] becomes unpainted with 0", Array{Object(std::int64_t{1}), Object(std::int64_t{0})},
       0x7F},
      {"Decode [1.0 0] counts as 1", Array{Object(1.0), Object(0.0)}, 0x7F},
  };
  for (const auto& row : rows) {
    Dict d;
    d.set("Subtype", Object::name("Image"));
    d.set("Width", Object(std::int64_t{8}));
    d.set("Height", Object(std::int64_t{1}));
    d.set("ImageMask", Object(true));
    if (row.decode) d.set("Decode", Object(*row.decode));
    const std::uint8_t start = row.decode ? 0xFF : 0x00;
    EXPECT_EQ(samples_of(image::clear(doc, flate(d, {start}), unit_per_sample(8, 1),
                                      std::vector<Rect>{{0, 0, 1, 1}})),
              std::vector<std::uint8_t>{row.byte})
        << row.what;
  }
}

TEST(ImageClear, WhereAMarkCoversASample) {
  const Document doc;
  const auto gray = [&](Rect mark) {
    return image::clear(doc, flate(image_dict(4, 1, "DeviceGray", 8), {9, 9, 9, 9}),
                        unit_per_sample(4, 1), std::vector<Rect>{mark});
  };
  // A mark edge through a sample's centre covers it.
  EXPECT_EQ(samples_of(gray({0, 0, 0.5, 1})), (std::vector<std::uint8_t>{0, 9, 9, 9}));
  // A mark grazing the border reaches no centre.
  EXPECT_TRUE(std::holds_alternative<image::Leave>(gray({3.9, 0, 5, 1})));
  EXPECT_TRUE(std::holds_alternative<image::Leave>(
      image::clear(doc, flate(image_dict(4, 1, "DeviceGray", 8), {9, 9, 9, 9}), unit_per_sample(4, 1), {})));
  // An image turned a quarter: each row runs straight up the page, and still its covered
  // samples are found. Its 4 samples of one row stand at x = 0.5 from y = 0 to 4.
  EXPECT_EQ(samples_of(image::clear(doc, flate(image_dict(4, 1, "DeviceGray", 8), {9, 9, 9, 9}),
                                    Matrix{0, 4, -1, 0, 1, 0}, std::vector<Rect>{{0, 0, 1, 2}})),
            (std::vector<std::uint8_t>{0, 0, 9, 9}));
  // Row 0 is the top row: a mark over the upper half clears the first row only.
  EXPECT_EQ(samples_of(image::clear(doc, flate(image_dict(1, 2, "DeviceGray", 8), {7, 7}),
                                    unit_per_sample(1, 2), std::vector<Rect>{{0, 1, 1, 2}})),
            (std::vector<std::uint8_t>{0, 7}));
}

TEST(ImageClear, WhatCannotBeClearedSafelyIsRemoved) {
  Document doc;
  const ObjRef icc = doc.add(Object(flate([] {
    Dict d;
    d.set("N", Object(std::int64_t{3}));
    return d;
  }(), {1, 2, 3})));
  const auto cleared = [&](Dict d, std::vector<std::uint8_t> data) {
    return image::clear(doc, flate(std::move(d), std::move(data)), unit_per_sample(2, 1),
                        std::vector<Rect>{{0, 0, 1, 1}});
  };
  const auto with = [](Dict d, std::string_view key, Object v) {
    d.set(key, std::move(v));
    return d;
  };
  const Dict gray = image_dict(2, 1, "DeviceGray", 8);
  struct Row {
    const char* what;
    Dict dict;
    std::vector<std::uint8_t> data;
    bool removed;
  } rows[] = {
      {"a resource-named colour space", image_dict(2, 1, "CS0", 8), {1, 2}, true},
      {"no colour space", image_dict(2, 1, "", 8), {1, 2}, true},
      {"three bits a component", image_dict(2, 1, "DeviceGray", 3), {1, 2}, true},
      {"too few bytes", gray, {1}, true},
      {"a zero width", with(gray, "Width", Object(std::int64_t{0})), {1, 2}, true},
      {"an ICC profile of three components",
       with(gray, "ColorSpace", Object(Array{Object::name("ICCBased"), Object(icc)})),
       {1, 2, 3, 4, 5, 6}, false},
      {"an indexed space", with(gray, "ColorSpace", Object(Array{Object::name("Indexed")})), {1, 2}, false},
      {"a Width written as 2.0", with(gray, "Width", Object(2.0)), {1, 2}, false},
  };
  for (auto& row : rows)
    EXPECT_EQ(std::holds_alternative<image::Remove>(cleared(row.dict, row.data)), row.removed)
        << row.what;
  // Too many samples: removed without being decoded.
  EXPECT_TRUE(std::holds_alternative<image::Remove>(
      image::clear(doc, Stream::from_raw(image_dict(10000, 10000, "DeviceGray", 8), {}),
                   unit_per_sample(1, 1), std::vector<Rect>{{0, 0, 1, 1}})));
}

// A soft mask often holds the very shape that is covered: it is cleared by the same rule,
// and one that cannot be cleared takes the image with it.
TEST(ImageClear, MasksAreClearedWithTheImage) {
  Document doc;
  const ObjRef smask = doc.add(Object(flate(image_dict(2, 1, "DeviceGray", 8), {200, 200})));
  Dict dct_mask = image_dict(2, 1, "DeviceGray", 8);
  dct_mask.set("Filter", Object::name("DCTDecode"));
  const ObjRef jpeg_mask = doc.add(Object(Stream::from_raw(dct_mask, {1, 2})));

  Dict d = image_dict(2, 1, "DeviceGray", 8);
  d.set("SMask", Object(smask));
  d.set("OPI", Object(Dict{}));
  d.set("Alternates", Object(Array{}));
  const auto outcome = image::clear(doc, flate(d, {5, 5}), unit_per_sample(2, 1),
                                    std::vector<Rect>{{0, 0, 1, 1}});
  const auto* r = std::get_if<image::Replacement>(&outcome);
  ASSERT_TRUE(r);
  ASSERT_TRUE(r->smask);
  EXPECT_EQ(r->smask->decoded_within(64).value(), (std::vector<std::uint8_t>{0, 200}));
  EXPECT_FALSE(r->image.dict.contains("OPI"));
  EXPECT_FALSE(r->image.dict.contains("Alternates"));

  d.set("SMask", Object(jpeg_mask));
  EXPECT_TRUE(std::holds_alternative<image::Remove>(image::clear(
      doc, flate(d, {5, 5}), unit_per_sample(2, 1), std::vector<Rect>{{0, 0, 1, 1}})));

  // An image whose own samples miss the mark still goes through its finer mask.
  const ObjRef fine = doc.add(Object(flate(image_dict(4, 1, "DeviceGray", 8), {1, 1, 1, 1})));
  Dict coarse = image_dict(1, 1, "DeviceGray", 8);
  coarse.set("SMask", Object(fine));
  const auto through_mask = image::clear(doc, flate(coarse, {5}), unit_per_sample(4, 1),
                                         std::vector<Rect>{{0, 0, 1, 1}});
  const auto* m = std::get_if<image::Replacement>(&through_mask);
  ASSERT_TRUE(m);
  ASSERT_TRUE(m->smask);
  EXPECT_EQ(m->smask->decoded_within(64).value(), (std::vector<std::uint8_t>{0, 1, 1, 1}));
  EXPECT_EQ(m->image.decoded_within(64).value(), std::vector<std::uint8_t>{5});
}

}  // namespace
