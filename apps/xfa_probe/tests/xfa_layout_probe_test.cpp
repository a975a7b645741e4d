// The probe's layout and picture commands against outside readers: the page and row counts
// of a written form match what Python's XML reader counts in its data, and the picture
// sizes match what `file` reads from the same headers.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <regex>
#include <string>
#include <vector>

#include "folium/testing/pdf_writer.hpp"
#include "folium/testing/tools.hpp"
#include "folium/testing/xfa_forms.hpp"
#include "xfa_probe_forms.hpp"

namespace {

using folium_testing::run_tool;

const std::string kProbe = XFA_PROBE_EXE;

using xfa_probe_tests::form_pdf;

const std::string kRowsTemplate =
    "<template xmlns=\"http://www.xfa.org/schema/xfa-template/3.3/\">"
    "<subform name=\"form1\" layout=\"tb\">"
    "<subform name=\"row\" layout=\"tb\"><occur max=\"-1\"/>"
    "<field name=\"v\" w=\"200pt\" h=\"36pt\"><ui><textEdit/></ui></field></subform>"
    "</subform></template>";

std::string rows_datasets(int rows) {
  std::string d = "<xfa:datasets xmlns:xfa=\"http://www.xfa.org/schema/xfa-data/1.0/\"><xfa:data><form1>";
  for (int i = 0; i < rows; ++i) d += "<row><v>" + std::to_string(i) + "</v></row>";
  return d + "</form1></xfa:data></xfa:datasets>";
}

void put32(std::string& s, std::uint32_t v) {
  for (int sh = 24; sh >= 0; sh -= 8) s.push_back(static_cast<char>(v >> sh));
}

std::uint32_t crc(const std::string& bytes) {
  std::uint32_t c = 0xFFFFFFFF;
  for (unsigned char b : bytes) {
    c ^= b;
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
  }
  return c ^ 0xFFFFFFFF;
}

std::string png_header(std::uint32_t w, std::uint32_t h) {
  std::string s = "\x89PNG\r\n\x1a\n";
  std::string body = "IHDR";
  put32(body, w);
  put32(body, h);
  body += std::string("\x08\x02\x00\x00\x00", 5);
  put32(s, 13);
  s += body;
  put32(s, crc(body));
  return s;
}

std::string gif_header(std::uint16_t w, std::uint16_t h) {
  std::string s = "GIF89a";
  s += {static_cast<char>(w & 0xFF), static_cast<char>(w >> 8), static_cast<char>(h & 0xFF),
        static_cast<char>(h >> 8), 0, 0, 0, ';'};
  return s;
}

std::string jpeg_header(std::uint16_t w, std::uint16_t h) {
  std::string s("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 20);
  s += std::string("\xFF\xC0\x00\x11\x08", 5);
  s += {static_cast<char>(h >> 8), static_cast<char>(h & 0xFF), static_cast<char>(w >> 8),
        static_cast<char>(w & 0xFF), 3};
  s += std::string(9, '\x01');
  s += "\xFF\xD9";
  return s;
}

TEST(XfaLayoutProbe, PictureSizesMatchWhatFileReads) {
  FOLIUM_REQUIRE_TOOL("file");
  folium_testing::TempDir dir;
  struct Row {
    std::string name, bytes, kind;
    unsigned w, h;
  };
  const std::vector<Row> rows = {
      {"a.png", png_header(300, 144), "png", 300, 144},
      {"b.gif", gif_header(517, 33), "gif", 517, 33},
      {"c.jpg", jpeg_header(640, 481), "jpeg", 640, 481},
  };
  const std::regex dims(R"((\d+) ?x ?(\d+))");
  for (const auto& row : rows) {
    const std::string path = (dir / row.name).string();
    folium_testing::write_file(path, row.bytes);
    const auto file = run_tool({"file", "-b", path});
    ASSERT_EQ(file.exit_code, 0) << file.err;
    // The picture's size is the last "W x H" `file` prints (a JPEG's density comes first).
    std::smatch m;
    for (auto it = std::sregex_iterator(file.out.begin(), file.out.end(), dims); it != std::sregex_iterator(); ++it)
      m = *it;
    ASSERT_FALSE(m.empty()) << file.out;
    const auto probe = run_tool({kProbe, "image", path});
    ASSERT_EQ(probe.exit_code, 0) << probe.err;
    const auto out = nlohmann::json::parse(probe.out);
    EXPECT_EQ(out["kind"], row.kind);
    EXPECT_EQ(out["size"], nlohmann::json::array({std::stoul(m[1]), std::stoul(m[2])})) << file.out;
    EXPECT_EQ(out["size"], nlohmann::json::array({row.w, row.h}));
  }
  const std::string other = (dir / "x.txt").string();
  folium_testing::write_file(other, "GIF89");
  EXPECT_EQ(nlohmann::json::parse(run_tool({kProbe, "image", other}).out),
            nlohmann::json::parse(R"({"kind":null,"size":null})"));
}

TEST(XfaLayoutProbe, ThirtyRowsOfThirtySixPointsMakeTwoPages) {
  FOLIUM_REQUIRE_TOOL("python3");
  folium_testing::TempDir dir;
  const std::string path = (dir / "rows.pdf").string();
  const std::string datasets = rows_datasets(30);
  folium_testing::write_file(path, form_pdf(kRowsTemplate, datasets));
  const std::string script =
      "import sys, xml.etree.ElementTree as E\n"
      "root = E.fromstring(sys.stdin.buffer.read())\n"
      "print(sum(1 for e in root.iter() if e.tag == 'row'))\n";
  const auto python = run_tool({"python3", "-c", script}, datasets);
  ASSERT_EQ(python.exit_code, 0) << python.err;
  const auto probe = run_tool({kProbe, "layout", path});
  ASSERT_EQ(probe.exit_code, 0) << probe.err;
  const auto out = nlohmann::json::parse(probe.out);
  // 720 points of content hold 20 rows of 36; the other 10 go to page 2.
  ASSERT_EQ(out["pages"].size(), 2u);
  std::size_t widgets = 0;
  for (const auto& page : out["pages"]) {
    EXPECT_EQ(page["width"], 612);
    EXPECT_EQ(page["height"], 792);
    for (const auto& w : page["widgets"]) {
      ++widgets;
      const auto r = w["rect"];
      EXPECT_GE(r[0].get<double>(), 36);
      EXPECT_GE(r[1].get<double>(), 36);
      EXPECT_LE(r[0].get<double>() + r[2].get<double>(), 576 + 1e-9);
      EXPECT_LE(r[1].get<double>() + r[3].get<double>(), 756 + 1e-9);
    }
  }
  EXPECT_EQ(out["pages"][0]["widgets"].size(), 20u);
  EXPECT_EQ(std::to_string(widgets) + "\n", python.out);
  EXPECT_EQ(out["pages"][1]["widgets"][9]["som"], "form1[0].row[29].v[0]");
  EXPECT_EQ(out["pages"][1]["widgets"][9]["name"], "v_30");
  EXPECT_EQ(out["warnings"], nlohmann::json::array());
}

TEST(XfaLayoutProbe, SixtyRowsAreCutAtFiftyWithTheWarning) {
  folium_testing::TempDir dir;
  const std::string path = (dir / "rows.pdf").string();
  folium_testing::write_file(path, form_pdf(kRowsTemplate, rows_datasets(60)));
  const auto probe = run_tool({kProbe, "layout", path});
  ASSERT_EQ(probe.exit_code, 0) << probe.err;
  const auto out = nlohmann::json::parse(probe.out);
  std::size_t widgets = 0;
  for (const auto& page : out["pages"]) widgets += page["widgets"].size();
  EXPECT_EQ(widgets, 50u);
  EXPECT_EQ(out["pages"].size(), 3u);
  EXPECT_EQ(out["warnings"], nlohmann::json::array({"row: the data holds 60 rows; only the first 50 are laid "
                                                    "out (calculations see those)"}));
}

// The layout shows 50 of 60 rows; writing the data back leaves the 10 it did not show.
TEST(XfaLayoutProbe, RowsBeyondTheLayoutSurviveADataWrite) {
  folium_testing::TempDir dir;
  const std::string in = (dir / "rows.pdf").string();
  const std::string out = (dir / "written.pdf").string();
  folium_testing::write_file(in, form_pdf(kRowsTemplate, rows_datasets(60)));
  const auto write = run_tool({kProbe, "write", in, out, "form1[0].row[2].v[0]=changed"});
  ASSERT_EQ(write.exit_code, 0) << write.err;
  const auto data = run_tool({kProbe, "data", out});
  ASSERT_EQ(data.exit_code, 0) << data.err;
  const auto tree = nlohmann::json::parse(data.out);
  const auto& rows = tree["children"][0]["children"];
  ASSERT_EQ(rows.size(), 60u);
  EXPECT_EQ(rows[2]["children"][0]["text"], "changed");
  EXPECT_EQ(rows[59]["children"][0]["text"], "59");
  const auto laid = nlohmann::json::parse(run_tool({kProbe, "layout", out}).out);
  EXPECT_EQ(laid["warnings"].size(), 1u);
}

}  // namespace

namespace {

// `render` lays the dynamic form out into the file it saves: qpdf reads its two new pages and
// the stored report that marks it laid out; a file that is not a dynamic form is refused.
TEST(XfaProbeRender, SavesTheLaidOutForm) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  folium_testing::TempDir dir;
  const auto in = dir / "form.pdf";
  const auto out = dir / "out.pdf";
  folium_testing::write_file(in, folium_testing::dynamic_xfa_pdf());
  const auto rendered = run_tool({kProbe, "render", in.string(), out.string()});
  ASSERT_EQ(rendered.exit_code, 0) << rendered.err;
  const auto report = nlohmann::json::parse(rendered.out);
  EXPECT_EQ(report["pages"], 2);
  EXPECT_EQ(report["fields"], 34);
  EXPECT_TRUE(report["warnings"].empty());
  EXPECT_EQ(run_tool({"qpdf", "--check", out.string()}).exit_code, 0);
  const auto pages = run_tool({"qpdf", "--show-npages", out.string()});
  EXPECT_EQ(pages.out, "2\n");
  // The saved form keeps its pages now: rendering it again draws its fields, it is still
  // an XFA form.
  const auto again = run_tool({kProbe, "render", out.string(), (dir / "again.pdf").string()});
  ASSERT_EQ(again.exit_code, 0) << again.err;
  const auto second = nlohmann::json::parse(again.out);
  EXPECT_EQ(second["static"], true);
  EXPECT_EQ(second["pages"], 2);
  EXPECT_EQ(run_tool({"qpdf", "--check", (dir / "again.pdf").string()}).exit_code, 0);
  // A plain PDF is no XFA form.
  const auto plain = dir / "plain.pdf";
  folium_testing::write_file(plain, folium_testing::pdf_of({"<< /Type /Catalog /Pages 2 0 R >>",
                                                            "<< /Type /Pages /Kids [] /Count 0 >>"}));
  const auto refused = run_tool({kProbe, "render", plain.string(), (dir / "x.pdf").string()});
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_EQ(refused.err, "the document is not an XFA form\n");
}

// `render` on a static form takes its data into its fields and draws them: the field's
// value in the saved file is the data's, which pdftotext would show on the page.
TEST(XfaProbeRender, DrawsAStaticFormFromItsData) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  folium_testing::TempDir dir;
  const auto in = dir / "static.pdf";
  const auto out = dir / "out.pdf";
  folium_testing::XfaFormOptions o;
  std::string pdf = folium_testing::static_xfa_pdf(o);
  // The field says something else than the data, which holds the form's name.
  const std::string stale = "/V (" + o.name + ")";
  pdf.replace(pdf.find(stale), stale.size(), "/V (Stale)");
  folium_testing::write_file(in, pdf);
  const auto rendered = run_tool({kProbe, "render", in.string(), out.string()});
  ASSERT_EQ(rendered.exit_code, 0) << rendered.err;
  const auto report = nlohmann::json::parse(rendered.out);
  EXPECT_EQ(report["static"], true);
  EXPECT_EQ(report["pages"], 1);
  EXPECT_EQ(report["fields"], 1);
  EXPECT_EQ(report["values_taken"], nlohmann::json::array({"form1[0].#subform[0].name[0]"}));
  EXPECT_EQ(run_tool({"qpdf", "--check", out.string()}).exit_code, 0);
  const auto shown = run_tool({"qpdf", "--qdf", "--object-streams=disable", out.string(), "-"});
  EXPECT_NE(shown.out.find("(" + o.name + ")"), std::string::npos);
}

}  // namespace
