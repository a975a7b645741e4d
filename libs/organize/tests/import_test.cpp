// Page import: order and position, repeated pages, links between imported pages, what a
// page inherits and leaves behind, whole fields, renamed names, and qpdf's reading.

#include <gtest/gtest.h>

#include "tests/fixtures.hpp"
#include "folium/organize/import.hpp"

namespace folium_organize::test {
namespace {

using import::import_pages_mapped;

// Three pages under a root that passes down resources, boxes and a turn. Page 0 links to
// page 1 and holds widget 11 of field 10, whose other widget 13 is on page 1; page 1 links
// to page 2 through a GoTo; page 2 holds a web link and field 12, its own widget.
Document import_source() {
  // An object's number is its place in this list: catalog 1, tree root 2, pages 3 to 5, resources
  // 6, the content stream all three pages use 7, font 15. The tests look objects up by these
  // numbers, so a new one goes at the end; put in the middle, it shifts the references and the
  // expectations after it.
  return open_objects({
      "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [10 0 R 12 0 R] >> >>",
      "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 /Resources 6 0 R "
      "/MediaBox [0 0 300 400] /CropBox [0 0 300 400] /Rotate 90 >>",
      "<< /Type /Page /Parent 2 0 R /Contents 7 0 R /Annots [8 0 R 11 0 R] /Thumb 7 0 R /B [] "
      "/PieceInfo << >> /StructParents 0 >>",
      "<< /Type /Page /Parent 2 0 R /Contents 7 0 R /Annots [9 0 R 13 0 R] >>",
      "<< /Type /Page /Parent 2 0 R /Contents 7 0 R /Annots [14 0 R 12 0 R] >>",
      "<< /Font << /F1 15 0 R >> >>",
      "<< /Length 10 >>\nstream\n0 0 m 1 1 l\nendstream",
      "<< /Type /Annot /Subtype /Link /Rect [0 0 1 1] /Dest [4 0 R /Fit] /P 3 0 R >>",
      "<< /Type /Annot /Subtype /Link /Rect [0 0 1 1] /A << /S /GoTo /D [5 0 R /Fit] >> >>",
      "<< /FT /Tx /T (name) /Kids [11 0 R 13 0 R] >>",
      "<< /Type /Annot /Subtype /Widget /Rect [0 0 1 1] /Parent 10 0 R /P 3 0 R >>",
      "<< /Type /Annot /Subtype /Widget /FT /Btn /T (own) /Rect [0 0 1 1] /P 5 0 R >>",
      "<< /Type /Annot /Subtype /Widget /Rect [0 0 1 1] /Parent 10 0 R /P 4 0 R >>",
      "<< /Type /Annot /Subtype /Link /Rect [0 0 1 1] /A << /S /URI /URI (http://x) >> >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
  });
}

// Gives the references in the order of the array, and an empty list when the page has no Annots.
// Annots has to be a direct array holding nothing but references, since both pointers are used
// unchecked.
std::vector<ObjRef> annots_of(const Document& doc, ObjRef page) {
  std::vector<ObjRef> out;
  const Dict d = dict_at(doc, page.num);
  if (const Object* a = d.get("Annots"))
    for (const Object& item : *a->as_array()) out.push_back(*item.as_ref());
  return out;
}

// The fields' full names as qpdf lists them.
std::vector<std::string> qpdf_field_names(const Document& doc) {
  auto bytes = folium_cos::writer::write_incremental(doc, {});
  const auto json = folium_testing::qpdf_json_of(std::string(bytes->begin(), bytes->end()),
                                                 {"--json-key=acroform"},
                                                 folium_testing::QpdfWarnings::Accept);
  std::vector<std::string> out;
  // A null result has no keys to look up. The empty list then fails the caller's comparison, which
  // expects at least one name.
  if (json.is_null()) return out;
  for (const auto& f : json["acroform"]["fields"]) out.push_back(f["fullname"]);
  return out;
}

TEST(Import, PagesLandInRequestOrderAtThePosition) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  struct Case {
    std::vector<std::size_t> pages;
    std::size_t position;
    std::vector<std::string> order;  // "new0" is the first imported page
  };
  // The target's own pages are objects 3 and 4. Request {2, 0} at position 1 puts source page 2,
  // then source page 0, between them. Position 10 is past the end of a two-page target and means
  // the end.
  const Case cases[] = {
      {{2, 0}, 1, {"3", "new0", "new1", "4"}},
      {{1}, 10, {"3", "4", "new0"}},
      {{0}, 0, {"new0", "3", "4"}},
  };
  for (const Case& k : cases) {
    const Document source = import_source();
    Document target = flat(2);
    // True keeps field names as they are. This target has no form, so no name could clash with one
    // of its own.
    auto done = import_pages_mapped(target, source, k.pages, k.position, true);
    ASSERT_TRUE(done) << done.error().message();
    std::vector<std::string> want;
    // The numbers of new objects are not known beforehand, so "new1" is turned into the reference
    // at index 1 of the result. Plain items are already object numbers in the target.
    for (const std::string& item : k.order)
      want.push_back(item.starts_with("new")
                         ? ref_text(done->pages[std::stoul(item.substr(3))].num)
                         : item + " 0 R");
    const Judged judged = judge(target);
    EXPECT_TRUE(judged.checked) << judged.report;
    EXPECT_EQ(judged.pages(), want);
    // The map's keys are references in the source, where page index i is object 3 + i: index 2 is
    // looked up as 5 0 R. No case repeats a page, so each key has a single copy to lead to.
    for (std::size_t i = 0; i < k.pages.size(); ++i)
      EXPECT_EQ(done->page_map.at({static_cast<std::uint32_t>(3 + k.pages[i]), 0}),
                done->pages[i]);
  }
}

TEST(Import, APageTakesWhatItInheritsAndLeavesItsLinksToThePageTreeBehind) {
  const Document source = import_source();
  Document target = flat(1);
  auto done = import_pages_mapped(target, source, std::vector<std::size_t>{0}, 1, true);
  ASSERT_TRUE(done);
  const Dict page = dict_at(target, done->pages[0].num);
  EXPECT_EQ(page.name("Type"), std::optional<std::string_view>("Page"));
  EXPECT_EQ(page.reference("Parent"), (ObjRef{2, 0}));
  // Source page 0 has no box of its own. Under the target's root it would inherit 612 by 792, so
  // the inherited 300 by 400 has to be written on the page itself. The same goes for CropBox and
  // Rotate, which the target's root lacks.
  EXPECT_EQ(*page.get("MediaBox"), Object(Array{0, 0, 300, 400}));
  EXPECT_EQ(*page.get("CropBox"), Object(Array{0, 0, 300, 400}));
  EXPECT_EQ(page.integer("Rotate"), 90);
  const auto resources = page.reference("Resources");
  ASSERT_TRUE(resources);
  // The inherited resources stay an indirect object: the page refers to the copy of source object
  // 6 and does not hold the dictionary itself.
  EXPECT_EQ(*resources, done->object_map.at({6, 0}));
  for (const char* gone : {"Thumb", "B", "PieceInfo", "StructParents"})
    EXPECT_FALSE(page.contains(gone)) << gone;
  // The field of its widget comes whole: the widget on page 1 too, on no page.
  const ObjRef field = done->object_map.at({10, 0});
  // dict_at returns a copy and get returns a pointer into it. The copy needs a name here because
  // kids is used in later statements.
  const Dict field_dict = dict_at(target, field.num);
  const Object* kids = field_dict.get("Kids");
  ASSERT_TRUE(kids && kids->as_array());
  ASSERT_EQ(kids->as_array()->size(), 2u);
  const ObjRef other = *(*kids->as_array())[1].as_ref();
  EXPECT_EQ(other, done->object_map.at({13, 0}));
  // In the source this widget's P names page 1, which was not imported. The key is dropped, so it
  // leads neither to a wrong object nor back into the source.
  EXPECT_FALSE(dict_at(target, other.num).contains("P"));
  EXPECT_EQ(dict_at(target, done->object_map.at({11, 0}).num).reference("P"), done->pages[0]);
  // The form lists the copied root field; no layer came, so no optional content either.
  const Dict catalog = dict_at(target, 1);
  const auto form = catalog.reference("AcroForm");
  ASSERT_TRUE(form);
  // Field 12 is in the source form too, but its only widget is on page 2, which was not asked for.
  // The list therefore has one entry.
  EXPECT_EQ(*dict_at(target, form->num).get("Fields"), Object(Array{Object(field)}));
  EXPECT_FALSE(catalog.contains("OCProperties"));
}

TEST(Import, LinksLeadToTheImportedPagesWhateverTheirOrder) {
  const Document source = import_source();
  Document target = flat(1);
  // Page 1 first, then page 0 whose link leads to page 1.
  auto done = import_pages_mapped(target, source, std::vector<std::size_t>{1, 0, 2}, 1, true);
  ASSERT_TRUE(done);
  // The result follows the request {1, 0, 2}, so its first entry is the copy of source page 1.
  const ObjRef p1 = done->pages[0], p0 = done->pages[1], p2 = done->pages[2];
  const Dict link = dict_at(target, done->object_map.at({8, 0}).num);
  EXPECT_EQ(*link.get("Dest"), Object(Array{Object(p1), Object::name("Fit")}));
  EXPECT_EQ(link.reference("P"), p0);
  const Dict go = dict_at(target, done->object_map.at({9, 0}).num);
  // This link leads forward: its page is first in the request and its destination last. Together
  // with the link above, whose destination comes before it, both directions are covered.
  EXPECT_EQ(*go.get("A")->as_dict()->get("D"), Object(Array{Object(p2), Object::name("Fit")}));
  const Dict web = dict_at(target, done->object_map.at({14, 0}).num);
  ASSERT_TRUE(web.get("A")->as_dict());
  EXPECT_EQ(*web.get("A")->as_dict()->get("URI"), Object(folium_cos::object::PdfString{"http://x"}));

  // Pages left behind: the destination and the GoTo action go, the links stay.
  Document alone = flat(1);
  // Link 8 leads to page 1, which comes along, so its Dest stays. Link 9 leads to page 2, which
  // does not, so its action goes. The lookup in object_map still finds link 9, as the annotation
  // itself was copied.
  auto some = import_pages_mapped(alone, source, std::vector<std::size_t>{0, 1}, 1, true);
  ASSERT_TRUE(some);
  EXPECT_TRUE(dict_at(alone, some->object_map.at({8, 0}).num).contains("Dest"));
  EXPECT_FALSE(dict_at(alone, some->object_map.at({9, 0}).num).contains("A"));
  Document only = flat(1);
  auto first = import_pages_mapped(only, source, std::vector<std::size_t>{0}, 1, true);
  ASSERT_TRUE(first);
  EXPECT_FALSE(dict_at(only, first->object_map.at({8, 0}).num).contains("Dest"));
}

TEST(Import, ARepeatedPageSharesItsContentAndAddsWidgets) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  const Document source = import_source();
  Document target = flat(1);
  auto done = import_pages_mapped(target, source, std::vector<std::size_t>{0, 0, 2, 2}, 1, true);
  ASSERT_TRUE(done);
  ASSERT_EQ(done->pages.size(), 4u);
  const Dict a = dict_at(target, done->pages[0].num), b = dict_at(target, done->pages[1].num);
  EXPECT_NE(done->pages[0], done->pages[1]);
  // Both entries are references, so equality means that the two pages use one object and not two
  // equal copies.
  EXPECT_EQ(*a.get("Contents"), *b.get("Contents"));
  EXPECT_EQ(*a.get("Resources"), *b.get("Resources"));
  const auto first = annots_of(target, done->pages[0]), second = annots_of(target, done->pages[1]);
  ASSERT_EQ(first.size(), 2u);
  ASSERT_EQ(second.size(), 2u);
  EXPECT_NE(first[0], second[0]);  // the link is copied again
  EXPECT_EQ(dict_at(target, second[0].num).reference("P"), done->pages[1]);
  // The repeat's widget is one more widget of the one field.
  const ObjRef field = done->object_map.at({10, 0});
  EXPECT_EQ(dict_at(target, second[1].num).reference("Parent"), field);
  // The three kids are the copies of widgets 11 and 13 and the extra widget made for the second
  // copy of page 0.
  EXPECT_EQ(dict_at(target, field.num).get("Kids")->as_array()->size(), 3u);
  // A field that is its own widget is the same object on both copies, on the later page.
  const auto third = annots_of(target, done->pages[2]), fourth = annots_of(target, done->pages[3]);
  ASSERT_EQ(third.size(), 2u);
  ASSERT_EQ(fourth.size(), 2u);
  EXPECT_EQ(third[1], fourth[1]);
  // P can name one page only, so the later copy takes it over.
  EXPECT_EQ(dict_at(target, third[1].num).reference("P"), done->pages[3]);
  const Judged judged = judge(target);
  EXPECT_TRUE(judged.checked) << judged.report;
  EXPECT_EQ(judged.pages().size(), 5u);
}

TEST(Import, ClashingFieldNamesAreRenamedUnlessKept) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  const Document source = import_source();
  // A target whose own field is also called "name". It is built afresh for each import, because an
  // import changes its target.
  const auto with_name = [] {
    auto objects = flat_objects(1, "/MediaBox [0 0 612 792]", "/Annots [5 0 R]",
                                "/AcroForm << /Fields [4 0 R] >>");
    objects.push_back("<< /FT /Tx /T (name) /Kids [5 0 R] >>");
    objects.push_back("<< /Type /Annot /Subtype /Widget /Rect [0 0 1 1] /Parent 4 0 R /P 3 0 R >>");
    return open_objects(objects);
  };
  Document renamed = with_name();
  // Pages 0 and 2 bring the fields "name" and "own". Only the first is taken in the target, so
  // there is one rename, to "name-1".
  auto done = import_pages_mapped(renamed, source, std::vector<std::size_t>{0, 2}, 1, false);
  ASSERT_TRUE(done);
  EXPECT_EQ(done->renames, (std::vector<std::pair<std::string, std::string>>{{"name", "name-1"}}));
  auto names = qpdf_field_names(renamed);
  // Sorted so that the test does not depend on the order in which qpdf lists the fields.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"name", "name-1", "own"}));

  Document kept = with_name();
  auto same = import_pages_mapped(kept, source, std::vector<std::size_t>{0}, 1, true);
  ASSERT_TRUE(same);
  EXPECT_TRUE(same->renames.empty());
  EXPECT_EQ(qpdf_field_names(kept), (std::vector<std::string>{"name", "name"}));
}

TEST(Import, AMissingPageChangesNothing) {
  const Document source = import_source();
  Document target = flat(1);
  // The source has pages 0 to 2. The first index that is missing, 5, is the one reported, counted
  // from 1 as page 6.
  auto done = import_pages_mapped(target, source, std::vector<std::size_t>{1, 5, 7}, 0, false);
  ASSERT_FALSE(done);
  EXPECT_EQ(done.error().message(), "page 6 does not exist");
  // Page 1 exists and comes first in the request, so copying page by page before checking the
  // whole list would leave entries here.
  EXPECT_TRUE(target.slots.empty());
  const Document no_tree = open_objects({"<< /Type /Catalog >>"});
  // Even an empty request fails when the source has no page tree.
  EXPECT_EQ(import_pages_mapped(target, no_tree, {}, 0, true).error().message(),
            "the document has no page tree");
  EXPECT_TRUE(target.slots.empty());
}

}  // namespace
}  // namespace folium_organize::test
