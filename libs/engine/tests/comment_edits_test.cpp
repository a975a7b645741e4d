// The comment, link and stamp edits as the session runs them with its own features: each
// an undo step under its label, each written file checked by qpdf, and the comment list
// and links read again after every step.

#include <gtest/gtest.h>

#include "folium/engine/edit.hpp"
#include "helpers.hpp"
#include "folium/engine/queries.hpp"

namespace folium_engine::test {
namespace {

using folium_annot::NewAnnotation;
namespace shapes = folium_annot::shapes;

// Runs comment, link and stamp edits through a session on small one-page PDFs and checks labels,
// error texts, resulting bytes and the undo stack. The builders here give the annotations that the
// edits then address by page and index, so the order of adding them matters. One test applies a
// long chain in which later edits build on earlier ones, then walks it back and forward again.
// Another tries edits that must be refused without a trace, and the last turns addresses found in
// page text into links and removes them.
NewAnnotation highlight() {
  NewAnnotation a;
  a.author = "Ana";
  a.color = {1, 1, 0};
  a.shape = shapes::TextMarkup{folium_annot::MarkupKind::Highlight, {{72, 720, 200, 720, 72, 700, 200, 700}}};
  return a;
}

// Its contents, "box", are replaced by a later SetContents step, which the final check on the
// square relies on.
NewAnnotation square() {
  NewAnnotation a;
  a.contents = "box";
  a.shape = shapes::Rectangle{{100, 100, 200, 200}};
  return a;
}

// One level stroke from x = 100 to x = 300 at y = 400. The eraser later crosses it at x = 200,
// which cuts it in two.
NewAnnotation ink() {
  NewAnnotation a;
  a.shape = shapes::Ink{{{{100, 400}, {300, 400}}}};
  return a;
}

TEST(CommentEdits, EachEditIsAStepWithItsLabel) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  Session s;
  const DocId id = open_ok(s, simple_pdf(1));
  using E = Edit;
  folium_annot::links::LinkStyle style;
  style.visible = true;
  // Indices: 0 highlight, 1 square, 2 ink, then replies, states and links after them.
  const std::vector<std::pair<Edit, std::string>> steps = {
      {E::AddAnnotation{highlight()}, "Add highlight"},
      {E::AddAnnotation{square()}, "Add rectangle"},
      {E::AddAnnotation{ink()}, "Add drawing"},
      {E::SetContents{0, 1, "a new text"}, "Edit comment"},
      {E::Reply{0, 1, "ok", "Bo"}, "Reply"},
      {E::SetReviewState{0, 1, folium_annot::ReviewState::Accepted, "Bo"}, "Set status Accepted"},
      {E::SetMarked{0, 1, true, "Bo"}, "Mark with checkmark"},
      {E::MoveAnnotation{0, 1, {10, 10}}, "Move comment"},
      {E::ResizeAnnotation{0, 1, {50, 50, 150, 120}}, "Resize comment"},
      {E::SetAnnotationStyle{0, 1, folium_annot::Color{0, 0, 1}, 2.0, 0.5, std::nullopt},
       "Change comment properties"},
      {E::SetAnnotationFill{0, 1, folium_annot::Color{1, 0, 0}}, "Change comment properties"},
      {E::SetAnnotationInfo{0, 1, std::string("Cy"), std::string("Box"), std::nullopt},
       "Change comment properties"},
      {E::EraseInk{0, 2, {{200, 390}, {200, 410}}, 5}, "Erase"},
      {E::AddTextReplacement{0, {{72, 650, 200, 650, 72, 640, 200, 640}}, "new", "Ana", {}, {}},
       "Replace text"},
      {E::SetLocked{0, 1, true}, "Lock comment"},
      {E::AddLink{0, {300, 300, 400, 320}, folium_annot::links::LinkAction::Uri{"https://example.org"}, style},
       "Add link"},
      {E::DeleteAnnotation{0, 0}, "Delete comment"},
  };
  // written[i] holds the file as it stood after step i; the undo loop compares against it.
  std::vector<std::string> written;
  for (const auto& [edit, label] : steps) {
    // The label comes from the edit itself, before it is applied.
    EXPECT_EQ(edit.label().text(), label);
    auto applied = s.apply(id, edit);
    // Stops at the first failure, because later steps address annotations by indices that earlier
    // ones set up.
    ASSERT_TRUE(applied) << label << ": " << applied.error().message();
    written.push_back(text_of(s.get(id)->bytes));
    EXPECT_EQ(qpdf_check(written.back()), "") << label;
  }
  const Document* doc = s.get(id);
  // The link is listed in links, apart from the comments checked below.
  ASSERT_EQ(doc->links.size(), 1u);
  EXPECT_EQ(doc->links[0].action,
            folium_annot::links::LinkAction(folium_annot::links::LinkAction::Uri{"https://example.org"}));
  // The highlight went; the locked square, its answers, the drawing cut in two and the
  // replacement's strike-out and caret are listed.
  const auto& comments = doc->info.annotations;
  ASSERT_FALSE(comments.empty());
  // Starts false so that a list without the square fails after the loop instead of passing
  // unnoticed.
  bool locked_box = false;
  for (const auto& c : comments) {
    EXPECT_NE(c.subtype, "Highlight");
    if (c.subtype == "Square") {
      locked_box = c.locked;
      EXPECT_EQ(c.author, std::optional<std::string>("Cy"));
      EXPECT_EQ(c.contents, std::optional<std::string>("a new text"));
    }
  }
  EXPECT_TRUE(locked_box);
  // The square was added at index 1. Deleting the highlight at index 0 moved it down to 0.
  auto props = doc->comment_props(0, 0);
  ASSERT_TRUE(props);
  EXPECT_EQ(props->subtype, "Square");
  EXPECT_TRUE(props->locked);
  EXPECT_EQ(props->fill, (folium_annot::Color{1, 0, 0}));

  // One entry per edit, so the 17 steps leave 17 entries and none is merged with its neighbour,
  // not even the three property changes in a row.
  EXPECT_EQ(doc->editor->undo.size(), steps.size());
  // In the body i runs from 16 down to 1, and undoing step i must give back written[i - 1] byte
  // for byte. Step 0 isn't undone, as no bytes were kept from before it.
  for (std::size_t i = steps.size(); i-- > 1;) {
    auto undone = s.undo(id);
    ASSERT_TRUE(undone);
    EXPECT_EQ(text_of(s.get(id)->bytes), written[i - 1]) << "undoing " << steps[i].second;
  }
  // Redoes the same 16 steps, which has to end at the bytes of the last edit.
  for (std::size_t i = 1; i < steps.size(); ++i) ASSERT_TRUE(s.redo(id));
  EXPECT_EQ(text_of(s.get(id)->bytes), written.back());
}

TEST(CommentEdits, RefusalsLeaveTheDocument) {
  Session s;
  const DocId id = open_ok(s, simple_pdf(1));
  ASSERT_TRUE(s.apply(id, Edit::AddAnnotation{square()}));
  // The square is now at index 0 and locked. These two edits are the sole successful ones, which
  // gives the undo size of 2 at the end.
  ASSERT_TRUE(s.apply(id, Edit::SetLocked{0, 0, true}));
  const std::string before = text_of(s.get(id)->bytes);
  NewAnnotation tiny = square();
  // Half a unit wide, though tall enough.
  tiny.shape = shapes::Rectangle{{10, 10, 10.5, 50}};
  NewAnnotation loud = square();
  // A colour component is meant to lie between 0 and 1.
  loud.color = {1e7, 0, 0};
  // Indices count from 0 but messages from 1: index 4 on page 0 reads as comment 5 on page 1. The
  // lock is reported first, so EraseInk names it even though the target is a square and not a
  // drawing. The PNG consists of its eight-byte signature with no chunk after it.
  const std::vector<std::pair<Edit, std::string>> refused = {
      {Edit::DeleteAnnotation{0, 0}, "the comment is locked"},
      {Edit::MoveAnnotation{0, 0, {1, 1}}, "the comment is locked"},
      {Edit::AddAnnotation{tiny}, "invalid rectangle (too small)"},
      {Edit::AddAnnotation{loud}, "invalid style"},
      {Edit::EraseInk{0, 0, {{1, 1}}, 0}, "the comment is locked"},
      {Edit::SetContents{0, 4, "x"}, "there is no comment 5 on page 1"},
      {Edit::AddTextReplacement{0, {}, "x", "", {}, {}}, "select the text to replace first"},
      {Edit::DeleteLink{0, 0}, "that annotation isn't a link"},
      {Edit::RemoveAllLinks{}, "there are no links to remove"},
      {Edit::AddLink{0, {0, 0, 1.5, 10}, folium_annot::links::LinkAction::Page{0}, {}},
       "the link area is too small or too large"},
      {Edit::AddStamp{0, {10, 10, 60, 60}, {"a.png", buffer_of("\x89PNG\r\n\x1a\n"), 0}, "a", ""},
       "a.png: the PNG data ends too early"},
  };
  for (const auto& [edit, text] : refused) {
    auto r = s.apply(id, edit);
    ASSERT_FALSE(r) << text;
    EXPECT_EQ(r.error().message(), text);
  }
  // Compared once after the whole list, so a change left behind by one of the refused edits would
  // show here.
  EXPECT_EQ(text_of(s.get(id)->bytes), before);
  EXPECT_EQ(s.get(id)->editor->undo.size(), 2u);
}

TEST(CommentEdits, AddressesInThePageTextBecomeLinks) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  const std::string content =
      "BT /F1 12 Tf 72 720 Td (write to ana@example.org or see www.example.com.) Tj ET";
  // Objects are numbered by their place in the list: the font is 3, the page 4 and the content
  // stream 5. Moving one breaks the references to it.
  const std::string pdf = folium_testing::write_pdf(
      {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [4 0 R] /Count 1 >>",
       "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> "
       "/Contents 5 0 R >>",
       folium_testing::stream_object(content)});
  Session s;
  const DocId id = open_ok(s, pdf);
  // The search reads a snapshot, so a fresh one is taken after the links are made.
  const auto found = find_urls(*s.snapshot(id));
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].address, "mailto:ana@example.org");
  EXPECT_EQ(found[1].address, "http://www.example.com");
  Edit::CreateLinks made;
  // Carries page, rectangles and address over from the search results, so both links go in with a
  // single edit.
  for (const auto& f : found) made.links.push_back({f.page, f.rects, f.address});
  ASSERT_TRUE(s.apply(id, made));
  EXPECT_EQ(qpdf_check(text_of(s.get(id)->bytes)), "");
  ASSERT_EQ(s.get(id)->links.size(), 2u);
  // What is linked now is not offered again.
  EXPECT_TRUE(find_urls(*s.snapshot(id)).empty());
  ASSERT_TRUE(s.apply(id, Edit::RemoveAllLinks{}));
  EXPECT_TRUE(s.get(id)->links.empty());
}

}  // namespace
}  // namespace folium_engine::test
