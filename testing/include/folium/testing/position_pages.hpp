#pragma once
// Made pages for the tests that change one word of a line and check that every other glyph
// keeps its place: the fonts and text states they run through, the page itself, and the
// outside judges' view of the result (pdftotext's word boxes, MuPDF's pixels).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "folium/testing/bbox_words.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/testing/tools.hpp"

namespace folium_testing::positions {

inline constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline constexpr const char* kInter = "/usr/share/fonts/opentype/inter/Inter-Regular.otf";

// The bytes of one table of an OpenType program, or nothing.
inline std::string sfnt_table(const std::string& font, std::string_view tag) {
  const auto at = [&](std::size_t i, int n) {
    std::size_t v = 0;
    for (int k = 0; k < n; ++k) v = v << 8 | static_cast<unsigned char>(font[i + k]);
    return v;
  };
  if (font.size() < 12) return {};
  for (std::size_t i = 0, n = at(4, 2); i < n && 28 + 16 * i <= font.size(); ++i) {
    const std::size_t record = 12 + 16 * i;
    const std::size_t offset = at(record + 8, 4), length = at(record + 12, 4);
    if (font.compare(record, 4, tag) == 0 && offset + length <= font.size()) return font.substr(offset, length);
  }
  return {};
}

struct Case {
  const char* what;
  std::string font;               // the body of object 4, the page's /F1
  std::string state;              // text state set before the line
  std::vector<std::string> more;  // objects from 6 on
  // Drawn by the font program's own advances, which pdftotext does not read (it measures a
  // font without /Widths by a table of its own, so it places the glyphs elsewhere than
  // they are drawn): MuPDF's characters judge the positions instead.
  bool by_program = false;
};

// Standard fonts without /Widths, one in WinAnsi with word spacing, scaled and spaced text,
// and, when fonts-dejavu-core is there, DejaVu Sans embedded as a TrueType, once with the
// /Widths for codes 32 to 126 that `widths` gives from the program's bytes and once
// without, measured by the program's own advances; Inter's bare CFF program, embedded as
// a Type 1 font without /Widths, the same way.
inline std::vector<Case> cases(const std::function<std::string(const std::string& program)>& widths) {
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
    const std::string program = read_file(kDejaVu);
    const std::vector<std::string> embedded = {
        "<< /Type /FontDescriptor /FontName /DejaVuSans /Flags 32 /FontBBox [-1021 -463 1793 1232] "
        "/ItalicAngle 0 /Ascent 928 /Descent -236 /CapHeight 729 /StemV 80 /FontFile2 7 0 R >>",
        "<< /Length " + std::to_string(program.size()) + " /Length1 " + std::to_string(program.size()) +
            " >>\nstream\n" + program + "\nendstream"};
    out.push_back({"embedded TrueType with /Widths",
                   "<< /Type /Font /Subtype /TrueType /BaseFont /DejaVuSans /FirstChar 32 /LastChar 126 "
                   "/Encoding /WinAnsiEncoding /Widths [" +
                       widths(program) + "] /FontDescriptor 6 0 R >>",
                   "", embedded});
    out.push_back({"embedded TrueType without /Widths",
                   "<< /Type /Font /Subtype /TrueType /BaseFont /DejaVuSans /Encoding /WinAnsiEncoding "
                   "/FontDescriptor 6 0 R >>",
                   "", embedded, true});
  }
  if (std::filesystem::exists(kInter)) {
    const std::string cff = sfnt_table(read_file(kInter), "CFF ");
    out.push_back({"embedded bare CFF without /Widths",
                   "<< /Type /Font /Subtype /Type1 /BaseFont /Inter-Regular /Encoding /WinAnsiEncoding "
                   "/FontDescriptor 6 0 R >>",
                   "",
                   {"<< /Type /FontDescriptor /FontName /Inter-Regular /Flags 32 /FontBBox [-744 -260 2584 1158] "
                    "/ItalicAngle 0 /Ascent 969 /Descent -242 /CapHeight 727 /StemV 80 /FontFile3 7 0 R >>",
                    "<< /Length " + std::to_string(cff.size()) + " /Subtype /Type1C >>\nstream\n" + cff +
                        "\nendstream"},
                   true});
  }
  return out;
}

// The page with "Public Secret Words stay put" in 24 pt and a line below; with `annot`, the
// page's one annotation (object 8, after whatever objects the case adds).
inline std::vector<std::string> page_objects(const Case& c, const std::string& annot) {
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
      stream_object(content),
  };
  objects.insert(objects.end(), c.more.begin(), c.more.end());
  if (!annot.empty()) {
    while (objects.size() < 7) objects.push_back("null");
    objects.push_back(annot);
  }
  return objects;
}

// pdftotext's words, row by row from the top, left to right: its own order may change with
// the text.
inline std::vector<BoxWord> words_of(const std::filesystem::path& file) {
  const auto r = run_tool({"pdftotext", "-bbox", file.string(), "-"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  auto words = bbox_words(r.out);
  std::ranges::stable_sort(words, [](const auto& a, const auto& b) {
    return std::pair(std::round(a.y0), a.x0) < std::pair(std::round(b.y0), b.x0);
  });
  return words;
}

// MuPDF's words, as it draws them: its characters split at spaces, rows by baseline, in
// pdftotext's top-down coordinates.
inline std::vector<BoxWord> drawn_words(const std::filesystem::path& file) {
  const auto r = run_tool({"mutool", "draw", "-q", "-F", "stext", "-o", "-", file.string(), "1"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  std::vector<BoxWord> words;
  double row = -1;
  bool open = false;
  for (auto at = r.out.find("<char "); at != std::string::npos; at = r.out.find("<char ", at + 1)) {
    const auto end = r.out.find("/>", at);
    const std::string tag = r.out.substr(at, end - at);
    const auto q = tag.find("quad=\"");
    const auto c = tag.find(" c=\"");
    if (q == std::string::npos || c == std::string::npos) continue;
    double quad[8] = {};
    std::size_t from = q + 6;
    for (double& v : quad) {
      std::size_t used = 0;
      v = std::stod(tag.substr(from), &used);
      from += used;
    }
    const std::string ch = tag.substr(c + 4, tag.find('"', c + 4) - c - 4);
    if (ch == " " || std::fabs(quad[5] - row) > 1) open = false;
    row = quad[5];
    if (ch == " ") continue;
    if (!open) words.push_back({"", quad[0], quad[1], quad[2], quad[5]});
    open = true;
    BoxWord& w = words.back();
    w.text += ch;
    w.x1 = std::max(w.x1, quad[2]);
    w.y0 = std::min(w.y0, quad[1]);
    w.y1 = std::max(w.y1, quad[5]);
  }
  return words;
}

// The words of the judge that places `c`'s glyphs as they are drawn.
inline std::vector<BoxWord> words_of(const Case& c, const std::filesystem::path& file) {
  return c.by_program ? drawn_words(file) : words_of(file);
}

// MuPDF's RGB pixels of page 1 at 72 dpi, without annotations.
inline std::string pixels_of(const std::filesystem::path& file) {
  const auto out = file.parent_path() / (file.stem().string() + ".ppm");
  const auto r = run_tool(
      {"mutool", "draw", "-q", "-r", "72", "-c", "rgb", "-A", "0", "-o", out.string(), file.string(), "1"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  const std::string ppm = read_file(out);
  const std::size_t size = 612 * 792 * 3;
  return ppm.size() >= size ? ppm.substr(ppm.size() - size) : std::string();
}

// Pixels that differ outside the box (PDF space, x0 y0 x1 y1), grown by a point.
inline std::size_t changed_outside(const std::string& a, const std::string& b, const double box[4]) {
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

}  // namespace folium_testing::positions
