// Edits: the 82 variants in their order, the undo label of each, and the deep copy
// that shares byte buffers.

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

struct Row {
  std::size_t index;
  Edit edit;
  const char* label;
};

// One edit of every variant, in variant order, with the label the Undo command shows.
std::vector<Row> every_variant() {
  const auto bytes = folium_cos::bytes::make_buffer({'%', 'P', 'D', 'F', '-'});
  folium_measure::NewMeasurement area;
  area.kind = folium_measure::NewMeasurement::Kind::Area;
  NewAnnotation note;
  note.shape = folium_annot::Shape::Note{};
  return {
      {0, E::RotatePages{{0, 1, 2}, 90}, "Rotate pages"},
      {1, E::DeletePages{{4}}, "Delete page"},
      {2, E::MovePages{{1, 2}, 0}, "Move pages"},
      {3, E::InsertBlankPage{0, 612, 792}, "Insert blank page"},
      {4, E::DuplicatePages{{0}}, "Duplicate page"},
      {5, E::ReplacePages{{0, 1}, "b.pdf", bytes, {0}}, "Replace pages"},
      {6, E::SetPageBox{{0}, E::BoxKind::CropBox, {}}, "Crop page"},
      {7, E::SetInfo{"Author", "Ana"}, "Change Author"},
      {8, E::ImportPages{"b.pdf", bytes, std::nullopt, 3, false}, "Insert pages from b.pdf"},
      {9, E::AddBookmark{{}, "Intro", 0, 0}, "Add bookmark"},
      {10, E::RenameBookmark{{0}, "Start"}, "Rename bookmark"},
      {11, E::DeleteBookmark{{0, 1}}, "Delete bookmark"},
      {12, E::MoveBookmark{{0}, {1}, 0}, "Move bookmark"},
      {13, E::SetBookmarkPage{{0}, 4}, "Set bookmark destination"},
      {14, E::BookmarksFromStructure{}, "New bookmarks from structure"},
      {15, E::NumberPages{}, "Number pages"},
      {16, E::AddMeasurement{area}, "Measure area"},
      {17, E::SetMeasurementScale{}, "Set measurement scale"},
      {18, E::AddAnnotation{note}, "Add sticky note"},
      {19, E::AddStamp{0, {}, MarkFile{"ok.png", bytes, 0}, "Approved", ""}, "Add stamp"},
      {20, E::DeleteAnnotation{0, 1}, "Delete comment"},
      {21, E::SetContents{0, 1, "new"}, "Edit comment"},
      {22, E::Reply{0, 1, "yes", "Ana"}, "Reply"},
      {23, E::SetReviewState{0, 1, folium_annot::ReviewState::Accepted, "Ana"},
       "Set status Accepted"},
      {24, E::EraseInk{}, "Erase"},
      {25, E::AddTextReplacement{}, "Replace text"},
      {26, E::SetMarked{0, 0, true}, "Mark with checkmark"},
      {27, E::SetLocked{0, 0, false}, "Unlock comment"},
      {28, E::MoveAnnotation{}, "Move comment"},
      {29, E::ResizeAnnotation{}, "Resize comment"},
      {30, E::SetAnnotationStyle{}, "Change comment properties"},
      {31, E::SetAnnotationFill{}, "Change comment properties"},
      {32, E::SetAnnotationInfo{}, "Change comment properties"},
      {33, E::SetFieldValue{"Total", {std::string("12")}}, "Fill in Total"},
      {34, E::ResetForm{}, "Clear form"},
      {35, E::AddField{}, "Add field"},
      {36, E::SetFieldProps{}, "Change field properties"},
      {37, E::SetFieldImage{"Photo", bytes}, "Set the image of Photo"},
      {38, E::DuplicateField{"Sig", {1, 2}}, "Duplicate field"},
      {39, E::DeleteField{"Sig"}, "Delete field"},
      {40, E::SetTabOrder{{0}, 1}, "Set tab order"},
      {41, E::SetInitialView{}, "Change initial view"},
      {42, E::SetAltText{12, "A chart"}, "Set alternate text"},
      {43, E::SetTagProperty{}, "Change tag properties"},
      {44, E::MoveTag{}, "Move object"},
      {45, E::MarkDecorative{12}, "Mark figure as decorative"},
      {46, E::SetDocumentScript{"init", "app.alert(1)"}, "Edit document JavaScript"},
      {47, E::SetFieldScript{"Total", "calculate", "1"}, "Edit script of Total"},
      {48, E::ConvertPdfA{false}, "Save as PDF/A-2b"},
      {49, E::RunScript{}, "Run JavaScript"},
      {50, E::RunFormScript{"form1.Total", "click"}, "Run form script"},
      {51, E::RecognizeText{}, "Recognize text"},
      {52, E::ReplaceLine{0, 0, "x"}, "Edit text"},
      {53, E::EditImage{0, 0, ImageEdit::Rotate{1}}, "Rotate image"},
      {54, E::MoveObjects{0, {{}}, {}}, "Move object"},
      {55, E::RewriteBlock{}, "Edit text"},
      {56, E::LoadDocumentFont{0, bytes}, "Load document font"},
      {57, E::MoveInTabOrder{"Total", true}, "Set tab order"},
      {58, E::SetHeaderFooter{{0}, {}, false}, "Add header & footer"},
      {59, E::SetWatermark{{0}, "DRAFT", std::nullopt, {}, true}, "Update watermark"},
      {60, E::SetBackground{{0}, std::nullopt, {}, false}, "Add background"},
      {61, E::RemoveMarks{1}, "Remove watermark"},
      {62, E::AddText{}, "Add text"},
      {63, E::AddImage{0, std::nullopt, "a.png", bytes}, "Add image"},
      {64, E::UpdateContent{}, "Edit content"},
      {65, E::DeleteContent{}, "Delete content"},
      {66, E::ReplaceAddedImage{}, "Replace image"},
      {67, E::ApplyRedactions{}, "Apply redactions"},
      {68, E::ClearRedactionMarks{}, "Remove redaction marks"},
      {69, E::AddLink{}, "Add link"},
      {70, E::SetLink{}, "Change link properties"},
      {71, E::DeleteLink{}, "Delete link"},
      {72, E::RemoveAllLinks{}, "Remove all links"},
      {73, E::CreateLinks{{{}, {}}, {}}, "Create links"},
      {74, E::ImportData{"data.xfdf", bytes}, "Import data.xfdf"},
      {75, E::RemoveHidden{}, "Remove hidden information"},
      {76, E::Sanitize{}, "Sanitize document"},
      {77, E::Flatten{true, false}, "Flatten comments"},
      {78, E::FlattenFillSign{}, "Flatten Fill & Sign"},
      {79, E::Protect{}, "Protect with password"},
      {80, E::RemoveSecurity{}, "Remove security"},
      {81, E::Batch{"Prepare for distribution", {}}, "Prepare for distribution"},
  };
}

TEST(Edit, EveryVariantInOrderHasItsLabel) {
  const auto rows = every_variant();
  ASSERT_EQ(rows.size(), 82u);
  std::set<std::size_t> seen;
  for (const auto& row : rows) {
    EXPECT_EQ(row.edit.index(), row.index) << row.label;
    EXPECT_EQ(row.edit.label().text(), row.label) << row.index;
    seen.insert(row.edit.index());
  }
  EXPECT_EQ(seen.size(), 82u);
}

TEST(Edit, TemplatesKeepTheirSourceText) {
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

TEST(Edit, CountedLabelsFollowTheCount) {
  EXPECT_EQ(Edit(E::RotatePages{{}, 90}).label().text(), "Rotate pages");
  EXPECT_EQ(Edit(E::RotatePages{{3}, 90}).label().text(), "Rotate page");
  EXPECT_EQ(Edit(E::RotatePages{{0, 1, 2}, 90}).label().text(), "Rotate pages");
  EXPECT_EQ(Edit(E::ReplacePages{{0}, "b.pdf", nullptr, {0, 1, 2}}).label().text(), "Replace page");
  EXPECT_EQ(Edit(E::SetPageBox{{0, 1}, E::BoxKind::CropBox, {}}).label().text(), "Crop pages");
  EXPECT_EQ(Edit(E::SetPageBox{{0}, E::BoxKind::TrimBox, {}}).label().text(), "Set page boxes");
  EXPECT_EQ(Edit(E::SetPageBox{{0, 1}, E::BoxKind::MediaBox, {}}).label().text(), "Set page boxes");
  EXPECT_EQ(Edit(E::MoveObjects{0, {{}, {}}, {}}).label().text(), "Move objects");
  EXPECT_EQ(Edit(E::CreateLinks{{{}}, {}}).label().text(), "Create link");
}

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
      {E::AddMeasurement{{folium_measure::NewMeasurement::Kind::Distance}}, "Measure distance"},
      {E::AddMeasurement{{folium_measure::NewMeasurement::Kind::Perimeter}}, "Measure perimeter"},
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
      {E::RemoveMarks{0}, "Remove header & footer"},
      {E::RemoveMarks{2}, "Remove background"},
      {E::RemoveMarks{200}, "Remove background"},
      {E::Flatten{false, true}, "Flatten form fields"},
      {E::Flatten{true, true}, "Flatten"},
      {E::Flatten{false, false}, "Flatten"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.edit.label().text(), c.label);
}

TEST(Edit, AnnotationLabelsByKind) {
  using S = folium_annot::Shape;
  auto of = [](S shape) {
    NewAnnotation a;
    a.shape = std::move(shape);
    return a;
  };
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
  const char* markups[] = {"Add highlight", "Add underline", "Add strikethrough",
                           "Add squiggly underline"};
  for (std::uint8_t k = 0; k < 4; ++k) {
    auto a = of(S::TextMarkup{static_cast<folium_annot::MarkupKind>(k), {}});
    cases.push_back({a, markups[k]});
  }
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
  cases.push_back({of(S::Polygon{true, {}}), "Add cloud"});
  for (const auto& c : cases)
    EXPECT_EQ(Edit(E::AddAnnotation{c.annotation}).label().text(), c.label)
        << c.annotation.shape.index();
  EXPECT_EQ(static_cast<int>(LineEnding::OpenArrow), 4);
  EXPECT_EQ(folium_annot::Shape(S::FileAttachment{}).index(), 18u);
}

TEST(Edit, CopyDuplicatesValuesAndSharesBytes) {
  const auto picture = folium_cos::bytes::make_buffer({1, 2, 3});
  const auto source = folium_cos::bytes::make_buffer({'%', 'P', 'D', 'F', '-'});
  Edit original = E::Batch{
      "Prepare",
      {E::AddImage{0, std::nullopt, "a.png", picture},
       E::Batch{"Inner", {E::ImportPages{"b.pdf", source, folium_engine::Pages{0, 1}, 2, true}}},
       E::EditImage{1, 0, ImageEdit::Replace{"c.png", picture}}}};
  const long before = picture.use_count();
  Edit copy = original.clone();
  EXPECT_EQ(copy, original);
  EXPECT_EQ(picture.use_count(), before + 2);  // shared, not duplicated

  auto* batch = copy.get_if<E::Batch>();
  ASSERT_TRUE(batch);
  auto* image = batch->edits[0].get_if<E::AddImage>();
  ASSERT_TRUE(image);
  EXPECT_EQ(image->picture.get(), picture.get());
  image->name = "changed.png";
  auto* inner = batch->edits[1].get_if<E::Batch>();
  ASSERT_TRUE(inner);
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
  EXPECT_NE(copy, original);

  const ImageEdit turn = ImageEdit::Rotate{-1};
  EXPECT_EQ(turn.clone(), turn);
}

}  // namespace
