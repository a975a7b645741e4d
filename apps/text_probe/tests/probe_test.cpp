// The text probe run as a program: each command prints its ordering of the argument.

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "folium/testing/pdf_writer.hpp"
#include "folium/testing/tools.hpp"

namespace {

// Each test starts the probe as a separate process and judges it by its exit code, standard output
// and standard error. The bidi and indic commands take their text as an argument, while the page
// commands read a PDF that page_pdf builds and the test writes into its own temporary folder.
// Their JSON is parsed and compared by value. The exit codes expected here are 0 for a result, 1
// for input that cannot be used and 2 for a wrong call. Later steps in a test reuse files that
// earlier ones wrote, so their order matters.
TEST(TextProbe, CommandsPrintTheOrderedText) {
  struct Case {
    std::vector<std::string> args;
    std::string out;
  };
  // In the bidi rows the Hebrew letters reverse while the digits 2024 keep their order and change
  // sides, and the brackets still open and close around the number. In the last indic visual
  // reordering the vowel sign U+093F moves before the whole joined cluster U+0915 U+094D U+0937,
  // not just before its last consonant. The byte FF is not valid UTF-8 and comes out as U+FFFD
  // with exit code 0.
  const std::vector<Case> cases = {
      {{"bidi", "logical", "\u05DD\u05D5\u05DC\u05E9 2024"}, "2024 \u05E9\u05DC\u05D5\u05DD\n"},
      {{"bidi", "visual", "\u05E9\u05DC\u05D5\u05DD (2024)"}, "(2024) \u05DD\u05D5\u05DC\u05E9\n"},
      {{"bidi", "logical", "plain (text) 12"}, "plain (text) 12\n"},
      {{"indic", "logical", "\u093F\u0915"}, "\u0915\u093F\n"},
      {{"indic", "visual", "\u0915\u094D\u0937\u093F"}, "\u093F\u0915\u094D\u0937\n"},
      {{"indic", "visual", "bad \xFF"}, "bad \uFFFD\n"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> argv = {TEXT_PROBE_EXE};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const auto run = folium_testing::run_tool(argv);
    // EXPECT rather than ASSERT lets the remaining rows run after one fails.
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, c.out) << c.args[0] << " " << c.args[1];
  }
}

TEST(TextProbe, UnknownCommandsPrintTheUsage) {
  // The first element spells out its type because the list's element type is deduced from it; bare
  // braces give the deduction nothing. The rows are no command, a missing text, an unknown
  // direction, an unknown command and one word too many.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, {"bidi", "logical"}, {"bidi", "sideways", "x"}, {"arabic", "visual", "x"},
        {"bidi", "visual", "x", "y"}}) {
    std::vector<std::string> argv = {TEXT_PROBE_EXE};
    argv.insert(argv.end(), args.begin(), args.end());
    const auto run = folium_testing::run_tool(argv);
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_TRUE(run.out.empty());
    EXPECT_NE(run.err.find("usage: quire_text_probe"), std::string::npos);
  }
}

// Two paragraphs, the second of two lines, and a form's text between them.
std::string page_pdf() {
  // Length counts the data alone, not the line feed put before endstream. The extra entries follow
  // the number directly, so they must begin with a space.
  const auto stream = [](const std::string& extra, const std::string& data) {
    return "<< /Length " + std::to_string(data.size()) + extra + " >>\nstream\n" + data + "\nendstream";
  };
  // The form is drawn between the heading and the body, and its text sits at height 650, between
  // 700 and 600. The body's baselines, 600 and 588, are 12 units apart at size 10, close enough to
  // be joined as one paragraph.
  const std::string content =
      "BT /F1 12 Tf 72 700 Td (Heading) Tj ET /Fm Do BT /F1 10 Tf 72 600 Td (first line of) Tj ET "
      "BT /F1 10 Tf 72 588 Td (the body) Tj ET";
  // The position in this list is the object number, counted from 1: 4 is the font, 5 the content
  // and 6 the form. Inserting an object means renumbering the references. The form has no
  // resources of its own, so its F1 relies on the page's font.
  return folium_testing::write_pdf(
      {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 4 0 R >> "
       "/XObject << /Fm 6 0 R >> >> /Contents 5 0 R >>",
       "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>", stream("", content),
       stream(" /Type /XObject /Subtype /Form /BBox [0 0 612 792]", "BT /F1 10 Tf 72 650 Td (in a form) Tj ET")});
}

TEST(TextProbe, PageTextAsRecords) {
  folium_testing::TempDir dir;
  const auto file = dir.path() / "page.pdf";
  folium_testing::write_file(file, page_pdf());
  const auto run = [&](const std::string& what, const std::string& page) {
    return folium_testing::run_tool({TEXT_PROBE_EXE, what, file.string(), page});
  };
  const auto lines = run("lines", "1");
  ASSERT_EQ(lines.exit_code, 0) << lines.err;
  const auto l = nlohmann::json::parse(lines.out);
  // Three lines, not four: the form's text is absent here and turns up only under reading. The
  // size is asserted first because indexing a const JSON array past its end is undefined.
  ASSERT_EQ(l.size(), 3u);
  EXPECT_EQ(l[0]["text"], "Heading");
  EXPECT_EQ(l[0]["base_font"], "Helvetica");
  // The baseline is the height given to Td and the size the one given to Tf, as nothing in the
  // content scales or moves the text.
  EXPECT_EQ(l[0]["baseline"], 700.0);
  EXPECT_EQ(l[0]["size"], 12.0);
  EXPECT_EQ(l[2]["text"], "the body");

  const auto blocks = nlohmann::json::parse(run("blocks", "1").out);
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[1]["text"], "first line of\nthe body");
  EXPECT_EQ(blocks[1]["flow_text"], "first line of the body");
  // These numbers index the output of the lines command from 0, so 1 and 2 are the two body lines
  // after the heading.
  EXPECT_EQ(blocks[1]["lines"], nlohmann::json::array({1, 2}));
  EXPECT_EQ(blocks[1]["bbox"].size(), 4u);

  const auto reading = nlohmann::json::parse(run("reading", "1").out);
  std::vector<std::string> flow;
  for (const auto& b : reading) flow.push_back(b["flow_text"]);
  EXPECT_EQ(flow, (std::vector<std::string>{"Heading", "in a form", "first line of the body"}));

  // A page past the end is found out only with the document open and gives 1, as a missing file
  // does; page 0 gives 2, like a wrong call.
  const auto past = run("blocks", "2");
  EXPECT_EQ(past.exit_code, 1);
  EXPECT_NE(past.err.find("page 2 does not exist"), std::string::npos);
  EXPECT_EQ(run("blocks", "0").exit_code, 2);
  EXPECT_EQ(folium_testing::run_tool({TEXT_PROBE_EXE, "lines", (dir.path() / "none.pdf").string(), "1"}).exit_code, 1);
}

TEST(TextProbe, ParagraphRewriteAndLayout) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  FOLIUM_REQUIRE_TOOL("pdftotext");
  folium_testing::TempDir dir;
  const auto in = (dir.path() / "page.pdf").string();
  const auto out = (dir.path() / "out.pdf").string();
  folium_testing::write_file(in, page_pdf());

  const auto layout = folium_testing::run_tool({TEXT_PROBE_EXE, "layout", in, "1", "2", "first line of the body, longer"});
  ASSERT_EQ(layout.exit_code, 0) << layout.err;
  const auto l = nlohmann::json::parse(layout.out);
  ASSERT_EQ(l["bounds"].size(), 4u);
  ASSERT_EQ(l["before"].size(), 4u);
  // The longer text may not make the third number smaller than before, and it is reported as
  // overflowing. The unchanged text below is the control: its bounds must equal the old ones
  // exactly.
  EXPECT_GE(l["bounds"][2].get<double>(), l["before"][2].get<double>());
  EXPECT_EQ(l["overflows"], true);
  const auto same = nlohmann::json::parse(
      folium_testing::run_tool({TEXT_PROBE_EXE, "layout", in, "1", "2", "first line of\nthe body"}).out);
  EXPECT_EQ(same["bounds"], same["before"]);
  EXPECT_EQ(same["overflows"], false);

  // One paragraph of two lines in a standard font: the line feed becomes a space. The new
  // words in bold Times measure less than the paragraph's first line, so they stay on one.
  const auto rewritten = folium_testing::run_tool(
      {TEXT_PROBE_EXE, "rewrite", in, out, "1", "2", "a new\nday",
       R"({"standard_font": {"bold": true, "family": 1}, "color": [1, 0, 0], "offset": [0, -20]})"});
  ASSERT_EQ(rewritten.exit_code, 0) << rewritten.err;
  EXPECT_EQ(rewritten.out, "\n");
  // qpdf exits with a code other than 0 for warnings as well as errors, so this also catches
  // damage that a reader would repair.
  EXPECT_EQ(folium_testing::run_tool({"qpdf", "--check", out}).exit_code, 0);
  const auto words = folium_testing::run_tool({"pdftotext", out, "-"});
  // The three words must be found as one run, which a line break between them would prevent. The
  // next check shows that the old text was replaced and not merely drawn over.
  EXPECT_NE(words.out.find("a new day"), std::string::npos) << words.out;
  EXPECT_EQ(words.out.find("the body"), std::string::npos) << words.out;

  // A line feed and a range take the styled rewrite: two rows, the range in bold Times.
  const auto styled = folium_testing::run_tool(
      {TEXT_PROBE_EXE, "rewrite", in, out, "1", "2", "two\nlines",
       R"({"ranges": [{"start": 0, "end": 3, "standard_font": {"bold": true, "family": 1}}]})"});
  ASSERT_EQ(styled.exit_code, 0) << styled.err;
  EXPECT_EQ(folium_testing::run_tool({"qpdf", "--check", out}).exit_code, 0);
  const auto rows = folium_testing::run_tool({"pdftotext", out, "-"});
  // The words are looked for one at a time because they stand on separate rows.
  EXPECT_NE(rows.out.find("two"), std::string::npos) << rows.out;
  EXPECT_NE(rows.out.find("lines"), std::string::npos) << rows.out;
  EXPECT_EQ(rows.out.find("the body"), std::string::npos) << rows.out;
  // The text has 3 characters, so a range ending at 9 runs past it; it gets the same message that
  // names disjoint ranges.
  const auto bad_range = folium_testing::run_tool(
      {TEXT_PROBE_EXE, "rewrite", in, out, "1", "2", "two", R"({"ranges": [{"start": 0, "end": 9}]})"});
  EXPECT_EQ(bad_range.exit_code, 1);
  EXPECT_NE(bad_range.err.find("text style ranges must be disjoint"), std::string::npos) << bad_range.err;
  // The style is valid JSON but an array, so it is refused for its shape and not its syntax.
  const auto bad_style = folium_testing::run_tool({TEXT_PROBE_EXE, "rewrite", in, out, "1", "2", "x", "[1]"});
  EXPECT_EQ(bad_style.exit_code, 1);
  EXPECT_NE(bad_style.err.find("STYLE must be"), std::string::npos);
}

// Fonts: a font file loaded into the page through the session, then offered by `fonts`, and
// the installed scan of one folder.
TEST(TextProbe, FontsLoadedListedAndFound) {
  const std::filesystem::path face = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  if (!std::filesystem::exists(face)) GTEST_SKIP() << "DejaVu Sans is not installed";
  folium_testing::TempDir dir;
  const auto in = dir.path() / "page.pdf";
  const auto out = dir.path() / "loaded.pdf";
  folium_testing::write_file(in, page_pdf());
  const auto loaded = folium_testing::run_tool({TEXT_PROBE_EXE, "load-font", in.string(), out.string(), "1", face.string()});
  ASSERT_EQ(loaded.exit_code, 0) << loaded.err;
  EXPECT_FALSE(loaded.out.empty());
  const auto listed = folium_testing::run_tool({TEXT_PROBE_EXE, "fonts", out.string(), "1"});
  ASSERT_EQ(listed.exit_code, 0) << listed.err;
  const auto fonts = nlohmann::json::parse(listed.out);
  ASSERT_FALSE(fonts.empty());
  EXPECT_EQ(fonts[0]["display_name"], "DejaVuSans");
  // load-font prints the resource name and a line feed, so the name it gave must be the one that
  // fonts lists first, though the page also has Helvetica.
  EXPECT_EQ(fonts[0]["resource"].get<std::string>() + "\n", loaded.out);

  const auto big = dir.path() / "big.ttf";
  // 16 MiB is 16777216 bytes, so this is one byte over the limit. The zeros are no font either,
  // yet the message must be about the size.
  folium_testing::write_file(big, std::string(16777217, '\0'));
  const auto refused = folium_testing::run_tool({TEXT_PROBE_EXE, "load-font", in.string(), out.string(), "1", big.string()});
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_NE(refused.err.find("the font file is larger than 16 MiB"), std::string::npos) << refused.err;

  // A folder holding one copied font makes the expected count 1, whatever else the machine has
  // installed.
  std::filesystem::create_directories(dir.path() / "fonts");
  std::filesystem::copy_file(face, dir.path() / "fonts" / "DejaVuSans.ttf");
  const auto found = folium_testing::run_tool({TEXT_PROBE_EXE, "installed", (dir.path() / "fonts").string()});
  ASSERT_EQ(found.exit_code, 0) << found.err;
  const auto files = nlohmann::json::parse(found.out);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0]["postscript_name"], "DejaVuSans");
  EXPECT_EQ(files[0]["family"], "DejaVu Sans");
}

}  // namespace
