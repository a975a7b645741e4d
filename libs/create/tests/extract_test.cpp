// Images written back out: stored JPEGs, decoded samples as PNG, masks, colour keys and
// the failure texts, with pdfimages judging the pixels of a made document.

#include <gtest/gtest.h>
#include <png.h>

#include "codecs.hpp"
#include "folium/create/extract.hpp"
#include "folium/create/images.hpp"
#include "support.hpp"

namespace {

namespace ex = folium_create::extract;
using namespace folium_cos::object;

// Decoded RGBA pixels of a PNG file.
std::vector<std::uint8_t> png_rgba(const std::vector<std::uint8_t>& file, std::uint32_t& w, std::uint32_t& h) {
  // libpng's simplified reader wants the structure zeroed and its version set before the first
  // call. On a file it can't begin to read, the result is empty and w and h keep the caller's
  // values.
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&img, file.data(), file.size())) return {};
  // The format has to be chosen between the two read calls: PNG_IMAGE_SIZE and the final
  // conversion both depend on it. With RGBA, gray and RGB files come out as four bytes a pixel
  // too, so the expected values all have one shape.
  img.format = PNG_FORMAT_RGBA;
  std::vector<std::uint8_t> out(PNG_IMAGE_SIZE(img));
  png_image_finish_read(&img, nullptr, out.data(), 0, nullptr);
  w = img.width;
  h = img.height;
  return out;
}

// Builds the smallest image dictionary the tests start from. They then set or remove single keys,
// so each of them departs from a valid image in a known way.
Dict image_dict(std::int64_t w, std::int64_t h, Object space, int bits = 8) {
  Dict d;
  d.set("Type", Object::name("XObject"));
  d.set("Subtype", Object::name("Image"));
  d.set("Width", w);
  d.set("Height", h);
  d.set("ColorSpace", std::move(space));
  d.set("BitsPerComponent", bits);
  return d;
}

Stream raw(Dict d, std::vector<std::uint8_t> data) { return Stream::from_raw(std::move(d), std::move(data)); }

// Exports a stream and decodes the PNG again, so the tests compare pixels and not compressed
// bytes. It uses EXPECT with an early return because gtest's ASSERT macros need a function
// returning void. On failure the caller gets an empty vector, which then fails its own comparison.
std::vector<std::uint8_t> pixels_of(const folium_cos::document::Document& doc, const Stream& s) {
  auto file = ex::image(doc, s);
  EXPECT_TRUE(file) << (file ? "" : file.error().message());
  if (!file) return {};
  EXPECT_EQ(file->extension, "png");
  std::uint32_t w = 0, h = 0;
  return png_rgba(file->bytes, w, h);
}

TEST(Extract, FailureTexts) {
  auto doc = folium_create::Document::new_empty();
  // The dictionary is taken by value, so each row changes a copy and the shared base stays intact.
  const auto with = [](Dict d, std::string_view key, Object v) {
    d.set(key, std::move(v));
    return d;
  };
  // 2 x 2 pixels of one 8-bit component need 4 bytes, just what the rows are given. The one key
  // changed in a row is therefore what the export objects to.
  const Dict gray = image_dict(2, 2, Object::name("DeviceGray"));
  struct Row {
    Dict dict;
    std::string text;
  } rows[] = {
      {with(gray, "Filter", Array{Object::name("FlateDecode"), Object::name("DCTDecode")}),
       "JPEG images inside other filters can't be exported yet"},
      {with(gray, "Filter", Object::name("JPXDecode")), "JPEG 2000 images can't be exported yet"},
      {with(gray, "Filter", Object::name("JBIG2Decode")), "JBIG2 images can't be exported yet"},
      {with(gray, "Filter", Object::name("CCF")), "CCITT fax images can't be exported yet"},
      {image_dict(0, 2, Object::name("DeviceGray")), "the image has no size"},
      {image_dict(20000, 20000, Object::name("DeviceGray")), "20000 \u00d7 20000 is too large to export"},
      {with(gray, "ColorSpace", Object::name("Separation")), "Separation images can't be exported yet"},
      {with(gray, "ColorSpace", Object::name("CS0")), "CS0 images can't be exported yet"},
      {with(gray, "ColorSpace", Object(Array{})), "a damaged colour space"},
      {with(gray, "ColorSpace", Object(Array{Object::name("ICCBased")})), "a damaged ICC colour space"},
      {with(gray, "ColorSpace",
            Object(Array{Object::name("Indexed"),
                         Object(Array{Object::name("Indexed"), Object::name("DeviceRGB"), 0,
                                      folium_cos::object::PdfString{"abc"}}),
                         0, folium_cos::object::PdfString{"x"}})),
       "nested indexed colour spaces aren't valid"},
      {with(gray, "ColorSpace", Object(Array{Object::name("Indexed"), Object::name("DeviceRGB"), 1})),
       "an indexed colour space without a lookup table"},
      {with(gray, "BitsPerComponent", 3), "3 bits per component isn't supported"},
  };
  for (auto& row : rows) {
    // The 20000 x 20000 row gets the same four bytes and must still be refused for its size, so
    // the size limit has to be tested before the length of the data.
    auto got = ex::image(doc, raw(row.dict, {1, 2, 3, 4}));
    // This has to be an ASSERT: error() may only be asked for when there is no value.
    ASSERT_FALSE(got) << row.text;
    EXPECT_EQ(got.error().message(), row.text);
  }
  Dict none = gray;
  none.remove("ColorSpace");
  EXPECT_EQ(ex::image(doc, raw(none, {1, 2, 3, 4})).error().message(), "the image has no colour space");
  // Three bytes for a 2 x 2 image of 8-bit gray, one fewer than it needs.
  EXPECT_EQ(ex::image(doc, raw(gray, {1, 2, 3})).error().message(), "the image data is shorter than its size says");
  // A plain dictionary is a valid object but no stream, so the refusal comes from looking at the
  // object itself, before there is any image data to read.
  const auto not_image = doc.add(Dict{});
  EXPECT_EQ(ex::image_file(doc, not_image).error().message(), "not an image");
}

TEST(Extract, StoredJpegAndSampleRows) {
  auto doc = folium_create::Document::new_empty();
  Dict jpeg = image_dict(4, 4, Object::name("DeviceRGB"));
  jpeg.set("Filter", Object::name("DCTDecode"));
  // Without a Width the samples of a decoded image couldn't be laid out. A stored JPEG must still
  // come out, since its bytes are passed on as they are.
  jpeg.remove("Width");
  // A start marker and two filler bytes are no decodable picture, so success here also shows that
  // the JPEG isn't decoded on the way.
  auto stored = ex::image(doc, raw(jpeg, {0xFF, 0xD8, 1, 2}));
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->extension, "jpg");
  EXPECT_EQ(stored->bytes, (std::vector<std::uint8_t>{0xFF, 0xD8, 1, 2}));

  // 1-bit gray with Decode [1 0]: 0 samples white; [0 1] the reverse.
  Dict bit = image_dict(2, 1, Object::name("DeviceGray"), 1);
  bit.set("Decode", Array{1, 0});
  // 0x40 is 01000000 in binary and the first two bits are the pixels: 0, then 1. Decode [1 0]
  // turns 0 into white and 1 into black, each with alpha 255.
  auto inv = pixels_of(doc, raw(bit, {0x40}));
  EXPECT_EQ(inv, (std::vector<std::uint8_t>{255, 255, 255, 255, 0, 0, 0, 255}));
  bit.set("Decode", Array{0, 1});
  EXPECT_EQ(pixels_of(doc, raw(bit, {0x40})), (std::vector<std::uint8_t>{0, 0, 0, 255, 255, 255, 255, 255}));
  // A stencil mask: painted samples (0) white.
  Dict stencil = image_dict(2, 1, Object::name("DeviceGray"), 1);
  stencil.remove("ColorSpace");
  stencil.set("ImageMask", true);
  // The same bits 0 and 1 again. A stencil has no colour space, so this also shows that the
  // missing ColorSpace is no error once ImageMask is true.
  EXPECT_EQ(pixels_of(doc, raw(stencil, {0x40})), (std::vector<std::uint8_t>{255, 255, 255, 255, 0, 0, 0, 255}));
  // CMYK: (0,0,0,0) white and (0,0,0,255) black.
  EXPECT_EQ(pixels_of(doc, raw(image_dict(2, 1, Object::name("DeviceCMYK")), {0, 0, 0, 0, 0, 0, 0, 255})),
            (std::vector<std::uint8_t>{255, 255, 255, 255, 0, 0, 0, 255}));
  // Indexed past its table: black for RGB, white for CMYK bases.
  const auto indexed = [](const char* base, std::string table) {
    return Object(Array{Object::name("Indexed"), Object::name(base), 1, folium_cos::object::PdfString{table}});
  };
  // The table holds one RGB entry although the highest index is given as 1. Sample 0 finds 10 20
  // 30, while sample 5 lies past both the table and the stated maximum and must not read beyond
  // it.
  EXPECT_EQ(pixels_of(doc, raw(image_dict(2, 1, indexed("DeviceRGB", "\x10\x20\x30")), {0, 5})),
            (std::vector<std::uint8_t>{0x10, 0x20, 0x30, 255, 0, 0, 0, 255}));
  EXPECT_EQ(pixels_of(doc, raw(image_dict(1, 1, indexed("DeviceCMYK", "")), {3})),
            (std::vector<std::uint8_t>{255, 255, 255, 255}));
  // A colour key of black pixels; one of the wrong length is ignored.
  Dict keyed = image_dict(2, 1, Object::name("DeviceRGB"));
  // A colour key is a lowest and highest value for each component, six numbers for RGB. The first
  // pixel is 0 in all three ranges and gets alpha 0 with its colour kept; the 9s are outside and
  // stay opaque.
  keyed.set("Mask", Array{0, 0, 0, 0, 0, 0});
  EXPECT_EQ(pixels_of(doc, raw(keyed, {0, 0, 0, 9, 9, 9})), (std::vector<std::uint8_t>{0, 0, 0, 0, 9, 9, 9, 255}));
  // Four numbers can't be pairs for three components. The key is dropped and the image is still
  // exported, with both pixels opaque.
  keyed.set("Mask", Array{0, 0, 0, 0});
  EXPECT_EQ(pixels_of(doc, raw(keyed, {0, 0, 0, 9, 9, 9})), (std::vector<std::uint8_t>{0, 0, 0, 255, 9, 9, 9, 255}));
  // 16-bit samples compare their high byte with the key shifted right by 8.
  Dict deep = image_dict(1, 1, Object::name("DeviceGray"), 16);
  deep.set("Mask", Array{0x1200, 0x12FF});
  // The key 0x1200 to 0x12FF becomes 0x12 to 0x12 after the shift. The sample 0x1234 has the high
  // byte 0x12, so it matches and becomes transparent, and the same high byte is the gray value
  // written out.
  EXPECT_EQ(pixels_of(doc, raw(deep, {0x12, 0x34})), (std::vector<std::uint8_t>{0x12, 0x12, 0x12, 0}));
  // A soft mask of another size is resized to the image.
  Dict sm = image_dict(1, 1, Object::name("DeviceGray"));
  const auto mask = doc.add(Object(raw(sm, {128})));
  Dict masked = image_dict(2, 2, Object::name("DeviceGray"));
  masked.set("SMask", mask);
  // The single mask sample has to cover all four pixels. In RGBA, byte 3 is the alpha of the first
  // pixel and byte 15 that of the last, so both ends of the image are checked.
  const auto alpha = pixels_of(doc, raw(masked, {1, 2, 3, 4}));
  ASSERT_EQ(alpha.size(), 16u);
  EXPECT_EQ(alpha[3], 128);
  EXPECT_EQ(alpha[15], 128);
}

TEST(Extract, PagesOrderOnceAndMinimumSide) {
  auto doc = folium_create::Document::new_empty();
  const auto shared = doc.add(
      Object(raw(image_dict(60, 60, Object::name("DeviceGray")), std::vector<std::uint8_t>(3600, 5))));
  // 49 x 2000 has far more pixels than the 60 x 60 image but a shorter side below 50. It tells a
  // limit on the smaller side from one on the area or the longer side.
  const auto thin = doc.add(Object(raw(image_dict(49, 2000, Object::name("DeviceGray")),
                                       std::vector<std::uint8_t>(49 * 2000, 7))));
  const auto res = [](std::vector<std::pair<std::string, folium_cos::object::ObjRef>> xs) {
    Dict x;
    for (auto& [n, r] : xs) x.set(n, r);
    Dict d;
    d.set("XObject", std::move(x));
    return d;
  };
  // Page 1 holds the shared image, page 4 the shared and the thin one, and the other three pages
  // have none. Page numbers count from 0.
  for (int p = 0; p < 5; ++p) {
    std::vector<std::pair<std::string, folium_cos::object::ObjRef>> xs;
    if (p == 1 || p == 4) xs.emplace_back("A", shared);
    if (p == 4) xs.emplace_back("T", thin);
    ASSERT_TRUE(folium_create::add_page(doc, 100, 100, res(xs), std::nullopt));
  }
  // The pages are taken in the order asked for. Page 4 gives both images, page 1 only repeats the
  // shared one and adds nothing, and page 9 doesn't exist and is passed over. The shared image is
  // therefore reported for page 4, where it was met first.
  auto all = ex::extract_images(doc, {4, 1, 9}, 0);
  ASSERT_EQ(all.images.size(), 2u);
  EXPECT_EQ(all.images[0].page, 4u);
  EXPECT_EQ(all.images[0].id, shared);
  // In forward order the shared image belongs to page 1. The minimum of 50 drops the thin image,
  // and leaving it out counts as no failure.
  auto forward = ex::extract_images(doc, {0, 1, 2, 3, 4}, 50);
  ASSERT_EQ(forward.images.size(), 1u);
  EXPECT_EQ(forward.images[0].page, 1u);
  EXPECT_TRUE(forward.failures.empty());
}

TEST(Extract, AgreesWithPdfimagesOnAMadeDocument) {
  for (const char* tool : {"pdfimages"})
    if (!folium_testing::have_tool(tool)) GTEST_SKIP() << tool << " missing";
  std::vector<std::uint8_t> px(12 * 7 * 3);
  // There are 252 samples, and multiples of 13 don't repeat modulo 256 within that many, so every
  // byte has its own value. A row, pixel or channel out of place can't go unnoticed.
  for (std::size_t k = 0; k < px.size(); ++k) px[k] = static_cast<std::uint8_t>(k * 13);
  const auto png = *folium_create::codecs::encode_png(px.data(), 12, 7, 3);
  auto made = folium_create::from_images({{"a.png", png}});
  ASSERT_TRUE(made);
  folium_testing::TempDir dir;
  const std::string path = create_test::saved(dir, *made);
  // The document is read back from the saved file, so both sides extract from the same bytes and
  // not from the objects still in memory.
  auto reread = folium_cos::document::Document::open(folium_cos::bytes::make_buffer(
      folium_testing::bytes_of(folium_testing::read_file(path))));
  ASSERT_TRUE(reread);
  auto ours = ex::extract_images(*reread, {0}, 0);
  ASSERT_EQ(ours.images.size(), 1u);
  ASSERT_EQ(folium_testing::run_tool({"pdfimages", "-png", path, (dir.path() / "img").string()}).exit_code, 0);
  const std::string theirs = folium_testing::read_file(dir.path() / "img-000.png");
  std::uint32_t w1 = 0, h1 = 0, w2 = 0, h2 = 0;
  // Both files are decoded before the comparison, because two PNG encoders may compress the same
  // pixels differently.
  const auto a = png_rgba(ours.images[0].bytes, w1, h1);
  const auto b = png_rgba(std::vector<std::uint8_t>(theirs.begin(), theirs.end()), w2, h2);
  EXPECT_EQ(w1, 12u);
  EXPECT_EQ(h1, 7u);
  EXPECT_EQ(a, b);
}

}  // namespace
