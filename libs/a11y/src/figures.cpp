// Figures: their list with the area their marked content draws, their alternate text, and
// making one decorative.

#include <cmath>
#include <set>
#include <unordered_set>
#include <utility>

#include "folium/content/walk.hpp"
#include "folium/a11y/alt.hpp"
#include "folium/a11y/tags.hpp"
#include "folium/content/content.hpp"
#include "folium/cos/utf8.hpp"
#include "folium/model/pages.hpp"
#include "walk.hpp"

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
  std::optional<Rect> rect() const {
    if (!xs || !ys) return std::nullopt;
    return Rect{xs->first, ys->first, xs->second, ys->second};
  }
};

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

// What a Do inside the figure covers: a form its BBox after its Matrix, anything else the
// unit square; nothing for a form with another BBox or a name that is not a reference.
std::optional<Rect> drawn_by(const Document& doc, const Dict& xobjects, const Op& op,
                             const Matrix& ctm) {
  if (op.operands.empty()) return std::nullopt;
  const auto name = op.operands[0].as_name();
  if (!name) return std::nullopt;
  const Object* entry = xobjects.get(*name);
  const auto ref = entry ? entry->as_ref() : std::nullopt;
  if (!ref) return std::nullopt;
  const auto object = doc.get(ref->num);
  const auto* stream = object->as_stream();
  if (stream && stream->dict.name("Subtype") == "Form") {
    const Object* bbox_entry = stream->dict.get("BBox");
    if (!bbox_entry) return std::nullopt;
    const auto bbox_object = doc.resolve(*bbox_entry);
    const auto* items = bbox_object->as_array();
    if (!items) return std::nullopt;
    std::vector<double> numbers;
    for (const Object& item : *items)
      if (const auto v = item.kind() == Object::Kind::Integer || item.kind() == Object::Kind::Real
                             ? item.as_f64()
                             : std::nullopt)
        numbers.push_back(*v);
    if (numbers.size() != 4) return std::nullopt;
    Matrix form;
    if (const Object* m = stream->dict.get("Matrix"))
      if (const auto* six = m->as_array())
        form = Matrix::from_operands(*six).value_or(Matrix{});
    return form.then(ctm).bbox({numbers[0], numbers[1], numbers[2], numbers[3]});
  }
  return ctm.bbox({0, 0, 1, 1});
}

// The area the marked content with one of `ids` draws on the page.
std::optional<Rect> figure_box(const Document& doc, const Dict& page,
                               const std::set<std::int64_t>& ids) {
  const Dict resources = doc.dict(page.get("Resources")).value_or(Dict{});
  const Dict xobjects = doc.dict(resources.get("XObject")).value_or(Dict{});
  const auto parsed = folium_content::parse(page_content(doc, page));
  // The q stack and the CTM as the content walk follows them.
  walk::NoFonts fonts;
  walk::Machine machine(fonts, resources, doc);
  std::vector<bool> marks;  // true: a mark of the figure
  std::size_t figure_marks = 0;
  std::vector<std::pair<double, double>> pending;
  Box box;
  for (const Op& op : parsed.ops) {
    const bool inside = figure_marks > 0;
    const Operator name = walk::operator_of(op.operator_);
    const Matrix& ctm = machine.state().ctm;
    if (name == Operator::begin_marked_props) {
      const auto id = inline_mcid(op);
      const bool mine = id && ids.contains(*id);
      marks.push_back(mine);
      figure_marks += mine ? 1 : 0;
    } else if (name == Operator::begin_marked) {
      marks.push_back(false);
    } else if (name == Operator::end_marked) {
      if (!marks.empty()) {
        figure_marks -= marks.back() ? 1 : 0;
        marks.pop_back();
      }
    } else if (name == Operator::save || name == Operator::restore || name == Operator::concat) {
      machine.step(op, name);
    } else if (name == Operator::move_to || name == Operator::line_to) {
      if (const auto p = op.nums<2>()) pending.push_back(apply(ctm, (*p)[0], (*p)[1]));
    } else if (name == Operator::curve_to) {
      if (const auto p = op.nums<6>()) pending.push_back(apply(ctm, (*p)[4], (*p)[5]));
    } else if (name == Operator::rectangle) {
      if (const auto r = op.nums<4>()) {
        const Rect corners = ctm.bbox({(*r)[0], (*r)[1], (*r)[0] + (*r)[2], (*r)[1] + (*r)[3]});
        pending.emplace_back(corners.x0, corners.y0);
        pending.emplace_back(corners.x1, corners.y1);
      }
    } else if (walk::paints_path(name) && name != Operator::end_path) {
      if (inside)
        for (const auto& [x, y] : pending) box.grow(x, y);
      pending.clear();
    } else if (name == Operator::end_path) {
      pending.clear();
    } else if (name == Operator::xobject) {
      if (inside)
        if (const auto drawn = drawn_by(doc, xobjects, op, ctm)) box.grow(*drawn);
    } else if (name == Operator::inline_image) {
      if (inside) box.grow(ctm.bbox({0, 0, 1, 1}));
    }
  }
  return box.rect();
}

bool is_figure(const Document& doc, const Dict& map, const Dict& element) {
  const auto s = element.name("S");
  return s && standard(doc, map, *s) == "Figure";
}

// The figure out of its parent's K: an only kid leaves an empty array, every listing of it
// goes.
std::expected<void, AltError> leave_parent(Document& doc, const Dict& figure, ObjRef ref) {
  const auto parent = figure.reference("P");
  if (!parent) return {};
  const auto parent_object = doc.get(parent->num);
  const Dict* parent_dict = parent_object->dict_view();
  const Object* k = parent_dict ? parent_dict->get("K") : nullptr;
  if (!k) return {};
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
    op = Op::create("BMC", {Object::name("Artifact")});
    replaced = true;
  }
  if (!replaced) return {};
  const auto bytes = folium_content::serialize_ops(ops);
  const ObjRef content = doc.add(Object(folium_cos::object::Stream::flate(Dict{}, bytes)));
  auto stored = doc.update_dict(page.reference.num, page.reference.gen,
                                [&](Dict& d) { d.set("Contents", Object(content)); });
  if (!stored) return std::unexpected(AltError::of_cos(std::move(stored.error())));
  return {};
}

// Replaces `figure` by null in the array, keeping its length.
bool null_out(folium_cos::object::Array& items, ObjRef figure) {
  bool changed = false;
  for (Object& item : items)
    if (item.as_ref() == figure) {
      item = Object(folium_cos::object::Null{});
      changed = true;
    }
  return changed;
}

}  // namespace

std::vector<std::int64_t> mcids(const Dict& element) {
  std::vector<std::int64_t> out;
  const auto take = [&](const Object& item) {
    if (item.kind() == Object::Kind::Integer) {
      out.push_back(*item.as_int());
      return;
    }
    const Dict* mcr = item.as_dict();
    if (mcr && mcr->name("Type") == "MCR")
      if (const auto id = mcid_of(*mcr)) out.push_back(*id);
  };
  const Object* k = element.get("K");
  if (!k) return out;
  if (const auto* items = k->as_array())
    for (const Object& item : *items) take(item);
  else
    take(*k);
  return out;
}

std::vector<std::uint8_t> page_content(const Document& doc, const Dict& page) {
  std::vector<std::uint8_t> out;
  const Object* contents = page.get("Contents");
  if (!contents) return out;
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
        const auto ids = mcids(e.dict);
        figure.bbox = figure_box(doc, (*list)[at->second].dict,
                                 std::set<std::int64_t>(ids.begin(), ids.end()));
      }
    out.push_back(std::move(figure));
  }
  return out;
}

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
  for (std::size_t i = 0; i + 1 < nums.size(); i += 2) {
    if (nums[i].as_int() != key) continue;
    Object& value = nums[i + 1];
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
