/*
 * Keeps the widgets of a pass as a flat array of nodes, linked into a tree by array positions,
 * with a hash index from widget id to position. A rebuild first stores the widgets and fills the
 * index, then links children to parents, because a parent may be listed after its child. Both the
 * array and the index are reused from pass to pass to spare allocations.
 */
#include "folium/ui/control/tree.hpp"

#include <algorithm>
#include <bit>

namespace folium_ui::control {

std::size_t NodeIndex::slot(Id id) const {
  // Fibonacci hashing: widget ids are hashes already, but tests and callers use small
  // counters too, which the multiplication spreads.
  return static_cast<std::size_t>((id * 0x9E3779B97F4A7C15ull) >> 32) & (ids_.size() - 1);
}

void NodeIndex::clear(std::size_t count) {
  // At most half full: probes stay short.
  const std::size_t want = std::bit_ceil(std::max<std::size_t>(16, count * 2));
  // A table that is large enough keeps its size and only its places are reset. Old ids may stay
  // behind, because an id counts only where its place isn't empty. For 20 entries want is 64.
  if (ids_.size() < want) {
    ids_.assign(want, 0);
    places_.assign(want, kEmpty);
  } else {
    std::fill(places_.begin(), places_.end(), kEmpty);
  }
  size_ = 0;
}

void NodeIndex::grow() {
  std::vector<Id> ids = std::move(ids_);
  std::vector<std::uint32_t> places = std::move(places_);
  ids_.assign(std::max<std::size_t>(16, ids.size() * 2), 0);
  places_.assign(ids_.size(), kEmpty);
  size_ = 0;
  for (std::size_t i = 0; i < ids.size(); ++i)
    if (places[i] != kEmpty) (void)try_emplace(ids[i], places[i]);
}

std::pair<std::uint32_t, bool> NodeIndex::try_emplace(Id id, std::uint32_t place) {
  // Runs before slot, whose mask needs a table that isn't empty and has a power-of-two size. It
  // also keeps free slots, without which a probe for an absent id would never end. With 16 slots,
  // the ninth entry doubles the table.
  if ((size_ + 1) * 2 > ids_.size()) grow();
  for (std::size_t i = slot(id);; i = (i + 1) & (ids_.size() - 1)) {
    if (places_[i] == kEmpty) {
      ids_[i] = id;
      places_[i] = place;
      ++size_;
      return {place, true};
    }
    if (ids_[i] == id) return {places_[i], false};
  }
}

std::optional<std::uint32_t> NodeIndex::find(Id id) const {
  if (ids_.empty()) return std::nullopt;
  for (std::size_t i = slot(id);; i = (i + 1) & (ids_.size() - 1)) {
    if (places_[i] == kEmpty) return std::nullopt;
    if (ids_[i] == id) return places_[i];
  }
}

const TreeNode* AccessTree::find(Id id) const {
  const auto at = index.find(id);
  return at ? &nodes[*at] : nullptr;
}

void rebuild_tree(AccessTree& tree, const std::vector<loom_ui::gui::WidgetNode>& widgets,
                  std::optional<Id> focus) {
  // Nodes are assigned over the last pass's, so their texts reuse their storage.
  std::uint32_t used = 0;
  auto next_node = [&]() -> TreeNode& {
    if (used == tree.nodes.size()) tree.nodes.emplace_back();
    TreeNode& node = tree.nodes[used++];
    node.first_child = node.last_child = node.next_sibling = TreeNode::kNone;
    return node;
  };
  tree.index.clear(widgets.size() + 1);
  TreeNode& root = next_node();
  root.widget.id = kRootNode;
  root.widget.parent = 0;
  root.widget.role = loom_ui::gui::Role::Window;
  root.widget.label.clear();
  root.widget.value.clear();
  root.widget.description.clear();
  root.widget.flags = {};
  root.widget.bounds = {};
  (void)tree.index.try_emplace(kRootNode, 0);
  tree.root = kRootNode;
  for (const auto& widget : widgets) {
    if (widget.id == kRootNode) continue;  // the window's own id
    // The place offered is used, the position next_node hands out next, so index and array agree.
    // A repeated id keeps its first position and takes the later widget's contents.
    const auto [at, fresh] = tree.index.try_emplace(widget.id, used);
    auto& kept = fresh ? next_node().widget : tree.nodes[at].widget;
    kept = widget;
    if (kept.flags.secret) kept.value.clear();
  }
  tree.nodes.resize(used);
  for (std::uint32_t i = 1; i < tree.nodes.size(); ++i) {
    const Id parent_id = tree.nodes[i].widget.parent;
    // Position 0 is the window, which adopts widgets whose parent is unknown or is the widget
    // itself.
    std::uint32_t parent = 0;
    if (parent_id != tree.nodes[i].widget.id)
      if (const auto at = tree.index.find(parent_id)) parent = *at;
    TreeNode& p = tree.nodes[parent];
    if (p.last_child == TreeNode::kNone) {
      p.first_child = i;
    } else {
      tree.nodes[p.last_child].next_sibling = i;
    }
    p.last_child = i;
  }
  // A focus on a widget outside this tree is dropped, so a focus that is set can be found.
  tree.focus = focus && tree.index.contains(*focus) ? focus : std::nullopt;
}

AccessTree build_tree(const std::vector<loom_ui::gui::WidgetNode>& widgets,
                      std::optional<Id> focus) {
  AccessTree tree;
  tree.nodes.reserve(widgets.size() + 1);
  rebuild_tree(tree, widgets, focus);
  return tree;
}

}  // namespace folium_ui::control
