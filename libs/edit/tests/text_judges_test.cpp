// Page text judged by outside programs: the words of the reading-order paragraphs against
// pdftotext -raw, and each text line's text and baseline against mutool's structured text.

#include <gtest/gtest.h>

#include <cmath>
#include <expected>
#include <map>
#include <string>
#include <vector>

#include "folium/cos/bytes.hpp"
#include "folium/edit/text.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/testing/tools.hpp"
#include "folium/testing/word_agreement.hpp"

namespace {

namespace text = folium_edit::text;

// One page to judge: content becomes the page's only content stream, and what names the case in
// failure messages. Within one fixture no two lines may read the same, because mutool's lines are
// kept in a map keyed by their text; a repeat would fold into one entry and the line counts would
// differ.
struct Fixture {
  const char* what;
  std::string content;
  std::string form;  // drawn by /Fm Do when not empty
};

// Writes a one-page document around the fixture, with Helvetica as F1 and Times as F2, neither of
// them embedded.
std::string fixture_pdf(const Fixture& f) {
  // The length is taken from the data itself, so a fixture's text can change freely; extra goes
  // inside the dictionary, after the length.
  const auto stream = [](const std::string& extra, const std::string& data) {
    return "<< /Length " + std::to_string(data.size()) + extra + " >>\nstream\n" + data + "\nendstream";
  };
  // The references depend on the order of this list: the content is the sixth object and the form
  // the seventh, so a new object belongs at the end. The form is written even when a fixture has
  // none, as a single space, which keeps the /Fm resource resolvable.
  return folium_testing::write_pdf(
      {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 4 0 R /F2 5 0 R >> "
       "/XObject << /Fm 7 0 R >> >> /Contents 6 0 R >>",
       "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
       "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman /Encoding /WinAnsiEncoding >>",
       stream("", f.content),
       stream(" /Type /XObject /Subtype /Form /BBox [0 0 612 792]", f.form.empty() ? " " : f.form)});
}

// Built once and shared by both tests. In the kerning case a number moves the pen by its
// thousandth of the font size, against its sign: at 12 points -300 opens a gap of 3.6 points, a
// word break, while 120 pulls the letters 1.44 points together inside a word.
const std::vector<Fixture>& fixtures() {
  static const std::vector<Fixture> all = {
      {"TJ kerning", "BT /F1 12 Tf 72 700 Td [(Ke) 120 (rning) -300 (works) -250 (here)] TJ ET "
                     "BT /F1 12 Tf 72 680 Td [(A) 80 (V) -20 (A) -400 (T) 90 (o)] TJ ET", ""},
      {"several text objects per line",
       "BT /F1 10 Tf 72 700 Td (one) Tj ET BT /F1 10 Tf 95 700 Td (line) Tj ET BT /F1 10 Tf 118 700 Td (of) Tj ET "
       "BT /F1 10 Tf 131 700 Td (words) Tj ET BT /F1 10 Tf 72 688 Td (and) Tj ET BT /F1 10 Tf 93 688 Td (another) Tj ET",
       ""},
      {"two columns",
       "BT /F2 11 Tf 72 700 Td 13 TL (left column first) Tj T* (left column second) Tj T* (left column third) Tj ET "
       "BT /F2 11 Tf 330 700 Td 13 TL (right column first) Tj T* (right column second) Tj ET",
       ""},
      {"a form between paragraphs",
       "BT /F1 12 Tf 72 700 Td (Before the form) Tj ET /Fm Do BT /F1 12 Tf 72 560 Td (After the form) Tj ET",
       "BT /F2 12 Tf 72 630 Td (Inside the form) Tj ET"},
      {"rotated text", "BT /F1 12 Tf 0 1 -1 0 300 300 Tm (Going up the page) Tj ET "
                       "BT /F1 12 Tf 72 700 Td (Flat text) Tj ET", ""},
      {"horizontal scaling", "BT /F1 12 Tf 60 Tz 72 700 Td (Squeezed words here) Tj ET "
                             "BT /F1 12 Tf 150 Tz 72 660 Td (Wide words) Tj ET", ""},
      {"character spacing", "BT /F1 12 Tf 1 Tc 72 700 Td (Spaced out text) Tj ET "
                            "BT /F1 12 Tf 0.5 Tc 3 Tw 72 680 Td (Word spacing too) Tj ET", ""},
  };
  return all;
}

// Joins the words with single spaces, so that two readings of a line which differ only in the
// amount of blank space compare equal.
std::string collapsed(std::string_view s) {
  std::string out;
  for (const auto& w : folium_testing::words_of(s)) out += (out.empty() ? "" : " ") + w;
  return out;
}

// mutool's lines: collapsed text and the origin y (PDF space) of the first character.
std::map<std::string, double> mutool_lines(const std::string& xml, double page_height) {
  std::map<std::string, double> out;
  std::size_t at = 0;
  // A plain text search is enough here, since only the order of the line and char tags and two of
  // their attributes matter.
  while ((at = xml.find("<line ", at)) != std::string::npos) {
    const std::size_t end = xml.find("</line>", at);
    std::string line_text;
    std::optional<double> y;
    std::size_t c = at;
    // The bound on c keeps the search from running on into the characters of the next line.
    while ((c = xml.find("<char ", c)) != std::string::npos && c < end) {
      const std::size_t ypos = xml.find(" y=\"", c);
      const std::size_t cpos = xml.find(" c=\"", c);
      // Only the first character sets the height, which also gives rotated text one well-defined
      // origin. The offset 4 skips the attribute's name and opening quote, and stod stops at the
      // closing one.
      if (!y) y = std::stod(xml.substr(ypos + 4));
      // The attribute is copied as it stands, with no XML entities decoded, so fixture text has to
      // do without characters such as an ampersand or a quote.
      line_text += xml.substr(cpos + 4, xml.find('"', cpos + 4) - cpos - 4);
      // Moving past the tag just read lets the next search find the following character instead of
      // this one again.
      c = cpos;
    }
    // The height in the XML counts down from the top of the page, a PDF baseline up from the
    // bottom: on a page 792 high, 92 becomes 700. A line without characters is left out.
    if (y) out[collapsed(line_text)] = page_height - *y;
    at = end;
  }
  return out;
}

// A fixture as a judge and this library each read it: the judge's run over the fixture
// written to a file (`argv` given that file's name), and the document opened from the same
// bytes.
struct Judged {
  // Output, error text and exit code of the outside program; the tests check the exit code before
  // they read the output.
  folium_testing::ToolResult judge;
  // Kept as an expected value so that a failed open is reported by the test, next to the fixture's
  // name.
  std::expected<folium_cos::document::Document, folium_cos::CosError> doc;
};

// The file name is the same for every fixture, so each call overwrites the file of the one before;
// the tool has returned its result by then.
template <class Argv>
Judged judged(const folium_testing::TempDir& dir, const Fixture& f, Argv&& argv) {
  const std::string pdf = fixture_pdf(f);
  const auto file = dir.path() / "fixture.pdf";
  folium_testing::write_file(file, pdf);
  return {folium_testing::run_tool(argv(file.string())),
          folium_cos::document::Document::open(folium_cos::bytes::make_buffer(folium_testing::bytes_of(pdf)))};
}

TEST(TextJudges, ReadingWordsAgreeWithPdftotext) {
  if (!folium_testing::have_tool("pdftotext")) GTEST_SKIP() << "pdftotext is not installed";
  folium_testing::TempDir dir;
  for (const auto& f : fixtures()) {
    auto [judge, doc] = judged(dir, f, [](const std::string& file) {
      return std::vector<std::string>{"pdftotext", "-raw", "-f", "1", "-l", "1", file, "-"};
    });
    ASSERT_EQ(judge.exit_code, 0) << judge.err;
    ASSERT_TRUE(doc) << f.what;
    const auto blocks = text::reading_blocks(*doc, 0);
    ASSERT_TRUE(blocks) << f.what;
    std::string ours;
    // The line break keeps the last word of one block from running into the first word of the
    // next.
    for (const auto& b : *blocks) ours += b.flow_text + "\n";
    EXPECT_EQ(folium_testing::words_of(ours), folium_testing::words_of(judge.out)) << f.what;
  }
}

TEST(TextJudges, LinesAgreeWithMutool) {
  if (!folium_testing::have_tool("mutool")) GTEST_SKIP() << "mutool is not installed";
  folium_testing::TempDir dir;
  for (const auto& f : fixtures()) {
    auto [judge, doc] = judged(dir, f, [](const std::string& file) {
      return std::vector<std::string>{"mutool", "draw", "-F", "stext", "-o", "-", file, "1"};
    });
    ASSERT_EQ(judge.exit_code, 0) << judge.err;
    // 792 is the height in the fixture's MediaBox and has to change along with it.
    const auto theirs = mutool_lines(judge.out, 792);
    ASSERT_TRUE(doc) << f.what;
    // The editing lines leave forms out; the reading walk reads them in place, as mutool does.
    auto lines = text::text_lines(*doc, 0);
    ASSERT_TRUE(lines) << f.what;
    // Only for the fixture with a form are the lines read a second time, by the walk that enters
    // forms, and these replace the editing lines.
    if (!f.form.empty()) {
      const auto page = text::page_dict(*doc, 0);
      const auto streams = text::content_streams(*doc, page->dict);
      text::reading_lines::LineWalk walk;
      walk.document = &*doc;
      // The page has a single content stream, index 0, so 1 is the first index left for a further
      // one.
      walk.next_stream = 1;
      text::Carry carry;
      text::reading_lines::walk(walk, folium_content::parse(std::span<const std::uint8_t>(streams[0].second)).ops,
                                *doc->dict(*page->dict.get("Resources")), carry, 0);
      lines = std::move(walk.lines);
    }
    // Without this check two empty results would agree, and the loop below would compare nothing.
    EXPECT_FALSE(lines->empty()) << f.what;
    // Equal counts reveal a line that only mutool found; the lookup in the loop reveals one that
    // only this library found.
    EXPECT_EQ(lines->size(), theirs.size()) << f.what;
    for (const auto& line : *lines) {
      const auto it = theirs.find(collapsed(line.text));
      ASSERT_NE(it, theirs.end()) << f.what << ": mutool has no line " << line.text;
      // Half a point absorbs rounding between the two programs and still tells neighbouring lines
      // apart, the closest of which are 12 points apart.
      EXPECT_NEAR(line.baseline, it->second, 0.5) << f.what << ": " << line.text;
    }
  }
}

}  // namespace
