// A mark over a corner of a picture (grey, colour, CMYK, YCCK and soft-masked JPEGs, fax
// pictures of each coding) clears that corner and keeps the rest, judged by poppler's
// pdfimages on the saved file; a picture whose data cannot be decoded still goes whole,
// and the tally says why. Inline images are cleared the same way and stay inline, judged by
// MuPDF's drawing of the page.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "folium/codec/jpeg.hpp"
#include "folium/codec/png.hpp"
#include "folium/cos/object.hpp"
#include "folium/redact/redact.hpp"
#include "folium/testing/cos_documents.hpp"
#include "folium/testing/outside_pictures.hpp"
#include "folium/testing/position_pages.hpp"
#include "folium/testing/tools.hpp"

namespace {

using folium_cos::document::Document;

constexpr std::uint32_t kSide = 64;

// A smooth picture of `components` samples a pixel, as JPEG at quality 90.
std::string photo(int components) {
  std::vector<std::uint8_t> samples(kSide * kSide * static_cast<std::size_t>(components));
  for (std::uint32_t y = 0; y < kSide; ++y)
    for (std::uint32_t x = 0; x < kSide; ++x)
      for (int c = 0; c < components; ++c)
        samples[(y * kSide + x) * static_cast<std::size_t>(components) + static_cast<std::size_t>(c)] =
            static_cast<std::uint8_t>(60 + x * 2 + y + c * 20);
  folium_codec::JpegWriteOptions options;
  options.quality = 90;
  auto jpeg = folium_codec::encode_jpeg(samples, kSide, kSide, components, options);
  EXPECT_TRUE(jpeg);
  return jpeg ? std::string(jpeg->begin(), jpeg->end()) : std::string();
}

std::string picture(const std::string& colour_space, const std::string& filter,
                    const std::string& data, const std::string& more = "", int bits = 8) {
  return "<< /Type /XObject /Subtype /Image /Width " + std::to_string(kSide) + " /Height " +
         std::to_string(kSide) + " /ColorSpace /" + colour_space + " /BitsPerComponent " +
         std::to_string(bits) + " /Filter /" + filter + " " + more + " /Length " +
         std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

// A smooth CMYK picture as Adobe's programs write it, YCCK-transformed when asked.
std::string cmyk_photo(bool ycck) {
  std::vector<std::uint8_t> samples(kSide * kSide * 4);
  for (std::uint32_t y = 0; y < kSide; ++y)
    for (std::uint32_t x = 0; x < kSide; ++x)
      for (std::uint32_t c = 0; c < 4; ++c)
        samples[(y * kSide + x) * 4 + c] = static_cast<std::uint8_t>(30 + x + y + c * 25);
  const auto jpeg = folium_testing::cmyk_jpeg(samples, kSide, kSide, ycck, 90);
  return std::string(jpeg.begin(), jpeg.end());
}

// A page of fax text: black strokes and dots of several widths on white.
std::string fax(folium_testing::FaxCoding coding) {
  std::vector<std::uint8_t> rows(kSide / 8 * kSide, 0);
  for (std::uint32_t y = 0; y < kSide; ++y)
    for (std::uint32_t x = 0; x < kSide; ++x)
      if ((x + 2 * y) % 11 < 3 || (y % 9 == 4 && x % 13 < 6))
        rows[y * (kSide / 8) + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
  const auto coded = folium_testing::fax_coded(rows, kSide, kSide, coding);
  EXPECT_FALSE(coded.empty());
  return std::string(coded.begin(), coded.end());
}

// One page drawing picture 5 over 100..300 × 400..600, a mark over its lower-left quarter.
std::string page_with(const std::string& image, const std::string& extra = "") {
  std::vector<std::string> objects{
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /XObject << /Im1 5 0 "
      "R >> >> /Contents 4 0 R /Annots [6 0 R] >>",
      folium_testing::stream_object("q 200 0 0 200 100 400 cm /Im1 Do Q"),
      image,
      "<< /Type /Annot /Subtype /Redact /Rect [100 400 200 500] /IC [0 0 0] >>",
  };
  if (!extra.empty()) objects.push_back(extra);
  return folium_testing::write_pdf(objects);
}

// The pictures pdfimages writes of `pdf` as PNG files, in its order.
std::vector<folium_codec::PngPicture> extracted(const std::string& pdf) {
  folium_testing::TempDir dir;
  const auto file = dir / "in.pdf";
  folium_testing::write_file(file, pdf);
  const auto ran = folium_testing::run_tool({"pdfimages", "-png", file.string(), (dir / "im").string()});
  EXPECT_EQ(ran.exit_code, 0) << ran.err;
  std::vector<std::filesystem::path> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    if (entry.path().extension() == ".png") names.push_back(entry.path());
  std::sort(names.begin(), names.end());
  std::vector<folium_codec::PngPicture> out;
  for (const auto& name : names) {
    const std::string bytes = folium_testing::read_file(name);
    auto png = folium_codec::decode_png(folium_testing::bytes_of(bytes), {});
    EXPECT_TRUE(png) << name;
    if (png) out.push_back(std::move(*png));
  }
  return out;
}

// Under the mark: pixel columns 0..31 of rows 32..63 (the picture's rows run top down).
bool under_mark(std::uint32_t x, std::uint32_t y) { return x < kSide / 2 && y >= kSide / 2; }

// How far the samples under the mark are from the cleared colour, inside it (three pixels
// in from its edges) and along its edges, where a JPEG's blocks blur the boundary; and the
// mean difference from `before` elsewhere.
struct Compared {
  int inside = 0;
  int edge = 0;
  double outside_mean = 0;
};
Compared compare(const folium_codec::PngPicture& before, const folium_codec::PngPicture& after,
                 int cleared) {
  Compared out;
  double sum = 0;
  std::size_t n = 0;
  const auto channels = static_cast<std::size_t>(after.channels);
  for (std::uint32_t y = 0; y < kSide; ++y)
    for (std::uint32_t x = 0; x < kSide; ++x)
      for (std::size_t c = 0; c < channels; ++c) {
        const std::size_t at = (y * kSide + x) * channels + c;
        if (under_mark(x, y)) {
          const int off = std::abs(int(after.samples[at]) - cleared);
          int& worst = x < kSide / 2 - 3 && y >= kSide / 2 + 3 ? out.inside : out.edge;
          worst = std::max(worst, off);
        } else {
          sum += std::abs(int(after.samples[at]) - int(before.samples[at]));
          ++n;
        }
      }
  out.outside_mean = n ? sum / static_cast<double>(n) : 0;
  return out;
}

// The encodings pdfimages lists for `pdf`, in its order.
std::vector<std::string> encodings(const std::string& pdf) {
  folium_testing::TempDir dir;
  const auto file = dir / "in.pdf";
  folium_testing::write_file(file, pdf);
  const auto ran = folium_testing::run_tool({"pdfimages", "-list", file.string()});
  EXPECT_EQ(ran.exit_code, 0) << ran.err;
  std::istringstream lines(ran.out);
  std::string line;
  std::getline(lines, line);
  std::getline(lines, line);
  std::vector<std::string> out;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string page, num, type, width, height, color, comp, bpc, enc;
    fields >> page >> num >> type >> width >> height >> color >> comp >> bpc >> enc;
    out.push_back(enc);
  }
  return out;
}

// `pdf` with its marks applied, saved; empty, failing the test, unless applying cleared one
// picture and removed none. A successful apply includes its own check that nothing is left
// under the marks.
std::string cleared_one(const std::string& pdf) {
  Document doc = folium_testing::open_text(pdf);
  const auto done = folium_redact::apply(doc, std::nullopt);
  EXPECT_TRUE(done) << done.error().message();
  if (!done) return {};
  EXPECT_EQ(done->images_cleared, 1u);
  EXPECT_EQ(done->images_removed, 0u);
  return folium_testing::saved(doc);
}

TEST(PhotoClear, AMarkedCornerIsClearedAndTheRestKept) {
  FOLIUM_REQUIRE_TOOL("pdfimages");
  using folium_testing::FaxCoding;
  const std::string grey = photo(1), colour = photo(3), cmyk = cmyk_photo(false),
                    ycck = cmyk_photo(true);
  std::vector<std::uint8_t> mask(kSide * kSide);
  for (std::size_t i = 0; i < mask.size(); ++i) mask[i] = static_cast<std::uint8_t>(128 + i % 100);
  const std::string mask_object =
      "<< /Type /XObject /Subtype /Image /Width " + std::to_string(kSide) + " /Height " +
      std::to_string(kSide) + " /ColorSpace /DeviceGray /BitsPerComponent 8 /Length " +
      std::to_string(mask.size()) + " >>\nstream\n" + std::string(mask.begin(), mask.end()) +
      "\nendstream";
  const std::string inverted = "/Decode [1 0 1 0 1 0 1 0]";
  const auto parms = [](int k, bool more) {
    return "/DecodeParms << /K " + std::to_string(k) + " /Columns 64" +
           (more ? std::string(" /EndOfLine true") : std::string()) + " >>";
  };
  struct Row {
    const char* what;
    std::string pdf;
    std::vector<std::string> encodings;  // pdfimages' list after: a soft mask is one more
    std::vector<int> cleared;            // each picture's cleared colour, as pdfimages shows it
    int tolerance;                       // inside the mark
    int edge_tolerance;
  } rows[] = {
      {"grey JPEG", page_with(picture("DeviceGray", "DCTDecode", grey)), {"jpeg"}, {0}, 2, 16},
      {"colour JPEG", page_with(picture("DeviceRGB", "DCTDecode", colour)), {"jpeg"}, {0}, 2, 16},
      {"soft-masked JPEG",
       page_with(picture("DeviceRGB", "DCTDecode", colour, "/SMask 7 0 R"), mask_object),
       {"jpeg", "image"}, {0, 0}, 2, 16},
      {"CMYK JPEG", page_with(picture("DeviceCMYK", "DCTDecode", cmyk)), {"jpeg"}, {255}, 2, 16},
      {"Adobe-inverted CMYK JPEG", page_with(picture("DeviceCMYK", "DCTDecode", cmyk, inverted)),
       {"jpeg"}, {0}, 2, 16},
      {"YCCK JPEG", page_with(picture("DeviceCMYK", "DCTDecode", ycck, inverted)), {"jpeg"}, {0}, 2, 16},
      // Colour-key masking needs the exact values: such a photo is kept losslessly.
      {"colour-keyed JPEG", page_with(picture("DeviceRGB", "DCTDecode", colour, "/Mask [0 10 0 10 0 10]")),
       {"image"}, {0}, 0, 0},
      {"T.6 fax", page_with(picture("DeviceGray", "CCITTFaxDecode", fax(FaxCoding::T6), parms(-1, false), 1)),
       {"image"}, {0}, 0, 0},
      {"T.4 fax", page_with(picture("DeviceGray", "CCITTFaxDecode", fax(FaxCoding::T4), parms(0, true), 1)),
       {"image"}, {0}, 0, 0},
      {"T.4 two-dimensional fax",
       page_with(picture("DeviceGray", "CCITTFaxDecode", fax(FaxCoding::T4TwoD), parms(4, true), 1)),
       {"image"}, {0}, 0, 0},
      // Black as 1, shown through an inverting /Decode: the cleared zero bits show white.
      {"fax with black as 1",
       page_with(picture("DeviceGray", "CCITTFaxDecode", fax(FaxCoding::T6),
                         "/DecodeParms << /K -1 /Columns 64 /BlackIs1 true >> /Decode [1 0]", 1)),
       {"image"}, {255}, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string saved = cleared_one(row.pdf);
    ASSERT_FALSE(saved.empty());
    const auto before = extracted(row.pdf);
    const auto after = extracted(saved);
    EXPECT_EQ(encodings(saved), row.encodings);
    ASSERT_EQ(before.size(), row.encodings.size());
    ASSERT_EQ(after.size(), row.encodings.size());
    for (std::size_t k = 0; k < row.encodings.size(); ++k) {
      SCOPED_TRACE(k);
      ASSERT_EQ(after[k].width, kSide);
      ASSERT_EQ(after[k].height, kSide);
      ASSERT_EQ(after[k].channels, before[k].channels);
      const bool lossy = row.encodings[k] == "jpeg";
      const Compared c = compare(before[k], after[k], row.cleared[k]);
      EXPECT_LE(c.inside, lossy ? row.tolerance : 0);
      EXPECT_LE(c.edge, lossy ? row.edge_tolerance : 0);
      if (lossy) {
        EXPECT_LE(c.outside_mean, 2.0);
      } else {
        EXPECT_EQ(c.outside_mean, 0.0);
      }
    }
  }
}

// Fax data that cannot be decoded, or claims more than can be: under part of a mark the
// picture goes whole, counted as such, whatever the data holds.
TEST(PhotoClear, AnUndecodablePictureGoesWholeAndIsCounted) {
  const std::string good = fax(folium_testing::FaxCoding::T6);
  const auto image = [](const std::string& size, const std::string& parms, const std::string& data) {
    return "<< /Type /XObject /Subtype /Image " + size + " /ColorSpace /DeviceGray "
           "/BitsPerComponent 1 /Filter /CCITTFaxDecode /DecodeParms << " + parms + " >> /Length " +
           std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
  };
  const std::string size = "/Width 64 /Height 64";
  struct Row {
    const char* what;
    std::string image;
  } rows[] = {
      {"a few bytes of noise", image(size, "/K -1 /Columns 64 /Rows 64", "\x26\xA0\x01\x10")},
      {"cut in half", image(size, "/K -1 /Columns 64", good.substr(0, good.size() / 2))},
      {"more rows claimed than coded", image(size, "/K -1 /Columns 64 /Rows 64000", good)},
      {"a huge claimed size", image("/Width 1048576 /Height 1048576", "/K -1 /Columns 1048576", good)},
      {"columns other than the width", image(size, "/K -1 /Columns 65", good)},
      {"no data", image(size, "/K -1 /Columns 64", "")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Document doc = folium_testing::open_text(page_with(row.image));
    const auto done = folium_redact::apply(doc, std::nullopt);
    ASSERT_TRUE(done) << done.error().message();
    EXPECT_EQ(done->images_removed, 1u);
    EXPECT_EQ(done->images_undecodable, 1u);
    EXPECT_EQ(done->images_cleared, 0u);
  }
}

// One page drawing an inline image over 100..164 × 400..464 (a device pixel a sample at
// 72 dpi), a mark without overlay colour over its lower-left quarter.
std::string inline_page(const std::string& entries, const std::string& data,
                        const std::string& before = "", const std::string& resources = "") {
  const std::string content = before + "q 64 0 0 64 100 400 cm BI " + entries + " ID " + data +
                              "\nEI Q";
  return folium_testing::write_pdf({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << " + resources +
          " >> /Contents 4 0 R /Annots [5 0 R] >>",
      folium_testing::stream_object(content),
      "<< /Type /Annot /Subtype /Redact /Rect [100 400 132 432] >>",
  });
}

// Samples of `components` bytes a pixel, none of them white space, so that no "EI" in the
// data can end the image early.
std::string inline_samples(int components) {
  std::string out;
  for (std::uint32_t y = 0; y < kSide; ++y)
    for (std::uint32_t x = 0; x < kSide; ++x)
      for (int c = 0; c < components; ++c)
        out.push_back(static_cast<char>(60 + (c == 0 ? x * 2 + y : c == 1 ? 100 + x : 120 - y)));
  return out;
}

std::string flate(const std::string& plain) {
  const auto s = folium_cos::object::Stream::flate(folium_cos::object::Dict{}, plain);
  const auto body = s.data.slice();
  return std::string(body.begin(), body.end());
}

TEST(PhotoClear, AnInlineImageUnderPartOfAMarkIsClearedInPlace) {
  FOLIUM_REQUIRE_TOOL("mutool");
  FOLIUM_REQUIRE_TOOL("qpdf");
  // A 4-pixel checkerboard of one-bit stencil samples: bytes 0xF0 and 0x0F only.
  std::string stencil;
  for (std::uint32_t y = 0; y < kSide; ++y)
    for (std::uint32_t b = 0; b < kSide / 8; ++b) stencil.push_back(static_cast<char>(((y / 4) % 2) ? 0x0F : 0xF0));
  struct Row {
    const char* what;
    std::string pdf;
    const char* kept;   // what the rewritten image's entries still say
    std::uint8_t cleared[3];
  } rows[] = {
      {"stencil mask painting its ones",
       inline_page("/W 64 /H 64 /IM true /D [1 0]", stencil, "1 0 0 rg "), "/IM true /D [1 0]",
       {255, 255, 255}},
      {"stencil mask painting its zeros", inline_page("/W 64 /H 64 /IM true /BPC 1", stencil, "0 0 1 rg "),
       "/IM true", {255, 255, 255}},
      {"grey, Flate", inline_page("/W 64 /H 64 /CS /G /BPC 8 /F /Fl", flate(inline_samples(1))), "/CS /G",
       {0, 0, 0}},
      {"colour, uncompressed", inline_page("/W 64 /H 64 /CS /RGB /BPC 8", inline_samples(3)), "/CS /RGB",
       {0, 0, 0}},
      {"colour named among the resources",
       inline_page("/W 64 /H 64 /CS /C0 /BPC 8", inline_samples(3), "", "/ColorSpace << /C0 /DeviceRGB >>"),
       "/CS /C0", {0, 0, 0}},
  };
  const double mark[4] = {100, 400, 132, 432};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string saved = cleared_one(row.pdf);
    ASSERT_FALSE(saved.empty());
    folium_testing::TempDir dir;
    folium_testing::write_file(dir / "before.pdf", row.pdf);
    folium_testing::write_file(dir / "after.pdf", saved);
    // Still an inline image, its entries as the page wrote them.
    const auto qdf = folium_testing::run_tool(
        {"qpdf", "--qdf", "--object-streams=disable", (dir / "after.pdf").string(), (dir / "qdf.pdf").string()});
    ASSERT_EQ(qdf.exit_code, 0) << qdf.err;
    const std::string plain = folium_testing::read_file(dir / "qdf.pdf");
    EXPECT_NE(plain.find(std::string("BI /W 64 /H 64 ") + row.kept), std::string::npos);
    const std::string before = folium_testing::positions::pixels_of(dir / "before.pdf");
    const std::string after = folium_testing::positions::pixels_of(dir / "after.pdf");
    ASSERT_FALSE(before.empty());
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(folium_testing::positions::changed_outside(before, after, mark), 0u);
    // Inside the mark, a pixel in from its edges: every one the cleared colour, where the
    // original showed something else.
    std::size_t wrong = 0, differed = 0;
    for (int y = 792 - 431; y < 792 - 401; ++y)
      for (int x = 101; x < 131; ++x) {
        const std::size_t i = (static_cast<std::size_t>(y) * 612 + x) * 3;
        const std::string want(reinterpret_cast<const char*>(row.cleared), 3);
        if (after.compare(i, 3, want) != 0) ++wrong;
        if (before.compare(i, 3, want) != 0) ++differed;
      }
    EXPECT_EQ(wrong, 0u);
    EXPECT_GT(differed, 100u);
  }
}

// An inline JPEG is decoded, cleared and written back losslessly, so the cleared corner is
// exact and the rest differs only by how two decoders round the same JPEG.
TEST(PhotoClear, AnInlineJpegIsClearedAndWrittenLosslessly) {
  FOLIUM_REQUIRE_TOOL("pdfimages");
  for (const auto& [space, components] : {std::pair{"/G", 1}, std::pair{"/RGB", 3}}) {
    SCOPED_TRACE(space);
    const std::string pdf =
        inline_page(std::string("/W 64 /H 64 /CS ") + space + " /BPC 8 /F /DCT", photo(components));
    const std::string saved = cleared_one(pdf);
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(encodings(pdf), std::vector<std::string>{"jpeg"});
    EXPECT_EQ(encodings(saved), std::vector<std::string>{"image"});
    const auto before = extracted(pdf);
    const auto after = extracted(saved);
    ASSERT_EQ(before.size(), 1u);
    ASSERT_EQ(after.size(), 1u);
    ASSERT_EQ(after[0].width, kSide);
    ASSERT_EQ(after[0].channels, before[0].channels);
    const Compared c = compare(before[0], after[0], 0);
    EXPECT_EQ(c.inside, 0);
    EXPECT_EQ(c.edge, 0);
    EXPECT_LE(c.outside_mean, 2.0);
  }
}

// An inline image that claims more than its data holds, or more than can be decoded, still
// goes whole under part of a mark.
TEST(PhotoClear, AHostileInlineImageGoesWhole) {
  struct Row {
    const char* what;
    std::string pdf;
    std::size_t undecodable;
  } rows[] = {
      {"a claimed size larger than its data",
       inline_page("/W 64 /H 64 /CS /G /BPC 8", inline_samples(1).substr(0, 100)), 0},
      {"a huge claimed size", inline_page("/W 1048576 /H 1048576 /CS /G /BPC 8", inline_samples(1)), 1},
      {"a filter that cannot be decoded", inline_page("/W 64 /H 64 /CS /G /BPC 8 /F /JPXDecode", "abc"), 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Document doc = folium_testing::open_text(row.pdf);
    const auto done = folium_redact::apply(doc, std::nullopt);
    ASSERT_TRUE(done) << done.error().message();
    EXPECT_EQ(done->images_removed, 1u);
    EXPECT_EQ(done->images_cleared, 0u);
    EXPECT_EQ(done->images_undecodable, row.undecodable);
    EXPECT_EQ(folium_testing::saved(doc).find(" ID "), std::string::npos);
  }
}

}  // namespace
