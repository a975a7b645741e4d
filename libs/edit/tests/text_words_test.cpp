// Replacing one word of a line keeps the rest of the line as the page drew it: judged from
// outside by pdftotext's word boxes, MuPDF's pixels outside the line, qpdf's check and the
// original bytes staying the start of the saved file.

#include <gtest/gtest.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "folium/cos/bytes.hpp"
#include "folium/cos/writer.hpp"
#include "folium/edit/text.hpp"
#include "folium/edit/text_edit.hpp"
#include "folium/edit/text_paragraph.hpp"
#include "folium/fonts/metrics.hpp"
#include "folium/fonts/win_ansi.hpp"
#include "folium/testing/bbox_words.hpp"
#include "folium/testing/cos_documents.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/testing/tools.hpp"

namespace {

namespace text = folium_edit::text;
using folium_cos::document::Document;

// A simple font with the real Times-Roman widths from code `first` on, named like a subset;
// the codes in `empty` get width 0, as a subset's missing glyphs do.
std::string times_like(int first, const std::string& empty) {
  const auto standard = folium_fonts::pdf::Metrics::from_dict(
      folium_testing::open_objects({"<< /Type /Catalog >>"}), folium_fonts::measured_standard_font("Times-Roman"));
  std::string widths;
  for (int code = first; code <= 255; ++code) {
    const bool gone = empty.find(static_cast<char>(code)) != std::string::npos;
    widths += std::to_string(gone ? 0 : static_cast<int>(std::lround(standard.width(code) * 1000))) + " ";
  }
  return "<< /Type /Font /Subtype /Type1 /BaseFont /ABCDEF+NimbusRomNo9L-Regu /FirstChar " + std::to_string(first) +
         " /LastChar 255 /Encoding /WinAnsiEncoding /Widths [" + widths + "] >>";
}

// One letter-size page drawn by `content` with `font` as its /F1: objects 1 (catalog), 2 (page
// tree), 3 (page), 4 (font) and 5 (content).
Document font_page(const std::string& font, const std::string& content) {
  return folium_testing::open_objects(
      {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 4 0 R >> >> "
       "/Contents 5 0 R >>",
       font, folium_testing::stream_object(content)});
}

// A real face cut down by hb-subset to `chars`, the way a producer embeds only the glyphs a
// page uses; empty when the tool or the face is missing. Its missing glyphs draw as the
// .notdef box, so a code the subset lacks shows in MuPDF's pixels.
const std::filesystem::path noto_face = "/usr/share/fonts/truetype/noto/NotoSerif-Regular.ttf";

std::string noto_subset(const std::string& chars) {
  const std::filesystem::path& face = noto_face;
  if (!folium_testing::have_tool("hb-subset") || !std::filesystem::exists(face)) return {};
  const folium_testing::TempDir dir;
  const auto out = dir / "subset.ttf";
  const auto r = folium_testing::run_tool({"hb-subset", "--notdef-outline", "--text=" + chars,
                                           "--output-file=" + out.string(), face.string()});
  return r.exit_code == 0 ? folium_testing::read_file(out) : std::string();
}

// The widths of WinAnsi codes `first` to 126 in `program`, in thousandths of the em: 0
// where it has no glyph, as producers write them, and for the codes in `empty`.
std::vector<long> program_widths(const std::string& program, int first, const std::string& empty) {
  hb_blob_t* blob = hb_blob_create(program.data(), static_cast<unsigned>(program.size()), HB_MEMORY_MODE_READONLY,
                                   nullptr, nullptr);
  hb_face_t* face = hb_face_create(blob, 0);
  hb_font_t* font = hb_font_create(face);
  const double upem = hb_face_get_upem(face);
  std::vector<long> widths;
  for (int code = first; code <= 126; ++code) {
    hb_codepoint_t glyph = 0;
    const bool has = hb_font_get_nominal_glyph(font, static_cast<hb_codepoint_t>(code), &glyph) &&
                     empty.find(static_cast<char>(code)) == std::string::npos;
    widths.push_back(has ? std::lround(hb_font_get_glyph_h_advance(font, glyph) * 1000.0 / upem) : 0);
  }
  hb_font_destroy(font);
  hb_face_destroy(face);
  hb_blob_destroy(blob);
  return widths;
}

// The simple TrueType font with those widths, its program object 8.
std::string embedded_font(const std::string& program, int first, const std::string& empty) {
  std::string widths;
  for (const long w : program_widths(program, first, empty)) widths += std::to_string(w) + " ";
  return "<< /Type /Font /Subtype /TrueType /BaseFont /GHIJKL+NotoSerif /FirstChar " + std::to_string(first) +
         " /LastChar 126 /Encoding /WinAnsiEncoding /Widths [" + widths + "] /FontDescriptor 7 0 R >>";
}

// How many glyphs MuPDF draws as the missing glyph (glyph 0, the .notdef box).
std::size_t boxes_drawn(const std::filesystem::path& file) {
  const auto r = folium_testing::run_tool({"mutool", "trace", file.string(), "1"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  std::size_t n = 0;
  for (auto at = r.out.find("glyph=\"0\""); at != std::string::npos; at = r.out.find("glyph=\"0\"", at + 1)) ++n;
  return n;
}

struct Page {
  const char* what;
  std::string font;     // /F1; /F2 is Helvetica
  std::string content;  // line 0 is the one edited
  std::string old_word;
  std::string program;  // the embedded font program of /F1, when it has one
  std::string lacks;    // letters of the typed words /F1 cannot draw
};

const std::vector<Page>& pages() {
  // The other column and the lines below must stay as they were.
  const std::string others =
      " BT /F2 10 Tf 330 700 Td (right column words) Tj ET BT /F2 10 Tf 72 670 Td (a line below it) Tj ET";
  static const std::vector<Page> all = {
      {"TJ gaps, space of width 0", times_like(32, " "),
       "BT /F1 10 Tf 72 700 Td [(ters)-253(that)-253(start)-253(as)-253(inte)15(gers)]TJ ET" + others, "start"},
      {"TJ gaps, no space glyph", times_like(33, ""),
       "BT /F1 10 Tf 72 700 Td [(ters)-253(that)-253(start)-253(as)-253(inte)15(gers)]TJ ET" + others, "start"},
      {"justified by Tw in two columns", times_like(32, ""),
       "BT /F1 10 Tf 3 Tw 72 700 Td (alpha beta start delta omega) Tj ET" + others, "start"},
      {"a subset without R", times_like(32, "R"),
       "BT /F1 10 Tf 72 700 Td [(The)-250(start)-250(Wo)30(rd)-250(stays)]TJ ET" + others, "start", "", "R"},
      {"one word per operator, placed by Td", times_like(33, ""),
       "BT /F1 10 Tf 72 700 Td (ters) Tj 24 0 Td (that) Tj 24 0 Td (start) Tj 36 0 Td (as) Tj ET" + others, "start"},
      {"operators that follow the pen", times_like(32, " "),
       "BT /F1 10 Tf 72 700 Td [(ters)-253(that)-253]TJ [(start)-253(as)-253]TJ [(inte)15(gers)]TJ ET" + others,
       "start"},
  };
  static const std::vector<Page> with_embedded = [&] {
    std::vector<Page> out = all;
    // The same lines in an embedded subset of a real face: MuPDF draws its glyphs, so a space
    // code the subset draws as nothing or as a box, or a dropped letter, shows in its pixels.
    const std::string tex = "BT /F1 10 Tf 72 700 Td [(ters)-253(that)-253(start)-253(as)-253(inte)15(gers)]TJ ET";
    const std::string letters = "tersthaingRvd";
    const std::string stays = "BT /F1 10 Tf 72 700 Td [(The)-250(start)-250(Wo)30(rd)-250(stays)]TJ ET";
    const struct {
      const char* what;
      std::string line;
      std::string chars;  // the subset's characters
      int first;
      std::string empty;
      bool full_widths;  // the widths of the whole face, missing glyphs included
      std::string lacks;
    } embedded[] = {
        {"embedded subset, TJ gaps, space of width 0", tex, letters + " ", 32, " ", false, ""},
        {"embedded subset, TJ gaps, no space glyph", tex, letters, 33, "", false, ""},
        {"embedded subset, TJ gaps, no space glyph but a width for it", tex, letters, 32, "", true, ""},
        {"embedded subset justified by Tw in two columns",
         "BT /F1 10 Tf 3 Tw 72 700 Td (alpha beta start delta omega) Tj ET", "alphbetsrdomgRvi ", 32, "", false, ""},
        {"embedded subset without R", stays, "ThestarWodyvi", 32, "", false, "R"},
        {"embedded subset without R, its widths listing R", stays, "ThestarWodyvi", 32, "", true, "R"},
    };
    const std::string face = std::filesystem::exists(noto_face) ? folium_testing::read_file(noto_face) : "";
    for (const auto& e : embedded) {
      const std::string program = noto_subset(e.chars);
      if (program.empty()) continue;
      out.push_back({e.what, embedded_font(e.full_widths ? face : program, e.first, e.empty), e.line + others,
                     "start", program, e.lacks});
    }
    return out;
  }();
  return with_embedded;
}

std::string pdf_of(const Page& p) {
  const std::string content = p.content;
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 4 0 R /F2 5 0 R >> >> "
      "/Contents 6 0 R >>",
      p.font, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
      folium_testing::stream_object(content)};
  if (!p.program.empty()) {
    objects.push_back(
        "<< /Type /FontDescriptor /FontName /GHIJKL+NotoSerif /Flags 34 /FontBBox [-600 -300 2000 1100] "
        "/ItalicAngle 0 /Ascent 1069 /Descent -293 /CapHeight 714 /StemV 80 /FontFile2 8 0 R >>");
    objects.push_back("<< /Length " + std::to_string(p.program.size()) + " >>\nstream\n" + p.program +
                      "\nendstream");
  }
  return folium_testing::write_pdf(objects);
}

std::string replaced(std::string line, const std::string& old_word, const std::string& new_word) {
  line.replace(line.find(old_word), old_word.size(), new_word);
  return line;
}

// The page's words in page order: column by column (the columns split at x 290), row by
// row, left to right. pdftotext's own reading order may take the columns in another order
// once a line grows.
std::vector<folium_testing::BoxWord> words_of(const std::filesystem::path& file) {
  const auto r = folium_testing::run_tool({"pdftotext", "-bbox", file.string(), "-"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  auto words = folium_testing::bbox_words(r.out);
  const auto mid = [](const folium_testing::BoxWord& w) { return (w.y0 + w.y1) / 2; };
  std::ranges::stable_sort(words, [&](const auto& a, const auto& b) {
    return std::tuple(a.x0 >= 290, mid(a)) < std::tuple(b.x0 >= 290, mid(b));
  });
  // A row is the words whose middles lie within half a word's height of its first word's.
  std::vector<int> row(words.size(), 0);
  for (std::size_t i = 1, first = 0; i < words.size(); ++i) {
    const bool same = (words[i].x0 >= 290) == (words[first].x0 >= 290) &&
                      std::fabs(mid(words[i]) - mid(words[first])) < (words[first].y1 - words[first].y0) / 2;
    if (!same) first = i;
    row[i] = row[i - 1] + (same ? 0 : 1);
  }
  std::vector<std::size_t> order(words.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::ranges::stable_sort(order, [&](std::size_t a, std::size_t b) {
    return std::tuple(row[a], words[a].x0) < std::tuple(row[b], words[b].x0);
  });
  std::vector<folium_testing::BoxWord> out;
  for (const std::size_t i : order) out.push_back(words[i]);
  return out;
}

std::string pixels_of(const folium_testing::TempDir& dir, const std::filesystem::path& file) {
  const auto out = dir / (file.stem().string() + ".ppm");
  const auto r = folium_testing::run_tool(
      {"mutool", "draw", "-q", "-r", "72", "-c", "rgb", "-o", out.string(), file.string(), "1"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  const std::string ppm = folium_testing::read_file(out);
  const std::size_t size = 612 * 792 * 3;
  return ppm.size() >= size ? ppm.substr(ppm.size() - size) : std::string();
}

// Pixels that differ outside `box` (PDF space), the box grown by a point for antialiasing.
std::size_t changed_outside(const std::string& a, const std::string& b, const text::Box& box) {
  std::size_t changed = 0;
  for (int y = 0; y < 792; ++y)
    for (int x = 0; x < 612; ++x) {
      const double ux = x + 0.5;
      const double uy = 792 - y - 0.5;
      if (ux >= box[0] - 1 && ux <= box[2] + 1 && uy >= box[1] - 1 && uy <= box[3] + 1) continue;
      const std::size_t i = (static_cast<std::size_t>(y) * 612 + x) * 3;
      if (a.compare(i, 3, b, i, 3) != 0) ++changed;
    }
  return changed;
}

TEST(WordSplice, OnlyTheTypedWordChangesOnThePage) {
  FOLIUM_REQUIRE_TOOL("pdftotext");
  FOLIUM_REQUIRE_TOOL("mutool");
  FOLIUM_REQUIRE_TOOL("qpdf");
  const folium_testing::TempDir dir;
  if (pages().size() == 6U) std::printf("no subset of a real face: the embedded fixtures are left out\n");
  for (const auto& p : pages()) {
    for (const std::string& new_word : {std::string("trats"), std::string("Revised")}) {
      const std::string what = std::string(p.what) + " -> " + new_word;
      const std::string original = pdf_of(p);
      const auto before_file = dir / "before.pdf";
      folium_testing::write_file(before_file, original);
      auto doc = Document::open(folium_cos::bytes::make_buffer(folium_testing::bytes_of(original)));
      ASSERT_TRUE(doc) << what;
      const auto lines = text::text_lines(*doc, 0);
      ASSERT_TRUE(lines && !lines->empty()) << what;
      const text::TextLine line = (*lines)[0];
      const auto done = text::replace_line(*doc, 0, 0, replaced(line.text, p.old_word, new_word));
      ASSERT_TRUE(done) << what << ": " << done.error().message();
      // A letter the font cannot draw comes from a stand-in face, never as a box or not at all.
      const bool lacking = std::ranges::any_of(new_word, [&](char c) { return p.lacks.find(c) != std::string::npos; });
      EXPECT_EQ(done->has_value(), lacking) << what << ": " << done->value_or("the line's own font");

      const std::string saved = folium_testing::saved(*doc);
      ASSERT_GT(saved.size(), original.size()) << what;
      EXPECT_EQ(saved.substr(0, original.size()), original) << what << ": the original bytes are kept";
      const auto after_file = dir / "after.pdf";
      folium_testing::write_file(after_file, saved);
      const auto check = folium_testing::run_tool({"qpdf", "--check", after_file.string()});
      EXPECT_EQ(check.exit_code, 0) << what << "\n" << check.out << check.err;
      EXPECT_EQ(boxes_drawn(after_file), boxes_drawn(before_file)) << what << ": a glyph the font lacks is drawn";

      // Every word keeps its box and the new word sits where the old one began. A word of the
      // same width leaves the whole row in place; a wider one that the gaps after it cannot
      // take pushes the rest of its row along, but never into the other column.
      const auto old_words = words_of(before_file);
      const auto new_words = words_of(after_file);
      ASSERT_EQ(old_words.size(), new_words.size()) << what;
      bool after_edit = false;
      const double row = old_words.empty() ? 0 : old_words[0].y0;
      for (std::size_t i = 0; i < old_words.size(); ++i) {
        const auto& o = old_words[i];
        const auto& n = new_words[i];
        if (o.text == p.old_word) {
          // A stand-in face has its own ascent: the word only has to share the old one's row.
          EXPECT_TRUE(n.y0 < o.y1 && n.y1 > o.y0) << what << ": " << n.text;
        } else {
          EXPECT_NEAR(n.y0, o.y0, 0.5) << what << ": " << o.text << " / " << n.text;
        }
        const bool pushed = after_edit && new_word.size() > p.old_word.size() && std::fabs(o.y0 - row) < 0.5;
        if (pushed) {
          EXPECT_GE(n.x0, o.x0 - 0.5) << what << ": " << o.text;
          EXPECT_LT(n.x1, 325) << what << ": " << o.text << " crossed into the other column";
        } else {
          EXPECT_NEAR(n.x0, o.x0, 0.5) << what << ": " << o.text << " / " << n.text;
        }
        if (o.text == p.old_word) {
          EXPECT_EQ(n.text, new_word) << what;
          after_edit = true;
        } else {
          EXPECT_EQ(n.text, o.text) << what;
          if (!pushed) {
            EXPECT_NEAR(n.x1, o.x1, 0.5) << what << ": " << o.text;
          }
        }
      }
      // The edited row, which a stand-in font cuts into lines of its own.
      const auto edited = text::text_lines(*doc, 0);
      ASSERT_TRUE(edited && !edited->empty()) << what;
      text::Box box = line.bbox;
      std::string row_text;
      for (const auto& l : *edited) {
        if (std::fabs(l.baseline - line.baseline) > 0.01 || l.bbox[0] > 320) continue;
        for (std::size_t i = 0; i < 4; ++i) box[i] = i < 2 ? std::min(box[i], l.bbox[i]) : std::max(box[i], l.bbox[i]);
        std::string t = l.text;
        while (!t.empty() && t.back() == ' ') t.pop_back();
        row_text += (row_text.empty() ? "" : " ") + t;
      }
      EXPECT_EQ(row_text, replaced(line.text, p.old_word, new_word)) << what;
      const std::string a = pixels_of(dir, before_file);
      const std::string b = pixels_of(dir, after_file);
      ASSERT_FALSE(a.empty() || b.empty()) << what;
      EXPECT_EQ(changed_outside(a, b, box), 0U) << what;
      EXPECT_NE(a, b) << what << ": the line was drawn anew";
    }
  }
}

// The operators written: kept words element for element, the typed word in the line's own
// gaps, and the width it gained or lost settled in the gap after it.
TEST(WordSplice, TheLineKeepsItsOwnGapsAndKerning) {
  const struct {
    const char* what;
    std::string font;
    std::string line;
    std::string text;
    std::string want;
  } cases[] = {
      {"same width", times_like(32, " "), "[(ters)-253(that)-253(start)-253(inte)15(gers)]TJ", "ters that trats integers",
       "[(ters) -253 (that) -253 (trats) -253 (inte) 15 (gers)] TJ\n"},
      {"a narrower word keeps the rest in place", times_like(32, " "), "[(ab)-253(start)-253(cd)]TJ", "ab st cd",
       "[(ab) -253 (st) -253 -1055 (cd)] TJ\n"},
      {"an added word takes the line's gap", times_like(33, ""), "[(ab)-253(cd)]TJ", "ab cd ef",
       "[(ab) -253 (cd) -253 (ef)] TJ\n"},
      {"a wider word takes room from the gap after it", times_like(32, " "), "[(ab)-1000(cd)]TJ", "abc cd",
       "[(abc) -1000 444 (cd)] TJ\n"},
      {"a removed word leaves the rest in place", times_like(32, " "), "[(ab)-253(cd)-253(ef)]TJ", "ab ef",
       "[(ab) -253 -1197 (ef)] TJ\n"},
  };
  for (const auto& c : cases) {
    const std::string content = "BT /F1 10 Tf 72 700 Td " + c.line + " ET";
    auto doc = font_page(c.font, content);
    // The line edit, and the paragraph editor's edit of the one-line paragraph with no style
    // changed, write the same.
    for (const bool paragraph : {false, true}) {
      Document edited = doc.clone();
      const auto done = paragraph ? text::rewrite_block(edited, 0, 0, c.text, text::BlockStyle{})
                                  : text::replace_line(edited, 0, 0, c.text);
      ASSERT_TRUE(done) << c.what << ": " << done.error().message();
      EXPECT_EQ(*done, std::nullopt) << c.what;
      const auto page = text::page_dict(edited, 0);
      std::string written;
      for (const auto& [object, bytes] : text::content_streams(edited, page->dict))
        written.append(bytes.begin(), bytes.end());
      EXPECT_EQ(written, "BT /F1 10 Tf 72 700 Td " + c.want + " ET") << c.what << (paragraph ? " (paragraph)" : "");
      const auto lines = text::text_lines(edited, 0);
      ASSERT_TRUE(lines && lines->size() == 1) << c.what;
      EXPECT_EQ((*lines)[0].text, c.text) << c.what;
    }
  }
}

// A line of several operators: only the one holding the changed words is written anew, and
// the pen is put back where it ended so that the operators after it stay in place.
TEST(WordSplice, OnlyTheOperatorOfTheChangedWordsIsWritten) {
  const struct {
    const char* what;
    std::string line;
    std::string text;
    std::string want;
  } cases[] = {
      {"a word in its own operator", "(ters) Tj 24 0 Td (that) Tj 24 0 Td (start) Tj", "ters taht start",
       "(ters) Tj 24 0 Td [(taht)] TJ\n 24 0 Td (start) Tj"},
      {"a narrower word puts the pen back", "[(ab)-253(cd)-253]TJ [(ef)]TJ", "ab c ef",
       "[(ab) -253 (c) -253] TJ\n[-500] TJ\n [(ef)]TJ"},
      {"a wider word that fits before the next operator", "(ab) Tj 30 0 Td (cd) Tj", "abab cd",
       "[(abab)] TJ\n[944] TJ\n 30 0 Td (cd) Tj"},
      {"a wider word placed by Td", "(ab) Tj 24 0 Td (start) Tj 36 0 Td (as) Tj", "ab Revised as",
       "(ab) Tj 24 0 Td [(Revised)] TJ\n[1500] TJ\n 36 0 Td (as) Tj"},
      {"a word added to an operator", "(ab) Tj 30 0 Td (cd) Tj", "ab cd ef", "(ab) Tj 30 0 Td [(cd) -250 (ef)] TJ\n"},
  };
  for (const auto& c : cases) {
    const std::string content = "BT /F1 10 Tf 72 700 Td " + c.line + " ET";
    auto doc = font_page(times_like(32, ""), content);
    const auto before = text::text_lines(doc, 0);
    ASSERT_TRUE(before && before->size() == 1) << c.what;
    // The line edit, and the paragraph editor's edit of the one-line paragraph, write the same.
    for (const bool paragraph : {false, true}) {
      const std::string what = std::string(c.what) + (paragraph ? " (paragraph)" : "");
      Document edited = doc.clone();
      const auto done = paragraph ? text::rewrite_block(edited, 0, 0, c.text, text::BlockStyle{})
                                  : text::replace_line(edited, 0, 0, c.text);
      ASSERT_TRUE(done) << what << ": " << done.error().message();
      const auto page = text::page_dict(edited, 0);
      std::string written;
      for (const auto& [object, bytes] : text::content_streams(edited, page->dict))
        written.append(bytes.begin(), bytes.end());
      EXPECT_EQ(written, "BT /F1 10 Tf 72 700 Td " + c.want + " ET") << what;
      const auto after = text::text_lines(edited, 0);
      ASSERT_TRUE(after && after->size() == 1) << what;
      EXPECT_EQ((*after)[0].text, c.text) << what;
      // The line still ends where it did unless the edit added to its last operator.
      if (c.text.size() <= (*before)[0].text.size() || c.want.starts_with("[(")) {
        EXPECT_NEAR((*after)[0].bbox[2], (*before)[0].bbox[2], 0.01) << what;
      }
    }
  }
}

// A word too wide for the gaps after it pushes the rest of its line along, but not into the
// line that stands beside it: that edit is refused and the page stays as it was.
TEST(WordSplice, ALineIsNotPushedIntoItsNeighbour) {
  const struct {
    const char* what;
    std::string neighbour;  // x of the line beside it
    bool refused;
    std::string text = "ab cdcdcdcdcd ef";
    std::string empty = " ";  // the codes the font draws nothing for
  } cases[] = {
      {"a neighbour close by", "135", true},
      {"a neighbour far off", "300", false},
      // No word kept: the line is written afresh, and must stay out of its neighbour too.
      {"a line rewritten whole, a neighbour close by", "135", true, "xy wxyzwxyz uv"},
      {"a line rewritten whole, a neighbour far off", "300", false, "xy wxyzwxyz uv"},
      {"a line rewritten whole in a stand-in font, a neighbour close by", "135", true, "xy wxyzwxyz uv", " x"},
      {"a line rewritten whole in a stand-in font, a neighbour far off", "300", false, "xy wxyzwxyz uv", " x"},
  };
  for (const auto& c : cases) {
    const std::string content = "BT /F1 10 Tf 72 700 Td [(ab)-253(cd)-253(ef)]TJ ET BT /F1 10 Tf " + c.neighbour +
                                " 700 Td (beside) Tj ET";
    auto doc = font_page(times_like(32, c.empty), content);
    const auto before = *doc.get(5);
    const auto done = text::replace_line(doc, 0, 0, c.text);
    if (c.refused) {
      ASSERT_FALSE(done) << c.what;
      EXPECT_EQ(done.error().message(), "the new text is too wide for its line: it would run into the text beside it")
          << c.what;
      EXPECT_EQ(*doc.get(5), before) << c.what;
      EXPECT_EQ(text::page_dict(doc, 0)->dict.get("Contents")->as_ref(), std::optional(folium_cos::object::ObjRef{5, 0}))
          << c.what;
    } else {
      ASSERT_TRUE(done) << c.what << ": " << done.error().message();
    }
  }
}

// A paragraph of three rows in the left column from `left`, `width` wide, every row but the
// last justified to its right edge, and text in the right column and below it.
struct JustifiedCase {
  const char* what;
  std::string font;
  std::string content;
  std::string program;
};

std::vector<JustifiedCase> justified_cases(double left, double width) {
  const std::vector<std::string> rows = {"alpha beta gamma delta epsilon", "zeta eta theta iota kappa lambda",
                                         "mu nu xi omicron"};
  const auto standard = folium_fonts::pdf::Metrics::from_dict(
      folium_testing::open_objects({"<< /Type /Catalog >>"}), folium_fonts::measured_standard_font("Times-Roman"));
  using Widths = std::function<double(unsigned char)>;  // at size 10
  const Widths times = [&](unsigned char c) { return standard.width(c) * 10; };
  const auto natural = [&](const Widths& width_of, const std::string& t) {
    double w = 0;
    for (const char c : t)
      if (c != ' ') w += width_of(static_cast<unsigned char>(c));
    return w;
  };
  const auto spaces = [](const std::string& t) { return static_cast<double>(std::ranges::count(t, ' ')); };
  // Each row but the last stretched to the column by Tw over its spaces, or by TJ gaps.
  const auto by_tw = [&](const Widths& width_of) {
    std::string c = "BT /F1 10 Tf 12 TL " + std::to_string(left) + " 700 Td ";
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const double space = width_of(32);
      const double tw = i + 1 < rows.size()
                            ? (width - natural(width_of, rows[i]) - space * spaces(rows[i])) / spaces(rows[i])
                            : 0;
      c += std::to_string(tw) + " Tw (" + rows[i] + ") Tj T* ";
    }
    return c + "ET";
  };
  const auto by_gaps = [&](const Widths& width_of) {
    std::string c = "BT /F1 10 Tf 12 TL " + std::to_string(left) + " 700 Td ";
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const double gap = i + 1 < rows.size() ? (width - natural(width_of, rows[i])) / spaces(rows[i]) : 2.5;
      std::string tj = "[(";
      for (const char ch : rows[i]) tj += ch == ' ' ? ")" + std::to_string(-gap * 100) + "(" : std::string(1, ch);
      c += tj + ")]TJ T* ";
    }
    return c + "ET";
  };
  // The same rows with their second word in blue, so that the paragraph mixes styles and
  // takes the styled rewrite.
  const auto mixed_by_tw = [&] {
    std::string c = "BT /F1 10 Tf 12 TL " + std::to_string(left) + " 700 Td ";
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const auto at = rows[i].find(' ') + 1;
      const auto end = rows[i].find(' ', at);
      const double tw = i + 1 < rows.size()
                            ? (width - natural(times, rows[i]) - times(32) * spaces(rows[i])) / spaces(rows[i])
                            : 0;
      c += std::to_string(tw) + " Tw (" + rows[i].substr(0, at) + ") Tj 0 0 1 rg (" + rows[i].substr(at, end - at) +
           ") Tj 0 g (" + rows[i].substr(end) + ") Tj T* ";
    }
    return c + "ET";
  }();
  // A subset of a real face without a space glyph, whose widths still give the space one:
  // a space written in it would draw as a box.
  std::string letters;
  for (const auto& r : rows) letters += r;
  std::erase(letters, ' ');
  const std::string program = noto_subset(letters + "Revisedwords");
  const std::string face = std::filesystem::exists(noto_face) ? folium_testing::read_file(noto_face) : "";
  const auto face_widths = face.empty() ? std::vector<long>() : program_widths(face, 32, "");
  const Widths noto = [&](unsigned char c) {
    return c >= 32 && c - 32U < face_widths.size() ? face_widths[c - 32U] / 100.0 : 0.0;
  };
  const std::string others =
      " BT /F2 10 Tf 300 700 Td (right column words) Tj ET BT /F2 10 Tf 72 610 Td (a line below it) Tj ET";
  std::vector<JustifiedCase> cases = {
      {"justified by Tw", times_like(32, ""), by_tw(times) + others, ""},
      {"justified by TJ gaps, no space glyph", times_like(33, ""), by_gaps(times) + others, ""},
      {"justified by Tw, a word of each row in another colour", times_like(32, ""), mixed_by_tw + others, ""},
  };
  if (!program.empty() && !face.empty()) {
    cases.push_back({"justified by Tw, an embedded subset without a space glyph", embedded_font(face, 32, ""),
                     by_tw(noto) + others, program});
    cases.push_back({"justified by TJ gaps, an embedded subset without a space glyph", embedded_font(face, 32, ""),
                     by_gaps(noto) + others, program});
  }
  return cases;
}

// A justified paragraph in the left of two columns, re-flowed around a longer word: its
// lines stay justified to the same edges, inside its own column, and nothing else on the
// page moves.
TEST(JustifiedReflow, AJustifiedParagraphKeepsItsEdgesInItsColumn) {
  FOLIUM_REQUIRE_TOOL("pdftotext");
  FOLIUM_REQUIRE_TOOL("mutool");
  FOLIUM_REQUIRE_TOOL("qpdf");
  const double left = 72, width = 170, right = left + width;
  const auto cases = justified_cases(left, width);
  const folium_testing::TempDir dir;
  for (const auto& c : cases) {
    const Page page{c.what, c.font, c.content, "beta", c.program, ""};
    const std::string original = pdf_of(page);
    const auto before_file = dir / "before.pdf";
    folium_testing::write_file(before_file, original);
    auto doc = Document::open(folium_cos::bytes::make_buffer(folium_testing::bytes_of(original)));
    ASSERT_TRUE(doc) << c.what;
    const auto blocks = text::text_blocks(*doc, 0);
    ASSERT_TRUE(blocks) << c.what;
    const auto found = std::ranges::find_if(*blocks, [](const auto& b) { return b.flow_text.starts_with("alpha"); });
    ASSERT_NE(found, blocks->end()) << c.what;
    ASSERT_EQ(found->rows.size(), 3U) << c.what;
    const text::Box old_box = found->bbox;
    std::string typed = found->flow_text;
    typed.replace(typed.find("beta"), 4, "Revisedwords");
    const auto done = text::rewrite_block(*doc, 0, static_cast<std::size_t>(found - blocks->begin()), typed,
                                          text::BlockStyle{});
    ASSERT_TRUE(done) << c.what << ": " << done.error().message();

    const std::string saved = folium_testing::saved(*doc);
    EXPECT_EQ(saved.substr(0, original.size()), original) << c.what << ": the original bytes are kept";
    const auto after_file = dir / "after.pdf";
    folium_testing::write_file(after_file, saved);
    const auto check = folium_testing::run_tool({"qpdf", "--check", after_file.string()});
    EXPECT_EQ(check.exit_code, 0) << c.what << "\n" << check.out << check.err;
    // A page that drew its spaces as boxes is drawn with none once re-flowed.
    EXPECT_LE(boxes_drawn(after_file), boxes_drawn(before_file)) << c.what << ": a glyph the font lacks is drawn";
    EXPECT_EQ(boxes_drawn(after_file), 0U) << c.what;

    // The words outside the paragraph keep their boxes; the paragraph's words read as typed,
    // stay in the column and end every row but the last at its right edge.
    const auto old_words = words_of(before_file);
    const auto new_words = words_of(after_file);
    const auto in_paragraph = [&](const folium_testing::BoxWord& w) { return w.x0 < 290 && w.y1 < 792 - 620; };
    std::vector<folium_testing::BoxWord> kept_before, kept_after, paragraph;
    for (const auto& w : old_words)
      if (!in_paragraph(w)) kept_before.push_back(w);
    for (const auto& w : new_words) (in_paragraph(w) ? paragraph : kept_after).push_back(w);
    ASSERT_EQ(kept_before.size(), kept_after.size()) << c.what;
    for (std::size_t i = 0; i < kept_before.size(); ++i) {
      EXPECT_EQ(kept_after[i].text, kept_before[i].text) << c.what;
      EXPECT_NEAR(kept_after[i].x0, kept_before[i].x0, 0.5) << c.what << ": " << kept_before[i].text;
      EXPECT_NEAR(kept_after[i].y0, kept_before[i].y0, 0.5) << c.what << ": " << kept_before[i].text;
    }
    std::string read;
    std::size_t row_count = 0;
    for (std::size_t i = 0; i < paragraph.size(); ++i) {
      const auto& w = paragraph[i];
      read += (read.empty() ? "" : " ") + w.text;
      EXPECT_GE(w.x0, left - 0.5) << c.what << ": " << w.text;
      EXPECT_LE(w.x1, right + 0.5) << c.what << ": " << w.text << " left its column";
      // The words come row by row, so a row ends where the next word starts further left.
      const bool row_end = i + 1 == paragraph.size() || paragraph[i + 1].x0 < w.x0;
      if (row_end) ++row_count;
      if (row_end && i + 1 < paragraph.size()) {
        EXPECT_NEAR(w.x1, right, 0.5)
            << c.what << ": the row ending in " << w.text << " is not justified";
      }
    }
    EXPECT_EQ(read, typed) << c.what;
    EXPECT_GE(row_count, 3U) << c.what;

    const std::string a = pixels_of(dir, before_file);
    const std::string b = pixels_of(dir, after_file);
    ASSERT_FALSE(a.empty() || b.empty()) << c.what;
    const auto edited = text::text_blocks(*doc, 0);
    ASSERT_TRUE(edited) << c.what;
    text::Box box = old_box;
    for (const auto& blk : *edited)
      if (blk.flow_text.starts_with("alpha")) box = text::Box{std::min(box[0], blk.bbox[0]), std::min(box[1], blk.bbox[1]), std::max(box[2], blk.bbox[2]), std::max(box[3], blk.bbox[3])};
    EXPECT_EQ(changed_outside(a, b, box), 0U) << c.what;
  }
}

// A paragraph whose rows end where their words do is not justified by the re-flow: its
// rows keep the word spacing the page gave them, none or a wide one set as a style.
TEST(JustifiedReflow, ARaggedParagraphKeepsItsWordSpacing) {
  const struct {
    const char* what;
    std::string tw;
  } cases[] = {
      {"no word spacing", "0"},
      {"a wide word spacing on every row", "3"},
  };
  for (const auto& c : cases) {
    const std::string content = "BT /F1 10 Tf 12 TL " + c.tw +
                                " Tw 72 700 Td (alpha beta gamma delta epsilon) Tj T* (zeta eta) Tj T* "
                                "(theta iota kappa lambda) Tj ET";
    auto doc = font_page(times_like(32, ""), content);
    const auto blocks = text::text_blocks(doc, 0);
    ASSERT_TRUE(blocks && blocks->size() == 1) << c.what;
    std::string typed = (*blocks)[0].flow_text;
    typed.replace(typed.find("beta"), 4, "Revisedwords");
    const auto done = text::rewrite_block(doc, 0, 0, typed, text::BlockStyle{});
    ASSERT_TRUE(done) << c.what << ": " << done.error().message();
    const auto lines = text::text_lines(doc, 0);
    ASSERT_TRUE(lines && lines->size() >= 3) << c.what;
    for (const auto& l : *lines)
      EXPECT_DOUBLE_EQ(l.state.word_spacing, std::stod(c.tw)) << c.what << ": " << l.text;
  }
}

}  // namespace
