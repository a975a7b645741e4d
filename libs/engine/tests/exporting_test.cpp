// Exporting a document: the worker's source and exporter (page text, page images within the
// renderer's limits), the encoders' colour handling, the embedded pictures and their names,
// and the office page model and title.

#include <gtest/gtest.h>
#include <tiffio.h>

#include <cmath>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "folium/engine/exporting.hpp"
#include "folium/engine/image_codecs.hpp"
#include "folium/export/model.hpp"
#include "folium/testing/error_table.hpp"
#include "helpers.hpp"

namespace folium_engine::test {
namespace {

using exporting::Exporter;

// The stream carries no filter, so /Length has to equal the raw sample count of three bytes per
// pixel: 10 × 20 gives 600. The product is formed in `int` before the cast, which suits only small
// pictures.
std::string raw_image(int width, int height) {
  const std::string data(static_cast<std::size_t>(width * height * 3), '\x80');
  return "<< /Type /XObject /Subtype /Image /Width " + std::to_string(width) + " /Height " +
         std::to_string(height) + " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Length " +
         std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

// Two Letter pages: "A" with two pictures (10 × 20 and 40 × 40 pixels), then "B"; the
// first page turned by `rotate` degrees; an /Info title when `title` is not empty.
std::string two_pages(int rotate = 0, const std::string& title = "") {
  // Each `cm` scales the unit square an image fills, so /Im1 covers x 72 to 172 and y 400 to 600,
  // the box the office page test expects. The `q`/`Q` pairs keep the first matrix from multiplying
  // into the second.
  const std::string first =
      "BT /F1 24 Tf 72 700 Td (A) Tj ET q 100 0 0 200 72 400 cm /Im1 Do Q "
      "q 40 0 0 40 300 400 cm /Im2 Do Q";
  const std::string second = "BT /F1 24 Tf 72 700 Td (B) Tj ET";
  // Both pages carry this same dictionary, so /Im1 and /Im2 can be reached through either page,
  // although the content of the second holds only text.
  const std::string resources =
      "/Resources << /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold >> >> "
      "/XObject << /Im1 7 0 R /Im2 8 0 R >> >>";
  // The place in this list is the object number, counting from 1: the contents are 5 and 6, the
  // pictures 7 and 8, the title 9. An entry put in the middle shifts the later ones and breaks the
  // references written by hand.
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Rotate " + std::to_string(rotate) +
          " /Contents 5 0 R " + resources + " >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 6 0 R " + resources + " >>",
      folium_testing::stream_object(first),
      folium_testing::stream_object(second),
      raw_image(10, 20),
      raw_image(40, 40),
      "<< /Title (" + title + ") >>",
  };
  // An empty title leaves out the reference to object 9, so the document then has no /Info at all
  // rather than a blank title. The title goes into a literal string unescaped, so it must hold no
  // backslash or unbalanced parenthesis.
  return folium_testing::write_pdf(objects, 1, title.empty() ? "" : "/Info 9 0 R");
}

// The session ends when this returns, so the source has to serve the exporter without an open
// document behind it.
exporting::ExportSource source_of(const std::string& pdf) {
  Session s = test_session();
  const DocId id = open_ok(s, pdf);
  return s.get(id)->export_source();
}

// Gives a source whose page sizes, in points, are set by hand and need not match the pages in its
// bytes. The count is read before `sizes` is moved from, and the generated PDF gets that many
// pages.
exporting::ExportSource sized(std::vector<std::array<float, 2>> sizes) {
  exporting::ExportSource source;
  source.page_count = sizes.size();
  source.page_sizes = std::move(sizes);
  source.bytes = buffer_of(simple_pdf(static_cast<int>(source.page_count)));
  return source;
}

// `count` is in pixels, not bytes: 64 gives the 256 bytes of an 8 × 8 RGBA image.
std::vector<std::uint8_t> pixels(std::size_t count, std::array<std::uint8_t, 4> pixel) {
  std::vector<std::uint8_t> out;
  for (std::size_t i = 0; i < count; ++i) out.insert(out.end(), pixel.begin(), pixel.end());
  return out;
}

TEST(Exporting, PagesBeyondTheLastAreNamedCountingFromOne) {
  Exporter exporter = Exporter::from_source(sized({{612, 792}, {612, 792}, {612, 792},
                                                   {612, 792}, {612, 792}}));
  // Page arguments are indexes from zero, while messages count from one: with five pages, index 5
  // is the first that is missing and is reported as page 6.
  EXPECT_EQ(exporter.text(5).error().message(), "page 6 does not exist");
  EXPECT_EQ(exporter.image(5, 150, 0, 85).error().message(), "page 6 does not exist");
  // Index 0 exists, yet one bad index makes the whole call fail instead of returning the text of
  // the good pages.
  EXPECT_EQ(exporter.text_of({0, 7}).error().message(), "page 8 does not exist");
}

TEST(Exporting, ResolutionsStayWithinTheRendererLimits) {
  const Exporter exporter =
      Exporter::from_source(sized({{100, 100}, {612, 792}, {2000, 1000}, {7000, 7000}}));
  struct Case {
    std::size_t page;
    double asked;
    double used;
  };
  // The request is first brought into 18 to 1200, then lowered until neither side passes 8192
  // pixels and the page stays within 64 million. The 7000-point square would be held to about 84.3
  // by its side, but the pixel count gives 72 × 8000 / 7000, about 82.3, and the smaller wins. A
  // page that does not exist gives no error here; only the range applies.
  for (const Case& c : std::vector<Case>{
           {0, 10, 18},                         // below the range
           {0, 5000, 1200},                     // above it
           {0, std::nan(""), 18},               // not a number
           {1, 1200, 72.0 * 8192 / 792},        // Letter: its height reaches 8192 pixels first
           {1, 300, 300},                       // well inside
           {2, 600, 72.0 * 8192 / 2000},        // the longer side decides
           {3, 600, 72.0 * std::sqrt(64e6 / 49e6)},  // the pixel count decides
           {9, 5000, 1200},                     // no such page: the kept resolution
       })
    EXPECT_NEAR(exporter.dpi_used(c.page, c.asked), c.used, 1e-9) << c.page << " " << c.asked;
  // A plain figure for the Letter case, so that the expectation does not rest on the formula
  // alone.
  EXPECT_NEAR(exporter.dpi_used(1, 1200), 744.7, 0.05);
}

TEST(Exporting, PageTextsAreTrimmedAndSeparatedByFormFeeds) {
  Exporter exporter = Exporter::from_source(source_of(two_pages()));
  EXPECT_EQ(exporter.text(0).value(), "A");
  // In a list each page's text ends with a newline and a form feed stands between pages, not after
  // the last. The single-page call above adds neither.
  EXPECT_EQ(exporter.text_of({0, 1}).value(), "A\n\fB\n");
  EXPECT_EQ(exporter.text_of({1}).value(), "B\n");
  EXPECT_EQ(exporter.text_of({}).value(), "");
}

TEST(Exporting, PageImagesAreDrawnAtTheResolutionUsed) {
  Exporter exporter = Exporter::from_source(source_of(two_pages()));
  // The arguments are page index, resolution, format and JPEG quality. At 150 dots per inch a
  // Letter page is 612 × 150 / 72 = 1275 by 792 × 150 / 72 = 1650 pixels.
  const auto png = exporter.image(0, 150, 0, 85);
  ASSERT_TRUE(png) << png.error().message();
  const auto size = codecs::png_size(*png);
  ASSERT_TRUE(size);
  EXPECT_EQ(size->width, 1275u);
  EXPECT_EQ(size->height, 1650u);
  const auto jpeg = exporter.image(1, 72, 1, 85);
  ASSERT_TRUE(jpeg) << jpeg.error().message();
  EXPECT_EQ(codecs::read_jpeg_info(*jpeg).size->width, 612u);
  // Format 7 has no encoder of its own and comes out as TIFF, as 2 does. The signature is built
  // with an explicit length because its fourth byte is zero and would otherwise end the string.
  const auto tiff = exporter.image(1, 36, 7, 85);
  ASSERT_TRUE(tiff) << tiff.error().message();
  EXPECT_EQ(std::string(tiff->begin(), tiff->begin() + 4), std::string("II*\0", 4));
}

// The files as `file` sees them from outside: the colour type, byte order and size.
TEST(Exporting, PageImageFilesAreWhatTheyClaim) {
  FOLIUM_REQUIRE_TOOL("file");
  Exporter exporter = Exporter::from_source(source_of(two_pages()));
  folium_testing::TempDir dir;
  struct Case {
    std::uint8_t format;
    std::vector<std::string> says;
  };
  // 36 dots per inch is half a pixel per point, hence 306 × 396. Only these fragments are searched
  // for, so the rest of the tool's wording may vary.
  for (const Case& c : std::vector<Case>{
           {0, {"PNG image data", "306 x 396", "8-bit/color RGBA"}},
           {1, {"JPEG image data", "306x396"}},
           {2, {"TIFF image data, little-endian"}},
       }) {
    const auto bytes = exporter.image(0, 36, c.format, 90);
    ASSERT_TRUE(bytes) << bytes.error().message();
    const auto path = dir / ("page." + std::to_string(c.format));
    folium_testing::write_file(path, std::string(bytes->begin(), bytes->end()));
    const auto run = folium_testing::run_tool({"file", "-b", path.string()});
    for (const auto& part : c.says)
      EXPECT_NE(run.out.find(part), std::string::npos) << run.out;
  }
}

TEST(Exporting, JpegQualityIsKeptBetweenOneAndAHundred) {
  const auto rgba = pixels(64, {200, 30, 90, 255});
  EXPECT_EQ(exporting::encode_jpeg(8, 8, rgba, 0).value(), exporting::encode_jpeg(8, 8, rgba, 1).value());
  EXPECT_EQ(exporting::encode_jpeg(8, 8, rgba, 150).value(),
            exporting::encode_jpeg(8, 8, rgba, 100).value());
  // Shows that quality changes the output at all; without it, an encoder that ignored the argument
  // would pass the two equalities above.
  EXPECT_NE(exporting::encode_jpeg(8, 8, rgba, 1).value(), exporting::encode_jpeg(8, 8, rgba, 100).value());
}

// The first pixel of a TIFF file, read back through libtiff, and its resolution tags.
struct TiffPixel {
  std::array<std::uint8_t, 3> rgb{};
  float x_resolution = 0;
  std::uint16_t unit = 0;
  std::uint16_t compression = 0;
  std::uint16_t samples = 0;
};
// libtiff opens the file by path, so the bytes go through a temporary directory. If it cannot be
// opened, the zeros of the defaults come back, and they differ from the tag values the caller
// expects.
TiffPixel read_tiff(const std::vector<std::uint8_t>& bytes) {
  folium_testing::TempDir dir;
  const auto path = dir / "page.tif";
  folium_testing::write_file(path, std::string(bytes.begin(), bytes.end()));
  TiffPixel out;
  TIFF* tiff = TIFFOpen(path.c_str(), "r");
  EXPECT_NE(tiff, nullptr);
  // A gtest `ASSERT_` cannot be used in a function that returns a value, so the null handle is
  // checked by hand before libtiff is given it.
  if (tiff == nullptr) return out;
  // `TIFFGetField` writes through untyped variadic pointers, so the field types must match the
  // tags exactly: `float` for the resolution, 16-bit integers for the other three.
  TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &out.x_resolution);
  TIFFGetField(tiff, TIFFTAG_RESOLUTIONUNIT, &out.unit);
  TIFFGetField(tiff, TIFFTAG_COMPRESSION, &out.compression);
  TIFFGetField(tiff, TIFFTAG_SAMPLESPERPIXEL, &out.samples);
  std::vector<std::uint8_t> row(static_cast<std::size_t>(TIFFScanlineSize(tiff)));
  EXPECT_EQ(TIFFReadScanline(tiff, row.data(), 0, 0), 1);
  out.rgb = {row[0], row[1], row[2]};
  TIFFClose(tiff);
  return out;
}

TEST(Exporting, EncodersHandleTransparencyByFormat) {
  struct Case {
    std::array<std::uint8_t, 4> premultiplied;
    std::array<std::uint8_t, 4> png;
    std::array<std::uint8_t, 3> over_white;
  };
  // Input colours are already multiplied by alpha. PNG divides it out again: 64 × 255 / 128 rounds
  // to 128. JPEG and TIFF have no alpha here and add the white behind: 64 + 255 − 128 = 191, and
  // 127 for the empty channels. Alpha 0 must not lead to a division, and in the last row, where
  // colour exceeds alpha, both results are capped.
  for (const Case& c : std::vector<Case>{
           {{64, 0, 0, 128}, {128, 0, 0, 128}, {191, 127, 127}},
           {{0, 0, 0, 0}, {0, 0, 0, 0}, {255, 255, 255}},
           {{10, 20, 30, 255}, {10, 20, 30, 255}, {10, 20, 30}},
           {{255, 255, 255, 1}, {255, 255, 255, 1}, {255, 255, 255}},  // at most 255
       }) {
    const auto rgba = pixels(64, c.premultiplied);
    const auto png = exporting::encode_png(8, 8, rgba);
    ASSERT_TRUE(png) << png.error().message();
    const auto decoded = codecs::decode_png(*png, 1 << 20);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(std::vector<std::uint8_t>(decoded->samples.begin(), decoded->samples.begin() + 4),
              std::vector<std::uint8_t>(c.png.begin(), c.png.end()));
    const auto jpeg = exporting::encode_jpeg(8, 8, rgba, 100);
    ASSERT_TRUE(jpeg) << jpeg.error().message();
    const auto from_jpeg = codecs::decode_jpeg(*jpeg, 1 << 20);
    ASSERT_TRUE(from_jpeg);
    // JPEG is lossy even at quality 100, so its samples may be off by 2; the uncompressed TIFF
    // below has to match exactly.
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(from_jpeg->samples[static_cast<std::size_t>(k)], c.over_white[static_cast<std::size_t>(k)], 2);
    const auto tiff = exporting::encode_tiff(8, 8, rgba);
    ASSERT_TRUE(tiff) << tiff.error().message();
    const TiffPixel read = read_tiff(*tiff);
    EXPECT_EQ(read.rgb, c.over_white);
    // The encoder is given no resolution, so the file states a neutral 1.0 without a unit instead
    // of a made-up physical size.
    EXPECT_EQ(read.x_resolution, 1.0F);
    EXPECT_EQ(read.unit, RESUNIT_NONE);
    EXPECT_EQ(read.compression, COMPRESSION_NONE);
    EXPECT_EQ(read.samples, 3);
  }
  // Too few pixels for the size is an error, not a read past the buffer.
  EXPECT_FALSE(exporting::encode_png(8, 8, pixels(10, {0, 0, 0, 0})));
  EXPECT_FALSE(exporting::encode_tiff(0, 8, {}));
}

TEST(Exporting, EmbeddedPicturesKeepThoseAtLeastTheSmallestSide) {
  const auto source = source_of(two_pages());
  struct Case {
    std::uint32_t min_side;
    std::vector<std::uint32_t> widths;
  };
  // The smaller side decides, and the limit is inclusive: the 10 × 20 picture stays at 10 and goes
  // at 11, while the 40 × 40 one goes at 41.
  for (const Case& c : std::vector<Case>{{0, {10, 40}}, {10, {10, 40}}, {11, {40}}, {41, {}}}) {
    const auto found = exporting::extract_images(source, {0, 1}, c.min_side);
    ASSERT_TRUE(found) << found.error().message();
    std::vector<std::uint32_t> widths;
    for (const auto& image : found->images) widths.push_back(image.width);
    EXPECT_EQ(widths, c.widths) << c.min_side;
    // Pictures dropped for their size do not add to `left_out`, which stays 0 even when the result
    // is empty.
    EXPECT_EQ(found->left_out, 0u);
  }
  // Page 2 draws the same pictures: each is listed once, for the page it was found on first.
  const auto both = exporting::extract_images(source, {1, 0}, 0).value();
  ASSERT_EQ(both.images.size(), 2u);
  // Pages are searched in the order asked for, not in document order, so with {1, 0} the pictures
  // belong to index 1.
  EXPECT_EQ(both.images[0].page, 1u);
  exporting::ExportSource broken = source;
  broken.bytes = buffer_of("not a pdf");
  EXPECT_FALSE(exporting::extract_images(broken, {0}, 0));
}

TEST(Exporting, PictureFileNamesCountFromOneWithFourDigits) {
  folium_create::extract::ExtractedImage image;
  image.page = 2;
  image.extension = "png";
  // The page index is raised by one, but the picture number is used as passed. Four digits is a
  // minimum width, so 12345 below is not cut.
  EXPECT_EQ(exporting::image_file_name("scan", 7, image), "scan_Page_3_Image_0007.png");
  image.page = 3;
  image.extension = "jpg";
  EXPECT_EQ(exporting::image_file_name("Doc", 12345, image), "Doc_Page_4_Image_12345.jpg");
}

TEST(Exporting, OfficePagesAreLaidOutOnTheDisplayedPage) {
  for (int rotate : {0, 90}) {
    Session s = test_session();
    const DocId id = open_ok(s, two_pages(rotate));
    const auto pages = s.get(id)->export_pages();
    ASSERT_EQ(pages.size(), 2u);
    const folium_export::Page& page = pages[0];
    ASSERT_EQ(page.blocks.size(), 1u) << rotate;
    EXPECT_EQ(page.blocks[0].text, "A");
    EXPECT_TRUE(page.blocks[0].bold);
    EXPECT_FALSE(page.blocks[0].italic);
    ASSERT_EQ(page.images.size(), 2u) << rotate;
    const folium_export::Image& im = page.images[0];
    EXPECT_EQ(im.ext, "png");
    // Width and height are the picture's own, before the page is turned, so they stay 100 × 200
    // for both rotations; only the box and the angle change.
    EXPECT_NEAR(im.width, 100, 1e-6);
    EXPECT_NEAR(im.height, 200, 1e-6);
    if (rotate == 0) {
      EXPECT_EQ(page.width, 612);
      EXPECT_NEAR(im.x0, 72, 1e-3);
      EXPECT_NEAR(im.y0, 400, 1e-3);
      EXPECT_NEAR(im.x1, 172, 1e-3);
      EXPECT_NEAR(im.y1, 600, 1e-3);
      EXPECT_NEAR(im.angle, 0, 1e-9);
      EXPECT_GT(page.blocks[0].y0, 690);
    } else {
      // Turned a quarter clockwise: user x runs down the displayed page, user y across it.
      EXPECT_EQ(page.width, 792);
      // A point (x, y) lands at (y, 612 − x): y 400 to 600 becomes the horizontal extent, and x 72
      // to 172 becomes 612 − 172 = 440 up to 612 − 72 = 540. Clockwise turns count as negative
      // angles.
      EXPECT_NEAR(im.x0, 400, 1e-3);
      EXPECT_NEAR(im.y0, 440, 1e-3);
      EXPECT_NEAR(im.x1, 600, 1e-3);
      EXPECT_NEAR(im.y1, 540, 1e-3);
      EXPECT_NEAR(im.angle, -90, 1e-9);
      EXPECT_GT(page.blocks[0].x0, 690);
    }
  }
}

// Doubled narrow letters in condensed Helvetica ("will", "shall" at 70 % width) keep both
// letters in the office export's words and in the page's text, as pdftotext reads them.
TEST(Exporting, DoubledNarrowLettersKeepEveryLetter) {
  // A Helvetica "l" is 222 thousandths of the font size wide, so at 10 points and 70 % it advances
  // about 1.55 points. The two letters of a pair therefore start very close together, and joining
  // them as one would lose a letter.
  const std::string pdf = folium_testing::write_pdf({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
      "/Resources << /Font << /F1 5 0 R >> >> >>",
      folium_testing::stream_object("BT /F1 10 Tf 70 Tz 72 700 Td (We will and shall call all.) Tj ET"),
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
  });
  Session s = test_session();
  const DocId id = open_ok(s, pdf);
  const auto pages = s.get(id)->export_pages();
  ASSERT_EQ(pages.size(), 1u);
  std::string words;
  for (const auto& block : pages[0].blocks) words += block.text;
  EXPECT_EQ(words, "We will and shall call all.");
  EXPECT_EQ(Exporter::from_source(source_of(pdf)).text(0).value(), "We will and shall call all.");
  // The skip comes after the engine's own checks, so those run even where the tool is absent.
  if (!folium_testing::have_tool("pdftotext")) GTEST_SKIP() << "pdftotext is not installed";
  const folium_testing::TempDir dir;
  folium_testing::write_file(dir / "condensed.pdf", pdf);
  const auto read = folium_testing::run_tool({"pdftotext", (dir / "condensed.pdf").string(), "-"});
  EXPECT_NE(read.out.find("We will and shall call all."), std::string::npos) << read.out;
}

TEST(Exporting, OfficeTitleIsTheDocumentTitleOrItsName) {
  struct Case {
    std::string title;
    std::string name;
    std::string shown;
  };
  // A document title wins over the file name. Otherwise a trailing ".pdf" is removed as often as
  // it occurs, and only in lower case, so "Report.PDF" stays whole.
  for (const Case& c : std::vector<Case>{{"", "Report.pdf.pdf", "Report"},
                                         {"", "Report.PDF", "Report.PDF"},
                                         {"Annual Figures", "Report.pdf", "Annual Figures"}}) {
    Session s = test_session();
    const DocId id = open_ok(s, two_pages(0, c.title), c.name);
    const auto html = s.get(id)->export_office(2);
    ASSERT_TRUE(html) << html.error().message();
    const std::string text(html->begin(), html->end());
    EXPECT_NE(text.find("<title>" + c.shown + "</title>"), std::string::npos) << c.name;
    const auto docx = s.get(id)->export_office(0).value();
    // A DOCX file is a ZIP archive, which starts with "PK".
    EXPECT_EQ(std::string(docx.begin(), docx.begin() + 2), "PK");
    // This compares whole files from two separate calls, so the DOCX writer must give identical
    // bytes for an unchanged document.
    EXPECT_EQ(s.get(id)->export_office(99).value(), docx);  // any other format is DOCX
    const auto rtf = s.get(id)->export_office(3).value();
    EXPECT_EQ(std::string(rtf.begin(), rtf.begin() + 5), "{\\rtf");
  }
}

#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wswitch"
std::optional<exporting::ExportError> export_sample(exporting::ExportErrorKind kind) {
  using exporting::ExportError;
  using K = exporting::ExportErrorKind;
  // There is no `default` on purpose of the check: with `-Wswitch` raised to an error, a kind
  // added to the enum stops the build until it gets a sample here, and a `default` would silence
  // that.
  switch (kind) {
    case K::NoPage:
    case K::NoTextLayer:
    case K::NotDrawn: return ExportError::of_page(kind, 4);
    case K::PageFailed: return ExportError::of_page(kind, 4, "the content stream ends early");
    case K::Unreadable: return ExportError::unreadable(folium_cos::CosError::not_pdf());
    case K::Encoder: return ExportError::encoder("out of memory");
    case K::NoBytes:
    case K::EmptyImage:
    case K::ShortImage: return ExportError::of(kind);
  }
  // Reached only for a value that matches no enumerator.
  return std::nullopt;
}
#pragma GCC diagnostic pop

TEST(ExportErrorTable, EveryKindHasATemplateItsValuesFill) {
  folium_testing::expect_error_table<exporting::ExportError>(export_sample);
  // The sample was made with page index 4, which the message shows as page 5, followed by the
  // detail text.
  EXPECT_EQ(export_sample(exporting::ExportErrorKind::PageFailed)->message(),
            "page 5: the content stream ends early");
}

TEST(Exporting, EncodersRefuseAnImageWithoutItsPixels) {
  // Sixteen bytes, or four pixels. A 3 × 3 image needs 36 and is short; a width of 0 is reported
  // as empty although the buffer holds more than enough.
  const std::vector<std::uint8_t> four(4 * 4, 255);
  for (const auto& [width, height, kind] :
       {std::tuple{0u, 1u, exporting::ExportErrorKind::EmptyImage},
        std::tuple{3u, 3u, exporting::ExportErrorKind::ShortImage}}) {
    EXPECT_EQ(exporting::encode_png(width, height, four).error().kind(), kind);
    EXPECT_EQ(exporting::encode_jpeg(width, height, four, 80).error().kind(), kind);
    EXPECT_EQ(exporting::encode_tiff(width, height, four).error().kind(), kind);
  }
}

TEST(GreyPng, OneChannelSamplesComeBackAsTheyWereWritten) {
  std::vector<std::uint8_t> grey(7 * 5);
  // 53 is odd, so the 35 samples all differ modulo 256 (index 5 gives 265 − 256 = 9), and a
  // swapped or shifted sample shows up.
  for (std::size_t i = 0; i < grey.size(); ++i) grey[i] = static_cast<std::uint8_t>(i * 53 % 256);
  const auto png = exporting::encode_grey_png(7, 5, grey);
  ASSERT_TRUE(png);
  // The bytes read next lie in the header chunk: 8 of signature, 4 of length, 4 of chunk type and
  // 8 of width and height put the bit depth at offset 24. The size check keeps both reads inside
  // the buffer.
  ASSERT_GT(png->size(), 26u);
  EXPECT_EQ((*png)[24], 8);  // bit depth
  EXPECT_EQ((*png)[25], 0);  // colour type: grey
  const auto decoded = codecs::decode_png(*png, 1 << 20);
  ASSERT_TRUE(decoded);
  ASSERT_EQ(decoded->width, 7u);
  ASSERT_EQ(decoded->height, 5u);
  const auto rgba = codecs::to_rgba(*decoded);
  // Expansion to RGBA takes four bytes per pixel, so the red byte of pixel `i` is at `i * 4` and
  // must equal the grey value.
  for (std::size_t i = 0; i < grey.size(); ++i) EXPECT_EQ(rgba[i * 4], grey[i]) << i;
  EXPECT_EQ(exporting::encode_grey_png(0, 5, grey).error().kind(), exporting::ExportErrorKind::EmptyImage);
  // 7 × 6 needs 42 samples and 35 are given.
  EXPECT_EQ(exporting::encode_grey_png(7, 6, grey).error().kind(), exporting::ExportErrorKind::ShortImage);
}

}  // namespace
}  // namespace folium_engine::test
