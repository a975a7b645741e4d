// Laying a dynamic form out into its document: the form writer's page tree, AcroForm and
// report, the stored report read back, which documents count as dynamic, and the refusals.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "folium/cos/document.hpp"
#include "folium/cos/writer.hpp"
#include "folium/testing/tools.hpp"
#include "folium/testing/xfa_forms.hpp"
#include "folium/testing/ppm.hpp"
#include "folium/xfa/data.hpp"
#include "folium/xfa/overrides.hpp"
#include "folium/xfa/pdf.hpp"
#include "folium/xfa/xfa.hpp"
#include "picture_files.hpp"
#include "xfa_fixtures.hpp"

namespace {

using namespace xfa_fixtures;
using folium_xfa::Report;
namespace layout = folium_xfa::layout;

// The text must be a PDF that opens: the expectation only records a failure, and the dereference
// after it needs a document.
Document open_pdf(const std::string& pdf) {
  auto doc = Document::open(folium_cos::bytes::make_buffer(std::vector<std::uint8_t>(pdf.begin(), pdf.end())));
  EXPECT_TRUE(doc.has_value());
  return std::move(*doc);
}

// Returns a copy, so a dictionary taken before a write does not show that write; the tests fetch
// it again afterwards. Only the number of the reference is used, and it must name an object with a
// dictionary.
Dict object(const Document& doc, ObjRef ref) { return *doc.get(ref.num)->dict_view(); }

// Also a copy, so it has to be taken after the write whose result is checked.
Dict acro_of(const Document& doc) { return folium_xfa::script::acroform(doc)->dict; }

// A laid-out form of `pages` pages holding `fields` text widgets in all.
layout::Form form_of(std::size_t pages, std::size_t fields) {
  layout::Form f;
  f.pages.resize(pages);
  for (std::size_t i = 0; i < fields; ++i) {
    auto w = std::make_shared<layout::Widget>();
    w->name = "f" + std::to_string(i);
    w->som = "form1[0]." + w->name + "[0]";
    w->kind = layout::kinds::Text{};
    // Widgets are dealt out to the pages in turn: 17 fields on 2 pages put 9 on the first and 8 on
    // the second. With any fields at all there must be at least one page, or the remainder divides
    // by zero.
    f.pages[i % pages].items.push_back(layout::items::WidgetRef{w});
  }
  return f;
}

TEST(WriteForm, ReplacesThePagesAndAddsTheFieldsAndTheReport) {
  struct Case {
    std::size_t fields;
    // The three fields the document already has plus one for each widget: 2 gives 5 and 17 gives
    // 20.
    std::size_t field_entries;
  } cases[] = {{2, 5}, {17, 20}};
  for (const auto& c : cases) {
    folium_testing::XfaFormOptions o;
    // Three old pages against two laid-out ones, so a tree that kept or appended to the old pages
    // could not end with a count of 2.
    o.placeholder_pages = 3;
    Document doc = open_pdf(folium_testing::dynamic_xfa_pdf(o));
    // Three fields of the document's own, to stay first.
    (void)doc.update_dict(3, 0, [&](Dict& d) {
      // The three objects are added from left to right, so their numbers rise in the order of the
      // array.
      d.set("Fields", Array{doc.add(Dict{}), doc.add(Dict{}), doc.add(Dict{})});
      d.set("DA", PdfString{"/Helv 12 Tf 0 g", false});
    });
    const auto written = folium_xfa::pdf::write_form(doc, form_of(2, c.fields));
    ASSERT_TRUE(written.has_value()) << written.error().message();
    EXPECT_FALSE(doc.is_edited(1)) << "an indirect AcroForm and a valid page tree leave the "
                                      "catalog as it was";
    EXPECT_EQ(written->pages, 2u);
    EXPECT_EQ(written->fields, c.fields);
    const Dict tree = object(doc, ObjRef{2, 0});
    EXPECT_EQ(tree.integer("Count"), 2);
    ASSERT_EQ(tree.get("Kids")->as_array()->size(), 2u);
    for (const Object& kid : *tree.get("Kids")->as_array())
      EXPECT_GE(kid.as_ref()->num, 8u) << "only the new pages";
    const Dict acro = acro_of(doc);
    const Array& fields = *acro.get("Fields")->as_array();
    ASSERT_EQ(fields.size(), c.field_entries);
    // Entry 2 is the last of the document's own fields and entry 3 the first one written. New
    // objects take higher numbers, so the rise across this boundary shows that the old fields
    // still come first.
    EXPECT_LT(fields[2].as_ref()->num, fields[3].as_ref()->num);
    // The appearance string set above survives; the default, which the next test sees, is written
    // only where none exists.
    EXPECT_EQ(acro.get("DA")->as_string()->bytes, "/Helv 12 Tf 0 g");
    EXPECT_TRUE(acro.contains("XFA"));
    const Dict* fonts = acro.get("DR")->as_dict()->get("Font")->as_dict();
    EXPECT_EQ(fonts->size(), 13u);
    EXPECT_EQ(fonts->get("ZaDb")->as_dict()->name("BaseFont"), "ZapfDingbats");
    const Dict* report = acro.get("FLXfaLayout")->as_dict();
    EXPECT_EQ(report->integer("Pages"), 2);
    EXPECT_EQ(report->integer("Fields"), static_cast<std::int64_t>(c.fields));
    // The warnings array is stored even when there is nothing to warn about, so a reader of the
    // report finds the key here.
    EXPECT_TRUE(report->get("Warnings")->as_array()->empty());
  }
}

// The document is built by hand with an AcroForm directly inside the catalog, no page tree and no
// default appearance. The writer has to supply what is missing and keep the font resource that is
// already there.
TEST(WriteForm, MakesAPageTreeAndDefaultsWhereTheyLack) {
  Document doc;
  Dict helv;
  // This key marks the document's own Helv, so the last check can tell it from a default font
  // written over it.
  helv.set("Mine", true);
  Dict font;
  font.set("Helv", helv);
  Dict dr;
  dr.set("Font", font);
  Dict acro;
  acro.set("DR", dr);
  Dict cat;
  cat.set("Type", Object::name("Catalog"));
  cat.set("AcroForm", acro);
  const ObjRef root = doc.add(std::move(cat));
  doc.trailer.set("Root", root);
  const auto written = folium_xfa::pdf::write_form(doc, form_of(1, 1));
  ASSERT_TRUE(written.has_value());
  const Dict c = object(doc, root);
  // The page tree the writer makes is an object of its own, and the catalog gains a reference to
  // it.
  ASSERT_TRUE(c.reference("Pages").has_value());
  EXPECT_EQ(object(doc, *c.reference("Pages")).integer("Count"), 1);
  const Dict* a = c.get("AcroForm")->as_dict();
  // Size 0 in a default appearance asks for automatic font sizing, unlike the 12 that the first
  // test supplies.
  EXPECT_EQ(a->get("DA")->as_string()->bytes, "/Helv 0 Tf 0 g");
  EXPECT_TRUE(a->get("DR")->as_dict()->get("Font")->as_dict()->get("Helv")->as_dict()->contains(
      "Mine"));

  // A new document has no Root in its trailer, so the write fails at the catalog. No fields are
  // asked for, as the refusal does not depend on them.
  Document none;
  EXPECT_EQ(folium_xfa::pdf::write_form(none, form_of(1, 0)).error().message(),
            "the XFA template could not be read: the document has no catalog");
  // The same document now has a Root, but it leads to the number 3, which moves the failure on to
  // the next message.
  none.trailer.set("Root", none.add(Object(3)));
  EXPECT_EQ(folium_xfa::pdf::write_form(none, form_of(1, 0)).error().message(),
            "the XFA template could not be read: the catalog is not a dictionary");
}

// Two signature fields that differ only in name and in having a value are laid out again. The one
// with a value must keep it and become read-only, while the other is written without one.
TEST(WriteForm, KeepsTheSignedFieldsOfTheFormAsItStands) {
  Document doc = open_pdf(folium_testing::dynamic_xfa_pdf());
  const ObjRef sig_value = doc.add(Dict{});
  Dict ap;
  // Both fields share this appearance, so having one cannot be what decides which of them is kept.
  ap.set("N", doc.add(Dict{}));
  Dict signed_kid;
  signed_kid.set("T", PdfString::text("Sig1"));
  signed_kid.set("FT", Object::name("Sig"));
  signed_kid.set("V", sig_value);
  signed_kid.set("AP", ap);
  Dict unsigned_kid;
  unsigned_kid.set("T", PdfString::text("Sig2"));
  unsigned_kid.set("FT", Object::name("Sig"));
  unsigned_kid.set("AP", ap);
  Dict parent;
  parent.set("T", PdfString::text("Form"));
  // The names of parent and kid join with a period into Form.Sig1 and Form.Sig2, which are the
  // paths the widgets below carry.
  parent.set("Kids", Array{doc.add(signed_kid), doc.add(unsigned_kid)});
  (void)doc.update_dict(3, 0, [&](Dict& d) { d.set("Fields", Array{doc.add(parent)}); });
  layout::Form f = form_of(1, 0);
  for (const char* som : {"Form.Sig1", "Form.Sig2"}) {
    auto w = std::make_shared<layout::Widget>();
    w->som = som;
    w->kind = layout::kinds::Signature{};
    f.pages[0].items.push_back(layout::items::WidgetRef{w});
  }
  ASSERT_TRUE(folium_xfa::pdf::write_form(doc, f).has_value());
  const Array fields = *acro_of(doc).get("Fields")->as_array();
  // The old parent stays first and the two widgets follow in layout order, so index 1 is Sig1 and
  // index 2 is Sig2.
  ASSERT_EQ(fields.size(), 3u);
  const Dict kept = object(doc, *fields[1].as_ref());
  EXPECT_EQ(kept.reference("V"), sig_value);
  // Flag value 1 is the read-only bit of a form field. The original field had no flags, so the
  // write must have set it.
  EXPECT_EQ(kept.integer("Ff"), 1);
  EXPECT_FALSE(object(doc, *fields[2].as_ref()).contains("V"));
}

// The XObject the first page of the document shows as `name`.
std::optional<ObjRef> first_page_image(const Document& doc, const char* name) {
  // Object 2 is the page tree of the test documents. The first page must have XObject resources,
  // as each step down to them is dereferenced unchecked; only the name itself may be absent.
  const Dict tree = object(doc, ObjRef{2, 0});
  const Dict page = object(doc, *(*tree.get("Kids")->as_array())[0].as_ref());
  return page.get("Resources")->as_dict()->get("XObject")->as_dict()->reference(name);
}

// One form is written three times into one document. The second write must find the picture of the
// first by its stored digest, and the third must not, because the digest has been spoiled in
// between.
TEST(WriteForm, ReusesThePicturesOfAnEarlierLayout) {
  Document doc = open_pdf(folium_testing::dynamic_xfa_pdf());
  layout::Form f = form_of(1, 0);
  // The form keeps the same picture bytes for all three writes, so a different reference can only
  // come from what the document holds.
  f.pages[0].items.push_back(layout::items::Image{
      "image/jpeg",
      std::make_shared<const std::vector<std::uint8_t>>(picture_files::jpeg(8, 8, 3)), 0, 0, 10,
      10});
  ASSERT_TRUE(folium_xfa::pdf::write_form(doc, f).has_value());
  const auto first = first_page_image(doc, "Im0");
  ASSERT_TRUE(first.has_value());
  ASSERT_TRUE(folium_xfa::pdf::write_form(doc, f).has_value());
  EXPECT_EQ(first_page_image(doc, "Im0"), first);
  // A digest that is not 64 hexadecimal digits is not indexed.
  (void)doc.update_dict(first->num, 0, [](Dict& d) {
    // With 63 digits, one short, the stored object can no longer be matched to the picture, and
    // the next write has to add a new one.
    d.set("FLXfaSHA256", PdfString{std::string(63, 'a'), false});
  });
  ASSERT_TRUE(folium_xfa::pdf::write_form(doc, f).has_value());
  EXPECT_NE(first_page_image(doc, "Im0"), first);
}

TEST(RenderInto, LaysTheDynamicFormOutIntoTwoPages) {
  Document doc = open_pdf(folium_testing::dynamic_xfa_pdf());
  EXPECT_TRUE(folium_xfa::is_dynamic(doc));
  // The layout is written into the document itself, so the calls after this one see the laid-out
  // form.
  const auto report = folium_xfa::render_into(doc);
  ASSERT_TRUE(report.has_value()) << report.error().message();
  EXPECT_EQ(report->pages, 2u);
  EXPECT_EQ(report->fields, 34u);
  EXPECT_GT(report->xfa_bytes, 1000u);
  EXPECT_TRUE(report->warnings.empty()) << report->warnings.front();
  EXPECT_EQ(object(doc, ObjRef{2, 0}).integer("Count"), 2);
  EXPECT_FALSE(folium_xfa::is_dynamic(doc)) << "a laid-out form is not laid out again";
  const auto stored = folium_xfa::existing_layout(doc);
  // The outer value says that the report could be read, the inner one that there is a report at
  // all.
  ASSERT_TRUE(stored && *stored);
  // The byte count is 0 here although the returned report had more than 1000: the stored report
  // holds pages, fields and warnings but not that size.
  EXPECT_EQ(**stored, (Report{{}, 2, 34, 0}));
  // Once laid out, the document is refused with the same message as one that has no XFA form.
  EXPECT_EQ(folium_xfa::render_into(doc).error().message(), "the document is not an XFA form");
}

// Saved data past the bound of nodes the data reader takes is not dropped in silence: the
// form lays out from its template and the report says the data was not loaded.
TEST(RenderInto, SaysWhenTheSavedDataIsTooLargeToRead) {
  std::string rows;
  rows.reserve(8'000'000);
  // Each row is 8 characters, so the 500,001 rows come to about 4 MB, and their elements alone
  // make more than half a million nodes.
  for (int i = 0; i < 500'001; ++i) rows += "<r>1</r>";
  const std::string xfa_template = folium_testing::letter_form_opening() +
                                   "<field name=\"name\" w=\"3in\" h=\"24pt\"/>"
                                   "</subform></template>";
  // The small run is the control: template and field are the same, so the warning can only come
  // from the extra rows.
  for (const bool large : {false, true}) {
    SCOPED_TRACE(large);
    const std::string datasets =
        "<xfa:datasets xmlns:xfa=\"http://www.xfa.org/schema/xfa-data/1.0/\"><xfa:data><form1>"
        "<name>Ann</name>" + (large ? rows : std::string()) + "</form1></xfa:data></xfa:datasets>";
    Document doc = open_pdf(folium_testing::one_page_xfa_pdf(xfa_template, datasets));
    const auto report = folium_xfa::render_into(doc);
    ASSERT_TRUE(report.has_value()) << report.error().message();
    // The field comes from the template, so it is laid out even when the data is left unread.
    EXPECT_EQ(report->fields, 1u);
    const bool said = std::ranges::find(report->warnings, folium_xfa::data::kDataTooLargeWarning) !=
                      report->warnings.end();
    EXPECT_EQ(said, large);
  }
}

// The laid-out check boxes and radio buttons carry on and off appearances that other readers
// draw: MuPDF shows the border of each box, a mark inside the one that is on and none inside
// the one that is off.
TEST(RenderInto, CheckBoxesAreDrawnByOtherReaders) {
  if (!folium_testing::have_tool("mutool")) GTEST_SKIP() << "mutool missing";
  // The first item of each field is its on value and the second its off value. With the data
  // below, "yes" and "dot" hold 1 and are on, while "no" holds 0 and is off.
  const std::string xfa_template =
      folium_testing::letter_form_opening() +
      "<field name=\"yes\" w=\"40pt\" h=\"40pt\"><ui><checkButton size=\"30pt\"/></ui>"
      "<items><integer>1</integer><integer>0</integer></items></field>"
      "<field name=\"no\" w=\"40pt\" h=\"40pt\"><ui><checkButton size=\"30pt\"/></ui>"
      "<items><integer>1</integer><integer>0</integer></items></field>"
      "<field name=\"dot\" w=\"40pt\" h=\"40pt\"><ui><checkButton size=\"30pt\" "
      "shape=\"round\"/></ui><items><integer>1</integer><integer>0</integer></items></field>"
      "</subform></template>";
  const std::string datasets =
      "<xfa:datasets xmlns:xfa=\"http://www.xfa.org/schema/xfa-data/1.0/\"><xfa:data><form1>"
      "<yes>1</yes><no>0</no><dot>1</dot></form1></xfa:data></xfa:datasets>";
  Document doc = open_pdf(folium_testing::one_page_xfa_pdf(xfa_template, datasets));
  const auto report = folium_xfa::render_into(doc);
  ASSERT_TRUE(report.has_value()) << report.error().message();
  // The widget rectangles, by field name.
  std::map<std::string, std::vector<double>> rects;
  const Dict acro = acro_of(doc);
  for (const Object& f : *acro.get("Fields")->as_array()) {
    const Dict d = object(doc, *f.as_ref());
    std::vector<double> r;
    // An entry that is not a number becomes 0 instead of being dropped, so the later test for four
    // entries checks the length of the array alone.
    for (const Object& v : *d.get("Rect")->as_array()) r.push_back(v.as_f64().value_or(0));
    rects[d.get("T")->as_string()->to_text()] = r;
  }
  // The map is keyed by field name, so two fields with the same name would collapse into one entry
  // and fail here.
  ASSERT_EQ(rects.size(), 3u);
  // The layout exists only in memory so far, and the other reader needs a file that contains it.
  const auto bytes = folium_cos::writer::write_incremental(doc, {});
  ASSERT_TRUE(bytes);
  folium_testing::TempDir dir;
  const auto pdf = dir / "boxes.pdf";
  const auto image = dir / "page.ppm";
  folium_testing::write_file(pdf, std::string(bytes->begin(), bytes->end()));
  // At 72 dots per inch a point is one pixel, so the 612 by 792 page gives an image of that size
  // and the widget rectangles serve directly as pixel positions.
  const auto drawn = folium_testing::run_tool(
      {"mutool", "draw", "-q", "-r", "72", "-o", image.string(), pdf.string(), "1"});
  ASSERT_EQ(drawn.exit_code, 0) << drawn.err;
  const std::string ppm = folium_testing::read_file(image);
  const std::size_t at = folium_testing::ppm_pixels_start(ppm);
  // The dark pixels of the page in the rectangle [x0, x1) x [y0, y1) of user space.
  const auto dark = [&](double x0, double y0, double x1, double y1) {
    int count = 0;
    for (int y = static_cast<int>(y0); y < static_cast<int>(y1); ++y)
      for (int x = static_cast<int>(x0); x < static_cast<int>(x1); ++x) {
        // Image rows run from the top while y runs from the bottom, hence the flip. The point (0,
        // 0) falls in row 791, which starts 791 * 612 * 3 = 1,452,276 bytes after the first pixel.
        const std::size_t p = at + (static_cast<std::size_t>(792 - 1 - y) * 612 + x) * 3;
        // Only the first of the three colour bytes is tested, which is enough for black on white.
        // Without the cast to unsigned, a white byte of 255 could read as -1 and count as dark.
        // Pixels past the end of the image are skipped.
        if (p + 2 < ppm.size() && static_cast<unsigned char>(ppm[p]) < 128) ++count;
      }
    return count;
  };
  for (const auto& [name, r] : rects) {
    SCOPED_TRACE(name);
    ASSERT_EQ(r.size(), 4u);
    const double w = r[2] - r[0], h = r[3] - r[1];
    // Three tenths of the shorter side are cut off all round: a 40 by 40 rectangle loses 12 on
    // each side, and the middle 16 by 16 is searched for the mark, away from the border.
    const double inset = std::min(w, h) * 0.3;
    const int inside = dark(r[0] + inset, r[1] + inset, r[2] - inset, r[3] - inset);
    const int whole = dark(r[0], r[1], r[2], r[3]);
    if (name == "no")
      EXPECT_EQ(inside, 0) << "no mark when off";
    else
      EXPECT_GT(inside, 10) << "a mark when on";
    // The difference counts the dark pixels of the outer ring alone, so a mark in the middle
    // cannot stand in for a missing border.
    EXPECT_GT(whole - inside, 20) << "the border is drawn";
  }
}

TEST(RenderInto, AppliesTheStoredOverridesBeforeLayout) {
  Document doc = open_pdf(folium_testing::dynamic_xfa_pdf());
  Dict presence;
  // Overrides are keyed by the path of the node. Without this one the same form has 34 fields on
  // two pages, as the earlier test shows; with it 30 fields and a page go.
  presence.set("form1[0].row[0]", PdfString::text("hidden"));
  Dict stored;
  stored.set("Presence", presence);
  (void)doc.update_dict(3, 0, [&](Dict& d) { d.set("FLXfaOverrides", stored); });
  const auto report = folium_xfa::render_into(doc);
  ASSERT_TRUE(report.has_value());
  EXPECT_EQ(report->fields, 4u) << "the hidden rows make no fields";
  EXPECT_EQ(report->pages, 1u);
}

// Each document must be refused with its exact message and be left with the same modified objects
// as before the call.
TEST(RenderInto, RefusesWhatItCannotLayOut) {
  struct Case {
    const char* what;
    Document doc;
    std::string message;
  };
  std::vector<Case> cases;
  {
    FormDoc plain(std::nullopt, std::nullopt, std::nullopt, Object(Array{Object(ObjRef{9, 0})}));
    cases.push_back({"plain AcroForm", std::move(plain.store), "the document is not an XFA form"});
  }
  // A template packet holding only white space counts as no template, although the packet itself
  // is present.
  cases.push_back({"blank packets", with_packets({{"template", " \n "}}),
                   "the XFA template could not be read: the XFA packets hold no template"});
  for (auto& c : cases) {
    // Building a document by hand may already mark objects as modified, so the list is compared
    // with its earlier state and not with an empty one.
    const auto before = c.doc.modified_objects();
    const auto r = folium_xfa::render_into(c.doc);
    ASSERT_FALSE(r.has_value()) << c.what;
    EXPECT_EQ(r.error().message(), c.message) << c.what;
    EXPECT_EQ(c.doc.modified_objects(), before) << c.what << ": nothing written";
  }
}

TEST(ExistingLayout, ReadsTheStoredReportBounded) {
  struct Case {
    const char* what;
    // An unset value leaves its key out of the stored report, which must then read as 0.
    std::optional<Object> pages, fields;
    std::size_t warnings;  // strings stored, a number between each
    Report want;
  };
  // The numbers are bounded, not trusted: 5,000,000 fields read as 1,000,000 and 200,000 pages as
  // 100,000, while -4, 2.5 and a reference all read as 0. A real with a whole value, such as 3.0,
  // is accepted.
  const std::vector<Case> cases = {
      {"whole real", Object(3.0), Object(12), 0, {{}, 3, 12, 0}},
      {"fraction", Object(2.5), std::nullopt, 0, {{}, 0, 0, 0}},
      {"negative", Object(-4), Object(5000000), 0, {{}, 0, 1000000, 0}},
      {"too many pages", Object(std::int64_t{200000}), Object(1), 0, {{}, 100000, 1, 0}},
      {"indirect", Object(ObjRef{1, 0}), std::nullopt, 0, {{}, 0, 0, 0}},
      {"warnings", std::nullopt, std::nullopt, 150, {{}, 0, 0, 0}},
      {"empty", std::nullopt, std::nullopt, 0, {{}, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    Dict report;
    if (c.pages) report.set("Pages", *c.pages);
    if (c.fields) report.set("Fields", *c.fields);
    Array warnings;
    Report want = c.want;
    // For 150 warnings the array gets 300 entries, strings and numbers in turn. The strings w0 to
    // w99 are expected back, so the numbers are skipped and do not use up the limit of 100; if
    // they did, only 50 strings would remain.
    for (std::size_t i = 0; i < c.warnings; ++i) {
      warnings.push_back(PdfString::text("w" + std::to_string(i)));
      warnings.push_back(Object(7));
      if (i < 100) want.warnings.push_back("w" + std::to_string(i));
    }
    if (c.warnings) report.set("Warnings", warnings);
    FormDoc doc(std::nullopt);
    (void)doc.store.update_dict(doc.form.num, 0, [&](Dict& d) { d.set("FLXfaLayout", report); });
    const auto got = folium_xfa::existing_layout(doc.store);
    ASSERT_TRUE(got && *got) << c.what;
    EXPECT_EQ(**got, want) << c.what;
    EXPECT_FALSE(folium_xfa::is_dynamic(doc.store)) << c.what;
  }
  // A form without a stored report is no error: the call succeeds and holds nothing.
  FormDoc bare(std::nullopt);
  EXPECT_FALSE(folium_xfa::existing_layout(bare.store).value().has_value());
}

// The three lists are joined in order and a warning equal to the one just before it is dropped,
// also across lists: A, B, B, B becomes A, B. In A, B, A the second A stays, because B lies
// between.
TEST(ReportWarnings, MergesOnlyAdjacentRepeats) {
  EXPECT_EQ(folium_xfa::report_warnings({"A", "B"}, {"B"}, {"B"}),
            (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(folium_xfa::report_warnings({"A", "B"}, {"A"}, {}),
            (std::vector<std::string>{"A", "B", "A"}));
}

}  // namespace
