// Picture signatures: the input limits (bytes, format by signature, sizes before pixels, a
// short stream), the reduction of large pictures, EXIF orientation, background removal,
// placement and the edit that places the picture.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "folium/engine/edit.hpp"
#include "folium/engine/image_codecs.hpp"
#include "folium/engine/signature_image.hpp"
#include "folium/testing/tools.hpp"

namespace folium_engine::test::signature_pictures {
namespace {

using signature_image::SignatureImage;
using signature_image::SignatureImageError;
using Kind = SignatureImageError::Kind;
using Bytes = std::vector<std::uint8_t>;

Bytes png_of(std::uint32_t w, std::uint32_t h, std::array<std::uint8_t, 4> px = {20, 30, 200, 255}) {
  std::vector<std::uint8_t> rgba(std::size_t{w} * h * 4);
  for (std::size_t i = 0; i < rgba.size(); i += 4) std::memcpy(&rgba[i], px.data(), 4);
  return *signature_image::encode_rgba_png(rgba, w, h);
}

Bytes jpeg_of(std::uint32_t w, std::uint32_t h) {
  codecs::Raster r{w, h, 3, std::vector<std::uint8_t>(std::size_t{w} * h * 3, 90)};
  // A bright left half tells the orientation apart.
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w / 2; ++x)
      std::memset(&r.samples[(std::size_t{y} * w + x) * 3], 250, 3);
  return *codecs::encode_jpeg(r, 90, std::nullopt);
}

// The frame header's size rewritten: the scan data no longer fills the frame, which the
// decoder pads out, so a large picture costs only its decoding.
Bytes with_jpeg_size(Bytes jpeg, std::uint16_t w, std::uint16_t h) {
  for (std::size_t at = 2; at + 9 < jpeg.size();) {
    const std::uint8_t marker = jpeg[at + 1];
    const std::size_t length = (std::size_t{jpeg[at + 2]} << 8) | jpeg[at + 3];
    if (marker == 0xC0 || marker == 0xC2) {
      jpeg[at + 5] = static_cast<std::uint8_t>(h >> 8);
      jpeg[at + 6] = static_cast<std::uint8_t>(h);
      jpeg[at + 7] = static_cast<std::uint8_t>(w >> 8);
      jpeg[at + 8] = static_cast<std::uint8_t>(w);
      return jpeg;
    }
    at += 2 + length;
  }
  ADD_FAILURE() << "no frame header";
  return jpeg;
}

// An APP1 EXIF segment with the orientation tag, right after the start of the image.
Bytes with_orientation(Bytes jpeg, std::uint8_t orientation) {
  const std::uint8_t tiff[] = {'M', 'M', 0, 42, 0, 0, 0, 8, 0, 1,  // header, one entry
                               0x01, 0x12, 0, 3, 0, 0, 0, 1, 0, orientation, 0, 0,
                               0, 0, 0, 0};
  Bytes segment = {0xFF, 0xE1, 0, 0, 'E', 'x', 'i', 'f', 0, 0};
  segment.insert(segment.end(), std::begin(tiff), std::end(tiff));
  const std::size_t length = segment.size() - 2;
  segment[2] = static_cast<std::uint8_t>(length >> 8);
  segment[3] = static_cast<std::uint8_t>(length);
  jpeg.insert(jpeg.begin() + 2, segment.begin(), segment.end());
  return jpeg;
}

std::uint32_t crc32(const std::uint8_t* p, std::size_t n) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < n; ++i) {
    c ^= p[i];
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return ~c;
}

void put32(Bytes& out, std::uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<std::uint8_t>(v >> s));
}

void chunk(Bytes& out, const char* type, const Bytes& data) {
  put32(out, static_cast<std::uint32_t>(data.size()));
  Bytes body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  out.insert(out.end(), body.begin(), body.end());
  put32(out, crc32(body.data(), body.size()));
}

// A PNG declaring w × h RGBA whose image data stops after its first row.
Bytes short_png(std::uint32_t w, std::uint32_t h) {
  Bytes out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  Bytes ihdr;
  put32(ihdr, w);
  put32(ihdr, h);
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
  chunk(out, "IHDR", ihdr);
  // A zlib stream of one stored block holding one filtered row, never finished.
  const std::size_t row = std::size_t{w} * 4 + 1;
  Bytes idat = {0x78, 0x01, 0x00, static_cast<std::uint8_t>(row), static_cast<std::uint8_t>(row >> 8),
                static_cast<std::uint8_t>(~row), static_cast<std::uint8_t>(~row >> 8)};
  idat.resize(idat.size() + row, 0);
  chunk(out, "IDAT", idat);
  return out;
}

Bytes vec(const signature_image::Pixels& p) { return Bytes(p->begin(), p->end()); }

Kind kind_of(const Bytes& bytes) {
  auto image = SignatureImage::from_bytes(bytes);
  EXPECT_FALSE(image.has_value());
  return image ? Kind::Read : image.error().kind();
}

TEST(SignatureImage, InputLimitsAndFormats) {
  // Trailing bytes after the PNG's end are ignored: the full-size file is examined.
  Bytes exact = png_of(3, 2);
  exact.resize(signature_image::MAX_INPUT_BYTES, 0);
  auto kept = SignatureImage::from_bytes(exact);
  ASSERT_TRUE(kept) << kept.error().message();
  EXPECT_EQ(kept->width, 3u);
  Bytes over = exact;
  over.push_back(0);
  EXPECT_EQ(kind_of(over), Kind::TooLarge);
  EXPECT_EQ(SignatureImage::from_bytes(over).error().message(),
            "Choose an image smaller than 4 MiB and 32 megapixels (at most 8192 pixels per side).");

  Bytes damaged = png_of(3, 2);
  damaged[1] = 'Q';
  const std::vector<Bytes> foreign = {
      {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, 0x3B},
      {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P', 'V', 'P', '8', ' '},
      {'B', 'M', 0x3A, 0, 0, 0, 0, 0, 0, 0, 0x36, 0, 0, 0},
      damaged,
      {}};
  for (const auto& bytes : foreign) {
    EXPECT_EQ(kind_of(bytes), Kind::Unsupported);
    EXPECT_EQ(SignatureImage::from_bytes(bytes).error().message(), "Choose a PNG or JPEG image.");
  }

  // The name plays no part: a JPEG called .png is read as what it is.
  folium_testing::TempDir dir;
  const auto path = dir / "picture.png";
  const Bytes jpeg = jpeg_of(40, 20);
  folium_testing::write_file(path, std::string(jpeg.begin(), jpeg.end()));
  auto read = SignatureImage::read(std::fopen(path.c_str(), "rb"));
  ASSERT_TRUE(read) << read.error().message();
  EXPECT_EQ(read->width, 40u);
  EXPECT_EQ(read->height, 20u);
  EXPECT_EQ(read->rgba->size(), 40u * 20 * 4);
  EXPECT_EQ(SignatureImage::read(nullptr).error().kind(), Kind::Read);
}

TEST(SignatureImage, SizesCheckedBeforePixels) {
  EXPECT_EQ(kind_of(png_of(8193, 1)), Kind::TooLarge);
  // 36 megapixels by the frame header alone.
  EXPECT_EQ(kind_of(with_jpeg_size(jpeg_of(16, 16), 6000, 6000)), Kind::TooLarge);
  EXPECT_EQ(kind_of(with_jpeg_size(jpeg_of(16, 16), 8193, 8)), Kind::TooLarge);
  // Too many pixels is refused from the header, whatever follows; a stream that stops
  // short of a picture within the limits is a decoding error, read no further than it goes.
  EXPECT_EQ(kind_of(short_png(8192, 8192)), Kind::TooLarge);
  auto cut = SignatureImage::from_bytes(short_png(1024, 1024));
  ASSERT_FALSE(cut);
  EXPECT_EQ(cut.error().kind(), Kind::Decode);
  EXPECT_TRUE(cut.error().message().starts_with("Couldn't decode the signature image: "))
      << cut.error().message();
  EXPECT_EQ(SignatureImageError::read("No such file").message(),
            "Couldn't read the signature image: No such file");
}

TEST(SignatureImage, LargePicturesAreReduced) {
  struct Case {
    Bytes bytes;
    std::uint32_t width, height;
  };
  const std::vector<Case> cases = {
      {with_jpeg_size(jpeg_of(16, 16), 5000, 6000), 1869, 2243},
      {png_of(4096, 1), 4096, 1},
      {png_of(5000, 100), 4050, 81},
      {png_of(2048, 2048), 2048, 2048},
  };
  for (const auto& c : cases) {
    auto image = SignatureImage::from_bytes(c.bytes);
    ASSERT_TRUE(image) << image.error().message();
    EXPECT_EQ(image->width, c.width);
    EXPECT_EQ(image->height, c.height);
    EXPECT_EQ(image->rgba->size(), std::size_t{c.width} * c.height * 4);
    // The kept PNG decodes to the same picture.
    auto again = SignatureImage::from_bytes(std::span(image->png->data(), image->png->size()));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->width, c.width);
    EXPECT_EQ(vec(again->rgba), vec(image->rgba));
  }
  // Area averaging keeps a flat colour flat, alpha included.
  auto blue = SignatureImage::from_bytes(png_of(5000, 100, {20, 30, 200, 128}));
  ASSERT_TRUE(blue);
  EXPECT_NEAR((*blue->rgba)[0], 20, 1);
  EXPECT_NEAR((*blue->rgba)[2], 200, 1);
  EXPECT_EQ((*blue->rgba)[3], 128);
}

TEST(SignatureImage, ExifOrientationIsApplied) {
  auto upright = SignatureImage::from_bytes(jpeg_of(40, 20));
  auto turned = SignatureImage::from_bytes(with_orientation(jpeg_of(40, 20), 6));
  ASSERT_TRUE(upright);
  ASSERT_TRUE(turned) << turned.error().message();
  EXPECT_EQ(turned->width, 20u);
  EXPECT_EQ(turned->height, 40u);
  // A quarter turn clockwise: the bright left half becomes the top.
  const auto& px = *turned->rgba;
  EXPECT_GT(px[(2 * 20 + 10) * 4], 200);
  EXPECT_LT(px[(37 * 20 + 10) * 4], 120);
}

TEST(SignatureImage, WhiteBackgroundRemoval) {
  struct Case {
    std::array<std::uint8_t, 4> pixel;
    std::uint8_t alpha;
  };
  const std::vector<Case> cases = {
      {{255, 255, 255, 255}, 0},
      {{245, 250, 255, 255}, 0},
      {{128, 128, 128, 255}, 255},
      {{210, 255, 255, 200}, 200},
      {{230, 240, 250, 255}, 109},  // (245 - 230) / 35 of it
  };
  for (const auto& c : cases) {
    auto image = SignatureImage::from_bytes(png_of(4, 3, c.pixel));
    ASSERT_TRUE(image);
    const auto before = vec(image->rgba);
    auto cleared = image->remove_white_background(245, 35);
    ASSERT_TRUE(cleared) << cleared.error().message();
    EXPECT_EQ(vec(image->rgba), before);  // the receiver is unchanged
    for (std::size_t i = 0; i < cleared->rgba->size(); i += 4) {
      EXPECT_EQ((*cleared->rgba)[i + 3], c.alpha);
      EXPECT_EQ((*cleared->rgba)[i], c.pixel[0]);
    }
  }
  // Softness 0 is a hard cut at the white level.
  auto grey = SignatureImage::from_bytes(png_of(1, 1, {244, 244, 244, 255}));
  EXPECT_EQ((*grey->remove_white_background(245, 0)->rgba)[3], 255);
  EXPECT_EQ((*grey->remove_white_background(244, 0)->rgba)[3], 0);
}

TEST(SignatureImage, PlacementRectangle) {
  auto picture = [](std::uint32_t w, std::uint32_t h) {
    return *SignatureImage::from_bytes(png_of(w, h));
  };
  folium_render::inspect::PageInfo page;
  struct Case {
    std::uint32_t w, h;
    bool initials;
    double width, height;
  };
  const std::vector<Case> cases = {
      {300, 100, false, 96, 32},     {300, 100, true, 72, 24},
      {100, 300, false, 32.0 / 3, 32}, {3000, 100, false, 150, 5},
      {1, 1, false, 32, 32},
  };
  for (const auto& c : cases) {
    const auto r = picture(c.w, c.h).rect(page, 100, 200, c.initials);
    ASSERT_TRUE(r);
    EXPECT_DOUBLE_EQ((*r)[0], 100);
    EXPECT_NEAR((*r)[2] - (*r)[0], c.width, 1e-9);
    EXPECT_NEAR((*r)[3] - (*r)[1], c.height, 1e-9);
    EXPECT_NEAR(((*r)[1] + (*r)[3]) / 2, 200, 1e-9);
  }
  const SignatureImage wide = picture(300, 100);
  using R = std::array<double, 4>;
  const std::vector<std::pair<std::uint16_t, R>> turned = {
      {0, R{100, 184, 196, 216}},
      {90, R{84, 200, 116, 296}},
      {180, R{4, 184, 100, 216}},
      {270, R{84, 104, 116, 200}},
  };
  for (const auto& [rotation, expected] : turned) {
    page.rotation = rotation;
    const auto r = wide.rect(page, 100, 200, false);
    ASSERT_TRUE(r);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR((*r)[i], expected[i], 1e-9) << rotation << " " << i;
  }
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  for (const auto& [x, y] : std::vector<std::pair<double, double>>{{nan, 0}, {0, nan}, {inf, 0}, {0, -inf}}) {
    EXPECT_FALSE(wide.rect(page, x, y, false));
    EXPECT_FALSE(wide.edit(0, page, x, y, false, "Ann"));
  }
}

TEST(SignatureImage, EditPlacesOneStamp) {
  const SignatureImage image = *SignatureImage::from_bytes(png_of(300, 100));
  folium_render::inspect::PageInfo page;
  for (const bool initials : {false, true}) {
    const auto edit = image.edit(3, page, 50, 60, initials, "Ann");
    ASSERT_TRUE(edit);
    const auto* batch = edit->get_if<Edit::Batch>();
    ASSERT_NE(batch, nullptr);
    EXPECT_EQ(batch->name, initials ? "Add initials" : "Add signature");
    ASSERT_EQ(batch->edits.size(), 1u);
    const auto* stamp = batch->edits[0].get_if<Edit::AddStamp>();
    ASSERT_NE(stamp, nullptr);
    EXPECT_EQ(stamp->name, initials ? "Initials" : "Signature");
    EXPECT_EQ(stamp->picture.name, "signature.png");
    EXPECT_EQ(stamp->picture.bytes.get(), image.png.get());  // shared, not copied
    EXPECT_EQ(stamp->author, "Ann");
    EXPECT_EQ(stamp->page, 3u);
    EXPECT_EQ(stamp->rect, *image.rect(page, 50, 60, initials));
  }
}

}  // namespace
}  // namespace folium_engine::test::signature_pictures
