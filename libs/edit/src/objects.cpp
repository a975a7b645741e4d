// Listing a page's selectable objects and moving a group of them. A listing reads the page
// content once under fixed limits and shares that reading between the added items' geometry
// and the checks, so that a page at the operation limit stays cheap to list.

#include "folium/content/walk.hpp"
#include "folium/edit/objects.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "cos_names.hpp"
#include "folium/edit/added.hpp"
#include "folium/edit/images.hpp"
#include "folium/edit/text_edit.hpp"
#include "folium/model/contents.hpp"
#include "plane.hpp"

namespace folium_edit::objects {
namespace {

using folium_content::Matrix;
using folium_content::Op;
using folium_content::Pieces;
using Box = std::array<double, 4>;
using Kind = Object::Kind;

// The limit is inclusive on both sides of zero. NaN and infinities fail whatever the limit, so a
// value that passes can go into later arithmetic and comparisons.
bool within(double v, double limit) { return std::isfinite(v) && std::fabs(v) <= limit; }

bool matrix_within(const Matrix& m) {
  return within(m.a, MAX_MATRIX_ENTRY) && within(m.b, MAX_MATRIX_ENTRY) &&
         within(m.c, MAX_MATRIX_ENTRY) && within(m.d, MAX_MATRIX_ENTRY) &&
         within(m.e, MAX_MATRIX_ENTRY) && within(m.f, MAX_MATRIX_ENTRY);
}

// Finite, inside the coordinate limit and not empty or inverted.
bool box_within(const Box& r) {
  // The last two comparisons are strict, so {5, 5, 5, 9} fails for having no width while {5, 5, 6,
  // 9} passes.
  return within(r[0], MAX_COORDINATE) && within(r[1], MAX_COORDINATE) &&
         within(r[2], MAX_COORDINATE) && within(r[3], MAX_COORDINATE) && r[0] < r[2] &&
         r[1] < r[3];
}

using plane::singular;

// The added items of one page, in /Contents order.
std::vector<added::Added> added_on(const std::vector<added::Added>& all, std::size_t page) {
  std::vector<added::Added> out;
  // Filtering keeps the order of the scan. An item's position in this list is the index its listed
  // object carries and translate_added takes.
  for (const auto& a : all)
    if (a.page == page) out.push_back(a);
  return out;
}

std::expected<std::vector<added::Added>, EditError> scan_page(const Document& doc,
                                                              std::size_t page) {
  auto scan = added::scan_markers(doc);
  if (!scan) return std::unexpected(scan.error());
  return added_on(scan->added, page);
}

std::set<ObjRef> ids_of(const std::vector<added::Added>& items) {
  std::set<ObjRef> out;
  for (const auto& a : items) out.insert(a.id);
  return out;
}

bool is_added_entry(const ContentList& list, std::size_t stream, const std::set<ObjRef>& ids) {
  // Callers pass the stream numbers of text lines and images as they come, so a number past the
  // list is answered with false. An entry that is not a reference has no id to match and is false
  // too.
  if (stream >= list.size()) return false;
  const auto ref = list[stream].first.as_ref();
  return ref && ids.contains(*ref);
}

// The FLAdded dictionary of the item's stream, copied.
std::expected<Dict, EditError> params_of(const Document& doc, const Object& entry) {
  const auto dict = doc.dict(entry);
  const Object* value = dict ? dict->get("FLAdded") : nullptr;
  if (!value) return std::unexpected(EditError::refused(EditErrorKind::AddedNoParameters));
  const auto resolved = doc.resolve(*value);
  if (const auto* d = resolved->dict_view()) return *d;
  return std::unexpected(EditError::refused(EditErrorKind::AddedNoParameters));
}

// Works out where one added item lies. `cm` is the item's placing operator, `outer` the matrix in
// force before the item's stream opens, and `stream` and `op` are the positions translate_added
// later writes back to.
std::expected<AddedGeometry, EditError> geometry_at(const Document& doc, const Object& entry,
                                                    const Op& cm, const Matrix& outer,
                                                    std::size_t stream, std::size_t op) {
  const EditError invalid = EditError::refused(EditErrorKind::AddedGeometry);
  const auto numbers = cm.nums<6>();
  if (!numbers) return std::unexpected(invalid);
  const Matrix placement{(*numbers)[0], (*numbers)[1], (*numbers)[2],
                         (*numbers)[3], (*numbers)[4], (*numbers)[5]};
  auto params = params_of(doc, entry);
  if (!params) return std::unexpected(params.error());
  // An item without MoveOrigin takes its current cm as origin. Once translate_added has stored
  // one, the cm keeps shifting while the origin stays, and Rect, given in the origin's
  // coordinates, carries the moves.
  Matrix origin = placement;
  if (const Object* move_origin = params->get("MoveOrigin")) {
    const auto resolved = doc.resolve(*move_origin);
    const auto* array = resolved->as_array();
    const auto read = array ? Matrix::from_operands(*array) : std::nullopt;
    if (!read) return std::unexpected(invalid);
    origin = *read;
  }
  const Object* rect_value = params->get("Rect");
  const auto rect_resolved = rect_value ? doc.resolve(*rect_value) : nullptr;
  const Array* rect_array = rect_resolved ? rect_resolved->as_array() : nullptr;
  if (!rect_array) return std::unexpected(EditError::refused(EditErrorKind::AddedNoRectangle));
  if (rect_array->size() != 4) return std::unexpected(invalid);
  Box rect{};
  for (std::size_t i = 0; i < 4; ++i) {
    const Object& o = (*rect_array)[i];
    // Tested before as_f64 is dereferenced, so that the dereference happens for numbers alone.
    if (o.kind() != Kind::Integer && o.kind() != Kind::Real) return std::unexpected(invalid);
    rect[i] = *o.as_f64();
  }
  if (!matrix_within(placement) || !matrix_within(origin) || !matrix_within(outer) ||
      !box_within(rect))
    return std::unexpected(invalid);
  AddedGeometry g;
  // Moved out this late because rect_value points into params until Rect has been read.
  g.params = std::move(*params);
  // The box goes through origin, not placement. With origin 2 0 0 2 10 20, an identity outer and
  // Rect [0 0 50 10], bbox becomes {10, 20, 110, 40}.
  const auto box = origin.then(outer).bbox({rect[0], rect[1], rect[2], rect[3]});
  g.bbox = {box.x0, box.y0, box.x1, box.y1};
  g.rect = rect;
  g.origin = origin;
  g.outer = outer;
  g.placement = placement;
  g.stream = stream;
  g.placement_op = op;
  return g;
}

// The geometry of the page's added items over content already read and joined.
std::expected<std::vector<AddedGeometry>, EditError> geometry_of(
    const Document& doc, const ContentList& list, const Pieces& joined,
    const std::vector<Op>& ops, const std::vector<added::Added>& items) {
  const std::set<ObjRef> ids = ids_of(items);
  struct Record {
    std::size_t op = 0;
    Matrix ctm;
  };
  // Both maps are keyed by position in /Contents. A record notes the stream's first operator and
  // the matrix before it; `found` gets its entry when the next operator proves to be the placing
  // cm.
  std::map<std::size_t, Record> records;
  std::map<std::size_t, AddedGeometry> found;
  Matrix ctm;
  std::vector<Matrix> saved;
  // Operators of the other streams are followed as well, since page content ahead of an item can
  // change the matrix the item is placed in.
  for (std::size_t i = 0; i < ops.size(); ++i) {
    const Op& op = ops[i];
    // In the joined content an operator can run over a stream boundary; `first` is the entry it
    // starts in and `last` the one it ends in.
    const auto [first, last] = joined.pieces_of(op);
    if (is_added_entry(list, first, ids)) {
      const auto record = records.find(first);
      if (record == records.end()) {
        // An added stream has to open with a q that lies wholly inside it. The record is made
        // before that q is applied below, so it holds the matrix from outside the item.
        if (first != last || folium_content::walk::operator_of(op.operator_) != folium_content::walk::Operator::save)
          return std::unexpected(EditError::refused(EditErrorKind::AddedPlacementUnsupported));
        records.emplace(first, Record{i, ctm});
      } else if (record->second.op + 1 == i && !found.contains(first)) {
        // The operator right after the q has to be the placing cm. If the stream opens with
        // operator 40, then 41 must be cm and becomes placement_op; from 42 on the stream is
        // followed for its matrix alone.
        if (first != last || folium_content::walk::operator_of(op.operator_) != folium_content::walk::Operator::concat)
          return std::unexpected(EditError::refused(EditErrorKind::AddedPlacementUnsupported));
        auto g = geometry_at(doc, list[first].first, op, record->second.ctm, first, i);
        if (!g) return std::unexpected(g.error());
        found.emplace(first, std::move(*g));
      }
    }
    if (folium_content::walk::operator_of(op.operator_) == folium_content::walk::Operator::save) {
      if (saved.size() >= MAX_NESTING)
        return std::unexpected(EditError::refused(EditErrorKind::GraphicsTooDeep));
      saved.push_back(ctm);
    } else if (folium_content::walk::operator_of(op.operator_) == folium_content::walk::Operator::restore) {
      // A Q with no open q leaves the matrix as it is.
      if (!saved.empty()) {
        ctm = saved.back();
        saved.pop_back();
      }
    } else if (folium_content::walk::operator_of(op.operator_) == folium_content::walk::Operator::concat) {
      // The new matrix applies before the current one: after 1 0 0 1 10 0, a cm of 2 0 0 2 0 0
      // takes (1, 1) to (2, 2) and then to (12, 2). A cm without six numbers changes nothing here.
      if (const auto m = op.nums<6>())
        ctm = Matrix{(*m)[0], (*m)[1], (*m)[2], (*m)[3], (*m)[4], (*m)[5]}.then(ctm);
    }
  }
  std::vector<AddedGeometry> out;
  out.reserve(found.size());
  // The map runs in ascending stream order, which is also the order of `items`, so element j here
  // belongs to item j. Callers pair the two lists by position.
  for (auto& [stream, g] : found) out.push_back(std::move(g));
  // Catches an item whose stream ends before its cm, which would otherwise shift the pairing of
  // all later items.
  if (out.size() != items.size())
    return std::unexpected(EditError::refused(EditErrorKind::AddedNoPlacement));
  return out;
}

// Content already checked, joined and parsed once for the whole call.
struct ReadPage {
  ContentList list;
  // Both stay empty unless read_page is asked for the joined content.
  Pieces joined;
  std::vector<Op> ops;
};

// Only added items need the joined content, so a page without them is not parsed again.
std::expected<ReadPage, EditError> read_page(const Document& doc, std::size_t page, bool joined) {
  auto list = checked_streams(doc, page);
  if (!list) return std::unexpected(list.error());
  ReadPage read;
  if (joined) {
    read.joined = text::joined_streams(*list);
    // Operator indices and ranges refer to this joined content, so a replacement must be spliced
    // into the same Pieces.
    read.ops = read.joined.parse().ops;
  }
  read.list = std::move(*list);
  return read;
}

}  // namespace

// Decodes the page's streams in /Contents order and returns each entry with its bytes, refusing
// the page at the first limit it passes. A page without contents gives an empty list. Positions in
// the result serve as stream numbers elsewhere, so no entry may be skipped.
std::expected<ContentList, EditError> checked_streams(const Document& doc, std::size_t page) {
  auto found = text::page_dict(doc, page);
  if (!found) return std::unexpected(found.error());
  ContentList out;
  // A null value is no value, as for any dictionary entry.
  const Object* contents = found->dict.get("Contents");
  if (!contents || contents->is_null()) return out;
  // The test above sees a direct null; this one sees a reference that resolves to null.
  if (doc.resolve(*contents)->is_null()) return out;
  std::vector<Object> entries = folium_model::content_parts(doc, contents);
  // Tested before any stream is decoded.
  if (entries.size() > MAX_CONTENT_ENTRIES)
    return std::unexpected(EditError::refused(EditErrorKind::TooManyStreams));
  // What is left of the page's total, shared by all its streams.
  std::size_t budget = MAX_PAGE_CONTENT;
  std::size_t operations = 0;
  // Kept across streams, because a q in one stream can be closed by a Q in a later one.
  std::size_t depth = 0;
  out.reserve(entries.size());
  for (auto& entry : entries) {
    const auto target = doc.resolve(entry);
    const auto* stream = target->as_stream();
    if (!stream) return std::unexpected(EditError::refused(EditErrorKind::ContentStreamMissing));
    // The cap is the smaller of the stream limit and what the page has left, so a late stream may
    // get less room than an early one.
    auto decoded = stream->decoded_within(std::min(MAX_STREAM_CONTENT, budget));
    if (!decoded)
      return std::unexpected(EditError::refused(EditErrorKind::ContentTooLargeToDecode));
    // Keeps the unsigned subtraction below from wrapping around.
    if (decoded->size() > budget)
      return std::unexpected(EditError::refused(EditErrorKind::ContentTooLargeForGroup));
    budget -= decoded->size();
    const auto parsed = folium_content::parse(std::span<const std::uint8_t>(*decoded));
    // The sum stops at the largest value instead of wrapping to a small number that would pass the
    // limit test.
    operations = parsed.ops.size() > std::numeric_limits<std::size_t>::max() - operations
                     ? std::numeric_limits<std::size_t>::max()
                     : operations + parsed.ops.size();
    if (operations > MAX_OPERATIONS)
      return std::unexpected(
          EditError::refused(EditErrorKind::TooManyOperations));
    for (const Op& op : parsed.ops) {
      if (folium_content::walk::operator_of(op.operator_) == folium_content::walk::Operator::save) {
        if (++depth > MAX_NESTING)
          return std::unexpected(EditError::refused(EditErrorKind::GraphicsTooDeep));
      } else if (folium_content::walk::operator_of(op.operator_) == folium_content::walk::Operator::restore && depth > 0) {
        --depth;
      }
    }
    out.emplace_back(std::move(entry), std::move(*decoded));
  }
  return out;
}

std::expected<PlacedItems, EditError> added_geometry(const Document& doc, std::size_t page) {
  // Checked first because scan_page merely filters by page number and would give an empty list for
  // a page that does not exist.
  if (auto found = text::page_dict(doc, page); !found) return std::unexpected(found.error());
  auto items = scan_page(doc, page);
  if (!items) return std::unexpected(items.error());
  // Without added items the content is not read, so its limits are not applied either.
  if (items->empty()) return PlacedItems{};
  auto read = read_page(doc, page, true);
  if (!read) return std::unexpected(read.error());
  auto geometry = geometry_of(doc, read->list, read->joined, read->ops, *items);
  if (!geometry) return std::unexpected(geometry.error());
  return PlacedItems{std::move(read->joined), std::move(*geometry)};
}

// Lists added items, then text blocks, then images. Each index counts within its own kind, and a
// skipped block or image still uses up its number: with block 1 of 0 to 2 inside an added box, 0
// and 2 are listed. move_objects hands these numbers on unchanged, so they must not be closed up.
std::expected<std::vector<EditableObject>, EditError> editable_objects(const Document& doc,
                                                                       std::size_t page) {
  auto items = scan_page(doc, page);
  if (!items) return std::unexpected(items.error());
  auto read = read_page(doc, page, !items->empty());
  if (!read) return std::unexpected(read.error());
  // Refused before any geometry is worked out; the total over all kinds is tested at the end.
  if (items->size() > MAX_OBJECTS)
    return std::unexpected(EditError::refused(EditErrorKind::TooManyObjects));
  std::vector<AddedGeometry> geometry;
  if (!items->empty()) {
    auto placed = geometry_of(doc, read->list, read->joined, read->ops, *items);
    if (!placed) return std::unexpected(placed.error());
    geometry = std::move(*placed);
  }
  std::vector<EditableObject> out;
  for (std::size_t j = 0; j < items->size(); ++j) {
    if (j >= geometry.size()) return std::unexpected(EditError::refused(EditErrorKind::AddedNoPlacement));
    EditableObject o;
    o.kind = static_cast<std::uint8_t>(ObjectKind::AddedItem);
    o.index = j;
    o.rect = geometry[j].bbox;
    if (const auto* t = std::get_if<added::TextContent>(&(*items)[j].content.form)) {
      o.text = t->text;
      o.label = "text";
    } else {
      o.label = "image";
    }
    out.push_back(std::move(o));
  }

  const std::set<ObjRef> ids = ids_of(*items);
  auto lines = text::text_lines(doc, page);
  if (!lines) return std::unexpected(lines.error());
  const auto blocks = text::regions::group_layout(*lines, true);
  for (std::size_t n = 0; n < blocks.size(); ++n) {
    const auto& block = blocks[n];
    // Text an added box draws belongs to that box, which is listed whole.
    const bool inside = std::any_of(block.lines.begin(), block.lines.end(), [&](std::size_t l) {
      // One line from an added stream is enough to leave out the whole block.
      return l < lines->size() && is_added_entry(read->list, (*lines)[l].stream, ids);
    });
    if (inside) continue;
    EditableObject o;
    o.kind = static_cast<std::uint8_t>(ObjectKind::Text);
    o.index = n;
    o.rect = block.bbox;
    o.text = block.flow_text;
    o.label = "text";
    out.push_back(std::move(o));
  }

  auto images = images::page_images(doc, page);
  if (!images) return std::unexpected(images.error());
  for (std::size_t n = 0; n < images->size(); ++n) {
    const auto& image = (*images)[n];
    // An image with no visible box is left out, as is one drawn by an added item.
    if (!image.visible || is_added_entry(read->list, image.stream, ids)) continue;
    EditableObject o;
    o.kind = static_cast<std::uint8_t>(ObjectKind::Image);
    o.index = n;
    o.rect = {image.visible->x0, image.visible->y0, image.visible->x1, image.visible->y1};
    o.label = image.form ? "form" : "image";
    out.push_back(std::move(o));
  }

  if (out.size() > MAX_OBJECTS)
    return std::unexpected(EditError::refused(EditErrorKind::TooManyObjects));
  // One box that is empty, inverted or out of range refuses the whole listing, not just that
  // object.
  for (const auto& o : out)
    if (!box_within(o.rect)) return std::unexpected(EditError::refused(EditErrorKind::ObjectGeometry));
  return out;
}

// Moves added items by a page offset in two places: the placing cm, which shifts what is drawn,
// and Rect in FLAdded, from which geometry_at computes the box. Both have to change together or
// the listed box and the drawing part. All new values are worked out before the first write.
std::expected<void, EditError> translate_added(Document& doc, std::size_t page,
                                               std::span<const std::size_t> items, double dx,
                                               double dy) {
  if (items.empty()) return {};
  auto found = text::page_dict(doc, page);
  if (!found) return std::unexpected(found.error());
  auto read = read_page(doc, page, true);
  if (!read) return std::unexpected(read.error());
  auto on_page = scan_page(doc, page);
  if (!on_page) return std::unexpected(on_page.error());
  std::vector<AddedGeometry> geometry;
  if (!on_page->empty()) {
    auto placed = geometry_of(doc, read->list, read->joined, read->ops, *on_page);
    if (!placed) return std::unexpected(placed.error());
    geometry = std::move(*placed);
  }

  const EditError too_large = EditError::refused(EditErrorKind::AddedMoveTooLarge);
  std::map<std::size_t, Op> replacements;
  std::vector<std::pair<std::size_t, Dict>> dictionaries;
  for (const std::size_t index : items) {
    if (index >= geometry.size())
      return std::unexpected(EditError::refused(EditErrorKind::AddedItemGone));
    const AddedGeometry& g = geometry[index];
    const Matrix l = g.origin.then(g.outer);
    // offset_within divides by the determinant of each of these matrices, so both are tested
    // before it is called.
    if (singular(l) || singular(g.outer))
      return std::unexpected(EditError::refused(EditErrorKind::AddedNoArea));
    // The offset in the item's own coordinates, where its Rect is given.
    const auto [lx, ly] = plane::offset_within(l, dx, dy);
    // With an origin scaled by 2, an identity outer matrix and a move of (10, 0), lx is 2 * 10 / 4
    // = 5. Rect shifts by 5, which the origin turns back into 10 on the page.
    const Box rect{g.rect[0] + lx, g.rect[1] + ly, g.rect[2] + lx, g.rect[3] + ly};
    if (!box_within(rect)) return std::unexpected(too_large);
    // The offset in the space the placing cm maps into.
    const auto [tx, ty] = plane::offset_within(g.outer, dx, dy);
    // In the same example tx is the full 10, as outer is the identity. Just e and f change, so
    // scale and rotation stay.
    const Matrix placed{g.placement.a, g.placement.b, g.placement.c,
                        g.placement.d, g.placement.e + tx, g.placement.f + ty};
    if (!matrix_within(placed)) return std::unexpected(too_large);
    Dict params = g.params;
    // The first move stores the original placement here, and later moves read it back and write it
    // unchanged. Without it, geometry_at would apply the shifted cm to the shifted Rect and count
    // the move twice.
    params.set("MoveOrigin", Object(Array{Object(g.origin.a), Object(g.origin.b),
                                          Object(g.origin.c), Object(g.origin.d),
                                          Object(g.origin.e), Object(g.origin.f)}));
    params.set("Rect", Object(Array{Object(rect[0]), Object(rect[1]), Object(rect[2]),
                                    Object(rect[3])}));
    dictionaries.emplace_back(g.stream, std::move(params));
    // Keyed by operator index, so the edits below come out in content order whatever the order of
    // `items`.
    replacements.insert_or_assign(
        g.placement_op,
        Op::create("cm", {Object(placed.a), Object(placed.b), Object(placed.c), Object(placed.d),
                          Object(placed.e), Object(placed.f)}));
  }

  std::vector<folium_content::Edit> edits;
  edits.reserve(replacements.size());
  for (const auto& [index, op] : replacements) {
    if (index >= read->ops.size())
      return std::unexpected(EditError::refused(EditErrorKind::AddedPlacementMissing));
    std::vector<std::uint8_t> written;
    folium_content::write_op(op, written);
    // Drops the newline that write_op may end with, since the bytes take the place of one operator
    // in the middle of existing content.
    if (!written.empty() && written.back() == '\n') written.pop_back();
    edits.push_back({read->ops[index].range, std::move(written)});
  }
  const auto fresh = read->joined.splice(edits);
  Object contents = text::rewritten_contents(doc, read->list, fresh);
  const auto* array = contents.as_array();
  // A copy, because contents itself is moved into the page dictionary at the end. A single entry
  // is treated as a list of one.
  const std::vector<Object> entries = array ? *array : std::vector<Object>{contents};
  for (auto& [stream, params] : dictionaries) {
    // The reference comes from the rewritten contents, not from read->list, so the parameters land
    // on the stream the page will point to.
    const auto ref = stream < entries.size() ? entries[stream].as_ref() : std::nullopt;
    if (!ref) return std::unexpected(EditError::refused(EditErrorKind::AddedStreamMissing));
    auto done = doc.update_dict(ref->num, ref->gen,
                                [&](Dict& d) { d.set("FLAdded", Object(std::move(params))); });
    if (!done) return std::unexpected(EditError::of_cos(std::move(done.error())));
  }
  // An error in these last updates can come after earlier ones have been stored; move_objects
  // therefore passes a clone, which it drops on failure.
  auto done = doc.update_dict(found->reference.num, found->reference.gen,
                              [&](Dict& d) { d.set("Contents", std::move(contents)); });
  if (!done) return std::unexpected(EditError::of_cos(std::move(done.error())));
  return {};
}

// Moves the selected objects together or not at all: the selection is checked against a fresh
// listing, the moves run on a clone, and doc is replaced once they have all succeeded.
std::expected<void, EditError> move_objects(Document& doc, std::size_t page,
                                            std::span<const ObjectTarget> targets, double dx,
                                            double dy) {
  if (targets.empty() || targets.size() > MAX_TARGETS)
    return std::unexpected(EditError::refused(EditErrorKind::SelectionSize));
  // A zero offset in both directions is refused along with NaN, infinite and too large ones.
  if (!within(dx, MAX_COORDINATE) || !within(dy, MAX_COORDINATE) || (dx == 0 && dy == 0))
    return std::unexpected(EditError::refused(EditErrorKind::MoveNotFinite));
  auto listed = editable_objects(doc, page);
  if (!listed) return std::unexpected(listed.error());
  std::map<ObjectTarget, Box> boxes;
  for (const auto& o : *listed) boxes.emplace(o.target(), o.rect);

  std::set<ObjectTarget> met;
  std::vector<std::size_t> blocks, pictures, items;
  for (const ObjectTarget& target : targets) {
    if (!met.insert(target).second)
      return std::unexpected(EditError::refused(EditErrorKind::SelectedTwice));
    const auto box = boxes.find(target);
    if (box == boxes.end())
      return std::unexpected(EditError::refused(EditErrorKind::ObjectGone));
    const Box& r = box->second;
    // Tests the box where it would end up, before anything is cloned or changed.
    if (!box_within({r[0] + dx, r[1] + dy, r[2] + dx, r[3] + dy}))
      return std::unexpected(EditError::refused(EditErrorKind::ObjectMoveTooLarge));
    const auto index = static_cast<std::size_t>(target.index);
    // Each target was found in the listing, so its kind is one of these three.
    switch (static_cast<ObjectKind>(target.kind)) {
      case ObjectKind::AddedItem:
        items.push_back(index);
        break;
      case ObjectKind::Text:
        blocks.push_back(index);
        break;
      case ObjectKind::Image:
        pictures.push_back(index);
        break;
    }
  }

  Document copy = doc.clone();
  // All three calls use indices from the listing made before the first move, so an earlier step
  // must not renumber the objects of a later one.
  if (auto done = text::translate_blocks(copy, page, blocks, dx, dy); !done)
    return std::unexpected(done.error());
  if (auto done = images::translate_images(copy, page, pictures, dx, dy); !done)
    return std::unexpected(done.error());
  if (auto done = translate_added(copy, page, items, dx, dy); !done)
    return std::unexpected(done.error());
  // Lists the moved page again, so a result that breaks a limit is dropped with the clone and doc
  // stays as it was.
  if (auto again = editable_objects(copy, page); !again) return std::unexpected(again.error());
  doc = std::move(copy);
  return {};
}

}  // namespace folium_edit::objects
