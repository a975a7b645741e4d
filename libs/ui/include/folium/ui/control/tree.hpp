#pragma once
// The window's accessibility tree as the control channel keeps it: one pass's widgets
// from the registry under a root node for the window, each widget under the widget it
// was drawn in (or under the root), with its role, label, value, tooltip, flags and
// bounds. Scripts list it and find widgets in it by id or by label.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "loom/ui/gui/registry.hpp"

namespace folium_ui::control {

using loom_ui::gui::Id;

// The window's node.
inline constexpr Id kRootNode = 0;

struct TreeNode {
  static constexpr std::uint32_t kNone = UINT32_MAX;
  loom_ui::gui::WidgetNode widget;
  std::uint32_t first_child = kNone;
  std::uint32_t last_child = kNone;
  std::uint32_t next_sibling = kNone;
};

// Widget ids to their places in the node list. The tree is rebuilt at every pass, so the
// index is one open-addressed table that keeps its storage from pass to pass instead of
// a node allocation per widget.
class NodeIndex {
 public:
  // Empties the index, with room for `count` ids.
  void clear(std::size_t count);
  // The place kept for `id` and false, or `place` newly kept for it and true.
  std::pair<std::uint32_t, bool> try_emplace(Id id, std::uint32_t place);
  std::optional<std::uint32_t> find(Id id) const;
  bool contains(Id id) const { return find(id).has_value(); }
  std::size_t size() const { return size_; }

 private:
  static constexpr std::uint32_t kEmpty = UINT32_MAX;
  std::size_t slot(Id id) const;
  void grow();
  std::vector<Id> ids_;
  std::vector<std::uint32_t> places_;
  std::size_t size_ = 0;
};

struct AccessTree {
  // The root first, then the widgets in the order they were first drawn.
  std::vector<TreeNode> nodes;
  NodeIndex index;
  std::optional<Id> root;
  std::optional<Id> focus;

  const TreeNode* find(Id id) const;
};

// The tree of one pass. A widget recorded twice keeps its first place and its last
// record; one whose parent is no recorded widget (or itself) hangs under the root. A
// secret field's value is never kept.
AccessTree build_tree(const std::vector<loom_ui::gui::WidgetNode>& widgets,
                      std::optional<Id> focus);
// The same, built over `tree`, reusing its storage (the window does this every pass).
void rebuild_tree(AccessTree& tree, const std::vector<loom_ui::gui::WidgetNode>& widgets,
                  std::optional<Id> focus);

// Calls `visit(node, depth)` for every node reachable from the root, depth first in
// drawing order, the root at depth 0. The walk keeps its own stack and visits an id at
// most once, so a tree whose links loop cannot hold it.
template <class Visit>
void walk(const AccessTree& tree, Visit&& visit) {
  if (!tree.root) return;
  const auto start = tree.index.find(*tree.root);
  if (!start) return;
  std::vector<char> seen(tree.nodes.size(), 0);
  std::vector<std::pair<std::uint32_t, int>> stack{{*start, 0}};
  while (!stack.empty()) {
    const auto [at, depth] = stack.back();
    stack.pop_back();
    if (at >= tree.nodes.size() || seen[at]) continue;
    seen[at] = 1;
    const TreeNode& node = tree.nodes[at];
    visit(node, depth);
    // The sibling waits below the first child, which comes next.
    if (node.next_sibling != TreeNode::kNone) stack.emplace_back(node.next_sibling, depth);
    if (node.first_child != TreeNode::kNone) stack.emplace_back(node.first_child, depth + 1);
  }
}

}  // namespace folium_ui::control
