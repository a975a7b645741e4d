// The probe's authoring commands run as a program, each file judged by qpdf.

#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>

#include "folium/testing/pdf_writer.hpp"
#include "folium/testing/tools.hpp"

namespace {

// A form holding the text fields Text1 and Text2.x on one page.
std::string text_fields_pdf() {
  // The strings refer to each other as objects 1 to 6 in list order, so an insertion shifts the
  // references after it. Text1 is field and widget in one object, while Text2 is a bare parent
  // whose kid, object 6, is the widget and gives the full name Text2.x.
  return folium_testing::write_pdf(
      {"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R 5 0 R] >> >>",
       "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [4 0 R 6 0 R] >>",
       "<< /Type /Annot /Subtype /Widget /FT /Tx /T (Text1) /Rect [10 10 110 30] /P 3 0 R >>",
       "<< /FT /Tx /T (Text2) /Kids [6 0 R] >>",
       "<< /Type /Annot /Subtype /Widget /T (x) /Parent 5 0 R /Rect [10 50 110 70] /P 3 0 R >>"});
}

// One file as qpdf reports it. A piece that isn't found stays an empty string or a missing key, so
// it fails in the test's comparison and not here.
struct Shown {
  std::map<std::string, std::string> rects;  // field name -> its widget's /Rect as qpdf writes it
  std::string annots;  // the first page's /Annots as qpdf prints it
  std::string tabs;  // the first page's /Tabs
};

// Takes names and widget object numbers from qpdf's JSON, then asks for each widget and for the
// page in separate runs. The page is fetched as object 3, its number in text_fields_pdf, so the
// answer holds only while the probe keeps that number.
Shown shown(const std::filesystem::path& file) {
  Shown out;
  const auto json = folium_testing::run_tool(
      {"qpdf", "--json", "--json-key=acroform", file.string()});
  const auto j = nlohmann::json::parse(json.out, nullptr, false);
  if (j.is_discarded()) return out;
  for (const auto& f : j["acroform"]["fields"]) {
    // The widget's /Rect as qpdf prints the object: "/Rect [ x0 y0 x1 y1 ]".
    std::string object = f["annotation"]["object"].get<std::string>();
    object = object.substr(0, object.find(' '));
    const auto widget = folium_testing::run_tool({"qpdf", "--show-object=" + object, file.string()});
    const auto at = widget.out.find("/Rect [ ");
    const auto end = at == std::string::npos ? at : widget.out.find(" ]", at);
    // The 8 skips "/Rect [ ", so "/Rect [ 300 300 400 320 ]" yields "300 300 400 320". A widget
    // without a /Rect still gets an entry, with empty text, so its name counts as present.
    out.rects[f["fullname"]] = at == std::string::npos ? "" : widget.out.substr(at + 8, end - at - 8);
  }
  const auto page = folium_testing::run_tool({"qpdf", "--show-object=3", file.string()});
  if (page.out.find("/Tabs /R") != std::string::npos) out.tabs = "/R";
  const auto at = page.out.find("/Annots [");
  if (at != std::string::npos) out.annots = page.out.substr(at, page.out.find(']', at) - at + 1);
  return out;
}

void expect_checked(const std::filesystem::path& file) {
  const auto check = folium_testing::run_tool({"qpdf", "--check", file.string()});
  EXPECT_EQ(check.exit_code, 0) << file.filename() << ": " << check.out << check.err;
}

TEST(FormProbeAuthoring, AddTabAndDeleteAsQpdfSeesThem) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  folium_testing::TempDir dir;
  folium_testing::write_file(dir / "in.pdf", text_fields_pdf());
  // Each row is command, input, output, then arguments, and the loop relies on that by checking
  // step[2]. Each input after the first is the output of the row before, so the order can't
  // change.
  const std::vector<std::vector<std::string>> steps{
      {"add", (dir / "in.pdf").string(), (dir / "a.pdf").string(), "text", "0", "300", "300", "400", "320"},
      {"add", (dir / "a.pdf").string(), (dir / "b.pdf").string(), "checkbox", "0", "300", "350", "314", "364"},
      {"tab", (dir / "b.pdf").string(), (dir / "c.pdf").string(), "rows"},
      {"delete", (dir / "c.pdf").string(), (dir / "d.pdf").string(), "Text1"},
  };
  for (const auto& step : steps) {
    std::vector<std::string> argv{FORM_PROBE_EXE};
    argv.insert(argv.end(), step.begin(), step.end());
    const auto run = folium_testing::run_tool(argv);
    ASSERT_EQ(run.exit_code, 0) << step[0] << ": " << run.err;
    expect_checked(step[2]);
  }
  const Shown added = shown(dir / "b.pdf");
  // No name was given, so the probe numbers its own: Text1 and Text2 are taken, which makes the
  // new text field Text3, and the first check box is Check Box1.
  EXPECT_EQ(added.rects.at("Text3"), "300 300 400 320");
  EXPECT_EQ(added.rects.at("Check Box1"), "300 350 314 364");
  EXPECT_EQ(shown(dir / "c.pdf").tabs, "/R");
  const Shown last = shown(dir / "d.pdf");
  EXPECT_EQ(last.rects.count("Text1"), 0u);
  EXPECT_EQ(last.rects.count("Text2.x"), 1u);
  EXPECT_EQ(last.tabs, "/R");
  // Text2.x, Text3 and Check Box1 stay on the page; Text1's widget (4 0 R) left it.
  EXPECT_EQ(last.annots.find("4 0 R"), std::string::npos) << last.annots;
  // Also shows that /Annots was found at all, since an empty string would satisfy the check above.
  EXPECT_NE(last.annots.find("6 0 R"), std::string::npos) << last.annots;
}

TEST(FormProbeAuthoring, RefusalsGoToStandardErrorWithExitOne) {
  folium_testing::TempDir dir;
  folium_testing::write_file(dir / "in.pdf", text_fields_pdf());
  const auto in = (dir / "in.pdf").string();
  const auto out = (dir / "out.pdf").string();
  // The message is the whole of standard error, newline included. Pages are given from 0 but
  // reported from 1, so argument 1 on this one-page form is refused as page 2.
  const struct {
    std::vector<std::string> args;
    std::string message;
  } rows[] = {
      {{"add", in, out, "text", "0", "0", "0", "50", "20", "a.b"}, "field names can't contain a period\n"},
      {{"add", in, out, "text", "1", "0", "0", "50", "20"}, "page 2 does not exist\n"},
      {{"delete", in, out, "Nope"}, "there is no field named \"Nope\"\n"},
      {{"tab", in, out, "diagonal"}, "usage: quire_form_probe tab IN OUT rows|columns|structure|none\n"},
      {{"add", in, out, "slider", "0", "0", "0", "50", "20"},
       "unknown field kind slider (text, checkbox, radio, combo, list, button, image, date, signature)\n"},
  };
  for (const auto& row : rows) {
    std::vector<std::string> argv{FORM_PROBE_EXE};
    argv.insert(argv.end(), row.args.begin(), row.args.end());
    const auto run = folium_testing::run_tool(argv);
    EXPECT_EQ(run.exit_code, 1) << row.message;
    EXPECT_EQ(run.err, row.message);
    EXPECT_FALSE(std::filesystem::exists(out)) << row.message;
  }
}

}  // namespace
