// The words of exported pages, judged from outside: pages whose words are set apart only by
// text positioning, set with a ligature glyph, cut by a small crop box, laid in two columns
// of 900 words, drawn by an annotation beside the page's own paragraph, or held in one
// block of three lines. Each format's file must hold the words
// pdftotext reads on the displayed page, in order and apart; a presentation keeps every
// shape on its slide; and LibreOffice, rendering each file, shows the reader the page's words.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "folium/testing/pdf_writer.hpp"
#include "folium/testing/tools.hpp"
#include "office_judging.hpp"

namespace {

namespace fs = std::filesystem;
using export_judging::Area;
using export_judging::words_of;
using folium_testing::run_tool;

constexpr const char* kFonts =
    "/F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> "
    "/F2 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding << /Type /Encoding "
    "/BaseEncoding /WinAnsiEncoding /Differences [1 /fi] >> >>";

std::string one_page(const std::string& content, const std::string& page_keys = "") {
  return folium_testing::write_pdf({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] " + page_keys +
          " /Contents 4 0 R /Resources << /Font << " + kFonts + " >> >> >>",
      "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
  });
}

// 900 words from a small vocabulary, eight to a line, in two columns of 57 and 56 lines.
std::string two_columns() {
  const std::vector<std::string> vocabulary = {
      "apple",  "river",  "stone",   "cloud",  "market",  "garden", "winter",
      "silver", "harbor", "lantern", "meadow", "candle",  "forest", "bridge",
      "copper", "velvet", "signal",  "orchard", "thunder", "marble"};
  std::mt19937 pick(7);
  std::string content;
  for (int line = 0, word = 0; word < 900; ++line) {
    std::string text;
    for (int k = 0; k < 8 && word < 900; ++k, ++word)
      text += (k ? " " : "") + vocabulary[pick() % vocabulary.size()];
    const int column = line < 57 ? 0 : 1, row = line < 57 ? line : line - 57;
    content += "BT /F1 9 Tf " + std::to_string(50 + 270 * column) + " " +
               std::to_string(740 - 12 * row) + " Td (" + text + ") Tj ET\n";
  }
  return content;
}

// A paragraph of the page and words drawn by an annotation's appearance, which the page's
// paragraphs do not take in but a reader sees on the page.
std::string annotated() {
  const std::string content = "BT /F1 12 Tf 72 700 Td (The page paragraph) Tj ET";
  const std::string appearance = "BT /F1 10 Tf 2 6 Td (Appearance words shown) Tj ET";
  return folium_testing::write_pdf({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Annots [5 0 R] "
      "/Resources << /Font << " + std::string(kFonts) + " >> >> >>",
      "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
      "<< /Type /Annot /Subtype /FreeText /Rect [72 500 300 520] /F 4 /Contents (Appearance "
      "words shown) /DA (/F1 10 Tf 0 g) /AP << /N 6 0 R >> >>",
      "<< /Type /XObject /Subtype /Form /BBox [0 0 228 20] /Resources << /Font << " +
          std::string(kFonts) + " >> >> /Length " + std::to_string(appearance.size()) +
          " >>\nstream\n" + appearance + "\nendstream",
  });
}

struct Fixture {
  std::string name;
  std::string pdf;
  Area shown;  // the displayed page in pdftotext's terms
};

std::vector<Fixture> fixtures() {
  const Area letter{0, 0, 612, 792};
  return {
      {"gaps",
       one_page("BT /F1 12 Tf 72 700 Td [(traditional) -250 (compilers) -250 (need) -250 (to) "
                "-300 (emit)] TJ ET BT /F1 12 Tf 72 680 Td (generic) Tj 45 0 Td (code) Tj 30 0 "
                "Td (that) Tj ET"),
       letter},
      {"ligature", one_page("BT /F2 12 Tf 72 700 Td (ef\\001cient \\001nal of\\001ce) Tj ET"),
       letter},
      // The crop box [100 600 300 700] seen from the media box's top-left corner.
      {"cropped",
       one_page("BT /F1 10 Tf 110 650 Td (Inside the crop) Tj ET "
                "BT /F1 10 Tf 72 100 Td (Outside words lost) Tj ET",
                "/CropBox [100 600 300 700]"),
       {100, 92, 200, 100}},
      {"columns", one_page(two_columns()), letter},
      {"annotated", annotated(), letter},
      {"lines",
       one_page("BT /F1 11 Tf 72 700 Td 14 TL (r1-a first line ends) Tj T* (r1-b second line "
                "here) Tj T* (r1-c third line closes) Tj ET"),
       letter},
  };
}

const std::vector<std::string> kFormats = {"docx", "pptx", "rtf", "html"};

// Every fixture written to a folder and exported to each format by the probe.
struct Exported {
  folium_testing::TempDir dir;
  std::vector<Fixture> pages = fixtures();
  Exported() {
    for (const auto& f : pages) {
      folium_testing::write_file(dir / (f.name + ".pdf"), f.pdf);
      for (const auto& format : kFormats) {
        const auto run = run_tool({EXPORT_PROBE_EXE, "office", (dir / (f.name + ".pdf")).string(),
                                   format, file(f, format).string()});
        EXPECT_EQ(run.exit_code, 0) << f.name << " " << format << ": " << run.err;
      }
    }
  }
  fs::path file(const Fixture& f, const std::string& format) const {
    return dir / (f.name + "-" + format + "." + format);
  }
  std::vector<std::string> source_words(const Fixture& f) const {
    return words_of(export_judging::pdf_text(dir / (f.name + ".pdf"), f.shown));
  }
};

TEST(ExportPageText, EachFileHoldsThePageWordsInOrderAndApart) {
  FOLIUM_REQUIRE_TOOL("pdftotext");
  FOLIUM_REQUIRE_TOOL("python3");
  const Exported exported;
  for (const auto& f : exported.pages) {
    const auto source = exported.source_words(f);
    ASSERT_FALSE(source.empty()) << f.name;
    // The fixture shows what it is for: the reader sees the annotation's words.
    if (f.name == "annotated") {
      ASSERT_NE(std::find(source.begin(), source.end(), "Appearance"), source.end());
    }
    for (const std::string format : {"docx", "pptx", "html"}) {
      const auto text = export_judging::file_text(exported.file(f, format));
      EXPECT_EQ(words_of(text), source) << f.name << " " << format << ":\n" << text;
    }
    // The ligature reads as typed letters and what lies outside the crop box is not taken.
    const auto html = folium_testing::read_file(exported.file(f, "html"));
    EXPECT_EQ(html.find("\xEF\xAC\x81"), std::string::npos) << f.name;
    EXPECT_EQ(html.find("Outside"), std::string::npos) << f.name;
  }
}

TEST(ExportPageText, PresentationShapesStayOnTheirSlides) {
  FOLIUM_REQUIRE_TOOL("python3");
  const Exported exported;
  for (const auto& f : exported.pages) {
    const auto report = export_judging::slide_report(exported.file(f, "pptx"));
    EXPECT_EQ(report.find("outside"), std::string::npos) << f.name << ":\n" << report;
    ASSERT_TRUE(report.starts_with("slides ")) << f.name << ": " << report;
    const int slides = std::stoi(report.substr(7));
    // 900 words in 9-point type fill more than one slide of the page's size; the short
    // pages fit on one.
    if (f.name == "columns")
      EXPECT_GE(slides, 2) << report;
    else
      EXPECT_EQ(slides, 1) << f.name << ": " << report;
  }
}

TEST(ExportPageText, LibreOfficeShowsThePageWords) {
  if (!folium_testing::have_tool("soffice")) GTEST_SKIP() << "soffice is not installed";
  FOLIUM_REQUIRE_TOOL("pdftotext");
  FOLIUM_REQUIRE_TOOL("pdfinfo");
  const Exported exported;
  std::vector<fs::path> office, web;
  for (const auto& f : exported.pages)
    for (const auto& format : kFormats)
      (format == "html" ? web : office).push_back(exported.file(f, format));
  const folium_testing::TempDir out;
  ASSERT_EQ(export_judging::render_with_office(office, out.path(), false).exit_code, 0);
  ASSERT_EQ(export_judging::render_with_office(web, out.path(), true).exit_code, 0);
  for (const auto& f : exported.pages) {
    const auto source = exported.source_words(f);
    for (const auto& format : kFormats) {
      const auto rendered = out / (f.name + "-" + format + ".pdf");
      ASSERT_TRUE(fs::exists(rendered)) << rendered;
      const auto shown = words_of(export_judging::pdf_text(rendered));
      EXPECT_GE(export_judging::recall(source, shown), 0.95)
          << f.name << " " << format << ": " << testing::PrintToString(shown);
    }
  }
  // LibreOffice's text of the rich-text file keeps the block's line breaks as word breaks.
  const auto lines = exported.file(exported.pages.back(), "rtf");
  const folium_testing::TempDir profile;
  ASSERT_EQ(run_tool({"timeout", "120", "soffice",
                      "-env:UserInstallation=file://" + profile.path().string(), "--headless",
                      "--convert-to", "txt:Text", "--outdir", out.path().string(), lines.string()})
                .exit_code,
            0);
  auto text = folium_testing::read_file(out / "lines-rtf.txt");
  if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);  // the byte-order mark it writes
  EXPECT_NE(text.find("ends\nr1-b"), std::string::npos) << text;
  EXPECT_EQ(words_of(text), exported.source_words(exported.pages.back())) << text;
}

}  // namespace
