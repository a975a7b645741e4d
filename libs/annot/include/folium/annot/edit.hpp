#pragma once
// Creating and changing comments: adding any kind, moving and resizing, their text,
// restyling, replies, review states, checkmarks, locking, deletion with everything hanging
// on a comment, the ink eraser, the questions asked about Fill & Sign marks, and the flat
// list of every comment. Each change works on the document it is given and either
// succeeds or reports why; the session runs each on a working copy that it drops on a
// failure.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "folium/annot/annot.hpp"

namespace folium_annot {

// Colour, opacity and width of an annotation added on the user's behalf (the style part
// of `NewAnnotation`).
struct AnnotStyle {
  Color color{1.0, 0.0, 0.0};
  double opacity = 1.0;
  double width = 1.0;
  friend bool operator==(const AnnotStyle&, const AnnotStyle&) = default;
};

// ---- Adding ----

// Adds the requested annotation at the end of the page's /Annots and gives its index; a
// sticky note's pop-up follows at the next index.
std::expected<std::size_t, AnnotError> add_annotation(Document& doc, const NewAnnotation& request,
                                                      const Meta& meta);

// ---- Place and size ----

// Shifts the comment, and its pop-up, by `offset`.
std::expected<void, AnnotError> move_annotation(Document& doc, std::size_t page, std::size_t index,
                                                Point offset, const Meta& meta);
// Gives the comment a new rectangle: drawings are rescaled into it, stamps take it, text
// boxes, rectangles and ovals are re-fitted to it.
std::expected<void, AnnotError> set_rect(Document& doc, std::size_t page, std::size_t index,
                                         const Rect& rect, const Meta& meta);
// Fits the comment at `annot` to the box `rect`, placing a callout's end on the box edge;
// `draw` redraws whatever the text (else a redraw that would lose characters is refused).
std::expected<void, AnnotError> apply_text_box(Document& doc, ObjRef annot, const Rect& rect,
                                               const Meta& meta, bool draw);

// ---- Text ----

// Replaces the comment's text; a text box also gets its rich text, a fitted box and a
// new appearance. A locked comment's text may change.
std::expected<void, AnnotError> set_contents(Document& doc, std::size_t page, std::size_t index,
                                             std::string_view text, const Meta& meta);
// Writes /DS and /RC of a text box from its /Contents, /DA and /Q.
void rich_text(Dict& annot);

// ---- Look ----

std::expected<void, AnnotError> set_style(Document& doc, std::size_t page, std::size_t index,
                                          const std::optional<Color>& color,
                                          std::optional<double> opacity,
                                          std::optional<double> width,
                                          const std::optional<std::vector<LineEnding>>& endings,
                                          const Meta& meta);
// Sets the interior colour of a rectangle, oval or polygon; none removes it.
std::expected<void, AnnotError> set_fill(Document& doc, std::size_t page, std::size_t index,
                                         const std::optional<Color>& fill, const Meta& meta);
std::expected<void, AnnotError> set_info(Document& doc, std::size_t page, std::size_t index,
                                         const std::optional<std::string>& author,
                                         const std::optional<std::string>& subject,
                                         std::optional<NoteIcon> icon, const Meta& meta);

// What the properties dialog shows of one comment.
struct Props {
  std::string subtype;
  std::optional<Color> color;
  double opacity = 1.0;
  std::optional<double> border_width;
  std::optional<Color> fill;
  bool fillable = false;
  std::vector<LineEnding> line_endings;
  std::optional<NoteIcon> icon;
  std::string author;
  std::string subject;
  std::optional<std::string> modified;
  bool locked = false;
  bool can_restyle = false;
  friend bool operator==(const Props&, const Props&) = default;
};
// Nothing for a page or comment that isn't there or isn't a comment dictionary.
std::optional<Props> props(const Document& doc, std::size_t page, std::size_t index);

// ---- Review ----

// Answers the comment with a new sticky note pointing at it; with a state, the reply
// records that review state. Gives the reply's index on the page.
std::expected<std::size_t, AnnotError> reply(Document& doc, std::size_t page, std::size_t index,
                                             std::string_view text, std::string_view author,
                                             const Meta& meta,
                                             std::optional<ReviewState> state = std::nullopt);
std::expected<std::size_t, AnnotError> add_reply(Document& doc, std::size_t page,
                                                 std::size_t index, std::string_view text,
                                                 std::string_view author, const Meta& meta);
std::expected<std::size_t, AnnotError> set_review_state(Document& doc, std::size_t page,
                                                        std::size_t index, ReviewState state,
                                                        std::string_view author, const Meta& meta);
// Adds a hidden checkmark reply ("Marked" or "Unmarked").
std::expected<std::size_t, AnnotError> set_marked(Document& doc, std::size_t page,
                                                  std::size_t index, bool marked,
                                                  std::string_view author, const Meta& meta);
std::expected<void, AnnotError> set_locked(Document& doc, std::size_t page, std::size_t index,
                                           bool locked);
// Removes the comment from its page with its replies, their replies and the pop-ups.
std::expected<void, AnnotError> delete_annotation(Document& doc, std::size_t page,
                                                  std::size_t index);
// A strike-out over the quadrilaterals and a caret holding the new text, grouped; gives
// the strike-out's index.
std::expected<std::size_t, AnnotError> add_text_replacement(
    Document& doc, std::size_t page, const std::vector<Quad>& quads, std::string_view text,
    std::string_view author, const AnnotStyle& strike, const AnnotStyle& caret, const Meta& meta);

// ---- Eraser ----

// Cuts what the rub along `path` with `radius` touches out of the drawing; a drawing with
// nothing left is deleted. True when anything changed.
std::expected<bool, AnnotError> erase_ink(Document& doc, std::size_t page, std::size_t index,
                                          const std::vector<Point>& path, double radius,
                                          const Meta& meta);
// The most samples taken along one stroke segment.
inline constexpr std::size_t MAX_ERASER_SAMPLES = 2000;
// The most samples of one drawing a rub works through.
inline constexpr std::size_t MAX_ERASED_POINTS = 4000000;

// ---- Fill & Sign marks ----

bool is_fill_sign(const Document& doc, const Dict& annot);
// Whether any page shows a Fill & Sign mark (not hidden, not NoView).
bool has_visible_fill_sign(const Document& doc);
// The image XObject of a picture signature or initials; none for anything else.
std::expected<std::optional<ObjRef>, AnnotError> signature_image(const Document& doc,
                                                                 std::size_t page,
                                                                 std::size_t index);
// 0, 90, 180 or 270.
std::expected<int, AnnotError> picture_rotation(const Document& doc, std::size_t page,
                                                std::size_t index);
// Turns a freshly placed image stamp's appearance by 90, 180 or 270 degrees (absolute);
// other angles change nothing.
std::expected<void, AnnotError> orient_image_stamp(Document& doc, std::size_t page,
                                                   std::size_t index, unsigned angle);

// ---- Summaries ----

// One comment as the comment list reads it.
struct Summary {
  std::size_t page = 0;
  std::size_t index = 0;  // in the page's /Annots, every entry counted
  std::string subtype;
  std::array<float, 4> rect{0, 0, 0, 0};  // normalised
  std::vector<std::array<float, 8>> quads;
  std::optional<std::array<float, 3>> color;
  std::optional<std::string> author;
  std::optional<std::string> contents;  // line ends as LF
  std::optional<std::string> modified;  // as written
  std::optional<std::string> name;
  std::optional<std::string> in_reply_to;
  std::optional<std::string> state;
  std::optional<std::string> intent;
  bool locked = false;
  bool fill_sign = false;
  friend bool operator==(const Summary&, const Summary&) = default;
};
// Every comment, by page and then from the top of the page down.
std::vector<Summary> summaries(const Document& doc);

}  // namespace folium_annot
