// Comments in XFDF and FDF: the annotation elements both ways, the FDF comment objects,
// and comments placed on a document's pages by an import, judged by qpdf.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "fixture.hpp"
#include "folium/model/pages.hpp"
#include "folium/testing/qpdf_json.hpp"
#include "folium/testing/tools.hpp"
#include "folium/xfdf/xfdf.hpp"

namespace {

using namespace folium_cos::object;
using folium_xfdf::Report;

// Two pages; on the first a text note with a popup and eleven more kinds, on the second
// the rest of the seventeen kinds, a reply to the note, and a link that never travels.
std::string commented() {
  const std::string f = " /F 4";
  return folium_testing::write_pdf({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [5 0 R 6 0 R 7 0 R 8 0 R 9 0 R "
      "10 0 R 11 0 R 12 0 R 13 0 R 14 0 R 15 0 R 16 0 R] >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [17 0 R 18 0 R 19 0 R 20 0 R "
      "21 0 R 22 0 R 23 0 R 24 0 R] >>",
      "<< /Type /Annot /Subtype /Text /Rect [100 700 120 720] /NM (c1) /T (Ann) /M (D:20250102030405Z) "
      "/Name /Comment /F 28 /C [1 1 0] /CA 1 /Contents (Check this) /Popup 6 0 R /P 3 0 R >>",
      "<< /Type /Annot /Subtype /Popup /Rect [120 620 320 720] /Parent 5 0 R /Open false >>",
      "<< /Type /Annot /Subtype /FreeText /Rect [10 10 200 60] /NM (ft)" + f +
          " /Contents (Box) /DA (0 g /Helv 12 Tf) /CL [10 10 50 50 60 60] /RD [1 2 3 4] "
          "/IT /FreeTextCallout /LE /OpenArrow >>",
      "<< /Type /Annot /Subtype /Line /Rect [200 50 10 10] /NM (l1) /F 4 /C [1 0 0] /BS << /W 2 >> "
      "/L [10 10 200 50] /LE [/None /OpenArrow] >>",
      "<< /Type /Annot /Subtype /Square /Rect [0 0 50 50] /NM (sq)" + f + " /IC [0 0 1] /C [0.5] >>",
      "<< /Type /Annot /Subtype /Circle /Rect [60 60 90 90] /NM (ci)" + f + " /C [0 1 0 0] >>",
      "<< /Type /Annot /Subtype /Polygon /Rect [0 0 10 10] /NM (pg)" + f + " /Vertices [1 2 3 4 5 6] >>",
      "<< /Type /Annot /Subtype /PolyLine /Rect [0 0 10 10] /NM (pl)" + f + " /Vertices [1 2 3 4] >>",
      "<< /Type /Annot /Subtype /Highlight /Rect [0 0 10 10] /NM (hi)" + f +
          " /QuadPoints [0 10 10 10 0 0 10 0] >>",
      "<< /Type /Annot /Subtype /Underline /Rect [0 0 10 10] /NM (un)" + f +
          " /QuadPoints [0 10 10 10 0 0 10 0] >>",
      "<< /Type /Annot /Subtype /Squiggly /Rect [0 0 10 10] /NM (sg)" + f +
          " /QuadPoints [0 10 10 10 0 0 10 0] >>",
      "<< /Type /Annot /Subtype /StrikeOut /Rect [0 0 10 10] /NM (so)" + f +
          " /QuadPoints [0 10 10 10 0 0 10 0] >>",
      "<< /Type /Annot /Subtype /Stamp /Rect [300 300 400 350] /NM (st)" + f + " /Name /Approved >>",
      "<< /Type /Annot /Subtype /Caret /Rect [5 5 15 15] /NM (ca)" + f + " /Subj (Insert) >>",
      "<< /Type /Annot /Subtype /Ink /Rect [0 0 10 10] /NM (in)" + f + " /InkList [[1 2 3 4 5] [6 7]] >>",
      "<< /Type /Annot /Subtype /FileAttachment /Rect [0 0 10 10] /NM (fa)" + f + " /Name /PushPin >>",
      "<< /Type /Annot /Subtype /Sound /Rect [0 0 10 10] /NM (sd)" + f + " >>",
      "<< /Type /Annot /Subtype /Redact /Rect [0 0 10 10] /NM (rd)" + f +
          " /QuadPoints [0 10 10 10 0 0 10 0] /CreationDate (D:20250101000000Z) >>",
      "<< /Type /Annot /Subtype /Text /Rect [100 100 120 120] /NM (r1)" + f +
          " /IRT 5 0 R /RT /R /State (Accepted) /StateModel (Review) /Contents (Yes\\rno) >>",
      "<< /Type /Annot /Subtype /Link /Rect [0 0 10 10] /NM (lk) >>",
  });
}

std::string annots_section(const std::string& xfdf) {
  const auto from = xfdf.find("<annots>\n");
  const auto to = xfdf.find("</annots>\n");
  if (from == std::string::npos || to == std::string::npos) return "<no annots>";
  return xfdf.substr(from + 9, to - from - 9);
}

std::string xfdf_of(const std::string& annots) {
  return "<?xml version=\"1.0\"?><xfdf xmlns=\"http://ns.adobe.com/xfdf/\"><annots>" + annots +
         "</annots></xfdf>";
}

folium_cos::document::Document blank(int pages = 2) {
  return xfdf_fixture::open(folium_testing::blank_pdf(pages));
}

std::vector<ObjRef> page_refs(const folium_cos::document::Document& doc) {
  std::vector<ObjRef> refs;
  const auto pages = folium_model::page_list(doc);  // held: the loop would outlive a temporary
  for (const auto& p : *pages) refs.push_back(p.reference);
  return refs;
}

// The entries of a page's /Annots, resolved to dictionaries.
std::vector<Dict> on_page(const folium_cos::document::Document& doc, std::size_t page) {
  std::vector<Dict> out;
  const auto d = doc.dict(Object(page_refs(doc)[page]));
  if (!d || !d->get("Annots")) return out;
  const auto list = doc.resolve(*d->get("Annots"));
  if (const auto* a = list->as_array())
    for (const auto& e : *a)
      if (auto entry = doc.dict(e)) out.push_back(std::move(*entry));
  return out;
}

std::optional<Dict> one_from(std::string_view element, std::string_view subtype = "Text") {
  auto tree = folium_xfdf::xml::parse(element);
  EXPECT_TRUE(tree.has_value());
  return folium_xfdf::annot_from_xml(tree->root(), subtype, ObjRef{3, 0});
}

std::string serialized(const Object& obj) {
  folium_cos::writer::Out out;
  folium_cos::writer::serialize(obj, out);
  return {out.begin(), out.end()};
}

std::expected<Report, folium_xfdf::DataError> import_text(folium_cos::document::Document& doc,
                                                         const std::string& text) {
  return folium_xfdf::import(doc, text);
}

// qpdf's objects of the document as written in full, after its structure check passed.
struct Judged {
  nlohmann::json objects;
  const nlohmann::json& value(const std::string& ref) const { return objects["obj:" + ref]["value"]; }
  // The page's annotations as listed, by their reference texts.
  std::vector<std::string> annots(std::size_t page) const {
    std::vector<std::string> refs;
    std::vector<std::pair<int, std::string>> pages;
    for (const auto& [key, obj] : objects.items())
      if (obj.contains("value") && obj["value"].is_object() && obj["value"].value("/Type", "") == "/Page")
        pages.emplace_back(std::stoi(key.substr(4)), key.substr(4));
    std::sort(pages.begin(), pages.end());
    if (page >= pages.size()) return refs;
    for (const auto& r : value(pages[page].second).value("/Annots", nlohmann::json::array())) refs.push_back(r);
    return refs;
  }
};

Judged judged(const folium_cos::document::Document& doc) {
  folium_testing::TempDir dir;
  const auto path = dir / "imported.pdf";
  folium_testing::write_file(path, xfdf_fixture::written(doc));
  const auto check = folium_testing::run_tool({"qpdf", "--check", path.string()});
  EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
  auto shown = folium_testing::qpdf_json(path, {"--json-key=qpdf"});
  return {shown.is_null() ? nlohmann::json::object() : shown["qpdf"][1]};
}

void expect_wellformed(const std::string& xml) {
  if (!folium_testing::have_tool("xmllint")) return;
  const auto lint = folium_testing::run_tool({"xmllint", "--noout", "-"}, xml);
  EXPECT_EQ(lint.exit_code, 0) << lint.err << xml;
}

// ---- The number and colour forms ----

TEST(XfdfNumbers, WriteFourDecimalsWithoutExponent) {
  const std::vector<std::pair<double, std::string>> cases = {
      {612, "612"},      {0.5, "0.5"},     {1.23456, "1.2346"}, {-0.00001, "0"}, {0.00001, "0"},
      {0.12345, "0.1235"}, {0.03125, "0.0312"}, {2.5, "2.5"},   {-7.25, "-7.25"}, {1e20, "100000000000000000000"}};
  for (const auto& [v, want] : cases) EXPECT_EQ(folium_xfdf::n(v), want) << v;
}

TEST(XfdfNumbers, ColoursReadFromSixHexDigits) {
  using C = std::optional<std::array<double, 3>>;
  const std::vector<std::pair<std::string, C>> cases = {
      {"#ff0000", C{{1, 0, 0}}}, {"##FF0000", C{{1, 0, 0}}}, {" FF0000 ", C{{1, 0, 0}}},
      {"#F00", std::nullopt},    {"#GG0000", std::nullopt},  {"", std::nullopt}};
  for (const auto& [text, want] : cases) EXPECT_EQ(folium_xfdf::parse_hex(text), want) << text;
}

// ---- Writing the elements ----

TEST(XfdfAnnotsWrite, TheLineExampleAndTheNoteExample) {
  const auto doc = xfdf_fixture::open(commented());
  std::string out;
  folium_xfdf::xfdf_annots(doc, out);
  EXPECT_NE(out.find("<line page=\"0\" rect=\"10,10,200,50\" name=\"l1\" flags=\"print\" color=\"#FF0000\" "
                     "width=\"2\" start=\"10,10\" end=\"200,50\" head=\"None\" tail=\"OpenArrow\"></line>\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("<text page=\"0\" rect=\"100,700,120,720\" name=\"c1\" title=\"Ann\" "
                     "date=\"D:20250102030405Z\" icon=\"Comment\" flags=\"print,nozoom,norotate\" "
                     "color=\"#FFFF00\" opacity=\"1\"><contents>Check this</contents>"
                     "<popup page=\"0\" rect=\"120,620,320,720\" open=\"no\"/></text>\n"),
            std::string::npos)
      << out;
  // Callouts carry their fringe, intent and single ending; a grey of one number and a
  // CMYK colour become RGB; ink and vertices are pairs; replies name their parent.
  for (const std::string want :
       {"callout=\"10,10,50,50,60,60\" fringe=\"1,2,3,4\" intent=\"FreeTextCallout\" head=\"OpenArrow\">"
        "<contents>Box</contents><defaultappearance>0 g /Helv 12 Tf</defaultappearance></freetext>",
        "color=\"#808080\" interior-color=\"#0000FF\"></square>", "color=\"#FF00FF\"></circle>",
        "<vertices>1,2;3,4;5,6</vertices></polygon>",
        "<inklist><gesture>1,2;3,4</gesture><gesture>6,7</gesture></inklist></ink>",
        "<text page=\"1\" rect=\"100,100,120,120\" name=\"r1\" replyType=\"R\" state=\"Accepted\" "
        "statemodel=\"Review\" flags=\"print\" inreplyto=\"c1\"><contents>Yes&#13;no</contents></text>"})
    EXPECT_NE(out.find(want), std::string::npos) << want << "\n" << out;
  EXPECT_EQ(out.find("<link"), std::string::npos);
  EXPECT_EQ(out.find("<popup page=\"0\" rect=\"120,620"), out.rfind("<popup"));
  std::size_t lines = 0;
  for (char c : out) lines += c == '\n';
  EXPECT_EQ(lines, 18u);  // the seventeen kinds, the reply and nothing for popup and link
}

TEST(XfdfAnnotsWrite, LeavesOutWhatItCannotUse) {
  const auto doc = xfdf_fixture::open(folium_testing::write_pdf({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /Annots [4 0 R 5 0 R 6 0 R << /Subtype /Circle /Rect [3 3 1 1] >> 99 0 R] >>",
      "<< /Subtype /Square /Rect [1 2 3] /F 0 /C [] /RD [1 2 3 4] /IRT 5 0 R >>",
      "<< /Subtype /Text /Rect [0 0 1 1] /C [1 0] /F 512 >>",
      "<< /Subtype /Widget /Rect [0 0 1 1] >>",
  }));
  std::string out;
  folium_xfdf::xfdf_annots(doc, out);
  EXPECT_EQ(out,
            "<square page=\"0\"></square>\n<text page=\"0\" rect=\"0,0,1,1\"></text>\n"
            "<circle page=\"0\" rect=\"1,1,3,3\"></circle>\n");
}

// ---- Reading the elements ----

TEST(XfdfAnnotsRead, TheLineExampleReadsBackInItsKeyOrder) {
  const auto d = one_from(
      "<line page=\"1\" rect=\"10,10,200,50\" name=\"l1\" flags=\"print\" color=\"#FF0000\" width=\"2\" "
      "start=\"10,10\" end=\"200,50\" head=\"None\" tail=\"OpenArrow\"></line>",
      "Line");
  ASSERT_TRUE(d);
  EXPECT_EQ(serialized(Object(*d)),
            "<</Type /Annot/Subtype /Line/P 3 0 R/Rect [10 10 200 50]/NM (l1)/F 4/C [1 0 0]"
            "/BS <</W 2/S /S>>/L [10 10 200 50]/LE [/None /OpenArrow]>>");
}

TEST(XfdfAnnotsRead, AttributesByTheirRules) {
  struct Case {
    std::string element;
    std::string key;
    std::string want;  // serialised value, "-" for absent
  };
  const std::vector<Case> cases = {
      {"<text rect=\"0,0,1,1\" flags=\"print,locked\"/>", "F", "132"},
      {"<text rect=\"0,0,1,1\"/>", "F", "4"},
      {"<text rect=\"0,0,1,1\" flags=\"\"/>", "F", "0"},
      {"<text rect=\"0,0,1,1\" flags=\"Print, NoView\"/>", "F", "36"},
      {"<text rect=\"0,0,1,1\" color=\"#F00\"/>", "C", "-"},
      {"<text rect=\"0,0,1,1\" color=\" ff0000 \"/>", "C", "[1 0 0]"},
      {"<text rect=\"0,0,1,1\" opacity=\"1.5\"/>", "CA", "1"},
      {"<text rect=\"0,0,1,1\" opacity=\"-2\"/>", "CA", "0"},
      {"<text rect=\"0,0,1,1\" opacity=\" 0.5\"/>", "CA", "-"},
      {"<text rect=\"0,0,1,1\" opacity=\"nan\"/>", "CA", "-"},
      {"<text rect=\"0,0,1,1\" width=\"-3\"/>", "BS", "<</W 0/S /S>>"},
      {"<text rect=\"0,0,1,1\" width=\"1e400\"/>", "BS", "-"},
      {"<text rect=\"0,0,1,1\" width=\"1e300\"/>", "BS", "<</W 1000000000/S /S>>"},
      {"<text rect=\"0,0,1,1e300\"/>", "Rect", "[0 0 1 1000000000]"},
      {"<text rect=\"0,0,1,1\" replyType=\"GROUP\"/>", "RT", "/Group"},
      {"<text rect=\"0,0,1,1\" replyType=\"reply\"/>", "RT", "/R"},
      {"<line rect=\"0,0,1,1\" head=\"OpenArrow\"/>", "LE", "[/OpenArrow /None]"},
      {"<line rect=\"0,0,1,1\" start=\"1,2\" end=\"3\"/>", "L", "-"},
      {"<freetext rect=\"0,0,1,1\" callout=\"1,2,3,4\" fringe=\"1,2,3,4\" head=\"Square\"/>", "LE", "/Square"},
      {"<freetext rect=\"0,0,1,1\" callout=\"1,2,3,4\" tail=\"Square\"/>", "LE", "-"},
      {"<freetext rect=\"0,0,1,1\" callout=\"1,2,3,4\"/>", "IT", "/FreeTextCallout"},
      {"<freetext rect=\"0,0,1,1\" callout=\"1,2,3,4\" fringe=\"1,2,3,4\"/>", "RD", "[1 2 3 4]"},
      {"<freetext rect=\"0,0,1,1\" callout=\"1,2,3\" fringe=\"1,2,3,4\" intent=\"X\"/>", "RD", "-"},
      {"<freetext rect=\"0,0,1,1\" callout=\"1,2,3\" intent=\"X\"/>", "IT", "-"},
      {"<text rect=\"0,0,1,1\"><contents>a\r\nb\nc</contents></text>", "Contents", "(a\\rb\\rc)"},
      {"<text rect=\"0,0,1,1\"><contents/></text>", "Contents", "()"},
      {"<text rect=\"0,0,1,1\"><vertices>1,2,3</vertices></text>", "Vertices", "[1 2]"},
      {"<text rect=\"0,0,1,1\"><vertices>1</vertices></text>", "Vertices", "-"},
      {"<ink rect=\"0,0,1,1\"><inklist><gesture>1,2;3,4;5</gesture><x/></inklist></ink>", "InkList",
       "[[1 2 3 4 5]]"},
      {"<ink rect=\"0,0,1,1\"><inklist/></ink>", "InkList", "[]"},
      {"<text rect=\"0,0,1,1\" coords=\"\"/>", "QuadPoints", "[]"},
      {"<text rect=\"0,0,1,1\" title=\"(a) \\ b\"/>", "T", "(\\(a\\) \\\\ b)"},
  };
  for (const auto& c : cases) {
    const auto d = one_from(c.element);
    ASSERT_TRUE(d) << c.element;
    const Object* v = d->get(c.key);
    EXPECT_EQ(v ? serialized(*v) : "-", c.want) << c.element;
  }
}

TEST(XfdfAnnotsRead, ARectOfOtherThanFourNumbersGivesNothing) {
  for (const char* element : {"<text rect=\"1,2,3\"/>", "<text/>", "<text rect=\"1,2,3,4,5\"/>",
                              "<text rect=\"-inf,0,1,1\"/>", "<text rect=\"nan,0,1,1\"/>"})
    EXPECT_FALSE(one_from(element)) << element;
}

// ---- Round trips ----

TEST(CommentRoundTrip, EveryKindGoesThroughXfdfAndBack) {
  const auto source = xfdf_fixture::open(commented());
  const auto first = folium_xfdf::export_xfdf(source, true, false, "commented.pdf");
  expect_wellformed(first);
  auto target = blank();
  const auto report = folium_xfdf::import(target, first);
  ASSERT_TRUE(report) << report.error().message();
  EXPECT_EQ(report->annotations, 18u);
  const auto again = folium_xfdf::export_xfdf(target, true, false, "commented.pdf");
  EXPECT_EQ(annots_section(again), annots_section(first));

  if (!folium_testing::have_tool("qpdf")) GTEST_SKIP() << "qpdf is not installed";
  const auto j = judged(target);
  const auto first_page = j.annots(0);
  const auto second_page = j.annots(1);
  ASSERT_EQ(first_page.size(), 12u);  // eleven comments and the note's popup
  ASSERT_EQ(second_page.size(), 7u);
  const auto& note = j.value(first_page[0]);
  EXPECT_EQ(note["/Subtype"], "/Text");
  EXPECT_EQ(note["/Rect"], nlohmann::json::parse("[100, 700, 120, 720]"));
  EXPECT_EQ(note["/Contents"], "u:Check this");
  EXPECT_EQ(note["/Popup"], first_page[1]);
  EXPECT_EQ(j.value(first_page[1])["/Parent"], first_page[0]);
  EXPECT_TRUE(note.contains("/AP"));
  std::vector<std::string> kinds;
  for (const auto& r : first_page) kinds.push_back(j.value(r)["/Subtype"]);
  for (const auto& r : second_page) kinds.push_back(j.value(r)["/Subtype"]);
  EXPECT_EQ(kinds, (std::vector<std::string>{"/Text", "/Popup", "/FreeText", "/Line", "/Square", "/Circle",
                                             "/Polygon", "/PolyLine", "/Highlight", "/Underline", "/Squiggly",
                                             "/StrikeOut", "/Stamp", "/Caret", "/Ink", "/FileAttachment", "/Sound",
                                             "/Redact", "/Text"}))
      << "the link stays behind";
  const auto& reply = j.value(second_page[6]);
  EXPECT_EQ(reply["/IRT"], first_page[0]);
  EXPECT_EQ(reply["/Contents"], "u:Yes\rno");
}

TEST(CommentRoundTrip, EveryKindGoesThroughFdfAndBack) {
  const auto source = xfdf_fixture::open(commented());
  const auto fdf = folium_xfdf::export_fdf(source, true, false, "commented.pdf");
  auto target = blank();
  const auto report = folium_xfdf::import(target, fdf);
  ASSERT_TRUE(report) << report.error().message();
  EXPECT_EQ(report->annotations, 18u);
  // FDF comments travel without their popups; the reply is linked through its FDF object.
  auto want = annots_section(folium_xfdf::export_xfdf(source, true, false, "x"));
  for (auto at = want.find("<popup "); at != std::string::npos; at = want.find("<popup "))
    want.erase(at, want.find("/>", at) + 2 - at);
  EXPECT_EQ(annots_section(folium_xfdf::export_xfdf(target, true, false, "x")), want);
  if (!folium_testing::have_tool("qpdf")) GTEST_SKIP() << "qpdf is not installed";
  const auto j = judged(target);
  ASSERT_EQ(j.annots(1).size(), 7u);
  EXPECT_EQ(j.value(j.annots(1)[6])["/IRT"], j.annots(0)[0]);
  EXPECT_EQ(j.value(j.annots(1)[6])["/P"], "4 0 R");
}

// ---- FDF as written ----

TEST(FdfComments, TheWorkedExampleByteForByte) {
  const auto doc = xfdf_fixture::open(folium_testing::write_pdf({
      "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [5 0 R 6 0 R] >> >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [4 0 R 7 0 R] >>",
      "<< /Type /Annot /Subtype /Text /Rect [100 700 120 720] /Contents (Hi) /NM (c1) /P 3 0 R "
      "/Popup 7 0 R /F 4 >>",
      "<< /T (Name) /FT /Tx /V (Ann) >>",
      "<< /T (Agree) /FT /Btn /V /Yes >>",
      "<< /Type /Annot /Subtype /Popup /Rect [120 620 320 720] /Parent 4 0 R >>",
  }));
  const std::string want =
      "%FDF-1.2\n%\xE2\xE3\xCF\xD3\n1 0 obj\n"
      "<< /FDF << /Fields [<< /T (Name) /V (Ann) >> << /T (Agree) /V /Yes >> ] /Annots [2 0 R ] "
      "/F (doc.pdf) >> >>\nendobj\n2 0 obj\n"
      "<</Type /Annot/Subtype /Text/Rect [100 700 120 720]/Contents (Hi)/NM (c1)/F 4/Page 0>>\nendobj\n"
      "xref\n0 3\n0000000000 65535 f \n0000000015 00000 n \n0000000138 00000 n \ntrailer\n"
      "<< /Root 1 0 R >>\nstartxref\n240\n%%EOF\n";
  const auto got = folium_xfdf::export_fdf(doc, true, true, "doc.pdf");
  EXPECT_EQ(got, want);
  EXPECT_EQ(got.size(), 355u);
}

TEST(FdfComments, RepliesPagesAndResolvedValues) {
  const auto doc = xfdf_fixture::open(folium_testing::write_pdf({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
      "<< /Type /Page /Parent 2 0 R /Annots [8 0 R] >>",
      "<< /Type /Page /Parent 2 0 R /Annots [5 0 R 6 0 R << /Subtype /Text /NM (d) >> 7 0 R 9 0 R] >>",
      "<< /Subtype /Square /Contents 10 0 R /RC 11 0 R /AP << /N 11 0 R >> >>",
      "<< /Subtype /Text /IRT 5 0 R >>",
      "<< /Subtype /Text /IRT 8 0 R >>",
      "<< /Subtype /Link >>",
      "<< /Subtype /Text /IRT 12 0 R >>",
      "(resolved)",
      "<< /Length 1 >>\nstream\nx\nendstream",
      "<< /Subtype /Text /NM (direct) >>",
  }));
  const auto got = folium_xfdf::export_fdf(doc, true, false, "d");
  for (const std::string want :
       {"/Annots [2 0 R 3 0 R 4 0 R 5 0 R 6 0 R ] ", "2 0 obj\n<</Subtype /Square/Contents (resolved)/Page 1>>",
        "3 0 obj\n<</Subtype /Text/IRT 2 0 R/Page 1>>", "4 0 obj\n<</Subtype /Text/NM (d)/Page 1>>",
        "5 0 obj\n<</Subtype /Text/Page 1>>", "6 0 obj\n<</Subtype /Text/Page 1>>", "xref\n0 7\n"})
    EXPECT_NE(got.find(want), std::string::npos) << want << "\n" << got;
  const auto none = folium_xfdf::export_fdf(blank(1), true, false, "d");
  EXPECT_NE(none.find("<< /FDF << /Annots [] /F (d) >> >>"), std::string::npos) << none;
}

// ---- Placing comments from XFDF ----

TEST(XfdfCommentImport, PagesOutsideTheDocumentSkipTheElement) {
  for (const std::string page : {"-1", " 1", "2", "x", "", "99999999999999999999999"}) {
    auto doc = blank();
    const auto r = import_text(doc, xfdf_of("<text page=\"" + page + "\" rect=\"0,0,1,1\"/>"));
    ASSERT_FALSE(r) << page;
    EXPECT_EQ(r.error().message(), "nothing in the file matches this document") << page;
  }
  auto doc = blank();
  ASSERT_TRUE(import_text(doc, xfdf_of("<Text page=\"+1\" rect=\"0,0,1,1\"/><Popup page=\"0\" rect=\"0,0,1,1\"/>")));
  EXPECT_TRUE(on_page(doc, 0).empty());
  ASSERT_EQ(on_page(doc, 1).size(), 1u);
  EXPECT_EQ(on_page(doc, 1)[0].name("Subtype"), std::optional<std::string_view>("Text"));
}

TEST(XfdfCommentImport, ImportingTwiceReplacesEachNamedCommentInPlace) {
  auto doc = blank();
  const std::string file = xfdf_of(
      "<text page=\"0\" rect=\"0,0,10,10\" name=\"n1\"><contents>one</contents>"
      "<popup rect=\"10,10,100,100\" open=\"yes\"/></text><square page=\"0\" rect=\"0,0,5,5\"/>");
  ASSERT_TRUE(import_text(doc, file));
  const auto first = doc.dict(Object(page_refs(doc)[0]))->get("Annots")->as_array()->front().as_ref();
  ASSERT_TRUE(import_text(doc, file));
  const auto list = *doc.dict(Object(page_refs(doc)[0]))->get("Annots")->as_array();
  std::vector<std::string> kinds;
  for (const auto& e : list) kinds.emplace_back(*doc.dict(e)->name("Subtype"));
  // The square has no name, so it arrives twice; the note and its popup once.
  EXPECT_EQ(kinds, (std::vector<std::string>{"Square", "Text", "Popup", "Square"}));
  EXPECT_EQ(list[1].as_ref(), first);
  const auto popup = doc.dict(list[2]);
  EXPECT_EQ(popup->reference("Parent"), first);
  EXPECT_EQ(popup->get("Open")->as_bool(), std::optional<bool>(true));
}

TEST(XfdfCommentImport, LockedAndRedactionNamesakesStay) {
  auto doc = xfdf_fixture::open(folium_testing::write_pdf({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /Annots [4 0 R 5 0 R] >>",
      "<< /Type /Annot /Subtype /Text /Rect [0 0 1 1] /NM (a) /F 128 >>",
      "<< /Type /Annot /Subtype /Redact /Rect [0 0 1 1] /NM (b) >>",
  }));
  ASSERT_TRUE(import_text(doc, xfdf_of("<text page=\"0\" rect=\"0,0,2,2\" name=\"a\"/>"
                                       "<redact page=\"0\" rect=\"0,0,2,2\" name=\"b\" flags=\"hidden,print,noview\"/>")));
  const auto list = on_page(doc, 0);
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(folium_xfdf::text_of(doc, list[0]), std::optional<std::string>("a"));
  EXPECT_FALSE(list[2].contains("NM"));
  EXPECT_FALSE(list[3].contains("NM"));
  EXPECT_EQ(list[3].integer("F"), std::optional<std::int64_t>(4)) << "an imported redaction mark shows";
}

TEST(XfdfCommentImport, RepliesLinkByName) {
  auto doc = xfdf_fixture::open(folium_testing::write_pdf({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /Annots 4 0 R >>",
      "[5 0 R]",
      "<< /Type /Annot /Subtype /Text /Rect [0 0 1 1] /NM (old) >>",
  }));
  ASSERT_TRUE(import_text(doc, xfdf_of("<text page=\"0\" rect=\"0,0,1,1\" name=\"r\" inreplyto=\"p\"/>"
                                       "<text page=\"0\" rect=\"0,0,1,1\" name=\"p\"/>"
                                       "<text page=\"0\" rect=\"0,0,1,1\" name=\"s\" inreplyto=\"s\"/>"
                                       "<text page=\"0\" rect=\"0,0,1,1\" name=\"o\" inreplyto=\"old\"/>"
                                       "<text page=\"0\" rect=\"0,0,1,1\" name=\"q\" inreplyto=\"nobody\">"
                                       "<popup rect=\"1,2,3\"/></text>")));
  const auto page = doc.dict(Object(page_refs(doc)[0]));
  const auto* list = page->get("Annots")->as_array();
  ASSERT_NE(list, nullptr) << "the list is held directly now";
  ASSERT_EQ(list->size(), 6u) << "no popup from a rect of three numbers";
  const auto d = [&](std::size_t i) { return *doc.dict((*list)[i]); };
  EXPECT_EQ(d(1).reference("IRT"), (*list)[2].as_ref()) << "a reply before its parent";
  EXPECT_FALSE(d(3).contains("IRT")) << "a reply to itself";
  EXPECT_EQ(d(4).reference("IRT"), (ObjRef{5, 0})) << "a reply to a comment of the document";
  EXPECT_FALSE(d(5).contains("IRT"));
  EXPECT_FALSE(d(5).contains("Popup"));
}

TEST(XfdfCommentImport, CommentsComeBeforeFieldsAndBothCount) {
  auto doc = xfdf_fixture::open(xfdf_fixture::form());
  const auto r = import_text(doc, "<xfdf><annots><text page=\"0\" rect=\"1,1,2,2\"><contents>note</contents></text>"
                                  "</annots><fields><field name=\"Name\"><value>Bo</value></field></fields></xfdf>");
  ASSERT_TRUE(r) << r.error().message();
  EXPECT_EQ(r->annotations, 1u);
  EXPECT_EQ(r->fields, 1u);
  EXPECT_EQ(xfdf_fixture::value_of(doc, "Name"), std::vector<std::string>{"Bo"});
}

// ---- Placing comments from FDF ----

std::string fdf_with(const std::vector<std::string>& annots, const std::vector<std::string>& extra = {}) {
  std::vector<std::string> objects{"<< /FDF << /Annots [" + [&] {
    std::string refs;
    for (std::size_t i = 0; i < annots.size(); ++i) refs += std::to_string(i + 2) + " 0 R ";
    return refs;
  }() + "] >> >>"};
  objects.insert(objects.end(), annots.begin(), annots.end());
  objects.insert(objects.end(), extra.begin(), extra.end());
  auto text = folium_testing::write_pdf(objects);
  return "%FDF-1.2" + text.substr(8);
}

TEST(FdfCommentImport, PagesKindsAndReplies) {
  auto doc = blank();
  const auto r = import_text(
      doc, fdf_with({"<< /Subtype /Text /Rect [0 0 1 1] /Page 1.0 /NM (a) >>",
                     "<< /Subtype /Text /Rect [0 0 1 1] /Page 1.5 >>",
                     "<< /Subtype /Popup /Rect [0 0 1 1] /Page 0 >>",
                     "<< /Subtype /Link /Rect [0 0 1 1] /Page 0 /NM (lk) >>",
                     "<< /Subtype /Text /Rect [0 0 1 1] /Page 0 /IRT 2 0 R >>",
                     "<< /Subtype /Text /Rect [0 0 1 1] /Page 0 /IRT 5 0 R >>",
                     "<< /Subtype /Text /Rect [0 0 1 1] /Page 2 >>",
                     "<< /Subtype /Text /Rect [0 0 1 1] /Page -1 >>"}));
  ASSERT_TRUE(r) << r.error().message();
  EXPECT_EQ(r->annotations, 3u);
  ASSERT_EQ(on_page(doc, 1).size(), 1u);
  const auto first = on_page(doc, 0);
  ASSERT_EQ(first.size(), 2u);
  const auto parent = doc.dict(Object(page_refs(doc)[1]))->get("Annots")->as_array()->front().as_ref();
  EXPECT_EQ(first[0].reference("IRT"), parent);
  EXPECT_FALSE(first[1].contains("IRT")) << "its parent, a link, was not imported";
  EXPECT_FALSE(first[0].contains("Page"));
  EXPECT_EQ(first[0].reference("P"), page_refs(doc)[0]);
}

TEST(FdfCommentImport, ActionsAndOptionalContentStayBehind) {
  auto doc = blank(1);
  ASSERT_TRUE(import_text(
      doc, fdf_with({"<< /Subtype /Text /Rect [0 0 1 1] /Page 0 /Contents (hi) /A << /S /JavaScript /JS (app.alert\\(1\\)) >> "
                     "/AA << /E << /S /Launch /F (x.exe) >> >> /OC 3 0 R /AP << /N 4 0 R >> >>"},
                    {"<< /Type /OCG /Name (layer) >>", "<< /Length 1 >>\nstream\nx\nendstream"})));
  const auto list = on_page(doc, 0);
  ASSERT_EQ(list.size(), 1u);
  for (const char* key : {"A", "AA", "OC"}) EXPECT_FALSE(list[0].contains(key)) << key;
  EXPECT_TRUE(list[0].contains("AP")) << "a new appearance is drawn";
  if (!folium_testing::have_tool("qpdf")) GTEST_SKIP() << "qpdf is not installed";
  const auto j = judged(doc);
  const auto& note = j.value(j.annots(0)[0]);
  EXPECT_EQ(note["/Contents"], "u:hi");
  EXPECT_FALSE(note.contains("/A"));
}

// ---- Hostile files ----

TEST(HostileComments, ManyCommentsStopAtTheLimit) {
  std::string annots;
  for (std::size_t i = 0; i < folium_xfdf::MAX_IMPORT_COMMENTS + 50; ++i)
    annots += "<text page=\"0\" rect=\"0,0,1,1\"/>";
  auto doc = blank(1);
  const auto r = import_text(doc, xfdf_of(annots));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->annotations, folium_xfdf::MAX_IMPORT_COMMENTS);
}

TEST(HostileComments, SelfReferencesAndWideFanOutCopyWithinTheBudget) {
  // Each array names itself ten times: a copy of everything would never end.
  auto doc = blank(1);
  const auto r = import_text(doc, fdf_with({"<< /Subtype /Text /Rect [0 0 1 1] /Page 0 /X 3 0 R /IRT 99 0 R /Popup 77 0 R >>"},
                                           {"[3 0 R 3 0 R 3 0 R 3 0 R 3 0 R 3 0 R 3 0 R 3 0 R 3 0 R 3 0 R]"}));
  ASSERT_TRUE(r) << r.error().message();
  const auto list = on_page(doc, 0);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_FALSE(list[0].contains("IRT")) << "a reply to nothing";
  if (!folium_testing::have_tool("qpdf")) GTEST_SKIP() << "qpdf is not installed";
  (void)judged(doc);
}

TEST(HostileComments, EntriesThatCannotBeCommentsCostNoCopying) {
  // Fifty thousand listings of a link and of a note on a page the document lacks, each
  // holding a fan-out that copying would walk ten thousand objects deep.
  std::string refs;
  for (int i = 0; i < 25000; ++i) refs += "2 0 R 3 0 R ";
  const auto text = folium_testing::write_pdf({
      "<< /FDF << /Annots [" + refs + "] >> >>",
      "<< /Subtype /Link /Rect [0 0 1 1] /Page 0 /X 4 0 R >>",
      "<< /Subtype /Text /Rect [0 0 1 1] /Page 7 /X 4 0 R >>",
      "[4 0 R 4 0 R 4 0 R 4 0 R 4 0 R 4 0 R 4 0 R 4 0 R 4 0 R 4 0 R]",
  });
  auto doc = blank(1);
  const auto r = import_text(doc, "%FDF-1.2" + text.substr(8));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind(), folium_xfdf::DataError::Kind::NothingMatches);
}

TEST(HostileComments, DeepNestingAndBadPagesAreRefused) {
  auto doc = blank(1);
  std::string deep = "<xfdf><annots><text page=\"0\" rect=\"0,0,1,1\">";
  for (int i = 0; i < 1100; ++i) deep += "<a>";
  for (int i = 0; i < 1100; ++i) deep += "</a>";
  deep += "</text></annots></xfdf>";
  const auto r = import_text(doc, deep);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind(), folium_xfdf::DataError::Kind::XmlTooDeep);
  EXPECT_TRUE(on_page(doc, 0).empty());

}

TEST(HostileComments, HugeNumbersStayFiniteInTheFile) {
  auto doc = blank(1);
  ASSERT_TRUE(import_text(doc, xfdf_of("<ink page=\"0\" rect=\"-1e308,0,1e308,1e308\" width=\"1e308\" "
                                       "coords=\"1e308,2,3,4\"><inklist><gesture>1e308,1e308;0,0</gesture></inklist>"
                                       "</ink><polygon page=\"0\" rect=\"0,0,1,1\"><vertices>1e308,1,2,-1e308</vertices>"
                                       "</polygon>")));
  if (!folium_testing::have_tool("qpdf")) GTEST_SKIP() << "qpdf is not installed";
  const auto j = judged(doc);
  const auto& ink = j.value(j.annots(0)[0]);
  EXPECT_EQ(ink["/Rect"], nlohmann::json::parse("[-1000000000, 0, 1000000000, 1000000000]"));
}

}  // namespace
