// Figures: their list with the area their marked content draws, their alternate text, and
// making one decorative.

#include <cmath>
#include <map>
#include <span>
#include <set>
#include <unordered_set>
#include <utility>

#include "folium/content/walk.hpp"
#include "folium/a11y/alt.hpp"
#include "folium/a11y/tags.hpp"
#include "folium/content/content.hpp"
#include "folium/cos/utf8.hpp"
#include "folium/model/pages.hpp"
#include "src/walk.hpp"

namespace folium_a11y::alt {
namespace {

using namespace detail;
using folium_content::Matrix;
using folium_content::Op;
using folium_content::Rect;

// The box of everything grown into it; a NaN coordinate is left out of its axis.
struct Box {
  std::optional<std::pair<double, double>> xs, ys;
  static void widen(std::optional<std::pair<double, double>>& range, double v) {
    if (std::isnan(v)) return;
    if (!range)
      range.emplace(v, v);
    else
      range = std::pair{std::min(range->first, v), std::max(range->second, v)};
  }
  void grow(double x, double y) {
    widen(xs, x);
    widen(ys, y);
  }
  void grow(const Rect& r) {
    grow(r.x0, r.y0);
    grow(r.x1, r.y1);
  }
  // Both axes must have had a number; a single point gives a rectangle of no size.
  std::optional<Rect> rect() const {
    if (!xs || !ys) return std::nullopt;
    return Rect{xs->first, ys->first, xs->second, ys->second};
  }
};

// Uses PDF's row-vector order: with a = d = 2, e = 10 and the rest 0, the point (3, 4) goes to
// (16, 8).
std::pair<double, double> apply(const Matrix& m, double x, double y) {
  return {m.a * x + m.c * y + m.e, m.b * x + m.d * y + m.f};
}

namespace walk = folium_content::walk;
using walk::Operator;

// The MCID of a BDC whose property list is written inline, or nothing.
std::optional<std::int64_t> inline_mcid(const Op& op) {
  if (op.operands.size() < 2) return std::nullopt;
  const Dict* props = op.operands[1].as_dict();
  return props ? mcid_of(*props) : std::nullopt;
}

// Calls `take` with the element's K, or with each of its items when K is an array.
template <class Take>
void each_kid(const Dict& element, Take&& take) {
  const Object* k = element.get("K");
  if (!k) return;
  if (const auto* items = k->as_array())
    for (const Object& item : *items) take(item);
  else
    take(*k);
}

// A figure's marked content: its MCIDs on its page, and those it names inside form
// XObjects through marked-content references with a Stm.
struct FigureIds {
  std::set<std::int64_t> page;
  std::map<std::uint32_t, std::set<std::int64_t>> forms;  // by the form's object number
};

// Bare integers and MCR dictionaries without a Stm belong to the page, those with a Stm to that
// form. The two are kept apart because a form numbers its marked content on its own, so 3 on the
// page and 3 in a form are different content. Kid elements are not followed.
FigureIds figure_ids(const Dict& element) {
  FigureIds out;
  each_kid(element, [&](const Object& item) {
    if (item.kind() == Object::Kind::Integer) {
      out.page.insert(*item.as_int());
      return;
    }
    const Dict* mcr = item.as_dict();
    if (!mcr || mcr->name("Type") != "MCR") return;
    const auto id = mcid_of(*mcr);
    if (!id) return;
    if (const auto stm = mcr->reference("Stm"))
      out.forms[stm->num].insert(*id);
    else
      out.page.insert(*id);
  });
  return out;
}

// The four numbers of a rectangle array (non-numbers skipped), or nothing.
std::optional<Rect> rect_of(const Document& doc, const Object* entry) {
  if (!entry) return std::nullopt;
  const auto object = doc.resolve(*entry);
  const auto* items = object->as_array();
  if (!items) return std::nullopt;
  std::vector<double> numbers;
  for (const Object& item : *items)
    if (item.kind() == Object::Kind::Integer || item.kind() == Object::Kind::Real)
      if (const auto v = item.as_f64(); v && std::isfinite(*v)) numbers.push_back(*v);
  // Needs exactly four usable numbers and then puts the corners in order: [10 20 0 5] becomes 0,
  // 5, 10, 20.
  if (numbers.size() != 4) return std::nullopt;
  return Rect{std::min(numbers[0], numbers[2]), std::min(numbers[1], numbers[3]),
              std::max(numbers[0], numbers[2]), std::max(numbers[1], numbers[3])};
}

// The figure's layout attribute BBox (its A a dictionary or an array of them, revision
// numbers among them skipped), for a figure whose content says nothing of its extent.
std::optional<Rect> layout_box(const Document& doc, const Dict& element) {
  // Goes by the first attribute dictionary with O Layout and a usable BBox; an earlier one without
  // a BBox does not end the search.
  const Object* a = element.get("A");
  if (!a) return std::nullopt;
  const auto attributes = doc.resolve(*a);
  const auto from = [&](const Object& entry) -> std::optional<Rect> {
    const auto resolved = doc.resolve(entry);
    const Dict* dict = resolved->dict_view();
    if (!dict || dict->name("O") != "Layout") return std::nullopt;
    return rect_of(doc, dict->get("BBox"));
  };
  if (const auto* items = attributes->as_array()) {
    for (const Object& item : *items)
      if (const auto box = from(item)) return box;
    return std::nullopt;
  }
  return from(*attributes);
}

// Measures what the figure's marked content draws, through the forms it reaches: paths
// with their control points and half their stroke width, pictures, and forms by their BBox
// (or by their content when they have none).
class FigureMeasure final : public walk::Visitor {
 public:
  FigureMeasure(const Document& doc, const FigureIds& ids) : doc_(doc), ids_(ids) {}

  std::optional<Rect> box() const { return box_.rect(); }

  // Collects path points until a painting operator comes, and grows the box with them if the
  // figure's marked content is open at that moment. The line width is followed outside the marks
  // too, since a width set before them still applies inside.
  void operation(const Op& op, Operator name, const walk::Machine& m) override {
    // Noted for figure_mark, which looks names up in these resources but is reached from marked,
    // where no machine is given.
    resources_ = &m.resources();
    const Matrix& ctm = m.state().ctm;
    const bool inside = figure_marks_ > 0;
    switch (name) {
      case Operator::save:
        widths_.push_back(width_);
        break;
      case Operator::restore:
        // A restore without a save in the same form must not take a width saved by the stream that
        // drew the form: with two widths saved on entry the floor is 2, and a stray restore
        // changes nothing.
        if (widths_.size() > level_floor_.back()) {
          width_ = widths_.back();
          widths_.pop_back();
        }
        break;
      case Operator::line_width:
        if (!op.operands.empty())
          if (const auto w = op.operands.back().as_f64(); w && std::isfinite(*w)) width_ = std::abs(*w);
        break;
      case Operator::move_to:
      case Operator::line_to:
        // Mapped at once with the matrix in force here, so the pending points need no further
        // mapping when the path is painted.
        if (const auto p = op.nums<2>()) pending_.push_back(apply(ctm, (*p)[0], (*p)[1]));
        break;
      case Operator::curve_to:
        // A Bézier curve lies inside the hull of its points: the control points bound its bulge.
        if (const auto p = op.nums<6>())
          for (std::size_t i = 0; i < 6; i += 2) pending_.push_back(apply(ctm, (*p)[i], (*p)[i + 1]));
        break;
      case Operator::curve_v:
      case Operator::curve_y:
        // These curves give four numbers; the control point they leave out coincides with the
        // current point or the end point, which are collected anyway.
        if (const auto p = op.nums<4>())
          for (std::size_t i = 0; i < 4; i += 2) pending_.push_back(apply(ctm, (*p)[i], (*p)[i + 1]));
        break;
      case Operator::rectangle:
        if (const auto r = op.nums<4>()) {
          // x, y, width and height become two corners: 10 20 30 5 gives (10, 20) and (40, 25). The
          // box around the mapped rectangle is used, which covers a turned one too.
          const Rect corners = ctm.bbox({(*r)[0], (*r)[1], (*r)[0] + (*r)[2], (*r)[1] + (*r)[3]});
          pending_.emplace_back(corners.x0, corners.y0);
          pending_.emplace_back(corners.x1, corners.y1);
        }
        break;
      case Operator::end_path:
        pending_.clear();
        break;
      case Operator::inline_image:
        // An image fills the unit square of its own space, which the matrix places on the page.
        if (inside) box_.grow(ctm.bbox({0, 0, 1, 1}));
        break;
      case Operator::xobject:
        if (inside) drawn(op, m);
        break;
      default:
        if (walk::paints_path(name)) {
          if (inside) {
            // Half the line reaches past the path on either side.
            const double half = strokes(name) ? width_ * std::sqrt(std::abs(ctm.a * ctm.d - ctm.b * ctm.c)) / 2 : 0;
            // For a plain fill half is 0. With a line width of 2 and a matrix scaling both axes by
            // 3 it is 2 * 3 / 2 = 3, so a point at x = 10 covers 7 to 13.
            for (const auto& [x, y] : pending_) {
              box_.grow(x - half, y - half);
              box_.grow(x + half, y + half);
            }
          }
          pending_.clear();
        }
        break;
    }
  }

  // The stack shows the state after the operator: deeper than marks_ means a mark was opened,
  // otherwise one was closed. marks_ remembers which were the figure's, so that closing an inner
  // mark of another kind leaves figure_marks_ at 1 and the walk still inside the figure.
  void marked(const Op& op, std::span<const walk::Marked> stack) override {
    if (stack.size() > marks_.size()) {
      const bool mine = figure_mark(op);
      marks_.push_back(mine);
      figure_marks_ += mine ? 1 : 0;
    } else if (!marks_.empty()) {
      figure_marks_ -= marks_.back() ? 1 : 0;
      marks_.pop_back();
    }
  }

  // Tells the walk whether to go into a form. Outside the figure's marks it enters forms that hold
  // some of the figure's identifiers; inside them it enters the forms that drawn found without a
  // BBox, as those with one are measured already.
  bool enter(std::string_view, const walk::Form& form, std::size_t, const walk::Machine&) override {
    const std::uint32_t number = form.ref ? form.ref->num : 0;
    const bool wanted = figure_marks_ > 0 ? unmeasured_.contains(number) : ids_.forms.contains(number);
    if (wanted) {
      forms_.push_back(number);
      level_floor_.push_back(widths_.size());
    }
    return wanted;
  }

  // Drops the form's level along with widths it saved and did not restore; the bottom entry, which
  // stands for the page, stays.
  void left(std::string_view, std::size_t) override {
    if (forms_.size() > 1) {
      forms_.pop_back();
      widths_.resize(std::min(widths_.size(), level_floor_.back()));
      level_floor_.pop_back();
    }
  }

 private:
  static bool strokes(Operator name) {
    return name == Operator::stroke || name == Operator::close_stroke ||
           name == Operator::fill_stroke || name == Operator::fill_stroke_even_odd ||
           name == Operator::close_fill_stroke || name == Operator::close_fill_stroke_even_odd;
  }

  // A BDC whose property list, written inline or named in the level's Properties, has one
  // of the figure's MCIDs for the stream being walked.
  bool figure_mark(const Op& op) const {
    if (walk::operator_of(op.operator_) != Operator::begin_marked_props || op.operands.size() < 2)
      return false;
    std::optional<std::int64_t> id;
    if (const Dict* props = op.operands[1].as_dict()) {
      id = mcid_of(*props);
    } else if (const auto name = op.operands[1].as_name(); name && resources_) {
      const Dict properties = doc_.dict(resources_->get("Properties")).value_or(Dict{});
      if (const auto named = doc_.dict(properties.get(*name))) id = mcid_of(*named);
    }
    if (!id) return false;
    // The stream being walked decides which set applies, as an equal number in another stream
    // means other content.
    if (forms_.back() == 0) return ids_.page.contains(*id);
    const auto at = ids_.forms.find(forms_.back());
    return at != ids_.forms.end() && at->second.contains(*id);
  }

  // A Do inside the figure: a form by its BBox after its matrix, a form without a usable
  // BBox by what its content draws (entered next), anything else the unit square.
  void drawn(const Op& op, const walk::Machine& m) {
    if (op.operands.empty() || !resources_) return;
    const auto name = op.operands[0].as_name();
    if (!name) return;
    const Dict xobjects = doc_.dict(resources_->get("XObject")).value_or(Dict{});
    const Object* entry = xobjects.get(*name);
    const auto ref = entry ? entry->as_ref() : std::nullopt;
    if (!ref) return;
    const auto object = doc_.get(ref->num);
    const auto* stream = object->as_stream();
    const Matrix& ctm = m.state().ctm;
    if (stream && stream->dict.name("Subtype") == "Form") {
      const auto bbox = rect_of(doc_, stream->dict.get("BBox"));
      if (!bbox) {
        unmeasured_.insert(ref->num);
        return;
      }
      Matrix form;
      if (const Object* mx = stream->dict.get("Matrix"))
        if (const auto* six = mx->as_array()) form = Matrix::from_operands(*six).value_or(Matrix{});
      // The form's Matrix applies first and the current matrix after it; the other order would
      // misplace a form that is both moved and scaled.
      box_.grow(form.then(ctm).bbox(*bbox));
      return;
    }
    box_.grow(ctm.bbox({0, 0, 1, 1}));
  }

  const Document& doc_;
  const FigureIds& ids_;
  const Dict* resources_ = nullptr;
  std::vector<bool> marks_;  // true: a mark of the figure
  std::size_t figure_marks_ = 0;
  std::vector<std::pair<double, double>> pending_;
  double width_ = 1;
  std::vector<double> widths_;
  std::vector<std::size_t> level_floor_{0};  // the widths saved before each level
  std::vector<std::uint32_t> forms_{0};       // the forms being walked (0: the page)
  std::set<std::uint32_t> unmeasured_;         // forms inside the figure with no BBox
  Box box_;
};

// The area the figure's marked content draws on the page, else its layout BBox.
std::optional<Rect> figure_box(const Document& doc, const Dict& page, const Dict& element) {
  // Walks the whole page content once per figure. Text adds nothing to the measure, so a figure
  // made of text alone falls back on its layout BBox.
  const FigureIds ids = figure_ids(element);
  const Dict resources = doc.dict(page.get("Resources")).value_or(Dict{});
  const auto parsed = folium_content::parse(page_content(doc, page));
  walk::NoFonts fonts;
  FigureMeasure measure(doc, ids);
  walk::walk(doc, parsed.ops, resources, fonts, measure);
  if (const auto box = measure.box()) return box;
  return layout_box(doc, element);
}

bool is_figure(const Document& doc, const Dict& map, const Dict& element) {
  const auto s = element.name("S");
  return s && standard(doc, map, *s) == "Figure";
}

// The figure out of its parent's K: an only kid leaves an empty array, every listing of it
// goes.
std::expected<void, AltError> leave_parent(Document& doc, const Dict& figure, ObjRef ref) {
  // A figure with no P, or with a parent that has no K, counts as done and gives no error.
  const auto parent = figure.reference("P");
  if (!parent) return {};
  const auto parent_object = doc.get(parent->num);
  const Dict* parent_dict = parent_object->dict_view();
  const Object* k = parent_dict ? parent_dict->get("K") : nullptr;
  if (!k) return {};
  // Set when K is to be written back; a single kid that is some other object leaves it unset and
  // the parent untouched.
  std::optional<folium_cos::object::Array> kept;
  if (k->as_ref() == ref) {
    kept.emplace();
  } else if (const auto* kids = k->as_array()) {
    kept.emplace();
    for (const Object& kid : *kids)
      if (kid.as_ref() != ref) kept->push_back(kid);
  }
  if (!kept) return {};
  auto stored = doc.update_dict(parent->num, parent->gen,
                                [&](Dict& d) { d.set("K", Object(std::move(*kept))); });
  if (!stored) return std::unexpected(AltError::of_cos(std::move(stored.error())));
  return {};
}

// The figure's marked content on `page` turned into artifacts, the page's content one
// Flate stream; nothing is written when no marked content was the figure's.
std::expected<void, AltError> decorate_page(Document& doc, const folium_model::Page& page,
                                            const std::set<std::int64_t>& ids) {
  auto ops = folium_content::parse(page_content(doc, page.dict)).ops;
  bool replaced = false;
  for (Op& op : ops) {
    if (walk::operator_of(op.operator_) != Operator::begin_marked_props) continue;
    const auto id = inline_mcid(op);
    if (!id || !ids.contains(*id)) continue;
    // The tag and its properties give way to a plain Artifact mark, while the closing EMC stays,
    // so the nesting is still balanced.
    op = Op::create("BMC", {Object::name("Artifact")});
    replaced = true;
  }
  if (!replaced) return {};
  const auto bytes = folium_content::serialize_ops(ops);
  // The joined content goes into a new stream and the old ones stay unchanged, so another page
  // that shares them is not affected.
  const ObjRef content = doc.add(Object(folium_cos::object::Stream::flate(Dict{}, bytes)));
  auto stored = doc.update_dict(page.reference.num, page.reference.gen,
                                [&](Dict& d) { d.set("Contents", Object(content)); });
  if (!stored) return std::unexpected(AltError::of_cos(std::move(stored.error())));
  return {};
}

// Replaces `figure` by null in the array, keeping its length.
bool null_out(folium_cos::object::Array& items, ObjRef figure) {
  // The place in a parent tree array is the marked-content identifier, so taking an item out would
  // shift the later identifiers to the wrong elements.
  bool changed = false;
  for (Object& item : items)
    if (item.as_ref() == figure) {
      item = Object(folium_cos::object::Null{});
      changed = true;
    }
  return changed;
}

}  // namespace

// Keeps order and duplicates, and takes in identifiers that lie inside forms as well, which
// figure_ids separates.
std::vector<std::int64_t> mcids(const Dict& element) {
  std::vector<std::int64_t> out;
  each_kid(element, [&](const Object& item) {
    if (item.kind() == Object::Kind::Integer) {
      out.push_back(*item.as_int());
      return;
    }
    const Dict* mcr = item.as_dict();
    if (mcr && mcr->name("Type") == "MCR")
      if (const auto id = mcid_of(*mcr)) out.push_back(*id);
  });
  return out;
}

std::vector<std::uint8_t> page_content(const Document& doc, const Dict& page) {
  std::vector<std::uint8_t> out;
  const Object* contents = page.get("Contents");
  if (!contents) return out;
  // The line end after each stream of an array keeps tokens apart: one ending in 10 and the next
  // starting with 20 would otherwise read as 1020. A stream that cannot be decoded within the
  // limit adds no data and raises no error.
  const auto decoded = [&](const Object& value, bool line_end) {
    const auto object = doc.resolve(value);
    const auto* stream = object->as_stream();
    if (!stream) return;
    if (auto data = stream->decoded_within(folium_cos::object::MAX_DECODED))
      out.insert(out.end(), data->begin(), data->end());
    if (line_end) out.push_back('\n');
  };
  const auto top = doc.resolve(*contents);
  if (const auto* items = top->as_array())
    for (const Object& item : *items) decoded(item, true);
  else if (top->as_stream())
    decoded(*top, false);
  return out;
}

std::vector<Figure> figures(const Document& doc) {
  std::vector<Figure> out;
  const auto root = tree_root(doc);
  if (!root) return out;
  const Dict map = role_map(doc, *root);
  const auto list = folium_model::page_list(doc);
  const auto pages = page_indices(doc);
  for (const Element& e : elements(doc)) {
    if (!is_figure(doc, map, e.dict)) continue;
    Figure figure{e.id, std::nullopt, std::nullopt, tags::text(doc, e.dict, "Alt")};
    if (e.page)
      if (const auto at = pages.find(*e.page); at != pages.end()) {
        figure.page = at->second;
        // The index comes from page_indices and is used on page_list, so both must count the pages
        // in the same order.
        figure.bbox = figure_box(doc, (*list)[at->second].dict, e.dict);
      }
    out.push_back(std::move(figure));
  }
  return out;
}

// Tells a document without tags from a number that is not a figure. The dictionary is returned as
// a copy, which stays valid while the caller changes the document.
std::expected<Dict, AltError> check_figure(const Document& doc, std::uint32_t number) {
  const auto root = tree_root(doc);
  if (!root) return std::unexpected(AltError::of(AltErrorKind::NoTags));
  const auto object = doc.get(number);
  const Dict* dict = object->dict_view();
  if (!dict || !is_figure(doc, role_map(doc, *root), *dict))
    return std::unexpected(AltError::not_figure(number));
  return *dict;
}

std::expected<void, AltError> set_alt(Document& doc, ObjRef figure,
                                      const std::optional<std::string>& text) {
  if (auto checked = check_figure(doc, figure.num); !checked)
    return std::unexpected(std::move(checked.error()));
  // No text, empty text and text of nothing but white space end up the same and remove Alt. The
  // view points into text, which outlives the update below.
  const std::string_view trimmed =
      text ? folium_cos::utf8::trim_white_space(*text) : std::string_view();
  auto stored = doc.update_dict(figure.num, figure.gen, [&](Dict& d) {
    if (trimmed.empty())
      d.remove("Alt");
    else
      d.set("Alt", folium_cos::object::PdfString::text(trimmed));
  });
  if (!stored) return std::unexpected(AltError::of_cos(std::move(stored.error())));
  return {};
}

// Works from the content outward: the marks on the page, then the parent tree, then the parent's
// K. A failure returns at once and leaves earlier steps written, so the figure leaves its parent
// only after the others have worked.
std::expected<void, AltError> mark_decorative(Document& doc, ObjRef figure) {
  auto checked = check_figure(doc, figure.num);
  if (!checked) return std::unexpected(std::move(checked.error()));
  const auto listed_ids = mcids(*checked);
  const std::set<std::int64_t> ids(listed_ids.begin(), listed_ids.end());
  auto page = checked->reference("Pg");
  if (!page)
    for (const Element& e : elements(doc))
      if (e.id == figure) {
        page = e.page;
        break;
      }
  const auto list = folium_model::page_list(doc);
  const auto pages = page_indices(doc);
  const auto at = page ? pages.find(*page) : pages.end();
  if (at != pages.end() && !ids.empty()) {
    // Holds the page as it was before decorate_page, which replaces Contents and leaves
    // StructParents alone, so the key read below is still right.
    const folium_model::Page target = (*list)[at->second];
    if (auto decorated = decorate_page(doc, target, ids); !decorated)
      return std::unexpected(std::move(decorated.error()));
    const Object* key = target.dict.get("StructParents");
    if (const auto k = key ? key->as_int() : std::nullopt)
      if (auto cleared = clear_parent_tree(doc, *k, figure); !cleared)
        return std::unexpected(AltError::of_cos(std::move(cleared.error())));
  }
  return leave_parent(doc, *checked, figure);
}

std::expected<void, folium_cos::CosError> clear_parent_tree(Document& doc, std::int64_t key,
                                                            ObjRef figure) {
  const auto root = tree_root(doc);
  const auto tree = root ? root->reference("ParentTree") : std::nullopt;
  if (!tree) return {};
  const auto tree_object = doc.get(tree->num);
  const Dict* tree_dict = tree_object->dict_view();
  const Object* nums_entry = tree_dict ? tree_dict->get("Nums") : nullptr;
  const auto* nums_items = nums_entry ? nums_entry->as_array() : nullptr;
  if (!nums_items) return {};
  auto nums = *nums_items;
  // Nums alternates keys and values, hence the step of 2: in [0 A 3 B], key 3 is at index 2 and
  // its value at 3. The bound leaves out a last key without a value.
  for (std::size_t i = 0; i + 1 < nums.size(); i += 2) {
    if (nums[i].as_int() != key) continue;
    Object& value = nums[i + 1];
    // An array held inline changes within the copy of Nums and is written at the end; one held by
    // reference is stored under its own number, and Nums keeps pointing to it.
    if (auto* items = value.as_array_mut()) {
      null_out(*items, figure);
    } else if (const auto ref = value.as_ref()) {
      const auto listed = doc.get(ref->num);
      if (const auto* items = listed->as_array()) {
        auto copy = *items;
        null_out(copy, figure);
        doc.set(ref->num, ref->gen, Object(std::move(copy)));
      }
    }
  }
  return doc.update_dict(tree->num, tree->gen, [&](Dict& d) { d.set("Nums", Object(std::move(nums))); });
}

}  // namespace folium_a11y::alt
