// Conversion: each repair with its change line, what it leaves alone, the refusals, and the
// declared standards; a converted file passes qpdf's check.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/fixtures.hpp"
#include "folium/cos/writer.hpp"
#include "folium/preflight/icc.hpp"
#include "folium/preflight/preflight.hpp"
#include "folium/preflight/xmp.hpp"
#include "folium/testing/tools.hpp"

namespace {

using folium_cos::object::Object;
using folium_preflight::Level;
using preflight_test::Fixture;
using preflight_test::metadata_stream;
using preflight_test::stream;
using preflight_test::xmp;

// Runs the converter on small in-memory documents and checks the reported changes, the remaining
// issues and the resulting objects. The table test compares verification before and after
// conversion, and the later tests look at single objects, a repeated conversion, refusals and a
// saved file. The last test covers reading the declared standards back from metadata and output
// intents. Documents come from the shared fixtures, where object 1 is the catalog, 2 the page tree
// and 3 the first page, so object numbers in the expectations follow from the order of the
// fixture's entries.
std::vector<std::string> clauses(const std::vector<folium_preflight::Issue>& issues) {
  std::vector<std::string> out;
  for (const auto& i : issues) out.emplace_back(i.clause);
  return out;
}

// The static empty array gives the function something to refer to when the catalog has no
// OutputIntents array, so callers can ask for the size without a separate test.
const folium_cos::object::Array& intents(const folium_cos::document::Document& doc) {
  static folium_cos::object::Array none;
  const auto root = doc.get(doc.root()->num);
  const Object* entry = root->as_dict()->get("OutputIntents");
  return entry && entry->as_array() ? *entry->as_array() : none;
}

// Each row gives a document, a level, the exact change lines in order and the clauses still
// failing. A row with remaining clauses still lists changes, although the document itself must
// then stay untouched.
TEST(Convert, RepairsAndSaysWhatItChanged) {
  struct Row {
    std::string name;
    Fixture fixture;
    Level level;
    std::vector<std::string> changes;
    std::vector<std::string> remaining;
  };
  const std::string identified2 = "Identified the file as PDF/A-2b in its XMP metadata";
  const std::string intent = "Added an sRGB output intent";
  // In the annotation flags row, F 2 (hidden) and F 36 (32 no-view plus 4 print) are the two
  // removed annotations. F 5 (1 invisible plus 4 print) and the link without F are the two set to
  // print and show. The popup also has F 2 but is left alone, so it appears in neither count. With
  // one page in the fixture, the annotations are objects 4 to 8.
  const std::vector<Row> rows{
      {"an RGB page", {.pages = {"/Contents 4 0 R"}, .objects = {stream("", "0.5 g 1 0 0 rg")}},
       Level::A2b, {intent, identified2}, {}},
      {"CMYK content gets no intent",
       {.pages = {"/Contents 4 0 R"}, .objects = {stream("", "0 0 0 1 k")}},
       Level::A2b, {identified2}, {"6.2.3", "6.2.4.3"}},
      {"catalog actions, JavaScript and the open action",
       {.objects = {"<< /S /JavaScript /JS (x) >>", "<< /JavaScript 1 0 R /Dests 2 0 R >>"},
        .catalog = "/AA << >> /OpenAction 4 0 R /Names 5 0 R /AcroForm << /NeedAppearances false >>"},
       Level::A2b,
       {"Removed the document's additional actions", "Removed the open action",
        "Removed document-level JavaScript", "Cleared NeedAppearances", intent, identified2,
        "1: removed forbidden or additional actions"},
       {}},
      {"a destination as open action stays",
       {.catalog = "/OpenAction [3 0 R /Fit]"}, Level::A2b, {intent, identified2}, {}},
      {"annotation flags",
       {.pages = {"/Annots [4 0 R 5 0 R 6 0 R 7 0 R 8 0 R]"},
        .objects = {"<< /Type /Annot /Subtype /Square /F 2 /AP << /N 1 0 R >> >>",
                    "<< /Type /Annot /Subtype /Square /F 36 /AP << /N 1 0 R >> >>",
                    "<< /Type /Annot /Subtype /Square /F 5 /AP << /N 1 0 R >> >>",
                    "<< /Type /Annot /Subtype /Popup /F 2 >>",
                    "<< /Type /Annot /Subtype /Link /A 99 0 R >>"}},
       Level::A2b, {intent, identified2, "1: removed forbidden or additional actions",
                    "2: set annotations to print and show", "2: removed hidden annotations"},
       {}},
      {"page actions, multimedia and images",
       {.pages = {"/AA << >> /Annots [4 0 R]"},
        .objects = {"<< /Type /Annot /Subtype /Screen /Rect [0 0 1 1] >>",
                    stream("/Type /XObject /Subtype /Image /Interpolate true /Alternates []", ""),
                    stream("/Type /XObject /Subtype /Image /Interpolate false", "")}},
       Level::A2b,
       {intent, identified2, "1: removed forbidden or additional actions",
        "1: cleared image interpolation and alternates", "1: removed multimedia annotations"},
       {}},
      {"embedded files for 3b",
       {.objects = {"<< /Type /Filespec /F (data.xml) /EF << /F 5 0 R >> >>",
                    stream("/Type /EmbeddedFile /Params << /ModDate (D:20240101000000Z) >>", "<a/>")}},
       Level::A3b,
       {intent, "Identified the file as PDF/A-3b in its XMP metadata",
        "2: completed embedded files' relationship, names and type"},
       {}},
      {"an embedded file without a date for 3b",
       {.objects = {"<< /Type /Filespec /F (data.xml) /EF << /F 5 0 R >> >>",
                    stream("/Type /EmbeddedFile", "<a/>")}},
       Level::A3b,
       {intent, "Identified the file as PDF/A-3b in its XMP metadata",
        "2: completed embedded files' relationship, names and type"},
       {"6.8"}},
      {"embedded files for 2b", {.objects = {"<< /Type /Filespec /EF << >> >>"}}, Level::A2b,
       {intent, identified2}, {"6.8"}},
      {"a font it cannot embed",
       {.pages = {"/Resources << /Font << /F 4 0 R >> >>"},
        .objects = {"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"}},
       Level::A2b, {intent, identified2}, {"6.2.11.4"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto doc = preflight_test::open(row.fixture);
    // Has to be taken before the conversion, since `convert` works on this same document; the
    // failing rows compare against it below.
    const auto before = folium_preflight::verify(doc, row.level);
    const auto report = folium_preflight::convert(doc, row.level);
    ASSERT_TRUE(report) << report.error().message();
    EXPECT_EQ(report->changes, row.changes);
    // Compares the clauses as an ordered list, so a repeated, extra or reordered issue fails the
    // row as well as a missing one.
    EXPECT_EQ(clauses(report->remaining), row.remaining);
    // Converted and declared, or left exactly as it was.
    EXPECT_EQ(report->converted(), row.remaining.empty());
    if (report->converted()) {
      EXPECT_TRUE(folium_preflight::verify(doc, row.level).empty());
      EXPECT_EQ(folium_preflight::declared(doc).pdfa->first, folium_preflight::level_part(row.level));
    } else {
      // The CMYK row reports the identification among its changes, yet the document must declare
      // no PDF/A and verify with the same issues as before, because two clauses remain.
      EXPECT_EQ(folium_preflight::verify(doc, row.level), before);
      EXPECT_EQ(folium_preflight::declared(doc).pdfa, std::nullopt);
      // Comparing full writes with a freshly opened copy of the fixture catches changes that
      // neither `verify` nor `declared` would notice, such as a removed key or an added object.
      EXPECT_EQ(folium_cos::writer::write_full(doc, {}), folium_cos::writer::write_full(preflight_test::open(row.fixture), {}));
    }
  }
}

// The fixture writes objects 1 to 9: catalog, page tree, page, four annotations, a Launch action
// and a dictionary with /S /Hide. The checks below go through them by number.
TEST(Convert, ObjectsAfterConversion) {
  auto doc = preflight_test::open(
      {.pages = {"/Annots [4 0 R 5 0 R 6 0 R 7 0 R]"},
       .objects = {"<< /Type /Annot /Subtype /Square /F 1 /AP << /N 1 0 R >> >>",
                   "<< /Type /Annot /Subtype /Popup /F 2 >>",
                   "<< /Type /Annot /Subtype /Link /A 99 0 R >>",
                   "<< /Type /Annot /Subtype /Movie >>", "<< /Type /Action /S /Launch >>",
                   "<< /S /Hide /P 1 0 R /K 0 >>"},
       .catalog = "/AcroForm 10 0 R /OutputIntents [<< /S /GTS_PDFX /OutputConditionIdentifier (X) >>]"});
  doc.add(Object(folium_cos::object::Dict{}));  // object 10: the form
  // The catalog already refers to 10 0 R, one past the fixture's last object, so the form has to
  // be put there before converting. An AcroForm that is not a dictionary makes the conversion
  // refuse, as a later test shows.
  doc.set(10, 0, folium_cos::object::Dict{});
  ASSERT_TRUE(folium_preflight::convert(doc, Level::A2b));
  // Flag 1 (invisible) is cleared and flag 4 (print) set, which turns 1 into 4.
  EXPECT_EQ(doc.get(4)->as_dict()->integer("F"), 4);
  // A popup keeps its flags, even the hidden one.
  EXPECT_EQ(doc.get(5)->as_dict()->integer("F"), 2);
  EXPECT_EQ(doc.get(6)->as_dict()->integer("F"), 4);
  // The action pointed to object 99, which the fixture does not contain; the key must go even so.
  EXPECT_FALSE(doc.get(6)->as_dict()->contains("A"));
  EXPECT_TRUE(doc.get(7)->is_null());  // the movie leaves the page and the file
  EXPECT_EQ(doc.get(3)->as_dict()->get("Annots")->as_array()->size(), 3u);
  // No other object refers to this Launch action, so a cleanup that only followed references from
  // the page or the catalog would miss it.
  EXPECT_TRUE(doc.get(8)->is_null());
  // Its /S value is also the name of an action type, but it carries /P and /K and no /Type
  // /Action. Judging by /S alone would delete part of a structure tree.
  EXPECT_TRUE(doc.get(9)->as_dict());  // a structure element, not an action
  // The intent that was there first stays at index 0 and the sRGB one is appended, so existing
  // output conditions survive the conversion.
  ASSERT_EQ(intents(doc).size(), 2u);
  EXPECT_EQ(intents(doc)[0].as_dict()->name("S"), "GTS_PDFX");
  const auto& added = *intents(doc)[1].as_dict();
  std::vector<std::string> keys;
  for (const auto& [key, value] : added) keys.push_back(key);
  // The expected keys are not in alphabetical order, so this also fixes the order in which the
  // dictionary gives its entries.
  EXPECT_EQ(keys, (std::vector<std::string>{"Type", "S", "OutputConditionIdentifier", "Info",
                                            "DestOutputProfile"}));
  const auto profile = doc.get(added.reference("DestOutputProfile")->num);
  // N is the number of colour components in the profile, 3 for RGB.
  EXPECT_EQ(profile->as_stream()->dict.integer("N"), 3);
  const auto decoded = profile->as_stream()->decoded();
  ASSERT_TRUE(decoded);
  EXPECT_EQ(std::string(decoded->begin(), decoded->end()), folium_preflight::icc::srgb());
  EXPECT_EQ(folium_preflight::pdfa_intent_profile(doc).components, 3u);
  EXPECT_EQ(folium_preflight::declared(doc).output_conditions,
            (std::vector<std::string>{"X", "sRGB IEC61966-2.1"}));
}

// The second run asks for a different level, so the part has to change from 2 to 3 while the
// intent from the first run still serves. A second intent would show up both as an extra change
// line and in the array size.
TEST(Convert, SecondConversionCorrectsTheMetadataButAddsNoSecondIntent) {
  auto doc = preflight_test::open({.pages = {"/Contents 4 0 R"}, .objects = {stream("", "1 0 0 rg")}});
  ASSERT_TRUE(folium_preflight::convert(doc, Level::A2b));
  const auto first = doc.get(doc.root()->num)->as_dict()->reference("Metadata");
  const auto second_report = folium_preflight::convert(doc, Level::A3b);
  ASSERT_TRUE(second_report);
  EXPECT_EQ(second_report->changes,
            (std::vector<std::string>{"Identified the file as PDF/A-3b in its XMP metadata"}));
  const auto second = doc.get(doc.root()->num)->as_dict()->reference("Metadata");
  EXPECT_EQ(first, second);  // the packet is corrected where it is
  EXPECT_EQ(intents(doc).size(), 1u);
  EXPECT_EQ(folium_preflight::declared(doc).pdfa, (std::pair<std::uint8_t, std::string>{3, "B"}));
}

TEST(Convert, RefusesWithTheObjectLayersError) {
  auto no_root = preflight_test::open({});
  // Encrypt serves as a marker: the missing Root makes the conversion fail, and the entry must
  // still be in the trailer afterwards.
  no_root.trailer.set("Encrypt", folium_cos::object::Dict{});
  no_root.trailer.remove("Root");
  const auto refused = folium_preflight::convert(no_root, Level::A2b);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind(), folium_preflight::PreflightError::Kind::Cos);
  EXPECT_EQ(refused.error().message(), "syntax error at byte 0: no catalog");
  EXPECT_TRUE(no_root.trailer.contains("Encrypt"));  // a refusal changes nothing

  // Object 4 is the array, the first extra object after the single default page, hence the number
  // in the expected message.
  auto bad_form = preflight_test::open({.objects = {"[1 2]"}, .catalog = "/AcroForm 4 0 R"});
  EXPECT_EQ(folium_preflight::convert(bad_form, Level::A2b).error().message(),
            "object 4 0 R is not a dictionary");
  auto bad_page = preflight_test::open({});
  bad_page.set(3, 0, folium_cos::object::Array{});
  EXPECT_TRUE(folium_preflight::convert(bad_page, Level::A2b));  // no longer listed as a page
}

TEST(Convert, ConvertedFilePassesQpdfCheck) {
  if (!folium_testing::have_tool("qpdf")) GTEST_SKIP() << "qpdf is not installed";
  // The title holds an ampersand so that it must be escaped on the way into the packet and
  // unescaped on the way out. Object 4 is the page content, which makes the Info dictionary object
  // 5.
  auto doc = preflight_test::open({.pages = {"/Contents 4 0 R /AA << >>"},
                                   .objects = {stream("", "1 0 0 rg 0 0 9 9 re f"), "<< /Title (Q&A) >>"},
                                   .trailer = "/Info 5 0 R"});
  ASSERT_TRUE(folium_preflight::convert(doc, Level::A2b));
  const std::string saved = folium_testing::saved(doc);
  const auto path = std::filesystem::temp_directory_path() / "preflight_converted.pdf";
  folium_testing::write_file(path, saved);
  const auto check = folium_testing::run_tool({"qpdf", "--check", path.string()});
  // An EXPECT rather than an ASSERT lets the test go on after a failure, so the temporary file is
  // still removed.
  EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
  std::filesystem::remove(path);
  // Reopens from the saved text in memory, not from the file just removed, and so checks what was
  // written rather than the document that was converted.
  auto reopened = folium_testing::open_text(saved);
  EXPECT_TRUE(folium_preflight::verify(reopened, Level::A2b).empty());
  EXPECT_EQ(folium_preflight::xmp::value(*folium_preflight::metadata(reopened), "dc:title"), "Q&A");
}

TEST(Declared, ReadsTheIdentificationAndTheOutputConditions) {
  struct Row {
    std::string packet;
    std::optional<std::pair<std::uint8_t, std::string>> pdfa;
    std::optional<std::uint8_t> pdfua;
  };
  // The conformance letter is read without regard to case and given back as a capital, and it may
  // be missing. The part may have a plus sign but needs digits and must fit in eight bits: "+2"
  // gives 2, while "x", "+" and 256 give no PDF/A at all, even with a conformance of B beside
  // them.
  const std::vector<Row> rows{
      {xmp("3", "a"), std::pair<std::uint8_t, std::string>{3, "A"}, std::nullopt},
      {xmp("+2", ""), std::pair<std::uint8_t, std::string>{2, ""}, std::nullopt},
      {xmp("x", "B"), std::nullopt, std::nullopt},
      {xmp("256", "B"), std::nullopt, std::nullopt},
      {xmp("+", "B"), std::nullopt, std::nullopt},
      {"<pdfuaid:part>1</pdfuaid:part>", std::nullopt, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.packet);
    const auto doc = preflight_test::open(
        {.objects = {metadata_stream(row.packet)},
         .catalog = "/Metadata 4 0 R /OutputIntents [<< /S /GTS_PDFA1 >> 5 0 R (x) "
                    "<< /OutputConditionIdentifier (FOGRA39) >>]"});
    const auto got = folium_preflight::declared(doc);
    EXPECT_EQ(got.pdfa, row.pdfa);
    EXPECT_EQ(got.pdfua, row.pdfua);
    // Four array entries give two conditions. The first dictionary has no identifier and counts as
    // an empty string; 5 0 R, which the fixture does not define, and the string (x) are passed
    // over.
    EXPECT_EQ(got.output_conditions, (std::vector<std::string>{"", "FOGRA39"}));
  }
  EXPECT_EQ(folium_preflight::declared(preflight_test::open({})), folium_preflight::Declared{});
}

}  // namespace
