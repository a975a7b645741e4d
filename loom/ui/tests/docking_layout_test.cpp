/*
 * Applies docking actions to small hand-built layouts and compares the outcome and the resulting
 * tree with literal expectations. Most actions are table rows: run() copies a row's start layout,
 * applies the action with or without permissions, and checks the result text, then either the
 * unchanged start or the expected layout. The later tests call validate(), the queries and
 * restore() directly. Nothing is drawn and no state is shared between tests, so they can run in
 * any order. Expected trees come from the same builders as the start ones, so a tree that
 * collapses wrongly shows up as an inequality.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "docking_panel.hpp"

namespace layout_test {

using namespace docktest;

// NaN makes every ordered comparison false, so a range check that only rejects values that are too
// small or too large would let it through. The "float NaN" row demands a refusal.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Leaves `floating` empty, so an expected layout built here also demands that no floating window
// is left over.
Layout with_root(Node n) {
  Layout l;
  l.root = std::move(n);
  return l;
}

// canvas | tools docked, inspector floating on its own.
Layout floating_inspector() {
  // Each half of the split holds one panel, so taking C or T out must make the split collapse to
  // the other half.
  Layout l = with_root(hsplit(SplitSize::ratio(0.5f), tabs({C}), tabs({T})));
  l.floating.push_back({{I}, 0, {10, 10, 200, 100}});
  return l;
}

// Folds success and failure into one string, so a row needs a single expected value and a mismatch
// prints a readable message. The error is read only when there is one.
std::string outcome(const m::DockResult& r) {
  return r ? std::string("ok") : m::to_string(r.error());
}

// Rows are brace-initialised in field order, so a new field belongs at the end with a default, or
// the existing rows would shift.
struct Row {
  const char* name;
  Layout start;
  Action action;
  std::string result;            // "ok" or the error's message
  // When this is empty, run() skips the comparison after a success. Closing the last panel
  // therefore expects `Layout{}`, a real empty layout, and not `{}`, which would check nothing.
  std::optional<Layout> after;   // the layout after success; failures must leave `start`
  bool app_permissions = false;  // canvas locked, the others free
};

// These must equal the to_string() texts character for character; rewording a message means
// changing it here too.
const std::string kUnsupported = "docking destination does not support this placement";
const std::string kMissingDest = "docking destination is no longer present";
const std::string kMissingSource = "source panel is not present in the docking layout";
const std::string kGeometry = "docking geometry is not finite and bounded";
const std::string kLimit = "docking layout exceeds its size or depth limit";
const std::string kDuplicate = "panel occurs in more than one docking location";
const std::string kNotAllowed = "this panel does not allow the requested docking operation";

// Each row gets its own copy of the layout and EXPECT does not return, so one failing row neither
// disturbs nor hides the rows after it.
void run(const std::vector<Row>& rows) {
  for (const Row& row : rows) {
    Layout l = row.start;
    // Only the permissions variant takes the callback. Plain apply() has nobody to ask, which the
    // last row of the locked-canvas test relies on.
    auto r = row.app_permissions ? l.apply_with_permissions(row.action, app_permissions)
                                 : l.apply(row.action);
    EXPECT_EQ(outcome(r), row.result) << row.name;
    if (!r) {
      // Checked for each refusal, also an unexpected one: an action either happens completely or
      // leaves the layout as it was.
      EXPECT_EQ(l, row.start) << row.name << ": a refusal changed the layout";
    } else if (row.after) {
      // The JSON text comes first because its mismatch is readable; the typed comparison after it
      // decides.
      EXPECT_EQ(text(l), text(*row.after)) << row.name;
      EXPECT_EQ(l, *row.after) << row.name;
    }
  }
}

// A Move names the panel, then the anchor whose group it goes to, then the placement. `tab(x)`
// inserts before x, and x has to be in the anchor's group, otherwise the destination counts as
// gone. Moving a panel onto itself is refused, except within its own group before itself, which
// succeeds and changes nothing.
TEST(LayoutActions, MoveFloatCloseAndActivate) {
  const Layout three = with_root(tabs({C, T, I}, 1));
  run({
      {"move onto itself",
       default_layout(),
       m::Move<Panel>{T, T, Placement::tab()},
       kUnsupported,
       {}},
      {"move before itself in its own group", three, m::Move<Panel>{T, C, Placement::tab(T)}, "ok",
       three},
      {"move before itself elsewhere",
       default_layout(),
       m::Move<Panel>{T, C, Placement::tab(T)},
       kUnsupported,
       {}},
      {"before outside the anchor's group",
       default_layout(),
       m::Move<Panel>{T, C, Placement::tab(I)},
       kMissingDest,
       {}},
      {"move to a gone anchor",
       with_root(hsplit(SplitSize::ratio(0.5f), tabs({C}), tabs({T}))),
       m::Move<Panel>{T, I, Placement::tab()},
       kMissingDest,
       {}},
      {"move a panel that is not there",
       with_root(tabs({C})),
       m::Move<Panel>{T, C, Placement::tab()},
       kMissingSource,
       {}},
      {"move into a group", default_layout(), m::Move<Panel>{T, C, Placement::tab()}, "ok",
       with_root(hsplit(SplitSize::fixed_second(330), tabs({C, T}, 1), tabs({I})))},
      {"close the active tab of three", three, m::Close<Panel>{T}, "ok",
       with_root(tabs({C, I}, 1))},
      {"close the active last tab", with_root(tabs({C, T, I}, 2)), m::Close<Panel>{I}, "ok",
       with_root(tabs({C, T}, 1))},
      {"close an inactive tab", three, m::Close<Panel>{C}, "ok", with_root(tabs({T, I}, 0))},
      {"close one side of a split", default_layout(), m::Close<Panel>{T}, "ok",
       with_root(hsplit(SplitSize::fixed_second(330), tabs({C}), tabs({I})))},
      {"close the last panel", with_root(tabs({T})), m::Close<Panel>{T}, "ok", Layout{}},
      {"close an absent panel", with_root(tabs({T})), m::Close<Panel>{I}, kMissingSource, {}},
      {"float zero width", default_layout(), m::Float<Panel>{T, {0, 0, 0, 10}}, kGeometry, {}},
      {"float NaN", default_layout(), m::Float<Panel>{T, {kNaN, 0, 10, 10}}, kGeometry, {}},
      {"float at 2e6", default_layout(), m::Float<Panel>{T, {2e6f, 0, 10, 10}}, kGeometry, {}},
      {"float",
       with_root(hsplit(SplitSize::ratio(0.5f), tabs({C}), Node::stack({{I, false, 30.0f}}))),
       m::Float<Panel>{I, {10, 10, 200, 100}}, "ok",
       [] {
         Layout l = with_root(tabs({C}));
         l.floating.push_back({{I}, 0, {10, 10, 200, 100}});
         return l;
       }()},
      {"float an absent panel",
       with_root(tabs({C})),
       m::Float<Panel>{T, {0, 0, 10, 10}},
       kMissingSource,
       {}},
      {"split beside a floating panel",
       floating_inspector(),
       m::Move<Panel>{T, I, Placement::split(Zone::Left)},
       kUnsupported,
       {}},
      {"split(center) into a floating window", floating_inspector(),
       m::Move<Panel>{T, I, Placement::split(Zone::Center)}, "ok",
       [] {
         // T's half of the split is empty after the move, so C's group becomes the root itself.
         Layout l = with_root(tabs({C}));
         l.floating.push_back({{I, T}, 1, {10, 10, 200, 100}});
         return l;
       }()},
      {"move the last floating panel out", floating_inspector(),
       m::Move<Panel>{I, T, Placement::tab()}, "ok",
       with_root(hsplit(SplitSize::ratio(0.5f), tabs({C}), tabs({T, I}, 1)))},
      {"activate in a tab group", three, m::Activate<Panel>{I}, "ok",
       with_root(tabs({C, T, I}, 2))},
      {"activate in a floating window",
       [] {
         Layout l = floating_inspector();
         l.floating[0].panels = {I, T};
         // T now lives in the window, so it has to leave the root. With T in both places the
         // layout would be refused as a duplicate before the activation is tried.
         l.root = tabs({C});
         return l;
       }(),
       m::Activate<Panel>{T}, "ok",
       [] {
         Layout l = with_root(tabs({C}));
         // Only the active index changes, from 0 to 1.
         l.floating.push_back({{I, T}, 1, {10, 10, 200, 100}});
         return l;
       }()},
      {"activate an absent panel",
       with_root(tabs({C, T})),
       m::Activate<Panel>{I},
       kMissingSource,
       {}},
      {"move floating", floating_inspector(), m::MoveFloating<Panel>{I, {1, 2, 3, 4}}, "ok",
       [] {
         Layout l = floating_inspector();
         // The new rectangle replaces the old one whole, position and size together.
         l.floating[0].rect = {1, 2, 3, 4};
         return l;
       }()},
      {"move floating not floating",
       floating_inspector(),
       m::MoveFloating<Panel>{T, {1, 2, 3, 4}},
       kMissingSource,
       {}},
      {"move floating bad rect",
       floating_inspector(),
       m::MoveFloating<Panel>{I, {1, 2, -3, 4}},
       kGeometry,
       {}},
  });
}

// Open on a panel that is already shown only activates it, or opens its body in a stack, while
// OpenAt moves it. Without an anchor, Open works only on a layout that has no tree yet.
TEST(LayoutActions, OpenOpenAtSplitsAndStacks) {
  const Layout stacked =
      with_root(hsplit(SplitSize::ratio(0.5f), tabs({C}),
                       Node::stack({{T, false, 40.0f}, {I, false, std::nullopt}})));
  // ResizeSplit addresses a split by its path from the root: false is the first child, true the
  // second, and an empty path the root. In the default tree {true} is the inner split, while
  // {false} ends on the tools group, which has no size to set. A path of 64 steps exceeds the
  // limit whatever the tree looks like; 63 steps are walked and find nothing. A ratio of 1.5 is
  // refused but a fixed size of 1.5 is fine, since fixed sizes are lengths and not shares.
  run({
      {"open without an anchor into nothing", Layout{}, m::Open<Panel>{T, std::nullopt}, "ok",
       with_root(tabs({T}))},
      {"open without an anchor beside a tree",
       with_root(tabs({C})),
       m::Open<Panel>{T, std::nullopt},
       kMissingDest,
       {}},
      {"open with an anchor", with_root(tabs({C})), m::Open<Panel>{T, C}, "ok",
       with_root(tabs({C, T}, 1))},
      {"open with a gone anchor", with_root(tabs({C})), m::Open<Panel>{T, I}, kMissingDest, {}},
      {"open into a floating window",
       [] {
         Layout l = floating_inspector();
         // T has to be absent from the layout here, or Open would find it shown and merely
         // activate it.
         l.root = tabs({C});
         return l;
       }(),
       m::Open<Panel>{T, I}, "ok",
       [] {
         Layout l = with_root(tabs({C}));
         // The anchor sits in a window, so the new tab goes into that window, last and active.
         l.floating.push_back({{I, T}, 1, {10, 10, 200, 100}});
         return l;
       }()},
      {"open of a shown panel activates", with_root(tabs({C, T})), m::Open<Panel>{T, std::nullopt},
       "ok", with_root(tabs({C, T}, 1))},
      {"open of a stacked panel opens its body", stacked, m::Open<Panel>{T, std::nullopt}, "ok",
       with_root(hsplit(SplitSize::ratio(0.5f), tabs({C}),
                        Node::stack({{T, true, 40.0f}, {I, false, std::nullopt}})))},
      {"open at a side", with_root(tabs({C})),
       m::OpenAt<Panel>{T, C, Placement::split(Zone::Bottom)}, "ok",
       with_root(vsplit(SplitSize::ratio(0.5f), tabs({C}), tabs({T})))},
      {"open at of a shown panel moves", default_layout(), m::OpenAt<Panel>{T, C, Placement::tab()},
       "ok", with_root(hsplit(SplitSize::fixed_second(330), tabs({C, T}, 1), tabs({I})))},
      {"open at before a panel of another group",
       with_root(hsplit(SplitSize::ratio(0.5f), tabs({C}), tabs({I}))),
       m::OpenAt<Panel>{T, C, Placement::tab(I)},
       kMissingDest,
       {}},
      {"resize split", default_layout(), m::ResizeSplit{{true}, SplitSize::ratio(0.25f)}, "ok",
       with_root(hsplit(SplitSize::fixed_first(272), tabs({T}),
                        hsplit(SplitSize::ratio(0.25f), tabs({C}), tabs({I}))))},
      {"resize split ratio 1.5",
       default_layout(),
       m::ResizeSplit{{}, SplitSize::ratio(1.5f)},
       kGeometry,
       {}},
      {"resize split fixed 1.5", default_layout(), m::ResizeSplit{{}, SplitSize::fixed_first(1.5f)},
       "ok",
       with_root(hsplit(SplitSize::fixed_first(1.5f), tabs({T}),
                        hsplit(SplitSize::fixed_second(330), tabs({C}), tabs({I}))))},
      {"resize split 64 steps",
       default_layout(),
       m::ResizeSplit{std::vector<bool>(64, false), SplitSize::ratio(0.5f)},
       kLimit,
       {}},
      {"resize split 63 steps",
       default_layout(),
       m::ResizeSplit{std::vector<bool>(63, false), SplitSize::ratio(0.5f)},
       kMissingDest,
       {}},
      {"resize split through a tab group",
       default_layout(),
       m::ResizeSplit{{false, false}, SplitSize::ratio(0.5f)},
       kMissingDest,
       {}},
      {"resize split on a tab group",
       default_layout(),
       m::ResizeSplit{{false}, SplitSize::ratio(0.5f)},
       kMissingDest,
       {}},
      {"resize split without a tree",
       Layout{},
       m::ResizeSplit{{}, SplitSize::ratio(0.5f)},
       kMissingDest,
       {}},
      {"stack open", stacked, m::SetStackOpen<Panel>{I, true}, "ok",
       with_root(hsplit(SplitSize::ratio(0.5f), tabs({C}),
                        Node::stack({{T, false, 40.0f}, {I, true, std::nullopt}})))},
      {"stack open of a tab", stacked, m::SetStackOpen<Panel>{C, true}, kMissingSource, {}},
      {"stack height", stacked, m::ResizeStack<Panel>{T, std::nullopt}, "ok",
       with_root(hsplit(SplitSize::ratio(0.5f), tabs({C}),
                        Node::stack({{T, false, std::nullopt}, {I, false, std::nullopt}})))},
      {"stack height negative", stacked, m::ResizeStack<Panel>{T, -1.0f}, kGeometry, {}},
      {"stack height without a tree", Layout{}, m::ResizeStack<Panel>{T, 1.0f}, kMissingSource, {}},
  });
}

// Canvas refuses every operation that would move it or put a tab into its group, including the
// centre zone, which means the same as a tab. Splitting beside it needs no permission from it, so
// tools may go to its left.
TEST(LayoutPermissions, TheDocumentViewIsLockedButPanelsMaySplitBesideIt) {
  const Layout l = default_layout();
  // The default tree with tools closed: the outer split has collapsed to its inner one. The Open
  // rows need T hidden, since opening a shown panel would not add a tab.
  Layout hidden_tools = with_root(hsplit(SplitSize::fixed_second(330), tabs({C}), tabs({I})));
  // The trailing `true` selects the permissions variant. "open without anchor" is stopped by the
  // layout and not by a permission, hence the different message. In the "left of canvas" row the
  // outer split collapses once T leaves it, and canvas's group becomes an even split of T and C.
  run({
      {"move canvas", l, m::Move<Panel>{C, I, Placement::split(Zone::Left)}, kNotAllowed, {}, true},
      {"close canvas", l, m::Close<Panel>{C}, kNotAllowed, {}, true},
      {"float canvas", l, m::Float<Panel>{C, {0, 0, 10, 10}}, kNotAllowed, {}, true},
      {"move floating canvas", l, m::MoveFloating<Panel>{C, {0, 0, 10, 10}}, kNotAllowed, {}, true},
      {"tools as a tab of canvas",
       l,
       m::Move<Panel>{T, C, Placement::tab()},
       kNotAllowed,
       {},
       true},
      {"tools into canvas's group",
       l,
       m::Move<Panel>{T, C, Placement::split(Zone::Center)},
       kNotAllowed,
       {},
       true},
      {"tools left of canvas", l, m::Move<Panel>{T, C, Placement::split(Zone::Left)}, "ok",
       with_root(hsplit(SplitSize::fixed_second(330),
                        hsplit(SplitSize::ratio(0.5f), tabs({T}), tabs({C})), tabs({I}))),
       true},
      {"open at canvas", hidden_tools, m::Open<Panel>{T, C}, kNotAllowed, {}, true},
      {"open at canvas as a tab",
       hidden_tools,
       m::OpenAt<Panel>{T, C, Placement::tab()},
       kNotAllowed,
       {},
       true},
      {"open without anchor passes the test",
       hidden_tools,
       m::Open<Panel>{T, std::nullopt},
       kMissingDest,
       {},
       true},
      {"close tools", l, m::Close<Panel>{T}, "ok",
       with_root(hsplit(SplitSize::fixed_second(330), tabs({C}), tabs({I}))), true},
      {"apply closes canvas without asking", l, m::Close<Panel>{C}, "ok",
       with_root(hsplit(SplitSize::fixed_first(272), tabs({T}), tabs({I})))},
  });
}

// Changing the active tab, split sizes and stack state rearranges no panel, so these actions go
// through without calling the permission function.
TEST(LayoutPermissions, SomeActionsNeverAsk) {
  // Needs both a split at the root and a stack holding C, so that all four actions are valid on
  // the same layout.
  const Layout stacked =
      with_root(hsplit(SplitSize::ratio(0.5f), Node::stack({{C, false, std::nullopt}}), tabs({T})));
  const std::vector<Action> actions{
      m::Activate<Panel>{C}, m::ResizeSplit{{}, SplitSize::ratio(0.3f)},
      m::SetStackOpen<Panel>{C, true}, m::ResizeStack<Panel>{C, 5.0f}};
  for (const Action& a : actions) {
    Layout l = stacked;
    int asked = 0;
    // Denies everything and counts its calls. Success alone would not tell a function that was
    // never asked from one whose answer was ignored.
    auto r = l.apply_with_permissions(a, [&](const Panel&) {
      ++asked;
      return m::Permissions{false, false, false, false};
    });
    // The variant index identifies the failing action in the message.
    EXPECT_TRUE(r) << a.index();
    EXPECT_EQ(asked, 0) << a.index();
  }
}

// The layout is validated before anything else happens. Activating C does not involve the doubled
// T, and moving T into canvas's group would be forbidden by the permissions, yet both report the
// duplicate.
TEST(LayoutPermissions, AnInvalidLayoutRefusesEveryAction) {
  Layout dup = with_root(hsplit(SplitSize::ratio(0.5f), tabs({C, T}), tabs({T})));
  const std::vector<Action> actions{m::Move<Panel>{T, C, Placement::tab()},
                                    m::Float<Panel>{T, {0, 0, 10, 10}},
                                    m::Close<Panel>{T},
                                    m::Activate<Panel>{C},
                                    m::Open<Panel>{I, C},
                                    m::OpenAt<Panel>{I, C, Placement::tab()},
                                    m::MoveFloating<Panel>{T, {0, 0, 1, 1}},
                                    m::ResizeSplit{{}, SplitSize::ratio(0.3f)},
                                    m::SetStackOpen<Panel>{T, true},
                                    m::ResizeStack<Panel>{T, std::nullopt}};
  // The list is written by hand, one entry for each of ten kinds of action; the count notices when
  // an entry gets lost.
  ASSERT_EQ(actions.size(), 10u);
  for (const Action& a : actions) {
    Layout l = dup;
    EXPECT_EQ(outcome(l.apply(a)), kDuplicate) << a.index();
    EXPECT_EQ(outcome(l.apply_with_permissions(a, app_permissions)), kDuplicate) << a.index();
    EXPECT_EQ(l, dup);
  }
}

TEST(LayoutValidate, InvariantsAndLimits) {
  auto check = [](const Layout& l) { return outcome(l.validate()); };
  EXPECT_EQ(check(default_layout()), "ok");
  EXPECT_EQ(check(Layout{}), "ok");
  // An empty group has no tab to point at, and index 0 is the one value it may carry. In a group
  // with panels the index must be below their number, so 2 is too large for {C, T}.
  EXPECT_EQ(check(with_root(tabs({}, 0))), "ok");
  EXPECT_EQ(check(with_root(tabs({}, 1))), "active docking tab is out of bounds");
  EXPECT_EQ(check(with_root(tabs({C, T}, 2))), "active docking tab is out of bounds");
  EXPECT_EQ(check(with_root(hsplit(SplitSize::ratio(0.5f), tabs({C}), tabs({C})))), kDuplicate);
  EXPECT_EQ(check(with_root(Node::stack({{C, true, -2.0f}}))), kGeometry);
  EXPECT_EQ(check(with_root(hsplit(SplitSize::ratio(2.0f), tabs({C}), tabs({T})))), kGeometry);

  // A floating window must hold at least one panel, unlike an empty tab group in the tree, and
  // breaking that rule counts as bad geometry.
  Layout empty_window = with_root(tabs({C}));
  empty_window.floating.push_back({{}, 0, {0, 0, 10, 10}});
  EXPECT_EQ(check(empty_window), kGeometry);
  Layout window_active = with_root(tabs({C}));
  window_active.floating.push_back({{T}, 1, {0, 0, 10, 10}});
  EXPECT_EQ(check(window_active), "active docking tab is out of bounds");
  // Panels must be unique over the tree and the windows together, not merely within each.
  Layout window_dup = with_root(tabs({C}));
  window_dup.floating.push_back({{C}, 0, {0, 0, 10, 10}});
  EXPECT_EQ(check(window_dup), kDuplicate);
  Layout window_rect = with_root(tabs({C}));
  // The last number is the height; zero is refused just like a negative size.
  window_rect.floating.push_back({{T}, 0, {0, 0, 10, 0}});
  EXPECT_EQ(check(window_rect), kGeometry);

  // Depth: 64 levels pass, 65 do not.
  auto chain = [](int splits) {
    Node n = tabs({});
    // Each round puts the tree so far below a new split, so `splits` rounds give splits + 1
    // levels: 63 gives 64, 64 gives 65.
    for (int i = 0; i < splits; ++i) n = hsplit(SplitSize::ratio(0.5f), std::move(n), tabs({}));
    return n;
  };
  EXPECT_EQ(check(with_root(chain(63))), "ok");
  EXPECT_EQ(check(with_root(chain(64))), kLimit);

  // Nodes: a balanced tree of empty groups with 8191 and 8193 nodes.
  auto balanced = [](int leaves) {
    // Joining L leaves pairwise takes L - 1 splits, 2L - 1 nodes in all: 4096 leaves give 8191 and
    // 4097 give 8193. Such a tree is at most 14 levels deep, so the depth limit cannot be what
    // refuses it.
    std::vector<Node> level(static_cast<std::size_t>(leaves), tabs({}));
    while (level.size() > 1) {
      std::vector<Node> next;
      for (std::size_t i = 0; i + 1 < level.size(); i += 2)
        next.push_back(
            hsplit(SplitSize::ratio(0.5f), std::move(level[i]), std::move(level[i + 1])));
      // With an odd count the last node moves up unpaired, otherwise it would be lost and the node
      // count would come out too low.
      if (level.size() % 2) next.push_back(std::move(level.back()));
      level = std::move(next);
    }
    // An element of a vector is not moved by a plain return, so without the move the whole tree
    // would be copied.
    return std::move(level[0]);
  };
  EXPECT_EQ(check(with_root(balanced(4096))), "ok");    // 8191 nodes
  EXPECT_EQ(check(with_root(balanced(4097))), kLimit);  // 8193 nodes

  Layout windows;
  // Three panels spread over 4097 windows also repeat, yet the expected error is the limit. The
  // same holds for the 4097 copies of C below: the count is tested before the duplicates.
  for (int i = 0; i < 4097; ++i) windows.floating.push_back({{Panel(i % 3)}, 0, {0, 0, 1, 1}});
  EXPECT_EQ(check(windows), kLimit);
  Layout group_too_long = with_root(tabs(std::vector<Panel>(4097, C)));
  EXPECT_EQ(check(group_too_long), kLimit);
}

// Uses int panels because the three-value enum cannot fill the cap of 4096 distinct panels.
TEST(LayoutValidate, PanelCapComesBeforeTheDuplicate) {
  m::Layout<int> l;
  std::vector<int> many(4096);
  for (int i = 0; i < 4096; ++i) many[static_cast<std::size_t>(i)] = i;
  l.root = m::Node<int>::tabs(many, 0);
  EXPECT_TRUE(l.validate());
  // 5000 is a new value and the 4097th panel.
  l.floating.push_back({{5000}, 0, {0, 0, 1, 1}});
  EXPECT_EQ(l.validate().error(), DockError::LimitExceeded);
  l.floating[0].panels = {7};  // already seen, but the set is full
  EXPECT_EQ(l.validate().error(), DockError::LimitExceeded);
  // The layout now names 4097 panels, 7 twice, and the query returns 4096 of them.
  EXPECT_EQ(l.panels().size(), 4096u);
}

TEST(LayoutQueries, PanelsAndSameGroup) {
  Layout l = with_root(tabs({C}));
  l.floating.push_back({{I, T}, 0, {0, 0, 10, 10}});
  // The tree comes first, then the windows, each in tab order. panels() returns pointers, so
  // values() copies the panels out for comparison.
  EXPECT_EQ(values(l.panels()), (std::vector<Panel>{C, I, T}));
  EXPECT_TRUE(l.same_group(I, T));
  EXPECT_FALSE(l.same_group(C, T));
  // All entries of one stack count as one group, as the tabs of a window do.
  EXPECT_TRUE(
      with_root(Node::stack({{C, true, std::nullopt}, {T, true, std::nullopt}})).same_group(C, T));
  EXPECT_FALSE(with_root(tabs({C})).same_group(C, I));

  Layout t = floating_inspector();
  // A panel that was not in a stack comes back as an open entry without a height. Taking the last
  // panel of a window removes the window, and a second take finds nothing.
  EXPECT_EQ(t.take(I), (m::StackEntry<Panel>{I, true, std::nullopt}));
  EXPECT_TRUE(t.floating.empty());
  EXPECT_FALSE(t.take(I));
  EXPECT_EQ(m::to_string(DockError::ActiveOutOfBounds), "active docking tab is out of bounds");
}

TEST(LayoutRestore, PutsHiddenPanelsBack) {
  const Layout start = default_layout();
  for (Panel p : {T, I}) {
    // The location has to be read before the close, which collapses the split and with it the size
    // and position that restore() needs.
    Location loc = *m::node_location(*start.root, p);
    Layout l = start;
    ASSERT_TRUE(l.apply(m::Close<Panel>{p}));
    ASSERT_TRUE(l.restore(p, loc)) << p;
    // Equality with the untouched start shows that the split size, the side and the tab order all
    // come back.
    EXPECT_EQ(l, start) << p;
  }

  // Without a saved size the split is even.
  Layout l = with_root(hsplit(SplitSize::fixed_first(272), tabs({T}), tabs({C})));
  // The fields are the floating rectangle, the anchor, the placement, the saved split size, the
  // saved stack state and the siblings that mark the node to split. Only anchor, side and siblings
  // are given here.
  Location right{std::nullopt, C, Placement::split(Zone::Right), std::nullopt, std::nullopt, {C}};
  ASSERT_TRUE(l.restore(I, right));
  EXPECT_EQ(l, with_root(hsplit(SplitSize::fixed_first(272), tabs({T}),
                                hsplit(SplitSize::ratio(0.5f), tabs({C}), tabs({I})))));

  // Refused restores. A given sibling list must contain the anchor, must not repeat a panel, and
  // must match a node of the current tree. A bad saved size is refused even for a tab placement,
  // and a window rectangle has to pass the usual geometry check.
  struct Case {
    const char* name;
    Layout start;
    Panel panel;
    Location loc;
    std::string result;
  } cases[] = {
      {"anchor closed",
       with_root(tabs({C})),
       I,
       {std::nullopt, T, Placement::split(Zone::Right), std::nullopt, std::nullopt, {T}},
       kMissingDest},
      {"already shown", default_layout(), I, right, kDuplicate},
      {"no anchor beside a tree", with_root(tabs({C})), I, Location{}, kMissingDest},
      {"bad saved size",
       with_root(tabs({C})),
       I,
       {std::nullopt, C, Placement::tab(), SplitSize::ratio(3), std::nullopt, {}},
       kGeometry},
      {"siblings without the anchor",
       with_root(hsplit(SplitSize::ratio(0.5f), tabs({C}), tabs({T}))),
       I,
       {std::nullopt, C, Placement::split(Zone::Left), std::nullopt, std::nullopt, {T}},
       kUnsupported},
      {"repeated siblings",
       with_root(tabs({C})),
       I,
       {std::nullopt, C, Placement::split(Zone::Left), std::nullopt, std::nullopt, {C, C}},
       kUnsupported},
      {"siblings that match nothing",
       with_root(hsplit(SplitSize::ratio(0.5f), tabs({C}), tabs({T}))),
       I,
       {std::nullopt, C, Placement::split(Zone::Left), std::nullopt, std::nullopt, {C, I}},
       kMissingDest},
      {"floating anchor gone",
       with_root(tabs({C})),
       I,
       {m::FloatRect{0, 0, 10, 10}, T, Placement::tab(), std::nullopt, std::nullopt, {}},
       kMissingDest},
      {"floating rect bad",
       with_root(tabs({C})),
       I,
       {m::FloatRect{0, 0, 0, 10}, std::nullopt, Placement::tab(), std::nullopt, std::nullopt, {}},
       kGeometry},
  };
  for (const auto& c : cases) {
    Layout x = c.start;
    EXPECT_EQ(outcome(x.restore(c.panel, c.loc)), c.result) << c.name;
    EXPECT_EQ(x, c.start) << c.name;
  }

  // Into nothing, into a new floating window, into a stack with its saved state.
  Layout empty;
  // A location without an anchor is enough when there is no tree: the panel becomes the root.
  // Beside an existing tree the same location is refused above.
  ASSERT_TRUE(empty.restore(T, Location{}));
  EXPECT_EQ(empty, with_root(tabs({T})));
  Layout fl = with_root(tabs({C}));
  // A rectangle without an anchor opens a window of its own and leaves the tree alone.
  ASSERT_TRUE(
      fl.restore(I, {m::FloatRect{5, 5, 50, 50}, std::nullopt, Placement::tab(), {}, {}, {}}));
  ASSERT_EQ(fl.floating.size(), 1u);
  EXPECT_EQ(fl.floating[0], (m::Floating<Panel>{{I}, 0, {5, 5, 50, 50}}));
  Layout st = with_root(tabs({C}));
  // The saved state turns the new half into a stack with one closed entry of height 64, while the
  // saved size of 80 goes to the split itself.
  ASSERT_TRUE(st.restore(I, {std::nullopt,
                             C,
                             Placement::split(Zone::Bottom),
                             SplitSize::fixed_second(80),
                             m::StackState{false, 64.0f},
                             {}}));
  EXPECT_EQ(st, with_root(vsplit(SplitSize::fixed_second(80), tabs({C}),
                                 Node::stack({{I, false, 64.0f}}))));
}

}  // namespace layout_test
