// Verification: each issue of the checks with its clause, page and whether conversion
// repairs it, the edge cases of each check, and the readers the checks share.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "tests/fixtures.hpp"
#include "folium/preflight/issues.hpp"
#include "folium/preflight/preflight.hpp"

namespace {

using folium_preflight::Issue;
using folium_preflight::Level;
using preflight_test::Fixture;
using preflight_test::metadata_stream;
using preflight_test::stream;
using preflight_test::xmp;

// One expected issue, held as plain values so a row can write it as a braced list. It leaves out
// the untranslated template and its argument, which a separate test covers; the message here is
// the finished English text.
struct Want {
  std::string clause;
  std::string message;
  // Counted from zero, while messages count from one: "Page 1 has additional actions" is expected
  // with page 0. Empty means the issue belongs to no page, as for metadata, colour, fonts and
  // actions, even where the object sits on a page.
  std::optional<std::size_t> page;
  // Whether conversion repairs the issue. It can differ under one clause and message: the missing
  // output intent is fixable when only rg is used, but not once k brings in CMYK.
  bool fixable;
  // EXPECT_EQ on vectors of Want needs this. Every field takes part, so a right message with the
  // wrong page or fixable flag still fails.
  friend bool operator==(const Want&, const Want&) = default;
};

// GoogleTest finds this by argument-dependent lookup and prints a failed comparison through it;
// without it a Want would show as raw bytes. It has to stay in the namespace of Want.
std::ostream& operator<<(std::ostream& out, const Want& w) {
  // The page is printed as stored, counted from zero, with "-" for none: 6.3.2 on the second page
  // ends in "page 1 fixable".
  return out << w.clause << " \"" << w.message << "\" page "
             << (w.page ? std::to_string(*w.page) : "-") << (w.fixable ? " fixable" : "");
}

// Reduces the issues to the compared fields and keeps their order and number. The tests therefore
// pin the order of the checks too, and an issue reported twice is a failure.
std::vector<Want> seen(const std::vector<Issue>& issues) {
  std::vector<Want> out;
  // The clause is converted explicitly to a std::string, so a Want owns its text and doesn't
  // depend on the issues after the call.
  for (const Issue& i : issues) out.push_back({std::string(i.clause), i.message, i.page, i.fixable});
  return out;
}

// Expected first wherever a fixture has no /Metadata. Rows that test something else go through
// declared_2b to keep it out of their lists.
const Want kNoXmp{"6.6.2.1", "The document has no XMP metadata", {}, true};

// A document that declares PDF/A-2b and has nothing else to report.
Fixture declared_2b(Fixture f) {
  // Objects 1 and 2 are the catalog and the page tree, the pages start at 3 and the fixture's
  // objects follow. With five pages and four objects the metadata becomes 3 + 5 + 4 = 12. This
  // must be worked out before the push_back, or the number would be one too high.
  const std::string number = std::to_string(3 + f.pages.size() + f.objects.size());
  // Appended last, so the object numbers that a row has written by hand, such as 4 0 R for its
  // first object, keep their meaning.
  f.objects.push_back(metadata_stream(xmp("2", "B")));
  // The leading space separates the entry from catalog text the row already gave, such as "/AF [4
  // 0 R]". A row that uses this helper must not write its own /Metadata.
  f.catalog += " /Metadata " + number + " 0 R";
  return f;
}

// A Square annotation with a normal appearance, so that only its flags are left to report. `page`
// is the object number of the page and not its index: in a five-page fixture, 4 is the second page
// and 7 the fifth. An empty `extra` leaves out /F, which counts as not set to print.
std::string square(const std::string& extra, int page) {
  // The appearance points at object 1, the catalog, because that object exists in each fixture;
  // the check asks for the entry and is satisfied with it. Flags come in through `extra`: /F 6 is
  // 4 (print) plus 2 (hidden), so it is still reported.
  return "<< /Type /Annot /Subtype /Square /Rect [0 0 10 10] /P " + std::to_string(page) +
         " 0 R /AP << /N 1 0 R >> " + extra + " >>";
}

// One case of the table: the document to build, the level to check it against and the complete
// list of issues in the order they are reported.
struct Row {
  // Shown with a failure, as all rows run in one test.
  std::string name;
  Fixture fixture;
  // The level checked against, which may differ from the one the metadata declares. A fixture from
  // declared_2b checked as A3b therefore has to expect the 6.6.4 issue as well.
  Level level;
  // The whole result and not a selection: an empty list says that the document passes, and an
  // extra issue fails the row.
  std::vector<Want> want;
};

// Builds the cases afresh on each call. Many come in pairs that mark where a check stops:
// /DeviceCMYK is reported under an RGB intent but not with a DefaultCMYK, and a Square without an
// appearance is reported but a Circle whose rectangle is empty is not. When changing a check, keep
// both sides of its pair.
std::vector<Row> rows() {
  // Only /N 3 makes this an RGB profile for the checks; the data is no real profile. The row whose
  // profile stream has no /N shows the other side: its components are unknown, and DeviceRGB is
  // then reported.
  const std::string rgb_profile = stream("/N 3", "profile");
  // A font dictionary without a descriptor, so nothing is embedded. It is reported only in a row
  // where a page's resources name it; the same font left unnamed gives no issue.
  const std::string helvetica = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";
  // Object numbers inside the rows are written by hand. A fixture that gives no pages still has
  // one, object 3, so its first entry in `objects` is 4. Each page added moves them: with five
  // pages the first annotation is 8. Inserting a page or an object into a row means renumbering
  // its references. Annotation flags are sums of bits: /F 260 is 256 (toggle no view) plus 4
  // (print), reported although the print bit is set.
  return {
      {"no metadata, even with an Info title",
       {.objects = {"<< /Title (T) >>"}, .trailer = "/Info 4 0 R"}, Level::A2b, {kNoXmp}},
      {"2b conformance in lower case passes 2b",
       {.objects = {metadata_stream(xmp("2", "b"))}, .catalog = "/Metadata 4 0 R"}, Level::A2b, {}},
      {"2b declared, checked against 3b",
       {.objects = {metadata_stream(xmp("2", "b"))}, .catalog = "/Metadata 4 0 R"},
       Level::A3b,
       {{"6.6.4", "The metadata doesn't identify the file as PDF/A-3b", {}, true}}},
      {"conformance A fails",
       {.objects = {metadata_stream(xmp("2", "A"))}, .catalog = "/Metadata 4 0 R"},
       Level::A2b,
       {{"6.6.4", "The metadata doesn't identify the file as PDF/A-2b", {}, true}}},
      {"title differing in case",
       {.objects = {metadata_stream(xmp("2", "B", "report")), "<< /Title (Report) >>"},
        .catalog = "/Metadata 4 0 R",
        .trailer = "/Info 5 0 R"},
       Level::A2b,
       {{"6.6.3", "The title in the metadata and the document information differ", {}, true}}},
      {"metadata without dc:title for an Info title",
       {.objects = {metadata_stream(xmp("2", "B")), "<< /Title (Report) >>"},
        .catalog = "/Metadata 4 0 R",
        .trailer = "/Info 5 0 R"},
       Level::A2b,
       {{"6.6.3", "The title in the metadata and the document information differ", {}, true}}},
      {"a title read trimmed on both sides",
       {.objects = {metadata_stream(xmp("2", "B", " Report ")), "<< /Title (Report  ) >>"},
        .catalog = "/Metadata 4 0 R",
        .trailer = "/Info 5 0 R"},
       Level::A2b, {}},
      {"Info entries without their XMP equivalents",
       {.objects = {metadata_stream(xmp("2", "B")),
                    "<< /Author (A) /Keywords (k) /Producer (P) /ModDate (D:20240102030405Z) >>"},
        .catalog = "/Metadata 4 0 R",
        .trailer = "/Info 5 0 R"},
       Level::A2b,
       {{"6.6.3", "The document information's Author and the metadata differ", {}, true},
        {"6.6.3", "The document information's Keywords and the metadata differ", {}, true},
        {"6.6.3", "The document information's Producer and the metadata differ", {}, true},
        {"6.6.3", "The document information's ModDate and the metadata differ", {}, true}}},
      {"dates in UTC written either way agree",
       {.objects = {metadata_stream("<rdf:Description xmp:ModifyDate=\"2024-01-02T03:04:05+00:00\" "
                                    "pdfaid:part=\"2\" pdfaid:conformance=\"B\"/>"),
                    "<< /ModDate (D:20240102030405Z) >>"},
        .catalog = "/Metadata 4 0 R",
        .trailer = "/Info 5 0 R"},
       Level::A2b, {}},
      {"schemas PDF/A doesn't predefine, described or not",
       {.objects = {metadata_stream(
            "<rdf:Description xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\" pdfaid:part=\"2\" "
            "pdfaid:conformance=\"B\" xmlns:inv=\"http://example.com/inv/\" xmlns:unused=\"http://example.com/u/\" "
            "xmlns:pdfuaid=\"http://www.aiim.org/pdfua/ns/id/\" xmlns:ok=\"http://example.com/ok/\">"
            "<inv:Number>1</inv:Number><pdfuaid:part>1</pdfuaid:part><ok:Id>2</ok:Id>"
            "<pdfaExtension:schemas><rdf:Bag><rdf:li><pdfaSchema:namespaceURI>http://example.com/ok/"
            "</pdfaSchema:namespaceURI></rdf:li></rdf:Bag></pdfaExtension:schemas></rdf:Description>")},
        .catalog = "/Metadata 4 0 R"},
       Level::A2b,
       {{"6.6.2.3.1", "The metadata uses the schema http://example.com/inv/ without an extension schema describing it", {}, false},
        {"6.6.2.3.1", "The metadata uses the schema http://www.aiim.org/pdfua/ns/id/ without an extension schema describing it", {}, false}}},
      {"a header without its binary comment", {.binary = false}, Level::A2b,
       {kNoXmp, {"6.1.2", "The file header isn't followed by a comment of binary bytes", {}, true}}},
      {"rg without an intent",
       declared_2b({.pages = {"/Contents 4 0 R"}, .objects = {stream("", "1 0 0 rg 0 0 5 5 re f")}}),
       Level::A2b,
       {{"6.2.3", "Device colour is used, but there is no PDF/A output intent", {}, true}}},
      {"k without an intent",
       declared_2b({.pages = {"/Contents 4 0 R"}, .objects = {stream("", "0 0 0 1 k")}}),
       Level::A2b,
       {{"6.2.3", "Device colour is used, but there is no PDF/A output intent", {}, false},
        {"6.2.4.3",
         "DeviceCMYK is used: it needs a CMYK output intent (not added automatically)", {}, false}}},
      {"k under an RGB intent",
       declared_2b({.pages = {"/Contents 4 0 R"},
                    .objects = {stream("", "0 0 0 1 k"), rgb_profile},
                    .catalog = "/OutputIntents [<< /S /GTS_PDFA1 /DestOutputProfile 5 0 R >>]"}),
       Level::A2b,
       {{"6.2.4.3", "DeviceCMYK is used, but the PDF/A output intent isn't a CMYK profile", {},
         false}}},
      {"k under an RGB intent with DefaultCMYK",
       declared_2b({.pages = {"/Contents 4 0 R /Resources << /ColorSpace << /DefaultCMYK /DeviceGray >> >>"},
                    .objects = {stream("", "0 0 0 1 k"), rgb_profile},
                    .catalog = "/OutputIntents [<< /S /GTS_PDFA1 /DestOutputProfile 5 0 R >>]"}),
       Level::A2b, {}},
      {"rg under a profile of unknown components",
       declared_2b({.pages = {"/Contents 4 0 R"},
                    .objects = {stream("", "1 0 0 RG"), stream("", "short")},
                    .catalog = "/OutputIntents [<< /S /GTS_PDFA1 /DestOutputProfile 5 0 R >>]"}),
       Level::A2b,
       {{"6.2.4.3", "DeviceRGB is used, but the PDF/A output intent isn't an RGB profile", {},
         false}}},
      {"a form XObject's content is scanned",
       declared_2b({.objects = {stream("/Type /XObject /Subtype /Form /BBox [0 0 1 1]", "1 0 0 rg")}}),
       Level::A2b,
       {{"6.2.3", "Device colour is used, but there is no PDF/A output intent", {}, true}}},
      {"font programs, profiles and metadata are not content",
       declared_2b({.pages = {"/Contents 4 0 R"},
                    .objects = {stream("", "BT ET"), stream("/Length1 9", "0 0 0 1 k K 1 0 0 rg"),
                                stream("/Subtype /Type1C", "1 k"), stream("/N 4", "k K g")}}),
       Level::A2b, {}},
      {"a colour space named in content",
       declared_2b({.pages = {"/Contents 4 0 R"}, .objects = {stream("", "/DeviceCMYK cs 1 1 1 1 scn")}}),
       Level::A2b,
       {{"6.2.3", "Device colour is used, but there is no PDF/A output intent", {}, false},
        {"6.2.4.3",
         "DeviceCMYK is used: it needs a CMYK output intent (not added automatically)", {}, false}}},
      {"twenty interpolated images give one issue",
       declared_2b({.objects = std::vector<std::string>(
                        20, stream("/Type /XObject /Subtype /Image /Width 1 /Height 1 "
                                   "/BitsPerComponent 8 /ColorSpace /DeviceGray /Interpolate true",
                                   "x"))}),
       Level::A2b,
       {{"6.2.3", "Device colour is used, but there is no PDF/A output intent", {}, true},
        {"6.2.8", "An image asks to be interpolated", {}, true}}},
      {"squares without print flags on pages 2 and 5",
       declared_2b({.pages = {"", "/Annots [8 0 R 9 0 R 10 0 R]", "", "", "/Annots [11 0 R]"},
                    .objects = {square("", 4), square("", 4), square("", 4), square("", 7)}}),
       Level::A2b,
       {{"6.3.2", "A Square annotation isn't set to print, or is hidden", 1, true},
        {"6.3.2", "A Square annotation isn't set to print, or is hidden", 4, true}}},
      {"flags and appearances",
       declared_2b({.pages = {"/Annots [4 0 R 5 0 R 6 0 R 7 0 R 8 0 R 9 0 R 10 0 R]"},
                    .objects = {"<< /Type /Annot /Subtype /Link /Rect [0 0 5 5] /F 4 >>",
                                "<< /Type /Annot /Subtype /Circle /Rect [10 10 10 10] /F 4 >>",
                                "<< /Type /Annot /Subtype /Square /Rect [10 10 20 20] /F 4 >>",
                                square("/F 6", 3), "<< /Type /Annot /Subtype /Popup /Rect [0 0 1 1] >>",
                                "<< /Type /Annot /Subtype /Ink /F 4.5 /AP << /N 1 0 R >> >>",
                                "<< /Type /Annot /Subtype /Text /F 4.0 /AP << /N 1 0 R >> /AA << >> >>"}}),
       Level::A2b,
       {{"6.3.3", "A Square annotation has no appearance stream", 0, false},
        {"6.3.2", "A Square annotation isn't set to print, or is hidden", 0, true},
        {"6.3.2", "A Ink annotation isn't set to print, or is hidden", 0, true},
        {"6.5.2", "A Text annotation has additional actions", 0, true}}},
      {"a print annotation that toggles its view",
       declared_2b({.pages = {"/Annots [4 0 R]"},
                    .objects = {"<< /Type /Annot /Subtype /Square /Rect [0 0 9 9] /F 260 /AP << /N 1 0 R >> >>"}}),
       Level::A2b, {{"6.3.2", "A Square annotation isn't set to print, or is hidden", 0, true}}},
      {"a movie reports only that it is forbidden",
       declared_2b({.pages = {"/Annots [4 0 R]"},
                    .objects = {"<< /Type /Annot /Subtype /Movie /Rect [0 0 5 5] /AA << >> >>"}}),
       Level::A2b, {{"6.3.1", "Movie annotations aren't allowed", 0, true}}},
      {"an S JavaScript with P and K is a structure element",
       declared_2b({.objects = {"<< /S /JavaScript /P 1 0 R /K 0 >>",
                                "<< /Type /Action /S /JavaScript /P 1 0 R /K 0 >>",
                                "<< /S /Launch /F (x) >>"}}),
       Level::A2b,
       {{"6.5.1", "A JavaScript action isn't allowed", {}, true},
        {"6.5.1", "A Launch action isn't allowed", {}, true}}},
      {"fonts the pages use",
       declared_2b({.pages = {"/Resources << /Font << /A 4 0 R /B 5 0 R /C 8 0 R /D 9 0 R >> >>"},
                    .objects = {helvetica,
                                "<< /Type /Font /Subtype /Type0 /BaseFont /CID /DescendantFonts [6 0 R] >>",
                                "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /CID /FontDescriptor 7 0 R >>",
                                "<< /Type /FontDescriptor /FontFile2 1 0 R >>",
                                "<< /Type /Font /Subtype /Type3 >>", "<< /Type /Font /Subtype /TrueType >>"}}),
       Level::A2b,
       {{"6.2.11.4", "The font Helvetica isn't embedded", {}, false},
        {"6.2.11.4", "A font isn't embedded", {}, false}}},
      {"embedded file with its relationship, for 3b",
       declared_2b({.objects = {"<< /Type /Filespec /F (a.xml) /UF (a.xml) /EF << /F 5 0 R >> /AFRelationship /Data >>",
                                stream("/Type /EmbeddedFile /Subtype /text#2Fxml /Params << /ModDate (D:2024) >>", "<a/>")},
                    .catalog = "/AF [4 0 R]"}),
       Level::A3b,
       {{"6.6.4", "The metadata doesn't identify the file as PDF/A-3b", {}, true}}},
      {"an incomplete attachment for 3b",
       {.objects = {metadata_stream(xmp("3", "B")), "<< /Type /Filespec /EF << /F 6 0 R >> >>",
                    stream("/Type /EmbeddedFile", "x")},
        .catalog = "/Metadata 4 0 R"},
       Level::A3b,
       {{"6.8", "An embedded file has no AFRelationship", {}, true},
        {"6.8", "An embedded file's specification lacks its file names (/F and /UF)", {}, true},
        {"6.8", "An embedded file has no MIME type", {}, false},
        {"6.8", "An embedded file has no modification date", {}, false},
        {"6.8", "An embedded file isn't among the document's associated files (/AF)", {}, true}}},
      {"embedded file with its relationship, for 2b",
       declared_2b({.objects = {"<< /Type /Filespec /EF << >> /AFRelationship /Data >>"}}),
       Level::A2b,
       {{"6.8", "Embedded files must be PDF/A files themselves (use PDF/A-3 for others)", {}, false}}},
      {"embedded file without relationship, for 3b",
       {.objects = {metadata_stream(xmp("3", "B")), "<< /Type /Filespec /F (a) /UF (a) /EF << >> >>"},
        .catalog = "/Metadata 4 0 R /AF [5 0 R]"},
       Level::A3b, {{"6.8", "An embedded file has no AFRelationship", {}, true}}},
      {"catalog and page actions",
       declared_2b({.pages = {"/AA << >>", "/AA << >>"},
                    .objects = {"<< /FT /Tx /AA << >> >>", "<< /FT /Btn /AA << >> >>"},
                    .catalog = "/AA << >> /Names << /JavaScript 1 0 R >> "
                               "/AcroForm << /NeedAppearances true >>"}),
       Level::A2b,
       {{"6.5.2", "The document has additional actions (/AA)", {}, true},
        {"6.5.1", "The document has document-level JavaScript", {}, true},
        {"6.4.1", "The form asks viewers to make appearances (NeedAppearances)", {}, true},
        {"6.5.2", "Page 1 has additional actions", 0, true},
        {"6.5.2", "Page 2 has additional actions", 1, true},
        {"6.5.2", "A form field has additional actions", {}, true}}},
      {"an annotation without /Type and /P is still one",
       declared_2b({.pages = {"/Annots [4 0 R]"},
                    .objects = {"<< /Subtype /Square /Rect [0 0 9 9] /AP << /N 1 0 R /D 1 0 R >> >>"}}),
       Level::A2b,
       {{"6.3.2", "A Square annotation isn't set to print, or is hidden", 0, true},
        {"6.3.3", "A Square annotation's appearance has more than the normal appearance", 0, true}}},
      {"a Launch action written inside a link",
       declared_2b({.pages = {"/Annots [4 0 R]"},
                    .objects = {"<< /Subtype /Link /Rect [0 0 9 9] /F 4 /A << /S /Launch /F (calc.exe) >> >>"}}),
       Level::A2b, {{"6.5.1", "A Launch action isn't allowed", {}, true}}},
      {"a font nothing names draws nothing",
       declared_2b({.objects = {"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"}}), Level::A2b, {}},
      {"a font written inside the resources",
       declared_2b({.pages = {"/Resources << /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >> >> >>"}}),
       Level::A2b, {{"6.2.11.4", "The font Times-Roman isn't embedded", {}, false}}},
      {"a font only the form's resources name draws nothing",
       declared_2b({.pages = {"/Resources << /Font << /F1 5 0 R >> >>"},
                    .objects = {"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
                                "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>"},
                    .catalog = "/AcroForm << /Fields [] /DR << /Font << /Helv 4 0 R /Cour 5 0 R >> >> >>"}),
       Level::A2b, {{"6.2.11.4", "The font Courier isn't embedded", {}, false}}},
      {"NeedAppearances false is no issue",
       declared_2b({.catalog = "/AcroForm << /NeedAppearances false >>"}), Level::A2b, {}},
      {"streams",
       declared_2b({.objects = {stream("/Type /X /Filter [/FlateDecode /LZWDecode]", ""),
                                stream("/Type /X /F (outside.bin)", ""),
                                stream("/Type /XObject /Subtype /PS", ""),
                                stream("/Type /XObject /Subtype /Image /OPI << >>", "")}}),
       Level::A2b,
       {{"6.1.7.2", "A stream uses LZW compression", {}, false},
        {"6.1.7.1", "A stream refers to an external file", {}, false},
        {"6.2.9", "PostScript XObjects aren't allowed", {}, false},
        {"6.2.8", "An image has alternates or OPI information", {}, true}}},
  };
}

// Runs the table through the whole of verify and not through single checks, so a new check that
// fires on an existing fixture shows up here.
TEST(Verify, ReportsEachCheckWithItsClauseAndPage) {
  for (const Row& row : rows()) {
    // Names the row in a failure; the line number is the same for the whole table.
    SCOPED_TRACE(row.name);
    const auto doc = preflight_test::open(row.fixture);
    // EXPECT and not ASSERT, so one failing row doesn't hide those after it.
    EXPECT_EQ(seen(folium_preflight::verify(doc, row.level)), row.want);
  }
}

// Kept out of the table because the document has to be changed after it is opened, which a Fixture
// can't express.
TEST(Verify, EncryptionIsReportedAfterTheMetadata) {
  auto doc = preflight_test::open({});
  // Set on the opened document, so the fixture itself is read as a plain file. An empty dictionary
  // is enough, as the check looks for the entry and needs no working encryption.
  doc.trailer.set("Encrypt", folium_cos::object::Dict{});
  // The default fixture has no metadata, so kNoXmp comes first and the encryption second. The
  // parentheses keep the commas of the braced list from splitting the macro's arguments.
  EXPECT_EQ(seen(folium_preflight::verify(doc, Level::A2b)),
            (std::vector<Want>{kNoXmp, {"6.1.3", "The document is encrypted", {}, true}}));
}

// Covers the parts of an Issue that Want leaves out: the template, its argument and the message
// made from them in another language.
TEST(Verify, IssuesAreSaidThroughTheTranslation) {
  const auto doc = preflight_test::open({.pages = {"/Resources << /Font << /F 4 0 R >> >>"},
                                         .objects = {"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"}});
  const auto issues = folium_preflight::verify(doc, Level::A2b);
  // ASSERT, because the lines below index both issues. The first is the missing metadata, the
  // second the font that the page's resources name as object 4.
  ASSERT_EQ(issues.size(), 2u);
  const Issue& font = issues[1];
  // The template keeps its placeholder and the font's name stays apart from it. A translation is
  // looked up by this text, so a message with the name already filled in would never match.
  EXPECT_EQ(font.template_text, "The font {} isn't embedded");
  EXPECT_EQ(font.arg, "Helvetica");
  // The translator gets the template and returns another; the argument is filled in afterwards,
  // which puts Helvetica where the translated sentence has its {}. This one ignores its input and
  // returns a literal, so the returned view stays valid.
  EXPECT_EQ(font.said([](std::string_view) -> std::string_view { return "A fonte {} não está embutida"; }),
            "A fonte Helvetica não está embutida");
  // A template without a placeholder is said as it stands.
  EXPECT_EQ(issues[0].said(folium_feature::english), "The document has no XMP metadata");
  const auto& templates = folium_preflight::kIssueTemplates;
  // The issue must agree with its row in the table on text, clause and fixable, so that what
  // verify reports can't drift away from what the table lists.
  EXPECT_TRUE(std::ranges::any_of(templates, [&](const auto& row) {
    return row.text == font.template_text && row.clause == font.clause && !row.fixable;
  }));
}

// Calls the readers directly, on entries that are present, dangling or absent, and expects plain
// values back in each case.
TEST(Verify, SharedReadersAreLenient) {
  // Object 99 doesn't exist in this file; the reference is there to be dangling.
  auto doc = preflight_test::open({.objects = {metadata_stream(xmp("2", "B"))},
                                   .catalog = "/Metadata 4 0 R /OpenAction 99 0 R"});
  EXPECT_TRUE(folium_preflight::catalog(doc).contains("Metadata"));
  EXPECT_NE(folium_preflight::metadata(doc)->find("<pdfaid:part>2"), std::string::npos);
  // The catalog, the page tree, the one default page and the metadata stream. The dangling 99
  // isn't counted.
  EXPECT_EQ(folium_preflight::objects(doc).size(), 4u);
  // The list runs by object number, so index 3 holds object 4 with generation 0.
  EXPECT_EQ(folium_preflight::objects(doc)[3].first, (folium_cos::object::ObjRef{4, 0}));
  // The lookup below is dereferenced without a check, which holds because the fixture's catalog
  // has an /OpenAction.
  const auto root = folium_preflight::catalog(doc);
  EXPECT_TRUE(folium_preflight::forbidden(doc, *root.get("OpenAction")));  // a missing object reads as null
  // An open action may also be a destination, which PDF writes as an array, so an array isn't
  // taken for an action.
  EXPECT_FALSE(folium_preflight::forbidden(doc, folium_cos::object::Array{}));
  // Without any /OutputIntents the answer is the default value, not an error.
  EXPECT_EQ(folium_preflight::pdfa_intent_profile(doc), folium_preflight::IntentProfile{});
  // This replaces the catalog for the rest of the test, so the checks that need the real one must
  // come before it.
  doc.trailer.set("Root", folium_cos::object::Dict{});
  EXPECT_TRUE(folium_preflight::catalog(doc).empty());
  // With an empty catalog there is no /Metadata to follow, and the reader gives nothing where it
  // gave the packet's text above.
  EXPECT_EQ(folium_preflight::metadata(doc), std::nullopt);
}

}  // namespace
