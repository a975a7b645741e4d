// A block that does not fit is cut across content areas: its items are taken off the page
// and handed out pass by pass, each pass cutting above any keep-together unit or text line
// that the limit would slice, slicing only fills and lines. And the whole run of a layout.

#include <algorithm>
#include <cstddef>
#include <cmath>
#include <limits>
#include <vector>

#include "folium/xfa/layout.hpp"
#include "layout_internal.hpp"

namespace folium_xfa::layout {
namespace {

struct Taken {
  Item item;
  std::optional<std::pair<double, double>> keep;
};

void shift(Item& item, double dx, double dy) {
  struct V {
    double dx, dy;
    void operator()(items::Rect& r) const { r.x += dx, r.y += dy; }
    void operator()(items::Line& l) const { l.x1 += dx, l.x2 += dx, l.y1 += dy, l.y2 += dy; }
    void operator()(items::Text& t) const { t.x += dx, t.y += dy; }
    void operator()(items::Image& i) const { i.x += dx, i.y += dy; }
    void operator()(items::WidgetRef& w) const {
      auto copy = std::make_shared<Widget>(*w.widget);
      copy->x += dx;
      copy->y += dy;
      w.widget = std::move(copy);
    }
  };
  std::visit(V{dx, dy}, item);
}

// The lowest point at which `t` can still matter to a cut: an item whose point lies below a
// cut moves on whole. A point that is not a number counts as the highest, so the item is
// looked at from the first pass on, as any other would be.
double reach(const Taken& t) {
  double y = 0;
  if (t.keep) y = t.keep->first;
  else if (const auto* r = std::get_if<items::Rect>(&t.item)) y = std::min(r->y, r->y + r->h);
  else y = extent(t.item).first;
  return std::isnan(y) ? -std::numeric_limits<double>::infinity() : y;
}

// Splits the items `at` names at the cut: what stays on this page goes to `stay` in the
// block's order, a sliced fill or line leaves its lower piece in its place, and `at` keeps
// the items that move on.
void split(std::vector<Taken>& rest, std::vector<std::size_t>& at, double k, std::vector<Item>& stay) {
  std::size_t kept = 0;
  for (const std::size_t i : at) {
    Taken& t = rest[i];
    bool moves_on = false;
    if (t.keep) {
      if (t.keep->first < k - 0.01) stay.push_back(std::move(t.item));
      else moves_on = true;
    } else if (auto* r = std::get_if<items::Rect>(&t.item)) {
      if (r->y + r->h <= k + 0.01) {
        stay.push_back(std::move(t.item));
      } else if (r->y >= k - 0.01) {
        moves_on = true;
      } else {
        items::Rect upper = *r, lower = *r;
        upper.h = std::max(k - r->y, 0.0);
        lower.y = k;
        lower.h = std::max(r->y + r->h - k, 0.0);
        stay.emplace_back(upper);
        t = Taken{lower, std::nullopt};
        moves_on = true;
      }
    } else if (auto* l = std::get_if<items::Line>(&t.item)) {
      const double top = std::min(l->y1, l->y2), bottom = std::max(l->y1, l->y2);
      if (k <= top) {
        moves_on = true;
      } else if (k >= bottom) {
        stay.push_back(std::move(t.item));
      } else {
        const double f = (k - l->y1) / (l->y2 - l->y1);
        const double xk = l->x1 + (l->x2 - l->x1) * f;
        items::Line a = *l, b = *l;
        // The piece above the cut keeps the upper end point.
        if (l->y1 < l->y2) {
          a.x2 = xk, a.y2 = k;
          b.x1 = xk, b.y1 = k;
        } else {
          a.x1 = xk, a.y1 = k;
          b.x2 = xk, b.y2 = k;
        }
        stay.emplace_back(a);
        t = Taken{b, std::nullopt};
        moves_on = true;
      }
    } else if (extent(t.item).first < k - 0.01) {
      stay.push_back(std::move(t.item));
    } else {
      moves_on = true;
    }
    if (moves_on) at[kept++] = i;
  }
  at.resize(kept);
}

}  // namespace

Done Layouter::cut_block(std::size_t first, double top, double bottom) {
  auto& page_list = pages.back().items;
  std::vector<Taken> rest;
  rest.reserve(page_list.size() - first);
  for (std::size_t i = first; i < page_list.size(); ++i) rest.push_back(Taken{std::move(page_list[i]), std::nullopt});
  page_list.resize(first);
  for (const auto& kr : keep_ranges) {
    if (kr.bottom - kr.top > content.h + 0.01) continue;
    for (std::size_t i = std::max(kr.first, first); i < kr.end && i - first < rest.size(); ++i)
      rest[i - first].keep = std::pair{kr.top, kr.bottom};
  }
  keep_ranges.clear();
  // A pass looks only at the items that reach down to its page, taken in the order of how
  // high they start: a block of many pages (a long text, one line an item) then costs each
  // item about once, not once a page. An item that starts below a pass's cut moves on
  // untouched, so leaving it out of the pass changes nothing.
  std::vector<double> reaches(rest.size());
  for (std::size_t i = 0; i < rest.size(); ++i) reaches[i] = reach(rest[i]);
  std::vector<std::size_t> by_reach(rest.size());
  for (std::size_t i = 0; i < by_reach.size(); ++i) by_reach[i] = i;
  std::ranges::stable_sort(by_reach, [&](std::size_t a, std::size_t b) { return reaches[a] < reaches[b]; });
  std::size_t next_up = 0;
  std::vector<std::size_t> looked_at;  // indices into `rest`, in the block's order
  const auto look_down_to = [&](double y) {
    const std::size_t had = looked_at.size();
    while (next_up < by_reach.size() && reaches[by_reach[next_up]] <= y + 0.01) looked_at.push_back(by_reach[next_up++]);
    if (looked_at.size() == had) return;
    std::sort(looked_at.begin() + static_cast<std::ptrdiff_t>(had), looked_at.end());
    std::inplace_merge(looked_at.begin(), looked_at.begin() + static_cast<std::ptrdiff_t>(had), looked_at.end());
  };
  double offset = 0, dx = 0, block_top = top;
  const double placed_x = content.x;
  bool first_pass = true;
  for (;;) {
    const double limit = content.h < 1 ? std::numeric_limits<double>::infinity()
                                       : content.y + content.h + offset;
    look_down_to(limit);
    std::vector<std::pair<double, double>> spans;
    for (const std::size_t i : looked_at) {
      const Taken& t = rest[i];
      if (t.keep) spans.push_back(*t.keep);
      else if (!std::holds_alternative<items::Rect>(t.item) && !std::holds_alternative<items::Line>(t.item))
        spans.push_back(extent(t.item));
    }
    std::erase_if(spans, [&](const auto& s) { return !(s.first < limit - 0.01); });
    std::ranges::sort(spans, [](const auto& a, const auto& b) { return a.first > b.first; });
    double cut = limit;
    for (const auto& [t, b] : spans)
      if (t < cut - 0.01 && b > cut + 0.01) cut = t;
    double k = limit;
    if (cut > block_top + 0.01) k = cut;
    else if (first_pass && page_state == PageState::Used && block_top > content.y + 0.01) k = block_top;
    if (k > limit) look_down_to(k);
    std::vector<Item> stay;
    split(rest, looked_at, k, stay);
    for (auto& item : stay) {
      shift(item, dx, -offset);
      pages.back().items.push_back(std::move(item));
    }
    if (looked_at.empty() && next_up == by_reach.size()) break;
    if (auto d = move_on(); !d) return d;
    offset = k - content.y;
    dx = content.x - placed_x;
    block_top = k;
    first_pass = false;
  }
  cursor = std::max(cursor, std::min(bottom - offset, content.y + content.h));
  page_state = PageState::Used;
  return {};
}

std::expected<Form, XfaError> layout(const model::Template& form, const data::DataNode* data,
                                     const PageWatch* watch) {
  Layouter l(form, data);
  if (watch != nullptr && *watch) l.watch = watch;
  const auto& root = form.root;
  if (root.page_set && !root.page_set->page_areas.empty()) l.page_areas = root.page_set->page_areas;
  else l.page_areas = {model::PageArea{std::nullopt, {model::Rect{36, 36, 540, 720}}, {}, std::nullopt, 612, 792}};
  l.area_uses.assign(l.page_areas.size(), 0);
  collect_values(root.children, l.values, 1);
  if (root.page_set)
    for (const auto& a : root.page_set->page_areas) collect_values(a.nodes, l.values, 1);
  if (auto d = l.new_page(); !d) return std::unexpected(d.error());
  if (shown(root.common.presence)) {
    const model::Node node(root);
    if (auto d = l.flow_subform(node, std::nullopt, Ctx{}, 0, 0); !d) return std::unexpected(d.error());
  }
  if (l.work > kMaxWork) return std::unexpected(refusal(XfaReasonKind::LayoutTooDeep));
  const std::string count = std::to_string(l.pages.size());
  for (auto& page : l.pages) {
    for (auto& item : page.items) {
      auto* t = std::get_if<items::Text>(&item);
      if (t == nullptr) continue;
      for (std::size_t at = t->text.find(kPageCountMark); at != std::string::npos;
           at = t->text.find(kPageCountMark, at + count.size()))
        t->text.replace(at, kPageCountMark.size(), count);
    }
  }
  return Form{std::move(l.pages), std::move(l.warnings)};
}

}  // namespace folium_xfa::layout
