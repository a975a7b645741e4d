// Changing the pictures a page draws. A transform or a move wraps the drawing in q … cm … Q
// and splices those bytes in, so the rest of each content stream stays as it was; replacing
// or deleting a picture writes its one content stream again.

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "folium/content/walk.hpp"
#include "cos_names.hpp"
#include "folium/edit/images.hpp"
#include "folium/edit/text.hpp"
#include "plane.hpp"
#include "page_resources.hpp"

namespace folium_edit::images {

namespace walk = folium_content::walk;
using walk::Operator;
namespace {

using folium_content::ByteRange;
using folium_content::Pieces;

// The finite test has to come first in spirit as well as in order: NaN compares false with
// MAX_COORDINATE and would otherwise pass. The limit applies to the scale and skew entries as well
// as to the offsets e and f.
bool small(const Matrix& m) {
  for (const double v : {m.a, m.b, m.c, m.d, m.e, m.f})
    if (!std::isfinite(v) || std::fabs(v) > MAX_COORDINATE) return false;
  return true;
}

using plane::singular;

Op cm(const Matrix& m) {
  return Op::create("cm", {Object(m.a), Object(m.b), Object(m.c), Object(m.d), Object(m.e),
                           Object(m.f)});
}

bool white(std::uint8_t b) { return b == ' ' || b == '\t' || b == '\n' || b == '\f' || b == '\r'; }

// The operations as bytes to go in at `at`, after a newline when the byte before is not
// white space, so that they never run into the operator before them.
std::vector<std::uint8_t> written(std::span<const std::uint8_t> data, std::size_t at,
                                  std::initializer_list<Op> ops) {
  std::vector<std::uint8_t> out;
  // Nothing stands before offset 0, so no newline is needed there; the test against the size keeps
  // data[at - 1] inside the span.
  if (at > 0 && at <= data.size() && !white(data[at - 1])) out.push_back('\n');
  for (const Op& op : ops) folium_content::write_op(op, out);
  return out;
}

// Stores Contents, and Resources when given, in a single dictionary update, so a page never names
// a new resource before it has it. Without resources the page's entry is left as it is. The
// callback moves both values out, so it relies on running once.
std::expected<void, EditError> set_contents(Document& doc, const folium_model::Page& page,
                                            Object contents, std::optional<Dict> resources) {
  auto done = doc.update_dict(page.reference.num, page.reference.gen, [&](Dict& d) {
    d.set("Contents", std::move(contents));
    if (resources) d.set("Resources", Object(std::move(*resources)));
  });
  if (!done) return std::unexpected(EditError::of_cos(std::move(done.error())));
  return {};
}

std::vector<std::vector<std::uint8_t>> bytes_of(const std::vector<text::ContentStream>& streams) {
  std::vector<std::vector<std::uint8_t>> out;
  out.reserve(streams.size());
  for (const auto& s : streams) out.push_back(s.second);
  return out;
}

// The saved state of one q while the block to wrap is looked for.
struct Scope {
  // The first three fields hold the state as it was when the q was met, q is the index of that
  // operator, and the last two gather what is found inside until the matching Q.
  Matrix ctm;
  bool clipped = false;
  bool path_pending = false;
  std::size_t q = 0;
  bool contains_target = false;
  bool draws_else = false;
};

// What puts marks on the page: painted paths, shadings, images, XObjects and text.
bool draws(Operator o) {
  // end_path counts as a painting operator in the walk because it finishes a path, but it leaves
  // no mark, so it is taken out here.
  return (walk::paints_path(o) && o != Operator::end_path) || o == Operator::shading ||
         o == Operator::inline_image || o == Operator::xobject || walk::shows_text(o);
}

// Returns false on overflow and leaves `out` alone. Both numbers come in by value, so a caller may
// pass the same variable as input and result.
bool checked_add(std::size_t a, std::size_t b, std::size_t& out) {
  if (a > std::numeric_limits<std::size_t>::max() - b) return false;
  out = a + b;
  return true;
}

// `own`: the picture's stream parsed alone.
std::expected<void, EditError> transform_image(Document& doc, const folium_model::Page& page,
                                               const std::vector<text::ContentStream>& streams,
                                               const folium_content::Parsed& own,
                                               const PageImage& picture, const Matrix& m) {
  // Offset of the picture's stream in the joined bytes, where each earlier stream counts with its
  // size and one newline. With streams of 10 and 20 bytes before it, start is 11 + 21 = 32, and an
  // operator at 5 in its own stream is looked for at 37.
  std::size_t start = 0;
  for (std::size_t i = 0; i < picture.stream && i < streams.size(); ++i) {
    if (!checked_add(start, streams[i].second.size(), start) || !checked_add(start, 1, start))
      return std::unexpected(EditError::refused(EditErrorKind::ImageContentTooLarge));
  }
  if (picture.stream >= streams.size())
    return std::unexpected(EditError::refused(EditErrorKind::ImageStreamMissing));
  if (picture.op >= own.ops.size())
    return std::unexpected(EditError::refused(EditErrorKind::ImageOperationMissing));
  std::size_t target_offset = 0;
  if (!checked_add(start, own.ops[picture.op].range.start, target_offset))
    return std::unexpected(EditError::refused(EditErrorKind::ImageContentTooLarge));

  const auto all = bytes_of(streams);
  const Pieces pieces = Pieces::join(all);
  // One stream joined is that stream and a newline: its own parse serves, with the same ranges.
  std::optional<folium_content::Parsed> joined_parse;
  if (streams.size() != 1) joined_parse = pieces.parse();
  const auto& ops = joined_parse ? joined_parse->ops : own.ops;
  // A binary search by start offset, which needs the operators in ascending order. The start must
  // match exactly: if the name of the picture stands at the end of the stream before, the joined
  // parse starts the operator earlier than its own parse does, and the edit is refused.
  const auto found = std::lower_bound(ops.begin(), ops.end(), target_offset,
                                      [](const Op& o, std::size_t at) { return o.range.start < at; });
  if (found == ops.end() || found->range.start != target_offset ||
      walk::operator_of(found->operator_) != Operator::xobject)
    return std::unexpected(EditError::refused(EditErrorKind::ImageOperationNotFound));
  const std::size_t target = static_cast<std::size_t>(found - ops.begin());

  Matrix ctm;
  bool clipped = false, path_pending = false, clip_pending = false, in_text = false;
  std::vector<Scope> scopes;
  std::optional<std::pair<std::size_t, std::size_t>> block;  // its q and its Q
  Matrix block_base;
  bool reached = false, clipped_at_target = false;
  Matrix ctm_at_target;
  // The walk goes on past the picture to the end, because the Q that closes a block worth wrapping
  // comes after it.
  for (std::size_t i = 0; i < ops.size(); ++i) {
    const Operator op = walk::operator_of(ops[i].operator_);
    if (op == Operator::save) {
      // The content walk's one bound on saved states.
      if (scopes.size() >= walk::MAX_SAVES)
        return std::unexpected(
            EditError::refused(EditErrorKind::ImageStateTooDeep));
      scopes.push_back({ctm, clipped, path_pending, i, false, false});
    } else if (op == Operator::restore) {
      // A Q without a q changes nothing and is passed over.
      if (scopes.empty()) continue;
      const Scope s = scopes.back();
      scopes.pop_back();
      // The matrix and the clip return to their values at the q. path_pending is not restored,
      // since the current path is not part of the saved graphics state.
      ctm = s.ctm;
      clipped = s.clipped;
      // Marks reach every enclosing scope: they are handed outwards as scopes close.
      if (!scopes.empty()) {
        scopes.back().contains_target = scopes.back().contains_target || s.contains_target;
        scopes.back().draws_else = scopes.back().draws_else || s.draws_else;
      }
      // Scopes close from the inside out, so the first fit is the innermost one. It must draw
      // nothing but the picture and must have been opened before any clip and outside a path. In
      // `q re W n q cm Do Q Q` the inner q was opened under the clip and fails, while the outer
      // one is taken, so the clip moves together with the picture.
      if (!block && s.contains_target && !s.draws_else && !s.clipped && !s.path_pending) {
        block = {s.q, i};
        // The new cm will stand before this q, so the matrix that counts is the one in force
        // there, not the one at the picture.
        block_base = s.ctm;
      }
    } else if (op == Operator::concat) {
      // A cm multiplies from the left: its matrix acts first and the former one after it. One
      // without exactly six numbers is left out of the reckoning.
      if (const auto n = ops[i].nums<6>(); n && ops[i].operands.size() == 6)
        ctm = Matrix{(*n)[0], (*n)[1], (*n)[2], (*n)[3], (*n)[4], (*n)[5]}.then(ctm);
    } else if (op == Operator::clip || op == Operator::clip_even_odd) {
      // W and W* take effect at the next operator that paints or ends the path, so the clip is
      // just noted here and becomes real further down.
      clip_pending = true;
    } else if (walk::builds_path(op) && op != Operator::close_path) {
      path_pending = true;
    } else if (op == Operator::begin_text) {
      in_text = true;
    } else if (op == Operator::end_text) {
      in_text = false;
    } else if (i == target) {
      // A text object may not hold q, Q or cm, so nothing can be wrapped at this place.
      if (in_text)
        return std::unexpected(EditError::refused(EditErrorKind::ImageInTextObject));
      reached = true;
      clipped_at_target = clipped;
      ctm_at_target = ctm;
      if (!scopes.empty()) scopes.back().contains_target = true;
    }
    // Recorded on the innermost open scope alone; the restore branch hands it to the enclosing
    // ones. Marks outside any q need no record, as there is no scope they could spoil.
    if (i != target && draws(op) && !scopes.empty()) scopes.back().draws_else = true;
    if (walk::paints_path(op)) {
      // The painting operator uses up the path, and a waiting W starts to clip from here on,
      // whether the path was painted or ended with n.
      if (clip_pending) clipped = true;
      clip_pending = path_pending = false;
    }
  }
  if (!reached) return std::unexpected(EditError::refused(EditErrorKind::ImageOperationMissing));

  const bool wrap_block = clipped_at_target && block;
  // An unclipped picture is wrapped alone, with the matrix met at its Do. A clipped one takes the
  // matrix before its block if there is one. Failing that, it is wrapped alone with the listed
  // matrix, and the clip stays where it is.
  const Matrix base = !clipped_at_target ? ctm_at_target : block ? block_base : picture.ctm;
  const auto inverse = base.invert();
  if (singular(base) || !inverse) return std::unexpected(EditError::refused(EditErrorKind::ImageNoArea));
  // `m` is meant in page space, but a cm acts before the matrix in force. With n = base · m ·
  // base⁻¹, the new matrix n · base equals base · m. For a base that scales by 2 and a move of 10,
  // n moves by 5, which the base doubles to 10 again.
  const Matrix n = base.then(m).then(*inverse);
  // Checked again although `m` was within range, because a small base enlarges the offsets: with a
  // scale of 0.001 a move of 10 turns into 10000.
  if (!small(n)) return std::unexpected(EditError::refused(EditErrorKind::ImageTransformTooLarge));

  const std::span<const std::uint8_t> joined(pieces.joined);
  std::vector<folium_content::Edit> edits;
  if (wrap_block) {
    const ByteRange q = ops[block->first].range, close = ops[block->second].range;
    // An empty range inserts without removing anything. The block comes out as `q n cm q … Q Q`,
    // its inner bytes untouched.
    edits.push_back({{q.start, q.start}, written(joined, q.start, {Op::create("q", {}), cm(n)})});
    edits.push_back({close, written(joined, close.start, {Op::create("Q", {}), Op::create("Q", {})})});
  } else {
    const Op& d = ops[target];
    Op again = Op::create("Do", d.operands);
    edits.push_back({d.range, written(joined, d.range.start,
                                      {Op::create("q", {}), cm(n), again, Op::create("Q", {})})});
  }
  const auto fresh = pieces.splice(edits);
  return set_contents(doc, page, text::rewritten_contents(doc, streams, fresh), std::nullopt);
}

// A dictionary entry of the page as a dictionary of its own: a stream gives its dictionary,
// anything else a new one.
Dict own_dict(const Document& doc, const Object* value) {
  // The result is a copy. Resources that several pages refer to therefore stay unchanged when an
  // entry is added for one page.
  if (!value) return {};
  const auto target = doc.resolve(*value);
  if (const Dict* d = target->dict_view()) return *d;
  return {};
}

// `t` is the move in the picture's own space, for wrapping the picture alone. `ctm` and the
// page-space dx and dy are kept for the case where its clip has to move too.
struct ImageMove {
  Matrix t;
  Matrix ctm;
  double dx = 0, dy = 0;
};

}  // namespace

// Turns first, then mirrors, both about the centre of the box. One turn is clockwise with y
// pointing up. For the box 0 0 100 50 the matrix is 0 -1 1 0 25 75: the corner (0, 0) goes to (25,
// 75), and the centre (50, 25) stays put.
Matrix turn_about_centre(const Rect& box, std::int64_t turns, bool mirror_x, bool mirror_y) {
  static constexpr double COS[4] = {1, 0, -1, 0};
  static constexpr double SIN[4] = {0, 1, 0, -1};
  // The low two bits of the unsigned value give the turns modulo four for negative counts too: -1
  // becomes 3 and 5 becomes 1.
  const auto k = static_cast<std::size_t>(static_cast<std::uint64_t>(turns) & 3U);
  const double sx = mirror_x ? -1 : 1, sy = mirror_y ? -1 : 1;
  const double cx = (box.x0 + box.x1) / 2, cy = (box.y0 + box.y1) / 2;
  Matrix m;
  m.a = sx * COS[k];
  m.b = -sy * SIN[k];
  m.c = sx * SIN[k];
  m.d = sy * COS[k];
  // These offsets solve for the centre mapping to itself.
  m.e = cx - m.a * cx - m.c * cy;
  m.f = cy - m.b * cx - m.d * cy;
  return m;
}

std::expected<void, EditError> change_image(Document& doc, std::size_t page, std::size_t image,
                                            const ImageChange& change) {
  if (const auto* t = std::get_if<ImageChange::Transform>(&change.value); t && !small(t->matrix))
    return std::unexpected(EditError::refused(EditErrorKind::ImageTransformRange));
  auto listed = page_images(doc, page);
  if (!listed) return std::unexpected(listed.error());
  // Indexes count from zero here, while the numbers given with the error count from one.
  if (image >= listed->size())
    return std::unexpected(
        EditError::refused(EditErrorKind::NoImage, {{"page", std::to_string(page + 1)}, {"image", std::to_string(image + 1)}}));
  const PageImage& picture = (*listed)[image];
  auto found = text::page_dict(doc, page);
  if (!found) return std::unexpected(found.error());
  const auto streams = text::content_streams(doc, found->dict);
  if (picture.stream >= streams.size())
    return std::unexpected(EditError::refused(EditErrorKind::ImageStreamMissing));
  // The stream is parsed alone because picture.op counts operators within its own stream.
  auto parsed = folium_content::parse(std::span<const std::uint8_t>(streams[picture.stream].second));
  if (picture.op >= parsed.ops.size())
    return std::unexpected(EditError::refused(EditErrorKind::ImageOperationMissing));

  if (const auto* t = std::get_if<ImageChange::Transform>(&change.value))
    return transform_image(doc, *found, streams, parsed, picture, t->matrix);

  std::optional<Dict> resources;
  if (const auto* r = std::get_if<ImageChange::Replace>(&change.value)) {
    if (picture.form)
      return std::unexpected(EditError::refused(EditErrorKind::FormArtworkReplace));
    // The name comes from the object number, so putting the same object in twice uses one entry:
    // object 12 is FLImg12.
    const std::string name = "FLImg" + std::to_string(r->xobject.num);
    resources = own_dict(doc, resources_entry(*found));
    Dict xobjects = own_dict(doc, resources->get("XObject"));
    xobjects.set(name, Object(r->xobject));
    resources->set("XObject", Object(std::move(xobjects)));
    // The matrix and clip around the operator stay, so the new picture is drawn in the place of
    // the old one.
    parsed.ops[picture.op] = Op::create("Do", {Object::name(name)});
  } else {
    // Takes out the drawing operator alone; any q, cm and Q around it stay, as does the picture's
    // entry in the resources.
    parsed.ops.erase(parsed.ops.begin() + static_cast<std::ptrdiff_t>(picture.op));
  }
  auto contents = bytes_of(streams);
  contents[picture.stream] = folium_content::serialize_ops(parsed.ops);
  // The changed stream is written anew even when its bytes happen to come out the same.
  Array produced;
  for (std::size_t i = 0; i < streams.size(); ++i) {
    if (i != picture.stream) {
      // Unchanged streams keep their objects. The changed one becomes a new object, so another
      // page that shares the old stream still draws it as before.
      produced.push_back(streams[i].first);
      continue;
    }
    Dict dict = own_dict(doc, &streams[i].first);
    // own_dict also copies a plain dictionary; its entries are dropped here, since they did not
    // describe a stream.
    if (!doc.resolve(streams[i].first)->as_stream()) dict = Dict{};
    dict.remove("Length");
    const ObjRef ref = doc.add(Object(Stream::flate(std::move(dict), contents[i])));
    produced.push_back(Object(ObjRef{ref.num, 0}));
  }
  Object value = produced.size() == 1 ? std::move(produced.front()) : Object(std::move(produced));
  return set_contents(doc, *found, std::move(value), std::move(resources));
}

// Works out the moves of the whole selection first, then edits stream by stream and stores the
// contents once at the end. A refusal on the way therefore leaves the page as it was.
std::expected<void, EditError> translate_images(Document& doc, std::size_t page,
                                                const std::vector<std::size_t>& selected,
                                                double dx, double dy) {
  if (selected.empty()) return {};
  auto listed = page_images(doc, page);
  if (!listed) return std::unexpected(listed.error());
  auto found = text::page_dict(doc, page);
  if (!found) return std::unexpected(found.error());
  const auto streams = text::content_streams(doc, found->dict);

  using Key = std::pair<std::size_t, std::size_t>;
  // Keyed by stream and operator, so an index selected twice moves its picture once. Entries are
  // erased as they are dealt with, and whatever is left at the end was not found.
  std::map<Key, ImageMove> moves;
  for (const std::size_t index : selected) {
    if (index >= listed->size())
      return std::unexpected(EditError::refused(EditErrorKind::ImageGone));
    const PageImage& picture = (*listed)[index];
    const Matrix& c = picture.ctm;
    if (singular(c)) return std::unexpected(EditError::refused(EditErrorKind::SelectedImageNoArea));
    const auto [vx, vy] = plane::offset_within(c, dx, dy);
    if (!std::isfinite(vx) || !std::isfinite(vy) || std::fabs(vx) > MAX_COORDINATE ||
        std::fabs(vy) > MAX_COORDINATE)
      return std::unexpected(EditError::refused(EditErrorKind::ImageMoveTooLarge));
    moves.try_emplace({picture.stream, picture.op}, ImageMove{{1, 0, 0, 1, vx, vy}, c, dx, dy});
  }

  std::vector<std::vector<std::uint8_t>> fresh = bytes_of(streams);
  // Declared outside the loop because a text object may begin in one stream and end in a later
  // one.
  bool in_text = false;
  for (std::size_t s = 0; s < streams.size(); ++s) {
    // Each stream is joined by itself, so operator indexes agree with picture.op and splice gives
    // back a single stream.
    const std::vector<std::vector<std::uint8_t>> one{streams[s].second};
    const Pieces pieces = Pieces::join(one);
    const auto parsed = pieces.parse();
    const auto& ops = parsed.ops;
    for (std::size_t i = 0; i < ops.size(); ++i) {
      const Operator o = walk::operator_of(ops[i].operator_);
      if (o == Operator::begin_text) {
        in_text = true;
      } else if (o == Operator::end_text) {
        in_text = false;
      } else if (in_text && moves.contains({s, i})) {
        return std::unexpected(EditError::refused(EditErrorKind::ImageInTextGroup));
      }
    }
    // Maps the index of a clip's `re` to the matrix to insert before it.
    std::map<std::size_t, Matrix> clip_moves;
    for (auto it = moves.lower_bound({s, 0}); it != moves.end() && it->first.first == s;) {
      const std::size_t u = it->first.second;
      const auto is = [&](std::size_t at, Operator op) {
        return at < ops.size() && walk::operator_of(ops[at].operator_) == op;
      };
      // Looks for a picture in a frame of its own: `q cm… re W n cm Do Q`, where the picture is
      // the one thing drawn. Moving the picture alone would slide it out from under its clip, so
      // there the clip is moved as well.
      bool shape = u >= 5 && is(u + 1, Operator::restore) && is(u - 1, Operator::concat) &&
                   is(u - 2, Operator::end_path) && (is(u - 3, Operator::clip) || is(u - 3, Operator::clip_even_odd)) &&
                   is(u - 4, Operator::rectangle);
      if (shape) {
        std::size_t back = u - 5;
        while (back > 0 && is(back, Operator::concat)) --back;
        // Any number of cm, even none, may stand between the q and the rectangle; the first other
        // operator going back must be the q.
        shape = is(back, Operator::save);
      }
      const auto k = shape && ops[u - 1].operands.size() == 6 ? ops[u - 1].nums<6>() : std::nullopt;
      // Without the frame, the entry stays in `moves` and the picture is wrapped alone below.
      if (!k) {
        ++it;
        continue;
      }
      const Matrix km{(*k)[0], (*k)[1], (*k)[2], (*k)[3], (*k)[4], (*k)[5]};
      const auto k_inverse = km.invert();
      if (singular(km) || !k_inverse)
        return std::unexpected(EditError::refused(EditErrorKind::ImageMoveTooLarge));
      // The matrix in force at the rectangle. The picture's matrix is km · p, so taking km off its
      // front leaves p: with a km scaling by 200 and a picture matrix scaling by 100, p scales by
      // 0.5.
      const Matrix p = k_inverse->then(it->second.ctm);
      const auto p_inverse = p.invert();
      if (singular(p) || !p_inverse) return std::unexpected(EditError::refused(EditErrorKind::ImageMoveTooLarge));
      // The page-space move expressed at the rectangle, where p still acts after it. With p
      // scaling by 0.5, a move of 10 becomes 20.
      const Matrix n = p.then(Matrix{1, 0, 0, 1, it->second.dx, it->second.dy}).then(*p_inverse);
      if (!small(n)) return std::unexpected(EditError::refused(EditErrorKind::ImageMoveTooLarge));
      // One cm before the rectangle carries both clip and picture, and the Q right after the Do
      // ends it, so no q and Q are added. Erasing the entry keeps the picture from being moved a
      // second time.
      clip_moves[u - 4] = n;
      it = moves.erase(it);
    }
    const std::span<const std::uint8_t> joined(pieces.joined);
    std::vector<folium_content::Edit> edits;
    for (std::size_t i = 0; i < ops.size(); ++i) {
      if (auto c = clip_moves.find(i); c != clip_moves.end()) {
        const std::size_t at = ops[i].range.start;
        edits.push_back({{at, at}, written(joined, at, {cm(c->second)})});
        clip_moves.erase(c);
      }
      if (auto m = moves.find({s, i}); m != moves.end()) {
        edits.push_back({ops[i].range,
                         written(joined, ops[i].range.start,
                                 {Op::create("q", {}), cm(m->second.t),
                                  Op::create("Do", ops[i].operands), Op::create("Q", {})})});
        moves.erase(m);
      }
    }
    if (!edits.empty()) fresh[s] = pieces.splice(edits).front();
  }
  // An entry still here names an operator that the parsed streams do not hold. The edits made so
  // far exist only in `fresh` and are dropped.
  if (!moves.empty()) return std::unexpected(EditError::refused(EditErrorKind::SelectedImageOperationMissing));
  return set_contents(doc, *found, text::rewritten_contents(doc, streams, fresh), std::nullopt);
}

}  // namespace folium_edit::images
