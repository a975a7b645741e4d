// Page pictures: which one lies under the pointer, the picture inside grouped artwork,
// copying refusals, the clipboard size limit, clipboard pixels from JPEG and GIF, and photos
// turned upright when embedded.

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "folium/engine/image_codecs.hpp"
#include "folium/engine/page_images.hpp"
#include "folium/testing/error_table.hpp"
#include "helpers.hpp"

namespace folium_engine::test {
namespace {

using folium_cos::object::ObjRef;
using folium_create::extract::ExportedFile;

// Checks how pictures on a page are found, copied, saved, decoded and turned, with every PDF,
// JPEG, PNG header and GIF built in memory. The generator here makes raw samples that the JPEG
// encoder turns into photos, and the PDF builders wrap those in a page whose content stream comes
// from the drawing helper. Tests of page pictures open such a document in a session and name
// pictures by zero-based page and draw order. Tests of the decoders skip the document and hand
// file bytes straight to the clipboard step. Many expected values follow from the sizes and
// formulas used in the builders, so the two must change together.
codecs::Raster gradient(std::uint32_t w, std::uint32_t h, int components) {
  codecs::Raster r{w, h, components, {}};
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x)
      for (int c = 0; c < components; ++c)
        r.samples.push_back(static_cast<std::uint8_t>(x * 8 + y * 3 + c));
  return r;
}

// Artwork: form 1 holds a 100 x 100 image (2) and form 3; form 3 holds form 4 and itself;
// form 4 holds a 640 x 480 JPEG (5). Form 6 holds nothing. The page draws `content` with
// those objects as /A to /F.
std::string artwork_pdf(const std::string& content = "") {
  // Closes the dictionary that each form below leaves open, so a form's text must end inside its
  // dictionary, after /Resources.
  const std::string form_tail = " /BBox [0 0 1 1] /Length 0 >>\nstream\n\nendstream";
  const auto jpeg = codecs::encode_jpeg(gradient(640, 480, 1), 92, std::nullopt);
  EXPECT_TRUE(jpeg);
  const std::string photo = jpeg ? std::string(jpeg->begin(), jpeg->end()) : std::string();
  // Object numbers follow the order of this list, and the references inside the strings rely on
  // it. The final 7 names the catalog, which is seventh here because the artwork takes the first
  // six numbers. Form 4 also points back to form 1 through /Up, so the nesting has a long cycle
  // besides form 3 naming itself, and a search has to end in spite of both.
  return folium_testing::write_pdf(
      {"<< /Type /XObject /Subtype /Form /Resources << /XObject << /A 2 0 R /B 3 0 R >> >>" +
           form_tail,
       "<< /Type /XObject /Subtype /Image /Width 100 /Height 100 /Length 0 >>\nstream\n\nendstream",
       "<< /Type /XObject /Subtype /Form /Resources << /XObject << /C 4 0 R /Self 3 0 R >> >>" +
           form_tail,
       "<< /Type /XObject /Subtype /Form /Resources << /XObject << /D 5 0 R /Up 1 0 R >> >>" +
           form_tail,
       "<< /Type /XObject /Subtype /Image /Width 640 /Height 480 /ColorSpace /DeviceGray "
       "/BitsPerComponent 8 /Filter /DCTDecode /Length " +
           std::to_string(photo.size()) + " >>\nstream\n" + photo + "\nendstream",
       "<< /Type /XObject /Subtype /Form /Resources << >>" + form_tail,
       "<< /Type /Catalog /Pages 8 0 R >>", "<< /Type /Pages /Kids [9 0 R] /Count 1 >>",
       "<< /Type /Page /Parent 8 0 R /MediaBox [0 0 612 792] /Contents 10 0 R /Resources << "
       "/XObject << /A 1 0 R /B 2 0 R /C 3 0 R /D 4 0 R /E 5 0 R /F 6 0 R >> >> >>",
       folium_testing::stream_object(content)},
      7);
}

// The operators drawing XObject `name` over `box` (left, bottom, right, top).
std::string draw(const std::string& name, Rect box) {
  // Fixed notation from to_string keeps the numbers valid in a content stream, where exponents are
  // not allowed. The matrix scales the unit square to the box and moves it: {50, 50, 150, 150}
  // gives 100 0 0 100 50 50. The q and Q pair keeps one drawing's matrix from adding to the next,
  // and the trailing space lets calls be joined.
  const auto n = [](double v) { return std::to_string(v); };
  return "q " + n(box[2] - box[0]) + " 0 0 " + n(box[3] - box[1]) + " " + n(box[0]) + " " +
         n(box[1]) + " cm /" + name + " Do Q ";
}

// One page drawing `file`, a JPEG, over 10 x 10 points.
std::string photo_pdf(const std::vector<std::uint8_t>& file, std::uint32_t width,
                      std::uint32_t height) {
  // The width and height go into the image dictionary as given and are not read from the file, so
  // callers must pass the JPEG's real size. /Length is taken from the byte count, and building the
  // string from iterators keeps the zero bytes a JPEG can hold.
  const std::string content = draw("P", {0, 0, 10, 10});
  return folium_testing::write_pdf(
      {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
       "/Resources << /XObject << /P 5 0 R >> >> >>",
       folium_testing::stream_object(content),
       "<< /Type /XObject /Subtype /Image /Width " + std::to_string(width) + " /Height " +
           std::to_string(height) +
           " /ColorSpace /DeviceGray /BitsPerComponent 8 /Filter /DCTDecode /Length " +
           std::to_string(file.size()) + " >>\nstream\n" + std::string(file.begin(), file.end()) +
           "\nendstream"});
}

TEST(PageImages, PictureInsideArtwork) {
  auto store = Store::open(buffer_of(artwork_pdf()));
  ASSERT_TRUE(store) << store.error().message();
  // Form 1 directly holds a picture of 10,000 pixels, yet the expected answer is the one of
  // 307,200 pixels two forms further down, so the search goes by size and not by nearness.
  // Starting at form 3 meets the self reference at once.
  EXPECT_EQ(copy_image::picture_in_form(*store, ObjRef{1, 0}), (ObjRef{5, 0}));
  EXPECT_EQ(copy_image::picture_in_form(*store, ObjRef{3, 0}), (ObjRef{5, 0}));
  // Artwork without a picture and an object number that the file does not contain give the same
  // empty answer.
  EXPECT_EQ(copy_image::picture_in_form(*store, ObjRef{6, 0}), std::nullopt);
  EXPECT_EQ(copy_image::picture_in_form(*store, ObjRef{42, 0}), std::nullopt);
}

TEST(PageImages, TopmostCountingPictureWins) {
  Session s = test_session();
  // Draw order sets the indices: B is 0, E is 1 and the empty artwork F is 2. F still counts in
  // the list of three although no pointer position finds it, so an index from the pointer lookup
  // fits the list.
  const DocId id = open_ok(s, artwork_pdf(draw("B", {0, 0, 100, 100}) + draw("E", {50, 50, 150, 150}) +
                                          draw("F", {0, 0, 200, 200})));
  const Document& doc = *s.get(id);
  ASSERT_EQ(page_images(doc, 0).size(), 3u);
  // The empty artwork on top is passed over; of the two overlapping pictures the later wins.
  EXPECT_EQ(page_image_at(doc, 0, 75, 75), 1u);
  // Only B and F cover this point, so passing over F leads down to index 0. At (190, 190) F alone
  // is left and the answer is empty.
  EXPECT_EQ(page_image_at(doc, 0, 10, 10), 0u);
  EXPECT_EQ(page_image_at(doc, 0, 100, 100), 1u);  // edges count
  EXPECT_EQ(page_image_at(doc, 0, 190, 190), std::nullopt);
  EXPECT_EQ(page_image_at(doc, 0, std::nan(""), 10), std::nullopt);
}

TEST(PageImages, ArtworkIsCopiedButNotSaved) {
  Session s = test_session();
  // Index 0 is form 1 with its nested pictures and index 1 is the empty form 6. The same artwork
  // is accepted for copying and refused for saving, so the two calls treat forms differently.
  const DocId id = open_ok(s, artwork_pdf(draw("A", {0, 0, 10, 10}) + draw("F", {0, 0, 10, 10})));
  const Document& doc = *s.get(id);
  // The artwork's largest picture is the one copied: the 640 x 480 photo, as it is stored.
  const auto copied = page_image_copy_file(doc, 0, 0);
  ASSERT_TRUE(copied) << copied.error();
  const auto photo = codecs::read_jpeg_info(copied->bytes);
  ASSERT_TRUE(photo.size);
  EXPECT_EQ(photo.size->width, 640u);
  EXPECT_EQ(photo.size->height, 480u);
  EXPECT_EQ(page_image_copy_file(doc, 0, 1).error().message(), "this artwork holds no picture");
  EXPECT_EQ(
      page_image_file(doc, 0, 0).error().message(),
      "grouped Form artwork is not a bitmap; Save Image As is only available for raster images");
  // Arguments count from zero and messages from one: page 1, image 4 is reported as page 2, image
  // 5.
  EXPECT_EQ(page_image_file(doc, 1, 4).error().message(), "page 2 has no image 5");
}

TEST(PageImages, TheStoredPictureIsSavedAsPng) {
  // A 2 x 1 RGB picture, red then blue, stored raw: the program hands it out as a PNG.
  const std::string content = draw("P", {0, 0, 10, 10});
  // The explicit length of 6 on the sample bytes is needed because they contain zeros; as a plain
  // C string they would end after the first byte. Six is also the /Length, 2 x 1 pixels of 3
  // bytes.
  const std::string pdf = folium_testing::write_pdf(
      {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] /Contents 5 0 R "
       "/Resources << /XObject << /P 4 0 R >> >> >>",
       std::string("<< /Type /XObject /Subtype /Image /Width 2 /Height 1 /ColorSpace /DeviceRGB "
                   "/BitsPerComponent 8 /Length 6 >>\nstream\n") +
           std::string("\xff\x00\x00\x00\x00\xff", 6) + "\nendstream",
       folium_testing::stream_object(content)});
  Session s = test_session();
  const DocId id = open_ok(s, pdf);
  const auto file = page_image_file(*s.get(id), 0, 0);
  ASSERT_TRUE(file) << file.error().message();
  EXPECT_EQ(file->extension, "png");
  ASSERT_GE(file->bytes.size(), 8u);
  EXPECT_EQ(std::string(file->bytes.begin(), file->bytes.begin() + 4), "\x89PNG");
  const auto pixels = page_image_rgba(*s.get(id), 0, 0);
  ASSERT_TRUE(pixels) << pixels.error();
  // Each RGB triple gains an alpha of 255, so the two pixels take 8 bytes.
  EXPECT_EQ(pixels->pixels, (std::vector<std::uint8_t>{255, 0, 0, 255, 0, 0, 255, 255}));
  auto store = Store::open(buffer_of(pdf));
  ASSERT_TRUE(store);
  EXPECT_FALSE(folium_create::extract::image_file(*store, ObjRef{3, 0}));  // a page, no picture
}

TEST(PageImages, CopyingRefusedByTheSecuritySettings) {
  const auto jpeg = codecs::encode_jpeg(gradient(4, 3, 1), 92, std::nullopt);
  ASSERT_TRUE(jpeg);
  // The same encrypted file is opened twice below. The user password leaves extraction forbidden
  // and the owner password lifts it. The picture itself is sound, so the refusals can only come
  // from the permission, and the owner's success at the end confirms that.
  const std::string file = qpdf_encrypt(photo_pdf(*jpeg, 4, 3), "user", "owner", {"--extract=n"});
  Session s = test_session();
  const DocId restricted = open_ok(s, file, "r.pdf", "user");
  const std::string refused =
      "the document's security settings don't allow copying text and images; open it with the "
      "owner password to "
      "make this change";
  const Document& doc = *s.get(restricted);
  // Saving, copying the file and reading the pixels each need their own check of the permission,
  // as each is an entry point that hands out the picture.
  EXPECT_EQ(page_image_file(doc, 0, 0).error().message(), refused);
  EXPECT_EQ(page_image_copy_file(doc, 0, 0).error().message(), refused);
  EXPECT_EQ(page_image_rgba(doc, 0, 0).error().message(), refused);
  const DocId full = open_ok(s, file, "o.pdf", "owner");
  EXPECT_TRUE(page_image_file(*s.get(full), 0, 0));
}

std::vector<std::uint8_t> png_header(std::uint32_t w, std::uint32_t h) {
  // The eight signature bytes are followed by the IHDR chunk's length of 13 and its name. Width
  // and height are big-endian, so 8001 becomes 00 00 1F 41. The last nine bytes are 8 bits per
  // sample, colour type 6 (RGBA), three zero settings and a zero checksum field. No pixel data
  // follows, which lets a test claim a huge size at no cost.
  std::vector<std::uint8_t> b{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A,
                              0,    0,   0,   13,  'I',  'H',  'D',  'R'};
  for (std::uint32_t v : {w, h})
    for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<std::uint8_t>(v >> shift));
  b.insert(b.end(), {8, 6, 0, 0, 0, 0, 0, 0, 0});
  return b;
}

// The clipboard's pixels of a picture file the extractor wrote.
std::expected<RgbaImage, PageImageError> pixels_of(const std::vector<std::uint8_t>& file) {
  // The vector parameter lets a test pass a braced list of bytes directly.
  return clipboard_pixels(file);
}

TEST(PageImages, ClipboardSizeLimit) {
  const std::string too_large =
      "the image is too large to copy (8001 \u00d7 8000 pixels); use Save Image As";
  // The two sizes sit on either side of the limit: 8001 x 8000 is 64,008,000 pixels and is refused
  // for its size, while 8000 x 8000 is exactly 64,000,000 and is not.
  EXPECT_EQ(pixels_of(png_header(8001, 8000)).error().message(), too_large);
  auto r = pixels_of(png_header(8000, 8000));
  ASSERT_FALSE(r);  // the header passes the size test; its missing data then fails to decode
  EXPECT_NE(r.error().message(), too_large);
  EXPECT_EQ(pixels_of(png_header(0, 5)).error().message(), "the image is empty");
}

TEST(PageImages, ClipboardPixelsFromAJpeg) {
  auto jpeg = codecs::encode_jpeg(gradient(4, 3, 1), 92, std::nullopt);
  ASSERT_TRUE(jpeg);
  Session s = test_session();
  const DocId id = open_ok(s, photo_pdf(*jpeg, 4, 3));
  auto r = page_image_rgba(*s.get(id), 0, 0);
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->width, 4u);
  EXPECT_EQ(r->height, 3u);
  // One grey sample per pixel becomes four bytes, 4 x 3 x 4 = 48. Byte 3 is the first pixel's
  // alpha, opaque because a JPEG carries none.
  EXPECT_EQ(r->pixels.size(), 48u);
  EXPECT_EQ(r->pixels[3], 255);
}

// A JPEG with an EXIF orientation segment after its JFIF header.
std::vector<std::uint8_t> photo(int orientation) {
  auto jpeg = codecs::encode_jpeg(gradient(30, 20, 3), 92, codecs::Density{1, 300, 150});
  EXPECT_TRUE(jpeg);
  // The segment length of 34 counts its own two bytes but not the FF E1 marker: 2, then 6 for the
  // Exif name, 8 for the little-endian TIFF header, 2 for the entry count, 12 for the one entry
  // and 4 for the empty link to a next directory. The entry is tag 0x0112, orientation, held as
  // one 16-bit value. Adding an entry means changing the length and the count.
  const std::vector<std::uint8_t> exif{0xFF,
                                       0xE1,
                                       0,
                                       34,
                                       'E',
                                       'x',
                                       'i',
                                       'f',
                                       0,
                                       0,
                                       'I',
                                       'I',
                                       42,
                                       0,
                                       8,
                                       0,
                                       0,
                                       0,
                                       1,
                                       0,
                                       0x12,
                                       0x01,
                                       3,
                                       0,
                                       1,
                                       0,
                                       0,
                                       0,
                                       static_cast<std::uint8_t>(orientation),
                                       0,
                                       0,
                                       0,
                                       0,
                                       0,
                                       0,
                                       0};
  // The JFIF segment has to come directly after the two-byte start marker. Its marker takes bytes
  // 2 and 3 and its length bytes 4 and 5; the length includes itself, so a length of 16 puts the
  // end at 4 + 16 = 20. The EXIF segment is inserted there, between whole segments.
  const std::size_t app0_end = 4 + ((*jpeg)[4] << 8 | (*jpeg)[5]);
  std::vector<std::uint8_t> out(jpeg->begin(),
                                jpeg->begin() + static_cast<std::ptrdiff_t>(app0_end));
  out.insert(out.end(), exif.begin(), exif.end());
  out.insert(out.end(), jpeg->begin() + static_cast<std::ptrdiff_t>(app0_end), jpeg->end());
  return out;
}

TEST(PageImages, PhotosAreTurnedUpright) {
  // Orientation 6 asks for a quarter turn, so the 30 x 20 photo comes out 20 x 30 and its density
  // of 300 by 150 becomes 150 by 300, which keeps the printed proportions. The orientation must be
  // gone afterwards, or a viewer that obeys it would turn the photo a second time.
  const Buffer turned = folium_cos::bytes::make_buffer(photo(6));
  EXPECT_EQ(jpeg_orientation(turned), 6);
  const Buffer upright = upright_photo(turned);
  ASSERT_NE(upright, turned);
  const auto info =
      codecs::read_jpeg_info(std::span<const std::uint8_t>(upright->data(), upright->size()));
  ASSERT_TRUE(info.size && info.density);
  EXPECT_EQ(info.size->width, 20u);
  EXPECT_EQ(info.size->height, 30u);
  EXPECT_EQ(*info.density, (codecs::Density{1, 150, 300}));
  EXPECT_EQ(info.orientation, std::nullopt);

  // Orientation 1 is already upright, so the buffer comes back unchanged and is not encoded again.
  const Buffer normal = folium_cos::bytes::make_buffer(photo(1));
  EXPECT_EQ(upright_photo(normal), normal);
  // The segment claims 65535 bytes and the data stops right after that length. A photo whose
  // header can't be followed is passed through as it is.
  const Buffer broken = buffer_of("\xFF\xD8\xFF\xE1\xFF\xFF");
  EXPECT_EQ(upright_photo(broken), broken);
}

// A one-frame GIF written with giflib: `rows` holds the frame's colour indices row by row,
// over a 16-colour table where index i is (i * 16, 255 - i * 16, i).
struct GifFrame {
  // The screen is the whole canvas, and the frame below may be smaller than it, shifted, or reach
  // past its edges.
  int screen_width = 2, screen_height = 2;
  int left = 0, top = 0, width = 2, height = 2;
  bool interlace = false;
  int transparent = NO_TRANSPARENT_COLOR;
  // Needs at least `height` rows of at least `width` indices below 16, listed from top to bottom
  // even for an interlaced frame.
  std::vector<std::vector<GifPixelType>> rows;
};

// UserData is the vector pointer given to EGifOpen, so that vector must outlive the encoder.
// Returning the full length tells giflib that everything was written.
int gif_write(GifFileType* gif, const GifByteType* data, int length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
  out->insert(out->end(), data, data + length);
  return length;
}

std::vector<std::uint8_t> make_gif(const GifFrame& f) {
  std::vector<std::uint8_t> out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, gif_write, &error);
  EXPECT_NE(gif, nullptr);
  // The expectation above records a failure but does not stop the function, so a null encoder has
  // to be left here.
  if (!gif) return out;
  GifColorType colours[16];
  for (int i = 0; i < 16; ++i)
    colours[i] = {static_cast<GifByteType>(i * 16), static_cast<GifByteType>(255 - i * 16),
                  static_cast<GifByteType>(i)};
  ColorMapObject* map = GifMakeMapObject(16, colours);
  // Graphics control extensions, used below for transparency, belong to the 89a version of the
  // format.
  EGifSetGifVersion(gif, true);
  EXPECT_EQ(EGifPutScreenDesc(gif, f.screen_width, f.screen_height, 8, 0, map), GIF_OK);
  // The control block applies to the image that follows it, so it has to be written before the
  // image descriptor.
  if (f.transparent != NO_TRANSPARENT_COLOR) {
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSAL_UNSPECIFIED;
    control.TransparentColor = f.transparent;
    GifByteType block[4];
    const size_t length = EGifGCBToExtension(&control, block);
    EXPECT_EQ(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), block),
              GIF_OK);
  }
  // The null colour map makes the frame use the screen's table of 16 colours.
  EXPECT_EQ(EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, f.interlace, nullptr), GIF_OK);
  // The encoder writes rows as given: an interlaced frame wants them in pass order.
  std::vector<int> order;
  if (f.interlace) {
    // The four GIF passes as first row and step. With 10 rows the order is 0, 8, then 4, then 2,
    // 6, then 1, 3, 5, 7, 9.
    for (auto [start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
      for (int y = start; y < f.height; y += step) order.push_back(y);
  } else {
    for (int y = 0; y < f.height; ++y) order.push_back(y);
  }
  for (int y : order) {
    // EGifPutLine takes a pointer it may write through, so it gets a copy and the caller's frame
    // stays as it was.
    std::vector<GifPixelType> row = f.rows[static_cast<std::size_t>(y)];
    EXPECT_EQ(EGifPutLine(gif, row.data(), f.width), GIF_OK);
  }
  // Closing writes the trailer and frees the encoder; the bytes in `out` are complete only after
  // this.
  EXPECT_EQ(EGifCloseFile(gif, &error), GIF_OK);
  GifFreeMapObject(map);
  return out;
}

std::array<std::uint8_t, 4> colour(int index) {
  // Repeats the formula of the table in make_gif with full alpha, so index 4 gives (64, 191, 4,
  // 255). A change to one needs the same change in the other, and indices must stay within 0 to
  // 15.
  return {static_cast<std::uint8_t>(index * 16), static_cast<std::uint8_t>(255 - index * 16),
          static_cast<std::uint8_t>(index), 255};
}

std::array<std::uint8_t, 4> pixel_at(const RgbaImage& image, std::uint32_t x, std::uint32_t y) {
  std::array<std::uint8_t, 4> p{};
  // Pixels lie row by row, four bytes each: (1, 1) in an image 2 wide starts at (1 * 2 + 1) * 4 =
  // 12. Nothing checks the range here, so tests confirm the image's size before reading where a
  // wrong size is possible.
  std::memcpy(p.data(), &image.pixels[(std::size_t{y} * image.width + x) * 4], 4);
  return p;
}

TEST(PageImages, ClipboardPixelsFromAGif) {
  constexpr std::array<std::uint8_t, 4> CLEAR{0, 0, 0, 0};
  {  // 2 x 2 with colour 3 transparent
    GifFrame f;
    f.transparent = 3;
    f.rows = {{1, 2}, {3, 4}};
    auto r = pixels_of(make_gif(f));
    ASSERT_TRUE(r) << r.error();
    ASSERT_EQ(r->width, 2u);
    ASSERT_EQ(r->height, 2u);
    ASSERT_EQ(r->pixels.size(), 16u);
    EXPECT_EQ(pixel_at(*r, 0, 0), colour(1));
    EXPECT_EQ(pixel_at(*r, 1, 0), colour(2));
    // Only the alpha is checked, which leaves the colour stored under a transparent pixel open.
    EXPECT_EQ(pixel_at(*r, 0, 1)[3], 0);
    EXPECT_EQ(pixel_at(*r, 1, 1), colour(4));
  }
  {  // interlaced: 10 rows cover all four passes; row y has colour y
    GifFrame f;
    f.screen_width = f.width = 3;
    f.screen_height = f.height = 10;
    f.interlace = true;
    for (int y = 0; y < 10; ++y)
      f.rows.push_back(std::vector<GifPixelType>(3, static_cast<GifPixelType>(y)));
    auto r = pixels_of(make_gif(f));
    ASSERT_TRUE(r) << r.error();
    ASSERT_EQ(r->height, 10u);
    // Rows left in stored order would show here: the second row written is row 8, so row 1 would
    // have colour 8.
    for (std::uint32_t y = 0; y < 10; ++y)
      EXPECT_EQ(pixel_at(*r, 2, y), colour(static_cast<int>(y))) << y;
  }
  {  // a 3 x 3 frame at (1, 1) on a 2 x 2 screen: only its top-left pixel shows
    GifFrame f;
    f.left = f.top = 1;
    f.width = f.height = 3;
    f.rows = {{5, 6, 7}, {8, 9, 10}, {11, 12, 13}};
    auto r = pixels_of(make_gif(f));
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(pixel_at(*r, 1, 1), colour(5));
    EXPECT_EQ(pixel_at(*r, 0, 0), CLEAR);
    EXPECT_EQ(pixel_at(*r, 1, 0), CLEAR);
    EXPECT_EQ(pixel_at(*r, 0, 1), CLEAR);
  }
}

TEST(PageImages, BrokenGifsAreRefused) {
  GifFrame f;
  f.screen_width = f.width = 16;
  f.screen_height = f.height = 16;
  for (int y = 0; y < 16; ++y) {
    f.rows.emplace_back();
    // As 7 and 16 share no factor, each row uses all 16 indices, and the step of 3 shifts the
    // pattern from row to row. Such varied data gives the compressor little to shorten, so there
    // are many places to cut.
    for (int x = 0; x < 16; ++x)
      f.rows.back().push_back(static_cast<GifPixelType>((x * 7 + y * 3) % 16));
  }
  const auto gif = make_gif(f);
  // The whole file must decode first, or the refusals below would prove nothing about the cuts.
  ASSERT_TRUE(pixels_of(gif));
  // Cut anywhere before the end of the pixel data (the last 2 bytes are the block end and
  // the trailer): an error, never a crash or a read past the end.
  for (std::size_t length = 0; length + 2 < gif.size(); ++length) {
    const std::vector<std::uint8_t> cut(gif.begin(),
                                        gif.begin() + static_cast<std::ptrdiff_t>(length));
    EXPECT_FALSE(pixels_of(cut)) << length;
  }
  // The signature is complete but the screen descriptor ends after the width.
  EXPECT_EQ(pixels_of({'G', 'I', 'F', '8', '9', 'a', 2, 0}).error().message(),
            "the image could not be read");

  // Bytes 6 to 9 hold the screen's width and height, low byte first, so 16 is 10 00. Only the copy
  // is altered and the frame stays 16 x 16, so the errors below come from the stated screen size
  // alone.
  const auto with_screen = [&](int width, int height) {
    auto b = gif;
    b[6] = static_cast<std::uint8_t>(width & 0xFF);
    b[7] = static_cast<std::uint8_t>(width >> 8);
    b[8] = static_cast<std::uint8_t>(height & 0xFF);
    b[9] = static_cast<std::uint8_t>(height >> 8);
    return b;
  };
  EXPECT_EQ(pixels_of(with_screen(0, 16)).error().message(), "the image is empty");
  EXPECT_EQ(pixels_of(with_screen(16, 0)).error().message(), "the image is empty");
  // Four bytes for each of these 4,294,836,225 pixels would not fit a 32-bit count, so the size
  // test must not wrap round to a small number.
  EXPECT_EQ(pixels_of(with_screen(65535, 65535)).error().message(),
            "the image is too large to copy (65535 \u00d7 65535 pixels); use Save Image As");
  // The decoder keeps its own limit for callers that pass a smaller one.
  EXPECT_EQ(codecs::decode_gif(gif, 100).error().message(), "the image needs more memory than allowed");
}

TEST(PageImages, ContentTypes) {
  EXPECT_EQ(image_content_type(buffer_of("GIF87a")), std::optional<std::string>("image/gif"));
  // One byte short of a full GIF signature is not enough, while the two bytes FF D8 already settle
  // a JPEG.
  EXPECT_EQ(image_content_type(buffer_of("GIF89")), std::nullopt);
  EXPECT_EQ(image_content_type(buffer_of("\xFF\xD8")), std::optional<std::string>("image/jpeg"));
  EXPECT_EQ(image_content_type(buffer_of("\x89PNG\r\n\x1A\n")),
            std::optional<std::string>("image/png"));
  EXPECT_EQ(image_content_type(buffer_of("x")), std::nullopt);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wswitch"
std::optional<PageImageError> page_image_sample(PageImageErrorKind kind) {
  using K = PageImageErrorKind;
  // There is no default case on purpose: with the switch warning raised to an error around this
  // function, a new kind stops the build until it gets a sample. Kinds whose message contains
  // values are built by the call that takes those values, and Decode and Extract carry a detail
  // text.
  switch (kind) {
    case K::NoImage: return PageImageError::no_image(1, 4);
    case K::TooLarge: return PageImageError::too_large(8001, 8000);
    case K::CopyRefused: return PageImageError::copy_refused();
    case K::Decode:
    case K::Extract: return PageImageError::with_detail(kind, "the stream ends early");
    case K::Unreadable:
    case K::NoObject:
    case K::NoPicture:
    case K::NotBitmap:
    case K::Format:
    case K::ImageUnreadable:
    case K::Empty: return PageImageError::of(kind);
  }
  // Reached only by a value outside the named kinds.
  return std::nullopt;
}
#pragma GCC diagnostic pop

TEST(PageImageErrorTable, EveryKindHasATemplateItsValuesFill) {
  folium_testing::expect_error_table<PageImageError>(page_image_sample);
}

}  // namespace
}  // namespace folium_engine::test
