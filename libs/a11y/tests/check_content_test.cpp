// The page-content rules: painting outside tagged content (forms included, bounded), the
// annotation and field rules, tab order and character encoding, each from a small page.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check_fixture.hpp"
#include "folium/a11y/check.hpp"

namespace {

using check_fixture::found;
using check_fixture::Pdf;
using check_fixture::said;
using check_fixture::stream;
using folium_a11y::Finding;
using folium_a11y::Rule;

// Builds small PDFs object by object, runs the whole check on each and compares the findings of
// one rule with what the page should give. The tables of rows build a fresh Pdf per row, so no row
// sees another's objects. Objects are numbered in the order they are added, and tag() and page()
// add objects too, so the order of calls decides what a reference points to. A test that needs a
// number before its object exists asks next() for it.
TEST(CheckContent, OneShownStringOutsideMarkedContentIsOneUntaggedItem) {
  Pdf pdf;
  pdf.tag();
  pdf.page("BT /F1 12 Tf 72 700 Td (Hello) Tj ET");
  // Only Tj counts here: setting the font, moving the text position and opening or closing the
  // text object paint nothing.
  const auto f = found(pdf, Rule::TaggedContent);
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(f[0].template_, "Page {p}: {n} untagged content item");
  // The arguments carry the page as a reader counts it, from 1, while the finding's own page field
  // counts from 0.
  EXPECT_EQ(f[0].args, (std::vector<folium_a11y::FindingArg>{{"{p}", "1"}, {"{n}", "1"}}));
  EXPECT_EQ(f[0].page, 0u);
  EXPECT_FALSE(f[0].rect);
}

TEST(CheckContent, MarkedContentCoversWhatItHolds) {
  struct Row {
    const char* content;
    std::string properties;
    std::vector<std::string> found;
  };
  // Content is covered inside an Artifact or inside a sequence with an MCID, at any depth; a Span
  // with neither covers nothing. A property list given by name has to be found in the page's
  // Properties, so /Missing leaves its string untagged. The stray EMC in the row before last
  // closes nothing, so (a) is still covered and only (b) counts.
  const std::vector<Row> rows = {
      {"/Artifact BMC BT (a) Tj ET EMC", "", {}},
      {"/P << /MCID 3 >> BDC BT (a) Tj ET EMC", "", {}},
      {"/Artifact << /Type /Pagination >> BDC 0 0 m 1 1 l S EMC", "", {}},
      {"/Span /Tagged BDC BT (a) Tj ET EMC", "/Properties << /Tagged << /MCID 0 >> >>", {}},
      {"/Span /Missing BDC BT (a) Tj ET EMC", "", {"Page 1: 1 untagged content item"}},
      {"/Span BMC BT (a) Tj ET EMC", "", {"Page 1: 1 untagged content item"}},
      {"/Span << /Lang (en) >> BDC (a) Tj EMC 0 0 m S", "", {"Page 1: 2 untagged content items"}},
      {"EMC /P << /MCID 0 >> BDC (a) Tj EMC (b) Tj", "", {"Page 1: 1 untagged content item"}},
      {"/P << /MCID 0 >> BDC /Span BMC (a) Tj EMC EMC", "", {}},
  };
  for (const Row& row : rows) {
    Pdf pdf;
    pdf.tag();
    pdf.page(row.content, "/Resources << " + row.properties + " >>");
    EXPECT_EQ(said(pdf, Rule::TaggedContent), row.found) << row.content;
  }
}

TEST(CheckContent, FormsAreReadEachTimeTheyArePaintedAndTheirNestingIsBounded) {
  struct Row {
    const char* what;
    const char* page;
    std::vector<std::string> found;
  };
  // The form paints two items, a stroked line and a string, so two uses outside tagged content
  // make 4. Inside a sequence the form takes over the cover of the place where it is painted,
  // however often it is used.
  const std::vector<Row> rows = {
      {"three times inside tagged content",
       "/P << /MCID 0 >> BDC /X Do /X Do /X Do EMC", {}},
      {"twice outside", "/X Do /X Do", {"Page 1: 4 untagged content items"}},
      {"inside an artifact", "/Artifact BMC /X Do EMC", {}},
  };
  for (const Row& row : rows) {
    Pdf pdf;
    pdf.tag();
    // The form has no marked content of its own, so the outcome depends only on where the page
    // paints it.
    const int form = pdf.add(stream("0 0 m 1 1 l S BT (a) Tj ET", "/Type /XObject /Subtype /Form"));
    pdf.page(row.page, "/Resources << /XObject << /X " + Pdf::ref(form) + " >> >>");
    EXPECT_EQ(said(pdf, Rule::TaggedContent), row.found) << row.what;
  }
}

TEST(CheckContent, AFormPaintingItselfIsReadOncePerPathAndChainsStopAtTwelve) {
  Pdf self;
  self.tag();
  // The number is taken before the form is added because the form's own Resources must name it.
  const int me = self.next();
  self.add(stream("0 0 m 1 1 l S /Me Do",
                  "/Type /XObject /Subtype /Form /Resources << /XObject << /Me " + Pdf::ref(me) +
                      " >> >>"));
  self.page("/Me Do", "/Resources << /XObject << /Me " + Pdf::ref(me) + " >> >>");
  // The form's line counts once: its inner Do meets a form already on the path and is not
  // followed.
  EXPECT_EQ(said(self, Rule::TaggedContent),
            (std::vector<std::string>{"Page 1: 1 untagged content item"}));

  // Each form paints one line, so the count equals the number of levels read. Both lengths give
  // 12: the shorter chain fits exactly, and the longer one loses its last form.
  for (int length : {12, 13}) {
    Pdf chain;
    chain.tag();
    const int first = chain.next();
    for (int i = 0; i < length; ++i) {
      const std::string inner = "/Resources << /XObject << /N " + Pdf::ref(first + i + 1) + " >> >>";
      // The last form gets no Resources, since first + length is no form but the content stream
      // that page() adds next.
      chain.add(stream("0 0 m 1 1 l S /N Do",
                       "/Type /XObject /Subtype /Form" + (i + 1 < length ? " " + inner : "")));
    }
    chain.page("/N Do", "/Resources << /XObject << /N " + Pdf::ref(first) + " >> >>");
    // Twelve levels below the page are read; the thirteenth is not.
    EXPECT_EQ(said(chain, Rule::TaggedContent),
              (std::vector<std::string>{"Page 1: 12 untagged content items"}))
        << length;
  }
}

TEST(CheckContent, AStreamThatCannotBeDecodedCountsAsEmpty) {
  for (const char* filter : {"/Filter /FlateDecode", "/Filter /NoSuchFilter"}) {
    Pdf pdf;
    pdf.tag();
    // The bytes hold a readable (a) Tj on purpose: a reader that fell back to the raw data would
    // report 2 items instead of 1.
    const int bad = pdf.add(stream("not compressed at all (a) Tj", filter));
    const int good = pdf.add(stream("0 0 m 1 1 l S"));
    // The first argument is empty so that page() writes no Contents of its own beside this array.
    // The good stream comes second, which shows that a failed stream doesn't end the reading of
    // the page.
    pdf.page("", "/Contents [" + Pdf::ref(bad) + " " + Pdf::ref(good) + "]");
    EXPECT_EQ(said(pdf, Rule::TaggedContent),
              (std::vector<std::string>{"Page 1: 1 untagged content item"}))
        << filter;
  }
}

TEST(CheckContent, FormsPaintingEachOtherManyTimesEndWithinTheFormBudget) {
  // Six forms, each painting the next one a hundred times: read in full, the innermost would
  // be read 10^10 times. The check ends having read at most its budget of form operations.
  Pdf pdf;
  pdf.tag();
  const int first = pdf.next();
  std::string hundred;
  for (int i = 0; i < 100; ++i) hundred += "/N Do ";
  for (int i = 0; i < 6; ++i) {
    const bool last = i == 5;
    const std::string res =
        last ? "" : " /Resources << /XObject << /N " + Pdf::ref(first + i + 1) + " >> >>";
    pdf.add(stream(last ? "0 0 m 1 1 l S" : hundred, "/Type /XObject /Subtype /Form" + res));
  }
  pdf.page("/N Do", "/Resources << /XObject << /N " + Pdf::ref(first) + " >> >>");
  const auto f = found(pdf, Rule::TaggedContent);
  ASSERT_EQ(f.size(), 1u);
  // args[1] is the {n} pair. The bounds are loose because the exact count depends on the budget:
  // the lower one shows that forms were really read, the upper one that the reading was cut short.
  const auto n = std::stoull(f[0].args[1].second);
  EXPECT_GT(n, 1000u);
  EXPECT_LT(n, 4'000'000u);
}

TEST(CheckContent, AnUntaggedDocumentHasOneDocumentWideFinding) {
  Pdf untagged;
  untagged.page("BT (a) Tj ET");
  untagged.page("0 0 m 1 1 l S");
  // Two pages with content still give one finding, and it names no page.
  const auto f = found(untagged, Rule::TaggedContent);
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(f[0].message, "The document isn't tagged, so none of its content is");
  EXPECT_EQ(f[0].template_, f[0].message);
  EXPECT_FALSE(f[0].page);
  Pdf blank;
  // A text object that shows nothing isn't content, so even an untagged document with only this
  // has no finding.
  blank.page("BT ET");
  EXPECT_TRUE(found(blank, Rule::TaggedContent).empty());
}

// A page holding the given annotations (each body added as an object), in a tagged document
// or not.
Pdf with_annotations(const std::vector<std::string>& bodies, bool tagged,
                     const std::string& page_extra = "") {
  Pdf pdf;
  if (tagged) pdf.tag();
  std::string refs;
  // Annotations are added as objects and listed by reference, since those written inline in Annots
  // are not examined.
  for (const auto& b : bodies) refs += Pdf::ref(pdf.add(b)) + " ";
  pdf.page("", "/Annots [" + refs + "] " + page_extra);
  return pdf;
}

TEST(CheckContent, AnnotationRulesTellTaggedFromUntagged) {
  // The dictionary is left open so that each row can add StructParent or not before closing it.
  const std::string link = "<< /Type /Annot /Subtype /Link /Rect [10 20 30 40]";
  struct Row {
    const char* what;
    std::vector<std::string> bodies;
    bool tagged;
    Rule rule;
    std::vector<std::string> found;
  };
  // Each kind of annotation answers to one rule: widgets to the form field rule, screens to the
  // multimedia rule, the others to TaggedAnnotations, and popups are exempt from that one.
  // StructParent counts only in a tagged document, as the third row shows. A missing Subtype is no
  // excuse and is reported as Unknown.
  const std::vector<Row> rows = {
      {"tagged link", {link + " /StructParent 0 >>"}, true, Rule::TaggedAnnotations, {}},
      {"untagged link", {link + " >>"}, true, Rule::TaggedAnnotations,
       {"Link annotation on page 1 isn't tagged"}},
      {"StructParent in an untagged file", {link + " /StructParent 0 >>"}, false,
       Rule::TaggedAnnotations, {"Link annotation on page 1 isn't tagged"}},
      {"no subtype", {"<< /Rect [0 0 5 5] >>"}, true, Rule::TaggedAnnotations,
       {"Unknown annotation on page 1 isn't tagged"}},
      {"popup", {"<< /Subtype /Popup /Rect [0 0 5 5] >>"}, true, Rule::TaggedAnnotations, {}},
      {"widget not an annotation", {"<< /Subtype /Widget /T (a) /TU (A) >>"}, true,
       Rule::TaggedAnnotations, {}},
      {"widget", {"<< /Subtype /Widget /T (a) /TU (A) >>"}, true, Rule::TaggedFormFields,
       {"Form field on page 1 isn't tagged"}},
      {"screen", {"<< /Subtype /Screen /Rect [0 0 5 5] >>"}, true, Rule::TaggedMultimedia,
       {"Screen annotation on page 1 isn't tagged"}},
      {"screen is not a plain annotation", {"<< /Subtype /Screen >>"}, true,
       Rule::TaggedAnnotations, {}},
  };
  for (const Row& row : rows)
    EXPECT_EQ(said(with_annotations(row.bodies, row.tagged), row.rule), row.found) << row.what;
}

TEST(CheckContent, InlineAnnotationsAreNotExamined) {
  Pdf pdf;
  pdf.tag();
  // Listed by reference, this link would break both rules: it has no StructParent and the page has
  // no Tabs entry.
  pdf.page("", "/Annots [<< /Subtype /Link /Rect [0 0 5 5] >>]");
  for (Rule r : {Rule::TaggedAnnotations, Rule::TabOrder}) EXPECT_TRUE(found(pdf, r).empty());
}

TEST(CheckContent, TabOrderIsAskedOfPagesWithAnnotations) {
  const std::string link = "<< /Subtype /Link /Rect [0 0 5 5] /StructParent 1 >>";
  struct Row {
    std::vector<std::string> bodies;
    std::string extra;
    std::vector<std::string> found;
  };
  // Only /Tabs /S satisfies the rule; /R fails just like no entry. A page with no annotations, or
  // with nothing but a popup, isn't asked, whatever its Tabs entry says.
  const std::vector<Row> rows = {
      {{link}, "", {"Page 1 doesn't tab in structure order"}},
      {{link}, "/Tabs /R", {"Page 1 doesn't tab in structure order"}},
      {{link}, "/Tabs /S", {}},
      {{"<< /Subtype /Popup >>"}, "", {}},
      {{}, "/Tabs /R", {}},
  };
  for (const Row& row : rows)
    EXPECT_EQ(said(with_annotations(row.bodies, true, row.extra), Rule::TabOrder), row.found)
        << row.extra;
}

TEST(CheckContent, AnnotationRectanglesAreOrderedAndNeedAnArea) {
  struct Row {
    const char* rect;
    std::optional<std::array<double, 4>> expected;
  };
  // Corners may come in any order and are sorted, so [100 200 50 20] becomes 50, 20, 100, 200. A
  // rectangle without width, with three entries or with an entry that isn't a number gives none.
  const std::vector<Row> rows = {
      {"[0 0 0 10]", std::nullopt},
      {"[100 200 50 20]", std::array<double, 4>{50, 20, 100, 200}},
      {"[1 2 3]", std::nullopt},
      {"[1 2 3 (4)]", std::nullopt},
      {"[0.5 1 2.5 4]", std::array<double, 4>{0.5, 1, 2.5, 4}},
  };
  for (const Row& row : rows) {
    const auto f = found(with_annotations({std::string("<< /Subtype /Link /Rect ") + row.rect + " >>"},
                                          true),
                         Rule::TaggedAnnotations);
    // The link is untagged in every row, so a finding is due even when its rectangle is unusable;
    // only the area to highlight is dropped.
    ASSERT_EQ(f.size(), 1u) << row.rect;
    EXPECT_EQ(f[0].rect, row.expected) << row.rect;
  }
}

TEST(CheckContent, FontsThatDoNotMapToUnicodeAreReportedOnceWhereFirstMet) {
  struct Row {
    const char* what;
    std::string font;
    bool maps;
  };
  const std::string symbolic = "/FontDescriptor << /Flags 4 >>";
  // A simple font fails only when it is symbolic and has no Encoding, no ToUnicode and no standard
  // symbol font name. A composite font needs both a known Unicode encoding and a matching
  // character collection: UniJIS passes with Japan1 and fails with Identity. A Type3 font passes
  // on having an Encoding.
  const std::vector<Row> rows = {
      {"WinAnsi TrueType", "/Subtype /TrueType /BaseFont /Arial /Encoding /WinAnsiEncoding " + symbolic, true},
      {"symbolic without encoding", "/Subtype /TrueType /BaseFont /Wing " + symbolic, false},
      {"nonsymbolic", "/Subtype /TrueType /BaseFont /Wing /FontDescriptor << /Flags 32 >>", true},
      {"no descriptor", "/Subtype /TrueType /BaseFont /Wing", true},
      {"Symbol", "/Subtype /Type1 /BaseFont /Symbol " + symbolic, true},
      {"ZapfDingbats", "/Subtype /Type1 /BaseFont /ZapfDingbats " + symbolic, true},
      {"ToUnicode", "/Subtype /TrueType /BaseFont /Wing /ToUnicode 3 0 R " + symbolic, true},
      {"Identity-H", "/Subtype /Type0 /BaseFont /Cid /Encoding /Identity-H /DescendantFonts "
                     "[<< /CIDSystemInfo << /Ordering (Japan1) >> >>]", false},
      {"UniJIS with Japan1", "/Subtype /Type0 /BaseFont /Cid /Encoding /UniJIS-UCS2-H "
                             "/DescendantFonts [<< /CIDSystemInfo << /Ordering (Japan1) >> >>]", true},
      {"UniJIS with Identity ordering", "/Subtype /Type0 /BaseFont /Cid /Encoding /UniJIS-UCS2-H "
                             "/DescendantFonts [<< /CIDSystemInfo << /Ordering (Identity) >> >>]", false},
      {"Type3 with encoding", "/Subtype /Type3 /Encoding << >>", true},
      {"Type3 without", "/Subtype /Type3", false},
  };
  for (const Row& row : rows) {
    Pdf pdf;
    pdf.tag();
    pdf.add("<< >>");  // object 3: a ToUnicode stand-in
    const int font = pdf.add("<< /Type /Font " + row.font + " >>");
    const std::string res = "/Resources << /Font << /F " + Pdf::ref(font) + " >> >>";
    const std::string text = "/P << /MCID 0 >> BDC BT /F 9 Tf (a) Tj ET EMC";
    pdf.page("", res);
    // All five pages list the font, but only those with index 1 and 4 show text with it. The
    // finding must name page 1: listing a font is not using it, and the second use adds no
    // finding.
    for (int i = 1; i < 5; ++i) pdf.page(i == 1 || i == 4 ? text : "", res);
    const auto f = found(pdf, Rule::CharacterEncoding);
    if (row.maps) {
      EXPECT_TRUE(f.empty()) << row.what;
      continue;
    }
    ASSERT_EQ(f.size(), 1u) << row.what;
    EXPECT_EQ(f[0].page, 1u) << row.what;
    // The Type3 rows have no BaseFont, so their template says (unnamed) where the others keep a {}
    // for the font's name.
    const bool named = row.font.find("BaseFont") != std::string::npos;
    EXPECT_EQ(f[0].template_, named ? "Font {} on page {p} doesn't map its characters to Unicode"
                                    : "Font (unnamed) on page {p} doesn't map its characters to Unicode")
        << row.what;
  }
}

TEST(CheckContent, AFieldWithoutTooltipIsNamedOnceByItsFullName) {
  Pdf pdf;
  pdf.tag();
  const int parent = pdf.add("<< /T (person) >>");
  const int field = pdf.next();
  pdf.add("<< /T (name) /Parent " + Pdf::ref(parent) + " /FT /Tx >>");
  // Both widgets belong to the one field and carry no name or tooltip themselves, so name and
  // description have to be looked for through Parent.
  const int w1 = pdf.add("<< /Subtype /Widget /Parent " + Pdf::ref(field) + " /Rect [10 10 110 30] >>");
  const int w2 = pdf.add("<< /Subtype /Widget /Parent " + Pdf::ref(field) + " /Rect [10 10 110 30] >>");
  const int described = pdf.add("<< /Subtype /Widget /T (ok) /TU (Your name) /Rect [0 0 5 5] >>");
  pdf.page("", "/Annots [" + Pdf::ref(w1) + " " + Pdf::ref(described) + "]");
  pdf.page("", "/Annots [" + Pdf::ref(w2) + "]");
  // One finding stands for the field, with the page and rectangle of its first widget. The widget
  // with a TU entry adds none.
  const auto f = found(pdf, Rule::FieldDescriptions);
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(f[0].message, "Field \"person.name\" on page 1 has no description (tooltip)");
  EXPECT_EQ(f[0].rect, (std::array<double, 4>{10, 10, 110, 30}));
}

TEST(CheckContent, AFieldNameClimbsAtMostSixtyFourParents) {
  Pdf pdf;
  pdf.tag();
  const int first = pdf.next();
  // Each field names the next one added as its parent, so f0 is the lowest and f69 the top of the
  // chain.
  for (int i = 0; i < 70; ++i)
    pdf.add("<< /T (f" + std::to_string(i) + ")" +
            (i + 1 < 70 ? " /Parent " + Pdf::ref(first + i + 1) : std::string()) + " >>");
  // The widget has no T, so the 64 steps from it reach f0 up to f63 and the name starts with f63;
  // f64 to f69 are left out.
  const int widget = pdf.add("<< /Subtype /Widget /Parent " + Pdf::ref(first) + " >>");
  pdf.page("", "/Annots [" + Pdf::ref(widget) + "]");
  const auto f = found(pdf, Rule::FieldDescriptions);
  ASSERT_EQ(f.size(), 1u);
  // The name holds f63 down to f0, no higher ancestor.
  EXPECT_EQ(f[0].args.front().second.rfind("f63.f62", 0), 0u) << f[0].args.front().second;
}

}  // namespace
