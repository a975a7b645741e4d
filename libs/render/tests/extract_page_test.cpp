// Text extraction from real pages: reading order, text rendering modes, ActualText, form
// XObjects, annotations, and agreement with pdftotext on the corpus.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>

#include "folium/render/raster/job.hpp"
#include "folium/render/raster/renderer.hpp"
#include "folium/render/text/extract.hpp"
#include "folium/render/text/queries.hpp"
#include "folium/testing/tools.hpp"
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
    const char* left[] = {"Rivers run to the sea", "and the sea is not full", "yet the rivers return"};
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
    const Case cases[] = {{0, "Shown"}, {1, "Shown"}, {2, "Shown"}, {3, "Shown"}, {4, "Shown"}, {6, "Shown"}, {7, ""}};
    for (const Case& c : cases) {
        const std::string content = "BT /F1 12 Tf " + std::to_string(c.mode) + " Tr 72 700 Td (Shown) Tj ET";
        auto t = extract(make_pdf({{content}}));
        ASSERT_TRUE(t);
        std::string all;
        for (const auto& g : t->glyphs()) all += g.text;
        EXPECT_EQ(all, c.text) << "mode " << c.mode;
    }
    // The mode is part of the graphics state: Q brings back the visible mode.
    EXPECT_EQ(plain(make_pdf({{"q BT /F1 12 Tf 7 Tr 72 700 Td (Clip) Tj ET Q BT /F1 12 Tf 72 680 Td (Seen) Tj ET"}})), "Seen");
}

TEST(ExtractPage, ActualTextReplacesItsSpanOnceAlsoInsideForms) {
    // "Hyphen-ated" drawn as two pieces with an ActualText of the whole word.
    const std::string span =
        "/Span << /ActualText (Hyphenated) >> BDC BT /F1 12 Tf 72 700 Td (Hyphen-) Tj ET "
        "BT /F1 12 Tf 120 700 Td (ated) Tj ET EMC";
    EXPECT_EQ(plain(make_pdf({{span}})), "Hyphenated");

    // The same span inside a form XObject drawn by the page.
    render_tests::PdfWriter w;
    const int font = w.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    const int form = w.add_stream("/Type /XObject /Subtype /Form /BBox [0 0 612 792] /Resources << /Font << /F1 " +
                                      std::to_string(font) + " 0 R >> >>",
                                  span);
    const int contents = w.add_stream("", "q 1 0 0 1 0 -100 cm /Fm Do Q BT /F1 12 Tf 72 720 Td (Title) Tj ET");
    const int tree = w.reserve();
    const int page = w.add("<< /Type /Page /Parent " + std::to_string(tree) + " 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 " +
                           std::to_string(font) + " 0 R >> /XObject << /Fm " + std::to_string(form) + " 0 R >> >> /Contents " +
                           std::to_string(contents) + " 0 R >>");
    w.set(tree, "<< /Type /Pages /Kids [" + std::to_string(page) + " 0 R] /Count 1 >>");
    const std::string pdf = w.finish(w.add("<< /Type /Catalog /Pages " + std::to_string(tree) + " 0 R >>"));
    auto t = extract(pdf);
    ASSERT_TRUE(t);
    EXPECT_EQ(text::plain_text(*t), "Title\nHyphenated");
    // The replacement sits where the span was drawn: 100 pt lower than in the page content.
    ASSERT_EQ(t->size(), 6U);
    EXPECT_NEAR(t->glyphs()[5].rect.y1, 792 - 600 + 2.4, 0.5);
}

TEST(ExtractPage, AnnotationsFollowTheirFlagsAndHideComments) {
    const auto appearance = [](const std::string& word) {
        return "/AP << /N << /Type /XObject /Subtype /Form /BBox [0 0 200 20] /Resources << /Font << /F1 1 0 R >> >> /Length " +
               std::to_string(std::string("BT /F1 12 Tf 2 5 Td (" + word + ") Tj ET").size()) + " >> >>";
    };
    // Appearance streams inside annotation dictionaries need a real stream object; write them
    // as separate objects.
    render_tests::PdfWriter w;
    const int font = w.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    (void)appearance;
    const auto ap = [&](const std::string& word) {
        return w.add_stream("/Type /XObject /Subtype /Form /BBox [0 0 200 20] /Resources << /Font << /F1 " + std::to_string(font) + " 0 R >> >>",
                            "BT /F1 12 Tf 2 5 Td (" + word + ") Tj ET");
    };
    struct Annot {
        std::string subtype;
        int flags;
        std::string word;
        int y;
    };
    const Annot annots[] = {{"FreeText", 0, "Comment", 700}, {"Widget", 0, "Field", 650},
                            {"FreeText", 2, "Hidden", 600}, {"FreeText", 32, "NoView", 550}};
    std::string refs;
    for (const Annot& a : annots) {
        const int n = ap(a.word);
        const int annot = w.add("<< /Type /Annot /Subtype /" + a.subtype + " /F " + std::to_string(a.flags) + " /Rect [50 " +
                                std::to_string(a.y) + " 250 " + std::to_string(a.y + 20) + "] /AP << /N " + std::to_string(n) + " 0 R >> >>");
        refs += std::to_string(annot) + " 0 R ";
    }
    // A highlight without appearance adds no text.
    refs += std::to_string(w.add("<< /Type /Annot /Subtype /Highlight /Rect [50 500 250 520] /QuadPoints [50 520 250 520 50 500 250 500] /C [1 1 0] >>")) + " 0 R ";
    const int contents = w.add_stream("", "");
    const int tree = w.reserve();
    const int page = w.add("<< /Type /Page /Parent " + std::to_string(tree) + " 0 R /MediaBox [0 0 612 792] /Contents " +
                           std::to_string(contents) + " 0 R /Annots [" + refs + "] >>");
    w.set(tree, "<< /Type /Pages /Kids [" + std::to_string(page) + " 0 R] /Count 1 >>");
    const std::string pdf = w.finish(w.add("<< /Type /Catalog /Pages " + std::to_string(tree) + " 0 R >>"));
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
    auto t = extract(make_pdf({{"BT /F1 12 Tf 2 Tr 72 700 Td (Filled and stroked) Tj ET "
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
    auto t = extract(make_pdf({{"BT /F1 12 Tf 72 700 Td (Turn) Tj ET", "[0 0 612 792]", "/Rotate 90"}}));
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

TEST(ExtractPage, WordsAgreeWithPdftotextOnTheCorpus) {
    FOLIUM_REQUIRE_TOOL("pdftotext");
    FOLIUM_REQUIRE_TOOL("timeout");
    FOLIUM_REQUIRE_TOOL("mutool");
    // Normalisation: pdftotext runs with -raw (content order). Its output is split into words
    // at white space; a word agrees when it occurs in our text of the same pages with all
    // white space removed, so that the two programs' different choices of where a word or a
    // line breaks do not count, while every character and its order within the word do.
    // Words are counted with their multiplicity. A word counts only when the second judge,
    // mutool, finds it too (same normalisation): pdftotext writes glyph numbers as text for
    // fonts that have no Unicode mapping, where both we and mutool give none. Files a judge
    // cannot read within 10 s, and files without such words, are left out.
    std::size_t total = 0;
    std::size_t matched = 0;
    std::size_t files = 0;
    for (const auto& path : folium_testing::corpus_files()) {
        const std::string bytes = folium_testing::read_file(path);
        auto document = raster::parse(shared_bytes(bytes), nullptr);
        if (!document) continue;
        const auto judged = folium_testing::run_tool(
            {"timeout", "10", "pdftotext", "-q", "-raw", "-enc", "UTF-8", "-l", "3", path.string(), "-"});
        if (judged.exit_code != 0) continue;
        const auto second = folium_testing::run_tool(
            {"timeout", "10", "mutool", "draw", "-q", "-F", "txt", "-o", "-", path.string(), "1-3"});
        if (second.exit_code != 0) continue;
        std::string agreed;
        for (char ch : second.out) {
            if (ch != ' ' && ch != '\n' && ch != '\t' && ch != '\r') agreed += ch;
        }
        std::string ours;
        const std::size_t pages = std::min<std::size_t>(raster::page_count(*document), 3);
        for (std::size_t p = 0; p < pages; ++p) {
            auto t = text::extract_page(*document, p, raster::RenderConfig{}.settings());
            if (t) ours += text::plain_text(*t);
        }
        std::string joined;
        for (char ch : ours) {
            if (ch != ' ' && ch != '\n' && ch != '\t' && ch != '\r') joined += ch;
        }
        std::size_t n = 0;
        std::size_t m = 0;
        for (const auto& [word, count] : words(judged.out)) {
            if (agreed.find(word) == std::string::npos) continue;
            n += count;
            if (joined.find(word) != std::string::npos) m += count;
        }
        if (n == 0) continue;
        ++files;
        total += n;
        matched += m;
        if (m < n) std::fprintf(stderr, "pdftotext words not found in %s: %zu of %zu\n", path.filename().c_str(), n - m, n);
    }
    if (files == 0) GTEST_SKIP() << "no corpus file with text";
    // Where we differ by design: text drawn only as a clip (mode 7) is not page text, glyphs
    // whose text is only control characters are not kept, annotations without an appearance
    // stream add no text, and a raised footnote number reads as its own line. Those words keep
    // the agreement just under 99 %.
    EXPECT_GE(matched * 100, total * 98) << matched << " of " << total << " words in " << files << " files";
}

}  // namespace
