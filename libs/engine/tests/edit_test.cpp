// Edits: one of every edit type, the undo label of each, and the deep copy that shares
// byte buffers.

#include "folium/engine/edit.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using namespace folium_engine;
using E = Edit;
using folium_annot::LineEnding;
using folium_annot::NewAnnotation;

// Pairs an edit with the text its label must give. The vector below copies its rows out of an
// initializer list, so Edit has to stay copyable for this table to compile.
struct Row {
  Edit edit;
  const char* label;
};

// One edit of every type, with the label the Undo command shows.
std::vector<Row> every_variant() {
  // One five-byte buffer serves as PDF source, picture and font alike: the test reads just label()
  // and index() from these rows, so what the bytes hold plays no part.
  const auto bytes = folium_cos::bytes::make_buffer({'%', 'P', 'D', 'F', '-'});
  folium_measure::NewMeasurement area;
  area.kind = folium_measure::NewMeasurement::Kind::Area;
  NewAnnotation note;
  note.shape = folium_annot::Shape::Note{};
  // One row per edit type: the row count must equal EDIT_VARIANTS and the indexes must all differ,
  // so a new type needs a row here, and further labels of a listed type belong in the tests below.
  // The order is free. Mind the braces: {{}} for a list means one default element, which is why
  // MoveObjects expects the singular, while {{}, {}} in CreateLinks means two.
  return {
      {E::RotatePages{{0, 1, 2}, 90}, "Rotate pages"},
      {E::DeletePages{{4}}, "Delete page"},
      {E::MovePages{{1, 2}, 0}, "Move pages"},
      {E::InsertBlankPage{0, 612, 792}, "Insert blank page"},
      {E::DuplicatePages{{0}}, "Duplicate page"},
      {E::ReplacePages{{0, 1}, "b.pdf", bytes, {0}}, "Replace pages"},
      {E::SetPageBox{{0}, E::BoxKind::CropBox, {}}, "Crop page"},
      {E::SetInfo{"Author", "Ana"}, "Change Author"},
      {E::ImportPages{"b.pdf", bytes, std::nullopt, 3, false}, "Insert pages from b.pdf"},
      {E::AddBookmark{{}, "Intro", 0, 0}, "Add bookmark"},
      {E::RenameBookmark{{0}, "Start"}, "Rename bookmark"},
      {E::DeleteBookmark{{0, 1}}, "Delete bookmark"},
      {E::MoveBookmark{{0}, {1}, 0}, "Move bookmark"},
      {E::SetBookmarkPage{{0}, 4}, "Set bookmark destination"},
      {E::BookmarksFromStructure{}, "New bookmarks from structure"},
      {E::NumberPages{}, "Number pages"},
      {E::AddMeasurement{area}, "Measure area"},
      {E::SetMeasurementScale{}, "Set measurement scale"},
      {E::AddAnnotation{note}, "Add sticky note"},
      {E::AddStamp{0, {}, MarkFile{"ok.png", bytes, 0}, "Approved", ""}, "Add stamp"},
      {E::DeleteAnnotation{0, 1}, "Delete comment"},
      {E::SetContents{0, 1, "new"}, "Edit comment"},
      {E::Reply{0, 1, "yes", "Ana"}, "Reply"},
      {E::SetReviewState{0, 1, folium_annot::ReviewState::Accepted, "Ana"},
       "Set status Accepted"},
      {E::EraseInk{}, "Erase"},
      {E::AddTextReplacement{}, "Replace text"},
      {E::SetMarked{0, 0, true}, "Mark with checkmark"},
      {E::SetLocked{0, 0, false}, "Unlock comment"},
      {E::MoveAnnotation{}, "Move comment"},
      {E::ResizeAnnotation{}, "Resize comment"},
      {E::SetAnnotationStyle{}, "Change comment properties"},
      {E::SetAnnotationFill{}, "Change comment properties"},
      {E::SetAnnotationInfo{}, "Change comment properties"},
      {E::SetFieldValue{"Total", {std::string("12")}}, "Fill in Total"},
      {E::ResetForm{}, "Clear form"},
      {E::AddField{}, "Add field"},
      {E::SetFieldProps{}, "Change field properties"},
      {E::SetFieldImage{"Photo", bytes}, "Set the image of Photo"},
      {E::DuplicateField{"Sig", {1, 2}}, "Duplicate field"},
      {E::DeleteField{"Sig"}, "Delete field"},
      {E::SetTabOrder{{0}, folium_forms::TabOrder::Columns}, "Set tab order"},
      {E::SetInitialView{}, "Change initial view"},
      {E::SetAltText{12, "A chart"}, "Set alternate text"},
      {E::SetTagProperty{}, "Change tag properties"},
      {E::MoveTag{}, "Move object"},
      {E::MarkDecorative{12}, "Mark figure as decorative"},
      {E::SetDocumentScript{"init", "app.alert(1)"}, "Edit document JavaScript"},
      {E::SetFieldScript{"Total", "calculate", "1"}, "Edit script of Total"},
      {E::ConvertPdfA{false}, "Save as PDF/A-2b"},
      {E::RunScript{}, "Run JavaScript"},
      {E::RunFormScript{"form1.Total", "click"}, "Run form script"},
      {E::RecognizeText{}, "Recognize text"},
      {E::ReplaceLine{0, 0, "x"}, "Edit text"},
      {E::EditImage{0, 0, ImageEdit::Rotate{1}}, "Rotate image"},
      {E::MoveObjects{0, {{}}, {}}, "Move object"},
      {E::RewriteBlock{}, "Edit text"},
      {E::LoadDocumentFont{0, bytes}, "Load document font"},
      {E::MoveInTabOrder{"Total", true}, "Set tab order"},
      {E::SetHeaderFooter{{0}, {}, false}, "Add header & footer"},
      {E::SetWatermark{{0}, "DRAFT", std::nullopt, {}, true}, "Update watermark"},
      {E::SetBackground{{0}, std::nullopt, {}, false}, "Add background"},
      {E::RemoveMarks{folium_edit::MarkKind::Watermark}, "Remove watermark"},
      {E::AddText{}, "Add text"},
      {E::AddImage{0, std::nullopt, "a.png", bytes}, "Add image"},
      {E::UpdateContent{}, "Edit content"},
      {E::DeleteContent{}, "Delete content"},
      {E::ReplaceAddedImage{}, "Replace image"},
      {E::ApplyRedactions{}, "Apply redactions"},
      {E::ClearRedactionMarks{}, "Remove redaction marks"},
      {E::AddLink{}, "Add link"},
      {E::SetLink{}, "Change link properties"},
      {E::DeleteLink{}, "Delete link"},
      {E::RemoveAllLinks{}, "Remove all links"},
      {E::CreateLinks{{{}, {}}, {}}, "Create links"},
      {E::ImportData{"data.xfdf", bytes}, "Import data.xfdf"},
      {E::RemoveHidden{}, "Remove hidden information"},
      {E::Sanitize{}, "Sanitize document"},
      {E::Flatten{true, false}, "Flatten comments"},
      {E::FlattenFillSign{}, "Flatten Fill & Sign"},
      {E::Protect{}, "Protect with password"},
      {E::RemoveSecurity{}, "Remove security"},
      {E::Batch{"Prepare for distribution", {}}, "Prepare for distribution"},
  };
}

TEST(Edit, EveryTypeHasItsLabel) {
  const auto rows = every_variant();
  ASSERT_EQ(rows.size(), EDIT_VARIANTS);
  // Together the checks prove that the indexes run from 0 to EDIT_VARIANTS - 1 without gap or
  // repeat: there are N rows, each index is below N, and the set must end with N distinct values.
  // Two rows of one type, with another type left out, would pass the row count but leave the set
  // one short.
  std::set<std::size_t> seen;
  for (const auto& row : rows) {
    EXPECT_EQ(row.edit.label().text(), row.label) << row.edit.index();
    EXPECT_LT(row.edit.index(), EDIT_VARIANTS) << row.label;
    seen.insert(row.edit.index());
  }
  // Every edit type has a place of its own in the flat numbering that tables use.
  EXPECT_EQ(seen.size(), EDIT_VARIANTS);
}

// Checks a label in its two parts, because a translation replaces the template and keeps the
// argument. For SetFieldValue these are "Fill in {name}" and "Total", giving "Fill in Total". The
// French template at the end calls its placeholder {champ} and is still filled, so filling does
// not depend on the placeholder's name.
TEST(Edit, TemplatesKeepTheirSourceText) {
  // Where a case takes a byte buffer it is null, so label() must be able to work from the name
  // without touching the bytes.
  struct Case {
    Edit edit;
    const char* tmpl;
    const char* argument;
  } cases[] = {
      {E::ImportPages{"b.pdf", nullptr, std::nullopt, 0, false}, "Insert pages from {name}",
       "b.pdf"},
      {E::SetFieldValue{"Total", {}}, "Fill in {name}", "Total"},
      {E::SetFieldImage{"Photo", nullptr}, "Set the image of {name}", "Photo"},
      {E::SetFieldScript{"Total", "format", std::nullopt}, "Edit script of {name}", "Total"},
      {E::ImportData{"d.fdf", nullptr}, "Import {name}", "d.fdf"},
      {E::SetInfo{"Producer", "x"}, "Change {key}", "Producer"},
      {E::ConvertPdfA{true}, "Save as {level}", "PDF/A-3b"},
      {E::Batch{"Prepare for distribution", {}}, "{batch}", "Prepare for distribution"},
  };
  for (const auto& c : cases) {
    const auto l = c.edit.label();
    EXPECT_EQ(l.template_text(), c.tmpl);
    EXPECT_EQ(l.argument(), c.argument);
  }
  // A translated template is filled with the same argument.
  EXPECT_EQ(Edit(E::SetFieldValue{"Total", {}}).label().said("Remplir {champ}"), "Remplir Total");
}

// The singular is for exactly one item; zero takes the plural, as the empty page list in the first
// check shows.
TEST(Edit, CountedLabelsFollowTheCount) {
  EXPECT_EQ(Edit(E::RotatePages{{}, 90}).label().text(), "Rotate pages");
  EXPECT_EQ(Edit(E::RotatePages{{3}, 90}).label().text(), "Rotate page");
  EXPECT_EQ(Edit(E::RotatePages{{0, 1, 2}, 90}).label().text(), "Rotate pages");
  // ReplacePages holds two page lists and the label counts the first: one entry there against
  // three in the last list still reads "Replace page".
  EXPECT_EQ(Edit(E::ReplacePages{{0}, "b.pdf", nullptr, {0, 1, 2}}).label().text(), "Replace page");
  // The crop label is counted, but the other boxes have one fixed text: TrimBox on one page and
  // MediaBox on two both read "Set page boxes".
  EXPECT_EQ(Edit(E::SetPageBox{{0, 1}, E::BoxKind::CropBox, {}}).label().text(), "Crop pages");
  EXPECT_EQ(Edit(E::SetPageBox{{0}, E::BoxKind::TrimBox, {}}).label().text(), "Set page boxes");
  EXPECT_EQ(Edit(E::SetPageBox{{0, 1}, E::BoxKind::MediaBox, {}}).label().text(), "Set page boxes");
  EXPECT_EQ(Edit(E::MoveObjects{0, {{}, {}}, {}}).label().text(), "Move objects");
  EXPECT_EQ(Edit(E::CreateLinks{{{}}, {}}).label().text(), "Create link");
}

// Labels that depend on a value in the edit instead of a count. The SetInfo key goes in as given,
// even when empty, which leaves the trailing space of "Change ". Flatten names its target when
// exactly one flag is set: {true, false} says comments, {false, true} form fields, and both or
// neither give plain "Flatten". A MarkKind cast from the bare number 200 falls back to the
// background label.
TEST(Edit, ConditionalLabels) {
  struct Case {
    Edit edit;
    const char* label;
  } cases[] = {
      {E::SetInfo{"Title", "x"}, "Change Title"},
      {E::SetInfo{"Subject", "x"}, "Change Subject"},
      {E::SetInfo{"Keywords", "x"}, "Change Keywords"},
      {E::SetInfo{"title", "x"}, "Change title"},  // exact comparison
      {E::SetInfo{"Titles", "x"}, "Change Titles"},
      {E::SetInfo{"", "x"}, "Change "},
      {E::SetReviewState{0, 0, folium_annot::ReviewState::None, ""}, "Set status None"},
      {E::SetReviewState{0, 0, folium_annot::ReviewState::Completed, ""}, "Set status Completed"},
      {E::AddMeasurement{{.kind = folium_measure::NewMeasurement::Kind::Distance}}, "Measure distance"},
      {E::AddMeasurement{{.kind = folium_measure::NewMeasurement::Kind::Perimeter}}, "Measure perimeter"},
      {E::EditImage{0, 0, ImageEdit::Move{}}, "Move image"},
      {E::EditImage{0, 0, ImageEdit::Flip{}}, "Flip image"},
      {E::EditImage{0, 0, ImageEdit::Replace{}}, "Replace image"},
      {E::EditImage{0, 0, ImageEdit::Delete{}}, "Delete image"},
      {E::SetMarked{0, 0, false}, "Remove checkmark"},
      {E::SetLocked{0, 0, true}, "Lock comment"},
      {E::SetDocumentScript{"init", std::nullopt}, "Delete document JavaScript"},
      {E::ConvertPdfA{true}, "Save as PDF/A-3b"},
      {E::SetHeaderFooter{{}, {}, true}, "Update header & footer"},
      {E::SetWatermark{{}, "", std::nullopt, {}, false}, "Add watermark"},
      {E::SetBackground{{}, std::nullopt, {}, true}, "Update background"},
      {E::RemoveMarks{folium_edit::MarkKind::HeaderFooter}, "Remove header & footer"},
      {E::RemoveMarks{folium_edit::MarkKind::Background}, "Remove background"},
      {E::RemoveMarks{static_cast<folium_edit::MarkKind>(200)}, "Remove background"},
      {E::Flatten{false, true}, "Flatten form fields"},
      {E::Flatten{true, true}, "Flatten"},
      {E::Flatten{false, false}, "Flatten"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.edit.label().text(), c.label);
}

TEST(Edit, AnnotationLabelsByKind) {
  using S = folium_annot::Shape;
  // Wraps a shape in an annotation that otherwise keeps its defaults. The parameter is a Shape by
  // value, so an alternative such as S::Note converts on the way in and is then moved.
  auto of = [](S shape) {
    NewAnnotation a;
    a.shape = std::move(shape);
    return a;
  };
  // Holds the annotation, not a finished Edit, so the loop at the end can print the shape's index.
  // Drawn and typed signatures share a label, as do stamp and picture, so the text alone would not
  // tell them apart.
  struct Case {
    NewAnnotation annotation;
    const char* label;
  };
  std::vector<Case> cases = {
      {of(S::Note{}), "Add sticky note"},
      {of(S::Rectangle{}), "Add rectangle"},
      {of(S::Oval{}), "Add oval"},
      {of(S::Line{}), "Add line"},
      {of(S::Ink{}), "Add drawing"},
      {of(S::TextBox{}), "Add text box"},
      {of(S::Typewriter{}), "Add text"},
      {of(S::DrawnSignature{}), "Add signature"},
      {of(S::Stamp{}), "Add stamp"},
      {of(S::TypedSignature{}), "Add signature"},
      {of(S::Picture{}), "Add stamp"},
      {of(S::Redaction{}), "Add redaction mark"},
      {of(S::Polygon{}), "Add polygon"},
      {of(S::PolyLine{}), "Add connected lines"},
      {of(S::Callout{}), "Add callout"},
      {of(S::Caret{}), "Add inserted text"},
      {of(S::FileAttachment{}), "Add file attachment"},
  };
  // The position is the MarkupKind value: entry 0 must be the label of the kind numbered 0, and so
  // on up to 3. Reordering that enum means reordering this array.
  const char* markups[] = {"Add highlight", "Add underline", "Add strikethrough",
                           "Add squiggly underline"};
  for (std::uint8_t k = 0; k < 4; ++k) {
    auto a = of(S::TextMarkup{static_cast<folium_annot::MarkupKind>(k), {}});
    cases.push_back({a, markups[k]});
  }
  // Again in the order of the enum's values, here folium_annot::MarkKind. The fourth mark reads
  // "Add line", the same words as a plain S::Line.
  const char* marks[] = {"Add checkmark", "Add cross", "Add dot", "Add line"};
  for (std::uint8_t k = 0; k < 4; ++k) {
    auto a = of(S::FillSignMark{static_cast<folium_annot::MarkKind>(k), {}});
    cases.push_back({a, marks[k]});
  }
  cases.push_back({of(S::Line{LineEnding::None, LineEnding::OpenArrow, {}, {}}), "Add arrow"});
  cases.push_back({of(S::Line{LineEnding::None, LineEnding::ClosedArrow, {}, {}}), "Add line"});
  // An arrow only when the start has no ending.
  cases.push_back(
      {of(S::Line{LineEnding::OpenArrow, LineEnding::OpenArrow, {}, {}}), "Add line"});
  // Setting the first member of Polygon turns "Add polygon", the label of the default one above,
  // into "Add cloud".
  cases.push_back({of(S::Polygon{true, {}}), "Add cloud"});
  for (const auto& c : cases)
    EXPECT_EQ(Edit(E::AddAnnotation{c.annotation}).label().text(), c.label)
        << c.annotation.shape.index();
  // Pins an enum value and a variant position, so inserting an entry ahead of either one fails
  // here even if the labels still match. Index 18 counts from zero, so it is the nineteenth shape.
  EXPECT_EQ(static_cast<int>(LineEnding::OpenArrow), 4);
  EXPECT_EQ(folium_annot::Shape(S::FileAttachment{}).index(), 18u);
}

TEST(Edit, CopyDuplicatesValuesAndSharesBytes) {
  const auto picture = folium_cos::bytes::make_buffer({1, 2, 3});
  const auto source = folium_cos::bytes::make_buffer({'%', 'P', 'D', 'F', '-'});
  // A batch inside a batch, so the copy has to go down two levels. The picture buffer is held
  // twice, by AddImage and by ImageEdit::Replace, and the source buffer once, in the inner batch.
  Edit original = E::Batch{
      "Prepare",
      {E::AddImage{0, std::nullopt, "a.png", picture},
       E::Batch{"Inner", {E::ImportPages{"b.pdf", source, folium_engine::Pages{0, 1}, 2, true}}},
       E::EditImage{1, 0, ImageEdit::Replace{"c.png", picture}}}};
  // Read after the original is complete and its temporaries are gone, so the original's own two
  // references are already in the number and the rise of two comes from clone().
  const long before = picture.use_count();
  Edit copy = original.clone();
  EXPECT_EQ(copy, original);
  EXPECT_EQ(picture.use_count(), before + 2);  // shared, not duplicated

  auto* batch = copy.get_if<E::Batch>();
  ASSERT_TRUE(batch);
  auto* image = batch->edits[0].get_if<E::AddImage>();
  ASSERT_TRUE(image);
  // The same address proves that the bytes are shared; equal contents would not.
  EXPECT_EQ(image->picture.get(), picture.get());
  image->name = "changed.png";
  auto* inner = batch->edits[1].get_if<E::Batch>();
  ASSERT_TRUE(inner);
  // Changes a list two batches deep: the copy now has pages {0, 1, 7}, while the original must
  // keep its two. A copy that shared the inner batch would show three in both.
  inner->edits[0].get_if<E::ImportPages>()->source_pages->push_back(7);
  // The original is untouched by changes to the copy.
  const auto* orig_batch = original.get_if<E::Batch>();
  EXPECT_EQ(orig_batch->edits[0].get_if<E::AddImage>()->name, "a.png");
  EXPECT_EQ(orig_batch->edits[1]
                .get_if<E::Batch>()
                ->edits[0]
                .get_if<E::ImportPages>()
                ->source_pages->size(),
            2u);
  // Both are still batches named "Prepare" with three edits, so the comparison has to look inside
  // those edits to tell them apart. The earlier equality check must therefore stay ahead of the
  // changes.
  EXPECT_NE(copy, original);

  // ImageEdit has a clone() of its own, tried here outside an Edit and with a negative turn.
  const ImageEdit turn = ImageEdit::Rotate{-1};
  EXPECT_EQ(turn.clone(), turn);
}

}  // namespace
