#pragma once
// The dock layout model: the arrangement of a window's panels as a plain value, a tree of
// splits, tab groups and stacks plus a list of floating windows. It knows nothing of
// drawing. Generic over the panel identifier `P`: a small value that is copied, compared
// for equality and hashed (std::hash<P>); the model never looks inside it.
//
// Deep trees never exhaust the call stack: copying, comparing and destroying a node walk
// it with explicit stacks, so a tree of any depth can be built, checked and dropped.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "loom/ui/docking/split_geometry.hpp"

namespace loom_ui::docking::model {

using layout::geometry::SplitAxis;
using layout::geometry::SplitSize;

/// A floating window's outer rectangle in screen points: x, y, width, height.
using FloatRect = std::array<float, 4>;

/// Why a change or a layout was refused. Each has one fixed message.
enum class DockError : std::uint8_t {
  LimitExceeded,
  DuplicatePanel,
  MissingSource,
  MissingDestination,
  TabOutOfBounds,
  InvalidGeometry,
  UnsupportedPlacement,
  NotAllowed,
  ActiveOutOfBounds = TabOutOfBounds,  // the same refusal under its other name
};

/// The fixed message of an error, e.g. "docking destination is no longer present".
std::string_view message(DockError e);
/// The message as a new string.
inline std::string to_string(DockError e) { return std::string(message(e)); }

/// The limits every stored or changed layout must meet.
inline constexpr std::size_t kMaxDepth = 64;  // the root is at depth 1
inline constexpr std::size_t kMaxNodes = 8192;
inline constexpr std::size_t kMaxListItems = 4096;  // tabs, entries, windows, window tabs
inline constexpr std::size_t kMaxPanels = 4096;     // distinct panels in one layout
inline constexpr std::size_t kMaxPathSteps = 63;    // of a ResizeSplit path
inline constexpr float kMaxCoordinate = 1e6f;

/// Where a dropped panel goes relative to a target.
enum class Zone : std::uint8_t { Center, Left, Right, Top, Bottom };

/// One panel of a stack: whether its body is shown and the body height the user chose.
template <class P>
struct StackEntry {
  P panel{};
  bool open = true;
  std::optional<float> height;
  friend bool operator==(const StackEntry&, const StackEntry&) = default;
};

/// A floating window holding a tab group.
template <class P>
struct Floating {
  std::vector<P> panels;
  std::size_t active = 0;
  FloatRect rect{};
  friend bool operator==(const Floating&, const Floating&) = default;
};

/// How a panel is put next to an anchor: into the anchor's group before `before` (at the
/// end when absent or not there), or beside the anchor's whole group on the side the zone
/// names; Split(Center) joins the anchor's group right after the anchor.
template <class P>
struct Placement {
  enum class Kind : std::uint8_t { Tab, Split };
  Kind kind = Kind::Tab;
  std::optional<P> before;   // Tab only
  Zone zone = Zone::Center;  // Split only

  static Placement tab(std::optional<P> before = std::nullopt) {
    return {Kind::Tab, std::move(before), Zone::Center};
  }
  static Placement split(Zone z) { return {Kind::Split, std::nullopt, z}; }
  bool is_tab() const { return kind == Kind::Tab; }
  // A Split on one of the four sides, which wraps the anchor's whole group.
  bool is_edge_split() const { return kind == Kind::Split && zone != Zone::Center; }
  friend bool operator==(const Placement&, const Placement&) = default;
};

/// A stack entry's saved state: open flag and height.
struct StackState {
  bool open = true;
  std::optional<float> height;
  friend bool operator==(const StackState&, const StackState&) = default;
};

/// The saved place of a hidden panel, from which `Layout::restore` puts it back.
template <class P>
struct Location {
  std::optional<FloatRect> floating;
  std::optional<P> anchor;
  Placement<P> placement;
  std::optional<SplitSize> size;
  std::optional<StackState> stack;
  std::vector<P> sibling;
  friend bool operator==(const Location&, const Location&) = default;
};

/// The four permission flags the owner gives per panel; all true means no restriction.
struct Permissions {
  bool can_move = true;      // may be moved, and (with can_float) floated
  bool can_float = true;     // may be put into a new floating window
  bool can_close = true;     // may be closed
  bool accepts_tabs = true;  // other panels may join this panel's group
  friend bool operator==(const Permissions&, const Permissions&) = default;
};

template <class P>
class Node;

/// Two children side by side or one above the other; the split owns both.
template <class P>
struct Split {
  SplitAxis axis = SplitAxis::Horizontal;
  SplitSize size;
  std::unique_ptr<Node<P>> first;
  std::unique_ptr<Node<P>> second;
};

/// A tab group; `active` indexes `panels` (0 for an empty group).
template <class P>
struct Tabs {
  std::vector<P> panels;
  std::size_t active = 0;
  friend bool operator==(const Tabs&, const Tabs&) = default;
};

/// Panels shown one under another, each with its own header and collapsible body.
template <class P>
struct Stack {
  std::vector<StackEntry<P>> entries;
  friend bool operator==(const Stack&, const Stack&) = default;
};

/// One node of the layout tree. Copies are deep; equality is structural with float
/// fields compared numerically (a NaN never compares equal).
template <class P>
class Node {
 public:
  std::variant<Split<P>, Tabs<P>, Stack<P>> value;

  Node() : value(Tabs<P>{}) {}
  Node(Tabs<P> t) : value(std::move(t)) {}   // NOLINT: a group is a node
  Node(Stack<P> s) : value(std::move(s)) {}  // NOLINT
  Node(Split<P> s) : value(std::move(s)) {}  // NOLINT

  static Node tabs(std::vector<P> panels, std::size_t active = 0) {
    return Node(Tabs<P>{std::move(panels), active});
  }
  static Node stack(std::vector<StackEntry<P>> entries) {
    return Node(Stack<P>{std::move(entries)});
  }
  static Node split(SplitAxis axis, SplitSize size, Node first, Node second) {
    return Node(Split<P>{axis, size, std::make_unique<Node>(std::move(first)),
                         std::make_unique<Node>(std::move(second))});
  }

  Node(Node&&) noexcept = default;
  Node& operator=(Node&&) noexcept = default;
  Node(const Node& other) { copy_from(other); }
  Node& operator=(const Node& other) {
    if (this != &other) {
      Node copy(other);
      *this = std::move(copy);
    }
    return *this;
  }
  ~Node() { release_children(); }

  Split<P>* as_split() { return std::get_if<Split<P>>(&value); }
  const Split<P>* as_split() const { return std::get_if<Split<P>>(&value); }
  Tabs<P>* as_tabs() { return std::get_if<Tabs<P>>(&value); }
  const Tabs<P>* as_tabs() const { return std::get_if<Tabs<P>>(&value); }
  Stack<P>* as_stack() { return std::get_if<Stack<P>>(&value); }
  const Stack<P>* as_stack() const { return std::get_if<Stack<P>>(&value); }

  friend bool operator==(const Node& a, const Node& b) {
    std::vector<std::pair<const Node*, const Node*>> work{{&a, &b}};
    while (!work.empty()) {
      auto [x, y] = work.back();
      work.pop_back();
      if (x == nullptr || y == nullptr) {
        if (x != y) return false;
        continue;
      }
      if (x->value.index() != y->value.index()) return false;
      if (const auto* sx = x->as_split()) {
        const auto* sy = y->as_split();
        if (sx->axis != sy->axis || !(sx->size == sy->size)) return false;
        work.emplace_back(sx->second.get(), sy->second.get());
        work.emplace_back(sx->first.get(), sy->first.get());
      } else if (const auto* tx = x->as_tabs()) {
        if (!(*tx == *y->as_tabs())) return false;
      } else if (!(*x->as_stack() == *y->as_stack())) {
        return false;
      }
    }
    return true;
  }

 private:
  void copy_from(const Node& other) {
    std::vector<std::pair<const Node*, Node*>> work{{&other, this}};
    while (!work.empty()) {
      auto [src, dst] = work.back();
      work.pop_back();
      if (const auto* s = src->as_split()) {
        Split<P> split{s->axis, s->size, nullptr, nullptr};
        if (s->first) split.first = std::make_unique<Node>();
        if (s->second) split.second = std::make_unique<Node>();
        dst->value = std::move(split);
        auto* d = dst->as_split();
        if (s->first) work.emplace_back(s->first.get(), d->first.get());
        if (s->second) work.emplace_back(s->second.get(), d->second.get());
      } else if (const auto* t = src->as_tabs()) {
        dst->value = *t;
      } else {
        dst->value = *src->as_stack();
      }
    }
  }

  // Detaches the whole subtree before it is freed, so that dropping a deep tree does not
  // recurse once per level.
  void release_children() {
    auto* s = as_split();
    if (s == nullptr) return;
    std::vector<std::unique_ptr<Node>> pending;
    if (s->first) pending.push_back(std::move(s->first));
    if (s->second) pending.push_back(std::move(s->second));
    while (!pending.empty()) {
      std::unique_ptr<Node> n = std::move(pending.back());
      pending.pop_back();
      if (auto* cs = n->as_split()) {
        if (cs->first) pending.push_back(std::move(cs->first));
        if (cs->second) pending.push_back(std::move(cs->second));
      }
    }
  }
};

/// The actions, in their declared order.
template <class P>
struct Move {
  P panel{};
  P anchor{};
  Placement<P> placement;
  friend bool operator==(const Move&, const Move&) = default;
};
template <class P>
struct Float {
  P panel{};
  FloatRect rect{};
  friend bool operator==(const Float&, const Float&) = default;
};
template <class P>
struct Close {
  P panel{};
  friend bool operator==(const Close&, const Close&) = default;
};
template <class P>
struct Activate {
  P panel{};
  friend bool operator==(const Activate&, const Activate&) = default;
};
template <class P>
struct Open {
  P panel{};
  std::optional<P> anchor;
  friend bool operator==(const Open&, const Open&) = default;
};
template <class P>
struct OpenAt {
  P panel{};
  P anchor{};
  Placement<P> placement;
  friend bool operator==(const OpenAt&, const OpenAt&) = default;
};
template <class P>
struct MoveFloating {
  P panel{};
  FloatRect rect{};
  friend bool operator==(const MoveFloating&, const MoveFloating&) = default;
};
struct ResizeSplit {
  std::vector<bool> path;  // from the root: false = first child, true = second child
  SplitSize size;
  friend bool operator==(const ResizeSplit&, const ResizeSplit&) = default;
};
template <class P>
struct SetStackOpen {
  P panel{};
  bool open = true;
  friend bool operator==(const SetStackOpen&, const SetStackOpen&) = default;
};
template <class P>
struct ResizeStack {
  P panel{};
  std::optional<float> height;
  friend bool operator==(const ResizeStack&, const ResizeStack&) = default;
};

/// One change the user or a caller asks for.
template <class P>
using Action = std::variant<Move<P>, Float<P>, Close<P>, Activate<P>, Open<P>, OpenAt<P>,
                            MoveFloating<P>, ResizeSplit, SetStackOpen<P>, ResizeStack<P>>;

}  // namespace loom_ui::docking::model
