/*
 * Matches annotation values to their PDF names and reads, stores and builds the annotation lists
 * and dictionaries of a document's pages. Names are found by position in constant tables, through
 * small templates shared by the public methods. On the document side, annots reads a page's list
 * and set_annots stores one; annot_ref hands out a reference to a single entry, and stores the
 * list again when that entry had to become an object of its own. The remaining helpers turn
 * numbers, colours, text and points into PDF objects or read them back.
 */
#include "folium/annot/annot.hpp"
#include "src/objects.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_set>

#include "folium/cos/decimal.hpp"
#include "folium/cos/text_entry.hpp"
#include "folium/cos/utf8.hpp"
#include "folium/fonts/win_ansi.hpp"
#include "folium/model/pages.hpp"

namespace folium_annot {
namespace {

using folium_cos::object::Name;
using folium_cos::object::PdfString;

// The position in the table is the enumeration value, so the order must follow LineEnding's
// values; the other name tables work the same way.
constexpr std::array<std::string_view, 10> ENDING_NAMES = {
    "None", "Square", "Circle", "Diamond", "OpenArrow", "ClosedArrow", "Butt", "ROpenArrow",
    "RClosedArrow", "Slash"};

constexpr std::array<std::string_view, 7> ICON_NAMES = {
    "Comment", "Note", "Help", "Insert", "Key", "NewParagraph", "Paragraph"};

constexpr std::array<std::string_view, StampKind::COUNT> STAMP_NAMES = {
    "Approved",          "FLCompleted",        "Confidential",     "Draft",
    "Final",             "ForComment",         "ForPublicRelease", "FLInformationOnly",
    "NotApproved",       "NotForPublicRelease", "FLPreliminaryResults", "FLVoid",
    "FLAccepted",        "FLInitialHere",      "FLRejected",       "FLSignHere",
    "FLWitness",         "FLDynApproved",      "FLDynConfidential", "FLDynReceived",
    "FLDynReviewed",     "FLDynRevised"};

// Runs parallel to STAMP_NAMES: one index picks both the PDF name and the words shown. Labels may
// repeat, as APPROVED does at 0 and 17, so a label can't be turned back into a kind.
constexpr std::array<std::string_view, StampKind::COUNT> STAMP_LABELS = {
    "APPROVED",     "COMPLETED",  "CONFIDENTIAL",     "DRAFT",
    "FINAL",        "FOR COMMENT", "FOR PUBLIC RELEASE", "INFORMATION ONLY",
    "NOT APPROVED", "NOT FOR PUBLIC RELEASE", "PRELIMINARY RESULTS", "VOID",
    "ACCEPTED",     "INITIAL HERE", "REJECTED",       "SIGN HERE",
    "WITNESS",      "APPROVED",   "CONFIDENTIAL",     "RECEIVED",
    "REVIEWED",     "REVISED"};

// The value of enumeration `E` whose PDF name is `name`, by its place in `names`.
template <class E, std::size_t N>
std::optional<E> named(const std::array<std::string_view, N>& names, std::string_view name) {
  // The index of the match becomes the value: "Circle" in ENDING_NAMES is at 2, so the result is
  // the ending with value 2. The comparison is exact, including case.
  for (std::size_t i = 0; i < N; ++i)
    if (names[i] == name) return E(static_cast<typename E::Value>(i));
  return std::nullopt;
}

// The name at `value`, or the one at `fallback` for a value outside the table.
template <std::size_t N>
std::string_view name_at(const std::array<std::string_view, N>& names, std::size_t value,
                         std::size_t fallback = 0) {
  // The fallback itself is not checked against N, so a caller must pass an index inside its table.
  return value < N ? names[value] : names[fallback];
}

// The name of one of the four values of an enum; any other value counts as its low two bits.
template <class Enum>
std::string_view one_of_four(const std::array<std::string_view, 4>& names, Enum value) {
  // The mask keeps the index within 0 to 3 whatever the enum holds: a value of 5 reads entry 1.
  return names[static_cast<std::size_t>(value) & 3U];
}

}  // namespace

std::optional<LineEnding> LineEnding::parse(std::string_view name) {
  return named<LineEnding>(ENDING_NAMES, name);
}

std::string_view LineEnding::name() const { return name_at(ENDING_NAMES, value); }

std::optional<NoteIcon> NoteIcon::from_name(std::string_view name) {
  return named<NoteIcon>(ICON_NAMES, name);
}

// A value outside the table is named as the Note icon here, not as the first entry, Comment.
std::string_view NoteIcon::name() const { return name_at(ICON_NAMES, value, Note); }

constexpr std::array<std::string_view, 5> REVIEW_NAMES = {"None", "Accepted", "Rejected",
                                                          "Cancelled", "Completed"};

std::optional<ReviewState> ReviewState::from_name(std::string_view name) {
  return named<ReviewState>(REVIEW_NAMES, name);
}

std::string_view ReviewState::name() const { return name_at(REVIEW_NAMES, value); }

std::optional<StampKind> StampKind::from_name(std::string_view name) {
  return named<StampKind>(STAMP_NAMES, name);
}

std::string_view StampKind::name() const { return name_at(STAMP_NAMES, value); }

std::string_view StampKind::label() const { return name_at(STAMP_LABELS, value); }

// The label's width at size 16 plus margins sets the width, with 80 as the least. A tag label 30
// wide gives 30 + 24 + 14 = 68, which is raised to 80; one 100 wide gives 138.
std::array<double, 2> StampKind::size() const {
  double width = folium_fonts::standard_text_width("Helvetica-Bold", label(), 16) + 24;
  if (is_tag()) width += 14;
  width = std::max(width, 80.0);
  // Compares by enumeration order: DynApproved and the kinds after it get the taller box, so a
  // kind inserted before or after it changes height accordingly.
  const double height = value >= DynApproved ? 42 : 30;
  return {width, height};
}

std::string_view subtype_of(MarkupKind kind) {
  return one_of_four({"Highlight", "Underline", "StrikeOut", "Squiggly"}, kind);
}

std::string_view subject_of(MarkupKind kind) {
  return one_of_four({"Highlight", "Underline", "Strikethrough", "Squiggly"}, kind);
}

std::string_view name_of(MarkKind kind) {
  return one_of_four({"FLCheck", "FLCross", "FLDot", "FLLine"}, kind);
}

std::string_view subject_of(MarkKind kind) {
  return one_of_four({"Checkmark", "Cross", "Dot", "Line"}, kind);
}

std::string_view name_of(AttachmentIcon icon) {
  return one_of_four({"PushPin", "Paperclip", "Graph", "Tag"}, icon);
}

std::string_view resource_of(OverlayFont font) {
  return one_of_four({"Helv", "TiRo", "Cour", ""}, font);
}

folium_feature::Args AnnotError::args(folium_feature::Translate translate) const {
  using K = AnnotError::Kind;
  // Pages and comments are counted from 0 in the error but from 1 in the message: index 0 is shown
  // as 1.
  const auto counted = [](std::size_t n) { return folium_feature::number(n + 1); };
  switch (kind()) {
    case K::NoSuchPage:
      return {{"page", counted(page)}};
    case K::NoSuchComment:
      return {{"comment", counted(index)}, {"page", counted(page)}};
    case K::Invalid:
      return {{"sentence", std::string(translate(text))}};
    case K::NotRestylable:
    case K::NotResizable:
      // The PDF's own name for the kind of comment, the same in every language.
      return {{"subtype", folium_feature::data(text)}};
    case K::Undrawable:
    case K::CannotDraw:
      return {{"character", folium_feature::data(folium_fonts::shown_character(character))},
              {"code", folium_fonts::code_point_digits(character)},
              {"where", std::string(translate(text))}};
    case K::Cos:
      return {folium_feature::carried_arg(cos, translate)};
    default:
      return {};
  }
}

// Walks from the trailer's Root to the catalog and its Pages entry first, so that a break in this
// chain is reported as a missing page tree. Root and Pages must both be references; a direct
// dictionary in either place is refused.
std::expected<std::vector<ObjRef>, AnnotError> page_refs(const Document& doc) {
  const Object* root = doc.trailer.get("Root");
  const auto root_ref = root ? root->as_ref() : std::nullopt;
  if (!root_ref) return std::unexpected(AnnotError::no_page_tree());
  const auto catalog = doc.get(root_ref->num);
  const Dict* cat = catalog->dict_view();
  if (!cat) return std::unexpected(AnnotError::no_page_tree());
  const auto pages_ref = cat->reference("Pages");
  if (!pages_ref) return std::unexpected(AnnotError::no_page_tree());

  return folium_model::page_refs(doc);
}

// Returns a copy, so changes to it reach the document only through set_annots. A missing Annots
// entry and one that is not an array both give an empty list.
std::vector<Object> annots(const Document& doc, ObjRef page) {
  const auto obj = folium_model::page_object(doc, page.num);
  const Object* a = obj.get("Annots");
  if (!a) return {};
  const auto resolved = doc.resolve(*a);
  if (const Array* arr = resolved->as_array()) return *arr;
  return {};
}

std::expected<void, AnnotError> set_annots(Document& doc, ObjRef page, std::vector<Object> list) {
  const auto obj = doc.get(page.num);
  if (const Dict* d = obj->dict_view()) {
    // When the page points to a separate array object, that object is replaced under its own
    // number and generation and the page dictionary stays as it was. An empty list is stored there
    // as an empty array.
    if (const auto r = d->reference("Annots")) {
      if (doc.get(r->num)->as_array()) {
        doc.set(r->num, r->gen, Object(std::move(list)));
        return {};
      }
    }
  }
  // Reached for a direct array, a missing entry or a reference that does not lead to an array. The
  // list then goes into the page itself, and an empty one removes the entry.
  auto stored = doc.update_dict(page.num, page.gen, [&](Dict& d) {
    if (list.empty()) {
      d.remove("Annots");
    } else {
      d.set("Annots", Object(std::move(list)));
    }
  });
  if (!stored) return std::unexpected(AnnotError::cos_error(folium_cos::CosError::not_dictionary(page)));
  return {};
}

// Callers need a reference to edit an annotation, but a page may hold the dictionary directly in
// its array. Such a dictionary is moved into a new object and the list is stored with a reference
// in its place, so this call can change the document.
std::expected<std::pair<ObjRef, ObjRef>, AnnotError> annot_ref(Document& doc, std::size_t page,
                                                               std::size_t index) {
  auto found = detail::annots_at(doc, page, index);
  if (!found) return std::unexpected(found.error());
  const ObjRef page_ref = found->page;
  std::vector<Object>& list = found->list;
  // The dictionary is copied into the new object before the list slot is overwritten, since the
  // pointer refers to that slot.
  if (const Dict* inline_dict = list[index].as_dict()) {
    const ObjRef made = doc.add(Object(*inline_dict));
    list[index] = Object(ObjRef{made.num, 0});
    if (auto stored = set_annots(doc, page_ref, std::move(list)); !stored)
      return std::unexpected(stored.error());
    return std::pair{page_ref, ObjRef{made.num, 0}};
  }
  if (const auto r = list[index].as_ref()) {
    // A reference that does not lead to a dictionary is reported as no such comment, like an entry
    // of the wrong type.
    if (doc.get(r->num)->dict_view()) return std::pair{page_ref, *r};
  }
  return std::unexpected(AnnotError::no_such_comment(page, index));
}

// Returns a copy, empty when the object is not a dictionary, so the caller can't tell that case
// from an empty dictionary.
Dict annot_dict(const Document& doc, ObjRef ref) {
  const auto obj = doc.get(ref.num);
  if (const Dict* d = obj->dict_view()) return *d;
  return {};
}

std::uint64_t flags(const Document& doc, ObjRef ref) {
  const auto obj = doc.get(ref.num);
  const Dict* d = obj->dict_view();
  if (!d) return 0;
  const Object* f = d->get("F");
  if (!f) return 0;
  const auto value = doc.resolve(*f);
  // A whole real counts as the integer it saturates to, so a huge negative one is read like
  // the smallest integer rather than by an out-of-range conversion.
  if (const auto i = value->as_int()) return static_cast<std::uint64_t>(*i);
  return 0;
}

// Works by exclusion, so a subtype not listed here, even an unknown one, counts as a comment.
bool is_comment_subtype(std::string_view subtype) {
  static constexpr std::array<std::string_view, 10> others = {
      "Link",    "Popup", "Widget",    "Screen",    "Movie",
      "TrapNet", "3D",    "RichMedia", "Watermark", "PrinterMark"};
  return std::find(others.begin(), others.end(), subtype) == others.end();
}

// Builds the entries shared by new annotations. Author, dates and name are left out when not
// given, while Contents is written even when empty.
Dict base_dict(std::string_view subtype, const Rect& rect, ObjRef page, std::string_view contents,
               std::string_view author, const Meta& meta) {
  Dict d;
  d.set("Type", Object::name("Annot"));
  d.set("Subtype", Object::name(subtype));
  d.set("Rect", Object(num_array(rect)));
  d.set("Contents", Object(PdfString::text(contents)));
  if (!author.empty()) d.set("T", Object(PdfString::text(author)));
  if (meta.date) {
    d.set("M", Object(PdfString{*meta.date}));
    d.set("CreationDate", Object(PdfString{*meta.date}));
  }
  if (!meta.name.empty()) d.set("NM", Object(PdfString::text(meta.name)));
  d.set("P", Object(page));
  // In the PDF annotation flags, 4 is the Print bit alone.
  d.set("F", Object(4));
  return d;
}

// Moves the modification date only; CreationDate keeps what base_dict wrote. Without a date the
// dictionary is unchanged.
void touch(Dict& dict, const Meta& meta) {
  if (meta.date) dict.set("M", Object(PdfString{*meta.date}));
}

Array rgb(const Color& c) {
  Array out;
  // NaN is tested first because std::clamp would hand it back unchanged. Infinities end at 0 or 1.
  for (double v : c) out.emplace_back(std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0));
  return out;
}

Array num_array(std::span<const double> values) {
  Array out;
  out.reserve(values.size());
  for (double v : values) out.emplace_back(v);
  return out;
}

Array ending_pair(LineEnding start, LineEnding end) {
  return Array{Object::name(start.name()), Object::name(end.name())};
}

std::string n(double value) {
  // A content stream has no way to write an infinity or NaN; such a value is drawn as 0
  // rather than making the stream unreadable, and the digits never follow the C locale.
  return folium_cos::short_decimal(value, 3);
}

std::optional<std::string> text_value(const Document& doc, const Dict& dict, std::string_view key) {
  return folium_cos::document::text_entry(doc, dict, key);
}

// Reads the entry as it stands, without looking up a reference through the document. At least two
// points are needed.
std::optional<std::vector<Point>> pair_points(const Dict& dict, std::string_view key) {
  const Object* entry = dict.get(key);
  const Array* arr = entry ? entry->as_array() : nullptr;
  if (!arr) return std::nullopt;
  std::vector<double> values;
  for (const Object& o : *arr) {
    // Entries that are not numbers are dropped before the count is checked: [1 2 /X 3 4] gives the
    // points (1, 2) and (3, 4).
    if (o.kind() == Object::Kind::Integer || o.kind() == Object::Kind::Real)
      values.push_back(*o.as_f64());
  }
  if (values.size() < 4 || values.size() % 2 != 0) return std::nullopt;
  // One infinite or NaN coordinate refuses the whole list, so the points returned are finite.
  for (double v : values)
    if (!std::isfinite(v)) return std::nullopt;
  std::vector<Point> out;
  out.reserve(values.size() / 2);
  for (std::size_t i = 0; i < values.size(); i += 2) out.push_back({values[i], values[i + 1]});
  return out;
}

std::optional<Rect> bounds(std::span<const Point> points) {
  if (points.empty()) return std::nullopt;
  constexpr double inf = std::numeric_limits<double>::infinity();
  // Starts inside out, so the first real coordinate replaces both the low and the high side of its
  // axis.
  Rect r{inf, inf, -inf, -inf};
  for (const Point& p : points) {
    // NaN is skipped on its own axis only: (1, NaN) and (3, 5) give the box 1, 5, 3, 5.
    if (!std::isnan(p[0])) {
      r[0] = std::min(r[0], p[0]);
      r[2] = std::max(r[2], p[0]);
    }
    if (!std::isnan(p[1])) {
      r[1] = std::min(r[1], p[1]);
      r[3] = std::max(r[3], p[1]);
    }
  }
  return r;
}

}  // namespace folium_annot
