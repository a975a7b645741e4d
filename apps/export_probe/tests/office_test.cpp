// The probe's office export of a PDF file, as the window's export commands make it: each
// format's file from a two-page document with a title, body text and a picture, the words
// LibreOffice reads back in order, and files that do not open refused with a message.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "folium/testing/pdf_writer.hpp"
#include "office_judging.hpp"
#include "folium/testing/tools.hpp"

namespace {

using folium_testing::run_tool;

// References in the PDF count objects by their place in this list: 2 is the page tree, 3 and 4 the
// pages, 5 and 6 their contents, 7 the picture. An object inserted in the middle shifts the later
// ones, so each "N 0 R" after it has to change too, including /Im1 in the resources both pages
// share.
std::string two_page_pdf() {
  // The title is bold at 28 points over 12-point body text. The matrix 120 0 0 90 72 450 stretches
  // the image over x 72 to 192 and y 450 to 540, clear of both lines.
  const std::string first =
      "BT /F2 28 Tf 72 700 Td (Quarterly Report) Tj ET "
      "BT /F1 12 Tf 72 660 Td (The harvest grew this year.) Tj ET "
      "q 120 0 0 90 72 450 cm /Im1 Do Q";
  const std::string second = "BT /F1 12 Tf 72 700 Td (The second page closes the report.) Tj ET";
  // The image has no filter, so its data must be width times height times three 8-bit samples: 16
  // * 12 * 3 = 576 bytes.
  const std::string picture(16 * 12 * 3, '\x60');
  const std::string resources =
      "/Resources << /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> /F2 << "
      "/Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold >> >> /XObject << /Im1 7 0 R >> >>";
  return folium_testing::write_pdf({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 5 0 R " + resources + " >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 6 0 R " + resources + " >>",
      "<< /Length " + std::to_string(first.size()) + " >>\nstream\n" + first + "\nendstream",
      "<< /Length " + std::to_string(second.size()) + " >>\nstream\n" + second + "\nendstream",
      "<< /Type /XObject /Subtype /Image /Width 16 /Height 12 /ColorSpace /DeviceRGB "
      "/BitsPerComponent 8 /Length " +
          std::to_string(picture.size()) + " >>\nstream\n" + picture + "\nendstream",
  });
}

TEST(ExportProbeOffice, WritesEachFormatOfAPdfFile) {
  const folium_testing::TempDir dir;
  folium_testing::write_file(dir / "Report.pdf", two_page_pdf());
  struct Case {
    const char* format;
    std::string starts;
    // Found by a plain byte search. For the two zip formats it has to be an entry name, since a
    // zip keeps names uncompressed while the text inside an entry may be deflated.
    std::string holds;
  };
  // The slide2 entry shows that the second page got a slide of its own. The HTML title is expected
  // to be the input file's stem, not the heading "Quarterly Report" on the page.
  for (const Case& c : std::vector<Case>{{"docx", "PK\x03\x04", "word/media/"},
                                         {"pptx", "PK\x03\x04", "ppt/slides/slide2.xml"},
                                         {"rtf", "{\\rtf1", "The second page closes the report."},
                                         {"html", "<!DOCTYPE html>", "<title>Report</title>"}}) {
    const auto out = dir / (std::string("Report.") + c.format);
    const auto run =
        run_tool({EXPORT_PROBE_EXE, "office", (dir / "Report.pdf").string(), c.format, out.string()});
    EXPECT_EQ(run.exit_code, 0) << c.format << ": " << run.err;
    const auto bytes = folium_testing::read_file(out);
    EXPECT_TRUE(bytes.starts_with(c.starts)) << c.format;
    EXPECT_NE(bytes.find(c.holds), std::string::npos) << c.format;
  }
}

TEST(ExportProbeOffice, LibreOfficeReadsTheWordsInOrder) {
  if (!folium_testing::have_tool("soffice")) GTEST_SKIP() << "soffice is not installed";
  FOLIUM_REQUIRE_TOOL("pdftotext");
  const folium_testing::TempDir dir;
  folium_testing::write_file(dir / "Report.pdf", two_page_pdf());
  // The converter names its PDF after the input's stem and writes it to this same folder, so a
  // document called Report.docx would overwrite Report.pdf.
  const auto docx = dir / "exported.docx";
  ASSERT_EQ(run_tool({EXPORT_PROBE_EXE, "office", (dir / "Report.pdf").string(), "docx",
                      docx.string()})
                .exit_code,
            0);
  // A profile of its own keeps this run apart from a LibreOffice already open for the user, which
  // could otherwise take over the command or hold the profile's lock.
  const folium_testing::TempDir profile;
  const auto converted = run_tool({"soffice",
                                   "-env:UserInstallation=file://" + profile.path().string(),
                                   "--headless", "--convert-to", "pdf", "--outdir",
                                   dir.path().string(), docx.string()});
  ASSERT_EQ(converted.exit_code, 0) << converted.err;
  const auto text = run_tool({"pdftotext", (dir / "exported.pdf").string(), "-"}).out;
  const auto title = text.find("Quarterly Report");
  const auto body = text.find("The harvest grew this year.");
  const auto last = text.find("The second page closes the report.");
  // These must stop the test before the order is compared: npos is the largest value of its type,
  // so a missing last sentence would still pass as coming after the body.
  ASSERT_NE(title, std::string::npos) << text;
  ASSERT_NE(body, std::string::npos) << text;
  ASSERT_NE(last, std::string::npos) << text;
  EXPECT_LT(title, body);
  EXPECT_LT(body, last);
}

// A label page of 60 by 9 points (its crop box on a Letter sheet) is still read: LibreOffice
// shows its words on a page, or slide, of a sane size from the Word and PowerPoint files.
TEST(ExportProbeOffice, ASmallCropBoxPageIsReadInWordAndPowerPoint) {
  if (!folium_testing::have_tool("soffice")) GTEST_SKIP() << "soffice is not installed";
  FOLIUM_REQUIRE_TOOL("pdftotext");
  FOLIUM_REQUIRE_TOOL("pdfinfo");
  // The text starts at (102, 702), two points inside the crop box's lower-left corner (100, 700),
  // and 6-point type fits its height of 9.
  const std::string content = "BT /F1 6 Tf 102 702 Td (Lot 42 sealed) Tj ET";
  const folium_testing::TempDir dir;
  folium_testing::write_file(
      dir / "label.pdf",
      folium_testing::write_pdf(
          {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
           "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /CropBox [100 700 160 709] "
           "/Contents 4 0 R /Resources << /Font << /F1 << /Type /Font /Subtype /Type1 "
           "/BaseFont /Helvetica >> >> >> >>",
           "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
               "\nendstream"}));
  for (const char* format : {"docx", "pptx"}) {
    SCOPED_TRACE(format);
    const auto out = dir / (std::string("label.") + format);
    ASSERT_EQ(run_tool({EXPORT_PROBE_EXE, "office", (dir / "label.pdf").string(), format,
                        out.string()})
                  .exit_code,
              0);
    const folium_testing::TempDir profile;
    // The rendering is also called label.pdf, so it needs a folder apart from the source, which
    // the second format still has to read.
    const folium_testing::TempDir back;
    const auto converted = run_tool({"soffice",
                                     "-env:UserInstallation=file://" + profile.path().string(),
                                     "--headless", "--convert-to", "pdf", "--outdir",
                                     back.path().string(), out.string()});
    ASSERT_EQ(converted.exit_code, 0) << converted.err;
    const auto pdf = back / "label.pdf";
    const auto size = export_judging::page_size(pdf);
    ASSERT_TRUE(size);
    // From one inch (72 points) to 22 inches (1584) each way. A page that merely copied the 60 by
    // 9 crop box would fail both lower bounds.
    EXPECT_GE(size->first, 72) << size->first;
    EXPECT_GE(size->second, 72) << size->second;
    EXPECT_LE(size->first, 1584) << size->first;
    EXPECT_LE(size->second, 1584) << size->second;
    // On the first page, within its edges.
    const auto words = export_judging::words_of(export_judging::pdf_text(pdf, std::nullopt, 1, 1));
    // Exact equality also catches a word that is split, repeated or out of order. A word pushed
    // past the page's edge is missing here, because the text is read only within the page's own
    // size.
    EXPECT_EQ(words, (std::vector<std::string>{"Lot", "42", "sealed"}));
  }
}

// Exit code 1 stands for an input that cannot be used, 2 for a wrong command line.
TEST(ExportProbeOffice, RefusesFilesThatDoNotOpen) {
  const folium_testing::TempDir dir;
  folium_testing::write_file(dir / "broken.pdf", "not a pdf at all");
  const auto out = dir / "out.docx";
  const auto broken =
      run_tool({EXPORT_PROBE_EXE, "office", (dir / "broken.pdf").string(), "docx", out.string()});
  EXPECT_EQ(broken.exit_code, 1);
  EXPECT_NE(broken.err.find("quire_export_probe: "), std::string::npos);
  // A refused export must not leave an empty or partial file behind.
  EXPECT_FALSE(std::filesystem::exists(out));
  const auto missing =
      run_tool({EXPORT_PROBE_EXE, "office", (dir / "absent.pdf").string(), "docx", out.string()});
  EXPECT_EQ(missing.exit_code, 1);
  // The message tells a file that is absent from one that is there but is not a PDF.
  EXPECT_NE(missing.err.find("cannot read"), std::string::npos);
  const auto wrong =
      run_tool({EXPORT_PROBE_EXE, "office", (dir / "broken.pdf").string(), "odt", out.string()});
  // The input is the broken file again, yet the code is 2 and not 1: the unknown format decides
  // the outcome, not the PDF.
  EXPECT_EQ(wrong.exit_code, 2);
}

}  // namespace
