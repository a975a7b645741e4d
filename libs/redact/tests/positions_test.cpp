// Redacting one word in the middle of a line leaves every other glyph where it was drawn:
// the advance written in place of the removed run is the one a viewer draws it with, for
// standard fonts without /Widths, an embedded TrueType with /Widths, and scaled, spaced text.
// pdftotext and MuPDF judge the result.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "folium/cos/writer.hpp"
#include "folium/redact/redact.hpp"
#include "folium/testing/bbox_words.hpp"
#include "folium/testing/cos_documents.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/testing/tools.hpp"

namespace {

constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct Case {
  const char* what;
  std::string font;   // the body of object 4, the page's /F1
  std::string state;  // text state set before the line
  std::vector<std::string> more;  // objects from 6 on
};

// Widths a viewer takes from the dictionary whatever the program's own say: uneven, so a
// run measured any other way lands elsewhere.
std::string uneven_widths() {
  std::string w;
  for (int code = 32; code <= 126; ++code) w += std::to_string(400 + (code * 37) % 300) + " ";
  return w;
}

std::vector<Case> cases() {
  std::vector<Case> out = {
      {"Helvetica without /Widths", "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>", "", {}},
      {"Times-Roman without /Widths", "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >>", "", {}},
      {"Courier without /Widths", "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>", "", {}},
      {"Helvetica-Bold in WinAnsi without /Widths",
       "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >>", "3 Tw ", {}},
      {"Helvetica at Tz 80 and Tc 1", "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
       "80 Tz 1 Tc ", {}},
  };
  if (std::filesystem::exists(kDejaVu)) {
    const std::string program = folium_testing::read_file(kDejaVu);
    out.push_back({"embedded TrueType with /Widths",
                   "<< /Type /Font /Subtype /TrueType /BaseFont /DejaVuSans /FirstChar 32 /LastChar 126 "
                   "/Encoding /WinAnsiEncoding /Widths [" +
                       uneven_widths() + "] /FontDescriptor 6 0 R >>",
                   "",
                   {"<< /Type /FontDescriptor /FontName /DejaVuSans /Flags 32 /FontBBox [-1021 -463 1793 1232] "
                    "/ItalicAngle 0 /Ascent 928 /Descent -236 /CapHeight 729 /StemV 80 /FontFile2 7 0 R >>",
                    "<< /Length " + std::to_string(program.size()) + " /Length1 " +
                        std::to_string(program.size()) + " >>\nstream\n" + program + "\nendstream"}});
  }
  return out;
}

// The page with its line and a second line below; with `annot`, the page's one annotation
// (object 8, after whatever objects the case adds).
std::vector<std::string> page_objects(const Case& c, const std::string& annot) {
  const std::string content = "BT /F1 24 Tf " + c.state +
                              "72 700 Td (Public Secret Words stay put) Tj ET "
                              "BT /F1 12 Tf 72 640 Td (a line below it) Tj ET";
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 4 0 R >> >> "
      "/Contents 5 0 R" +
          std::string(annot.empty() ? "" : " /Annots [8 0 R]") + " >>",
      c.font,
      folium_testing::stream_object(content),
  };
  objects.insert(objects.end(), c.more.begin(), c.more.end());
  if (!annot.empty()) {
    while (objects.size() < 7) objects.push_back("null");
    objects.push_back(annot);
  }
  return objects;
}

std::vector<folium_testing::BoxWord> words_of(const std::filesystem::path& file) {
  const auto r = folium_testing::run_tool({"pdftotext", "-bbox", file.string(), "-"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // Row by row from the top, left to right: pdftotext's own order may change with the text.
  auto words = folium_testing::bbox_words(r.out);
  std::ranges::stable_sort(words, [](const auto& a, const auto& b) {
    return std::pair(std::round(a.y0), a.x0) < std::pair(std::round(b.y0), b.x0);
  });
  return words;
}

std::string pixels_of(const std::filesystem::path& file) {
  const auto out = file.parent_path() / (file.stem().string() + ".ppm");
  const auto r = folium_testing::run_tool(
      {"mutool", "draw", "-q", "-r", "72", "-c", "rgb", "-A", "0", "-o", out.string(), file.string(), "1"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  const std::string ppm = folium_testing::read_file(out);
  const std::size_t size = 612 * 792 * 3;
  return ppm.size() >= size ? ppm.substr(ppm.size() - size) : std::string();
}

// Pixels that differ outside the box (PDF space, x0 y0 x1 y1).
std::size_t changed_outside(const std::string& a, const std::string& b, const double box[4]) {
  std::size_t changed = 0;
  if (a.size() != b.size()) return a.size() + b.size();
  for (int y = 0; y < 792; ++y)
    for (int x = 0; x < 612; ++x) {
      const double ux = x + 0.5, uy = 792 - y - 0.5;
      if (ux >= box[0] - 1 && ux <= box[2] + 1 && uy >= box[1] - 1 && uy <= box[3] + 1) continue;
      const std::size_t i = (static_cast<std::size_t>(y) * 612 + x) * 3;
      if (a.compare(i, 3, b, i, 3) != 0) ++changed;
    }
  return changed;
}

TEST(RedactPositions, EveryOtherWordKeepsItsPlaceAndItsPixels) {
  FOLIUM_REQUIRE_TOOL("pdftotext");
  FOLIUM_REQUIRE_TOOL("mutool");
  const folium_testing::TempDir dir;
  for (const Case& c : cases()) {
    const auto before_file = dir / "before.pdf";
    folium_testing::write_file(before_file, folium_testing::write_pdf(page_objects(c, "")));
    const auto before = words_of(before_file);
    ASSERT_EQ(before.size(), 9u) << c.what;
    ASSERT_EQ(before[1].text, "Secret") << c.what;
    // The mark lies inside the word's box, so it touches neither space beside it.
    const double mark[4] = {before[1].x0 + 0.5, 792 - before[1].y1, before[1].x1 - 0.5, 792 - before[1].y0};
    char rect[160];
    std::snprintf(rect, sizeof rect, "[%.3f %.3f %.3f %.3f]", mark[0], mark[1], mark[2], mark[3]);
    const std::string annot = "<< /Type /Annot /Subtype /Redact /Rect " + std::string(rect) + " >>";
    auto doc = folium_testing::open_objects(page_objects(c, annot));
    const auto done = folium_redact::apply(doc, std::nullopt);
    ASSERT_TRUE(done) << c.what << ": " << done.error().message();
    EXPECT_EQ(done->glyphs_removed, 6u) << c.what;
    const auto written = folium_cos::writer::write_full(doc, {});
    ASSERT_TRUE(written) << c.what;
    const auto after_file = dir / "after.pdf";
    folium_testing::write_file(after_file, std::string(written->begin(), written->end()));

    const auto after = words_of(after_file);
    ASSERT_EQ(after.size(), before.size() - 1) << c.what;
    for (std::size_t i = 0, j = 0; i < before.size(); ++i) {
      if (i == 1) continue;
      EXPECT_EQ(after[j].text, before[i].text) << c.what;
      EXPECT_NEAR(after[j].x0, before[i].x0, 0.01) << c.what << ": " << before[i].text;
      EXPECT_NEAR(after[j].y0, before[i].y0, 0.01) << c.what << ": " << before[i].text;
      ++j;
    }
    EXPECT_EQ(changed_outside(pixels_of(before_file), pixels_of(after_file), mark), 0u) << c.what;
  }
}

}  // namespace
