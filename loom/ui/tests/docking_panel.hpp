/*
 * Gives the dock tests a shared vocabulary: a three-value panel type, short aliases for the
 * docking model instantiated with it, builders for trees and layouts, and a codec that lets a
 * layout be written as JSON text. The builders take nodes by value and move them into the tree, so
 * nested calls read like the tree they build.
 */
#pragma once
// The panel type the dock tests use: three panels written "canvas", "tools",
// "inspector"; canvas allows nothing, the others everything.

#include <array>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "loom/ui/docking/json.hpp"
#include "loom/ui/docking/layout.hpp"

namespace docktest {

enum class Panel : std::uint8_t { Canvas, Tools, Inspector };
inline constexpr Panel C = Panel::Canvas;
inline constexpr Panel T = Panel::Tools;
inline constexpr Panel I = Panel::Inspector;

// Indexed by the enumerator's value, so the order must follow the enum.
inline constexpr std::array<std::string_view, 3> kPanelNames{"canvas", "tools", "inspector"};

inline std::ostream& operator<<(std::ostream& os, Panel p) {
  return os << kPanelNames.at(static_cast<std::size_t>(p));
}

namespace m = loom_ui::docking::model;
using Layout = m::Layout<Panel>;
using Node = m::Node<Panel>;
using Action = m::Action<Panel>;
using Location = m::Location<Panel>;
using Placement = m::Placement<Panel>;
using m::DockError;
using m::SplitAxis;
using m::SplitSize;
using m::Zone;

inline m::Permissions app_permissions(const Panel& p) {
  if (p == Panel::Canvas) return {false, false, false, false};
  return {};
}

inline Node tabs(std::vector<Panel> panels, std::size_t active = 0) {
  return Node::tabs(std::move(panels), active);
}
inline Node hsplit(SplitSize size, Node a, Node b) {
  return Node::split(SplitAxis::Horizontal, size, std::move(a), std::move(b));
}
inline Node vsplit(SplitSize size, Node a, Node b) {
  return Node::split(SplitAxis::Vertical, size, std::move(a), std::move(b));
}

// The application's default arrangement: tools | canvas | inspector.
inline Node default_tree() {
  // The outer split fixes its first child at 272; the remainder goes to the inner split, which
  // fixes its second child at 330, so canvas takes what is left.
  return hsplit(SplitSize::fixed_first(272), tabs({T}),
                hsplit(SplitSize::fixed_second(330), tabs({C}), tabs({I})));
}
inline Layout default_layout() {
  Layout l;
  l.root = default_tree();
  return l;
}

// Compares by panel value, not by address.
inline std::vector<Panel> values(const std::vector<const Panel*>& refs) {
  std::vector<Panel> out;
  for (const Panel* p : refs) out.push_back(*p);
  return out;
}

inline std::string text(const Layout& l) { return loom_ui::docking::json::write_layout(l).dump(); }

}  // namespace docktest

template <>
struct loom_ui::docking::json::PanelCodec<docktest::Panel> {
  static nlohmann::json write(const docktest::Panel& p) {
    return std::string(docktest::kPanelNames.at(static_cast<std::size_t>(p)));
  }
  static Read<docktest::Panel> read(const Value& v) {
    return read_named_panel<docktest::Panel>(v, docktest::kPanelNames);
  }
};
