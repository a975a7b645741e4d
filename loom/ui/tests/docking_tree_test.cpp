/*
 * Checks the functions that edit and search a docking tree of splits, tab groups and stacks by
 * comparing whole trees by value. Removing a panel collapses the splits around it, so its location
 * has to be read from the tree before the removal; the restore functions then use that saved side,
 * size and sibling set to rebuild the shape. Functions that report failure are also run on input
 * they must refuse, in some cases with a check that the tree is unchanged. The last tests cover
 * number limits, copying, equality and extreme depth.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <unordered_set>

#include "docking_panel.hpp"
#include "loom/ui/docking/tree.hpp"

namespace tree_test {

using namespace docktest;
using m::StackEntry;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Collects pointers into the tree first and returns panel values, so the result stays usable after
// the tree changes or goes away.
std::vector<Panel> members(const Node& n) {
  std::vector<const Panel*> out;
  m::node_members(n, out);
  return values(out);
}

TEST(RemoveNode, TabGroupKeepsOrMovesItsActiveTab) {
  // The group [a, b, c] = [canvas, tools, inspector].
  struct Case {
    // An index past the end, such as 7 in a group of three, stands for no tab being shown. After a
    // removal the index must fit the shorter group: taking out index 2 of three leaves 1 as the
    // highest valid value.
    std::size_t active;
    Panel removed;
    std::vector<Panel> left;
    std::size_t active_after;
  } cases[] = {
      {1, T, {C, I}, 1},  // the shown tab goes: the one that took its index is shown
      {1, C, {T, I}, 0},  // an earlier tab goes: tools stays shown
      {2, I, {C, T}, 1},  // the shown last tab goes: the new last is shown
      {0, I, {C, T}, 0},  // an inactive tab goes
      {7, T, {C, I}, 1},  // nothing was shown: the removed index, clamped
  };
  for (const auto& c : cases) {
    auto r = m::remove_node(tabs({C, T, I}, c.active), c.removed);
    ASSERT_TRUE(r.rest);
    EXPECT_EQ(*r.rest, tabs(c.left, c.active_after)) << "removing " << c.removed;
    // A tab group stores no open flag or height per panel, so the entry handed back is filled in
    // as open with no height.
    EXPECT_EQ(r.entry, (StackEntry<Panel>{c.removed, true, std::nullopt}));
  }
  // With its last panel gone the tree has nothing left to return, yet the caller still receives
  // the entry and can place it elsewhere.
  auto last = m::remove_node(tabs({T}), T);
  EXPECT_FALSE(last.rest);
  EXPECT_TRUE(last.entry);
}

TEST(RemoveNode, CollapsesSplitsAndDropsEveryEmptyGroup) {
  // The only panel of the root's first side: the second subtree replaces the root, with
  // its own size; the root split's size is gone.
  auto r = m::remove_node(default_tree(), T);
  ASSERT_TRUE(r.rest);
  EXPECT_EQ(*r.rest, hsplit(SplitSize::fixed_second(330), tabs({C}), tabs({I})));

  // Empty groups go even when the panel is nowhere.
  auto empty = m::remove_node(hsplit(SplitSize::ratio(0.5f), tabs({}),
                                     vsplit(SplitSize::ratio(0.3f), Node::stack({}), tabs({C}))),
                              I);
  // Dropping both empty leaves leaves each split with one side, so the inner and then the outer
  // split give way to the canvas group.
  ASSERT_TRUE(empty.rest);
  EXPECT_EQ(*empty.rest, tabs({C}));
  EXPECT_FALSE(empty.entry);

  // A stack gives its entry back whole.
  auto st = m::remove_node(Node::stack({{T, false, 120.0f}, {I, true, std::nullopt}}), T);
  EXPECT_EQ(st.entry, (StackEntry<Panel>{T, false, 120.0f}));
  EXPECT_EQ(*st.rest, Node::stack({{I, true, std::nullopt}}));
}

TEST(InsertNode, PlacesNextToTheAnchor) {
  // Closed and with a height, so the stack case shows both values being kept, while the tab cases
  // expect the panel to arrive as the active tab.
  const StackEntry<Panel> tools{T, false, 50.0f};
  struct Case {
    Node tree;
    Panel anchor;
    Placement placement;
    Node want;
  } cases[] = {
      {tabs({C, I}), C, Placement::split(Zone::Center), tabs({C, T, I}, 1)},
      {tabs({C, I}), C, Placement::tab(I), tabs({C, T, I}, 1)},
      {tabs({C, I}), C, Placement::tab(), tabs({C, I, T}, 2)},
      // A before panel of another group: appended at the end of the anchor's group.
      {hsplit(SplitSize::ratio(0.5f), tabs({C}), tabs({I})), C, Placement::tab(I),
       hsplit(SplitSize::ratio(0.5f), tabs({C, T}, 1), tabs({I}))},
      {tabs({C}), C, Placement::split(Zone::Right),
       hsplit(SplitSize::ratio(0.5f), tabs({C}), tabs({T}))},
      {tabs({C}), C, Placement::split(Zone::Top),
       vsplit(SplitSize::ratio(0.5f), tabs({T}), tabs({C}))},
      // Split(Left) on a stack wraps the whole stack; the new group gets only the panel.
      {Node::stack({{C, true, std::nullopt}}), C, Placement::split(Zone::Left),
       hsplit(SplitSize::ratio(0.5f), tabs({T}), Node::stack({{C, true, std::nullopt}}))},
      // In a stack the whole entry goes in.
      {Node::stack({{C, true, std::nullopt}}), C, Placement::tab(),
       Node::stack({{C, true, std::nullopt}, tools})},
  };
  for (auto& c : cases) {
    Node tree = c.tree;
    EXPECT_TRUE(m::insert_node(tree, tools, c.anchor, c.placement));
    // The message is evaluated only when the comparison fails, and after it, so moving the tree
    // away here cannot affect the check.
    EXPECT_EQ(tree, c.want) << text(Layout{std::move(tree), {}});
  }
  Node tree = tabs({C});
  // An anchor that is not in the tree gives false, and the tree must come out untouched.
  EXPECT_FALSE(m::insert_node(tree, tools, I, Placement::tab()));
  EXPECT_EQ(tree, tabs({C}));
}

TEST(NodeLocation, SavesThePlaceOfAPanel) {
  // The group outlives the removal of one tab, so the place is described by the next tab and an
  // anchor in the group; no split size or siblings are needed.
  Location shared = *m::node_location(tabs({T, C, I}), C);
  EXPECT_EQ(shared.placement, Placement::tab(I));
  EXPECT_EQ(shared.anchor, T);
  EXPECT_FALSE(shared.size);
  EXPECT_TRUE(shared.sibling.empty());

  Location last = *m::node_location(tabs({T, C}), C);
  EXPECT_EQ(last.placement, Placement::tab());
  EXPECT_EQ(last.anchor, T);

  Node v = vsplit(SplitSize::ratio(0.25f), hsplit(SplitSize::ratio(0.5f), tabs({T}), tabs({I})),
                  Node::stack({{C, false, 90.0f}}));
  // This panel is alone in its leaf, so removing it would also remove the parent split. The
  // location therefore keeps the side, that split's 0.25, the panels of the other side in
  // depth-first order, and the stack entry's own state.
  Location bottom = *m::node_location(v, C);
  EXPECT_EQ(bottom.placement, Placement::split(Zone::Bottom));
  EXPECT_EQ(bottom.anchor, T);
  EXPECT_EQ(bottom.size, SplitSize::ratio(0.25f));
  EXPECT_EQ(bottom.sibling, (std::vector<Panel>{T, I}));
  EXPECT_EQ(bottom.stack, (m::StackState{false, 90.0f}));

  // A panel that is absent has no location at all, while the sole panel of a tree has one without
  // an anchor. Callers must tell these two apart.
  EXPECT_FALSE(m::node_location(tabs({T}), C));
  Location alone = *m::node_location(tabs({T}), T);
  EXPECT_FALSE(alone.anchor);
}

TEST(NodeLocation, ThreePanelTreeRoundTripsThroughRemoveAndRestore) {
  const Node start = default_tree();

  Location inspector = *m::node_location(start, I);
  EXPECT_EQ(inspector.placement, Placement::split(Zone::Right));
  EXPECT_EQ(inspector.anchor, C);
  EXPECT_EQ(inspector.size, SplitSize::fixed_second(330));
  EXPECT_EQ(inspector.sibling, (std::vector<Panel>{C}));
  auto removed = m::remove_node(start, I);
  EXPECT_EQ(*removed.rest, hsplit(SplitSize::fixed_first(272), tabs({T}), tabs({C})));
  Node rebuilt = std::move(*removed.rest);
  // The sibling set {C} picks the canvas group and not the root, which also holds tools. Only that
  // group is wrapped, so the 330 split returns inside the 272 split.
  EXPECT_TRUE(m::restore_around_subtree(rebuilt, I, {C}, Zone::Right, *inspector.size));
  EXPECT_EQ(rebuilt, start);

  Location tools = *m::node_location(start, T);
  EXPECT_EQ(tools.placement, Placement::split(Zone::Left));
  EXPECT_EQ(tools.anchor, C);
  EXPECT_EQ(tools.size, SplitSize::fixed_first(272));
  EXPECT_EQ(tools.sibling, (std::vector<Panel>{C, I}));
  Node rest = std::move(*m::remove_node(start, T).rest);
  // Here {C, I} matches the whole remaining tree, so the new split becomes the root.
  EXPECT_TRUE(m::restore_around_subtree(rest, T, {C, I}, Zone::Left, *tools.size));
  EXPECT_EQ(rest, start);

  // A sibling set that matches no subtree changes nothing.
  Node other = hsplit(SplitSize::ratio(0.5f), tabs({T}), tabs({C}));
  const Node before = other;
  // The subtrees hold {T}, {C} and {T, C}. Sharing one panel with the wanted set is not enough;
  // the sets must be equal.
  EXPECT_FALSE(m::restore_around_subtree(other, I, {C, I}, Zone::Right, SplitSize::ratio(0.5f)));
  EXPECT_EQ(other, before);
}

TEST(TreeSearches, FollowDepthFirstOrder) {
  Node tree =
      hsplit(SplitSize::ratio(0.5f), tabs({T, I}, 1), Node::stack({{C, false, std::nullopt}}));
  EXPECT_EQ(m::first_panel(tree), T);  // the first tab, not the active one
  EXPECT_EQ(members(tree), (std::vector<Panel>{T, I, C}));
  EXPECT_FALSE(m::first_panel(hsplit(SplitSize::ratio(0.5f), tabs({}), tabs({}))));

  EXPECT_TRUE(m::in_node(tree, T, I));
  EXPECT_FALSE(m::in_node(tree, T, C));

  EXPECT_EQ(m::stack_entry_mut(tree, T), nullptr);  // tab groups yield no entries
  ASSERT_NE(m::stack_entry_mut(tree, C), nullptr);
  // Activating means opening the entry in a stack, but selecting the index in a tab group, which
  // below goes from 1 to 0.
  EXPECT_TRUE(m::activate(tree, C));
  EXPECT_TRUE(m::stack_entry_mut(tree, C)->open);
  EXPECT_TRUE(m::activate(tree, T));
  EXPECT_EQ(tree.as_split()->first->as_tabs()->active, 0u);

  Node restored = hsplit(SplitSize::ratio(0.5f), tabs({T}), tabs({C, I}));
  m::restore_stack_kind(restored, T);
  m::restore_stack_kind(restored, C);  // shares its group: unchanged
  EXPECT_EQ(restored,
            hsplit(SplitSize::ratio(0.5f), Node::stack({{T, true, std::nullopt}}), tabs({C, I})));

  Node sized = hsplit(SplitSize::ratio(0.5f), tabs({C, I}),
                      hsplit(SplitSize::ratio(0.5f), tabs({C}), tabs({T})));
  // Only the split directly above the panel's group takes the size; the outer one keeps 0.5.
  EXPECT_TRUE(m::restore_parent_size(sized, T, SplitSize::fixed_second(99)));
  EXPECT_EQ(sized.as_split()->size, SplitSize::ratio(0.5f));
  EXPECT_EQ(sized.as_split()->second->as_split()->size, SplitSize::fixed_second(99));
  // The inspector shares its group with another panel, so the split above is not its own to
  // resize, and the call reports false.
  EXPECT_FALSE(m::restore_parent_size(sized, I, SplitSize::fixed_second(99)));
}

TEST(Validity, RectsSizesAndHeights) {
  EXPECT_TRUE(m::valid_rect({0, 0, 1, 1}));
  // The limit of one million is itself allowed; 1000001, which a float holds exactly, is refused
  // below.
  EXPECT_TRUE(m::valid_rect({-1e6f, 1e6f, 1e6f, 1}));
  for (m::FloatRect r :
       {m::FloatRect{0, 0, 0, 10}, m::FloatRect{0, 0, 10, -1}, m::FloatRect{1000001, 0, 10, 10},
        m::FloatRect{kNaN, 0, 10, 10}, m::FloatRect{0, kInf, 10, 10}})
    EXPECT_FALSE(m::valid_rect(r));

  EXPECT_TRUE(m::valid_size(SplitSize::ratio(1.0f)));
  EXPECT_TRUE(m::valid_size(SplitSize::fixed_first(0)));
  EXPECT_TRUE(m::valid_size(SplitSize::ratio(-0.0f)));
  EXPECT_TRUE(m::valid_size(SplitSize::fixed_first(1.5f)));
  // NaN is neither below 0 nor above 1, so a check that only rejects values outside the range
  // would let it through.
  for (SplitSize s :
       {SplitSize::ratio(1.01f), SplitSize::ratio(kNaN), SplitSize::fixed_second(kInf),
        SplitSize::fixed_first(-0.5f), SplitSize::fixed_first(1.1e6f)})
    EXPECT_FALSE(m::valid_size(s));

  EXPECT_TRUE(m::valid_height(std::nullopt));
  EXPECT_TRUE(m::valid_height(-0.0f));
  EXPECT_FALSE(m::valid_height(-1.0f));
  EXPECT_FALSE(m::valid_height(kNaN));
  EXPECT_FALSE(m::valid_height(2e6f));
}

TEST(NodeValue, CopiesAreDeepAndNaNNeverEqual) {
  Node a = default_tree();
  Node b = a;
  // Reaches the canvas group through the inner split. Had the copy shared child nodes, this push
  // would also show up in the first tree.
  b.as_split()->second->as_split()->first->as_tabs()->panels.push_back(T);
  EXPECT_NE(a, b);
  EXPECT_EQ(a, default_tree());

  Node nan = hsplit(SplitSize::ratio(kNaN), tabs({C}), tabs({T}));
  // Comparing a tree with itself must still look at the numbers: a shortcut on equal addresses
  // would call these equal.
  EXPECT_NE(nan, nan);
  Node h = Node::stack({{C, true, kNaN}});
  EXPECT_NE(h, Node(h));
}

TEST(NodeValue, AVeryDeepTreeIsCopiedComparedAndDroppedWithoutRecursion) {
  Node deep = tabs({C});
  // Each turn moves the tree under a new root, so building stays linear; copying it every time
  // would be quadratic.
  for (int i = 0; i < 100000; ++i) deep = hsplit(SplitSize::ratio(0.5f), std::move(deep), tabs({}));
  Node copy = deep;
  EXPECT_EQ(copy, deep);
  Layout l;
  l.root = std::move(copy);
  // Validation has to refuse such depth with an error, and must not overflow the call stack while
  // finding it.
  EXPECT_EQ(l.validate().error(), DockError::LimitExceeded);
  EXPECT_EQ(m::first_panel(deep), C);
  // The canvas is the only panel under 100000 splits, so all of them collapse and no tree is left.
  auto r = m::remove_node(std::move(deep), C);
  EXPECT_FALSE(r.rest);
}

}  // namespace tree_test
