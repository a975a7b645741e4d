// Picture recognition, header sizes and decoding, over files written by the test itself.

#include "folium/xfa/image.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "picture_files.hpp"

namespace {

using folium_xfa::image::decode;
using folium_xfa::image::header_size;
using folium_xfa::image::ImageKind;
using folium_xfa::image::kind;
using picture_files::Bytes;
using picture_files::Png;

Bytes text_bytes(std::string_view s) { return Bytes(s.begin(), s.end()); }

const std::string kTooLarge = "an image has more than 20 million pixels and is left out";
const std::string kPrefix = "an image could not be decoded and is left out: ";

TEST(XfaImage, KindOfTheFirstBytes) {
  struct Row {
    Bytes bytes;
    std::optional<ImageKind> want;
  };
  const std::vector<Row> rows = {
      {{0xFF}, std::nullopt},
      {{0xFF, 0xD8}, ImageKind::Jpeg},
      {picture_files::png({}), ImageKind::Png},
      {{0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A}, std::nullopt},  // signature cut short
      {text_bytes("GIF87a"), ImageKind::Gif},
      {text_bytes("GIF89a"), ImageKind::Gif},
      {text_bytes("GIF89"), std::nullopt},
      {text_bytes("GIF88a"), std::nullopt},
      {text_bytes("BM...."), std::nullopt},
  };
  for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(kind(rows[i].bytes), rows[i].want) << i;
}

TEST(XfaImage, HeaderSizesOfEachFormat) {
  using Size = std::optional<std::pair<std::uint32_t, std::uint32_t>>;
  Png wide;
  wide.width = 70000;
  wide.height = 10;
  wide.header_only = true;
  Png zero = wide;
  zero.width = 0;
  Bytes png_no_ihdr = picture_files::png({});
  png_no_ihdr[12] = 'X';
  Bytes gif_header = text_bytes("GIF89a");
  gif_header.insert(gif_header.end(), {0x2C, 0x01, 0x90, 0x00});  // 300 x 144
  const std::vector<std::pair<Bytes, Size>> rows = {
      {picture_files::png(wide), Size{{70000, 10}}},
      {picture_files::png(zero), std::nullopt},
      {png_no_ihdr, std::nullopt},
      {gif_header, Size{{300, 144}}},
      {text_bytes("GIF89a\x01"), std::nullopt},
      {picture_files::jpeg(640, 480, 3), Size{{640, 480}}},
      {picture_files::jpeg(0, 480, 3), std::nullopt},
      {text_bytes("plain text"), std::nullopt},
  };
  for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(header_size(rows[i].first), rows[i].second) << i;
}

TEST(XfaImage, JpegHeaderReaderWalksMarkersAndSeesAdobe) {
  auto plain = folium_xfa::pdf::jpeg_info(picture_files::jpeg(17, 9, 1));
  ASSERT_TRUE(plain);
  EXPECT_EQ(*plain, (folium_xfa::pdf::JpegInfo{17, 9, 1, false}));
  auto adobe = folium_xfa::pdf::jpeg_info(picture_files::jpeg(5, 6, 4, true));
  ASSERT_TRUE(adobe);
  EXPECT_EQ(*adobe, (folium_xfa::pdf::JpegInfo{5, 6, 4, true}));
  // Fill bytes and a lone restart marker before the frame are stepped over.
  Bytes filled{0xFF, 0xD8, 0xFF, 0xFF, 0xFF, 0xD0, 0x00};
  const Bytes rest = picture_files::jpeg(3, 2, 3);
  filled.insert(filled.end(), rest.begin() + 2, rest.end());
  EXPECT_EQ(folium_xfa::pdf::jpeg_info(filled), (folium_xfa::pdf::JpegInfo{3, 2, 3, false}));
  // A file that ends before any frame header, or of endless zero bytes, gives none.
  EXPECT_FALSE(folium_xfa::pdf::jpeg_info(Bytes{0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10}));
  Bytes zeros(50000, 0);
  zeros[0] = 0xFF;
  zeros[1] = 0xD8;
  EXPECT_FALSE(folium_xfa::pdf::jpeg_info(zeros));
}

TEST(XfaImage, DecodesPngOfEveryColourType) {
  Png gray;
  gray.rows = {0x80};
  auto g = decode(picture_files::png(gray));
  ASSERT_TRUE(g) << g.error();
  EXPECT_EQ(g->color_space, "DeviceGray");
  EXPECT_EQ(g->data, Bytes{0x80});
  EXPECT_FALSE(g->alpha);
  EXPECT_EQ(g->width, 1u);

  // A palette picture with a transparency chunk: the second entry is half transparent.
  Png pal;
  pal.width = 2;
  pal.color_type = 3;
  pal.palette = {255, 0, 0, 0, 0, 255};
  pal.trns = Bytes{255, 128};
  pal.rows = {0, 1};
  auto p = decode(picture_files::png(pal));
  ASSERT_TRUE(p) << p.error();
  EXPECT_EQ(p->color_space, "DeviceRGB");
  EXPECT_EQ(p->data, (Bytes{255, 0, 0, 0, 0, 255}));
  ASSERT_TRUE(p->alpha);
  EXPECT_EQ(*p->alpha, (Bytes{255, 128}));

  // 16-bit RGB keeps the high byte of each sample.
  Png deep;
  deep.depth = 16;
  deep.color_type = 2;
  deep.rows = {0x12, 0x34, 0xAB, 0xCD, 0xFF, 0x00};
  auto d = decode(picture_files::png(deep));
  ASSERT_TRUE(d) << d.error();
  EXPECT_EQ(d->data, (Bytes{0x12, 0xAB, 0xFF}));

  // An RGBA picture whose alpha is all 255 drops its alpha.
  Png opaque;
  opaque.color_type = 6;
  opaque.rows = {1, 2, 3, 255};
  auto o = decode(picture_files::png(opaque));
  ASSERT_TRUE(o) << o.error();
  EXPECT_EQ(o->data, (Bytes{1, 2, 3}));
  EXPECT_FALSE(o->alpha);

  // Gray with alpha, low bit depth: 1-bit gray expands to 0 and 255.
  Png ga;
  ga.color_type = 4;
  ga.rows = {9, 7};
  auto a = decode(picture_files::png(ga));
  ASSERT_TRUE(a) << a.error();
  EXPECT_EQ(a->data, Bytes{9});
  EXPECT_EQ(a->alpha, Bytes{7});
  Png bits;
  bits.width = 3;
  bits.depth = 1;
  bits.rows = {0b10100000};
  auto b = decode(picture_files::png(bits));
  ASSERT_TRUE(b) << b.error();
  EXPECT_EQ(b->data, (Bytes{255, 0, 255}));
}

TEST(XfaImage, SizeLimitHoldsBeforeAnythingIsDecoded) {
  // Headers only: the limit must refuse from the header, since there are no rows to read.
  struct Row {
    std::uint32_t w, h;
    bool refused;
  };
  for (const Row& r : {Row{70000, 10, true}, Row{10, 70000, true}, Row{5000, 4001, true}}) {
    Png p;
    p.width = r.w;
    p.height = r.h;
    p.header_only = true;
    auto out = decode(picture_files::png(p));
    ASSERT_FALSE(out);
    EXPECT_EQ(out.error(), kTooLarge) << r.w << "x" << r.h;
  }
  // 5,000 x 4,000 is exactly 20 million pixels and is decoded.
  Png big;
  big.width = 5000;
  big.height = 4000;
  big.rows.assign(std::size_t{5000} * 4000, 7);
  auto out = decode(picture_files::png(big));
  ASSERT_TRUE(out) << out.error();
  EXPECT_EQ(out->data.size(), std::size_t{20'000'000});
  EXPECT_EQ(out->data.back(), 7);
}

TEST(XfaImage, RefusalsAreFinishedWarnings) {
  Png cut;
  cut.width = 4;
  cut.height = 4;
  cut.header_only = true;
  const std::vector<std::pair<Bytes, std::string>> rows = {
      {picture_files::jpeg(10, 10, 3), kPrefix + "not a PNG or GIF"},
      {text_bytes("nothing at all"), kPrefix + "unreadable header"},
      {Bytes{}, kPrefix + "unreadable header"},
  };
  for (const auto& [bytes, want] : rows) {
    auto out = decode(bytes);
    ASSERT_FALSE(out);
    EXPECT_EQ(out.error(), want);
  }
  // A PNG without its image data fails with the decoder's own words after the prefix.
  auto out = decode(picture_files::png(cut));
  ASSERT_FALSE(out);
  EXPECT_TRUE(out.error().starts_with(kPrefix)) << out.error();
  EXPECT_GT(out.error().size(), kPrefix.size());
  // Every cut of a valid PNG is refused or decoded, never read past its end.
  Png whole;
  whole.width = 3;
  whole.height = 3;
  whole.color_type = 2;
  whole.rows.assign(27, 40);
  const Bytes full = picture_files::png(whole);
  for (std::size_t n = 0; n < full.size(); ++n) {
    auto part = decode(std::span(full.data(), n));
    if (!part) {
      EXPECT_TRUE(part.error().starts_with("an image ")) << n;
    }
  }
}

TEST(XfaImage, DecodesGifFramesGrayColourAndTransparent) {
  auto gray = decode(picture_files::gif(2, 1, {10, 10, 10, 200, 200, 200}, {0, 1}));
  ASSERT_TRUE(gray) << gray.error();
  EXPECT_EQ(gray->color_space, "DeviceGray");
  EXPECT_EQ(gray->data, (Bytes{10, 200}));
  EXPECT_FALSE(gray->alpha);

  auto colour = decode(picture_files::gif(2, 2, {255, 0, 0, 0, 255, 0}, {0, 1, 1, 0}));
  ASSERT_TRUE(colour) << colour.error();
  EXPECT_EQ(colour->color_space, "DeviceRGB");
  EXPECT_EQ(colour->data, (Bytes{255, 0, 0, 0, 255, 0, 0, 255, 0, 255, 0, 0}));
  EXPECT_EQ(colour->height, 2u);

  auto clear = decode(picture_files::gif(2, 1, {255, 0, 0, 0, 0, 255}, {0, 1}, 1));
  ASSERT_TRUE(clear) << clear.error();
  ASSERT_TRUE(clear->alpha);
  EXPECT_EQ(*clear->alpha, (Bytes{255, 0}));

  // A GIF whose screen claims 65,535 squared is refused from its header.
  Bytes huge = text_bytes("GIF89a");
  huge.insert(huge.end(), {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0});
  auto h = decode(huge);
  ASSERT_FALSE(h);
  EXPECT_EQ(h.error(), kTooLarge);
  // Cut GIF files are refused with the decoder's words.
  const Bytes full = picture_files::gif(2, 2, {255, 0, 0, 0, 255, 0}, {0, 1, 1, 0});
  for (std::size_t n = 10; n < full.size() - 1; ++n) {
    auto part = decode(std::span(full.data(), n));
    if (!part) {
      EXPECT_TRUE(part.error().starts_with(kPrefix)) << n;
    }
  }
}

}  // namespace
