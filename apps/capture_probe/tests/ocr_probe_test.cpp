// The capture probe's text recognition run as a program on a scan made in the test (a text
// page drawn at 300 dpi by mutool, as the page's only picture), judged by qpdf, pdftotext,
// tesseract and mutool.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "folium/testing/pdf_writer.hpp"
#include "folium/testing/text_lines.hpp"
#include "folium/testing/tools.hpp"
#include "folium/testing/word_agreement.hpp"

namespace {

using folium_testing::lines_of;

namespace fs = std::filesystem;
using folium_testing::run_tool;

// The tests depend on this text: four lines, "Invoice" as the first word, and 43 words, well over
// the 30 they ask for. It holds no parentheses or backslashes, so text_pdf can put it into PDF
// strings without escapes.
const std::vector<std::string> LINES = {
    "Invoice number 2291 issued on 14 March 2026 to Harbour Supplies.",
    "The total amount of 1,250.00 euros is due within thirty days.",
    "Please quote the invoice number with every payment you make.",
    "Questions about this invoice go to accounts at the address above."};

std::string text_pdf() {
  // The ' operator moves down one line of 20 points before it shows its string, so the first line
  // stands at y = 700, not 720. The left edge at 72 points is one inch, which
  // PictureWordsWithTheirBoxes looks for at pixel 300.
  std::string content = "BT /F1 14 Tf 72 720 Td 20 TL";
  for (const auto& line : LINES) content += " (" + line + ") '";
  content += " ET";
  return folium_testing::write_pdf(
      {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
       "/Resources << /Font << /F1 5 0 R >> >> >>",
       "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
       "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"});
}

// Both languages are needed because the tesseract run that judges the result is given eng+por.
bool models_installed() {
  // The build's own folder holds links to the system's language data when it has them.
  return fs::exists("/usr/share/tesseract-ocr/5/tessdata/eng.traineddata") &&
         fs::exists("/usr/share/tesseract-ocr/5/tessdata/por.traineddata");
}

// Builds the inputs anew for each test in a chain: text.pdf holds real text, page.png is that page
// drawn, and scan.pdf holds the drawing alone, with no text to extract.
class OcrProbe : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp also keeps the test's body from running, so a machine without the tools
    // reports a skip and not a failure.
    for (const char* tool : {"mutool", "tesseract", "pdftotext", "qpdf"})
      if (!folium_testing::have_tool(tool)) GTEST_SKIP() << tool << " is not installed";
    if (!models_installed()) GTEST_SKIP() << "tesseract-ocr-eng and tesseract-ocr-por are not installed";
    folium_testing::write_file(dir_ / "text.pdf", text_pdf());
    // At 300 dpi a point is 300 / 72 pixels, so boxes read from page.png can be compared with
    // places in text.pdf.
    auto drawn = run_tool({"mutool", "draw", "-q", "-r", "300", "-c", "gray", "-o", path("page.png"),
                           path("text.pdf")});
    ASSERT_EQ(drawn.exit_code, 0) << drawn.err;
    auto converted = run_tool({"mutool", "convert", "-o", path("scan.pdf"), path("page.png")});
    ASSERT_EQ(converted.exit_code, 0) << converted.err;
  }
  std::string path(const char* name) const { return (dir_ / name).string(); }
  folium_testing::TempDir dir_;
};

// An empty field between two tabs is kept, so a row with a missing text would still count its
// fields rightly; an empty one after the last tab is not.
std::vector<std::string> fields_of(const std::string& line) {
  std::vector<std::string> out;
  std::istringstream in(line);
  for (std::string field; std::getline(in, field, '\t');) out.push_back(field);
  return out;
}

TEST_F(OcrProbe, ScannedPageGetsAnInvisibleTextLayer) {
  auto run = run_tool({CAPTURE_PROBE_EXE, "ocr-pdf", path("scan.pdf"), path("out.pdf")});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const auto printed = lines_of(run.out);
  // One line for the single page and one for the total.
  ASSERT_EQ(printed.size(), 2u) << run.out;
  EXPECT_EQ(printed[0].rfind("page 1 words ", 0), 0u) << printed[0];
  EXPECT_NE(printed[0].find(" skipped 0"), std::string::npos) << printed[0];
  // "page 1 words " is 13 characters long, so the count starts at index 13 and runs to the next
  // space: "page 1 words 43 skipped 0" gives "43". With one page the total has to be the same
  // number.
  const std::string words = printed[0].substr(13, printed[0].find(' ', 13) - 13);
  EXPECT_EQ(printed[1], "total " + words);

  auto check = run_tool({"qpdf", "--check", path("out.pdf")});
  EXPECT_EQ(check.exit_code, 0) << check.out << check.err;

  // pdftotext finds at least 95 % of the words tesseract reads in the same picture.
  auto judged = run_tool({"tesseract", path("page.png"), "-", "-l", "eng+por"});
  ASSERT_EQ(judged.exit_code, 0) << judged.err;
  const auto theirs = folium_testing::words_of(judged.out);
  ASSERT_GT(theirs.size(), 30u);
  auto text = run_tool({"pdftotext", "-q", path("out.pdf"), "-"});
  ASSERT_EQ(text.exit_code, 0);
  // Counts occurrences, so that a word is matched as often as it was extracted and no more: read
  // twice by tesseract but present once in the PDF, it adds one to found.
  std::map<std::string, std::size_t> ours;
  for (const auto& w : folium_testing::words_of(text.out)) ++ours[w];
  std::size_t found = 0;
  for (const auto& w : theirs)
    if (auto it = ours.find(w); it != ours.end() && it->second > 0) {
      --it->second;
      ++found;
    }
  // Multiplied out to stay in whole numbers. Of 43 words 41 are enough, as 4100 is at least 4085,
  // and 40 are not.
  EXPECT_GE(found * 100, theirs.size() * 95) << found << " of " << theirs.size() << "\n" << text.out;

  // The invisible layer changes nothing that is drawn.
  auto before = run_tool({"mutool", "draw", "-q", "-r", "50", "-o", path("before.pnm"), path("scan.pdf")});
  // Drawn with the same options as the picture before it, so a difference in the bytes can be put
  // down to the added layer.
  auto after = run_tool({"mutool", "draw", "-q", "-r", "50", "-o", path("after.pnm"), path("out.pdf")});
  ASSERT_EQ(before.exit_code, 0) << before.err;
  ASSERT_EQ(after.exit_code, 0) << after.err;
  EXPECT_EQ(folium_testing::read_file(dir_ / "before.pnm"), folium_testing::read_file(dir_ / "after.pnm"));
}

TEST_F(OcrProbe, PagesWithTextAreLeftAloneUnlessAsked) {
  auto left = run_tool({CAPTURE_PROBE_EXE, "ocr-pdf", path("text.pdf"), path("left.pdf")});
  ASSERT_EQ(left.exit_code, 0) << left.err;
  // A page left alone reports 0 skipped words too; the note is what tells it from a page on which
  // nothing was found.
  EXPECT_EQ(left.out, "page 1 words 0 skipped 0 note the page already contains text\ntotal 0\n");
  // Asked to read it anyway at 150 dpi: the words its own text covers are left out.
  auto read = run_tool({CAPTURE_PROBE_EXE, "ocr-pdf", path("text.pdf"), path("read.pdf"), "150",
                        "--include-text-pages"});
  ASSERT_EQ(read.exit_code, 0) << read.err;
  const auto printed = lines_of(read.out);
  ASSERT_EQ(printed.size(), 2u) << read.out;
  // The text must be absent here: at least one word has to be skipped, as the page's own text
  // already covers it. A count such as 40 does not match, since its first digit is not 0.
  EXPECT_EQ(printed[0].find(" skipped 0"), std::string::npos) << printed[0];
  EXPECT_EQ(printed[0].find("note"), std::string::npos) << printed[0];
}

TEST_F(OcrProbe, PictureWordsWithTheirBoxes) {
  auto run = run_tool({CAPTURE_PROBE_EXE, "ocr-image", path("page.png")});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const auto printed = lines_of(run.out);
  ASSERT_GT(printed.size(), 30u);
  std::vector<std::string> words;
  // Rows come in reading order, so a row's line number repeats the last one or is one higher.
  // Starting from 1 would let the first row say 2, which is why the first row's number is also
  // checked below.
  int last_line = 1;
  for (const auto& line : printed) {
    const auto f = fields_of(line);
    ASSERT_EQ(f.size(), 6u) << line;
    const int n = std::stoi(f[0]);
    EXPECT_TRUE(n == last_line || n == last_line + 1) << line;
    last_line = n;
    words.push_back(f[1]);
    EXPECT_LT(std::stof(f[2]), std::stof(f[4])) << line;
    EXPECT_LT(std::stof(f[3]), std::stof(f[5])) << line;
  }
  // With steps of at most one, ending at 4 shows that no line of the page was passed over.
  EXPECT_EQ(last_line, 4);
  EXPECT_EQ(words.front(), "Invoice");
  EXPECT_EQ(fields_of(printed.front())[0], "1");
  // The first word starts one inch in, at 300 dpi.
  EXPECT_NEAR(std::stof(fields_of(printed.front())[2]), 300, 15);
}

// The engine's library is loaded at the first recognition, not at the start: one that
// cannot be loaded ends the run with the recognition's error and writes nothing, never a crash.
TEST_F(OcrProbe, AnEngineLibraryThatCannotBeLoadedIsTheRecognitionsError) {
  fs::create_directories(dir_ / "lib");
  // The file has the name the loader looks for but no library inside, so it is found and then
  // fails to load.
  folium_testing::write_file(dir_ / "lib" / "libtesseract.so.5", "not a library");
  // Puts the folder ahead of the system's library folders in the loader's search, for the probe's
  // run and not for the test itself.
  const std::vector<std::string> env = {"LD_LIBRARY_PATH=" + (dir_ / "lib").string()};
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"ocr-image", path("page.png")},
        std::vector<std::string>{"ocr-pdf", path("scan.pdf"), path("out.pdf")}}) {
    std::vector<std::string> argv{CAPTURE_PROBE_EXE};
    argv.insert(argv.end(), args.begin(), args.end());
    auto r = run_tool(argv, {}, env);
    EXPECT_EQ(r.exit_code, 1) << args[0] << ": " << r.err;
    EXPECT_NE(r.err.find("the engine's library (libtesseract.so.5) could not be loaded"),
              std::string::npos)
        << args[0] << ": " << r.err;
    // Standard output stays empty because both commands print their results after the recognition
    // has succeeded.
    EXPECT_TRUE(r.out.empty()) << args[0];
  }
  EXPECT_FALSE(fs::exists(dir_ / "out.pdf"));
}

// Stands outside the fixture, so it needs none of the outside tools and runs where the other tests
// are skipped. Each case ends before an engine is asked for.
TEST(OcrProbeCommandLine, RefusesWhatItCannotRead) {
  folium_testing::TempDir dir;
  struct Case {
    std::vector<std::string> args;
    int exit_code;
  };
  folium_testing::write_file(dir / "junk.png", "not a picture");
  // 2 means the command line was wrong, 1 that the command started and failed. "many" gives 2
  // although a.pdf need not exist, because the options are read before the file is. junk.png lacks
  // the PNG signature, so despite its name it goes to the JPEG decoder, which refuses it.
  const std::vector<Case> cases = {
      {{}, 2},
      {{"ocr-image"}, 2},
      {{"ocr-pdf", "a.pdf"}, 2},
      {{"ocr-pdf", "a.pdf", "b.pdf", "many"}, 2},
      {{"ocr-image", (dir / "missing.png").string()}, 1},
      {{"ocr-image", (dir / "junk.png").string()}, 1},
      {{"ocr-pdf", (dir / "missing.pdf").string(), (dir / "out.pdf").string()}, 1},
  };
  for (const auto& c : cases) {
    std::vector<std::string> argv{CAPTURE_PROBE_EXE};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    auto r = run_tool(argv);
    // The first case has no words, so args[0] may be read for the message only after the test for
    // empty.
    EXPECT_EQ(r.exit_code, c.exit_code) << (c.args.empty() ? "" : c.args[0]);
    EXPECT_FALSE(r.err.empty());
  }
}

}  // namespace
