#pragma once
// The one value that describes a change of an open document. The user interface builds
// an `Edit` for every change and hands it to the session, which carries it out on a
// working copy of the document and keeps it on the undo stack under its `label`.
//
// An edit names everything by index, name or object number and holds no reference into
// a document. Copying an edit copies texts, lists and nested edits, and shares byte
// buffers (sources, pictures, fonts) by reference count. Page and annotation indices are
// 0-based.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "folium/cos/bytes.hpp"
#include "folium/cos/obj_ref.hpp"
#include "folium/annot/annot.hpp"
#include "folium/annot/edit.hpp"
#include "folium/annot/links.hpp"
#include "folium/edit/added.hpp"
#include "folium/edit/marks.hpp"
#include "folium/edit/objects.hpp"
#include "folium/edit/text.hpp"
#include "folium/engine/label.hpp"
#include "folium/engine/protection.hpp"
#include "folium/forms/author.hpp"
#include "folium/forms/forms.hpp"
#include "folium/forms/scripting.hpp"
#include "folium/measure/measure.hpp"
#include "folium/ocr/ocr.hpp"
#include "folium/organize/labels.hpp"
#include "folium/organize/view.hpp"
#include "folium/redact/redact.hpp"

namespace folium_engine {

// A read-only byte buffer shared by reference count.
using SharedBytes = folium_cos::bytes::Buffer;
// 0-based page indices.
using Pages = std::vector<std::size_t>;
using Rect = std::array<double, 4>;   // left, bottom, right, top
using Point = std::array<double, 2>;  // x, y (or an offset dx, dy)
using Color = std::array<double, 3>;  // red, green, blue, 0 to 1
using Quad = std::array<double, 8>;   // four corners
// A bookmark's place in the outline: child indices from the root.
using OutlinePath = std::vector<std::size_t>;

// A picture given as a file: a PDF (its page `page` is used) or an image.
struct MarkFile {
  std::string name;
  SharedBytes bytes;
  std::size_t page = 0;
  friend bool operator==(const MarkFile&, const MarkFile&) = default;
};

// One item this program added to a page (a text box or a picture).
struct AddedItem {
  std::size_t page = 0;
  std::uint32_t number = 0;
  friend bool operator==(const AddedItem&, const AddedItem&) = default;
};

// A change of one image on a page.
struct ImageEdit {
  // Scale and move the image from its bounding box onto `rect`.
  struct Move {
    Rect rect{};
    friend bool operator==(const Move&, const Move&) = default;
  };
  // Quarter turns about the image's centre.
  struct Rotate {
    std::int32_t quarter_turns = 0;
    friend bool operator==(const Rotate&, const Rotate&) = default;
  };
  // Mirror about the centre: left to right when `horizontal`, else top to bottom.
  struct Flip {
    bool horizontal = true;
    friend bool operator==(const Flip&, const Flip&) = default;
  };
  struct Replace {
    std::string name;
    SharedBytes bytes;
    friend bool operator==(const Replace&, const Replace&) = default;
  };
  struct Delete {
    friend bool operator==(const Delete&, const Delete&) = default;
  };

  using Value = std::variant<Move, Rotate, Flip, Replace, Delete>;
  Value value;

  ImageEdit() = default;
  template <class T>
  requires std::is_constructible_v<Value, T&&> &&
      (!std::is_same_v<std::remove_cvref_t<T>, ImageEdit>)ImageEdit(T&& v)
      : value(std::forward<T>(v)) {}  // NOLINT(google-explicit-constructor)

  ImageEdit clone() const { return *this; }
  friend bool operator==(const ImageEdit&, const ImageEdit&) = default;
};

struct Edit {
  // ---- Pages, document information and import ----
  struct RotatePages {
    Pages pages;
    std::int64_t degrees = 90;  // a multiple of 90
    friend bool operator==(const RotatePages&, const RotatePages&) = default;
  };
  struct DeletePages {
    Pages pages;
    friend bool operator==(const DeletePages&, const DeletePages&) = default;
  };
  struct MovePages {
    Pages pages;
    std::size_t to = 0;
    friend bool operator==(const MovePages&, const MovePages&) = default;
  };
  struct InsertBlankPage {
    std::size_t at = 0;
    double width = 612.0;
    double height = 792.0;
    friend bool operator==(const InsertBlankPage&, const InsertBlankPage&) = default;
  };
  struct DuplicatePages {
    Pages pages;
    friend bool operator==(const DuplicatePages&, const DuplicatePages&) = default;
  };
  struct ReplacePages {
    Pages pages;  // in this document
    std::string source_name;
    SharedBytes source;
    Pages source_pages;
    friend bool operator==(const ReplacePages&, const ReplacePages&) = default;
  };
  enum class BoxKind : std::uint8_t { MediaBox, CropBox, BleedBox, TrimBox, ArtBox };
  // Remove the box, set it to a rectangle, or inset it by margins (each zero or more).
  struct BoxSetting {
    struct Remove {
      friend bool operator==(const Remove&, const Remove&) = default;
    };
    struct Margins {
      double left = 0, bottom = 0, right = 0, top = 0;
      friend bool operator==(const Margins&, const Margins&) = default;
    };
    std::variant<Remove, Rect, Margins> value;
    friend bool operator==(const BoxSetting&, const BoxSetting&) = default;
  };
  struct SetPageBox {
    Pages pages;
    BoxKind box = BoxKind::CropBox;
    BoxSetting setting;
    friend bool operator==(const SetPageBox&, const SetPageBox&) = default;
  };
  struct SetInfo {
    std::string key;  // Title, Author, ...
    std::string value;
    friend bool operator==(const SetInfo&, const SetInfo&) = default;
  };
  struct ImportPages {
    std::string source_name;
    SharedBytes source;
    std::optional<Pages> source_pages;  // absent: all
    std::size_t at = 0;
    bool keep_names = false;  // clear: clashing field names are renamed and reported
    friend bool operator==(const ImportPages&, const ImportPages&) = default;
  };

  // ---- Bookmarks and page labels ----
  struct AddBookmark {
    OutlinePath parent;
    std::string title;
    std::size_t index = 0;  // among the parent's children, clamped
    std::size_t page = 0;
    friend bool operator==(const AddBookmark&, const AddBookmark&) = default;
  };
  struct RenameBookmark {
    OutlinePath path;
    std::string title;
    friend bool operator==(const RenameBookmark&, const RenameBookmark&) = default;
  };
  struct DeleteBookmark {
    OutlinePath path;
    friend bool operator==(const DeleteBookmark&, const DeleteBookmark&) = default;
  };
  struct MoveBookmark {
    OutlinePath path;
    OutlinePath new_parent;
    std::size_t index = 0;  // among the new parent's children, clamped
    friend bool operator==(const MoveBookmark&, const MoveBookmark&) = default;
  };
  struct SetBookmarkPage {
    OutlinePath path;
    std::size_t page = 0;
    friend bool operator==(const SetBookmarkPage&, const SetBookmarkPage&) = default;
  };
  // Builds the outline from the document's headings.
  struct BookmarksFromStructure {
    friend bool operator==(const BookmarksFromStructure&, const BookmarksFromStructure&) = default;
  };
  struct NumberPages {
    std::size_t first = 0;
    std::size_t last = 0;
    folium_organize::labels::LabelStyle style = folium_organize::labels::LabelStyle::Decimal;
    std::string prefix;
    std::uint32_t start = 1;
    friend bool operator==(const NumberPages&, const NumberPages&) = default;
  };

  // ---- Comments, stamps and measurements ----
  struct AddMeasurement {
    folium_measure::NewMeasurement measurement;
    friend bool operator==(const AddMeasurement&, const AddMeasurement&) = default;
  };
  struct SetMeasurementScale {
    std::size_t page = 0;
    Rect viewport{};
    std::string viewport_name;
    folium_measure::Scale scale;
    friend bool operator==(const SetMeasurementScale&, const SetMeasurementScale&) = default;
  };
  struct AddAnnotation {
    folium_annot::NewAnnotation annotation;
    friend bool operator==(const AddAnnotation&, const AddAnnotation&) = default;
  };
  struct AddStamp {
    std::size_t page = 0;
    Rect rect{};  // zero size: centred on that point
    MarkFile picture;
    std::string name;    // the comment text and the source of the stamp name
    std::string author;  // recorded only when not empty
    friend bool operator==(const AddStamp&, const AddStamp&) = default;
  };
  struct DeleteAnnotation {
    std::size_t page = 0;
    std::size_t index = 0;
    friend bool operator==(const DeleteAnnotation&, const DeleteAnnotation&) = default;
  };
  struct SetContents {
    std::size_t page = 0;
    std::size_t index = 0;
    std::string text;
    friend bool operator==(const SetContents&, const SetContents&) = default;
  };
  struct Reply {
    std::size_t page = 0;
    std::size_t index = 0;  // of the comment replied to
    std::string text;
    std::string author;
    friend bool operator==(const Reply&, const Reply&) = default;
  };
  struct SetReviewState {
    std::size_t page = 0;
    std::size_t index = 0;
    folium_annot::ReviewState status = folium_annot::ReviewState::None;
    std::string author;
    friend bool operator==(const SetReviewState&, const SetReviewState&) = default;
  };
  struct EraseInk {
    std::size_t page = 0;
    std::size_t index = 0;
    std::vector<Point> path;
    double size = 1.0;
    friend bool operator==(const EraseInk&, const EraseInk&) = default;
  };
  struct AddTextReplacement {
    std::size_t page = 0;
    std::vector<Quad> quads;  // the selected text
    std::string text;         // the replacement
    std::string author;
    folium_annot::AnnotStyle strike_style;
    folium_annot::AnnotStyle insert_style;
    friend bool operator==(const AddTextReplacement&, const AddTextReplacement&) = default;
  };
  struct SetMarked {
    std::size_t page = 0;
    std::size_t index = 0;
    bool marked = true;
    std::string author;  // recorded in the checkmark's text, "unknown" when empty
    friend bool operator==(const SetMarked&, const SetMarked&) = default;
  };
  struct SetLocked {
    std::size_t page = 0;
    std::size_t index = 0;
    bool locked = true;
    friend bool operator==(const SetLocked&, const SetLocked&) = default;
  };
  struct MoveAnnotation {
    std::size_t page = 0;
    std::size_t index = 0;
    Point offset{};
    friend bool operator==(const MoveAnnotation&, const MoveAnnotation&) = default;
  };
  struct ResizeAnnotation {
    std::size_t page = 0;
    std::size_t index = 0;
    Rect rect{};
    friend bool operator==(const ResizeAnnotation&, const ResizeAnnotation&) = default;
  };
  struct SetAnnotationStyle {
    std::size_t page = 0;
    std::size_t index = 0;
    std::optional<Color> stroke;
    std::optional<double> width;
    std::optional<double> opacity;
    std::optional<std::vector<folium_annot::LineEnding>> endings;
    friend bool operator==(const SetAnnotationStyle&, const SetAnnotationStyle&) = default;
  };
  struct SetAnnotationFill {
    std::size_t page = 0;
    std::size_t index = 0;
    std::optional<Color> fill;  // absent removes the fill
    friend bool operator==(const SetAnnotationFill&, const SetAnnotationFill&) = default;
  };
  struct SetAnnotationInfo {
    std::size_t page = 0;
    std::size_t index = 0;
    std::optional<std::string> author;
    std::optional<std::string> subject;
    std::optional<folium_annot::NoteIcon> icon;
    friend bool operator==(const SetAnnotationInfo&, const SetAnnotationInfo&) = default;
  };

  // ---- Form fields, view, tags and scripts ----
  struct SetFieldValue {
    std::string name;  // full name
    folium_forms::FieldValue value;
    friend bool operator==(const SetFieldValue&, const SetFieldValue&) = default;
  };
  struct ResetForm {
    std::optional<std::vector<std::string>> names;  // absent: every field
    friend bool operator==(const ResetForm&, const ResetForm&) = default;
  };
  struct AddField {
    std::size_t page = 0;
    Rect rect{};
    folium_forms::author::NewField field;
    std::optional<std::string> name;  // absent: the forms layer chooses
    friend bool operator==(const AddField&, const AddField&) = default;
  };
  struct SetFieldProps {
    std::string name;
    folium_forms::author::FieldProps props;
    friend bool operator==(const SetFieldProps&, const SetFieldProps&) = default;
  };
  struct SetFieldImage {
    std::string name;
    SharedBytes picture;
    friend bool operator==(const SetFieldImage&, const SetFieldImage&) = default;
  };
  struct DuplicateField {
    std::string name;
    Pages pages;
    friend bool operator==(const DuplicateField&, const DuplicateField&) = default;
  };
  struct DeleteField {
    std::string name;
    friend bool operator==(const DeleteField&, const DeleteField&) = default;
  };
  struct SetTabOrder {
    Pages pages;
    std::uint8_t order = 0;  // 0 rows, 1 columns, 2 structure, 3 none (removed)
    friend bool operator==(const SetTabOrder&, const SetTabOrder&) = default;
  };
  struct SetInitialView {
    folium_organize::view::InitialView view;
    friend bool operator==(const SetInitialView&, const SetInitialView&) = default;
  };
  struct SetAltText {
    std::uint32_t element = 0;        // structure element object number
    std::optional<std::string> text;  // absent removes it
    friend bool operator==(const SetAltText&, const SetAltText&) = default;
  };
  struct SetTagProperty {
    folium_cos::object::ObjRef element;
    std::uint8_t property = 0;         // 0 S, 1 T, 2 ActualText, 3 Alt, 4 Lang
    std::optional<std::string> value;  // absent removes it (S always needs one)
    friend bool operator==(const SetTagProperty&, const SetTagProperty&) = default;
  };
  struct MoveTag {
    folium_cos::object::ObjRef element;
    folium_cos::object::ObjRef sibling;  // under the same parent
    bool after = false;                  // clear: just before the sibling
    friend bool operator==(const MoveTag&, const MoveTag&) = default;
  };
  struct MarkDecorative {
    std::uint32_t element = 0;
    friend bool operator==(const MarkDecorative&, const MarkDecorative&) = default;
  };
  struct SetDocumentScript {
    std::string name;
    std::optional<std::string> script;  // absent deletes it
    friend bool operator==(const SetDocumentScript&, const SetDocumentScript&) = default;
  };
  struct SetFieldScript {
    std::string name;
    std::string kind;  // "keystroke", "format", "validate", "calculate" or "mouse_up"
    std::optional<std::string> script;  // absent removes it
    friend bool operator==(const SetFieldScript&, const SetFieldScript&) = default;
  };
  struct ConvertPdfA {
    bool pdfa3 = false;  // set: PDF/A-3b; clear: PDF/A-2b
    friend bool operator==(const ConvertPdfA&, const ConvertPdfA&) = default;
  };
  struct RunScript {
    std::vector<folium_forms::scripting::FieldChange> changes;
    friend bool operator==(const RunScript&, const RunScript&) = default;
  };
  struct RunFormScript {
    std::string path;   // the form element
    std::string event;  // the event to run
    friend bool operator==(const RunFormScript&, const RunFormScript&) = default;
  };

  // ---- Text recognition, text, objects and fonts ----
  struct RecognizeText {
    std::size_t page = 0;
    std::vector<folium_ocr::PlacedWord> words;
    friend bool operator==(const RecognizeText&, const RecognizeText&) = default;
  };
  struct ReplaceLine {
    std::size_t page = 0;
    std::size_t line = 0;
    std::string text;
    friend bool operator==(const ReplaceLine&, const ReplaceLine&) = default;
  };
  struct EditImage {
    std::size_t page = 0;
    std::size_t image = 0;
    ImageEdit change;
    friend bool operator==(const EditImage&, const EditImage&) = default;
  };
  struct MoveObjects {
    std::size_t page = 0;
    std::vector<folium_edit::objects::ObjectTarget> objects;
    Point offset{};
    friend bool operator==(const MoveObjects&, const MoveObjects&) = default;
  };
  struct RewriteBlock {
    std::size_t page = 0;
    std::size_t block = 0;
    std::string text;
    folium_edit::text::BlockStyle style;
    friend bool operator==(const RewriteBlock&, const RewriteBlock&) = default;
  };
  struct LoadDocumentFont {
    std::size_t page = 0;
    SharedBytes font;
    friend bool operator==(const LoadDocumentFont&, const LoadDocumentFont&) = default;
  };
  struct MoveInTabOrder {
    std::string name;
    bool earlier = true;  // clear: one place later
    friend bool operator==(const MoveInTabOrder&, const MoveInTabOrder&) = default;
  };

  // ---- Page marks and added content ----
  struct SetHeaderFooter {
    Pages pages;
    folium_edit::HeaderFooter settings;
    bool update = false;  // set: the ones on those pages are removed first
    friend bool operator==(const SetHeaderFooter&, const SetHeaderFooter&) = default;
  };
  struct SetWatermark {
    Pages pages;
    std::string text;
    std::optional<MarkFile> picture;
    folium_edit::WatermarkStyle style;
    bool update = false;
    friend bool operator==(const SetWatermark&, const SetWatermark&) = default;
  };
  struct SetBackground {
    Pages pages;
    std::optional<MarkFile> picture;
    folium_edit::BackgroundStyle style;
    bool update = false;
    friend bool operator==(const SetBackground&, const SetBackground&) = default;
  };
  struct RemoveMarks {
    std::uint8_t kind = 0;  // 0 header and footer, 1 watermark, 2 background
    friend bool operator==(const RemoveMarks&, const RemoveMarks&) = default;
  };
  struct AddText {
    std::size_t page = 0;
    folium_edit::added::TextContent content;
    friend bool operator==(const AddText&, const AddText&) = default;
  };
  struct AddImage {
    std::size_t page = 0;
    std::optional<Rect> rect;  // absent: placed from the page and the picture
    std::string name;
    SharedBytes picture;
    friend bool operator==(const AddImage&, const AddImage&) = default;
  };
  struct UpdateContent {
    AddedItem item;
    folium_edit::added::Content content;
    friend bool operator==(const UpdateContent&, const UpdateContent&) = default;
  };
  struct DeleteContent {
    AddedItem item;
    friend bool operator==(const DeleteContent&, const DeleteContent&) = default;
  };
  struct ReplaceAddedImage {
    AddedItem item;
    std::string name;
    SharedBytes picture;
    friend bool operator==(const ReplaceAddedImage&, const ReplaceAddedImage&) = default;
  };

  // ---- Redaction, links, data, hidden information, flattening, security, batches ----
  struct ApplyRedactions {
    std::optional<Pages> pages;  // absent: all
    friend bool operator==(const ApplyRedactions&, const ApplyRedactions&) = default;
  };
  struct ClearRedactionMarks {
    friend bool operator==(const ClearRedactionMarks&, const ClearRedactionMarks&) = default;
  };
  struct AddLink {
    std::size_t page = 0;
    Rect rect{};
    folium_annot::links::LinkAction action;
    folium_annot::links::LinkStyle border;
    friend bool operator==(const AddLink&, const AddLink&) = default;
  };
  struct SetLink {
    std::size_t page = 0;
    std::size_t index = 0;
    std::optional<Rect> rect;
    std::optional<folium_annot::links::LinkAction> action;
    std::optional<folium_annot::links::LinkStyle> border;
    friend bool operator==(const SetLink&, const SetLink&) = default;
  };
  struct DeleteLink {
    std::size_t page = 0;
    std::size_t index = 0;
    friend bool operator==(const DeleteLink&, const DeleteLink&) = default;
  };
  struct RemoveAllLinks {
    std::optional<Pages> pages;  // absent: all
    friend bool operator==(const RemoveAllLinks&, const RemoveAllLinks&) = default;
  };
  // A web address found in the text, with the rectangles of its text.
  struct FoundLink {
    std::size_t page = 0;
    std::vector<Rect> rects;
    std::string uri;
    friend bool operator==(const FoundLink&, const FoundLink&) = default;
  };
  struct CreateLinks {
    std::vector<FoundLink> links;
    folium_annot::links::LinkStyle border;
    friend bool operator==(const CreateLinks&, const CreateLinks&) = default;
  };
  struct ImportData {
    std::string name;
    SharedBytes data;
    friend bool operator==(const ImportData&, const ImportData&) = default;
  };
  struct RemoveHidden {
    std::vector<folium_redact::sanitize::Hidden> kinds;
    friend bool operator==(const RemoveHidden&, const RemoveHidden&) = default;
  };
  struct Sanitize {
    friend bool operator==(const Sanitize&, const Sanitize&) = default;
  };
  struct Flatten {
    bool comments = true;
    bool fields = true;
    friend bool operator==(const Flatten&, const Flatten&) = default;
  };
  struct FlattenFillSign {
    friend bool operator==(const FlattenFillSign&, const FlattenFillSign&) = default;
  };
  struct Protect {
    Protection protection;
    friend bool operator==(const Protect&, const Protect&) = default;
  };
  struct RemoveSecurity {
    friend bool operator==(const RemoveSecurity&, const RemoveSecurity&) = default;
  };
  // Several edits applied and undone as one, labelled with the batch's name.
  struct Batch {
    std::string name;
    std::vector<Edit> edits;
    friend bool operator==(const Batch&, const Batch&) = default;
  };

  // The variants in their fixed order: `index()` numbers them 0 to 81.
  using Value = std::variant<
      RotatePages, DeletePages, MovePages, InsertBlankPage, DuplicatePages, ReplacePages,
      SetPageBox, SetInfo, ImportPages, AddBookmark, RenameBookmark, DeleteBookmark, MoveBookmark,
      SetBookmarkPage, BookmarksFromStructure, NumberPages, AddMeasurement, SetMeasurementScale,
      AddAnnotation, AddStamp, DeleteAnnotation, SetContents, Reply, SetReviewState, EraseInk,
      AddTextReplacement, SetMarked, SetLocked, MoveAnnotation, ResizeAnnotation,
      SetAnnotationStyle, SetAnnotationFill, SetAnnotationInfo, SetFieldValue, ResetForm, AddField,
      SetFieldProps, SetFieldImage, DuplicateField, DeleteField, SetTabOrder, SetInitialView,
      SetAltText, SetTagProperty, MoveTag, MarkDecorative, SetDocumentScript, SetFieldScript,
      ConvertPdfA, RunScript, RunFormScript, RecognizeText, ReplaceLine, EditImage, MoveObjects,
      RewriteBlock, LoadDocumentFont, MoveInTabOrder, SetHeaderFooter, SetWatermark, SetBackground,
      RemoveMarks, AddText, AddImage, UpdateContent, DeleteContent, ReplaceAddedImage,
      ApplyRedactions, ClearRedactionMarks, AddLink, SetLink, DeleteLink, RemoveAllLinks,
      CreateLinks, ImportData, RemoveHidden, Sanitize, Flatten, FlattenFillSign, Protect,
      RemoveSecurity, Batch>;

  Value value;

  template <class T>
  requires std::is_constructible_v<Value, T&&> &&
      (!std::is_same_v<std::remove_cvref_t<T>, Edit>)Edit(T&& v)
      : value(std::forward<T>(v)) {}  // NOLINT(google-explicit-constructor)

  // The variant's number, 0 to 81.
  std::size_t index() const { return value.index(); }
  template <class T>
  const T* get_if() const {
    return std::get_if<T>(&value);
  }
  template <class T>
  T* get_if() {
    return std::get_if<T>(&value);
  }

  // The text under which the change is shown in Undo and Redo.
  Label label() const;
  // Copying, moving, destroying and comparing an edit run through all 82 variants: they
  // are defined once in the library instead of again in every file that includes this.
  Edit(const Edit&);
  Edit(Edit&&) noexcept;
  Edit& operator=(const Edit&);
  Edit& operator=(Edit&&) noexcept;
  ~Edit();

  // A whole copy; byte buffers are shared.
  Edit clone() const { return *this; }

  friend bool operator==(const Edit&, const Edit&);
};

inline constexpr std::size_t EDIT_VARIANTS = std::variant_size_v<Edit::Value>;
static_assert(EDIT_VARIANTS == 82);

}  // namespace folium_engine
