// The live form's nodes as the XFA script session takes them.

#include "folium/engine/xfa_to_js.hpp"

namespace folium_engine::xfa {
namespace {

using folium_js::xfa::NodeKind;
using folium_xfa::script::FormKind;

// The session's "kind left open".
constexpr std::uint8_t kOpenKind = 255;

// Copies a live form tree, node by node, into the node type the script session takes. Kinds are
// mapped by name rather than by number, so the two enums need not share an order, and a node
// without a kind gets the open one.
std::uint8_t kind_of(const std::optional<FormKind>& kind) {
  if (!kind) return kOpenKind;
  switch (*kind) {
    case FormKind::Subform: return static_cast<std::uint8_t>(NodeKind::Subform);
    case FormKind::Field: return static_cast<std::uint8_t>(NodeKind::Field);
    case FormKind::ExclGroup: return static_cast<std::uint8_t>(NodeKind::ExclGroup);
    case FormKind::Draw: return static_cast<std::uint8_t>(NodeKind::Draw);
    case FormKind::Area: return static_cast<std::uint8_t>(NodeKind::Area);
  }
  return kOpenKind;
}

}  // namespace

// Calls itself for the children, keeping their order, so the result is a whole tree that mirrors
// the one under `node`.
folium_js::xfa::XfaNode to_js(const folium_xfa::script::FormNode& node) {
  folium_js::xfa::XfaNode out;
  out.max = node.max;
  out.name = node.name;
  out.som = node.som;
  out.value = node.value;
  out.presence = node.presence;
  out.access = node.access;
  out.min = node.min;
  out.index = node.index;
  out.numeric = node.numeric;
  out.repeatable = node.repeatable;
  out.kind = kind_of(node.kind);
  out.children.reserve(node.children.size());
  for (const auto& child : node.children) out.children.push_back(to_js(child));
  return out;
}

}  // namespace folium_engine::xfa
