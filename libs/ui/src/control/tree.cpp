#include "folium/ui/control/tree.hpp"

namespace folium_ui::control {

const TreeNode* AccessTree::find(Id id) const {
  const auto it = index.find(id);
  return it == index.end() ? nullptr : &nodes[it->second];
}

AccessTree build_tree(const std::vector<loom_ui::gui::WidgetNode>& widgets,
                      std::optional<Id> focus) {
  AccessTree tree;
  tree.nodes.reserve(widgets.size() + 1);
  tree.index.reserve(widgets.size() + 1);
  TreeNode root;
  root.widget.id = kRootNode;
  root.widget.role = loom_ui::gui::Role::Window;
  tree.nodes.push_back(std::move(root));
  tree.index.emplace(kRootNode, 0);
  tree.root = kRootNode;
  for (const auto& widget : widgets) {
    if (widget.id == kRootNode) continue;  // the window's own id
    const auto [it, fresh] =
        tree.index.try_emplace(widget.id, static_cast<std::uint32_t>(tree.nodes.size()));
    if (fresh) {
      tree.nodes.push_back({widget});
    } else {
      tree.nodes[it->second].widget = widget;
    }
    auto& kept = tree.nodes[it->second].widget;
    if (kept.flags.secret) kept.value.clear();
  }
  for (std::uint32_t i = 1; i < tree.nodes.size(); ++i) {
    const Id parent_id = tree.nodes[i].widget.parent;
    std::uint32_t parent = 0;
    if (parent_id != tree.nodes[i].widget.id)
      if (const auto it = tree.index.find(parent_id); it != tree.index.end()) parent = it->second;
    TreeNode& p = tree.nodes[parent];
    if (p.last_child == TreeNode::kNone) {
      p.first_child = i;
    } else {
      tree.nodes[p.last_child].next_sibling = i;
    }
    p.last_child = i;
  }
  if (focus && tree.index.contains(*focus)) tree.focus = focus;
  return tree;
}

}  // namespace folium_ui::control
