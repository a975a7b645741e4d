// The capture probe's camera commands run as a program and judged by outside tools: qpdf
// checks the enhanced file and gives the picture's samples, pdfimages lists the one picture
// on the page with its colour and size, pdfinfo gives the page size the resolution rule says.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "folium/engine/creating.hpp"
#include "folium/engine/image_codecs.hpp"
#include "folium/engine/session.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/testing/tools.hpp"

namespace camera_probe_test {

using folium_testing::run_tool;

struct Corner {
  double x, y;
};
// The sheet in the photo's pixels: top-left, top-right, bottom-right, bottom-left.
const Corner kPaper[4] = {{120, 60}, {660, 90}, {620, 540}, {150, 520}};
constexpr std::uint32_t kWidth = 800, kHeight = 600;
constexpr double kDpi = 144;  // the photo page is 400 × 300 points, 2 pixels a point

bool on_paper(double x, double y) {
  bool positive = false, negative = false;
  for (int i = 0; i < 4; ++i) {
    const Corner a = kPaper[i], b = kPaper[(i + 1) % 4];
    const double cross = (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
    positive = positive || cross > 0;
    negative = negative || cross < 0;
  }
  return !(positive && negative);
}

// A page holding one JPEG photo of a light sheet with dark writing on a dark noisy table.
std::string photo_pdf() {
  folium_engine::codecs::Raster raster{kWidth, kHeight, 3, {}};
  raster.samples.resize(std::size_t{kWidth} * kHeight * 3);
  std::uint32_t state = 7;
  for (std::uint32_t y = 0; y < kHeight; ++y)
    for (std::uint32_t x = 0; x < kWidth; ++x) {
      state = state * 1664525u + 1013904223u;
      const int noise = static_cast<int>((state >> 24) % 41) - 20;
      int grey = 40 + noise;
      if (on_paper(x + 0.5, y + 0.5)) grey = (y % 40 < 6 && x % 9 < 6 && x > 220 && x < 560) ? 60 : 225 + noise / 5;
      std::fill_n(&raster.samples[(std::size_t{y} * kWidth + x) * 3], 3, static_cast<std::uint8_t>(std::clamp(grey, 0, 255)));
    }
  auto jpeg = folium_engine::codecs::encode_jpeg(raster, 92, std::nullopt);
  folium_engine::Session session;
  auto pdf = folium_engine::create_from_images(session.new_files(), {{"photo.jpg", std::move(*jpeg)}}, kDpi);
  return std::string(pdf.value()->begin(), pdf.value()->end());
}

std::vector<std::string> words_of(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// The rows of `pdfimages -list` after its two header lines.
std::vector<std::vector<std::string>> images_of(const std::filesystem::path& pdf) {
  const auto listed = run_tool({"pdfimages", "-list", pdf.string()});
  EXPECT_EQ(listed.exit_code, 0) << listed.err;
  std::vector<std::vector<std::string>> rows;
  std::istringstream in(listed.out);
  std::string line;
  for (int skip = 0; skip < 2 && std::getline(in, line); ++skip) {
  }
  while (std::getline(in, line))
    if (!words_of(line).empty()) rows.push_back(words_of(line));
  return rows;
}

// Width and height of the first page in points, as pdfinfo says them.
std::pair<double, double> page_size(const std::filesystem::path& pdf) {
  const auto info = run_tool({"pdfinfo", pdf.string()});
  EXPECT_EQ(info.exit_code, 0) << info.err;
  const auto at = info.out.find("Page size:");
  if (at == std::string::npos) return {0, 0};
  const auto words = words_of(info.out.substr(at + 10, info.out.find('\n', at) - at - 10));
  return {std::stod(words.at(0)), std::stod(words.at(2))};
}

double paper_aspect() {
  const auto length = [](Corner a, Corner b) { return std::hypot(a.x - b.x, a.y - b.y); };
  const double w = std::max(length(kPaper[0], kPaper[1]), length(kPaper[3], kPaper[2]));
  const double h = std::max(length(kPaper[0], kPaper[3]), length(kPaper[1], kPaper[2]));
  return w / h;
}

TEST(CaptureProbeCamera, CornersOfThePhotoInUserSpace) {
  folium_testing::TempDir dir;
  folium_testing::write_file(dir / "photo.pdf", photo_pdf());
  const auto r = run_tool({CAPTURE_PROBE_EXE, "corners", (dir / "photo.pdf").string(), "1"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const auto words = words_of(r.out);
  ASSERT_EQ(words.size(), 8u) << r.out;
  for (int i = 0; i < 4; ++i) {
    // Three decimals, and on the sheet's corner (1 % of the page's longer side).
    EXPECT_EQ(words[2 * i].size() - words[2 * i].find('.'), 4u) << words[2 * i];
    EXPECT_NEAR(std::stod(words[2 * i]), kPaper[i].x * 72 / kDpi, 4) << i;
    EXPECT_NEAR(std::stod(words[2 * i + 1]), (kHeight - kPaper[i].y) * 72 / kDpi, 4) << i;
  }
  folium_testing::write_file(dir / "blank.pdf",
                             folium_testing::write_pdf({"<< /Type /Catalog /Pages 2 0 R >>",
                                                        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                                        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>"}));
  const auto blank = run_tool({CAPTURE_PROBE_EXE, "corners", (dir / "blank.pdf").string(), "1"});
  EXPECT_EQ(blank.exit_code, 0) << blank.err;
  EXPECT_EQ(blank.out, "none\n");
  const auto beyond = run_tool({CAPTURE_PROBE_EXE, "corners", (dir / "blank.pdf").string(), "2"});
  EXPECT_EQ(beyond.exit_code, 1);
  EXPECT_NE(beyond.err.find("no page 2"), std::string::npos) << beyond.err;
  const auto none = run_tool({CAPTURE_PROBE_EXE, "enhance", (dir / "blank.pdf").string(), "1", "1", "50",
                              (dir / "out.pdf").string()});
  EXPECT_EQ(none.exit_code, 1);
  EXPECT_NE(none.err.find("no corners"), std::string::npos) << none.err;
}

TEST(CaptureProbeCamera, BlackAndWhitePageIsOneGreyPictureOfTheSheet) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  FOLIUM_REQUIRE_TOOL("pdfimages");
  FOLIUM_REQUIRE_TOOL("pdfinfo");
  folium_testing::TempDir dir;
  folium_testing::write_file(dir / "photo.pdf", photo_pdf());
  const auto out = dir / "scan.pdf";
  const auto r = run_tool({CAPTURE_PROBE_EXE, "enhance", (dir / "photo.pdf").string(), "1", "3", "40", out.string()});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "Enhance camera image\n");
  const auto check = run_tool({"qpdf", "--check", out.string()});
  EXPECT_EQ(check.exit_code, 0) << check.out << check.err;

  const auto images = images_of(out);
  ASSERT_EQ(images.size(), 1u);
  const auto& row = images[0];  // page num type width height color comp bpc enc interp object ...
  ASSERT_GE(row.size(), 11u);
  EXPECT_EQ(row[0], "1");
  EXPECT_EQ(row[5], "gray");
  EXPECT_EQ(row[7], "8");
  const double width = std::stod(row[3]), height = std::stod(row[4]);
  EXPECT_NEAR(width / height, paper_aspect(), 0.03 * paper_aspect());
  // Placed at the resolution it was drawn at: 2 pixels a point.
  const auto [pw, ph] = page_size(out);
  EXPECT_NEAR(pw, width * 72 / kDpi, 0.01);
  EXPECT_NEAR(ph, height * 72 / kDpi, 0.01);

  const auto samples = run_tool({"qpdf", "--show-object=" + row[10], "--filtered-stream-data", out.string()});
  ASSERT_EQ(samples.exit_code, 0) << samples.err;
  ASSERT_EQ(samples.out.size(), static_cast<std::size_t>(width * height));
  std::size_t black = 0;
  for (const char c : samples.out) {
    const auto v = static_cast<unsigned char>(c);
    ASSERT_TRUE(v == 0 || v == 255) << int(v);
    black += v == 0;
  }
  EXPECT_GT(black, 0u);  // the writing
  EXPECT_LT(black, samples.out.size() / 2);
}

TEST(CaptureProbeCamera, ColourPageWithGivenCornersIsOneJpegOfTheSheet) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  FOLIUM_REQUIRE_TOOL("pdfimages");
  folium_testing::TempDir dir;
  folium_testing::write_file(dir / "photo.pdf", photo_pdf());
  std::vector<std::string> argv{CAPTURE_PROBE_EXE, "enhance", (dir / "photo.pdf").string(), "1", "1", "50",
                                (dir / "scan.pdf").string()};
  // The corners in another order than the screen's.
  for (const int i : {2, 0, 3, 1}) {
    argv.push_back(std::to_string(kPaper[i].x * 72 / kDpi));
    argv.push_back(std::to_string((kHeight - kPaper[i].y) * 72 / kDpi));
  }
  const auto r = run_tool(argv);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(run_tool({"qpdf", "--check", (dir / "scan.pdf").string()}).exit_code, 0);
  const auto images = images_of(dir / "scan.pdf");
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0][5], "rgb");
  EXPECT_EQ(images[0][8], "jpeg");
  EXPECT_NEAR(std::stod(images[0][3]) / std::stod(images[0][4]), paper_aspect(), 0.03 * paper_aspect());

  // Corners on a line are refused and nothing is written.
  const auto refused = run_tool({CAPTURE_PROBE_EXE, "enhance", (dir / "photo.pdf").string(), "1", "1", "50",
                                 (dir / "bad.pdf").string(), "0", "0", "100", "0", "200", "0", "50", "50"});
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_NE(refused.err.find("the four corners must enclose an area (a convex quadrilateral)"), std::string::npos)
      << refused.err;
  EXPECT_FALSE(std::filesystem::exists(dir / "bad.pdf"));
}

}  // namespace camera_probe_test
