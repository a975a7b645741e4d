/*
 * Gives every edit a number for its kind and a label for the undo list. Both go through the edit's
 * visit, which hands the held alternative to a callable chosen by its type. Most labels are fixed
 * texts; others follow a count, a flag or an enumerator, or put a name into a template. Added
 * annotations are visited a second time, by shape. The texts kept in arrays are found by position,
 * so their order has to match the enumerators or alternatives that index them.
 */
#include "folium/engine/edit.hpp"

#include <array>
#include <string_view>
#include <variant>

#include "overloaded.hpp"

namespace folium_engine {

namespace {

using folium_annot::Shape;

// The undo label of an added annotation, by its shape.
Label annotation_label(const folium_annot::NewAnnotation& a) {
  // The order follows the numbers of the markup kinds: 0 is the highlight and 3 the squiggly
  // underline.
  static constexpr std::array<std::string_view, 4> markups{
      "Add highlight", "Add underline", "Add strikethrough", "Add squiggly underline"};
  // Indexed by the number of the fill-and-sign mark, so a reordered enumeration needs the same
  // change here.
  static constexpr std::array<std::string_view, 4> marks{"Add checkmark", "Add cross", "Add dot",
                                                         "Add line"};
  return std::visit(
      Overloaded{
          [](const Shape::Note&) { return Label::of("Add sticky note"); },
          [](const Shape::TextMarkup& m) {
            // The mask keeps the index within the four texts, so a kind numbered 4 would wrap to
            // "Add highlight". A further kind needs a longer array and another bound.
            return Label::of(markups[static_cast<std::size_t>(m.kind) & 3U]);
          },
          [](const Shape::Rectangle&) { return Label::of("Add rectangle"); },
          [](const Shape::Oval&) { return Label::of("Add oval"); },
          [](const Shape::Line& l) {
            // Only a line with a plain start and an open arrow at its end is called an arrow. One
            // with arrows at both ends, or with the arrow at its start, is labelled as a line.
            return Label::of(l.start == folium_annot::LineEnding::None &&
                                     l.end == folium_annot::LineEnding::OpenArrow
                                 ? "Add arrow"
                                 : "Add line");
          },
          [](const Shape::Ink&) { return Label::of("Add drawing"); },
          [](const Shape::TextBox&) { return Label::of("Add text box"); },
          [](const Shape::Typewriter&) { return Label::of("Add text"); },
          [](const Shape::FillSignMark& m) {
            // Masked like the markup kinds above, with the same limit of four texts.
            return Label::of(marks[static_cast<std::size_t>(m.kind) & 3U]);
          },
          [](const Shape::DrawnSignature&) { return Label::of("Add signature"); },
          [](const Shape::TypedSignature&) { return Label::of("Add signature"); },
          [](const Shape::Stamp&) { return Label::of("Add stamp"); },
          [](const Shape::Picture&) { return Label::of("Add stamp"); },
          [](const Shape::Redaction&) { return Label::of("Add redaction mark"); },
          [](const Shape::Polygon& p) { return Label::of(p.cloud ? "Add cloud" : "Add polygon"); },
          [](const Shape::PolyLine&) { return Label::of("Add connected lines"); },
          [](const Shape::Callout&) { return Label::of("Add callout"); },
          [](const Shape::Caret&) { return Label::of("Add inserted text"); },
          [](const Shape::FileAttachment&) { return Label::of("Add file attachment"); },
      },
      a.shape.value);
}

Label info_label(const std::string& key) {
  // Only the four standard keys, written exactly, have labels of their own; any other
  // key (a lower-case "title" included) is named in the general template.
  if (key == "Title") return Label::of("Change Title");
  if (key == "Author") return Label::of("Change Author");
  if (key == "Subject") return Label::of("Change Subject");
  if (key == "Keywords") return Label::of("Change Keywords");
  // The key is handed over beside the template and not joined to it, so the template stays one
  // fixed text whatever the key is.
  return Label::with("Change {key}", key);
}

// The first text belongs to a true flag and the second to a false one, so swapped arguments would
// still compile but reverse the label.
Label pick(bool flag, std::string_view set, std::string_view clear) {
  return Label::of(flag ? set : clear);
}

// The label of the kind numbered `kind` among `texts`; the first where the number is past
// them, as a kind this build does not know.
template <std::size_t N>
Label listed(const std::array<std::string_view, N>& texts, std::size_t kind) {
  // With three texts, kind 2 gives the last and kind 5 the first. A negative enumerator turns into
  // a very large number in the cast to std::size_t and also gets the first text. The array must
  // not be empty.
  return Label::of(texts[kind < N ? kind : 0]);
}

}  // namespace

// The special members are defaulted here and not in the class, so they are generated where this
// definition stands, and the types that an edit holds must be complete at this point.
Edit::Edit(const Edit&) = default;
// Being noexcept lets a std::vector of edits move them when it grows instead of copying them; an
// exception thrown during the move would end the program.
Edit::Edit(Edit&&) noexcept = default;
Edit& Edit::operator=(const Edit&) = default;
Edit& Edit::operator=(Edit&&) noexcept = default;
Edit::~Edit() = default;
// Compares member by member, so a type held by an edit needs its own equality for this to compile.
bool operator==(const Edit&, const Edit&) = default;

// Depends on the type of the edit alone: two RotatePages edits with different pages give the same
// number. The decay removes the const reference, leaving the plain type to look up.
std::size_t Edit::index() const {
  return visit([](const auto& e) { return variant_number<std::decay_t<decltype(e)>>(); });
}

// Builds the label from the edit's own data and does not look at a document, so it can be asked
// for before or after the edit is applied. A batch is labelled with nothing but its own name.
Label Edit::label() const {
  using E = Edit;
  // There is no catch-all callable, so a new kind of edit does not compile until it is given a
  // label here.
  return visit(
      Overloaded{
          [](const E::RotatePages& e) {
            // Both wordings are passed with the number of pages, as whole phrases, so neither is
            // built by adding an ending.
            return plural("Rotate page", "Rotate pages", e.pages.size());
          },
          [](const E::DeletePages& e) {
            return plural("Delete page", "Delete pages", e.pages.size());
          },
          [](const E::MovePages& e) { return plural("Move page", "Move pages", e.pages.size()); },
          [](const E::InsertBlankPage&) { return Label::of("Insert blank page"); },
          [](const E::DuplicatePages& e) {
            return plural("Duplicate page", "Duplicate pages", e.pages.size());
          },
          [](const E::ReplacePages& e) {
            return plural("Replace page", "Replace pages", e.pages.size());
          },
          [](const E::SetPageBox& e) {
            // Only the crop box has wording that follows the page count; any other box gets the
            // one general text.
            return e.box == E::BoxKind::CropBox ? plural("Crop page", "Crop pages", e.pages.size())
                                                : Label::of("Set page boxes");
          },
          [](const E::SetInfo& e) { return info_label(e.key); },
          [](const E::ImportPages& e) {
            // The name of the source is data for the placeholder and does not become part of the
            // template.
            return Label::with("Insert pages from {name}", e.source_name);
          },
          [](const E::AddBookmark&) { return Label::of("Add bookmark"); },
          [](const E::RenameBookmark&) { return Label::of("Rename bookmark"); },
          [](const E::DeleteBookmark&) { return Label::of("Delete bookmark"); },
          [](const E::MoveBookmark&) { return Label::of("Move bookmark"); },
          [](const E::SetBookmarkPage&) { return Label::of("Set bookmark destination"); },
          [](const E::BookmarksFromStructure&) {
            return Label::of("New bookmarks from structure");
          },
          [](const E::NumberPages&) { return Label::of("Number pages"); },
          [](const E::AddMeasurement& e) {
            // In the order of the measurement kinds; a number past these three is labelled as a
            // distance.
            static constexpr std::array<std::string_view, 3> texts{
                "Measure distance", "Measure perimeter", "Measure area"};
            return listed(texts, static_cast<std::size_t>(e.measurement.kind));
          },
          [](const E::SetMeasurementScale&) { return Label::of("Set measurement scale"); },
          [](const E::AddAnnotation& e) { return annotation_label(e.annotation); },
          [](const E::AddStamp&) { return Label::of("Add stamp"); },
          [](const E::DeleteAnnotation&) { return Label::of("Delete comment"); },
          [](const E::SetContents&) { return Label::of("Edit comment"); },
          [](const E::Reply&) { return Label::of("Reply"); },
          [](const E::SetReviewState& e) {
            // In the order of the review statuses: number 3 reads "Set status Cancelled", and a
            // number past the end reads "Set status None".
            static constexpr std::array<std::string_view, 5> texts{
                "Set status None", "Set status Accepted", "Set status Rejected",
                "Set status Cancelled", "Set status Completed"};
            return listed(texts, static_cast<std::size_t>(e.status));
          },
          [](const E::EraseInk&) { return Label::of("Erase"); },
          [](const E::AddTextReplacement&) { return Label::of("Replace text"); },
          [](const E::SetMarked& e) {
            // The same edit sets and removes the checkmark, so the flag decides the wording.
            return pick(e.marked, "Mark with checkmark", "Remove checkmark");
          },
          [](const E::SetLocked& e) { return pick(e.locked, "Lock comment", "Unlock comment"); },
          [](const E::MoveAnnotation&) { return Label::of("Move comment"); },
          [](const E::ResizeAnnotation&) { return Label::of("Resize comment"); },
          [](const E::SetAnnotationStyle&) { return Label::of("Change comment properties"); },
          [](const E::SetAnnotationFill&) { return Label::of("Change comment properties"); },
          [](const E::SetAnnotationInfo&) { return Label::of("Change comment properties"); },
          [](const E::SetFieldValue& e) { return Label::with("Fill in {name}", e.name); },
          [](const E::ResetForm&) { return Label::of("Clear form"); },
          [](const E::AddField&) { return Label::of("Add field"); },
          [](const E::SetFieldProps&) { return Label::of("Change field properties"); },
          [](const E::SetFieldImage& e) { return Label::with("Set the image of {name}", e.name); },
          [](const E::DuplicateField&) { return Label::of("Duplicate field"); },
          [](const E::DeleteField&) { return Label::of("Delete field"); },
          [](const E::SetTabOrder&) { return Label::of("Set tab order"); },
          [](const E::SetInitialView&) { return Label::of("Change initial view"); },
          [](const E::SetAltText&) { return Label::of("Set alternate text"); },
          [](const E::SetTagProperty&) { return Label::of("Change tag properties"); },
          [](const E::MoveTag&) { return Label::of("Move object"); },
          [](const E::MarkDecorative&) { return Label::of("Mark figure as decorative"); },
          [](const E::SetDocumentScript& e) {
            // An absent script means deletion. A script that is present but empty still counts as
            // an edit.
            return pick(e.script.has_value(), "Edit document JavaScript",
                        "Delete document JavaScript");
          },
          [](const E::SetFieldScript& e) { return Label::with("Edit script of {name}", e.name); },
          [](const E::ConvertPdfA& e) {
            // The flag chooses between two levels, and the level's name fills the placeholder.
            return Label::with("Save as {level}", e.pdfa3 ? "PDF/A-3b" : "PDF/A-2b");
          },
          [](const E::RunScript&) { return Label::of("Run JavaScript"); },
          [](const E::RunFormScript&) { return Label::of("Run form script"); },
          [](const E::RecognizeText&) { return Label::of("Recognize text"); },
          [](const E::ReplaceLine&) { return Label::of("Edit text"); },
          [](const E::EditImage& e) {
            // Ordered as the alternatives of the change, since the variant's index picks the text.
            static constexpr std::array<std::string_view, 5> texts{
                "Move image", "Rotate image", "Flip image", "Replace image", "Delete image"};
            // Indexes directly, without the fallback of listed, so a new alternative of the change
            // needs its text in the array at the same position.
            return Label::of(texts[e.change.value.index()]);
          },
          [](const E::MoveObjects& e) {
            return plural("Move object", "Move objects", e.objects.size());
          },
          [](const E::RewriteBlock&) { return Label::of("Edit text"); },
          [](const E::LoadDocumentFont&) { return Label::of("Load document font"); },
          [](const E::MoveInTabOrder&) { return Label::of("Set tab order"); },
          [](const E::SetHeaderFooter& e) {
            // The update flag tells a change of existing marks from a first addition; watermarks
            // and backgrounds below follow the same rule.
            return pick(e.update, "Update header & footer", "Add header & footer");
          },
          [](const E::SetWatermark& e) {
            return pick(e.update, "Update watermark", "Add watermark");
          },
          [](const E::SetBackground& e) {
            return pick(e.update, "Update background", "Add background");
          },
          [](const E::RemoveMarks& e) {
            // Headers and watermarks are tested by name, and whatever kind remains is labelled as
            // a background. A new kind needs its own test before that last return.
            if (e.kind == folium_edit::MarkKind::HeaderFooter)
              return Label::of("Remove header & footer");
            if (e.kind == folium_edit::MarkKind::Watermark) return Label::of("Remove watermark");
            return Label::of("Remove background");
          },
          [](const E::AddText&) { return Label::of("Add text"); },
          [](const E::AddImage&) { return Label::of("Add image"); },
          [](const E::UpdateContent&) { return Label::of("Edit content"); },
          [](const E::DeleteContent&) { return Label::of("Delete content"); },
          [](const E::ReplaceAddedImage&) { return Label::of("Replace image"); },
          [](const E::ApplyRedactions&) { return Label::of("Apply redactions"); },
          [](const E::ClearRedactionMarks&) { return Label::of("Remove redaction marks"); },
          [](const E::AddLink&) { return Label::of("Add link"); },
          [](const E::SetLink&) { return Label::of("Change link properties"); },
          [](const E::DeleteLink&) { return Label::of("Delete link"); },
          [](const E::RemoveAllLinks&) { return Label::of("Remove all links"); },
          [](const E::CreateLinks& e) {
            // Counts the links to be made, not the pages they stand on.
            return plural("Create link", "Create links", e.links.size());
          },
          [](const E::ImportData& e) { return Label::with("Import {name}", e.name); },
          [](const E::RemoveHidden&) { return Label::of("Remove hidden information"); },
          [](const E::Sanitize&) { return Label::of("Sanitize document"); },
          [](const E::Flatten& e) {
            // The narrower labels need exactly one of the two flags. With both set, or neither,
            // the label is the plain "Flatten".
            if (e.comments && !e.fields) return Label::of("Flatten comments");
            if (!e.comments && e.fields) return Label::of("Flatten form fields");
            return Label::of("Flatten");
          },
          [](const E::FlattenFillSign&) { return Label::of("Flatten Fill & Sign"); },
          [](const E::Protect&) { return Label::of("Protect with password"); },
          [](const E::RemoveSecurity&) { return Label::of("Remove security"); },
          [](const E::Batch& e) { return Label::with("{batch}", e.name); },
      });
}

}  // namespace folium_engine
