// Replacing one word of a line by one of the same advance leaves every other glyph where it
// was drawn, for standard fonts without /Widths, an embedded TrueType with /Widths, and
// scaled, spaced text. pdftotext and MuPDF judge the result.

#include <gtest/gtest.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "folium/cos/bytes.hpp"
#include "folium/edit/text.hpp"
#include "folium/edit/text_edit.hpp"
#include "folium/testing/bbox_words.hpp"
#include "folium/testing/cos_documents.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/testing/tools.hpp"

namespace {

namespace text = folium_edit::text;
using folium_cos::document::Document;

constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct Case {
  const char* what;
  std::string font;   // the body of object 4, the page's /F1
  std::string state;  // text state set before the line
  std::vector<std::string> more;  // objects from 6 on
};

// The face's own advances of codes 32 to 126 (WinAnsi is ASCII there), in thousandths of
// an em, so the replacing word's ink stays inside the advance the old one had.
std::string face_widths(const std::string& program) {
  hb_blob_t* blob = hb_blob_create(program.data(), static_cast<unsigned>(program.size()),
                                   HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  hb_face_t* face = hb_face_create(blob, 0);
  hb_font_t* font = hb_font_create(face);
  const double upem = hb_face_get_upem(face);
  std::string w;
  for (hb_codepoint_t code = 32; code <= 126; ++code) {
    hb_codepoint_t glyph = 0;
    hb_font_get_nominal_glyph(font, code, &glyph);
    w += std::to_string(std::lround(hb_font_get_glyph_h_advance(font, glyph) * 1000.0 / upem)) + " ";
  }
  hb_font_destroy(font);
  hb_face_destroy(face);
  hb_blob_destroy(blob);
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
                       face_widths(program) + "] /FontDescriptor 6 0 R >>",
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

TEST(EditPositions, AWordOfEqualAdvanceLeavesEveryOtherWordInPlace) {
  FOLIUM_REQUIRE_TOOL("pdftotext");
  FOLIUM_REQUIRE_TOOL("mutool");
  const folium_testing::TempDir dir;
  for (const Case& c : cases()) {
    const std::string original = folium_testing::write_pdf(page_objects(c, ""));
    const auto before_file = dir / "before.pdf";
    folium_testing::write_file(before_file, original);
    const auto before = words_of(before_file);
    ASSERT_EQ(before.size(), 9u) << c.what;
    ASSERT_EQ(before[1].text, "Secret") << c.what;

    auto doc = Document::open(folium_cos::bytes::make_buffer(folium_testing::bytes_of(original)));
    ASSERT_TRUE(doc) << c.what;
    const auto lines = text::text_lines(*doc, 0);
    ASSERT_TRUE(lines && !lines->empty()) << c.what;
    const text::TextLine line = (*lines)[0];
    ASSERT_NE(line.text.find("Secret"), std::string::npos) << c.what << ": " << line.text;
    // The same letters in another order: the same advance in any font, kerning aside.
    std::string edited = line.text;
    edited.replace(edited.find("Secret"), 6, "terceS");
    const auto done = text::replace_line(*doc, 0, 0, edited);
    ASSERT_TRUE(done) << c.what << ": " << done.error().message();
    EXPECT_FALSE(done->has_value()) << c.what << ": written in " << done->value_or("");
    const auto after_file = dir / "after.pdf";
    folium_testing::write_file(after_file, folium_testing::saved(*doc));

    const auto after = words_of(after_file);
    ASSERT_EQ(after.size(), before.size()) << c.what;
    for (std::size_t i = 0; i < before.size(); ++i) {
      EXPECT_EQ(after[i].text, i == 1 ? std::string("terceS") : before[i].text) << c.what;
      EXPECT_NEAR(after[i].x0, before[i].x0, 0.01) << c.what << ": " << before[i].text;
      EXPECT_NEAR(after[i].x1, before[i].x1, 0.01) << c.what << ": " << before[i].text;
      EXPECT_NEAR(after[i].y0, before[i].y0, 0.01) << c.what << ": " << before[i].text;
    }
    const double word[4] = {before[1].x0, 792 - before[1].y1, before[1].x1, 792 - before[1].y0};
    EXPECT_EQ(changed_outside(pixels_of(before_file), pixels_of(after_file), word), 0u) << c.what;
  }
}

}  // namespace
