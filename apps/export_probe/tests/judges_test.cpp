// The probe's files judged from outside: the archive and XML readers, LibreOffice (which
// must open the DOCX, PPTX and RTF and show the model's words in reading order), python-docx
// and python's HTML parser, on one three-page model with a title, body text, a three-by-three
// table, a PNG picture and a rotated block.

#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <string>
#include <vector>

#include "folium/testing/tools.hpp"

namespace {

namespace fs = std::filesystem;
using folium_testing::have_tool;
using folium_testing::run_tool;

// An 8 by 8 red PNG.
const char* const kPng =
    "iVBORw0KGgoAAAANSUhEUgAAAAgAAAAICAIAAABLbSncAAAAEklEQVR4nGP4z8CAFWEXHbQSACj/"
    "P8Fu7N9hAAAAAElFTkSuQmCC";

// Gives one block of the model as JSON. The text is pasted in unescaped, so it must hold no quotes
// or backslashes. The box hangs down from top by height, or by the font size when height is 0:
// "Stamped" with top 300 and height 50 gets y0 = 250.
std::string block(const std::string& text, double x0, double top, double width, double size,
                  bool bold = false, double angle = 0, double height = 0) {
  return R"({"text": ")" + text + R"(", "x0": )" + std::to_string(x0) + R"(, "y0": )" +
         std::to_string(top - (height > 0 ? height : size)) + R"(, "x1": )" +
         std::to_string(x0 + width) + R"(, "y1": )" + std::to_string(top) + R"(, "size": )" +
         std::to_string(size) + R"(, "bold": )" + (bold ? "true" : "false") + R"(, "angle": )" +
         std::to_string(angle) + "}";
}

// The phrases here are repeated in kWords and in what the Python tests expect, so a changed word
// must be changed there too. The "&" in the title makes the writers escape it.
std::string model() {
  std::string page1 = R"({"width": 612, "height": 792, "blocks": [)" +
                      block("Quarterly Harvest Report", 72, 720, 400, 24, true) + "," +
                      block("Apples ripened early this season.", 72, 660, 300, 11) + "," +
                      block("Pears followed within weeks.", 72, 640, 300, 11) + "]}";
  std::string cells;
  const char* words[3][3] = {{"Region", "Crates", "Growers"},
                             {"Northfield", "Twelve", "Seven"},
                             {"Southmoor", "Thirty", "Nine"}};
  // Lays the cells on a grid, row by row: left edges at 72, 232 and 392, tops at 700, 676 and 652.
  // No key marks them as a table, so the writers have only these positions to recognise it by.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      cells +=
          (cells.empty() ? "" : ",") + block(words[r][c], 72 + 160.0 * c, 700 - 24.0 * r, 90, 11);
  // The table's blocks come first, the closing line lies far below them, and the picture covers a
  // square of 100 points under that.
  std::string page2 =
      R"({"width": 612, "height": 792, "blocks": [)" + cells + "," +
      block("Orchards closed by winter.", 60, 400, 300, 11) + R"(], "images": [{"data_base64": ")" +
      kPng +
      R"(", "ext": "png", "x0": 72, "y0": 200, "x1": 172, "y1": 300, "width": 100, "height": 100}]})";
  // The turned block's box is 12 wide and 50 high, narrow and tall as text at 90 degrees is.
  std::string page3 = R"({"width": 612, "height": 792, "blocks": [)" +
                      block("Closing remarks follow here.", 72, 700, 300, 11) + "," +
                      block("Stamped", 300, 300, 12, 10, false, 90, 50) + "]}";
  return R"({"title": "Harvest & Co", "pages": [)" + page1 + "," + page2 + "," + page3 + "]}";
}

// Holds one set of results for a test. The constructor writes the model once and runs the probe
// once for each format, so each test that creates a Files judges freshly written output.
struct Files {
  folium_testing::TempDir dir;
  fs::path docx, pptx, rtf, html;
  Files() {
    folium_testing::write_file(dir / "model.json", model());
    // The pairs hold pointers to the members, so the loop fills in docx, pptx, rtf and html
    // themselves.
    for (auto [path, format] :
         {std::pair{&docx, "docx"}, {&pptx, "pptx"}, {&rtf, "rtf"}, {&html, "html"}}) {
      // Stems of their own: the converter names each result after its stem.
      *path = dir / (std::string("harvest-") + format + "." + format);
      const auto run = run_tool(
          {EXPORT_PROBE_EXE, "write", format, (dir / "model.json").string(), path->string()});
      // An EXPECT and not an ASSERT, because GoogleTest's ASSERT macros return from the function
      // and cannot be used in a constructor. A failed run is recorded and the remaining formats
      // are still written.
      EXPECT_EQ(run.exit_code, 0) << run.err;
    }
  }
};

// Whether the words occur in this order in the text.
::testing::AssertionResult in_order(const std::string& text,
                                    const std::vector<std::string>& words) {
  // Each search starts where the last match ended, so a phrase that occurs only earlier in the
  // text counts as missing. In "Seven Twelve" the list Twelve, Seven fails at Seven.
  std::size_t at = 0;
  for (const auto& w : words) {
    const auto found = text.find(w, at);
    if (found == std::string::npos)
      return ::testing::AssertionFailure() << "\"" << w << "\" missing or out of order in:\n"
                                           << text;
    at = found + w.size();
  }
  return ::testing::AssertionSuccess();
}

// The model's phrases in reading order, table cells row by row. Several are only the start of
// their line, so a line broken after them still matches. "Stamped" is left out, as the place of
// turned text in the extracted words is not fixed.
const std::vector<std::string> kWords = {"Quarterly Harvest Report",
                                         "Apples ripened early",
                                         "Pears followed",
                                         "Region",
                                         "Crates",
                                         "Growers",
                                         "Northfield",
                                         "Twelve",
                                         "Seven",
                                         "Southmoor",
                                         "Thirty",
                                         "Nine",
                                         "Orchards closed",
                                         "Closing remarks"};

// Tests the two zip packages in two steps: the archive's own checksums, then each XML part for
// being well formed. RTF and HTML are not archives and take no part.
TEST(ExportJudges, ArchivesAndXmlReadersAcceptThePackages) {
  FOLIUM_REQUIRE_TOOL("unzip");
  FOLIUM_REQUIRE_TOOL("xmllint");
  const Files files;
  for (const auto& package : {files.docx, files.pptx}) {
    const auto tested = run_tool({"unzip", "-tq", package.string()});
    EXPECT_EQ(tested.exit_code, 0) << package << tested.out << tested.err;
    // substr(1) drops the dot, giving "docx-parts" and "pptx-parts", so the two packages unpack
    // into separate folders.
    const auto folder = files.dir / (package.extension().string().substr(1) + "-parts");
    const auto unpacked = run_tool({"unzip", "-q", package.string(), "-d", folder.string()});
    ASSERT_EQ(unpacked.exit_code, 0) << unpacked.err;
    std::size_t xml_parts = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      const auto ext = entry.path().extension();
      // Relationship files are XML as well. They are matched by the end of the name because the
      // package's top one is called just ".rels", and for such a name extension() is empty.
      if (ext != ".xml" && !entry.path().filename().string().ends_with(".rels")) continue;
      ++xml_parts;
      const auto lint = run_tool({"xmllint", "--noout", entry.path().string()});
      EXPECT_EQ(lint.exit_code, 0) << entry.path() << lint.err;
    }
    // Guards against passing with nothing checked: if the folder held no XML, the loop above would
    // find no fault.
    EXPECT_GE(xml_parts, 6u) << package;
  }
}

TEST(ExportJudges, LibreOfficeOpensTheDocumentsWithTheWordsInOrder) {
  if (!have_tool("soffice")) GTEST_SKIP() << "soffice is not installed";
  FOLIUM_REQUIRE_TOOL("pdftotext");
  const Files files;
  // A user profile of its own keeps this run apart from any LibreOffice already open, which could
  // otherwise take over the request.
  const folium_testing::TempDir profile;
  const auto out = files.dir / "pdf";
  // One run converts all three: LibreOffice takes long to start.
  const auto converted =
      run_tool({"soffice", "-env:UserInstallation=file://" + profile.path().string(), "--headless",
                "--norestore", "--convert-to", "pdf", "--outdir", out.string(), files.docx.string(),
                files.pptx.string(), files.rtf.string()});
  ASSERT_EQ(converted.exit_code, 0) << converted.out << converted.err;
  struct Case {
    const char* name;
    std::vector<std::string> words;
  };
  // A slide puts the largest text of its page first, as its title: the heading "Orchards
  // closed" comes before the table it follows in the document.
  std::vector<std::string> slides = kWords;
  const auto heading = std::ranges::find(slides, "Orchards closed");
  // The rotate below uses heading + 1, which would be invalid if the phrase were not found.
  ASSERT_NE(heading, slides.end());
  // Moves one phrase forward and shifts the table's nine down by one: Pears followed, Orchards
  // closed, Region and so on to Nine, then Closing remarks.
  std::rotate(std::ranges::find(slides, "Region"), heading, heading + 1);
  const std::vector<Case> cases = {
      {"harvest-docx.docx", kWords}, {"harvest-pptx.pptx", slides}, {"harvest-rtf.rtf", kWords}};
  for (const auto& c : cases) {
    // The converter names its result after the stem, so harvest-docx.docx becomes harvest-docx.pdf
    // in the output folder.
    const auto pdf = out / fs::path(c.name).replace_extension(".pdf");
    // The single exit status covers all three files, so the presence of each PDF is checked by
    // itself.
    ASSERT_TRUE(fs::exists(pdf)) << c.name << " was not converted: " << converted.out
                                 << converted.err;
    // With -layout pdftotext keeps the words where they stand on the page, so the cells of a table
    // row come out on one line, left to right, as kWords expects.
    const auto text = run_tool({"pdftotext", "-layout", pdf.string(), "-"});
    ASSERT_EQ(text.exit_code, 0) << text.err;
    EXPECT_TRUE(in_order(text.out, c.words)) << c.name;
    // For the turned block only its presence is asked, not its place among the other words.
    EXPECT_NE(text.out.find("Stamped"), std::string::npos) << c.name << ":\n" << text.out;
  }
}

TEST(ExportJudges, PythonDocxReadsTheWordDocument) {
  // python-docx comes with the system's Python.
  const fs::path system_python = "/usr/bin/python3";
  // The first python3 on the path may be another installation without the module, so this one is
  // named by its full path. The trial import tells a missing module, which skips the test, from a
  // failure to read the document.
  if (!fs::exists(system_python) ||
      run_tool({system_python.string(), "-c", "import docx"}).exit_code != 0)
    GTEST_SKIP() << "python3-docx is not installed";
  const Files files;
  // Prints the headings, the paragraphs that are not empty, and the first table's cell count and
  // texts. tables[0] raises an error if the document has no real table, and the run then fails by
  // its exit status.
  const std::string docx_script =
      "import sys, docx\n"
      "d = docx.Document(sys.argv[1])\n"
      "heads = [p.text for p in d.paragraphs if p.style.style_id == 'Heading1']\n"
      "print('heading:', heads)\n"
      "print('paragraphs:', [p.text for p in d.paragraphs if p.text])\n"
      "t = d.tables[0]\n"
      "print('cells:', len(t.rows) * len(t.columns), [c.text for row in t.rows for c in "
      "row.cells])\n";
  {
    const auto read = run_tool({system_python.string(), "-c", docx_script, files.docx.string()});
    ASSERT_EQ(read.exit_code, 0) << read.err;
    // The closing bracket is part of the text searched for, so a second paragraph in the Heading1
    // style would fail the check.
    EXPECT_NE(read.out.find("heading: ['Quarterly Harvest Report']"), std::string::npos)
        << read.out;
    EXPECT_NE(read.out.find("'Apples ripened early this season.'"), std::string::npos) << read.out;
    // Takes in both the shape, 3 rows by 3 columns, and the order of the cells, row by row.
    EXPECT_NE(read.out.find("cells: 9 ['Region', 'Crates', 'Growers', 'Northfield', 'Twelve', "
                            "'Seven', 'Southmoor', "
                            "'Thirty', 'Nine']"),
              std::string::npos)
        << read.out;
  }
}

TEST(ExportJudges, PythonReadsTheWebPage) {
  FOLIUM_REQUIRE_TOOL("python3");
  const Files files;
  // The parser keeps a stack of open tags, so text counts as title or cell by its innermost tag.
  // img, meta, hr and br have no end tag and are not pushed; another such tag in the page would
  // have to join them, or the stack would fall out of step. Of each picture only the first 22
  // characters of src are kept, the length of "data:image/png;base64,".
  const std::string html_script =
      "import sys, html.parser\n"
      "class P(html.parser.HTMLParser):\n"
      "    def __init__(self):\n"
      "        super().__init__(); self.where = []; self.title = ''; self.cells = []; self.images "
      "= []\n"
      "    def handle_starttag(self, tag, attrs):\n"
      "        if tag == 'img': self.images.append(dict(attrs)['src'][:22])\n"
      "        elif tag not in ('meta', 'hr', 'br'): self.where.append(tag)\n"
      "    def handle_endtag(self, tag):\n"
      "        self.where.pop()\n"
      "    def handle_data(self, data):\n"
      "        if self.where and self.where[-1] == 'title': self.title += data\n"
      "        if self.where and self.where[-1] == 'td': self.cells.append(data)\n"
      "p = P(); p.feed(open(sys.argv[1], encoding='utf-8').read()); p.close()\n"
      "print(p.title, len(p.cells), p.cells[0], p.cells[-1], p.images)\n";
  const auto parsed = run_tool({"python3", "-c", html_script, files.html.string()});
  ASSERT_EQ(parsed.exit_code, 0) << parsed.err;
  // Compares the whole output: the title, nine cells, the first and last of them, and exactly one
  // picture embedded as PNG data. The parser resolves character references, so an escaped "&amp;"
  // in the title reads as "&" here.
  EXPECT_EQ(parsed.out, "Harvest & Co 9 Region Nine ['data:image/png;base64,']\n");
}

}  // namespace
