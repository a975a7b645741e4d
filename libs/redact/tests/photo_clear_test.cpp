// A mark over a corner of a JPEG picture (grey, colour, soft-masked) clears that corner and
// keeps the rest, judged by poppler's pdfimages on the saved file; a picture whose encoding
// cannot be decoded still goes whole, and the tally says why.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "folium/codec/jpeg.hpp"
#include "folium/codec/png.hpp"
#include "folium/redact/redact.hpp"
#include "folium/testing/cos_documents.hpp"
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
                    const std::string& data, const std::string& more = "") {
  return "<< /Type /XObject /Subtype /Image /Width " + std::to_string(kSide) + " /Height " +
         std::to_string(kSide) + " /ColorSpace /" + colour_space +
         " /BitsPerComponent 8 /Filter /" + filter + " " + more + " /Length " +
         std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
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

// The largest sample under the mark, and the mean difference from `before` elsewhere, of a
// pixel's samples away from the mark's edge (where the picture's own sampling decides).
struct Compared {
  int under_max = 0;
  double outside_mean = 0;
};
Compared compare(const folium_codec::PngPicture& before, const folium_codec::PngPicture& after) {
  Compared out;
  double sum = 0;
  std::size_t n = 0;
  const auto channels = static_cast<std::size_t>(after.channels);
  for (std::uint32_t y = 0; y < kSide; ++y)
    for (std::uint32_t x = 0; x < kSide; ++x)
      for (std::size_t c = 0; c < channels; ++c) {
        const std::size_t at = (y * kSide + x) * channels + c;
        if (under_mark(x, y)) {
          out.under_max = std::max<int>(out.under_max, after.samples[at]);
        } else {
          sum += std::abs(int(after.samples[at]) - int(before.samples[at]));
          ++n;
        }
      }
  out.outside_mean = n ? sum / static_cast<double>(n) : 0;
  return out;
}

TEST(PhotoClear, AMarkedCornerIsClearedAndTheRestKept) {
  FOLIUM_REQUIRE_TOOL("pdfimages");
  const std::string grey = photo(1), colour = photo(3);
  std::vector<std::uint8_t> mask(kSide * kSide);
  for (std::size_t i = 0; i < mask.size(); ++i) mask[i] = static_cast<std::uint8_t>(128 + i % 100);
  const std::string mask_object =
      "<< /Type /XObject /Subtype /Image /Width " + std::to_string(kSide) + " /Height " +
      std::to_string(kSide) + " /ColorSpace /DeviceGray /BitsPerComponent 8 /Length " +
      std::to_string(mask.size()) + " >>\nstream\n" + std::string(mask.begin(), mask.end()) +
      "\nendstream";
  struct Row {
    const char* what;
    std::string pdf;
    std::size_t pictures;  // pdfimages' count: a soft mask is one more
  } rows[] = {
      {"grey JPEG", page_with(picture("DeviceGray", "DCTDecode", grey)), 1},
      {"colour JPEG", page_with(picture("DeviceRGB", "DCTDecode", colour)), 1},
      {"soft-masked JPEG",
       page_with(picture("DeviceRGB", "DCTDecode", colour, "/SMask 7 0 R"), mask_object), 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Document doc = folium_testing::open_text(row.pdf);
    const auto done = folium_redact::apply(doc, std::nullopt);
    ASSERT_TRUE(done) << done.error().message();
    EXPECT_EQ(done->images_cleared, 1u);
    EXPECT_EQ(done->images_removed, 0u);
    const std::string saved = folium_testing::saved(doc);
    const auto before = extracted(row.pdf);
    const auto after = extracted(saved);
    ASSERT_EQ(before.size(), row.pictures);
    ASSERT_EQ(after.size(), row.pictures);
    for (std::size_t k = 0; k < row.pictures; ++k) {
      SCOPED_TRACE(k);
      ASSERT_EQ(after[k].width, kSide);
      ASSERT_EQ(after[k].height, kSide);
      ASSERT_EQ(after[k].channels, before[k].channels);
      const Compared c = compare(before[k], after[k]);
      EXPECT_EQ(c.under_max, 0);
      EXPECT_LE(c.outside_mean, 2.0);
    }
  }
}

// A fax picture cannot be decoded: under part of a mark it goes whole, counted as such.
TEST(PhotoClear, AnUndecodablePictureGoesWholeAndIsCounted) {
  const std::string fax = "<< /Type /XObject /Subtype /Image /Width 64 /Height 64 /ColorSpace "
                          "/DeviceGray /BitsPerComponent 1 /Filter /CCITTFaxDecode /DecodeParms "
                          "<< /K -1 /Columns 64 /Rows 64 >> /Length 4 >>\nstream\n\x26\xA0\x01\x10\nendstream";
  Document doc = folium_testing::open_text(page_with(fax));
  const auto done = folium_redact::apply(doc, std::nullopt);
  ASSERT_TRUE(done) << done.error().message();
  EXPECT_EQ(done->images_removed, 1u);
  EXPECT_EQ(done->images_undecodable, 1u);
  EXPECT_EQ(done->images_cleared, 0u);
}

}  // namespace
