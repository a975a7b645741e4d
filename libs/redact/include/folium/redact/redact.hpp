#pragma once
// Redaction marks (Redact annotations) read and cleared, applying them, and finding and
// removing a document's hidden information. Geometry is in page space; rectangles have
// their smaller coordinates first. Page indices are positions in page-tree order from 0.

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "folium/content/matrix.hpp"
#include "folium/cos/document.hpp"
#include "folium/redact/error.hpp"

namespace folium_redact {

using folium_content::Rect;
using folium_cos::object::ObjRef;

// The counters of one redaction run.
struct Tally {
  std::size_t marks_applied = 0;
  std::size_t pages_redacted = 0;
  std::size_t glyphs_removed = 0;
  std::size_t images_removed = 0;
  std::size_t images_cleared = 0;
  // Of the images removed, those under part of a mark whose encoding could not be decoded.
  std::size_t images_undecodable = 0;
  std::size_t paths_removed = 0;
  std::size_t paths_clipped = 0;
  std::size_t forms_rewritten = 0;
  std::size_t forms_removed = 0;
  std::size_t comments_removed = 0;
  std::size_t fields_removed = 0;
  std::size_t tags_changed = 0;
  bool xfa_removed = false;
  friend bool operator==(const Tally&, const Tally&) = default;
};

// The font an overlay text is drawn with.
enum class MarkFont : std::uint8_t { Helvetica, Times, Courier };

// One redaction mark as its annotation describes it.
struct Mark {
  std::size_t page = 0;
  ObjRef id;
  // One per quadrilateral of QuadPoints, else the Rect.
  std::vector<Rect> rects;
  // From IC (grey, RGB or CMYK turned into RGB); none draws no fill.
  std::optional<std::array<double, 3>> fill;
  std::string text;
  // 0: the overlay text is sized to fit.
  double font_size = 0;
  std::array<double, 3> text_color{1, 0, 0};
  // 0 left, 1 centred, 2 right.
  std::uint8_t align = 1;
  MarkFont font = MarkFont::Helvetica;
  bool repeat = false;
  friend bool operator==(const Mark&, const Mark&) = default;
};

// Every mark of the document: pages in order, and in the order of each page's Annots.
// Only annotations referenced from Annots count; one written directly there never does.
std::vector<Mark> marks(const folium_cos::document::Document& store);

// The elements of the page's Annots (resolved when it is a reference), as they stand.
std::vector<folium_cos::object::Object> annots_of(const folium_cos::document::Document& store,
                                                  const folium_cos::object::Dict& page);

// A rectangle from a Rect value: exactly four finite numbers, normalised.
std::optional<Rect> rect_of(const folium_cos::document::Document& store,
                            const folium_cos::object::Object* value);

// Removes marks without applying them (with a page list, only the marks on those pages),
// with the pop-up notes whose Parent is a removed mark; gives how many marks went. The
// annotation objects stay in the document; only the pages' references to them go.
std::expected<std::size_t, RedactError> clear_marks(
    folium_cos::document::Document& store, const std::optional<std::vector<std::size_t>>& pages);

// Removes for good what the redaction marks of the pages (none: every page) cover: the
// content under them, the comments and whole form fields that overlap them, an XFA form,
// the pages' thumbnails, and the marks with their pop-ups; draws each mark's overlay and
// verifies that nothing is left under the marks. Changes the document step by step: the
// caller runs it on a working copy it keeps only on success. Success asks for the next save
// to be a full rewrite, so no earlier revision keeps what was removed.
std::expected<Tally, RedactError> apply(folium_cos::document::Document& store,
                                        const std::optional<std::vector<std::size_t>>& pages);

namespace sanitize {

// The nine kinds of hidden information; a kind's value is its place in this order, which the
// removal, the session's edits and the optimiser's discard options share.
enum class Hidden : std::uint8_t {
  Metadata,
  Attachments,
  Comments,
  FormFields,
  HiddenText,
  HiddenLayers,
  Bookmarks,
  Actions,
  PrivateData,
};

// Every kind, in order.
inline constexpr std::array<Hidden, 9> kAllHidden{
    Hidden::Metadata,   Hidden::Attachments,  Hidden::Comments,
    Hidden::FormFields, Hidden::HiddenText,   Hidden::HiddenLayers,
    Hidden::Bookmarks,  Hidden::Actions,      Hidden::PrivateData,
};

// The English name a screen shows for the kind (through its translation lookup).
std::string_view label(Hidden kind);

// One kind of hidden information found, with how many items of it.
struct Finding {
  Hidden kind = Hidden::Metadata;
  std::size_t count = 0;
  friend bool operator==(const Finding&, const Finding&) = default;
};

// How much of each kind the document holds: always nine findings, one per kind in order,
// zero counts included. Never changes the document (the content passes run on a copy) and
// cannot fail: what is missing or malformed counts nothing.
std::vector<Finding> scan(const folium_cos::document::Document& store);

// Removes the listed kinds (catalog-level ones handled and reported in the list's order);
// gives the scan's count, taken before removing, of each listed kind that was present.
// Refuses with `NoMarks` when the document has no catalog or none of the kinds. Changes the
// document step by step: the caller works on a copy it keeps only on success. Success asks
// for the next save to be a full rewrite.
std::expected<std::vector<Finding>, RedactError> remove_hidden(
    folium_cos::document::Document& store, const std::vector<Hidden>& kinds);

// Removes every kind; a document with nothing hidden is an empty success. The next save is
// a full rewrite either way, so no earlier revision keeps what was removed.
std::expected<std::vector<Finding>, RedactError> sanitize(folium_cos::document::Document& store);

// Where any of `words` is still found outside the pages' text: the bookmarks' titles, the
// comments' texts, the form fields' values and the document information (its entries and
// its XMP metadata), as findings of those kinds with the number of items holding a word,
// in the kinds' order, kinds without any left out. Letters compare case-folded unless
// `case_sensitive`. Only reads.
std::vector<Finding> words_outside_pages(const folium_cos::document::Document& store,
                                         const std::vector<std::string>& words,
                                         bool case_sensitive);

}  // namespace sanitize

}  // namespace folium_redact
