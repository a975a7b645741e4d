// A block that does not fit is cut across content areas: its items are taken off the page
// and handed out pass by pass, each pass cutting above any keep-together unit or text line
// that the limit would slice, slicing only fills and lines. And the whole run of a layout.

#include <algorithm>
#include <cmath>
#include <limits>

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

// Splits the items at the cut: what stays on this page and what moves on.
void split(std::vector<Taken>& rest, double k, std::vector<Item>& stay) {
  std::vector<Taken> next;
  for (auto& t : rest) {
    if (t.keep) {
      if (t.keep->first < k - 0.01) stay.push_back(std::move(t.item));
      else next.push_back(std::move(t));
      continue;
    }
    if (auto* r = std::get_if<items::Rect>(&t.item)) {
      if (r->y + r->h <= k + 0.01) {
        stay.push_back(std::move(t.item));
      } else if (r->y >= k - 0.01) {
        next.push_back(std::move(t));
      } else {
        items::Rect upper = *r, lower = *r;
        upper.h = std::max(k - r->y, 0.0);
        lower.y = k;
        lower.h = std::max(r->y + r->h - k, 0.0);
        stay.emplace_back(upper);
        next.push_back(Taken{lower, std::nullopt});
      }
      continue;
    }
    if (auto* l = std::get_if<items::Line>(&t.item)) {
      const double top = std::min(l->y1, l->y2), bottom = std::max(l->y1, l->y2);
      if (k <= top) {
        next.push_back(std::move(t));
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
        next.push_back(Taken{b, std::nullopt});
      }
      continue;
    }
    if (extent(t.item).first < k - 0.01) stay.push_back(std::move(t.item));
    else next.push_back(std::move(t));
  }
  rest = std::move(next);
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
  double offset = 0, dx = 0, block_top = top;
  const double placed_x = content.x;
  bool first_pass = true;
  for (;;) {
    const double limit = content.h < 1 ? std::numeric_limits<double>::infinity()
                                       : content.y + content.h + offset;
    std::vector<std::pair<double, double>> spans;
    for (const auto& t : rest) {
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
    std::vector<Item> stay;
    split(rest, k, stay);
    for (auto& item : stay) {
      shift(item, dx, -offset);
      pages.back().items.push_back(std::move(item));
    }
    if (rest.empty()) break;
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
