#pragma once
// The vocabulary every annotation operation shares: the request for a new annotation and
// its shapes, the identity of one edit, the closed lists of stamps, line endings and icons,
// the one error type, and the small helpers that find pages and comments and convert
// between the library's values and PDF objects. Nothing here keeps state.

#include <algorithm>
#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "folium/cos/bytes.hpp"
#include "folium/cos/document.hpp"
#include "folium/cos/error.hpp"
#include "folium/feature/common.hpp"
#include "folium/feature/error_base.hpp"
#include "folium/cos/names.hpp"
#include "folium/cos/object.hpp"

namespace folium_annot {

using namespace folium_cos::names;

// Default user space of the page: points, origin bottom left, page rotation not applied.
using Point = std::array<double, 2>;
// x0, y0, x1, y1 in the order the caller gives them.
using Rect = std::array<double, 4>;
// The four corners x1 y1 x2 y2 x3 y3 x4 y4, in the order of QuadPoints.
using Quad = std::array<double, 8>;
// Red, green, blue, meant to lie in 0..1.
using Color = std::array<double, 3>;

// The ten PDF line endings, written and read under their PDF names. A small class rather
// than a bare enumeration so that its name table travels with it; it converts to and from
// its `Value`, so `switch` and comparisons with the constants work as for an enumeration.
struct LineEnding {
  enum Value : std::uint8_t {
    None,
    Square,
    Circle,
    Diamond,
    OpenArrow,
    ClosedArrow,
    Butt,
    ROpenArrow,
    RClosedArrow,
    Slash,
  };
  Value value = None;

  constexpr LineEnding() = default;
  constexpr LineEnding(Value v) : value(v) {}  // NOLINT: converts like an enumerator
  constexpr operator Value() const { return value; }

  // The ending whose PDF name is exactly `name`, or nothing.
  static std::optional<LineEnding> parse(std::string_view name);
  std::string_view name() const;
};

// The seven sticky-note icons.
struct NoteIcon {
  enum Value : std::uint8_t { Comment, Note, Help, Insert, Key, NewParagraph, Paragraph };
  Value value = Note;

  constexpr NoteIcon() = default;
  constexpr NoteIcon(Value v) : value(v) {}  // NOLINT
  constexpr operator Value() const { return value; }

  static std::optional<NoteIcon> from_name(std::string_view name);
  std::string_view name() const;
};

// The 22 standard stamps; 17 to 21 are the dynamic ones, with a by-line and a taller box.
struct StampKind {
  enum Value : std::uint8_t {
    Approved,
    Completed,
    Confidential,
    Draft,
    Final,
    ForComment,
    ForPublicRelease,
    InformationOnly,
    NotApproved,
    NotForPublicRelease,
    PreliminaryResults,
    Void,
    Accepted,
    InitialHere,
    Rejected,
    SignHere,
    Witness,
    DynApproved,
    DynConfidential,
    DynReceived,
    DynReviewed,
    DynRevised,
  };
  static constexpr std::size_t COUNT = 22;
  Value value = Approved;

  constexpr StampKind() = default;
  constexpr StampKind(Value v) : value(v) {}  // NOLINT
  constexpr operator Value() const { return value; }

  // The kind whose name (not label) is exactly `name`, or nothing.
  static std::optional<StampKind> from_name(std::string_view name);
  // The name written as the stamp's /Name ("Approved", "FLSignHere", ...).
  std::string_view name() const;
  // The upper-case text the stamp shows ("APPROVED", "SIGN HERE", ...).
  std::string_view label() const;
  // Width and height in points of the stamp's box.
  std::array<double, 2> size() const;
  // The tag-shaped kinds, drawn with a point on the left and a symbol's room.
  bool is_tag() const { return value >= Accepted && value <= Witness; }
};

// The review states of a comment, each written under its own name.
struct ReviewState {
  enum Value : std::uint8_t { None, Accepted, Rejected, Cancelled, Completed };
  Value value = None;

  constexpr ReviewState() = default;
  constexpr ReviewState(Value v) : value(v) {}  // NOLINT
  constexpr operator Value() const { return value; }

  static std::optional<ReviewState> from_name(std::string_view name);
  std::string_view name() const;
};

enum class MarkupKind : std::uint8_t { Highlight, Underline, StrikeOut, Squiggly };
enum class MarkKind : std::uint8_t { Check, Cross, Dot, Line };
enum class AttachmentIcon : std::uint8_t { PushPin, Paperclip, Graph, Tag };
enum class OverlayFont : std::uint8_t { Helvetica, Times, Courier, None };

// The subtype written for a markup kind, and the subject.
std::string_view subtype_of(MarkupKind kind);
std::string_view subject_of(MarkupKind kind);
// The /Name written for a Fill & Sign mark, and the subject.
std::string_view name_of(MarkKind kind);
std::string_view subject_of(MarkKind kind);
std::string_view name_of(AttachmentIcon icon);
// The font resource name of an overlay font in /DA; empty for None.
std::string_view resource_of(OverlayFont font);

// The variants of `Shape`, each with its own geometry and options.
namespace shapes {

struct Note {
  NoteIcon icon;
  Point at{};  // top-left corner of the icon
  friend bool operator==(const Note&, const Note&) = default;
};
struct TextMarkup {
  MarkupKind kind = MarkupKind::Highlight;
  std::vector<Quad> quads;
  friend bool operator==(const TextMarkup&, const TextMarkup&) = default;
};
struct Rectangle {
  Rect rect{};
  friend bool operator==(const Rectangle&, const Rectangle&) = default;
};
struct Oval {
  Rect rect{};
  friend bool operator==(const Oval&, const Oval&) = default;
};
struct Line {
  LineEnding start;
  LineEnding end;
  Point from{};
  Point to{};
  friend bool operator==(const Line&, const Line&) = default;
};
struct Ink {
  std::vector<std::vector<Point>> strokes;
  friend bool operator==(const Ink&, const Ink&) = default;
};
struct TextBox {
  double font_size = 12;
  Rect rect{};
  friend bool operator==(const TextBox&, const TextBox&) = default;
};
struct Typewriter {
  double font_size = 12;
  Rect rect{};
  friend bool operator==(const Typewriter&, const Typewriter&) = default;
};
struct FillSignMark {
  MarkKind kind = MarkKind::Check;
  Rect rect{};
  friend bool operator==(const FillSignMark&, const FillSignMark&) = default;
};
struct DrawnSignature {
  std::vector<std::vector<Point>> strokes;
  friend bool operator==(const DrawnSignature&, const DrawnSignature&) = default;
};
struct Stamp {
  StampKind kind;
  Rect rect{};
  std::optional<std::string> by_line;
  friend bool operator==(const Stamp&, const Stamp&) = default;
};
struct TypedSignature {
  Rect rect{};
  std::vector<std::vector<Point>> outline;
  friend bool operator==(const TypedSignature&, const TypedSignature&) = default;
};
struct Picture {
  bool is_image = true;  // false: a page imported as a form XObject
  Rect rect{};
  ObjRef picture;
  std::array<double, 2> size{};
  std::string name;
  friend bool operator==(const Picture&, const Picture&) = default;
};
struct Redaction {
  double font_size = 12;
  Color text_color{};
  std::uint8_t alignment = 0;  // 0 left, 1 centre, 2 and above right
  OverlayFont font = OverlayFont::Helvetica;
  bool repeat = false;
  std::vector<Quad> quads;
  std::string overlay_text;
  friend bool operator==(const Redaction&, const Redaction&) = default;
};
struct Polygon {
  bool cloud = false;
  std::vector<Point> points;
  friend bool operator==(const Polygon&, const Polygon&) = default;
};
struct PolyLine {
  LineEnding start;
  LineEnding end;
  std::vector<Point> points;
  friend bool operator==(const PolyLine&, const PolyLine&) = default;
};
struct Callout {
  LineEnding ending;  // at the tip
  Rect rect{};        // the text box
  Point knee{};
  Point tip{};
  double font_size = 12;
  friend bool operator==(const Callout&, const Callout&) = default;
};
struct Caret {
  Rect rect{};
  friend bool operator==(const Caret&, const Caret&) = default;
};
// The file's bytes are shared: the edit, its copies and the undo steps hold one buffer
// (an attached file may be large).
struct FileAttachment {
  AttachmentIcon icon = AttachmentIcon::PushPin;
  Point at{};
  std::string name;
  folium_cos::bytes::Buffer data;
  std::span<const std::uint8_t> bytes() const {
    return data ? std::span<const std::uint8_t>(data->data(), data->size())
                : std::span<const std::uint8_t>();
  }
  friend bool operator==(const FileAttachment& a, const FileAttachment& b) {
    const auto x = a.bytes(), y = b.bytes();
    return a.icon == b.icon && a.at == b.at && a.name == b.name &&
           std::equal(x.begin(), x.end(), y.begin(), y.end());
  }
};

}  // namespace shapes

// The kind of annotation asked for, with its own geometry and options; the variants keep
// the order in which the rest of the program numbers them.
struct Shape {
  using Note = shapes::Note;
  using TextMarkup = shapes::TextMarkup;
  using Rectangle = shapes::Rectangle;
  using Oval = shapes::Oval;
  using Line = shapes::Line;
  using Ink = shapes::Ink;
  using TextBox = shapes::TextBox;
  using Typewriter = shapes::Typewriter;
  using FillSignMark = shapes::FillSignMark;
  using DrawnSignature = shapes::DrawnSignature;
  using Stamp = shapes::Stamp;
  using TypedSignature = shapes::TypedSignature;
  using Picture = shapes::Picture;
  using Redaction = shapes::Redaction;
  using Polygon = shapes::Polygon;
  using PolyLine = shapes::PolyLine;
  using Callout = shapes::Callout;
  using Caret = shapes::Caret;
  using FileAttachment = shapes::FileAttachment;

  using Value = std::variant<Note, TextMarkup, Rectangle, Oval, Line, Ink, TextBox, Typewriter,
                             FillSignMark, DrawnSignature, Stamp, TypedSignature, Picture,
                             Redaction, Polygon, PolyLine, Callout, Caret, FileAttachment>;
  Value value;

  Shape() = default;
  template <class T>
  requires std::constructible_from<Value, T&&>
  Shape(T&& v) : value(std::forward<T>(v)) {}  // NOLINT: a shape is any of its variants

  // The variant's position, 0 to 18.
  std::size_t index() const { return value.index(); }
  template <class T>
  const T* get() const {
    return std::get_if<T>(&value);
  }
  friend bool operator==(const Shape&, const Shape&) = default;
};

// The request to add one annotation; the library only reads it.
struct NewAnnotation {
  std::optional<Color> fill;
  Color color{1, 0, 0};
  double opacity = 1;
  double width = 1;
  std::string contents;
  std::string author;
  Shape shape;
  std::uint32_t page = 0;
  friend bool operator==(const NewAnnotation&, const NewAnnotation&) = default;
};

// The identity of one edit: a fresh unique name and the edit's UTC date as a PDF date.
struct Meta {
  std::string name;
  std::optional<std::string> date;
  friend bool operator==(const Meta&, const Meta&) = default;
};

// The error of every annotation operation, in the shared shape (folium/feature/kinds.hpp):
// a kind and the few values its template quotes. Page and comment numbers are kept
// zero-based, as the caller passed them; the message counts them from 1, as every other
// message the user reads does. A comment's subtype and a character it cannot draw come
// from the document and are shown as data.
enum class AnnotErrorKind : std::uint8_t {
  NoPageTree,
  NoSuchPage,     // page
  NoSuchComment,  // page, index
  Invalid,        // text: a sentence of the session's own, passed on whole
  NotRestylable,  // text: the subtype
  Undrawable,     // text: where (one of kUndrawablePlaces), character: a redraw refused
  Cos,            // cos
  Locked,         // the comment is locked against changes
  CannotDraw,     // text: where (one of kUndrawablePlaces), character: a new comment refused
  // A new comment's geometry and style.
  InvalidStyle,
  InvalidPosition,
  InvalidTextArea,
  RectangleTooSmall,
  RectangleEmpty,
  LineTooShort,
  DrawingWithoutPoints,
  PolygonPoints,
  ConnectedLinesPoints,
  InvalidCallout,
  InvalidCaret,
  AttachmentName,
  // Erasing ink.
  NotADrawing,
  EraserPath,
  TooManyPointsToErase,
  // Fill & Sign stamps.
  NotAnImageStamp,
  NoNormalAppearance,
  AppearanceNotAStream,
  // Links.
  LinkNotFinite,
  LinkAreaSize,
  NoWebAddress,
  InlineLink,
  NotALink,
  NoLinkTarget,
  // Moving, resizing and restyling.
  NoStrokes,
  InvalidOffset,
  NotResizable,  // text: the subtype
  NoLineEndings,
  NotFillable,
  InvalidFillColour,
  NoIcon,
  // Replies and review.
  PopupMarked,
  PopupReply,
  NoTextToReplace,
};

// The phrases naming the text of a comment the standard fonts cannot draw, translated
// where the error is said.
inline constexpr std::array<std::string_view, 4> kUndrawablePlaces{
    "the comment's text",
    "the stamp's \"By\" line",
    "the measurement label",
    "the redaction's overlay text",
};

inline constexpr folium_feature::Templates<AnnotErrorKind, 43> kAnnotTemplates{{
    {AnnotErrorKind::NoPageTree, "the document has no page tree"},
    {AnnotErrorKind::NoSuchPage, "page {page} does not exist"},
    {AnnotErrorKind::NoSuchComment, "there is no comment {comment} on page {page}"},
    {AnnotErrorKind::Invalid, "{sentence}"},
    {AnnotErrorKind::NotRestylable,
     "{subtype} comments can't be restyled yet (their appearance can't be regenerated)"},
    {AnnotErrorKind::Undrawable,
     "Folium can't redraw this comment: the standard fonts can't draw \"{character}\" "
     "(U+{code}) in {where}, which would then show as ? (the comment was left as it is)"},
    folium_feature::carried_row(AnnotErrorKind::Cos),
    {AnnotErrorKind::Locked, "the comment is locked"},
    {AnnotErrorKind::CannotDraw,
     "the standard fonts can't draw \"{character}\" (U+{code}) in {where}; only Western "
     "European characters can be written there for now"},
    {AnnotErrorKind::InvalidStyle, "invalid style"},
    {AnnotErrorKind::InvalidPosition, "invalid position"},
    {AnnotErrorKind::InvalidTextArea, "invalid text area (no quadrilaterals)"},
    {AnnotErrorKind::RectangleTooSmall, "invalid rectangle (too small)"},
    {AnnotErrorKind::RectangleEmpty, "invalid rectangle (empty)"},
    {AnnotErrorKind::LineTooShort, "invalid line (too short)"},
    {AnnotErrorKind::DrawingWithoutPoints, "invalid drawing (no points)"},
    {AnnotErrorKind::PolygonPoints, "invalid polygon (it needs three points)"},
    {AnnotErrorKind::ConnectedLinesPoints, "invalid connected lines (they need two points)"},
    {AnnotErrorKind::InvalidCallout, "invalid callout"},
    {AnnotErrorKind::InvalidCaret, "invalid caret"},
    {AnnotErrorKind::AttachmentName, "the attached file needs a name"},
    {AnnotErrorKind::NotADrawing, "only drawings can be erased"},
    {AnnotErrorKind::EraserPath, "invalid eraser path"},
    {AnnotErrorKind::TooManyPointsToErase, "the drawing has too many points to erase"},
    {AnnotErrorKind::NotAnImageStamp, "only an image stamp can be oriented"},
    {AnnotErrorKind::NoNormalAppearance, "the stamp has no normal appearance"},
    {AnnotErrorKind::AppearanceNotAStream, "the stamp's normal appearance is not a stream"},
    {AnnotErrorKind::LinkNotFinite, "the link area must have finite coordinates"},
    {AnnotErrorKind::LinkAreaSize, "the link area is too small or too large"},
    {AnnotErrorKind::NoWebAddress, "type the web address first"},
    {AnnotErrorKind::InlineLink, "an inline link can't be edited"},
    {AnnotErrorKind::NotALink, "that annotation isn't a link"},
    {AnnotErrorKind::NoLinkTarget, "choose a page or a web address"},
    {AnnotErrorKind::NoStrokes, "the drawing has no strokes"},
    {AnnotErrorKind::InvalidOffset, "invalid offset"},
    {AnnotErrorKind::NotResizable, "{subtype} comments can't be resized"},
    {AnnotErrorKind::NoLineEndings, "this comment has no line endings to change"},
    {AnnotErrorKind::NotFillable, "only rectangles, ovals and polygons can be filled"},
    {AnnotErrorKind::InvalidFillColour, "invalid fill colour"},
    {AnnotErrorKind::NoIcon, "only sticky notes have an icon"},
    {AnnotErrorKind::PopupMarked, "pop-ups can't be marked"},
    {AnnotErrorKind::PopupReply, "pop-ups can't be replied to"},
    {AnnotErrorKind::NoTextToReplace, "select the text to replace first"},
}};
static_assert(folium_feature::in_kind_order(kAnnotTemplates));

class AnnotError : public folium_feature::ErrorBase<AnnotError, AnnotErrorKind, kAnnotTemplates> {
 public:
  std::size_t page = 0;
  std::size_t index = 0;
  std::string text;
  char32_t character = 0;
  folium_cos::CosError cos;

  static AnnotError no_page_tree() { return of(Kind::NoPageTree); }
  static AnnotError no_such_page(std::size_t p) {
    return with(Kind::NoSuchPage, &AnnotError::page, p);
  }
  static AnnotError no_such_comment(std::size_t p, std::size_t i) {
    return with(Kind::NoSuchComment, &AnnotError::page, p, &AnnotError::index, i);
  }
  static AnnotError of_text(Kind k, std::string text) {
    return with(k, &AnnotError::text, std::move(text));
  }
  // A sentence of the session's own, passed on whole.
  static AnnotError invalid(std::string sentence) {
    return of_text(Kind::Invalid, std::move(sentence));
  }
  static AnnotError not_restylable(std::string subtype) {
    return of_text(Kind::NotRestylable, std::move(subtype));
  }
  static AnnotError not_resizable(std::string subtype) {
    return of_text(Kind::NotResizable, std::move(subtype));
  }
  // A redraw refused because the standard fonts lack `c` in the text `where` names.
  static AnnotError undrawable(std::string where, char32_t c) {
    AnnotError e = of_text(Kind::Undrawable, std::move(where));
    e.character = c;
    return e;
  }
  // A new comment refused because the standard fonts lack `c` in the text `where` names.
  static AnnotError cannot_draw(std::string where, char32_t c) {
    AnnotError e = of_text(Kind::CannotDraw, std::move(where));
    e.character = c;
    return e;
  }
  static AnnotError cos_error(folium_cos::CosError error) {
    return with(Kind::Cos, &AnnotError::cos, std::move(error));
  }
  static AnnotError locked() { return of(Kind::Locked); }

  // The named values of the kind's template, a wrapped object-layer error said through
  // `translate` too; the sentence is `message()`, e.g. "there is no comment 4 on page 1".
  folium_feature::Args args(folium_feature::Translate translate) const;
  friend bool operator==(const AnnotError&, const AnnotError&) = default;
};

// ---- Pages and comments ----

// The pages in page order, each listed once; the walk ends at cycles and reads at most
// 1,000,000 nodes of a hostile tree.
std::expected<std::vector<ObjRef>, AnnotError> page_refs(const Document& doc);
// The page and the comment at (page, index); an inline comment is first made an object.
std::expected<std::pair<ObjRef, ObjRef>, AnnotError> annot_ref(Document& doc, std::size_t page,
                                                               std::size_t index);
// The entries of the page's /Annots as stored (references stay references).
std::vector<Object> annots(const Document& doc, ObjRef page);
// Stores `list` as the page's annotations.
std::expected<void, AnnotError> set_annots(Document& doc, ObjRef page, std::vector<Object> list);
// A copy of the dictionary at `ref` (a stream's dictionary too); empty for anything else.
Dict annot_dict(const Document& doc, ObjRef ref);
// The comment's /F as an unsigned number; 0 when unusable.
std::uint64_t flags(const Document& doc, ObjRef ref);
// Every subtype but the non-comment ones (Link, Popup, Widget, ...).
bool is_comment_subtype(std::string_view subtype);

// ---- Building dictionaries ----

Dict base_dict(std::string_view subtype, const Rect& rect, ObjRef page, std::string_view contents,
               std::string_view author, const Meta& meta);
// Sets /M to the edit's date when it has one.
void touch(Dict& dict, const Meta& meta);
// Three reals clamped to 0..1.
Array rgb(const Color& c);
Array num_array(std::span<const double> values);
Array ending_pair(LineEnding start, LineEnding end);
// A number for content streams: at most three decimals, no trailing zeros or point, tiny
// magnitudes and minus zero as 0.
std::string n(double value);

// ---- Reading dictionaries ----

// The entry as trimmed text (a string decoded, a name as UTF-8); none when empty.
std::optional<std::string> text_value(const Document& doc, const Dict& dict, std::string_view key);
// The entry as points: a direct array of at least four finite numbers, an even count.
std::optional<std::vector<Point>> pair_points(const Dict& dict, std::string_view key);
// The smallest rectangle holding the points; none for no point.
std::optional<Rect> bounds(std::span<const Point> points);

}  // namespace folium_annot
