#pragma once
// The free operations on a dock layout tree from which the layout's own operations are
// built. They never fail with an error: a missing anchor or panel gives false or none
// and the callers turn that into a DockError. Every search is depth first, a split's
// first subtree before its second, groups in list order, and stops at the first hit;
// the walks use explicit stacks, so even a tree that has not been validated cannot
// exhaust the call stack.

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <unordered_set>
#include <utility>
#include <vector>

#include "loom/ui/docking/model.hpp"

namespace loom_ui::docking::model {

/// True when x, y, width and height are finite and at most 1e6 in magnitude, and width
/// and height are above zero.
inline bool valid_rect(const FloatRect& r) {
  for (float v : r)
    if (!std::isfinite(v) || std::fabs(v) > kMaxCoordinate) return false;
  return r[2] > 0.0f && r[3] > 0.0f;
}

/// True when the value is finite and not negative (negative zero passes), and at most 1
/// for Ratio or 1e6 for FixedFirst and FixedSecond.
inline bool valid_size(const SplitSize& s) {
  if (!std::isfinite(s.value) || s.value < 0.0f) return false;
  return s.kind == SplitSize::Kind::Ratio ? s.value <= 1.0f : s.value <= kMaxCoordinate;
}

/// True when absent, or finite, not negative and at most 1e6.
inline bool valid_height(const std::optional<float>& h) {
  if (!h) return true;
  return std::isfinite(*h) && !(*h < 0.0f) && *h <= kMaxCoordinate;
}

namespace detail {

// Pre-order walk: `visit(node)` returns true to stop. Gives whether it stopped.
template <class N, class F>
bool preorder(N& root, F&& visit) {
  std::vector<N*> work{&root};
  while (!work.empty()) {
    N* n = work.back();
    work.pop_back();
    if (visit(*n)) return true;
    if (auto* s = n->as_split()) {
      if (s->second) work.push_back(s->second.get());
      if (s->first) work.push_back(s->first.get());
    }
  }
  return false;
}

template <class P>
std::optional<std::size_t> index_in(const std::vector<P>& panels, const P& p) {
  auto it = std::find(panels.begin(), panels.end(), p);
  if (it == panels.end()) return std::nullopt;
  return static_cast<std::size_t>(it - panels.begin());
}

template <class P>
std::optional<std::size_t> index_in(const std::vector<StackEntry<P>>& entries, const P& p) {
  auto it = std::find_if(entries.begin(), entries.end(),
                         [&](const StackEntry<P>& e) { return e.panel == p; });
  if (it == entries.end()) return std::nullopt;
  return static_cast<std::size_t>(it - entries.begin());
}

template <class P>
bool group_holds(const Node<P>& n, const P& p) {
  if (const auto* t = n.as_tabs()) return index_in(t->panels, p).has_value();
  if (const auto* s = n.as_stack()) return index_in(s->entries, p).has_value();
  return false;
}

// The active index after removing index `i` from a list whose shown member was at
// `active` before (out of range: nothing shown), `size_after` members remaining.
inline std::size_t active_after_removal(std::size_t active, std::size_t i,
                                        std::size_t size_before) {
  const std::size_t size_after = size_before - 1;
  if (active < size_before && active != i) return active > i ? active - 1 : active;
  if (size_after == 0) return 0;
  return std::min(i, size_after - 1);
}

template <class P>
std::vector<P> group_panels(const Node<P>& n) {
  std::vector<P> out;
  if (const auto* t = n.as_tabs()) return t->panels;
  if (const auto* s = n.as_stack())
    for (const auto& e : s->entries) out.push_back(e.panel);
  return out;
}

}  // namespace detail

/// The first panel of the subtree (the first tab of a group, not its active one).
template <class P>
std::optional<P> first_panel(const Node<P>& node) {
  std::optional<P> found;
  detail::preorder(node, [&](const Node<P>& n) {
    if (const auto* t = n.as_tabs(); t && !t->panels.empty()) found = t->panels.front();
    if (const auto* s = n.as_stack(); s && !s->entries.empty()) found = s->entries.front().panel;
    return found.has_value();
  });
  return found;
}

/// Appends every panel of the subtree in search order: tab-group panels and stack-entry
/// panels in their order.
template <class P>
void node_members(const Node<P>& node, std::vector<const P*>& out) {
  detail::preorder(node, [&](const Node<P>& n) {
    if (const auto* t = n.as_tabs())
      for (const P& p : t->panels) out.push_back(&p);
    if (const auto* s = n.as_stack())
      for (const auto& e : s->entries) out.push_back(&e.panel);
    return false;
  });
}

/// Puts `entry` next to `anchor` in the first group that holds it. An edge Split wraps
/// that whole group in a Ratio(0.5) split with a new one-panel tab group on the zone's
/// side; Split(Center) inserts right after the anchor; Tab inserts before `before` (at
/// the end when absent or not in the group). A tab group shows the inserted tab; a stack
/// takes the whole entry. False when no group holds the anchor.
template <class P>
bool insert_node(Node<P>& node, const StackEntry<P>& entry, const P& anchor,
                 const Placement<P>& placement) {
  Node<P>* group = nullptr;
  detail::preorder(node, [&](Node<P>& n) {
    if (detail::group_holds(n, anchor)) group = &n;
    return group != nullptr;
  });
  if (group == nullptr) return false;

  if (placement.is_edge_split()) {
    const Zone z = placement.zone;
    const SplitAxis axis =
        (z == Zone::Left || z == Zone::Right) ? SplitAxis::Horizontal : SplitAxis::Vertical;
    Node<P> old = std::move(*group);
    Node<P> fresh = Node<P>::tabs({entry.panel}, 0);
    const bool fresh_first = z == Zone::Left || z == Zone::Top;
    *group = fresh_first
                 ? Node<P>::split(axis, SplitSize::ratio(0.5f), std::move(fresh), std::move(old))
                 : Node<P>::split(axis, SplitSize::ratio(0.5f), std::move(old), std::move(fresh));
    return true;
  }

  auto position = [&](auto& list) -> std::size_t {
    if (!placement.is_tab()) return *detail::index_in(list, anchor) + 1;
    if (placement.before)
      if (auto i = detail::index_in(list, *placement.before)) return *i;
    return list.size();
  };
  if (auto* t = group->as_tabs()) {
    const std::size_t at = position(t->panels);
    t->panels.insert(t->panels.begin() + static_cast<std::ptrdiff_t>(at), entry.panel);
    t->active = at;
  } else if (auto* s = group->as_stack()) {
    const std::size_t at = position(s->entries);
    s->entries.insert(s->entries.begin() + static_cast<std::ptrdiff_t>(at), entry);
  }
  return true;
}

/// What is left after `remove_node`, and the removed panel's entry when it was found.
template <class P>
struct Removal {
  std::optional<Node<P>> rest;
  std::optional<StackEntry<P>> entry;
};

/// Removes the panel from every group of the subtree. A tab group keeps its shown panel
/// shown; when that was the removed one (or nothing was shown) the new active index is
/// the removed index clamped to the new last index (0 when empty), and the entry is
/// {panel, open, no height}; a stack gives back its entry as it was. Every empty group
/// met is dropped, also when the panel is not there, and a split left with one child is
/// replaced by it (its size is lost).
template <class P>
Removal<P> remove_node(Node<P> node, const P& panel) {
  Removal<P> out;
  detail::preorder(node, [&](Node<P>& n) {
    if (auto* t = n.as_tabs()) {
      if (auto i = detail::index_in(t->panels, panel)) {
        t->active = detail::active_after_removal(t->active, *i, t->panels.size());
        t->panels.erase(t->panels.begin() + static_cast<std::ptrdiff_t>(*i));
        out.entry = StackEntry<P>{panel, true, std::nullopt};
      }
    } else if (auto* s = n.as_stack()) {
      if (auto i = detail::index_in(s->entries, panel)) {
        out.entry = s->entries[*i];
        s->entries.erase(s->entries.begin() + static_cast<std::ptrdiff_t>(*i));
      }
    }
    return false;
  });

  // Collapse bottom-up: each slot is visited after its children.
  auto holder = std::make_unique<Node<P>>(std::move(node));
  std::vector<std::pair<std::unique_ptr<Node<P>>*, bool>> work{{&holder, false}};
  while (!work.empty()) {
    auto [slot, children_done] = work.back();
    work.pop_back();
    Node<P>* n = slot->get();
    if (n == nullptr) continue;
    auto* s = n->as_split();
    if (s != nullptr && !children_done) {
      work.emplace_back(slot, true);
      work.emplace_back(&s->second, false);
      work.emplace_back(&s->first, false);
      continue;
    }
    if (s != nullptr) {
      if (!s->first && !s->second) {
        slot->reset();
      } else if (!s->first || !s->second) {
        std::unique_ptr<Node<P>> keep = std::move(s->first ? s->first : s->second);
        *slot = std::move(keep);
      }
    } else if (const auto* t = n->as_tabs(); t && t->panels.empty()) {
      slot->reset();
    } else if (const auto* st = n->as_stack(); st && st->entries.empty()) {
      slot->reset();
    }
  }
  if (holder) out.rest = std::move(*holder);
  return out;
}

/// Makes the panel the active tab of its group, or opens its stack entry. False when
/// the subtree lacks it.
template <class P>
bool activate(Node<P>& node, const P& panel) {
  return detail::preorder(node, [&](Node<P>& n) {
    if (auto* t = n.as_tabs()) {
      if (auto i = detail::index_in(t->panels, panel)) {
        t->active = *i;
        return true;
      }
    } else if (auto* s = n.as_stack()) {
      if (auto i = detail::index_in(s->entries, panel)) {
        s->entries[*i].open = true;
        return true;
      }
    }
    return false;
  });
}

/// True when b is in the group that holds a; false when no group holds a.
template <class P>
bool in_node(const Node<P>& node, const P& a, const P& b) {
  bool result = false;
  detail::preorder(node, [&](const Node<P>& n) {
    if (!detail::group_holds(n, a)) return false;
    result = detail::group_holds(n, b);
    return true;
  });
  return result;
}

/// The panel's stack entry for changing in place; tab groups are not searched.
template <class P>
StackEntry<P>* stack_entry_mut(Node<P>& node, const P& panel) {
  StackEntry<P>* found = nullptr;
  detail::preorder(node, [&](Node<P>& n) {
    if (auto* s = n.as_stack())
      if (auto i = detail::index_in(s->entries, panel)) found = &s->entries[*i];
    return found != nullptr;
  });
  return found;
}

/// Every tab group holding exactly this one panel becomes a one-entry stack
/// {panel, open, no height}; anything else is left alone.
template <class P>
void restore_stack_kind(Node<P>& node, const P& panel) {
  detail::preorder(node, [&](Node<P>& n) {
    if (const auto* t = n.as_tabs(); t && t->panels.size() == 1 && t->panels[0] == panel)
      n = Node<P>::stack({StackEntry<P>{panel, true, std::nullopt}});
    return false;
  });
}

/// The first split (depth first) with a child that is a tab group holding exactly this
/// one panel takes `size`. False when there is none.
template <class P>
bool restore_parent_size(Node<P>& node, const P& panel, const SplitSize& size) {
  auto alone = [&](const std::unique_ptr<Node<P>>& child) {
    if (!child) return false;
    const auto* t = child->as_tabs();
    return t && t->panels.size() == 1 && t->panels[0] == panel;
  };
  return detail::preorder(node, [&](Node<P>& n) {
    auto* s = n.as_split();
    if (s == nullptr || !(alone(s->first) || alone(s->second))) return false;
    s->size = size;
    return true;
  });
}

/// Finds (pre-order) the subtree whose panels are exactly `set` and replaces it by a
/// split with `size`, the panel in a new one-panel tab group on the zone's side (first
/// child for Left and Top; Vertical for Top and Bottom, Horizontal otherwise). False
/// when no subtree matches.
template <class P>
bool restore_around_subtree(Node<P>& node, const P& panel, const std::unordered_set<P>& set,
                            Zone zone, const SplitSize& size) {
  Node<P>* target = nullptr;
  detail::preorder(node, [&](Node<P>& n) {
    std::vector<const P*> members;
    node_members(n, members);
    if (members.size() != set.size()) return false;
    for (const P* p : members)
      if (!set.contains(*p)) return false;
    target = &n;
    return true;
  });
  if (target == nullptr) return false;
  const SplitAxis axis =
      (zone == Zone::Top || zone == Zone::Bottom) ? SplitAxis::Vertical : SplitAxis::Horizontal;
  Node<P> old = std::move(*target);
  Node<P> fresh = Node<P>::tabs({panel}, 0);
  *target = (zone == Zone::Left || zone == Zone::Top)
                ? Node<P>::split(axis, size, std::move(fresh), std::move(old))
                : Node<P>::split(axis, size, std::move(old), std::move(fresh));
  return true;
}

/// The panel's saved place, or none when the subtree lacks it. In a group of several
/// panels: Tab before the next panel, anchored at the first other panel (plus the stack
/// state in a stack). A panel alone in its group takes its anchor, siblings, size and
/// side from the innermost enclosing split whose other side holds a panel.
template <class P>
std::optional<Location<P>> node_location(const Node<P>& node, const P& panel) {
  // Depth-first search keeping the chain of nodes from the root to the current one.
  std::vector<std::pair<const Node<P>*, std::size_t>> work{{&node, 0}};
  std::vector<const Node<P>*> chain;
  const Node<P>* group = nullptr;
  while (!work.empty()) {
    auto [n, depth] = work.back();
    work.pop_back();
    chain.resize(depth);
    chain.push_back(n);
    if (detail::group_holds(*n, panel)) {
      group = n;
      break;
    }
    if (const auto* s = n->as_split()) {
      if (s->second) work.push_back({s->second.get(), depth + 1});
      if (s->first) work.push_back({s->first.get(), depth + 1});
    }
  }
  if (group == nullptr) return std::nullopt;

  Location<P> loc;
  const std::vector<P> members = detail::group_panels(*group);
  const std::size_t i = *detail::index_in(members, panel);
  loc.placement =
      Placement<P>::tab(i + 1 < members.size() ? std::optional<P>(members[i + 1]) : std::nullopt);
  for (const P& p : members)
    if (!(p == panel)) {
      loc.anchor = p;
      break;
    }
  if (const auto* st = group->as_stack()) {
    const auto& e = st->entries[i];
    loc.stack = StackState{e.open, e.height};
  }
  if (loc.anchor) return loc;

  // Alone in its group: the innermost split whose other side holds a panel decides.
  for (std::size_t k = chain.size() - 1; k-- > 0;) {
    const Split<P>* s = chain[k]->as_split();
    const bool own_second = s->second.get() == chain[k + 1];
    const Node<P>* other = own_second ? s->first.get() : s->second.get();
    std::optional<P> anchor = other ? first_panel(*other) : std::nullopt;
    if (!anchor) continue;
    loc.anchor = anchor;
    const bool horizontal = s->axis == SplitAxis::Horizontal;
    loc.placement = Placement<P>::split(horizontal ? (own_second ? Zone::Right : Zone::Left)
                                                   : (own_second ? Zone::Bottom : Zone::Top));
    loc.size = s->size;
    std::vector<const P*> sib;
    node_members(*other, sib);
    for (const P* p : sib) loc.sibling.push_back(*p);
    return loc;
  }
  return loc;
}

}  // namespace loom_ui::docking::model
