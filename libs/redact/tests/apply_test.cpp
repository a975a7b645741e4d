// Applying redaction marks to a whole document: what goes, what stays, and the refusals that
// leave the document as it was.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "folium/cos/names.hpp"
#include "folium/forms/forms.hpp"
#include "folium/model/pages.hpp"
#include "folium/redact/page.hpp"
#include "folium/redact/redact.hpp"
#include "folium/testing/cos_documents.hpp"

namespace {

using namespace folium_cos::names;
using folium_redact::RedactError;
using folium_redact::RedactErrorKind;

// "Secret" has its baseline at y 700, inside the rectangle of mark(); "Public", at y 400, lies far
// below it and shows that text outside a mark survives.
constexpr const char* kSecret = "BT /F1 12 Tf 100 700 Td (Secret) Tj ET\nBT /F1 12 Tf 100 400 Td (Public) Tj ET";

std::string stream(const std::string& body, const std::string& dict = "") {
  return folium_testing::stream_object(body, "", " " + dict);
}

// 1 catalog, 2 page tree, 3 Helvetica (F1), 4 a vertical font (FV), then each page and its
// content stream (pages at 5 and 7), then `extra` from 9 (null objects fill a second page's
// place when there is one page).
struct Spec {
  // One entry per page. An entry that starts with "<<" is used as a whole stream object, which
  // lets a test give a broken one; other text is wrapped by stream().
  std::vector<std::string> contents;
  // May be shorter than `contents`: pages past its end get no Annots entry. `page_extra` works the
  // same way.
  std::vector<std::string> annots;  // per page, the Annots array's inside
  std::string catalog_extra;
  // Starts at object 9 with one or two pages; a third page would take 9 and 10 and shift these
  // numbers.
  std::vector<std::string> extra;
  std::vector<std::string> page_extra;
};

// An object's number is its place in `objects` plus one, so the order of the pushes has to match
// the references written into the strings: page i is object 5 + 2i and its content 6 + 2i.
Document make(const Spec& spec) {
  std::string kids;
  for (std::size_t i = 0; i < spec.contents.size(); ++i)
    kids += std::to_string(5 + 2 * i) + " 0 R ";
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R " + spec.catalog_extra + " >>",
      "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(spec.contents.size()) + " >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
      "<< /Type /Font /Subtype /Type0 /BaseFont /X /Encoding /Identity-V >>",
  };
  for (std::size_t i = 0; i < spec.contents.size(); ++i) {
    const std::string annots = i < spec.annots.size() ? spec.annots[i] : "";
    const std::string more = i < spec.page_extra.size() ? spec.page_extra[i] : "";
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << "
                      "/F1 3 0 R /FV 4 0 R >> >> /Contents " +
                      std::to_string(6 + 2 * i) + " 0 R" +
                      (annots.empty() ? "" : " /Annots [" + annots + "]") + " " + more + " >>");
    objects.push_back(spec.contents[i].starts_with("<<") ? spec.contents[i] : stream(spec.contents[i]));
  }
  while (objects.size() < 8) objects.push_back("null");
  objects.insert(objects.end(), spec.extra.begin(), spec.extra.end());
  return folium_testing::open_objects(objects);
}

// A mark over "Secret" (drawn at 100 700 in 12 pt).
std::string mark(const std::string& more = "/IC [1 0 0]") {
  return "<< /Type /Annot /Subtype /Redact /Rect [95 695 160 715] " + more + " >>";
}

// Page `index`'s content, its streams joined, overlays included.
std::string content_of(const Document& doc, std::size_t index) {
  // The pages are looked up anew at each call, so this shows the document as it is after an apply.
  const auto pages = folium_model::pages(doc);
  auto streams = folium_redact::page_streams(doc, pages.at(index).dict, index);
  EXPECT_TRUE(streams);
  std::string out;
  for (const auto& d : streams->decoded) out += std::string(d.begin(), d.end()) + "\n";
  return out;
}

std::size_t annot_count(const Document& doc, std::size_t index) {
  return folium_redact::annots_of(doc, folium_model::pages(doc).at(index).dict).size();
}

TEST(Apply, RemovesTheCoveredTextDrawsTheOverlayAndAsksForAFullRewrite) {
  // The overlay text holds balanced parentheses, which a PDF string may carry unescaped. The
  // overlay writes them with backslashes, and the check below expects that form.
  Document doc = make({.contents = {kSecret}, .annots = {"9 0 R"},
                       .extra = {mark("/IC [1 0 0] /OverlayText ((b)(6))")}});
  const auto done = folium_redact::apply(doc, std::nullopt);
  ASSERT_TRUE(done) << done.error().message();
  EXPECT_EQ(done->marks_applied, 1u);
  EXPECT_EQ(done->pages_redacted, 1u);
  EXPECT_GT(done->glyphs_removed, 0u);
  const std::string content = content_of(doc, 0);
  // Searched without parentheses, so the word is also caught as part of a longer string.
  EXPECT_EQ(content.find("Secret"), std::string::npos) << content;
  EXPECT_NE(content.find("(Public)"), std::string::npos);
  EXPECT_NE(content.find("FLHelv"), std::string::npos) << content;
  EXPECT_NE(content.find("(\\(b\\)\\(6\\)) Tj"), std::string::npos) << content;
  // The fill colour from /IC, then the mark's rectangle as corner and size: 160 - 95 = 65 and 715
  // - 695 = 20.
  EXPECT_NE(content.find("1 0 0 rg\n95 695 65 20 re f"), std::string::npos) << content;
  EXPECT_EQ(annot_count(doc, 0), 0u);
  // An incremental save would append the changes and leave the old content readable in the file's
  // earlier bytes.
  EXPECT_TRUE(doc.needs_full_rewrite);
}

TEST(Apply, RefusalsLeaveTheDocumentUnchanged) {
  // The filter name is unknown, so the content cannot be decoded. It is passed as a whole object
  // because stream() would write a plain, readable one.
  const std::string undecodable = "<< /Length 5 /Filter /NoSuchDecode >>\nstream\nxxxxx\nendstream";
  struct Row {
    const char* what;
    Spec spec;
    RedactErrorKind kind;
    // Empty when the wording is not compared in this test; the overlay text message has a test of
    // its own below.
    std::string message;
  } rows[] = {
      {"no marks", {.contents = {kSecret}}, RedactErrorKind::NoMarks,
       "there are no redaction marks to apply"},
      {"a Greek overlay letter",
       {.contents = {kSecret, kSecret}, .annots = {"", "9 0 R"},
        .extra = {mark("/IC [0 0 0] /OverlayText (\\316\\261)")}},
       RedactErrorKind::Message, ""},
      {"undecodable content on page 2",
       {.contents = {kSecret, undecodable}, .annots = {"", "9 0 R"}, .extra = {mark()}},
       RedactErrorKind::Unreadable,
       "page 2 has content that can't be read, so it can't be redacted safely"},
      {"vertical text under a mark",
       {.contents = {"BT /FV 12 Tf 100 700 Td <0001> Tj ET"}, .annots = {"9 0 R"},
        .extra = {mark()}},
       RedactErrorKind::VerticalText,
       "page 1 has vertical-writing text under a redaction mark, which Folium cannot remove "
       "yet, so nothing was changed"},
  };
  for (const Row& row : rows) {
    Document doc = make(row.spec);
    // The engine runs apply on a working copy; the refusals named here come before any change.
    const std::string before = folium_testing::saved(doc);
    const auto done = folium_redact::apply(doc, std::nullopt);
    ASSERT_FALSE(done) << row.what;
    EXPECT_EQ(done.error().kind(), row.kind) << row.what;
    if (!row.message.empty()) {
      EXPECT_EQ(done.error().message(), row.message) << row.what;
    }
    EXPECT_EQ(folium_testing::saved(doc), before) << row.what;
    // Checked apart from the bytes: a refused apply must not ask for a full rewrite either.
    EXPECT_FALSE(doc.needs_full_rewrite) << row.what;
  }
}

// The mark sits on the second page, index 1, so the message has to count pages from 1. Its ending
// matters as well: it tells the user what to change and that nothing was redacted.
TEST(Apply, UndrawableOverlayTextNamesThePageAndSaysNothingWasRedacted) {
  Document doc = make({.contents = {kSecret, kSecret}, .annots = {"", "9 0 R"},
                       .extra = {mark("/IC [0 0 0] /OverlayText (\\316\\261)")}});
  const auto done = folium_redact::apply(doc, std::nullopt);
  ASSERT_FALSE(done);
  const std::string m = done.error().message();
  EXPECT_NE(m.find("the overlay text of a redaction mark on page 2"), std::string::npos) << m;
  EXPECT_TRUE(m.ends_with("; change or clear that mark's overlay text, then apply again "
                          "(nothing was redacted)"))
      << m;
  // A line break is drawn as "?" and passes.
  Document ok = make({.contents = {kSecret}, .annots = {"9 0 R"},
                      .extra = {mark("/IC [0 0 0] /OverlayText (a\\nb)")}});
  EXPECT_TRUE(folium_redact::apply(ok, std::nullopt));
}

// Without /IC the mark draws neither the rectangle nor its overlay text, though the text is set;
// the covered words still go.
TEST(Apply, MarkWithoutFillRemovesButDrawsNothing) {
  Document doc = make({.contents = {kSecret}, .annots = {"9 0 R"},
                       .extra = {mark("/OverlayText (x)")}});
  ASSERT_TRUE(folium_redact::apply(doc, std::nullopt));
  const std::string content = content_of(doc, 0);
  EXPECT_EQ(content.find("Secret"), std::string::npos);
  EXPECT_EQ(content.find(" re f"), std::string::npos) << content;
  EXPECT_EQ(content.find("(x)"), std::string::npos);
}

TEST(Apply, PageWithoutMarksIsUntouchedAndAOneStreamPageGetsAOneElementArray) {
  Document doc = make({.contents = {kSecret, kSecret}, .annots = {"", "9 0 R"},
                       .extra = {mark("")}});
  // A copy of the object, not a pointer to it, so that the comparison after the apply has the old
  // state to compare with.
  const auto page1 = *doc.get(5);
  ASSERT_TRUE(folium_redact::apply(doc, std::nullopt));
  EXPECT_EQ(*doc.get(5), page1);
  EXPECT_NE(content_of(doc, 0).find("(Secret)"), std::string::npos);
  const Dict* page2 = doc.get(7)->as_dict();
  ASSERT_TRUE(page2);
  // Contents was the single reference 8 0 R before. The mark has no fill and adds no overlay, so
  // the array holds one element, the rewritten content.
  const auto* contents = page2->get("Contents")->as_array();
  ASSERT_TRUE(contents);
  ASSERT_EQ(contents->size(), 1u);
  const auto s = doc.resolve(contents->front());
  ASSERT_TRUE(s->as_stream());
  EXPECT_EQ(s->as_stream()->dict.name("Filter"), "FlateDecode");
  EXPECT_FALSE(s->as_stream()->dict.get("FLAdded"));
  // The rewritten content has to be a new object; writing it into object 8 would change any page
  // that shares that stream.
  EXPECT_NE(*contents->front().as_ref(), (ObjRef{8, 0}));
  // The old stream stays: another page may share it.
  EXPECT_TRUE(doc.get(8)->as_stream());
}

// The mark spans x 95 to 160. The note at 160 to 180 shares just an edge with it and stays. The
// square at 150 to 170 overlaps it by 10 and goes, with its popup 12, though that lies far away at
// 300 300. Popup 13 belongs to the mark and goes with it.
TEST(Apply, CommentsOverTheMarkGoWithTheirPopupsTouchingOnesStay) {
  Document doc = make({
      .contents = {kSecret},
      .annots = {"9 0 R 10 0 R 11 0 R 12 0 R 13 0 R"},
      .extra = {mark(),
                "<< /Type /Annot /Subtype /Text /Rect [160 700 180 720] >>",
                "<< /Type /Annot /Subtype /Square /Rect [150 700 170 720] /Popup 12 0 R >>",
                "<< /Type /Annot /Subtype /Popup /Parent 11 0 R /Rect [300 300 400 400] >>",
                "<< /Type /Annot /Subtype /Popup /Parent 9 0 R /Rect [300 300 400 400] >>"},
  });
  const auto done = folium_redact::apply(doc, std::nullopt);
  ASSERT_TRUE(done) << done.error().message();
  // The square alone is counted; neither the popups nor the mark add to the number.
  EXPECT_EQ(done->comments_removed, 1u);
  const auto left = folium_redact::annots_of(doc, folium_model::pages(doc)[0].dict);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(*left[0].as_ref(), (ObjRef{10, 0}));
}

// One field, object 10, has a widget on each page, both with the same rectangle. The mark is on
// the first page alone, yet the second page's widget has to go too, because a widget left there
// would still show the field's value.
TEST(Apply, FieldWithAWidgetUnderAMarkGoesWholeAndCountsOnce) {
  Document doc = make({
      .contents = {kSecret, "BT ET"},
      .annots = {"9 0 R 11 0 R", "12 0 R"},
      .catalog_extra = "/AcroForm << /Fields [10 0 R] /XFA (x) /FLXfaLayout 1 >> /NeedsRendering true",
      .extra = {mark(),
                "<< /FT /Tx /T (name) /Kids [11 0 R 12 0 R] >>",
                "<< /Type /Annot /Subtype /Widget /Parent 10 0 R /Rect [100 700 150 710] /P 5 0 R >>",
                "<< /Type /Annot /Subtype /Widget /Parent 10 0 R /Rect [100 700 150 710] /P 7 0 R >>"},
  });
  const auto done = folium_redact::apply(doc, std::nullopt);
  ASSERT_TRUE(done) << done.error().message();
  // One field with two widgets counts once, and its widgets are not counted as comments.
  EXPECT_EQ(done->fields_removed, 1u);
  EXPECT_EQ(done->comments_removed, 0u);
  EXPECT_TRUE(folium_forms::fields(doc).empty());
  EXPECT_EQ(annot_count(doc, 0), 0u);
  EXPECT_EQ(annot_count(doc, 1), 0u);
  EXPECT_TRUE(done->xfa_removed);
  const Dict* catalog = doc.get(1)->as_dict();
  ASSERT_TRUE(catalog);
  EXPECT_FALSE(catalog->get("NeedsRendering"));
  const Dict* acro = catalog->get("AcroForm")->as_dict();
  ASSERT_TRUE(acro);
  // An XFA form can hold its own copy of the field values, so removing the field from AcroForm
  // alone would not be enough.
  EXPECT_FALSE(acro->get("XFA"));
  EXPECT_FALSE(acro->get("FLXfaLayout"));
}

// No field lies under the mark here, and the XFA entry still goes. AcroForm is a reference this
// time, so the change must reach object 10 and not just the catalog.
TEST(Apply, XfaThroughAReferenceIsDroppedOnAnyApply) {
  Document doc = make({.contents = {kSecret}, .annots = {"9 0 R"},
                       .catalog_extra = "/AcroForm 10 0 R /NeedsRendering true",
                       .extra = {mark(), "<< /Fields [] /XFA 11 0 R >>", stream("<xdp/>")}});
  const auto done = folium_redact::apply(doc, std::nullopt);
  ASSERT_TRUE(done) << done.error().message();
  EXPECT_TRUE(done->xfa_removed);
  EXPECT_FALSE(doc.get(10)->as_dict()->get("XFA"));
  EXPECT_FALSE(doc.get(1)->as_dict()->get("NeedsRendering"));
}

// The first overlay's text lies under the second mark. If it were taken for page text that should
// have gone, the second apply would fail.
TEST(Apply, AnEarlierOverlayIsLeftOutOfVerification) {
  // Object 10 is a second mark over the same place, put on the page after the first apply.
  Document doc = make({.contents = {kSecret}, .annots = {"9 0 R"},
                       .extra = {mark("/IC [0 0 0] /OverlayText (Covered)"),
                                 mark("/IC [0 0 0] /OverlayText (Again)")}});
  ASSERT_TRUE(folium_redact::apply(doc, std::nullopt));
  ASSERT_NE(content_of(doc, 0).find("(Covered)"), std::string::npos);
  Object object = *doc.get(5);
  // The first apply took mark 9 off the page, so Annots is set afresh with mark 10 alone. The page
  // is edited as a copy and then stored back.
  object.as_dict_mut()->set("Annots", Object(folium_cos::object::Array{Object(ObjRef{10, 0})}));
  doc.set(5, 0, std::move(object));
  const auto done = folium_redact::apply(doc, std::nullopt);
  ASSERT_TRUE(done) << done.error().message();
  EXPECT_NE(content_of(doc, 0).find("(Again)"), std::string::npos);
}

// Both pages share one thumbnail object. The marked page loses its entry, since the small picture
// could still show what was redacted; the other page keeps its own.
TEST(Apply, ThumbnailsOfRedactedPagesGo) {
  Document doc = make({.contents = {kSecret, kSecret}, .annots = {"9 0 R"},
                       .extra = {mark(), stream("thumb")},
                       .page_extra = {"/Thumb 10 0 R", "/Thumb 10 0 R"}});
  ASSERT_TRUE(folium_redact::apply(doc, std::nullopt));
  EXPECT_FALSE(doc.get(5)->as_dict()->get("Thumb"));
  EXPECT_TRUE(doc.get(7)->as_dict()->get("Thumb"));
}

TEST(Apply, PageListKeepsMarksElsewhere) {
  Document doc = make({.contents = {kSecret, kSecret}, .annots = {"9 0 R", "10 0 R"},
                       .extra = {mark(), mark()}});
  // The list counts pages from 0, so this names the second page. The mark on the first page and
  // the text under it must stay.
  const auto done = folium_redact::apply(doc, std::vector<std::size_t>{1});
  ASSERT_TRUE(done);
  EXPECT_EQ(done->marks_applied, 1u);
  EXPECT_EQ(annot_count(doc, 0), 1u);
  EXPECT_NE(content_of(doc, 0).find("(Secret)"), std::string::npos);
  EXPECT_EQ(content_of(doc, 1).find("(Secret)"), std::string::npos);
  // The second page has no mark left, so the same call now fails, even though the first page still
  // has one.
  EXPECT_FALSE(folium_redact::apply(doc, std::vector<std::size_t>{1}));
}

}  // namespace
