/*
 * Holds a dock arrangement as one copyable value, and changes it by working on a copy that
 * replaces the original after passing validation. An action enters through the permission test, is
 * dispatched by variant type to an `inner` overload, and there becomes a removal, an insertion or
 * a field update. Restoring a hidden panel takes a similar path but starts from a saved location
 * and reuses the open-at-anchor action. The tree and the floating windows share one set of panel
 * identifiers, so a panel has one place in the whole layout. The in-place steps rely on their
 * callers having validated first and on the copy being thrown away when they fail.
 */
#pragma once
// The whole dock arrangement and its operations: applying an action (all or nothing
// with `apply_with_permissions`), taking a panel out, putting it next to an anchor,
// restoring a hidden panel at its saved place, and the validation every stored or
// changed layout must pass. Failures are DockError values; nothing throws on bad input.

#include <concepts>
#include <expected>
#include <optional>
#include <type_traits>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include "loom/ui/docking/model.hpp"
#include "loom/ui/docking/tree.hpp"

namespace loom_ui::docking::model {

using DockResult = std::expected<void, DockError>;

// Both fields are public, so a caller can build an arrangement that breaks the rules; `validate`
// is what establishes them. The in-place operations assume a valid layout, where a panel occurs
// once and a first match is therefore the sole match.
template <class P>
class Layout {
 public:
  std::optional<Node<P>> root;        // absent when nothing is docked
  std::vector<Floating<P>> floating;  // in the order the windows were created

  // Window order counts: two layouts with the same windows created in a different order compare
  // unequal.
  friend bool operator==(const Layout&, const Layout&) = default;

  /// Checks the limits and invariants; the first failure found is returned.
  DockResult validate() const {
    if (floating.size() > kMaxListItems) return std::unexpected(DockError::LimitExceeded);
    // One set serves the tree and the windows, so a panel docked in the tree and also listed in a
    // window is a duplicate.
    std::unordered_set<P> seen;
    auto add = [&](const P& p) -> DockResult {
      // The limit is tested before the duplicate: once 4096 panels are seen, a further one gives
      // LimitExceeded even if it repeats an earlier one.
      if (seen.size() >= kMaxPanels) return std::unexpected(DockError::LimitExceeded);
      if (seen.contains(p)) return std::unexpected(DockError::DuplicatePanel);
      seen.insert(p);
      return {};
    };
    if (root) {
      // An explicit work list replaces recursion, so an overly deep tree is refused without using
      // up the call stack. The root counts as depth 1, so a node at depth 64 passes and its child
      // at 65 fails.
      std::vector<std::pair<const Node<P>*, std::size_t>> work{{&*root, 1}};
      std::size_t count = 0;
      while (!work.empty()) {
        auto [n, depth] = work.back();
        work.pop_back();
        if (n == nullptr) continue;
        ++count;
        if (depth > kMaxDepth || count > kMaxNodes)
          return std::unexpected(DockError::LimitExceeded);
        if (const auto* s = n->as_split()) {
          if (!valid_size(s->size)) return std::unexpected(DockError::InvalidGeometry);
          // The second child is pushed first so that the first is popped next. This left-to-right
          // order decides which of several failures is reported.
          work.push_back({s->second.get(), depth + 1});
          work.push_back({s->first.get(), depth + 1});
        } else if (const auto* t = n->as_tabs()) {
          if (t->panels.size() > kMaxListItems) return std::unexpected(DockError::LimitExceeded);
          // An empty tab group is accepted with `active` 0 only; a group of three panels accepts 0
          // to 2.
          if (t->panels.empty() ? t->active != 0 : t->active >= t->panels.size())
            return std::unexpected(DockError::TabOutOfBounds);
          for (const P& p : t->panels)
            if (auto r = add(p); !r) return r;
        } else if (const auto* st = n->as_stack()) {
          if (st->entries.size() > kMaxListItems) return std::unexpected(DockError::LimitExceeded);
          // All heights are tested before a panel of this stack is added, so a bad height is
          // reported ahead of a duplicate in the same stack.
          for (const auto& e : st->entries)
            if (!valid_height(e.height)) return std::unexpected(DockError::InvalidGeometry);
          for (const auto& e : st->entries)
            if (auto r = add(e.panel); !r) return r;
        }
      }
    }
    for (const auto& w : floating) {
      // A window without panels is refused as InvalidGeometry, whereas an empty tab group in the
      // tree is allowed.
      if (!valid_rect(w.rect) || w.panels.empty())
        return std::unexpected(DockError::InvalidGeometry);
      if (w.panels.size() > kMaxListItems) return std::unexpected(DockError::LimitExceeded);
      if (w.active >= w.panels.size()) return std::unexpected(DockError::TabOutOfBounds);
      for (const P& p : w.panels)
        if (auto r = add(p); !r) return r;
    }
    return {};
  }

  /// Every panel: the tree depth first, then the floating windows in order. The walk
  /// visits at most 8192 nodes and 4096 windows and lists at most 4096 panels.
  std::vector<const P*> panels() const {
    // The pointers refer into this layout, so they must not be kept across a change to it.
    std::vector<const P*> out;
    auto push = [&](const P& p) {
      // A false result ends the whole walk, not just the current group, which bounds the list even
      // for a layout that was never validated.
      if (out.size() >= kMaxPanels) return false;
      out.push_back(&p);
      return true;
    };
    if (root) {
      std::vector<const Node<P>*> work{&*root};
      std::size_t visited = 0;
      while (!work.empty() && visited < kMaxNodes) {
        const Node<P>* n = work.back();
        work.pop_back();
        if (n == nullptr) continue;
        ++visited;
        if (const auto* s = n->as_split()) {
          work.push_back(s->second.get());
          work.push_back(s->first.get());
        } else if (const auto* t = n->as_tabs()) {
          for (const P& p : t->panels)
            if (!push(p)) return out;
        } else if (const auto* st = n->as_stack()) {
          for (const auto& e : st->entries)
            if (!push(e.panel)) return out;
        }
      }
    }
    std::size_t windows = 0;
    for (const auto& w : floating) {
      if (++windows > kMaxListItems) break;
      for (const P& p : w.panels)
        if (!push(p)) return out;
    }
    return out;
  }

  /// Whether both panels share one tree tab group or stack, or one floating window.
  bool same_group(const P& a, const P& b) const {
    if (root && in_node(*root, a, b)) return true;
    for (const auto& w : floating)
      if (detail::index_in(w.panels, a) && detail::index_in(w.panels, b)) return true;
    return false;
  }

  /// Removes the panel from wherever it is and returns its entry: the tree first (empty
  /// groups and one-child splits collapse), else the first floating window that holds
  /// it (empty windows are then dropped).
  std::optional<StackEntry<P>> take(const P& panel) {
    // `panel` must not refer to an element stored in this layout, because it is read again after
    // the erase below. The action handlers pass their own copy.
    if (root) {
      Removal<P> r = remove_node(std::move(*root), panel);
      // The tree was moved into `remove_node`, so what remains is put back before the entry is
      // tested, whether or not the panel was found.
      root = std::move(r.rest);
      if (r.entry) return r.entry;
    }
    std::optional<StackEntry<P>> entry;
    for (auto& w : floating) {
      if (auto i = detail::index_in(w.panels, panel)) {
        // The new active index is computed before the erase because it needs the old index and the
        // old panel count.
        w.active = detail::active_after_removal(w.active, *i, w.panels.size());
        w.panels.erase(w.panels.begin() + static_cast<std::ptrdiff_t>(*i));
        // Windows keep no stack state, so a panel taken from one comes back open and without a
        // height.
        entry = StackEntry<P>{panel, true, std::nullopt};
        break;
      }
    }
    // Empty windows are dropped after the loop, since erasing from `floating` inside it would
    // invalidate the iteration.
    std::erase_if(floating, [](const Floating<P>& w) { return w.panels.empty(); });
    return entry;
  }

  /// Puts the entry's panel next to the anchor: a floating window holding the anchor
  /// first (it takes only tabs and Split(Center)), else the tree.
  DockResult insert(const StackEntry<P>& entry, const P& anchor, const Placement<P>& placement) {
    for (auto& w : floating) {
      auto a = detail::index_in(w.panels, anchor);
      if (!a) continue;
      // A window holds one flat list of tabs and has no splits, so it cannot place a panel beside
      // the group.
      if (placement.is_edge_split()) return std::unexpected(DockError::UnsupportedPlacement);
      // With tabs A, B, C and anchor A, Split(Center) gives index 1 (A, X, B, C), a tab before C
      // gives 2 (A, B, X, C), and a tab with no `before`, or one not in this window, gives 3. The
      // inserted panel becomes active.
      std::size_t at = w.panels.size();
      if (!placement.is_tab()) {
        at = *a + 1;
      } else if (placement.before) {
        if (auto b = detail::index_in(w.panels, *placement.before)) at = *b;
      }
      // Only the panel is stored; the entry's open flag and height are lost on entering a window.
      w.panels.insert(w.panels.begin() + static_cast<std::ptrdiff_t>(at), entry.panel);
      w.active = at;
      return {};
    }
    if (!root) return std::unexpected(DockError::MissingDestination);
    if (!insert_node(*root, entry, anchor, placement))
      return std::unexpected(DockError::MissingDestination);
    return {};
  }

  /// Carries out one action in place, without permission test or final validation. It
  /// may leave the layout half changed on failure: apply it to a copy.
  DockResult apply_inner(Action<P> action) {
    // Overload resolution picks the handler, so a new action type needs its own `inner` overload
    // to compile.
    return std::visit([this](auto&& a) { return inner(std::move(a)); }, std::move(action));
  }

  /// Validates, tests the permissions of the panels the action names, applies it to a
  /// copy, validates the copy and only then replaces the layout with it.
  template <class F>
  requires std::is_invocable_r_v<Permissions, F&, const P&> DockResult
  apply_with_permissions(Action<P> action, F&& permissions) {
    if (auto r = validate(); !r) return r;
    // The callable may be asked more than once about a panel, as for Float below, so its answers
    // should not change between calls.
    auto allowed = [&](const P& p) { return Permissions(permissions(p)); };
    // Split(Center) joins the anchor's group just as a tab does, so it also needs the anchor's
    // consent.
    auto joins_group = [](const Placement<P>& pl) { return !pl.is_edge_split(); };
    bool ok = std::visit(
        [&](const auto& a) -> bool {
          using A = std::decay_t<decltype(a)>;
          if constexpr (std::is_same_v<A, Move<P>> || std::is_same_v<A, OpenAt<P>>) {
            // OpenAt needs `can_move` even when the panel is not yet in the layout.
            if (!allowed(a.panel).can_move) return false;
            return !joins_group(a.placement) || allowed(a.anchor).accepts_tabs;
          } else if constexpr (std::is_same_v<A, Float<P>>) {
            return allowed(a.panel).can_float && allowed(a.panel).can_move;
          } else if constexpr (std::is_same_v<A, Close<P>>) {
            return allowed(a.panel).can_close;
          } else if constexpr (std::is_same_v<A, Open<P>>) {
            // Only the anchor's flag is asked, even if the panel is already present and would
            // merely be activated.
            return !a.anchor || allowed(*a.anchor).accepts_tabs;
          } else if constexpr (std::is_same_v<A, MoveFloating<P>>) {
            return allowed(a.panel).can_move;
          } else {
            // Activating, resizing a split and changing a stack entry need no permission.
            return true;
          }
        },
        action);
    if (!ok) return std::unexpected(DockError::NotAllowed);
    Layout copy = *this;
    if (auto r = copy.apply_inner(std::move(action)); !r) return r;
    // An action can succeed and still break a limit: opening a new panel in a layout of 4096 is
    // caught here as LimitExceeded, and the original stays untouched.
    if (auto r = copy.validate(); !r) return r;
    *this = std::move(copy);
    return {};
  }

  /// `apply_with_permissions` with every flag granted.
  DockResult apply(Action<P> action) {
    return apply_with_permissions(std::move(action), [](const P&) { return Permissions{}; });
  }

  /// Puts a hidden panel back at its saved place; the layout changes only on success.
  DockResult restore(const P& panel, const Location<P>& location) {
    if (auto r = validate(); !r) return r;
    // The panel must be absent; otherwise the OpenAt used further down would turn into a move of
    // the existing one.
    if (contains(panel)) return std::unexpected(DockError::DuplicatePanel);
    if (location.size && !valid_size(*location.size))
      return std::unexpected(DockError::InvalidGeometry);
    if (location.stack && !valid_height(location.stack->height))
      return std::unexpected(DockError::InvalidGeometry);

    Layout copy = *this;
    if (auto r = copy.restore_into(panel, location); !r) return r;
    if (location.stack && copy.root) {
      // The stack kind is restored before the entry is looked up. If the lookup finds none, the
      // saved open flag and height are dropped and the restore still succeeds.
      restore_stack_kind(*copy.root, panel);
      if (StackEntry<P>* e = stack_entry_mut(*copy.root, panel)) {
        e->open = location.stack->open;
        e->height = location.stack->height;
      }
    }
    if (auto r = copy.validate(); !r) return r;
    *this = std::move(copy);
    return {};
  }

 private:
  // Builds the full panel list for each call, so the cost grows with the layout; it sees only what
  // the bounds of `panels` let through.
  bool contains(const P& panel) const {
    for (const P* p : panels())
      if (*p == panel) return true;
    return false;
  }

  static StackEntry<P> new_entry(const P& panel) { return {panel, true, std::nullopt}; }

  const Floating<P>* window_holding(const P& p) const {
    for (const auto& w : floating)
      if (detail::index_in(w.panels, p)) return &w;
    return nullptr;
  }
  // The pointer is good only until `floating` is changed.
  Floating<P>* window_holding(const P& p) {
    for (auto& w : floating)
      if (detail::index_in(w.panels, p)) return &w;
    return nullptr;
  }

  // A saved rectangle selects the floating case; without one, a missing anchor means the panel was
  // the whole tree, and otherwise it returns beside its anchor. It works in place, so `restore`
  // calls it on a copy.
  DockResult restore_into(const P& panel, const Location<P>& location) {
    if (location.floating) {
      if (!valid_rect(*location.floating)) return std::unexpected(DockError::InvalidGeometry);
      if (!location.anchor) {
        floating.push_back(Floating<P>{{panel}, 0, *location.floating});
        return {};
      }
      // Without this test OpenAt would also accept an anchor that now sits in the tree. The
      // existing window keeps its current rectangle; the saved one is not applied.
      if (window_holding(*location.anchor) == nullptr)
        return std::unexpected(DockError::MissingDestination);
      return apply_inner(OpenAt<P>{panel, *location.anchor, location.placement});
    }
    if (!location.anchor) {
      if (root) return std::unexpected(DockError::MissingDestination);
      root = Node<P>::tabs({panel}, 0);
      return {};
    }
    const P& anchor = *location.anchor;
    if (!contains(anchor)) return std::unexpected(DockError::MissingDestination);
    if (location.placement.is_edge_split() && !location.sibling.empty()) {
      if (location.sibling.size() > kMaxListItems) return std::unexpected(DockError::LimitExceeded);
      // The set exposes repeats: a sibling list A, B, A yields two distinct panels against a
      // length of three and is refused. The anchor must be one of the siblings.
      std::unordered_set<P> set(location.sibling.begin(), location.sibling.end());
      if (set.size() != location.sibling.size() || !set.contains(anchor))
        return std::unexpected(DockError::UnsupportedPlacement);
      // Without a saved size the two sides share the space by a ratio of 0.5.
      if (!root || !restore_around_subtree(*root, panel, set, location.placement.zone,
                                           location.size.value_or(SplitSize::ratio(0.5f))))
        return std::unexpected(DockError::MissingDestination);
      return {};
    }
    if (auto r = apply_inner(OpenAt<P>{panel, anchor, location.placement}); !r) return r;
    // The size is applied after the insertion, because the panel has no parent in the tree before
    // that.
    if (location.size && root) restore_parent_size(*root, panel, *location.size);
    return {};
  }

  // The anchor and `before` are checked while the panel is still in place, so a bad destination is
  // reported ahead of a missing source.
  DockResult inner(Move<P> a) {
    if (a.panel == a.anchor) return std::unexpected(DockError::UnsupportedPlacement);
    if (!contains(a.anchor)) return std::unexpected(DockError::MissingDestination);
    if (a.placement.is_tab() && a.placement.before) {
      const P& x = *a.placement.before;
      // Placing a panel before itself changes nothing within its own group and succeeds, without
      // even activating it; with an anchor in another group it has no meaning and is refused.
      if (x == a.panel) {
        if (same_group(a.panel, a.anchor)) return {};
        return std::unexpected(DockError::UnsupportedPlacement);
      }
      if (!same_group(x, a.anchor)) return std::unexpected(DockError::MissingDestination);
    }
    std::optional<StackEntry<P>> entry = take(a.panel);
    if (!entry) return std::unexpected(DockError::MissingSource);
    // Positions are found after the removal: moving A before C in a window A, B, C first leaves B,
    // C, then inserts at 1 to give B, A, C. In the tree the entry carries its open flag and height
    // along.
    return insert(*entry, a.anchor, a.placement);
  }

  DockResult inner(Float<P> a) {
    if (!valid_rect(a.rect)) return std::unexpected(DockError::InvalidGeometry);
    if (!take(a.panel)) return std::unexpected(DockError::MissingSource);
    // The panel gets a new window at the end of the list, even if it was alone in one: windows A
    // and B become B and A after floating A.
    floating.push_back(Floating<P>{{a.panel}, 0, a.rect});
    return {};
  }

  DockResult inner(Close<P> a) {
    if (!take(a.panel)) return std::unexpected(DockError::MissingSource);
    return {};
  }

  DockResult inner(Activate<P> a) {
    if (root && activate(*root, a.panel)) return {};
    if (Floating<P>* w = window_holding(a.panel)) {
      // The lookup cannot be empty here, since `window_holding` found the window by the same
      // search.
      w->active = *detail::index_in(w->panels, a.panel);
      return {};
    }
    return std::unexpected(DockError::MissingSource);
  }

  DockResult inner(Open<P> a) {
    // A panel already present is activated where it is, and the anchor is ignored.
    if (contains(a.panel)) return inner(Activate<P>{a.panel});
    if (a.anchor) {
      if (Floating<P>* w = window_holding(*a.anchor)) {
        w->panels.push_back(a.panel);
        w->active = w->panels.size() - 1;
        return {};
      }
      if (!root || !insert_node(*root, new_entry(a.panel), *a.anchor, Placement<P>::tab()))
        return std::unexpected(DockError::MissingDestination);
      return {};
    }
    // Without an anchor a panel can only start an empty tree; once something is docked the caller
    // must name a neighbour.
    if (root) return std::unexpected(DockError::MissingDestination);
    root = Node<P>::tabs({a.panel}, 0);
    return {};
  }

  DockResult inner(OpenAt<P> a) {
    // A panel already present is moved instead, so it never occurs twice and keeps its stack state
    // where the move allows it.
    if (contains(a.panel)) return inner(Move<P>{a.panel, a.anchor, a.placement});
    if (a.placement.is_tab() && a.placement.before) {
      const P& x = *a.placement.before;
      // `before` must share the anchor's group, in the tree or in a window. `insert` would
      // otherwise fall back to the end of a window's tabs instead of refusing.
      if (!root || !in_node(*root, x, a.anchor)) {
        const Floating<P>* w = window_holding(x);
        if (w == nullptr || !detail::index_in(w->panels, a.anchor))
          return std::unexpected(DockError::MissingDestination);
      }
    }
    return insert(new_entry(a.panel), a.anchor, a.placement);
  }

  DockResult inner(MoveFloating<P> a) {
    if (!valid_rect(a.rect)) return std::unexpected(DockError::InvalidGeometry);
    // Any tab of the window identifies it, and the whole window moves.
    Floating<P>* w = window_holding(a.panel);
    if (w == nullptr) return std::unexpected(DockError::MissingSource);
    w->rect = a.rect;
    return {};
  }

  DockResult inner(ResizeSplit a) {
    if (a.path.size() > kMaxPathSteps) return std::unexpected(DockError::LimitExceeded);
    if (!valid_size(a.size)) return std::unexpected(DockError::InvalidGeometry);
    if (!root) return std::unexpected(DockError::MissingDestination);
    Node<P>* n = &*root;
    // An empty path means the root. The path true, false goes to the root's second child, then to
    // that node's first child, which must itself be a split.
    for (bool second : a.path) {
      Split<P>* s = n->as_split();
      if (s == nullptr) return std::unexpected(DockError::MissingDestination);
      n = second ? s->second.get() : s->first.get();
      if (n == nullptr) return std::unexpected(DockError::MissingDestination);
    }
    Split<P>* s = n->as_split();
    if (s == nullptr) return std::unexpected(DockError::MissingDestination);
    s->size = a.size;
    return {};
  }

  DockResult inner(SetStackOpen<P> a) {
    if (!root) return std::unexpected(DockError::MissingSource);
    // Only tree stacks have entries to change, so a panel in a floating window is reported as
    // MissingSource.
    StackEntry<P>* e = stack_entry_mut(*root, a.panel);
    if (e == nullptr) return std::unexpected(DockError::MissingSource);
    e->open = a.open;
    return {};
  }

  DockResult inner(ResizeStack<P> a) {
    if (!valid_height(a.height)) return std::unexpected(DockError::InvalidGeometry);
    if (!root) return std::unexpected(DockError::MissingSource);
    StackEntry<P>* e = stack_entry_mut(*root, a.panel);
    if (e == nullptr) return std::unexpected(DockError::MissingSource);
    e->height = a.height;
    return {};
  }
};

}  // namespace loom_ui::docking::model
