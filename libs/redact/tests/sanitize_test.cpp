// Hidden information counted kind by kind, removed by kind and sanitized away: what each
// kind covers, which entries a removal takes and which it leaves, and how looping files end.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "folium/cos/names.hpp"
#include "folium/cos/writer.hpp"
#include "folium/model/pages.hpp"
#include "folium/redact/hidden.hpp"
#include "folium/redact/redact.hpp"
#include "folium/testing/cos_documents.hpp"
#include "folium/testing/tools.hpp"

namespace sanitize_tests {

using namespace folium_cos::names;
using folium_redact::RedactErrorKind;
using folium_redact::sanitize::Finding;
using folium_redact::sanitize::Hidden;
namespace sanitize = folium_redact::sanitize;

// The text in `extra` is handed on as it stands, so callers write raw dictionary entries in it,
// such as " /Width 1 /Height 1" for a thumbnail or "/Type /XObject /Subtype /Form" for an
// appearance.
std::string stream(const std::string& content, const std::string& extra = "") {
  return folium_testing::stream_object(content, "", extra);
}

// Object 1 the catalog (with `catalog`), 2 the page tree, 3 the one page (with `page`), then
// `more` from object 4 on; `trailer` adds trailer entries.
struct Fixture {
  // Raw PDF entries spliced between the fixed ones of object 1; nothing is parsed or checked here,
  // so unbalanced brackets break the object and not the helper.
  std::string catalog;
  std::string page;
  // Position fixes the number: the first string is object 4, the second object 5. Inserting one in
  // the middle shifts each later number, and the references written in the other fields must
  // follow.
  std::vector<std::string> more;
  std::string trailer;
};

// Builds the file as text and parses it, so a test starts from what the reader makes of real bytes
// and not from objects assembled in memory.
Document open(const Fixture& f) {
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R " + f.catalog + " >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] " + f.page + " >>",
  };
  // Appended after the three fixed objects, which is what makes element i of `more` object i + 4.
  objects.insert(objects.end(), f.more.begin(), f.more.end());
  return folium_testing::open_text(folium_testing::write_pdf(objects, 1, f.trailer));
}

// Looks a kind up by its enum value, so it needs a result with an entry for each kind in enum
// order, as a scan gives. A removal's report lists only some kinds, in the order asked for, and
// must be compared whole instead. at() throws if the list is too short.
std::size_t count(const std::vector<Finding>& found, Hidden kind) {
  return found.at(static_cast<std::size_t>(kind)).count;
}

// Returns a copy, taken when called: a test that changes the document has to call it again
// afterwards to see the change. It dereferences the lookup unchecked, so the document must still
// have its Root.
Dict catalog_of(const Document& doc) { return sanitize::catalog(doc)->second; }
// The first page, again as a copy. at(0) throws when the page tree yields no page.
Dict page_of(const Document& doc) { return folium_model::pages(doc).at(0).dict; }
// For objects of generation 0 that are dictionaries; the result is dereferenced unchecked, so a
// number naming anything else must not be passed.
Dict object_dict(const Document& doc, std::uint32_t num) { return *doc.dict(Object(ObjRef{num, 0})); }

// Pins the enum's numeric values as well as the labels: count() and the loops over kAllHidden use
// a kind's value as its index, so reordering the enum has to fail here first.
TEST(HiddenKinds, NineKindsInOrderWithTheirLabels) {
  const std::vector<std::pair<Hidden, std::string>> rows = {
      {Hidden::Metadata, "Metadata"},
      {Hidden::Attachments, "File attachments"},
      {Hidden::Comments, "Comments and markups"},
      {Hidden::FormFields, "Form fields"},
      {Hidden::HiddenText, "Hidden text"},
      {Hidden::HiddenLayers, "Hidden layers"},
      {Hidden::Bookmarks, "Bookmarks"},
      {Hidden::Actions, "Links, actions and JavaScripts"},
      {Hidden::PrivateData, "Private data of other applications"},
  };
  // An ASSERT, since the loop below indexes kAllHidden by the rows' positions and would run past
  // its end if it were shorter.
  ASSERT_EQ(sanitize::kAllHidden.size(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(static_cast<std::size_t>(rows[i].first), i);
    EXPECT_EQ(sanitize::kAllHidden[i], rows[i].first);
    EXPECT_EQ(sanitize::label(rows[i].first), rows[i].second);
  }
}

// Each row opens its own file and checks one kind in it; where an object could be taken for two
// kinds, the same file appears in more rows, as the FileAttachment does: 0 comments but 1
// attachment.
TEST(HiddenScan, EachKindCountsWhatItCovers) {
  const std::string helvetica = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";
  // How some counts come about: a name tree's array holds pairs, so five elements make two entries
  // and the odd one is dropped. Text counts by glyph, so (abc) is 3. A Link counts once for itself
  // and once for its AA. A group that is off counts 1, and the marked section showing it 1 more.
  // The outline of three reaches 5 from First, then 6 by Next and 7 by First.
  struct Row {
    const char* what;
    Fixture file;
    Hidden kind;
    // The count of `kind` alone; what the same file gives for the other kinds isn't checked.
    std::size_t count;
  } rows[] = {
      {"an Info of five entries", {"", "", {"<< /Title (a) /Author (b) /Subject (c) /Keywords (d) /Creator (e) >>"}, "/Info 4 0 R"},
       Hidden::Metadata, 5},
      {"catalog and page XMP add one each", {"/Metadata 4 0 R", "/Metadata 4 0 R", {stream("<x/>")}, ""},
       Hidden::Metadata, 2},
      {"five Names elements are two entries", {"/Names << /EmbeddedFiles << /Names [(a) 4 0 R (b) 4 0 R (c)] >> >>", "", {"<< >>"}, ""},
       Hidden::Attachments, 2},
      {"an annotation without Subtype is a comment", {"", "/Annots [4 0 R]", {"<< /Rect [0 0 1 1] >>"}, ""},
       Hidden::Comments, 1},
      {"a Redact mark is no comment", {"", "/Annots [4 0 R]", {"<< /Subtype /Redact /Rect [0 0 1 1] >>"}, ""},
       Hidden::Comments, 0},
      {"a FileAttachment is no comment", {"", "/Annots [4 0 R]", {"<< /Subtype /FileAttachment /Rect [0 0 1 1] >>"}, ""},
       Hidden::Comments, 0},
      {"a FileAttachment is an attachment", {"", "/Annots [4 0 R]", {"<< /Subtype /FileAttachment /Rect [0 0 1 1] >>"}, ""},
       Hidden::Attachments, 1},
      {"a Widget is no comment", {"", "/Annots [4 0 R]", {"<< /Subtype /Widget /FT /Tx /T (f) /Rect [0 0 1 1] >>"}, ""},
       Hidden::Comments, 0},
      {"a Link with AA counts twice", {"", "/Annots [4 0 R]", {"<< /Subtype /Link /Rect [0 0 1 1] /AA << >> >>"}, ""},
       Hidden::Actions, 2},
      {"a Widget with A counts once", {"", "/Annots [4 0 R]", {"<< /Subtype /Widget /FT /Btn /T (b) /Rect [0 0 1 1] /A << /S /JavaScript /JS (x) >> >>"}, ""},
       Hidden::Actions, 1},
      {"a destination OpenAction is no action", {"/OpenAction [3 0 R /Fit]", "", {}, ""}, Hidden::Actions, 0},
      {"a JavaScript OpenAction is one", {"/OpenAction << /S /JavaScript /JS (app.alert(1)) >>", "", {}, ""}, Hidden::Actions, 1},
      {"catalog AA, page AA and document scripts", {"/AA << >> /Names << /JavaScript << /Names [(a) 4 0 R] >> >>", "/AA << >>", {"<< >>"}, ""},
       Hidden::Actions, 3},
      {"a widget found only in Annots is a field", {"", "/Annots [4 0 R]", {"<< /Subtype /Widget /FT /Tx /T (f) /Rect [0 0 1 1] >>"}, ""},
       Hidden::FormFields, 1},
      {"text in render mode 3", {"", "/Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >>", {stream("BT /F1 12 Tf 3 Tr 72 700 Td (abc) Tj ET"), helvetica}, ""},
       Hidden::HiddenText, 3},
      {"optional content with no group off", {"/OCProperties << /OCGs [5 0 R] /D << >> >>", "/Contents 4 0 R /Resources << /Properties << /P 5 0 R >> >>", {stream("/OC /P BDC 0 0 1 1 re f EMC"), "<< /Type /OCG /Name (A) >>"}, ""},
       Hidden::HiddenLayers, 0},
      {"a group off and its section", {"/OCProperties << /OCGs [5 0 R] /D << /OFF [5 0 R] >> >>", "/Contents 4 0 R /Resources << /Properties << /P 5 0 R >> >>", {stream("/OC /P BDC 0 0 1 1 re f EMC"), "<< /Type /OCG /Name (A) >>"}, ""},
       Hidden::HiddenLayers, 2},
      {"an outline of three", {"/Outlines 4 0 R", "", {"<< /First 5 0 R >>", "<< /Next 6 0 R /First 7 0 R >>", "<< >>", "<< >>"}, ""},
       Hidden::Bookmarks, 3},
      {"a looping outline stops at its bound", {"/Outlines 4 0 R", "", {"<< /First 5 0 R >>", "<< /Next 6 0 R >>", "<< /Next 5 0 R >>"}, ""},
       Hidden::Bookmarks, sanitize::kOutlineChain},
      {"catalog and page PieceInfo", {"/PieceInfo << >>", "/PieceInfo << >>", {}, ""}, Hidden::PrivateData, 2},
  };
  for (const Row& row : rows) {
    const Document doc = open(row.file);
    const auto found = sanitize::scan(doc);
    // Nine entries even where most counts are zero; count() below indexes into them, so a short
    // list has to stop the test here.
    ASSERT_EQ(found.size(), 9u) << row.what;
    EXPECT_EQ(count(found, row.kind), row.count) << row.what;
  }
}

// The catalog and both pages point at the same stream, object 5, and it still counts three times:
// the sum goes by the places that refer to XMP, not by distinct streams.
TEST(HiddenScan, MetadataAddsInfoCatalogAndEveryPage) {
  // Five Info entries, the catalog's XMP and two pages' XMP: eight.
  const Document doc = folium_testing::open_text(folium_testing::write_pdf(
      {"<< /Type /Catalog /Pages 2 0 R /Metadata 5 0 R >>", "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] /Metadata 5 0 R >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] /Metadata 5 0 R >>", stream("<x/>"),
       "<< /Title (a) /Author (b) /Subject (c) /Keywords (d) /Creator (e) >>"},
      1, "/Info 6 0 R"));
  EXPECT_EQ(count(sanitize::scan(doc), Hidden::Metadata), 8u);
}

TEST(HiddenScan, ACyclicNameTreeAndNoRootStillEnd) {
  // Kids pointing back at their own node: cut by the nesting bound, one entry per level.
  const Document cyclic = open({"/Names << /EmbeddedFiles 4 0 R >>", "", {"<< /Names [(a) 5 0 R] /Kids [4 0 R] >>", "<< >>"}, ""});
  // The node is visited at depth 0 and then once for each level down to kNameTreeDepth, and each
  // visit adds its single pair, hence the one extra.
  EXPECT_EQ(count(sanitize::scan(cyclic), Hidden::Attachments), sanitize::kNameTreeDepth + 1);

  // The file has an outline, private data and a comment, so zeros for those kinds can only come
  // from the missing catalog. Info, object 7, hangs off the trailer and is still reached: Title
  // and Author make 2.
  Document rootless = open({"/Outlines 5 0 R /PieceInfo << >>", "/Annots [4 0 R]", {"<< /Rect [0 0 1 1] >>", "<< /First 6 0 R >>", "<< >>", "<< /Title (t) /Author (a) >>"}, "/Info 7 0 R"});
  // Removed from the parsed document, not from the text, so the file opens normally first and only
  // the scan meets a trailer without Root.
  rootless.trailer.remove("Root");
  const auto found = sanitize::scan(rootless);
  ASSERT_EQ(found.size(), 9u);
  for (std::size_t i = 0; i < found.size(); ++i) {
    EXPECT_EQ(found[i].kind, sanitize::kAllHidden[i]);
    EXPECT_EQ(found[i].count, found[i].kind == Hidden::Metadata ? 2u : 0u) << i;
  }
}

// One page with hidden text and a hidden layer makes the scan read page content and resolve the
// group's state, the work most likely to touch the document on the way.
TEST(HiddenScan, ScanningTwiceAgreesAndChangesNothing) {
  const Document doc = open({"/OCProperties << /OCGs [6 0 R] /D << /OFF [6 0 R] >> >>",
                             "/Contents 4 0 R /Resources << /Font << /F1 5 0 R >> /Properties << /P 6 0 R >> >>",
                             {stream("BT /F1 12 Tf 3 Tr 72 700 Td (abc) Tj ET /OC /P BDC 0 0 1 1 re f EMC"),
                              "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>", "<< /Type /OCG /Name (A) >>"},
                             ""});
  const auto first = sanitize::scan(doc);
  EXPECT_EQ(count(first, Hidden::HiddenText), 3u);
  EXPECT_EQ(count(first, Hidden::HiddenLayers), 2u);
  // Compares kinds, counts and order together, so a count that depended on something kept from the
  // first pass would show.
  EXPECT_EQ(sanitize::scan(doc), first);
  // An object marked as modified would be written out by a later save, and the rewrite flag is the
  // one removals set; a scan may leave neither behind.
  EXPECT_TRUE(doc.modified_objects().empty());
  EXPECT_FALSE(doc.needs_full_rewrite);
}

// UseOutlines asks the viewer to open the bookmarks panel, which would have nothing to show once
// Outlines is gone. Other modes don't depend on the outline and are kept.
TEST(HiddenRemoval, BookmarksTakeThePageModeThatShowsThem) {
  struct Row {
    const char* mode;
    // Whether PageMode is still in the catalog after the removal.
    bool kept;
  } rows[] = {{"UseOutlines", false}, {"UseThumbs", true}};
  for (const Row& row : rows) {
    Document doc = open({std::string("/Outlines 4 0 R /PageMode /") + row.mode, "", {"<< /First 5 0 R >>", "<< >>"}, ""});
    const auto report = sanitize::remove_hidden(doc, {Hidden::Bookmarks});
    ASSERT_TRUE(report.has_value()) << row.mode;
    // The count covers outline items, not the root: object 4 is the root and 5 the one item.
    EXPECT_EQ(*report, (std::vector<Finding>{{Hidden::Bookmarks, 1}}));
    const Dict root = catalog_of(doc);
    EXPECT_FALSE(root.contains("Outlines"));
    EXPECT_EQ(root.contains("PageMode"), row.kept) << row.mode;
    EXPECT_TRUE(doc.needs_full_rewrite);
  }
}

// Object 9 is one action shared by the catalog, the page, the name tree and three annotations.
// What goes is decided by the entry that refers to it and by the annotation's subtype, so the same
// action leaves the widget but stays on the Text annotation.
TEST(HiddenRemoval, ActionsGoAndDestinationsStay) {
  Document doc = open({"/OpenAction << /S /JavaScript /JS (x) >> /AA << /WC 9 0 R >> /Names << /JavaScript << /Names [(a) 9 0 R] >> >>",
                       "/AA << /O 9 0 R >> /Annots [4 0 R 5 0 R 6 0 R 7 0 R]",
                       {"<< /Subtype /Link /Rect [0 0 1 1] >>",
                        "<< /Subtype /Widget /FT /Btn /T (b) /Rect [0 0 1 1] /A 9 0 R /AP << /N 8 0 R >> >>",
                        "<< /Subtype /Square /Rect [0 0 1 1] /AA << /E 9 0 R >> >>",
                        "<< /Subtype /Text /Rect [0 0 1 1] /A 9 0 R >>", stream(""),
                        "<< /S /JavaScript /JS (y) >>"},
                       ""});
  ASSERT_TRUE(sanitize::remove_hidden(doc, {Hidden::Actions}).has_value());
  const Dict root = catalog_of(doc);
  EXPECT_FALSE(root.contains("OpenAction"));
  EXPECT_FALSE(root.contains("AA"));
  // Only the script tree is taken out of Names; the dictionary itself stays, and this line
  // dereferences it on that ground.
  EXPECT_FALSE(sanitize::sub(doc, root, "Names")->contains("JavaScript"));
  // Kept in a named variable because `annots` below points into it; calling page_of(doc) inside
  // that expression would leave the pointer to a destroyed copy.
  const Dict page = page_of(doc);
  EXPECT_FALSE(page.contains("AA"));
  const auto* annots = page.get("Annots")->as_array();
  ASSERT_NE(annots, nullptr);
  ASSERT_EQ(annots->size(), 3u) << "the link goes";
  EXPECT_FALSE(object_dict(doc, 5).contains("A")) << "a widget's action";
  EXPECT_FALSE(object_dict(doc, 6).contains("AA"));
  EXPECT_TRUE(object_dict(doc, 7).contains("A")) << "only widgets lose A alone";

  // An array as OpenAction only says where to open, so it counts as no action. Asking for Actions
  // alone would find nothing and be refused, so the file also has one bookmark, which gives the
  // removal something to do.
  Document destination = open({"/OpenAction [3 0 R /Fit] /Outlines 4 0 R", "", {"<< /First 5 0 R >>", "<< >>"}, ""});
  ASSERT_TRUE(sanitize::remove_hidden(destination, {Hidden::Actions, Hidden::Bookmarks}).has_value());
  EXPECT_TRUE(catalog_of(destination).contains("OpenAction"));
}

// Objects 4 and 5 are a note and its popup, 6 a redaction mark, 7 a widget, 8 a link, and the
// sixth entry is a dictionary written straight into the array. The popup leaves with its note but
// isn't counted as a comment of its own.
TEST(HiddenRemoval, CommentsGoWithTheirPopupsAndTheRestStays) {
  Document doc = open({"", "/Annots [4 0 R 5 0 R 6 0 R 7 0 R 8 0 R << /Subtype /Text /Rect [0 0 1 1] >>]",
                       {"<< /Subtype /Text /Rect [0 0 1 1] /Popup 5 0 R >>",
                        "<< /Subtype /Popup /Rect [0 0 1 1] /Parent 4 0 R >>",
                        "<< /Subtype /Redact /Rect [0 0 1 1] >>",
                        "<< /Subtype /Widget /FT /Tx /T (f) /Rect [0 0 1 1] >>",
                        "<< /Subtype /Link /Rect [0 0 1 1] >>"},
                       ""});
  const auto report = sanitize::remove_hidden(doc, {Hidden::Comments});
  ASSERT_TRUE(report.has_value());
  EXPECT_EQ(*report, (std::vector<Finding>{{Hidden::Comments, 2}})) << "the note and the direct one";
  const Dict page = page_of(doc);
  const auto* annots = page.get("Annots")->as_array();
  ASSERT_NE(annots, nullptr);
  // Six entries less the note and its popup. The checks below also fix that the remaining ones
  // keep their order.
  ASSERT_EQ(annots->size(), 4u);
  EXPECT_EQ((*annots)[0].as_ref(), (ObjRef{6, 0}));
  EXPECT_EQ((*annots)[1].as_ref(), (ObjRef{7, 0}));
  EXPECT_EQ((*annots)[2].as_ref(), (ObjRef{8, 0}));
  EXPECT_NE((*annots)[3].as_dict(), nullptr) << "a dictionary written into Annots stays";
}

// Two attachments are counted: the pair in EmbeddedFiles and the FileAttachment annotation, object
// 4. The AF lists add nothing to the count; the catalog's goes, while the page's and the Square's
// stay, though they name the same file specification.
TEST(HiddenRemoval, AttachmentsLeaveThePagesAndAnnotationsFiles) {
  Document doc = open({"/Names << /EmbeddedFiles << /Names [(a) 6 0 R] >> /Dests << >> >> /AF [6 0 R]",
                       "/AF [6 0 R] /Annots [4 0 R 5 0 R]",
                       {"<< /Subtype /FileAttachment /Rect [0 0 1 1] /FS 6 0 R >>",
                        "<< /Subtype /Square /Rect [0 0 1 1] /AF [6 0 R] >>", "<< /Type /Filespec /F (a.txt) >>"},
                       ""});
  const auto report = sanitize::remove_hidden(doc, {Hidden::Attachments});
  ASSERT_TRUE(report.has_value());
  EXPECT_EQ(*report, (std::vector<Finding>{{Hidden::Attachments, 2}}));
  const Dict root = catalog_of(doc);
  EXPECT_FALSE(root.contains("AF"));
  // Names must outlive the removal because Dests still lives in it; dropping the whole dictionary
  // would lose the document's named destinations.
  const auto names = sanitize::sub(doc, root, "Names");
  ASSERT_TRUE(names.has_value());
  EXPECT_FALSE(names->contains("EmbeddedFiles"));
  EXPECT_TRUE(names->contains("Dests"));
  const Dict page = page_of(doc);
  EXPECT_TRUE(page.contains("AF"));
  ASSERT_EQ(page.get("Annots")->as_array()->size(), 1u);
  EXPECT_TRUE(object_dict(doc, 5).contains("AF"));
}

// Removing the fields takes their widgets off the page, drawn appearance and all: neither a
// value without an appearance nor one drawn in it can be read from the page afterwards, and a
// comment over them stays as it was.
TEST(HiddenRemoval, FormFieldsGoWithTheirWidgetsAndTheFormGoes) {
  // Field 4 has a value but no appearance; field 6 has both, with the value drawn by stream 7.
  // Object 5 is the font they share and 8 the comment lying over both.
  Document doc = open({"/AcroForm << /Fields [4 0 R 6 0 R] /DA (/Helv 0 Tf 0 g) /DR << /Font << /Helv 5 0 R >> >> >>",
                       "/Annots [4 0 R 6 0 R 8 0 R]",
                       {"<< /Subtype /Widget /FT /Tx /T (name) /V (Hidden value) /Rect [72 700 272 720] /P 3 0 R >>",
                        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
                        "<< /Subtype /Widget /FT /Tx /T (drawn) /V (Drawn value) /Rect [72 600 272 620] /P 3 0 R "
                        "/AP << /N 7 0 R >> >>",
                        stream("BT /Helv 12 Tf 2 5 Td (Drawn value) Tj ET",
                               "/Type /XObject /Subtype /Form /BBox [0 0 200 20] /Resources << /Font << /Helv 5 0 R >> >>"),
                        "<< /Subtype /Square /Rect [60 590 300 730] /C [1 0 0] /Contents (Kept note) >>"},
                       ""});
  const auto report = sanitize::remove_hidden(doc, {Hidden::FormFields});
  ASSERT_TRUE(report.has_value()) << report.error().message();
  EXPECT_EQ(*report, (std::vector<Finding>{{Hidden::FormFields, 2}}));
  EXPECT_FALSE(catalog_of(doc).contains("AcroForm"));
  const Dict page = page_of(doc);
  ASSERT_TRUE(page.contains("Annots"));
  ASSERT_EQ(page.get("Annots")->as_array()->size(), 1u);
  // Checks which annotation is left, since a size of 1 would also fit a widget that stayed in
  // place of the comment.
  EXPECT_EQ(page.get("Annots")->as_array()->at(0).as_ref(), (ObjRef{8, 0}));
  // Searching the saved bytes catches a value left in an object that no page refers to any longer,
  // which the text extraction below wouldn't show.
  const auto saved = folium_testing::saved(doc);
  for (const char* gone : {"Hidden value", "Drawn value"}) EXPECT_EQ(saved.find(gone), std::string::npos) << gone;
  // An extra check made only where the tool is installed; the ones above have already run without
  // it, so the test isn't skipped.
  if (folium_testing::have_tool("pdftotext")) {
    folium_testing::TempDir dir;
    folium_testing::write_file(dir / "f.pdf", saved);
    const auto text = folium_testing::run_tool({"pdftotext", (dir / "f.pdf").string(), "-"});
    EXPECT_EQ(text.out.find("Hidden value"), std::string::npos) << text.out;
    EXPECT_EQ(text.out.find("Drawn value"), std::string::npos) << text.out;
  }
}

// Group 4 is off and 5 is on. Group 4 is taken out of OCGs and of the flat lists of D, and the
// nested or separate structures that mention it are left alone: inner arrays of Order, RBGroups,
// AS and Configs.
TEST(HiddenRemoval, HiddenLayersLeaveOnlyTheDefaultConfigurationsLists) {
  Document doc = open({"/OCProperties << /OCGs [4 0 R 5 0 R] /D << /OFF [4 0 R] /ON [5 0 R] /Order [4 0 R 5 0 R [4 0 R]] "
                       "/Locked [4 0 R] /RBGroups [[4 0 R 5 0 R]] /AS [<< /OCGs [4 0 R] >>] >> /Configs [<< /OFF [4 0 R] >>] >>",
                       "", {"<< /Type /OCG /Name (A) >>", "<< /Type /OCG /Name (B) >>"}, ""});
  const auto report = sanitize::remove_hidden(doc, {Hidden::HiddenLayers});
  ASSERT_TRUE(report.has_value());
  // One for the group that is off; the page has no content, so no marked section adds to it.
  EXPECT_EQ(*report, (std::vector<Finding>{{Hidden::HiddenLayers, 1}}));
  const auto properties = sanitize::sub(doc, catalog_of(doc), "OCProperties");
  ASSERT_TRUE(properties.has_value());
  const Dict config = *sanitize::sub(doc, *properties, "D");
  // A missing entry and one that isn't an array both give an empty list, so the checks for empty
  // lists below hold whether the removal empties the array or drops the key.
  const auto refs = [](const Object* array) {
    std::vector<Object> out;
    if (array && array->as_array()) out = *array->as_array();
    return out;
  };
  const Object b{ObjRef{5, 0}};
  EXPECT_EQ(refs(properties->get("OCGs")), std::vector<Object>{b});
  EXPECT_TRUE(refs(config.get("OFF")).empty());
  EXPECT_EQ(refs(config.get("ON")), std::vector<Object>{b});
  // [4 5 [4]] becomes [5 [4]]: the direct reference goes, and the inner array stays with its own
  // reference to 4.
  const auto order = refs(config.get("Order"));
  ASSERT_EQ(order.size(), 2u) << "a nested array of Order is left as it is";
  EXPECT_EQ(order[0], b);
  EXPECT_TRUE(refs(config.get("Locked")).empty());
  // Counts the outer array only: its one inner group list is still there.
  EXPECT_EQ(refs(config.get("RBGroups")).size(), 1u);
  const auto usage = refs(config.get("AS"));
  ASSERT_EQ(usage.size(), 1u);
  EXPECT_EQ(refs(usage[0].as_dict()->get("OCGs")), std::vector<Object>{Object(ObjRef{4, 0})});
  EXPECT_EQ(refs(properties->get("Configs")).size(), 1u);
}

// The report keeps the order of the request, Bookmarks before Metadata although the enum has them
// the other way round, and leaves out Comments, which were asked for but not found.
TEST(HiddenRemoval, TheReportFollowsTheRequestAndMetadataTakesThumbnails) {
  Document doc = open({"/Outlines 4 0 R /Metadata 6 0 R", "/Thumb 7 0 R /Metadata 6 0 R /PieceInfo << >>",
                       {"<< /First 5 0 R >>", "<< >>", stream("<x/>"), stream("x", " /Width 1 /Height 1")},
                       "/Info << /Title (Secret title) >>"});
  const auto report = sanitize::remove_hidden(doc, {Hidden::Bookmarks, Hidden::Comments, Hidden::Metadata});
  ASSERT_TRUE(report.has_value());
  // Metadata is 3: one Info entry, the catalog's XMP and the page's. The thumbnail is removed
  // along with them but not counted.
  EXPECT_EQ(*report, (std::vector<Finding>{{Hidden::Bookmarks, 1}, {Hidden::Metadata, 3}}));
  EXPECT_FALSE(doc.trailer.contains("Info"));
  EXPECT_FALSE(catalog_of(doc).contains("Metadata"));
  const Dict page = page_of(doc);
  EXPECT_FALSE(page.contains("Metadata"));
  EXPECT_FALSE(page.contains("Thumb")) << "a thumbnail shows the page as it was";
  EXPECT_TRUE(page.contains("PieceInfo")) << "not asked for";
}

// The two calls treat an empty result differently: remove_hidden answers that there was nothing to
// do, while sanitize succeeds with an empty report.
TEST(HiddenRemoval, NothingPresentRefusesAndSanitizingSucceeds) {
  const std::vector<Hidden> all(sanitize::kAllHidden.begin(), sanitize::kAllHidden.end());
  Document clean = open({});
  const auto refused = sanitize::remove_hidden(clean, all);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().kind(), RedactErrorKind::NoMarks);
  // A refusal must leave the document as it was, or the next save would rewrite a file in which
  // nothing was removed.
  EXPECT_FALSE(clean.needs_full_rewrite);

  // Info would count as 1 in a scan even without a catalog, but the removal needs the catalog and
  // refuses before it touches the trailer.
  Document rootless = open({"", "", {}, "/Info << /Title (t) >>"});
  rootless.trailer.remove("Root");
  const auto no_catalog = sanitize::remove_hidden(rootless, {Hidden::Metadata});
  ASSERT_FALSE(no_catalog.has_value());
  EXPECT_EQ(no_catalog.error().kind(), RedactErrorKind::NoMarks);
  EXPECT_TRUE(rootless.trailer.contains("Info")) << "nothing changed";

  Document sanitized = open({});
  const auto done = sanitize::sanitize(sanitized);
  ASSERT_TRUE(done.has_value());
  EXPECT_TRUE(done->empty());
  // Set even though nothing was found, so sanitizing leads to a whole new file in each case and a
  // caller can't read an empty report as "no need to save".
  EXPECT_TRUE(sanitized.needs_full_rewrite);
}

TEST(HiddenRemoval, AnUnreadablePageStopsTheRemovalOfHiddenText) {
  // Page 1 has hidden text, page 2 content no filter can read: counting skips page 2,
  // removing refuses naming it.
  Document doc = folium_testing::open_text(folium_testing::write_pdf(
      {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 5 0 R /Resources << /Font << /F1 7 0 R >> >> >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 6 0 R >>",
       stream("BT /F1 12 Tf 3 Tr 72 700 Td (abc) Tj ET"), stream("xx", " /Filter /NoSuchDecode"),
       "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"}));
  // Page 1 alone gives the three glyphs of (abc); a scan reports what it can read and doesn't fail
  // over the rest.
  EXPECT_EQ(count(sanitize::scan(doc), Hidden::HiddenText), 3u);
  const auto refused = sanitize::remove_hidden(doc, {Hidden::HiddenText});
  ASSERT_FALSE(refused.has_value());
  // The page number in the message counts from 1: the unreadable page is the second one, index 1
  // in the list of pages.
  EXPECT_EQ(refused.error().message(), "page 2 has content that can't be read, so it can't be redacted safely");
}

// After sanitizing, the next save is one whole new file: the removed words are nowhere in it.
TEST(HiddenRemoval, TheSaveAfterSanitizingHoldsNothingRemoved) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  // The doubled backslashes reach the PDF as \( and \), its escapes for parentheses inside a
  // literal string. Each secret word sits in a different place: a script, a bookmark, the Info
  // dictionary, and page text drawn in render mode 3.
  Document doc = open({"/Outlines 4 0 R /OpenAction << /S /JavaScript /JS (app.alert\\('SecretScript'\\)) >>",
                       "/Contents 6 0 R /Resources << /Font << /F1 7 0 R >> >>",
                       {"<< /First 5 0 R >>", "<< /Title (SecretBookmark) >>",
                        stream("BT /F1 12 Tf 72 700 Td (Shown) Tj 3 Tr 0 -20 Td (SecretInk) Tj ET"),
                        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"},
                       "/Info << /Title (SecretTitle) >>"});
  ASSERT_TRUE(sanitize::sanitize(doc).has_value());
  const std::string saved = folium_testing::saved(doc);
  // An incremental save appends a section with its own startxref and keeps the old bytes before
  // it, so exactly one means no earlier revision is left in the file.
  std::size_t startxrefs = 0;
  for (std::size_t at = saved.find("startxref"); at != std::string::npos; at = saved.find("startxref", at + 1))
    ++startxrefs;
  EXPECT_EQ(startxrefs, 1u);
  // The QDF form has its streams uncompressed and no object streams, so the plain search below
  // sees words that compression would hide in the saved bytes.
  const std::string qdf = folium_testing::qpdf_rewrite(saved, {"--qdf", "--object-streams=disable"});
  ASSERT_FALSE(qdf.empty());
  for (const char* word : {"SecretTitle", "SecretBookmark", "SecretScript", "SecretInk"})
    EXPECT_EQ(qdf.find(word), std::string::npos) << word;
  // The counterpart to the searches above: the visible text has survived, and page text can be
  // found in this form at all, so the missing words aren't missing for want of readable content.
  EXPECT_NE(qdf.find("Shown"), std::string::npos);
}

}  // namespace sanitize_tests

namespace sanitize_sweep {

using folium_cos::document::Document;
namespace sanitize = folium_redact::sanitize;

// qpdf's verdict on a file: 0 clean, 3 warnings, 2 errors.
int qpdf_verdict(const std::string& bytes) {
  // The directory must stay until qpdf has finished; its destructor runs after the return value
  // has been taken.
  folium_testing::TempDir dir;
  folium_testing::write_file(dir / "f.pdf", bytes);
  return folium_testing::run_tool({"qpdf", "--check", (dir / "f.pdf").string()}).exit_code;
}

// Files nobody here made: the scan gives nine counts and changes nothing; sanitizing a copy
// either refuses with a typed error or leaves nothing to count, and a file qpdf accepted
// stays accepted.
TEST(HiddenSweep, OutsideFilesScanAndSanitizeCleanly) {
  const auto files = folium_testing::corpus_files();
  if (files.empty()) GTEST_SKIP() << "the corpus is absent";
  // Without qpdf the sweep still runs and checks the counts; only the comparison of verdicts is
  // left out.
  const bool judge = folium_testing::have_tool("qpdf");
  std::size_t sanitized = 0;
  for (const auto& path : files) {
    SCOPED_TRACE(path.string());
    const std::string bytes = folium_testing::read_file(path);
    // The parser gets its own copy of the bytes, because the originals are needed again below for
    // the verdict on the untouched file.
    auto opened = Document::open(folium_cos::bytes::make_buffer(std::vector<std::uint8_t>(bytes.begin(), bytes.end())));
    // Files that don't open and encrypted ones are passed over and don't count as sanitized.
    if (!opened || opened->trailer.get("Encrypt")) continue;
    const Document& doc = *opened;
    // Taken before the scan and compared with the list after it, and not with an empty one, so the
    // check doesn't depend on what opening a file leaves in that list.
    const auto edited = doc.modified_objects();
    const auto found = sanitize::scan(doc);
    ASSERT_EQ(found.size(), 9u);
    EXPECT_EQ(doc.modified_objects(), edited) << "the scan changed nothing";
    // Sanitizing changes its document, so it works on a clone.
    Document copy = doc.clone();
    const auto done = sanitize::sanitize(copy);
    if (!done) continue;
    ++sanitized;
    EXPECT_TRUE(copy.needs_full_rewrite);
    // A second scan of the result must come to zero for every kind, which holds the two sides
    // together: anything the scan counts, sanitizing has to remove.
    for (const auto& left : sanitize::scan(copy)) EXPECT_EQ(left.count, 0u) << sanitize::label(left.kind);
    // A file qpdf already reports errors for says nothing about the sanitizer, so it isn't
    // compared. One with warnings (3) is, and its result may have warnings too, but no errors.
    if (!judge || qpdf_verdict(bytes) == 2) continue;
    EXPECT_NE(qpdf_verdict(folium_testing::saved(copy)), 2);
  }
  // Keeps the sweep from passing with nothing done: if each file were skipped or refused, none of
  // the checks on sanitized copies would have run.
  EXPECT_GT(sanitized, 0u);
}

}  // namespace sanitize_sweep

namespace words_outside {

using folium_cos::document::Document;
using folium_redact::sanitize::Finding;
using folium_redact::sanitize::Hidden;

// A word redacted from the page text may still sit in a bookmark, a comment, a field's value
// or the document information: each place is found, case-folded unless asked otherwise.
TEST(WordsOutsidePages, EachPlaceThatStillHoldsAWordIsFound) {
  // Object 4 is Info, 5 and 6 the outline and its item, 7 a comment and 8 a form field. Each holds
  // the word once, and only the comment spells it in lower case, so it is the one place a
  // case-sensitive search drops.
  const Document doc = folium_testing::open_text(folium_testing::write_pdf(
      {"<< /Type /Catalog /Pages 2 0 R /Outlines 5 0 R /AcroForm << /Fields [8 0 R] >> >>",
       "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [7 0 R 8 0 R] >>",
       "<< /Title (Falcon report) /Author (Someone) >>",
       "<< /First 6 0 R /Last 6 0 R /Count 1 >>",
       "<< /Title (Personnel file: Project Falcon) /Parent 5 0 R >>",
       "<< /Type /Annot /Subtype /Text /Rect [10 10 30 30] /Contents (falcon notes) >>",
       "<< /Type /Annot /Subtype /Widget /FT /Tx /T (code) /V (Falcon) /Rect [72 700 272 720] >>"},
      1, "/Info 4 0 R"));
  struct Row {
    // A place counts if it holds at least one of the words: with "nowhere" and "Someone" the
    // Info's Author is enough for one finding.
    std::vector<std::string> words;
    bool case_sensitive;
    // In enum order and without the kinds that have no match, unlike a scan, which lists all nine;
    // no match at all gives an empty list.
    std::vector<Finding> found;
  } rows[] = {
      {{"Falcon"}, false,
       {{Hidden::Metadata, 1}, {Hidden::Comments, 1}, {Hidden::FormFields, 1}, {Hidden::Bookmarks, 1}}},
      {{"Falcon"}, true, {{Hidden::Metadata, 1}, {Hidden::FormFields, 1}, {Hidden::Bookmarks, 1}}},
      {{"nowhere", "Someone"}, false, {{Hidden::Metadata, 1}}},
      {{"nowhere"}, false, {}},
      {{""}, false, {}},
  };
  // The failure message prints the first word, so each row needs at least one.
  for (const Row& row : rows)
    EXPECT_EQ(folium_redact::sanitize::words_outside_pages(doc, row.words, row.case_sensitive), row.found)
        << row.words.front() << " " << row.case_sensitive;
}

}  // namespace words_outside
