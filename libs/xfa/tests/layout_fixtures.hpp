/*
 * Builds small template trees for the layout tests and reads typed items back out of a laid-out
 * page. Leaf nodes go into a subform or into the root, and the root is then wrapped in a Template
 * for the layout to work on. Sizes and positions left as nullopt stay unset on the node, which is
 * not the same as zero. The readers return copies, in the order the page holds its items.
 */
#pragma once
// Template nodes built in code for the layout tests, with just the members a case sets.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "folium/xfa/data.hpp"
#include "folium/xfa/layout.hpp"
#include "folium/xfa/model.hpp"

namespace layout_fixtures {

using namespace folium_xfa::model;

inline Node field(std::optional<std::string> name, UiKind ui = UiKind::TextEdit,
                  std::optional<double> w = std::nullopt, std::optional<double> h = std::nullopt) {
  Field f;
  f.common.name = std::move(name);
  f.ui = ui;
  f.common.w = w;
  f.common.h = h;
  return Node(std::move(f));
}

inline Node subform(Layout layout, std::vector<Node> children,
                    std::optional<std::string> name = std::nullopt) {
  Subform s;
  s.layout = layout;
  s.children = std::move(children);
  s.common.name = std::move(name);
  return Node(std::move(s));
}

inline Node draw(Value value, std::optional<double> w = std::nullopt,
                 std::optional<double> h = std::nullopt) {
  Draw d;
  d.value = std::move(value);
  d.common.w = w;
  d.common.h = h;
  return Node(std::move(d));
}

// A draw that paints its own box, so that its placement shows as one filled rectangle.
inline Node box(double w, double h, std::optional<double> x = std::nullopt,
                std::optional<double> y = std::nullopt) {
  Draw d;
  Border b;
  b.fill = Color{1, 0, 0};
  // With the four edges hidden the border adds its fill and no lines, so a case can count one
  // rectangle for one box.
  b.top.presence = b.right.presence = b.bottom.presence = b.left.presence = Presence::Hidden;
  d.common.border = b;
  d.common.w = w;
  d.common.h = h;
  d.common.x = x;
  d.common.y = y;
  return Node(std::move(d));
}

inline Template form_of(Subform root) {
  Template t;
  t.root = std::move(root);
  return t;
}

// Gives a Subform and not a Node, because form_of stores a Subform as the template's root.
inline Subform root_of(Layout layout, std::vector<Node> children, std::string name = "form1") {
  Subform s;
  s.layout = layout;
  s.children = std::move(children);
  s.common.name = std::move(name);
  return s;
}

// The data element holding one form1 with `count` children named `name`.
inline folium_xfa::data::DataNode rows_data(const std::string& name, std::size_t count) {
  folium_xfa::data::DataNode root{"data", "", {}};
  folium_xfa::data::DataNode form{"form1", "", {}};
  for (std::size_t i = 0; i < count; ++i) form.children.push_back({name, "", {}});
  root.children.push_back(std::move(form));
  return root;
}

// Page order is kept, so index 0 is the first T that was pushed to the page.
template <class T>
std::vector<T> all_of(const folium_xfa::layout::Page& page) {
  std::vector<T> out;
  for (const auto& item : page.items)
    if (const auto* t = std::get_if<T>(&item)) out.push_back(*t);
  return out;
}

// A WidgetRef reaches its widget through a pointer, so the widget itself is copied out here.
inline std::vector<folium_xfa::layout::Widget> widgets(const folium_xfa::layout::Page& page) {
  std::vector<folium_xfa::layout::Widget> out;
  for (const auto& item : page.items)
    if (const auto* w = std::get_if<folium_xfa::layout::items::WidgetRef>(&item)) out.push_back(*w->widget);
  return out;
}

}  // namespace layout_fixtures
