// The print probe run as a program, its sheets judged by outside tools: pdfinfo counts and
// measures them, pdftotext reads which pages each holds and in what order, qpdf checks
// every file, mutool draws a fitted sheet to compare with the source page; and a job sent
// through a private spooler comes out as the same sheets.

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "folium/testing/cupsd.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/testing/text_pages.hpp"
#include "folium/testing/tools.hpp"

namespace {

using folium_testing::run_tool;
using folium_testing::TempDir;

// `count` portrait Letter pages, each saying "Page n" at the same height.
std::string letter_pages(int count) {
  // Up to nine pages the labels can be told apart by a plain search; with ten, "Page 1" would also
  // be found in "Page 10".
  std::vector<std::string> contents;
  for (int i = 0; i < count; ++i)
    contents.push_back("BT /F1 36 Tf 150 600 Td (Page " + std::to_string(i + 1) + ") Tj ET");
  return folium_testing::text_pages_pdf(contents, {}, "");
}

// Gives the text after "name:" up to the end of its line, without the leading spaces: "Pages:
// 8" gives "8". A field that is absent gives an empty string, which then fails the caller's
// comparison.
std::string info_field(const std::string& info, const std::string& name) {
  const auto at = info.find(name + ":");
  if (at == std::string::npos) return {};
  const auto start = info.find_first_not_of(' ', at + name.size() + 1);
  return info.substr(start, info.find('\n', start) - start);
}

// Both values are kept as pdfinfo prints them, so the expected ones have to be spelled its way,
// such as "792 x 612 pts (letter)".
struct Sheets {
  std::string pages;
  std::string size;  // of the first sheet
};

// Every file measured is also checked by qpdf. The checks are EXPECT because GoogleTest allows
// ASSERT only in functions that return nothing.
Sheets measured(const std::filesystem::path& file) {
  const auto info = run_tool({"pdfinfo", file.string()});
  EXPECT_EQ(info.exit_code, 0) << info.err;
  const auto check = run_tool({"qpdf", "--check", file.string()});
  EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
  return {info_field(info.out, "Pages"), info_field(info.out, "Page size")};
}

// The same number for -f and -l limits the text to one sheet, counted from 1, and "-" sends it to
// standard output. With `layout` pdftotext keeps things that stand side by side on one line.
std::string text_of(const std::filesystem::path& file, int sheet, bool layout = false) {
  std::vector<std::string> argv{"pdftotext", "-f", std::to_string(sheet), "-l",
                                std::to_string(sheet)};
  if (layout) argv.push_back("-layout");
  argv.insert(argv.end(), {file.string(), "-"});
  return run_tool(argv).out;
}

// `args` is taken by value because the program's path is put in front of it.
folium_testing::ToolResult probe(std::vector<std::string> args) {
  args.insert(args.begin(), PRINT_PROBE_EXE);
  return run_tool(args);
}

// A skip in SetUp also skips the test's body, so the tests need not ask for these three tools
// again. Each test starts with a fresh eight-page in.pdf, which it may overwrite.
class PrintProbe : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"pdfinfo", "pdftotext", "qpdf"})
      if (!folium_testing::have_tool(tool)) GTEST_SKIP() << tool << " is not installed";
    folium_testing::write_file(in(), letter_pages(8));
  }
  std::filesystem::path in() const { return dir_ / "in.pdf"; }
  std::filesystem::path out() const { return dir_ / "out.pdf"; }
  TempDir dir_;
};

TEST_F(PrintProbe, GridsCountAndHoldTheirPages) {
  // One run of impose: its extra options, the count and size of sheets expected, and the labels
  // that must and must not be on the first sheet.
  struct Row {
    std::vector<std::string> options;
    std::string pages;
    std::string size;
    std::vector<std::string> first_sheet;
    std::vector<std::string> not_on_it;
  };
  // Eight pages give 4 sheets at two a sheet and 2 at four. The poster's 72 are nine a page:
  // doubled Letter is 1224 by 1584 points, exactly two sheets each way without margins, so with
  // margins it takes three by three.
  const std::vector<Row> rows{
      {{}, "8", "612 x 792 pts (letter)", {"Page 1"}, {"Page 2"}},
      {{"--layout", "multiple", "2"},
       "4",
       "792 x 612 pts (letter)",
       {"Page 1", "Page 2"},
       {"Page 3"}},
      {{"--layout", "multiple", "4"},
       "2",
       "612 x 792 pts (letter)",
       {"Page 1", "Page 2", "Page 3", "Page 4"},
       {"Page 5"}},
      {{"--pages", "3-4"}, "2", "612 x 792 pts (letter)", {"Page 3"}, {"Page 1"}},
      {{"--layout", "poster", "200"}, "72", "612 x 792 pts (letter)", {}, {}},
  };
  for (const auto& r : rows) {
    std::vector<std::string> args{"impose", in().string(), out().string()};
    args.insert(args.end(), r.options.begin(), r.options.end());
    const auto ran = probe(args);
    ASSERT_EQ(ran.exit_code, 0) << ran.err;
    const Sheets s = measured(out());
    EXPECT_EQ(s.pages, r.pages) << r.pages;
    EXPECT_EQ(s.size, r.size) << r.pages;
    // Only the first sheet is read; together with the count this shows that the pages are placed
    // in order from the start.
    const std::string text = text_of(out(), 1);
    for (const auto& page : r.first_sheet)
      EXPECT_NE(text.find(page), std::string::npos) << page << text;
    for (const auto& page : r.not_on_it)
      EXPECT_EQ(text.find(page), std::string::npos) << page << text;
  }
}

// Eight pages make four sides of two. The two numbers on a side add up to 9, one more than the
// page count, and the odd page is on the right: 8 and 1 outermost, 4 and 5 in the middle.
TEST_F(PrintProbe, BookletSheetsReadInFoldedOrder) {
  const auto ran = probe({"impose", in().string(), out().string(), "--layout", "booklet"});
  ASSERT_EQ(ran.exit_code, 0) << ran.err;
  EXPECT_EQ(measured(out()).pages, "4");
  const std::vector<std::pair<int, int>> pairs{{8, 1}, {2, 7}, {6, 3}, {4, 5}};
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    // The layout mode is needed here, as the checks below compare positions within one line of
    // text.
    const std::string text = text_of(out(), static_cast<int>(i + 1), true);
    const auto left = text.find("Page " + std::to_string(pairs[i].first));
    const auto right = text.find("Page " + std::to_string(pairs[i].second));
    ASSERT_NE(left, std::string::npos) << text;
    ASSERT_NE(right, std::string::npos) << text;
    EXPECT_LT(left, right) << "sheet " << i + 1 << ":\n" << text;
    // Both labels run into the same next line break, so they stand on one line; with the check
    // above, this makes the first of the pair the left one.
    EXPECT_EQ(text.find('\n', left), text.find('\n', right)) << "one line:\n" << text;
  }
}

TEST_F(PrintProbe, RefusalsGoToStandardErrorWithStatusOne) {
  // The refusals come from different stages. 99 and 300 are valid numbers to the option reader and
  // are turned down later, the first against the page count. 18 is one past the last paper index,
  // and --copies is known to submit but not to impose.
  const std::vector<std::pair<std::vector<std::string>, std::string>> rows{
      {{"impose", (dir_ / "missing.pdf").string(), out().string()}, "cannot read"},
      {{"impose", in().string(), out().string(), "--pages", "99"},
       "page 99 is out of range (1\u20138)"},
      {{"impose", in().string(), out().string(), "--layout", "multiple", "300"},
       "invalid number of pages per sheet"},
      {{"impose", in().string(), out().string(), "--layout", "fold"}, "unknown layout fold"},
      {{"impose", in().string(), out().string(), "--paper", "18"}, "--paper needs an index"},
      {{"impose", in().string(), out().string(), "--copies", "2"}, "unknown option --copies"},
      {{"frobnicate"}, "usage"},
  };
  for (const auto& [args, message] : rows) {
    const auto ran = probe(args);
    EXPECT_EQ(ran.exit_code, 1) << message;
    // A part of the message is enough, so the text around it may change without touching this
    // test.
    EXPECT_NE(ran.err.find(message), std::string::npos) << ran.err;
  }
}

// A binary PPM as mutool writes it.
struct Image {
  int width = 0;
  int height = 0;
  std::string pixels;
  // Gives red, green and blue from 0 to 255, with y counted from the top as in the file. The index
  // is not checked, so callers keep within width and height.
  std::array<int, 3> at(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
    return {static_cast<unsigned char>(pixels[i]), static_cast<unsigned char>(pixels[i + 1]),
            static_cast<unsigned char>(pixels[i + 2])};
  }
};

// At 72 dots per inch one pixel is one point, which lets the test use sheet measures in points as
// pixel positions.
Image drawn(const std::filesystem::path& pdf, const std::filesystem::path& ppm) {
  const auto ran = run_tool(
      {"mutool", "draw", "-q", "-r", "72", "-F", "ppm", "-o", ppm.string(), pdf.string(), "1"});
  EXPECT_EQ(ran.exit_code, 0) << ran.err;
  Image img;
  const std::string bytes = folium_testing::read_file(ppm);
  std::istringstream head(bytes);
  std::string magic;
  int max = 0;
  head >> magic >> img.width >> img.height >> max;
  // One whitespace byte follows the largest value; the samples start right after it.
  const auto start = static_cast<std::size_t>(head.tellg()) + 1;
  img.pixels = bytes.substr(start);
  // A drawing cut short is reported here, before `at` reads from it.
  EXPECT_EQ(img.pixels.size(), static_cast<std::size_t>(img.width) * img.height * 3);
  return img;
}

TEST_F(PrintProbe, FittedSheetDrawsTheSourcePageScaled) {
  if (!folium_testing::have_tool("mutool")) GTEST_SKIP() << "mutool is not installed";
  // Four coloured blocks on a page turned a quarter: the sheet must show it upright.
  const std::string art =
      "1 0 0 rg 0 0 306 396 re f 0 0 1 rg 306 0 306 396 re f "
      "0 1 0 rg 0 396 306 396 re f 0 0 0 rg 306 396 306 396 re f";
  const std::string text = folium_testing::write_pdf(
      {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Rotate 90 /Contents 4 0 R >>",
       "<< /Length " + std::to_string(art.size()) + " >>\nstream\n" + art + "\nendstream"});
  // Replaces the eight-page file from SetUp.
  folium_testing::write_file(in(), text);
  const auto ran = probe({"impose", in().string(), out().string(), "--paper", "0"});
  ASSERT_EQ(ran.exit_code, 0) << ran.err;
  // /Rotate 90 shows the 612 by 792 page as 792 by 612, and with the orientation left on auto the
  // sheet has to turn with it.
  EXPECT_EQ(measured(out()).size, "792 x 612 pts (letter)");
  const Image source = drawn(in(), dir_ / "source.ppm");
  const Image sheet = drawn(out(), dir_ / "sheet.ppm");
  ASSERT_EQ(source.width, 792);
  ASSERT_EQ(sheet.width, 792);
  // The displayed page, 792 by 612, fitted into 756 by 576 and centred.
  const double s = std::min(756.0 / 792, 576.0 / 612);
  // The height decides: 576 / 612 is about 0.941, less than 756 / 792. The page is then about 745
  // by 576, which leaves some 23.3 points at the left and 18 at the top.
  const double left = (792 - 792 * s) / 2;
  const double top = (612 - 612 * s) / 2;
  // Six rows of eight points. The steps stay at least 25 pixels away from the lines where the
  // colours meet, at x 396 and y 306, so blended edge pixels are not compared.
  for (int y = 40; y < 612; y += 97)
    for (int x = 40; x < 792; x += 101) {
      const auto expected = source.at(x, y);
      // The point (40, 40) of the source, for instance, is looked up at (61, 56) on the sheet. As
      // the four blocks differ in colour, a wrong turn or a mirrored page would not match.
      const auto got = sheet.at(static_cast<int>(std::lround(left + x * s)),
                                static_cast<int>(std::lround(top + y * s)));
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], expected[c], 8) << x << "," << y;
    }
  // The margin stays blank paper.
  EXPECT_EQ(sheet.at(2, 2), (std::array<int, 3>{255, 255, 255}));
}

TEST_F(PrintProbe, PrintersAndAJobThroughAPrivateSpooler) {
  folium_testing::PrivateCupsd cupsd;
  if (!cupsd.running())
    GTEST_SKIP() << "no private spooler (" << cupsd.why_not()
                 << "); the back end's rules are tested without one";
  const auto listed = probe({"printers"});
  EXPECT_EQ(listed.exit_code, 0) << listed.err;
  // The whole output is compared, so the spooler's one printer has to be listed alone, as the
  // default and as able to print on both sides.
  EXPECT_EQ(listed.out, "quire-test\t1\t1\n");

  const auto sent = probe({"submit", in().string(), "--layout", "multiple", "2", "--duplex",
                           "long-edge", "--copies", "1", "--grayscale"});
  ASSERT_EQ(sent.exit_code, 0) << sent.err << cupsd.log();
  // The count is of imposed sheets: eight pages at two a sheet.
  EXPECT_EQ(sent.out, "spooled 4 sheet(s)\n");
  // submit may return before the job is printed, so the output is read only once the spooler
  // reports it completed.
  ASSERT_TRUE(cupsd.wait_completed(1)) << cupsd.log();
  const Sheets s = measured(cupsd.output());
  EXPECT_EQ(s.pages, "4");
  EXPECT_EQ(s.size, "792 x 612 pts (letter)");
  // The text is read from what came out of the spooler, so this covers the whole way from imposing
  // to printing.
  const std::string first = text_of(cupsd.output(), 1);
  EXPECT_NE(first.find("Page 1"), std::string::npos) << first;
  EXPECT_NE(first.find("Page 2"), std::string::npos) << first;

  // A5 sheets are not paper this printer has.
  const auto refused = probe({"submit", in().string(), "--paper", "5"});
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_EQ(refused.err,
            "the printer cannot use the PDF sheet size; select matching paper and try again\n");
  // The name reaches the error text unchanged, and the job must not fall back to the default
  // printer.
  const auto unknown = probe({"submit", in().string(), "--printer", "nowhere"});
  EXPECT_EQ(unknown.exit_code, 1);
  EXPECT_EQ(unknown.err, "the printer is not available: nowhere\n");
}

}  // namespace
