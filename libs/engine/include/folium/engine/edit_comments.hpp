/*
 * Describes changes to a document's comments, measurements and links as plain values that can be
 * stored, copied and compared. An edit type pairs data saying where the change lands, usually a
 * page and often an index on it, with a static traits constant that several types may share. What
 * the traits cannot say for a whole type, static functions read from the edit's value: the pages
 * it names, the page to redraw, the comment it adds. CommentEdit gathers the types into one
 * variant, which is what lets Edit accept and number them; FoundLink stays outside it, being only
 * a part of CreateLinks.
 */
#pragma once
// Comment, stamp, measurement and link edits.
// Each edit type names its traits, the one place the session learns how to route it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "folium/engine/edit_family.hpp"
#include "folium/engine/edit_traits.hpp"
#include "folium/engine/edit_values.hpp"
#include "folium/annot/annot.hpp"
#include "folium/annot/edit.hpp"
#include "folium/annot/links.hpp"
#include "folium/measure/measure.hpp"

namespace folium_engine::edits {

// The traits the comment, measurement and link edits share, one set per way of routing
// them. Comment edits name the page they touch and are annotating; those that change what
// a comment says or where it stands stamp it afresh and redraw its page.
inline constexpr EditTraits ADDED_MEASUREMENT{.scope = Scope::Comments,
                                              .errors = ErrorFamily::Measure,
                                              .need = Need::Comments,
                                              .stamps = true};
// Scope::Full where ADDED_MEASUREMENT has Scope::Comments: a new scale refreshes the whole
// document, and no stamping is asked for.
inline constexpr EditTraits MEASUREMENT_SCALE{
    .scope = Scope::Full, .errors = ErrorFamily::Measure, .need = Need::Comments};
// CommentChange::Added goes together with an added_comment function on the edit type, which
// AddAnnotation supplies. AddStamp and Reply route by other traits and so do not announce an added
// comment this way.
inline constexpr EditTraits ADDED_COMMENT{.scope = Scope::Comments,
                                          .errors = ErrorFamily::Annot,
                                          .need = Need::Comments,
                                          .stamps = true,
                                          .redraw = Redraw::Page,
                                          .comments = CommentChange::Added};
// Asks for no stamping, since the comment is gone once the edit is applied. The page is still
// redrawn, to show it without the comment.
inline constexpr EditTraits REMOVED_COMMENT{.scope = Scope::Comments,
                                            .errors = ErrorFamily::Annot,
                                            .need = Need::Comments,
                                            .redraw = Redraw::Page,
                                            .comments = CommentChange::Removed};
// Changes a comment and redraws its page.
inline constexpr EditTraits REDRAWN_COMMENT{.scope = Scope::Comments,
                                            .errors = ErrorFamily::Annot,
                                            .need = Need::Comments,
                                            .stamps = true,
                                            .redraw = Redraw::Page};
// Changes a comment, stamped, without a page of its own to redraw.
inline constexpr EditTraits STAMPED_COMMENT{.scope = Scope::Comments,
                                            .errors = ErrorFamily::Annot,
                                            .need = Need::Comments,
                                            .stamps = true};
// Adds or changes a comment that keeps its name and date.
inline constexpr EditTraits UNSTAMPED_COMMENT{
    .scope = Scope::Comments, .errors = ErrorFamily::Annot, .need = Need::Comments};
// Links are part of the page, not comments: a change of the document, refreshed whole.
inline constexpr EditTraits LINK_CHANGE{
    .scope = Scope::Full, .errors = ErrorFamily::Annot, .need = Need::Modify};

// The page is kept inside the measurement, so named_pages reads it from there. Failures are
// reported in the Measure family, not the Annot family used by the comment edits below.
struct AddMeasurement {
  static constexpr EditTraits traits = ADDED_MEASUREMENT;
  folium_measure::NewMeasurement measurement;
  static Pages named_pages(const AddMeasurement& e) { return {e.measurement.page_index}; }
  friend bool operator==(const AddMeasurement&, const AddMeasurement&) = default;
};
// Has no index: the scale belongs to an area of a page, not to an existing annotation.
struct SetMeasurementScale {
  static constexpr EditTraits traits = MEASUREMENT_SCALE;
  std::size_t page = 0;
  Rect viewport{};
  std::string viewport_name;
  folium_measure::Scale scale;
  static Pages named_pages(const SetMeasurementScale& e) { return {e.page}; }
  friend bool operator==(const SetMeasurementScale&, const SetMeasurementScale&) = default;
};
struct AddAnnotation {
  static constexpr EditTraits traits = ADDED_COMMENT;
  // A file attachment changes the attachments list too: it refreshes everything.
  static Scope scope(const AddAnnotation& e);
  // Redraw::Page needs to know which page. The other edits here that ask for it have a page member
  // of their own; this one holds the page inside the annotation, so it provides this function.
  static std::uint64_t page_of(const AddAnnotation& e) { return e.annotation.page; }
  // Must return a reference into the edit, not a copy: EditEffects keeps the added comment as a
  // bare pointer, which is valid only while the edit lives.
  static const folium_annot::NewAnnotation& added_comment(const AddAnnotation& e) {
    return e.annotation;
  }
  folium_annot::NewAnnotation annotation;
  // Reads the same annotation.page as page_of; if the page ever moves to another member, both
  // functions have to follow.
  static Pages named_pages(const AddAnnotation& e) { return {e.annotation.page}; }
  friend bool operator==(const AddAnnotation&, const AddAnnotation&) = default;
};
// Despite its name, this edit does not use the stamps trait. That trait is about refreshing a
// comment's name and date, and UNSTAMPED_COMMENT leaves it out.
struct AddStamp {
  static constexpr EditTraits traits = UNSTAMPED_COMMENT;
  std::size_t page = 0;
  Rect rect{};  // zero size: centred on that point
  MarkFile picture;
  std::string name;    // the comment text and the source of the stamp name
  std::string author;  // recorded only when not empty
  static Pages named_pages(const AddStamp& e) { return {e.page}; }
  friend bool operator==(const AddStamp&, const AddStamp&) = default;
};
// Its place in CommentEdit's list, 4 counting from 0, is added to the number of types in the
// families before to give its flat number. Reordering that list renumbers the entries of tables
// indexed by edit type.
struct DeleteAnnotation {
  static constexpr EditTraits traits = REMOVED_COMMENT;
  std::size_t page = 0;
  // The index is looked up in the document the edit is applied to. An edit kept while comments are
  // added or removed can therefore come to name a different one.
  std::size_t index = 0;
  static Pages named_pages(const DeleteAnnotation& e) { return {e.page}; }
  friend bool operator==(const DeleteAnnotation&, const DeleteAnnotation&) = default;
};
struct SetContents {
  static constexpr EditTraits traits = REDRAWN_COMMENT;
  std::size_t page = 0;
  std::size_t index = 0;
  std::string text;
  static Pages named_pages(const SetContents& e) { return {e.page}; }
  friend bool operator==(const SetContents&, const SetContents&) = default;
};
struct Reply {
  static constexpr EditTraits traits = REDRAWN_COMMENT;
  // Page and index have the same type and come first in this order, so a brace list with the two
  // swapped still compiles: {2, 5} means annotation 5 on page 2.
  std::size_t page = 0;
  std::size_t index = 0;  // of the comment replied to
  std::string text;
  std::string author;
  static Pages named_pages(const Reply& e) { return {e.page}; }
  friend bool operator==(const Reply&, const Reply&) = default;
};
struct SetReviewState {
  static constexpr EditTraits traits = REDRAWN_COMMENT;
  std::size_t page = 0;
  std::size_t index = 0;
  folium_annot::ReviewState status = folium_annot::ReviewState::None;
  std::string author;
  static Pages named_pages(const SetReviewState& e) { return {e.page}; }
  friend bool operator==(const SetReviewState&, const SetReviewState&) = default;
};
struct EraseInk {
  static constexpr EditTraits traits = STAMPED_COMMENT;
  std::size_t page = 0;
  std::size_t index = 0;
  std::vector<Point> path;
  // Compared exactly, as are the other floating-point members: sizes 1.0 and 1.0000001 make two
  // different edits, and a NaN makes an edit unequal even to its own copy.
  double size = 1.0;
  static Pages named_pages(const EraseInk& e) { return {e.page}; }
  friend bool operator==(const EraseInk&, const EraseInk&) = default;
};
// Carries one style for the strike and one for the insertion in a single edit, so both are applied
// and undone in one step.
struct AddTextReplacement {
  static constexpr EditTraits traits = STAMPED_COMMENT;
  std::size_t page = 0;
  std::vector<Quad> quads;  // the selected text
  std::string text;         // the replacement
  std::string author;
  folium_annot::AnnotStyle strike_style;
  folium_annot::AnnotStyle insert_style;
  static Pages named_pages(const AddTextReplacement& e) { return {e.page}; }
  friend bool operator==(const AddTextReplacement&, const AddTextReplacement&) = default;
};
struct SetMarked {
  static constexpr EditTraits traits = STAMPED_COMMENT;
  std::size_t page = 0;
  std::size_t index = 0;
  // Defaults to setting the mark: SetMarked{2, 5} marks annotation 5 on page 2, and clearing it
  // takes an explicit false, as in SetMarked{2, 5, false}.
  bool marked = true;
  std::string author;  // recorded in the checkmark's text, "unknown" when empty
  static Pages named_pages(const SetMarked& e) { return {e.page}; }
  friend bool operator==(const SetMarked&, const SetMarked&) = default;
};
struct SetLocked {
  static constexpr EditTraits traits = UNSTAMPED_COMMENT;
  std::size_t page = 0;
  std::size_t index = 0;
  // Like marked above, an edit built without this value locks; unlocking must be spelled out.
  bool locked = true;
  static Pages named_pages(const SetLocked& e) { return {e.page}; }
  friend bool operator==(const SetLocked&, const SetLocked&) = default;
};
struct MoveAnnotation {
  static constexpr EditTraits traits = REDRAWN_COMMENT;
  std::size_t page = 0;
  std::size_t index = 0;
  Point offset{};
  static Pages named_pages(const MoveAnnotation& e) { return {e.page}; }
  friend bool operator==(const MoveAnnotation&, const MoveAnnotation&) = default;
};
struct ResizeAnnotation {
  static constexpr EditTraits traits = REDRAWN_COMMENT;
  std::size_t page = 0;
  std::size_t index = 0;
  Rect rect{};
  static Pages named_pages(const ResizeAnnotation& e) { return {e.page}; }
  friend bool operator==(const ResizeAnnotation&, const ResizeAnnotation&) = default;
};
struct SetAnnotationStyle {
  static constexpr EditTraits traits = REDRAWN_COMMENT;
  std::size_t page = 0;
  std::size_t index = 0;
  std::optional<Color> stroke;
  std::optional<double> width;
  std::optional<double> opacity;
  // Absent and present but empty are two different values here and compare unequal, so code
  // building the edit must not use one for the other.
  std::optional<std::vector<folium_annot::LineEnding>> endings;
  static Pages named_pages(const SetAnnotationStyle& e) { return {e.page}; }
  friend bool operator==(const SetAnnotationStyle&, const SetAnnotationStyle&) = default;
};
struct SetAnnotationFill {
  static constexpr EditTraits traits = REDRAWN_COMMENT;
  std::size_t page = 0;
  std::size_t index = 0;
  // There is no way to say "leave as is": an edit built from page and index alone removes the
  // fill.
  std::optional<Color> fill;  // absent removes the fill
  static Pages named_pages(const SetAnnotationFill& e) { return {e.page}; }
  friend bool operator==(const SetAnnotationFill&, const SetAnnotationFill&) = default;
};
struct SetAnnotationInfo {
  static constexpr EditTraits traits = REDRAWN_COMMENT;
  std::size_t page = 0;
  std::size_t index = 0;
  std::optional<std::string> author;
  std::optional<std::string> subject;
  std::optional<folium_annot::NoteIcon> icon;
  static Pages named_pages(const SetAnnotationInfo& e) { return {e.page}; }
  friend bool operator==(const SetAnnotationInfo&, const SetAnnotationInfo&) = default;
};
// Link edits ask for Need::Modify where the comment edits ask for Need::Comments, so the two
// groups are not interchangeable where that need is checked.
struct AddLink {
  static constexpr EditTraits traits = LINK_CHANGE;
  std::size_t page = 0;
  Rect rect{};
  folium_annot::links::LinkAction action;
  folium_annot::links::LinkStyle border;
  static Pages named_pages(const AddLink& e) { return {e.page}; }
  friend bool operator==(const AddLink&, const AddLink&) = default;
};
struct SetLink {
  static constexpr EditTraits traits = LINK_CHANGE;
  std::size_t page = 0;
  std::size_t index = 0;
  // Unlike AddLink, which holds whole values, each part here is optional, so an edit can carry a
  // new rectangle without also stating an action or a border.
  std::optional<Rect> rect;
  std::optional<folium_annot::links::LinkAction> action;
  std::optional<folium_annot::links::LinkStyle> border;
  static Pages named_pages(const SetLink& e) { return {e.page}; }
  friend bool operator==(const SetLink&, const SetLink&) = default;
};
struct DeleteLink {
  static constexpr EditTraits traits = LINK_CHANGE;
  std::size_t page = 0;
  std::size_t index = 0;
  static Pages named_pages(const DeleteLink& e) { return {e.page}; }
  friend bool operator==(const DeleteLink&, const DeleteLink&) = default;
};
struct RemoveAllLinks {
  static constexpr EditTraits traits = LINK_CHANGE;
  // A present but empty list is not the same as an absent one: it names no page, while absent
  // stands for all of them. Callers that filter a page list down to nothing must keep the two
  // apart.
  std::optional<Pages> pages;  // absent: all
  friend bool operator==(const RemoveAllLinks&, const RemoveAllLinks&) = default;
};
// A web address found in the text, with the rectangles of its text.
struct FoundLink {
  // Each found link has its own page, so one CreateLinks can cover several pages.
  std::size_t page = 0;
  // More than one when the address does not fit a single rectangle, for instance when it is broken
  // across two lines.
  std::vector<Rect> rects;
  std::string uri;
  friend bool operator==(const FoundLink&, const FoundLink&) = default;
};
// Last of the 22 types in CommentEdit, at position 21, so the form edits are numbered directly
// after it. A type added to the family raises the flat numbers of the later families and of the
// batch by one.
struct CreateLinks {
  static constexpr EditTraits traits = LINK_CHANGE;
  std::vector<FoundLink> links;
  // One style for all the links; giving links different borders takes separate edits, which a
  // Batch can join into one undo step.
  folium_annot::links::LinkStyle border;
  friend bool operator==(const CreateLinks&, const CreateLinks&) = default;
};

// The family's edits, copied, moved, destroyed and compared by code compiled once, in the
// family's own source file.
struct CommentEdit
    : Family<std::variant<
          AddMeasurement, SetMeasurementScale, AddAnnotation, AddStamp, DeleteAnnotation,
          SetContents, Reply, SetReviewState, EraseInk, AddTextReplacement, SetMarked, SetLocked,
          MoveAnnotation, ResizeAnnotation, SetAnnotationStyle, SetAnnotationFill,
          SetAnnotationInfo, AddLink, SetLink, DeleteLink, RemoveAllLinks, CreateLinks>> {
  using Family::Family;
};

}  // namespace folium_engine::edits
