// Image files embedded and made into documents, judged by pdfimages and mutool.

#include <gtest/gtest.h>
#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "codecs.hpp"
#include "folium/create/images.hpp"
#include "support.hpp"

namespace {

using folium_create::Embedded;
using folium_testing::run_tool;
using folium_testing::TempDir;

std::string str(const std::vector<std::uint8_t>& v) { return {v.begin(), v.end()}; }

// A JPEG header of the given size and components, with optional extra segments before the frame.
std::string jpeg_header(std::uint32_t w, std::uint32_t h, int n, const std::string& before = {}) {
  std::string s = "\xFF\xD8";
  s += before;
  // The length byte counts itself and what follows the marker: 2 for the length, 1 precision, 2
  // height, 2 width, 1 component count and 3 for each component, so 17 for three. Height is stored
  // before width, high byte first. A side of 20000 is 0x4E20 and goes in as 4E 20; anything above
  // 65535 would lose its upper bits.
  std::string frame = {'\xFF', '\xC0', 0, static_cast<char>(8 + 3 * n), 8,
                       static_cast<char>(h >> 8), static_cast<char>(h & 0xFF),
                       static_cast<char>(w >> 8), static_cast<char>(w & 0xFF), static_cast<char>(n)};
  // Each component is its number from 1, sampling 1 x 1 and quantization table 0.
  for (int c = 0; c < n; ++c) frame += std::string{static_cast<char>(c + 1), 0x11, 0};
  s += frame;
  // The header ends at the start-of-scan marker with no picture data behind it. That is enough for
  // code that only reads the header; a test that has the picture drawn needs real_jpeg.
  s += "\xFF\xDA";
  return s;
}

// The stored length includes its own two bytes but not the marker: a payload of 12 bytes is
// written with length 14, as 00 0E. The field holds 16 bits, so a payload may have at most 65533
// bytes.
std::string segment(char marker, const std::string& payload) {
  const std::size_t len = payload.size() + 2;
  return std::string{'\xFF', marker, static_cast<char>(len >> 8), static_cast<char>(len & 0xFF)} + payload;
}

std::string jfif(int units, int h, int v) {
  // The size 7 is given because the literal has a zero byte after JFIF, where a plain C string
  // would end. The version follows it, then the unit, the two densities with their high bytes
  // first, and a thumbnail of 0 x 0.
  std::string p("JFIF\0\x01\x02", 7);
  p += static_cast<char>(units);
  p += std::string{static_cast<char>(h >> 8), static_cast<char>(h & 0xFF), static_cast<char>(v >> 8),
                   static_cast<char>(v & 0xFF), 0, 0};
  return segment('\xE0', p);
}

// A real JPEG of an RGB gradient, made by libjpeg.
std::string real_jpeg(std::uint32_t w, std::uint32_t h) {
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  // The error manager has to be in place before jpeg_create_compress, which may already report
  // through it.
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  // With a null buffer libjpeg allocates the output itself and leaves it to the caller to free.
  // The pointer and the size are final only after jpeg_finish_compress.
  jpeg_mem_dest(&c, &out, &size);
  c.image_width = w;
  c.image_height = h;
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  // The defaults are derived from the input colour space, so that has to be set first, and the
  // quality is set afterwards so the defaults don't replace it.
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 95, TRUE);
  jpeg_start_compress(&c, TRUE);
  std::vector<unsigned char> row(w * 3);
  // jpeg_write_scanlines advances next_scanline, which ends the loop and is also the y of the row
  // being filled.
  while (c.next_scanline < h) {
    for (std::uint32_t x = 0; x < w; ++x) {
      row[x * 3] = static_cast<unsigned char>(x * 255 / w);
      row[x * 3 + 1] = static_cast<unsigned char>(c.next_scanline * 255 / h);
      row[x * 3 + 2] = 128;
    }
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&c, &r, 1);
  }
  jpeg_finish_compress(&c);
  // The bytes are copied before the buffer is freed. Destroying the compressor doesn't release
  // that buffer, hence the separate free.
  std::string bytes(reinterpret_cast<char*>(out), size);
  jpeg_destroy_compress(&c);
  std::free(out);
  return bytes;
}

// A PNG written by libpng with any colour type, optional pHYs and transparency.
std::string libpng_file(std::uint32_t w, std::uint32_t h, int type, int depth,
                        const std::vector<std::uint8_t>& rows, std::optional<std::uint32_t> phys = {},
                        bool palette_trns = false) {
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // The string is libpng's output target: the callback gets it back through png_get_io_ptr and
  // appends each piece. Nothing is buffered here, so no flush function is needed.
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep data, png_size_t n) {
        static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<char*>(data), n);
      },
      nullptr);
  png_set_IHDR(png, info, w, h, depth, type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_color colours[2] = {{255, 0, 0}, {0, 0, 255}};
  // A tRNS chunk may list fewer entries than the palette. This one makes entry 0, red, fully
  // transparent and leaves entry 1, blue, opaque.
  png_byte trns[1] = {0};
  if (type == PNG_COLOR_TYPE_PALETTE) {
    png_set_PLTE(png, info, colours, 2);
    if (palette_trns) png_set_tRNS(png, info, trns, 1, nullptr);
  }
  if (phys) png_set_pHYs(png, info, *phys, *phys, PNG_RESOLUTION_METER);
  // The palette, transparency and density have to be set before this call, which writes the chunks
  // that precede the picture data.
  png_write_info(png, info);
  // The row length comes from the data, so rows must hold exactly h packed rows and h can't be 0.
  // Two 16-bit gray pixels in one row give 4 bytes.
  const std::size_t stride = rows.size() / h;
  for (std::uint32_t y = 0; y < h; ++y) png_write_row(png, const_cast<png_bytep>(rows.data() + stride * y));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

// The red follows x, the green y and the blue their sum, so swapped axes or channels change the
// picture. The values wrap at 256. The test with outside tools recomputes these formulas, so a
// change here has to be made there too.
std::string rgb_png(std::uint32_t w, std::uint32_t h) {
  std::vector<std::uint8_t> px(std::size_t{w} * h * 3);
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      auto* p = px.data() + (std::size_t{y} * w + x) * 3;
      p[0] = static_cast<std::uint8_t>(x * 7);
      p[1] = static_cast<std::uint8_t>(y * 5);
      p[2] = static_cast<std::uint8_t>((x + y) * 3);
    }
  return str(*folium_create::codecs::encode_png(px.data(), w, h, 3));
}

// Gives the refusal without the file's name in front, or "ok", so success and failure fit in one
// column of expected texts.
std::string message_of(std::string_view bytes) {
  auto made = folium_create::embed("f.img", bytes);
  return made ? std::string("ok") : made.error().text();
}

TEST(Embed, JpegHeaderRows) {
  // The 12 bytes are the Adobe tag and seven zeros, with the size given because the literal
  // contains zero bytes.
  const std::string adobe = segment('\xEE', std::string("Adobe\0\0\0\0\0\0\0", 12));
  // The rows break the header further and further along. A segment length of 1 is invalid because
  // the length counts its own two bytes; a length of 9 with nothing behind it is truncated; a
  // frame of length 5 leaves three bytes, too few for the size and the component count. A scan
  // marker before any frame means there is no size. Bytes with zeros in them are given with their
  // count.
  struct Row {
    std::string bytes, message;
  } rows[] = {
      {"\xFF\xD8\xFF", "not a JPEG file"},
      {std::string("\xFF\xD8\x00\xFF", 4), "truncated JPEG marker"},
      {"\xFF\xD8\xFF\xDA", "no image size"},
      {"\xFF\xD8\xFF\xE0\x00", "truncated JPEG segment length"},
      {std::string("\xFF\xD8\xFF\xE0\x00\x01", 6), "invalid JPEG segment length"},
      {std::string("\xFF\xD8\xFF\xE0\x00\x09", 6), "truncated JPEG segment"},
      {std::string("\xFF\xD8\xFF\xC0\x00\x05\x08\x00\x01", 9), "bad frame header"},
      {jpeg_header(10, 10, 2), "2 colour components are not supported"},
      {jpeg_header(0, 10, 3), "no image size"},
      {jpeg_header(10, 10, 3), "ok"},
      {std::string("\x01\x02", 2), "use a PNG, JPEG, JPEG 2000, TIFF, GIF or BMP image"},
      {"G", "use a PNG, JPEG, JPEG 2000, TIFF, GIF or BMP image"},
      {"GIF89b", "use a PNG, JPEG, JPEG 2000, TIFF, GIF or BMP image"},
  };
  // The byte count is printed on failure because several rows share a message or hold unprintable
  // bytes.
  for (const auto& row : rows) EXPECT_EQ(message_of(row.bytes), row.message) << row.bytes.size();
  auto named = folium_create::embed("scan.jpg", "\xFF\xD8\xFF");
  EXPECT_EQ(named.error().message(), "scan.jpg: not a JPEG file");

  // Only the file with the Adobe segment gets a Decode array, placed first in its dictionary. The
  // same four components without the segment are plain DeviceCMYK and get none.
  auto cmyk = folium_create::embed("c.jpg", jpeg_header(4, 4, 4, adobe));
  ASSERT_TRUE(cmyk);
  ASSERT_NE(cmyk->front().dict.get("Decode"), nullptr);
  EXPECT_EQ(cmyk->front().dict.iter().front().first, "Decode");
  auto plain_cmyk = folium_create::embed("c.jpg", jpeg_header(4, 4, 4));
  EXPECT_EQ(plain_cmyk->front().dict.get("Decode"), nullptr);
  EXPECT_EQ(*plain_cmyk->front().dict.name("ColorSpace"), "DeviceCMYK");
  EXPECT_TRUE(plain_cmyk->front().encoded);
}

TEST(Embed, JpegDensityRows) {
  // Unit 2 counts dots per centimetre: 118 x 2.54 = 299.72. Unit 0 gives only a ratio and a
  // density of 0 on either axis is no density, so both fall back to 72. With two JFIF segments the
  // later one counts, here 150 over 300.
  struct Row {
    std::string before;
    double dpi;
  } rows[] = {{jfif(2, 118, 118), 299.72}, {jfif(0, 300, 300), 72}, {jfif(1, 0, 300), 72},
              {jfif(1, 300, 300), 300},     {jfif(1, 300, 300) + jfif(1, 150, 150), 150}};
  for (const auto& row : rows) {
    auto made = folium_create::embed("d.jpg", jpeg_header(8, 8, 3, row.before));
    ASSERT_TRUE(made);
    EXPECT_NEAR(made->front().resolution[0], row.dpi, 1e-9);
  }
}

TEST(Embed, JpegIccChunks) {
  using folium_create::IccChunk;
  // A chunk is its number, the total and its bytes. They arrive in any order and are joined by
  // number, so B then A gives AB. Chunk 3 of 3 missing, a number of 0 where counting starts at 1,
  // or no chunks at all each mean no profile, not a partial one.
  EXPECT_EQ(folium_create::jpeg_icc({{2, 2, "B"}, {1, 2, "A"}}), (std::vector<std::uint8_t>{'A', 'B'}));
  EXPECT_EQ(folium_create::jpeg_icc({{1, 3, "A"}, {2, 3, "B"}}), std::nullopt);
  EXPECT_EQ(folium_create::jpeg_icc({{0, 1, "A"}}), std::nullopt);
  EXPECT_EQ(folium_create::jpeg_icc({}), std::nullopt);
}

TEST(Embed, PngRows) {
  // A palette image with a transparent entry: RGB samples and a soft mask.
  auto palette = folium_create::embed(
      "p.png", libpng_file(2, 1, PNG_COLOR_TYPE_PALETTE, 8, {0, 1}, std::nullopt, true));
  ASSERT_TRUE(palette) << palette.error().message();
  EXPECT_EQ(*palette->front().dict.name("ColorSpace"), "DeviceRGB");
  // Indexes 0 and 1 are looked up to red and blue, and the transparency goes into the mask as 0
  // and 255. The red stays in the colour samples although it is fully transparent.
  EXPECT_EQ(palette->front().data, (std::vector<std::uint8_t>{255, 0, 0, 0, 0, 255}));
  ASSERT_TRUE(palette->front().smask);
  EXPECT_EQ(palette->front().smask->second, (std::vector<std::uint8_t>{0, 255}));
  // A 16-bit gray image: 8-bit gray samples.
  auto gray16 = folium_create::embed("g.png", libpng_file(2, 1, PNG_COLOR_TYPE_GRAY, 16, {0x12, 0x34, 0xAB, 0xCD}));
  ASSERT_TRUE(gray16);
  EXPECT_EQ(*gray16->front().dict.name("ColorSpace"), "DeviceGray");
  // PNG stores 16-bit samples high byte first, so 0x1234 and 0xABCD keep 0x12 and 0xAB. The low
  // byte is cut off, not rounded in.
  EXPECT_EQ(gray16->front().data, (std::vector<std::uint8_t>{0x12, 0xAB}));
  // Opaque RGBA: no soft mask.
  auto opaque = folium_create::embed("o.png", libpng_file(1, 1, PNG_COLOR_TYPE_RGBA, 8, {1, 2, 3, 255}));
  ASSERT_TRUE(opaque);
  EXPECT_FALSE(opaque->front().smask);
  // pHYs 3780 per metre.
  auto dense = folium_create::embed("d.png", libpng_file(1, 1, PNG_COLOR_TYPE_GRAY, 8, {7}, 3780));
  ASSERT_TRUE(dense);
  // 3780 dots per metre x 0.0254 metres per inch = 96.012 dots per inch.
  EXPECT_NEAR(dense->front().resolution[0], 96.012, 1e-9);
  EXPECT_NEAR(dense->front().resolution[1], 96.012, 1e-9);
  // A damaged file gives the decoder's text behind the name.
  std::string broken = rgb_png(4, 4);
  // The signature takes 8 bytes and the IHDR chunk 25, so 40 bytes keep a valid start and size and
  // end inside the next chunk. The file is still recognised as a PNG, and it is the decoding that
  // fails. Only the name in front is compared, since the rest is the decoder's own wording.
  broken.resize(40);
  auto bad = folium_create::embed("b.png", broken);
  ASSERT_FALSE(bad);
  EXPECT_TRUE(bad.error().message().starts_with("b.png: "));
}

// One directory of a TIFF file written by libtiff: its samples, one strip.
struct TiffPage {
  std::uint32_t width, height;
  std::uint16_t spp, bits, photometric, format = SAMPLEFORMAT_UINT;
  // Rows are packed and padded to whole bytes. Samples of 16 bits stand in the machine's byte
  // order, because libtiff takes and writes them that way; the tests spell them low byte first.
  std::vector<std::uint8_t> samples;
  float dpi = 300;
};

std::string libtiff_file(const std::vector<TiffPage>& pages) {
  // TIFFOpen works on a path, so the file is made in a temporary directory and read back before
  // that directory goes out of scope.
  TempDir dir;
  const std::string path = (dir / "made.tif").string();
  TIFF* t = TIFFOpen(path.c_str(), "w");
  EXPECT_NE(t, nullptr);
  if (t == nullptr) return {};
  for (const TiffPage& p : pages) {
    // The layout tags have to be set before the strip is written, because libtiff fixes the
    // strip's size and number from them.
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, p.width);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, p.height);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, p.spp);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, p.bits);
    TIFFSetField(t, TIFFTAG_SAMPLEFORMAT, p.format);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, p.photometric);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // One strip as tall as the image lets strip 0 carry all the samples in a single call.
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, p.height);
    TIFFSetField(t, TIFFTAG_XRESOLUTION, p.dpi);
    TIFFSetField(t, TIFFTAG_YRESOLUTION, p.dpi);
    TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    if (p.photometric == PHOTOMETRIC_PALETTE) {
      // The colour map needs an entry for every value a sample can take, 256 for 8 bits, in each
      // of three channels. All three may point at the same zeros, as these tests never look at the
      // colours.
      std::vector<std::uint16_t> map(std::size_t{1} << p.bits, 0);
      TIFFSetField(t, TIFFTAG_COLORMAP, map.data(), map.data(), map.data());
    }
    // The samples are copied because libtiff takes a buffer that isn't const and the page is.
    std::vector<std::uint8_t> strip = p.samples;
    EXPECT_GE(TIFFWriteEncodedStrip(t, 0, strip.data(), static_cast<tmsize_t>(strip.size())), 0);
    // This closes the page's directory and starts an empty one, so every tag is set again for the
    // next page.
    TIFFWriteDirectory(t);
  }
  // Closing has to come before the file is read back, as it writes out whatever libtiff still
  // holds.
  TIFFClose(t);
  return folium_testing::read_file(path);
}

TEST(Embed, TiffRows) {
  // Every directory is an image: gray, 16-bit RGB (the high bytes kept), and a white-is-zero
  // bilevel image (its bits turned round), with the resolution of each.
  auto three = folium_create::embed(
      "scan.tif",
      libtiff_file({{2, 1, 1, 8, PHOTOMETRIC_MINISBLACK, SAMPLEFORMAT_UINT, {7, 200}},
                    {1, 1, 3, 16, PHOTOMETRIC_RGB, SAMPLEFORMAT_UINT, {0x34, 0x12, 0x78, 0x56, 0xBC, 0x9A}, 150},
                    {8, 1, 1, 1, PHOTOMETRIC_MINISWHITE, SAMPLEFORMAT_UINT, {0x0F}, 0}}));
  ASSERT_TRUE(three) << three.error().message();
  ASSERT_EQ(three->size(), 3u);
  EXPECT_EQ(*(*three)[0].dict.name("ColorSpace"), "DeviceGray");
  EXPECT_EQ((*three)[0].data, (std::vector<std::uint8_t>{7, 200}));
  EXPECT_EQ((*three)[0].resolution[0], 300);
  EXPECT_EQ(*(*three)[1].dict.name("ColorSpace"), "DeviceRGB");
  // The bytes 34 12 are the sample 0x1234, of which 0x12 is kept; 0x5678 and 0x9ABC give 0x56 and
  // 0x9A.
  EXPECT_EQ((*three)[1].data, (std::vector<std::uint8_t>{0x12, 0x56, 0x9A}));
  EXPECT_EQ((*three)[1].resolution[1], 150);
  // 0x0F is four clear bits and four set ones. Under white-is-zero the clear ones are white, and
  // turned round they become 0xF0, where set bits are white.
  EXPECT_EQ((*three)[2].data, (std::vector<std::uint8_t>{0xF0}));
  // A resolution of zero stands for none: 72.
  EXPECT_EQ((*three)[2].resolution[0], 72);
  // What the decoder does not take is named.
  struct Row {
    TiffPage page;
    std::string message;
  } rows[] = {
      {{2, 1, 1, 8, PHOTOMETRIC_PALETTE, SAMPLEFORMAT_UINT, {0, 1}}, "8-bit palette TIFF images aren't supported yet"},
      {{1, 1, 1, 32, PHOTOMETRIC_MINISBLACK, SAMPLEFORMAT_IEEEFP, {0, 0, 0x80, 0x3F}},
       "this TIFF sample format isn't supported"},
      {{1, 1, 3, 4, PHOTOMETRIC_RGB, SAMPLEFORMAT_UINT, {0x12, 0x30}}, "4-bit RGB (3 samples) TIFF images aren't supported yet"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.message);
    EXPECT_EQ(message_of(libtiff_file({row.page})), row.message);
  }
}

TEST(Embed, RgbaGrayWithAlpha) {
  // Red, green and blue are equal in both pixels, so one gray sample each is enough: 9 and 4. The
  // mask is kept because one alpha, 10, isn't 255. The opaque PNG above is the other side of that
  // rule.
  auto e = folium_create::rgba_image({9, 9, 9, 255, 4, 4, 4, 10}, 2, 1, 72, 72);
  EXPECT_EQ(*e.dict.name("ColorSpace"), "DeviceGray");
  EXPECT_EQ(e.data, (std::vector<std::uint8_t>{9, 4}));
  ASSERT_TRUE(e.smask);
  EXPECT_EQ(e.smask->second, (std::vector<std::uint8_t>{255, 10}));
}

TEST(Embed, DecodedFormatsRefuseHugeImagesBeforeAllocating) {
  // A BMP header announcing a side above 100,000 pixels.
  std::string bmp = "BM" + std::string(52, '\0');
  // BMP stores numbers low byte first, so byte k takes bits 8k and up.
  const auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) bmp[at + k] = static_cast<char>((v >> (8 * k)) & 0xFF);
  };
  // These are the file size, the offset of the pixels, the size of the information header, the
  // width and the height. The height of 1 leaves the width as the only thing too large.
  put32(2, 54);
  put32(10, 54);
  put32(14, 40);
  put32(18, 100001);
  put32(22, 1);
  bmp[26] = 1;
  bmp[28] = 24;
  EXPECT_EQ(message_of(bmp), "image too large");
  // A GIF screen of 65535 x 65535 is more than 2 GiB of RGBA.
  std::string gif("GIF89a\xFF\xFF\xFF\xFF\x00\x00\x00", 13);
  // The trailer follows the screen header directly. There is no picture in the file, yet the size
  // has to be the complaint, so it is tested before the pictures are looked for.
  gif += ";";
  EXPECT_EQ(message_of(gif), "image too large");
}

TEST(Embed, Jpeg2000Rows) {
  const auto be32 = [](std::uint32_t v) {
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                       static_cast<char>(v)};
  };
  // A box's length counts its own header of four length and four type bytes: a payload of 14 bytes
  // is written with 22.
  const auto box = [&](const std::string& type, const std::string& payload) {
    return be32(static_cast<std::uint32_t>(payload.size() + 8)) + type + payload;
  };
  const std::string sig("\x00\x00\x00\x0CjP  \r\n\x87\n", 12);
  // The header box gives the height before the width, so these are 50 high and 100 wide, which the
  // rows expect as 100 and 50. Six more bytes make up its 14.
  const std::string ihdr = box("ihdr", be32(50) + be32(100) + std::string(6, '\0'));
  // A bare codestream starts with its size segment. It gives the extent of the grid and the offset
  // of the image in it, and the image is the difference.
  const auto codestream = [&](std::uint32_t xs, std::uint32_t ys, std::uint32_t xo, std::uint32_t yo) {
    return std::string("\xFF\x4F\xFF\x51\x00\x29\x00\x00", 8) + be32(xs) + be32(ys) + be32(xo) + be32(yo);
  };
  // A capture resolution of nothing but zeros would divide by zero. It has to read as no
  // resolution, which gives 72.
  const std::string resc_zero = box("res ", box("resc", std::string(10, '\0')));
  // The size is extent less offset: 110 - 10 by 60 - 10 gives 100 x 50, while 10 - 10 leaves no
  // width and is damaged. A width of 100001 is well formed but refused. The four bytes "1234" are
  // too short for a header box. Rows that fail leave w and h at 0, which isn't compared.
  struct Row {
    std::string bytes, message;
    std::uint32_t w = 0, h = 0;
    double dpi = 72;
  } rows[] = {
      {sig, "a JPEG 2000 file without a header"},
      {sig + box("jp2h", ""), "a JPEG 2000 file without image size"},
      {sig + box("jp2h", box("ihdr", "1234")), "bad image header"},
      {sig + box("jp2h", ihdr), "ok", 100, 50},
      {sig + box("jp2h", ihdr + resc_zero), "ok", 100, 50, 72},
      {codestream(10, 10, 10, 0), "a damaged JPEG 2000 codestream"},
      {codestream(100001, 10, 0, 0), "unusual JPEG 2000 image size"},
      {codestream(110, 60, 10, 10), "ok", 100, 50},
      {std::string("\xFF\x4F\xFF\x51", 4), "a damaged JPEG 2000 codestream"},
  };
  for (const auto& row : rows) {
    auto made = folium_create::jpx("j.jp2", row.bytes);
    EXPECT_EQ(made ? std::string("ok") : made.error().text(), row.message) << row.bytes.size();
    if (made) {
      EXPECT_EQ(made->width, row.w);
      EXPECT_EQ(made->height, row.h);
      EXPECT_EQ(made->resolution[0], row.dpi);
      EXPECT_EQ(*made->dict.name("Filter"), "JPXDecode");
    }
  }
  // Box lengths: 0 runs to the end; a length past the end is cut there.
  const std::string zero_file = be32(0) + "abcd" + "rest";
  auto zero = folium_create::jp2_boxes(zero_file);
  ASSERT_EQ(zero.size(), 1u);
  EXPECT_EQ(zero[0].second, "rest");
  // The box claims 1000 bytes in a file of 10, so its payload is the two bytes that are there.
  const std::string cut_file = be32(1000) + "abcd" + "xy";
  auto cut = folium_create::jp2_boxes(cut_file);
  ASSERT_EQ(cut.size(), 1u);
  EXPECT_EQ(cut[0].second, "xy");
  // A length of 4 is less than the 8-byte box header. Such a box gives no entry and ends the walk,
  // since stepping on by it would land inside the header.
  const std::string short_file = be32(4) + "abcd";
  EXPECT_TRUE(folium_create::jp2_boxes(short_file).empty());
}

// Follows the trailer's root to the catalogue, its Pages and the page at the index in Kids. It
// expects a flat page tree and a MediaBox on the page itself, as these documents have; an
// inherited box would not be found.
std::vector<double> media_box(const folium_create::Document& doc, std::size_t index) {
  const auto pages = doc.get(doc.get(doc.root()->num)->as_dict()->reference("Pages")->num);
  const auto page = doc.get(pages->as_dict()->get("Kids")->as_array()->at(index).as_ref()->num);
  std::vector<double> out;
  for (const auto& v : *page->as_dict()->get("MediaBox")->as_array()) out.push_back(*v.as_f64());
  return out;
}

TEST(FromImages, ResolutionAndPageSizes) {
  const double inf = std::numeric_limits<double>::infinity();
  // These lie just outside the range or aren't finite. The list of images is empty too, so the
  // answer shows that the resolution is checked before the missing images are.
  for (double dpi : {0.5, 1200.5, inf, std::nan("")}) {
    auto made = folium_create::from_images_with_resolution({}, dpi);
    ASSERT_FALSE(made);
    EXPECT_EQ(made.error().message(), "image DPI must be finite and between 1 and 1200");
  }
  EXPECT_EQ(folium_create::from_images({}).error().message(), "no images");
  const std::string png = rgb_png(300, 150);
  const std::vector<std::uint8_t> png_bytes(png.begin(), png.end());
  // Both ends of the range are allowed.
  for (double dpi : {1.0, 1200.0}) EXPECT_TRUE(folium_create::from_images_with_resolution({{"a.png", png_bytes}}, dpi));

  auto at150 = folium_create::from_images_with_resolution({{"scan.page1.png", png_bytes}}, 150);
  ASSERT_TRUE(at150);
  // 300 pixels at 150 dpi are 300 x 72 / 150 = 144 points, and 150 pixels are 72. The resolution
  // given in the call applies to the whole page, and the image fills it.
  EXPECT_EQ(create_test::page_content(*at150, 0), "q 144.000 0 0 72.000 0 0 cm /Im0 Do Q\n");
  EXPECT_EQ(media_box(*at150, 0), (std::vector<double>{0, 0, 144, 72}));
  const auto info = at150->get(at150->trailer.reference("Info")->num);
  // Only the last extension is taken off for the title, so the dot inside the name survives.
  EXPECT_EQ(info->as_dict()->get("Title")->as_string()->bytes, "scan.page1");

  // At the fallback of 72 dpi this would be a page of 20000 x 10000 points. The longer side is
  // held to 14400 and the other is scaled with it: 10000 x 0.72 = 7200.
  const std::string huge = jpeg_header(20000, 10000, 3);
  auto capped = folium_create::from_images({{"big.jpg", {huge.begin(), huge.end()}}});
  ASSERT_TRUE(capped);
  EXPECT_EQ(media_box(*capped, 0), (std::vector<double>{0, 0, 14400, 7200}));

  const std::string dense = libpng_file(96, 48, PNG_COLOR_TYPE_GRAY, 8, std::vector<std::uint8_t>(96 * 48, 9), 3780);
  auto own = folium_create::from_images({{"d.png", {dense.begin(), dense.end()}}});
  ASSERT_TRUE(own);
  // Without a resolution in the call the file's own 96.012 dpi decides, which makes the page
  // slightly under 72 points wide.
  EXPECT_NEAR(media_box(*own, 0)[2], 96 * 72 / 96.012, 1e-9);

  // One unreadable file refuses the whole document, even with good images on both sides of it, and
  // the message names that file.
  auto second_bad = folium_create::from_images(
      {{"a.png", png_bytes}, {"notes.txt", {'h', 'i', '!'}}, {"c.png", png_bytes}});
  ASSERT_FALSE(second_bad);
  EXPECT_EQ(second_bad.error().message(), "notes.txt: use a PNG, JPEG, JPEG 2000, TIFF, GIF or BMP image");

  // A picture whose first bytes are broken is said to be damaged, not of the wrong kind.
  std::string broken(png_bytes.begin(), png_bytes.end());
  // Changing one letter of the PNG signature is enough for the content to be recognised as no
  // image kind at all, though the rest of the file is whole.
  broken[1] = 'Q';
  // The name's extension decides between the two messages, whatever its case. The same broken
  // bytes called notes.txt are of the wrong kind, and "png" without a dot is a name and not an
  // extension.
  const struct {
    const char* name;
    std::string bytes;
    std::string message;
  } rows[] = {
      {"scan.png", broken, "scan.png: the picture is damaged: its name says image, its data does not"},
      {"SCAN.JPG", "xy", "SCAN.JPG: the picture is damaged: its name says image, its data does not"},
      {"photo.tiff", "", "photo.tiff: the picture is damaged: its name says image, its data does not"},
      {"notes.txt", broken, "notes.txt: use a PNG, JPEG, JPEG 2000, TIFF, GIF or BMP image"},
      {"png", broken, "png: use a PNG, JPEG, JPEG 2000, TIFF, GIF or BMP image"},
  };
  for (const auto& row : rows) {
    auto made = folium_create::from_images({{row.name, {row.bytes.begin(), row.bytes.end()}}});
    ASSERT_FALSE(made) << row.name;
    EXPECT_EQ(made.error().message(), row.message);
  }
}

// In an ICC header the colour space stands at byte 16 and the mark "acsp" at byte 36. The family
// has to be four characters, padded with a blank as in "RGB ".
std::string icc_profile(const char* family) {
  std::string p(200, '\0');
  std::memcpy(p.data() + 16, family, 4);
  std::memcpy(p.data() + 36, "acsp", 4);
  return p;
}

// The tag with its zero byte takes 12 bytes; the chunk's number and the total, both 1, make 14.
// The profile has to fit into this single segment.
std::string with_icc(const std::string& profile, int n) {
  return jpeg_header(8, 8, n, segment('\xE2', std::string("ICC_PROFILE\0\x01\x01", 14) + profile));
}

// Walks the object numbers from 1 and counts the streams whose dictionary has an Alternate, the
// mark of a profile stream in these documents.
std::size_t icc_streams(const folium_create::Document& doc) {
  std::size_t n = 0;
  for (std::uint32_t num = 1; num < doc.next_number; ++num) {
    const auto obj = doc.get(num);
    if (const auto* s = obj->as_stream(); s && s->dict.contains("Alternate")) ++n;
  }
  return n;
}

TEST(FromImages, EqualProfilesShareOneStream) {
  const std::string rgb = with_icc(icc_profile("RGB "), 3);
  const std::vector<std::uint8_t> bytes(rgb.begin(), rgb.end());
  // Within one call equal profiles are written once and both images refer to that stream.
  auto both = folium_create::from_images({{"a.jpg", bytes}, {"b.jpg", bytes}});
  ASSERT_TRUE(both);
  EXPECT_EQ(icc_streams(*both), 1u);

  auto doc = folium_create::Document::new_empty();
  // Two separate calls on the same document know nothing of each other's profiles, so the same
  // bytes are stored twice.
  ASSERT_TRUE(folium_create::image_xobject(doc, "a.jpg", rgb));
  ASSERT_TRUE(folium_create::image_xobject(doc, "b.jpg", rgb));
  EXPECT_EQ(icc_streams(doc), 2u);

  // An RGB profile in a picture of four components doesn't fit. The profile is left out and the
  // image is still embedded.
  const std::string mismatch = with_icc(icc_profile("RGB "), 4);
  auto cmyk = folium_create::from_images({{"c.jpg", {mismatch.begin(), mismatch.end()}}});
  ASSERT_TRUE(cmyk);
  EXPECT_EQ(icc_streams(*cmyk), 0u);
}

TEST(FromImages, OutsideToolsSeeTheInputPixels) {
  for (const char* tool : {"qpdf", "pdfimages", "mutool"})
    if (!folium_testing::have_tool(tool)) GTEST_SKIP() << tool << " missing";
  TempDir dir;
  const std::string png = rgb_png(40, 20);
  const std::string jpg = real_jpeg(30, 10);
  // The colour is the same everywhere and the alpha runs from 0 to 127 over the 128 pixels, so the
  // picture can't be taken for opaque and has to get a soft mask.
  std::vector<std::uint8_t> alpha_px(16 * 8 * 4, 200);
  for (std::size_t p = 0; p < 16 * 8; ++p) alpha_px[p * 4 + 3] = static_cast<std::uint8_t>(p);
  const std::string alpha = str(*folium_create::codecs::encode_png(alpha_px.data(), 16, 8, 4));
  // At 72 dpi a pixel is one point, so drawing the page at 72 dpi below gives back one output
  // pixel for each input pixel.
  auto made = folium_create::from_images_with_resolution(
      {{"a.png", {png.begin(), png.end()}}, {"b.jpg", {jpg.begin(), jpg.end()}},
       {"c.png", {alpha.begin(), alpha.end()}}},
      72);
  ASSERT_TRUE(made);
  const std::string path = create_test::saved(dir, *made);
  EXPECT_EQ(run_tool({"qpdf", "--check", path}).exit_code, 0);
  const auto list = run_tool({"pdfimages", "-list", path}).out;
  // The text is matched with its column spacing: width, height, colour, components, bits and
  // encoding. The JPEG has to be listed as jpeg, which shows it was stored and not decoded and
  // packed again.
  EXPECT_NE(list.find("image      40    20  rgb     3   8  image"), std::string::npos) << list;
  EXPECT_NE(list.find("image      30    10  rgb     3   8  jpeg"), std::string::npos) << list;
  EXPECT_NE(list.find("smask      16     8  gray    1   8  image"), std::string::npos) << list;
  // The first page drawn at 72 dpi has the PNG's own pixels.
  const auto out = (dir.path() / "p1.ppm").string();
  ASSERT_EQ(run_tool({"mutool", "draw", "-q", "-r", "72", "-o", out, path, "1"}).exit_code, 0);
  const std::string ppm = folium_testing::read_file(out);
  // A binary PPM has three bytes a pixel directly after this header, so the pixel at x, y starts
  // at (y x 40 + x) x 3 behind it. Testing the header first also settles the size the index relies
  // on.
  const std::string header = "P6\n40 20\n255\n";
  ASSERT_TRUE(ppm.starts_with(header)) << ppm.substr(0, 20);
  std::size_t differ = 0;
  for (std::uint32_t y = 0; y < 20; ++y)
    for (std::uint32_t x = 0; x < 40; ++x)
      for (int c = 0; c < 3; ++c) {
        // The mask repeats the wrap of the 8-bit samples in rgb_png: x = 39 gives 273, stored as
        // 17.
        const int expected = c == 0 ? (x * 7) & 0xFF : c == 1 ? (y * 5) & 0xFF : ((x + y) * 3) & 0xFF;
        const int got = static_cast<std::uint8_t>(ppm[header.size() + (y * 40 + x) * 3 + c]);
        // A difference of up to 2 is allowed for rounding in the drawing tool's colour handling; a
        // shifted or swapped picture is off by more.
        if (std::abs(got - expected) > 2) ++differ;
      }
  EXPECT_EQ(differ, 0u);
}

// Mutated files never crash the readers and every failure names the file.
TEST(Embed, SurvivesMutatedFiles) {
  // The fixed seed makes every run try the same files, so a failure can be repeated.
  std::mt19937 rng(68);
  // The seeds begin like JPEG, PNG, JPEG 2000, GIF and TIFF files, because random bytes would
  // seldom get past the test for the kind of file. The hand-made ones have a valid start followed
  // by filler.
  const std::string seeds[] = {real_jpeg(16, 16), rgb_png(8, 8), jpeg_header(8, 8, 3, jfif(1, 72, 72)),
                               std::string("\x00\x00\x00\x0CjP  \r\n\x87\n\x00\x00\x00\x2Djp2h", 20) +
                                   std::string(40, '\x01'),
                               std::string("GIF89a\x02\x00\x02\x00\x80\x00\x00", 13) + std::string(20, '\0'),
                               std::string("II\x2A\x00\x08\x00\x00\x00", 8) + std::string(30, '\x03')};
  for (const auto& seed : seeds) {
    for (int round = 0; round < 300; ++round) {
      std::string bytes = seed;
      const int edits = 1 + static_cast<int>(rng() % 6);
      for (int k = 0; k < edits; ++k) {
        const std::size_t at = rng() % bytes.size();
        switch (rng() % 3) {
          case 0: bytes[at] = static_cast<char>(rng()); break;
          // Cutting keeps at least one byte, so the remainder by the size in the next edit never
          // divides by zero.
          case 1: bytes.resize(at + 1); break;
          default: bytes.insert(at, 1, static_cast<char>(rng())); break;
        }
      }
      // Some edits leave a readable file, so success is accepted. What is required is that the
      // call returns and that a refusal carries the name.
      auto made = folium_create::embed("m.bin", bytes);
      if (!made) {
        EXPECT_EQ(made.error().name(), "m.bin");
      }
      (void)folium_create::jp2_boxes(bytes);
    }
  }
}

}  // namespace
