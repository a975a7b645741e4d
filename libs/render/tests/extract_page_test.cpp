// Text extraction from real pages: reading order, text rendering modes, ActualText, form
// XObjects, annotations, and agreement with pdftotext on the corpus.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "folium/render/raster/job.hpp"
#include "folium/render/raster/renderer.hpp"
#include "folium/render/text/extract.hpp"
#include "folium/render/text/queries.hpp"
#include "folium/cos/document.hpp"
#include "folium/model/pages.hpp"
#include "folium/testing/tools.hpp"
#include "folium/testing/xml_attribute.hpp"
#include "first_page_words.hpp"
#include "render_pdf_writer.hpp"

namespace {

using namespace folium_render;
using render_tests::make_pdf;
using render_tests::PageSpec;
using render_tests::shared_bytes;

std::optional<text::PageText> extract(const std::string& pdf, std::size_t page = 0,
                                      raster::RenderConfig config = {}) {
  auto document = raster::parse(shared_bytes(pdf), nullptr);
  if (!document) return std::nullopt;
  return text::extract_page(*document, page, config.settings());
}

std::string plain(const std::string& pdf, raster::RenderConfig config = {}) {
  auto t = extract(pdf, 0, std::move(config));
  return t ? text::plain_text(*t) : std::string("<none>");
}

std::string line(const std::string& x, const std::string& y, const std::string& s) {
  return "BT /F1 12 Tf " + x + " " + y + " Td (" + s + ") Tj ET\n";
}

TEST(ExtractPage, TwoColumnsReadColumnByColumn) {
  std::string c;
  const char* left[] = {"Rivers run to the sea", "and the sea is not full",
                        "yet the rivers return"};
  const char* right[] = {"Winds go round about", "and return again", "according to circuits"};
  for (int i = 0; i < 3; ++i) {
    const std::string y = std::to_string(700 - 14 * i);
    c += line("50", y, left[i]);
    c += line("330", y, right[i]);
  }
  EXPECT_EQ(plain(make_pdf({{c}})),
            "Rivers run to the sea\nand the sea is not full\nyet the rivers return\n"
            "Winds go round about\nand return again\naccording to circuits");
}

TEST(ExtractPage, RenderingModesDecideWhatIsCaptured) {
  struct Case {
    int mode;
    std::string text;
  };
  // Mode 2 paints every glyph twice; both copies are captured, coincide exactly, and the
  // layout keeps one of them.
  const Case cases[] = {{0, "Shown"}, {1, "Shown"}, {2, "Shown"}, {3, "Shown"},
                        {4, "Shown"}, {6, "Shown"}, {7, ""}};
  for (const Case& c : cases) {
    const std::string content =
        "BT /F1 12 Tf " + std::to_string(c.mode) + " Tr 72 700 Td (Shown) Tj ET";
    auto t = extract(make_pdf({{content}}));
    ASSERT_TRUE(t);
    std::string all;
    for (const auto& g : t->glyphs()) all += g.text;
    EXPECT_EQ(all, c.text) << "mode " << c.mode;
  }
  // The mode is part of the graphics state: Q brings back the visible mode.
  EXPECT_EQ(
      plain(make_pdf(
          {{"q BT /F1 12 Tf 7 Tr 72 700 Td (Clip) Tj ET Q BT /F1 12 Tf 72 680 Td (Seen) Tj ET"}})),
      "Seen");
}

TEST(ExtractPage, ActualTextReplacesItsSpanOnceAlsoInsideForms) {
  // "Hyphen-ated" drawn as two pieces with an ActualText of the whole word.
  const std::string span =
      "/Span << /ActualText (Hyphenated) >> BDC BT /F1 12 Tf 72 700 Td (Hyphen-) Tj ET "
      "BT /F1 12 Tf 120 700 Td (ated) Tj ET EMC";
  EXPECT_EQ(plain(make_pdf({{span}})), "Hyphenated");

  // The same span inside a form XObject drawn by the page.
  render_tests::PdfWriter w;
  const int font =
      w.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  const int form =
      w.add_stream("/Type /XObject /Subtype /Form /BBox [0 0 612 792] /Resources << /Font << /F1 " +
                       std::to_string(font) + " 0 R >> >>",
                   span);
  const int contents =
      w.add_stream("", "q 1 0 0 1 0 -100 cm /Fm Do Q BT /F1 12 Tf 72 720 Td (Title) Tj ET");
  const std::string pdf = w.finish_one_page(
      contents, "/MediaBox [0 0 612 792] /Resources << /Font << /F1 " + std::to_string(font) +
                    " 0 R >> /XObject << /Fm " + std::to_string(form) + " 0 R >> >>");
  auto t = extract(pdf);
  ASSERT_TRUE(t);
  EXPECT_EQ(text::plain_text(*t), "Title\nHyphenated");
  // The replacement sits where the span was drawn: 100 pt lower than in the page content.
  ASSERT_EQ(t->size(), 6U);
  EXPECT_NEAR(t->glyphs()[5].rect.y1, 792 - 600 + 2.4, 0.5);
}

TEST(ExtractPage, AnnotationsFollowTheirFlagsAndHideComments) {
  const auto appearance = [](const std::string& word) {
    return "/AP << /N << /Type /XObject /Subtype /Form /BBox [0 0 200 20] /Resources << /Font << "
           "/F1 1 0 R >> >> /Length " +
           std::to_string(std::string("BT /F1 12 Tf 2 5 Td (" + word + ") Tj ET").size()) +
           " >> >>";
  };
  // Appearance streams inside annotation dictionaries need a real stream object; write them
  // as separate objects.
  render_tests::PdfWriter w;
  const int font =
      w.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  (void)appearance;
  const auto ap = [&](const std::string& word) {
    return w.add_stream(
        "/Type /XObject /Subtype /Form /BBox [0 0 200 20] /Resources << /Font << /F1 " +
            std::to_string(font) + " 0 R >> >>",
        "BT /F1 12 Tf 2 5 Td (" + word + ") Tj ET");
  };
  struct Annot {
    std::string subtype;
    int flags;
    std::string word;
    int y;
  };
  const Annot annots[] = {{"FreeText", 0, "Comment", 700},
                          {"Widget", 0, "Field", 650},
                          {"FreeText", 2, "Hidden", 600},
                          {"FreeText", 32, "NoView", 550}};
  std::string refs;
  for (const Annot& a : annots) {
    const int n = ap(a.word);
    const int annot =
        w.add("<< /Type /Annot /Subtype /" + a.subtype + " /F " + std::to_string(a.flags) +
              " /Rect [50 " + std::to_string(a.y) + " 250 " + std::to_string(a.y + 20) +
              "] /AP << /N " + std::to_string(n) + " 0 R >> >>");
    refs += std::to_string(annot) + " 0 R ";
  }
  // A highlight without appearance adds no text.
  refs += std::to_string(w.add("<< /Type /Annot /Subtype /Highlight /Rect [50 500 250 520] "
                               "/QuadPoints [50 520 250 520 50 500 250 500] /C [1 1 0] >>")) +
          " 0 R ";
  const int contents = w.add_stream("", "");
  const std::string pdf =
      w.finish_one_page(contents, "/MediaBox [0 0 612 792]", "/Annots [" + refs + "] ");
  EXPECT_EQ(plain(pdf), "Comment\nField");
  raster::RenderConfig hide;
  hide.hide_comments = true;
  EXPECT_EQ(plain(pdf, hide), "Field");

  // The highlight is drawn from its quadrilateral in its colour, multiplied over the page.
  raster::PageRenderer r(shared_bytes(pdf), {});
  raster::RenderRequest q;
  const raster::RenderedPage out = r.render(q);
  ASSERT_FALSE(out.error);
  const auto b = out.pixels.bytes();
  const std::size_t i = (std::size_t{792 - 510} * out.width + 240) * 4;
  EXPECT_EQ(b[i], 255);
  EXPECT_EQ(b[i + 1], 255);
  EXPECT_EQ(b[i + 2], 0);
}

TEST(ExtractPage, FilledAndStrokedLinesFoldIntoOneCopy) {
  // Text in mode 2 is painted twice as a whole; the second paint of a long word must not
  // chain with the next word into a line that no longer repeats the first paint.
  auto t =
      extract(make_pdf({{"BT /F1 12 Tf 2 Tr 72 700 Td (Filled and stroked) Tj ET "
                         "BT /F1 12 Tf 2 Tr 170 700 Td (line) Tj ET"}}));
  ASSERT_TRUE(t);
  std::string joined;
  for (char ch : text::plain_text(*t)) {
    if (ch != ' ' && ch != '\n') joined += ch;
  }
  EXPECT_EQ(joined, "Filledandstrokedline");
}

TEST(ExtractPage, PagesBeyondTheCountAndEmptyPages) {
  const std::string pdf = make_pdf({{""}, {"0 0 1 rg 0 0 100 100 re f"}});
  auto document = raster::parse(shared_bytes(pdf), nullptr);
  ASSERT_TRUE(document);
  const auto settings = raster::RenderConfig{}.settings();
  EXPECT_FALSE(text::extract_page(*document, 2, settings));
  auto empty = text::extract_page(*document, 1, settings);
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
}

TEST(ExtractPage, RotatedPagesGiveDisplayedCoordinates) {
  auto t =
      extract(make_pdf({{"BT /F1 12 Tf 72 700 Td (Turn) Tj ET", "[0 0 612 792]", "/Rotate 90"}}));
  ASSERT_TRUE(t);
  ASSERT_EQ(t->size(), 4U);
  // Turned clockwise, the baseline at y = 700 lies 700 pt from the displayed left edge, its
  // descent line 2.4 pt further left...
  const auto& g = t->glyphs()[0];
  EXPECT_NEAR(g.quad[0].x, 700 - 2.4, 0.01);
  // ...and x = 72 is 72 pt from the top; the text runs downwards.
  EXPECT_NEAR(g.quad[0].y, 72, 0.01);
  EXPECT_NEAR(g.dir.y, 1.0, 1e-6);
}

// Words of a text: split at white space, with the normalisation described below.
std::map<std::string, int> words(const std::string& s) {
  std::map<std::string, int> out;
  std::istringstream in(s);
  std::string w;
  while (in >> w) ++out[w];
  return out;
}

std::string without_white_space(const std::string& s) {
  std::string out;
  for (char ch : s) {
    if (ch != ' ' && ch != '\n' && ch != '\t' && ch != '\r' && ch != '\f') out += ch;
  }
  return out;
}

// The characters of the glyphs mutool paints (filled, stroked or invisible text), read
// from its trace device. Text used only as a clip is left out: it is not page text.
std::string painted_text(const std::string& trace) {
  std::string out;
  bool painted = false;
  std::size_t pos = 0;
  while ((pos = trace.find('<', pos)) != std::string::npos) {
    const auto tag_end = trace.find_first_of(" />", pos + 1);
    if (tag_end == std::string::npos) break;
    const std::string_view tag(trace.data() + pos + 1, tag_end - pos - 1);
    if (tag == "fill_text" || tag == "stroke_text" || tag == "ignore_text")
      painted = true;
    else if (tag == "/fill_text" || tag == "/stroke_text" || tag == "/ignore_text")
      painted = false;
    else if (tag == "clip_text" || tag == "clip_stroke_text")
      painted = false;
    else if (tag == "g" && painted) {
      const auto close = trace.find('>', pos);
      const auto attr = trace.find(" unicode=\"", pos);
      if (attr != std::string::npos && attr < close) {
        const auto value = attr + 10;
        const auto quote = trace.find('"', value);
        if (quote != std::string::npos)
          out += folium_testing::xml_attribute_text(
              std::string_view(trace).substr(value, quote - value));
      }
    }
    pos = tag_end;
  }
  return out;
}

// The /Contents of the annotations on the first `pages` pages that have no appearance
// stream. Both judges make up an appearance for such annotations; we draw only what the
// file gives, so their words are not page text here.
std::string unpainted_annotation_text(const std::string& bytes, std::size_t pages) {
  auto doc = folium_cos::document::Document::open(
      folium_cos::bytes::make_buffer(std::vector<std::uint8_t>(bytes.begin(), bytes.end())));
  if (!doc) return {};
  std::string out;
  const auto all = folium_model::pages(*doc);
  for (std::size_t p = 0; p < std::min(pages, all.size()); ++p) {
    const auto* annots = all[p].dict.get("Annots");
    if (!annots) continue;
    const auto list = doc->resolve(*annots);
    if (!list || !list->as_array()) continue;
    for (const auto& entry : *list->as_array()) {
      const auto annot = doc->dict(entry);
      if (!annot || annot->contains("AP")) continue;
      const auto* contents = annot->get("Contents");
      if (!contents) continue;
      const auto text = doc->resolve(*contents);
      if (text && text->as_string())
        out += without_white_space(text->as_string()->to_text()) + '\n';
    }
  }
  return out;
}

// True for a word made only of control characters: glyphs whose text is nothing but
// control characters carry no visible text and are not kept.
bool only_control_characters(const std::string& word) {
  return std::all_of(word.begin(), word.end(), [](char ch) {
    const auto c = static_cast<unsigned char>(ch);
    return c < 0x20 || c == 0x7F;
  });
}

TEST(ExtractPage, WordsAgreeWithPdftotextOnTheCorpus) {
  FOLIUM_REQUIRE_TOOL("pdftotext");
  FOLIUM_REQUIRE_TOOL("timeout");
  FOLIUM_REQUIRE_TOOL("mutool");
  // Normalisation: pdftotext runs with -raw (content order). Its output is split into words
  // at white space; a word agrees when it occurs in our text of the same pages with all
  // white space removed, so that the two programs' different choices of where a word or a
  // line breaks do not count, while every character and its order within the word do.
  // Words are counted with their multiplicity. A word counts only when the second judge,
  // mutool, paints it too (same normalisation): pdftotext writes glyph numbers as text for
  // fonts that have no Unicode mapping, where both we and mutool give none, and it also
  // reads text drawn only as a clip. Words of annotations without an appearance stream
  // and words made only of control characters are not page text and are left out. Files
  // a judge cannot read within 10 s, and files without such words, are left out.
  std::size_t total = 0;
  std::size_t matched = 0;
  std::size_t files = 0;
  for (const auto& path : folium_testing::corpus_files()) {
    const std::string bytes = folium_testing::read_file(path);
    auto document = raster::parse(shared_bytes(bytes), nullptr);
    if (!document) continue;
    const auto judged = folium_testing::run_tool({"timeout", "10", "pdftotext", "-q", "-raw",
                                                  "-enc", "UTF-8", "-l", "3", path.string(), "-"});
    if (judged.exit_code != 0) continue;
    const auto second = folium_testing::run_tool(
        {"timeout", "10", "mutool", "draw", "-q", "-F", "trace", "-o", "-", path.string(), "1-3"});
    if (second.exit_code != 0) continue;
    const std::string agreed = without_white_space(painted_text(second.out));
    const std::size_t pages = std::min<std::size_t>(raster::page_count(*document), 3);
    const std::string unpainted = unpainted_annotation_text(bytes, pages);
    std::string ours;
    for (std::size_t p = 0; p < pages; ++p) {
      auto t = text::extract_page(*document, p, raster::RenderConfig{}.settings());
      if (t) ours += text::plain_text(*t);
    }
    const std::string joined = without_white_space(ours);
    std::size_t n = 0;
    std::size_t m = 0;
    for (const auto& [word, count] : words(judged.out)) {
      if (agreed.find(word) == std::string::npos) continue;
      if (only_control_characters(word) || unpainted.find(word) != std::string::npos) continue;
      n += count;
      if (joined.find(word) != std::string::npos) m += count;
    }
    if (n == 0) continue;
    ++files;
    total += n;
    matched += m;
    if (m < n)
      std::fprintf(stderr, "pdftotext words not found in %s: %zu of %zu\n", path.filename().c_str(),
                   n - m, n);
  }
  if (files == 0) GTEST_SKIP() << "no corpus file with text";
  std::fprintf(stderr, "%zu of %zu judged words agree, in %zu files\n", matched, total, files);
  // Raised footnote numbers stay a difference by design: they are smaller and higher than
  // their line, so they read as a line of their own where pdftotext appends them.
  EXPECT_GE(matched * 100, total * 99)
      << matched << " of " << total << " words in " << files << " files";
}

// Raised and lowered smaller glyphs right beside their word (a footnote mark, a chemical
// index, a mark after dotted leaders) stay in the word, as pdftotext and mutool keep them;
// a smaller line below stays apart.
TEST(ExtractPage, ScriptsBesideTheirWordStayInIt) {
  // Helvetica at 12 pt: "requerida" is 50.688 pt wide, "H" 8.664, the ellipsis 12; "6" and
  // "2" are 4.448 at 8 pt.
  const std::string content =
      line("50", "700", "requerida") + "BT /F1 8 Tf 100.688 705.5 Td (6) Tj ET\n" +
      line("105.136", "700", ".") + line("50", "660", "H") +
      "BT /F1 8 Tf 58.664 657 Td (2) Tj ET\n" + line("63.112", "660", "O") +
      line("50", "620", "\x85\x85") + "BT /F1 8 Tf 74 626 Td (5) Tj ET\n" +
      line("50", "580", "Large") + "BT /F1 8 Tf 50 568 Td (small print) Tj ET\n";
  const std::string pdf = make_pdf({{content}});
  EXPECT_EQ(plain(pdf), "requerida6.\nH2O\n\u2026\u20265\nLarge\nsmall print");
  if (folium_testing::have_tool("pdftotext") && folium_testing::have_tool("mutool")) {
    folium_testing::TempDir dir;
    const auto path = dir / "scripts.pdf";
    folium_testing::write_file(path, pdf);
    const auto theirs =
        folium_testing::run_tool({"pdftotext", "-q", "-enc", "UTF-8", path.string(), "-"});
    const auto second =
        folium_testing::run_tool({"mutool", "draw", "-q", "-F", "txt", "-o", "-", path.string()});
    for (const std::string word : {"requerida6.", "H2O", "\u2026\u20265"}) {
      for (const auto* judge : {&theirs, &second}) {
        const auto ws = folium_testing::words_of(judge->out);
        EXPECT_NE(std::find(ws.begin(), ws.end(), word), ws.end()) << word << " in " << judge->out;
      }
    }
  }
}

// The first pages of the corpus, word by word against pdftotext: the figure the
// test-support tool folium_word_agreement prints, with its list of disagreements. Words
// that mutool gives too are held to 99 %: the rest are pdftotext's own readings (glyph
// numbers of fonts without text, text drawn only as a clip, comments without an
// appearance).
TEST(ExtractPage, FirstPageWordsAgreeWithPdftotextAndMutool) {
  FOLIUM_REQUIRE_TOOL("pdftotext");
  FOLIUM_REQUIRE_TOOL("timeout");
  FOLIUM_REQUIRE_TOOL("mutool");
  folium_testing::WordAgreement total;
  for (const auto& path : folium_testing::corpus_files())
    if (auto page = render_tests::first_page_agreement(path)) total += *page;
  if (total.judged == 0) GTEST_SKIP() << "no corpus file with text";
  std::fprintf(stderr, "%zu of %zu words agree (%.1f %%); %zu of %zu mutool gives too (%.1f %%)\n",
               total.agreed, total.judged, total.percent(), total.confirmed_agreed, total.confirmed,
               total.confirmed_percent());
  EXPECT_GE(total.confirmed_agreed * 100, total.confirmed * 99);
  EXPECT_TRUE(total.split.empty()) << testing::PrintToString(total.split);
}

}  // namespace
