/*
 * Turns dock trees, floating windows, locations and actions into nlohmann::json, and builds them
 * again from a parsed Value tree. The writers have no error path and nest from single panels up to
 * whole layouts; the readers mirror them and pass the first error up unchanged. A record reader
 * gives read_fields or read_elements a callback that receives a member's index and fills local
 * slots, which are unwrapped only after the whole read has succeeded. Positions in the name arrays
 * decide which variant is meant, so their order matters in both directions.
 */
#pragma once
// The JSON form of the dock model and of its actions, used wherever they leave memory
// (the settings, the automation channel). Enumerations carry an outer tag: a variant
// without content is a string, one with content an object with exactly one member named
// after it. Records are objects whose members are written in ascending byte order of
// their names; StackEntry, Floating, Layout and Location are also read from an array of
// their members in declared order. Numbers are 32-bit floats widened to doubles, and a
// value that is not finite is written as null.
//
// Readers give the whole value or a JsonError with the first problem found; they never
// check the model's rules (Layout::validate does). A tree deeper than 64 levels or with
// more than 8192 nodes is refused with the layout limit message.
//
// The panel type's own form comes from a specialisation of PanelCodec<P>:
//   static nlohmann::json write(const P&);
//   static Read<P> read(const Value&);

#include <array>
#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "loom/ui/docking/json_value.hpp"
#include "loom/ui/docking/layout.hpp"
#include "loom/ui/docking/model.hpp"

namespace loom_ui::docking::json {

using model::Action;
using model::Floating;
using model::FloatRect;
using model::Layout;
using model::Location;
using model::Node;
using model::Placement;
using model::SplitAxis;
using model::SplitSize;
using model::StackEntry;
using model::Zone;

// Declared without a body, so using a panel type that has no specialisation fails to compile. The
// specialisation must be visible before the first use of these templates with that type.
template <class P>
struct PanelCodec;

inline constexpr std::array<std::string_view, 2> kAxisNames{"Horizontal", "Vertical"};
inline constexpr std::array<std::string_view, 3> kSizeNames{"Ratio", "FixedFirst", "FixedSecond"};
inline constexpr std::array<std::string_view, 5> kZoneNames{"Center", "Left", "Right", "Top",
                                                            "Bottom"};
// read_placement takes index 1 as Split and the other as Tab, while write_placement spells the
// same names as literals; keep them in step.
inline constexpr std::array<std::string_view, 2> kPlacementNames{"Tab", "Split"};
// read_node_at takes index 0 as a split, 1 as tabs and the rest as a stack. write_node has these
// names as literals, so a renaming must be made in both places.
inline constexpr std::array<std::string_view, 3> kNodeNames{"Split", "Tabs", "Stack"};
// The order must be that of the alternatives in model::Action, because write_action looks the name
// up with action.index(). The switch in read_action uses the same positions: 0 is Move, 5 is
// OpenAt. A new action needs a change here and in that switch.
inline constexpr std::array<std::string_view, 10> kActionNames{
    "Move",   "Float",        "Close",       "Activate",     "Open",
    "OpenAt", "MoveFloating", "ResizeSplit", "SetStackOpen", "ResizeStack"};

// ---- writers --------------------------------------------------------------------------

nlohmann::json write_axis(SplitAxis a);
nlohmann::json write_zone(Zone z);
nlohmann::json write_split_size(const SplitSize& s);
nlohmann::json write_optional_number(const std::optional<float>& v);

template <class P>
nlohmann::json write_panel(const P& p) {
  return PanelCodec<P>::write(p);
}
template <class P>
nlohmann::json write_optional_panel(const std::optional<P>& p) {
  // Null stands for no panel, and read_optional_panel turns it back into one. A codec that wrote
  // null for a real panel would therefore lose it on the way back.
  return p ? PanelCodec<P>::write(*p) : nlohmann::json(nullptr);
}
template <class P>
nlohmann::json write_panels(const std::vector<P>& panels) {
  nlohmann::json out = nlohmann::json::array();
  for (const P& p : panels) out.push_back(PanelCodec<P>::write(p));
  return out;
}

template <class P>
nlohmann::json write_placement(const Placement<P>& p) {
  // Tab carries an object and Split carries the zone directly: a tab at no particular place is
  // {"Tab":{"before":null}}, while a split holds just what write_zone gives.
  nlohmann::json out = nlohmann::json::object();
  if (p.is_tab())
    out["Tab"] = nlohmann::json{{"before", write_optional_panel(p.before)}};
  else
    out["Split"] = write_zone(p.zone);
  return out;
}

template <class P>
nlohmann::json write_stack_entry(const StackEntry<P>& e) {
  // The order in this list does not matter: nlohmann::json keeps object members sorted by name, so
  // the text comes out as height, open, panel.
  return nlohmann::json{{"panel", write_panel(e.panel)},
                        {"open", e.open},
                        {"height", write_optional_number(e.height)}};
}

/// Writes a subtree; the walk uses an explicit stack.
template <class P>
nlohmann::json write_node(const Node<P>& node) {
  nlohmann::json out;
  // Each work item pairs a node with the place its JSON goes. The pointers lead into `out`, so
  // `out` must not be moved or reassigned while work remains.
  std::vector<std::pair<const Node<P>*, nlohmann::json*>> work{{&node, &out}};
  while (!work.empty()) {
    // The pair is copied out before the pop, since the emplace_back calls below may overwrite or
    // move the vector's storage.
    auto [n, slot] = work.back();
    work.pop_back();
    *slot = nlohmann::json::object();
    if (const auto* s = n->as_split()) {
      nlohmann::json& content = (*slot)["Split"];
      content = nlohmann::json::object();
      content["axis"] = write_axis(s->axis);
      content["size"] = write_split_size(s->size);
      // Both members are created before their addresses are taken. A child that is missing simply
      // stays null.
      content["first"] = nullptr;
      content["second"] = nullptr;
      // Object members live in a std::map: their addresses stay put while siblings are added.
      if (s->second) work.emplace_back(s->second.get(), &content["second"]);
      // Pushed last and so handled first. The result does not depend on this, as each child has
      // its own slot.
      if (s->first) work.emplace_back(s->first.get(), &content["first"]);
    } else if (const auto* t = n->as_tabs()) {
      (*slot)["Tabs"] = nlohmann::json{{"panels", write_panels(t->panels)}, {"active", t->active}};
    } else if (const auto* st = n->as_stack()) {
      // Tabs and stacks hold panels but no child nodes, so these branches push no further work.
      nlohmann::json entries = nlohmann::json::array();
      for (const auto& e : st->entries) entries.push_back(write_stack_entry(e));
      (*slot)["Stack"] = nlohmann::json{{"entries", std::move(entries)}};
    }
  }
  return out;
}

template <class P>
nlohmann::json write_floating(const Floating<P>& f) {
  return nlohmann::json{
      {"panels", write_panels(f.panels)}, {"active", f.active}, {"rect", write_rect(f.rect)}};
}

template <class P>
nlohmann::json write_layout(const Layout<P>& layout) {
  nlohmann::json floating = nlohmann::json::array();
  for (const auto& f : layout.floating) floating.push_back(write_floating(f));
  // An empty dock area is written as a null root; read_layout takes a null or a missing root the
  // same way.
  return nlohmann::json{{"root", layout.root ? write_node(*layout.root) : nlohmann::json(nullptr)},
                        {"floating", std::move(floating)}};
}

template <class P>
nlohmann::json write_location(const Location<P>& l) {
  nlohmann::json stack = nullptr;
  // The stack state is a positional pair of open flag and height, not an object; read_location
  // expects the same two in this order.
  if (l.stack)
    stack = nlohmann::json::array({l.stack->open, write_optional_number(l.stack->height)});
  // All six members are written, with null for each absent optional, although read_location
  // insists on the placement alone.
  return nlohmann::json{
      {"floating", l.floating ? write_rect(*l.floating) : nlohmann::json(nullptr)},
      {"anchor", write_optional_panel(l.anchor)},
      {"placement", write_placement(l.placement)},
      {"size", l.size ? write_split_size(*l.size) : nlohmann::json(nullptr)},
      {"stack", std::move(stack)},
      {"sibling", write_panels(l.sibling)}};
}

template <class P>
nlohmann::json write_action(const Action<P>& action) {
  nlohmann::json content = nlohmann::json::object();
  std::visit(
      [&](const auto& a) {
        using A = std::decay_t<decltype(a)>;
        // ResizeSplit is handled apart because it names a split by path and has no panel member,
        // which the other branch reads first.
        if constexpr (std::is_same_v<A, model::ResizeSplit>) {
          content["path"] = a.path;
          content["size"] = write_split_size(a.size);
        } else {
          content["panel"] = write_panel(a.panel);
          // These tests must be `if constexpr`: the lambda is compiled for each action type, and a
          // plain `if` would not compile for those without an anchor or a rect. Close and Activate
          // match none of them and are written with the panel alone.
          if constexpr (std::is_same_v<A, model::Move<P>> || std::is_same_v<A, model::OpenAt<P>>) {
            content["anchor"] = write_panel(a.anchor);
            content["placement"] = write_placement(a.placement);
          } else if constexpr (std::is_same_v<A, model::Float<P>> ||
                               std::is_same_v<A, model::MoveFloating<P>>) {
            content["rect"] = write_rect(a.rect);
          } else if constexpr (std::is_same_v<A, model::Open<P>>) {
            content["anchor"] = write_optional_panel(a.anchor);
          } else if constexpr (std::is_same_v<A, model::SetStackOpen<P>>) {
            content["open"] = a.open;
          } else if constexpr (std::is_same_v<A, model::ResizeStack<P>>) {
            content["height"] = write_optional_number(a.height);
          }
        }
      },
      action);
  nlohmann::json out = nlohmann::json::object();
  out[std::string(kActionNames[action.index()])] = std::move(content);
  return out;
}

// ---- readers --------------------------------------------------------------------------

namespace detail {

// Turns a Read<T> into the Read<void> that field callbacks return. On an error the slot keeps its
// old state. T must be the same on both sides, so results that are themselves optional are
// unpacked by hand in the callers.
template <class T>
Read<void> assign(std::optional<T>& slot, Read<T> r) {
  if (!r) return std::unexpected(r.error());
  slot = std::move(*r);
  return {};
}

// The readers call one of these two before they dereference pick->content: the first for variants
// whose content is a record, the second for those that wrap a single value.
Read<void> expect_struct_variant(const VariantPick& pick);
Read<void> expect_newtype_variant(const VariantPick& pick);

}  // namespace detail

Read<SplitAxis> read_axis(const Value& v);
Read<Zone> read_zone(const Value& v);
Read<SplitSize> read_split_size(const Value& v);

template <class P>
Read<P> read_panel(const Value& v) {
  return PanelCodec<P>::read(v);
}

template <class P>
Read<std::optional<P>> read_optional_panel(const Value& v) {
  // Null is handled before the codec is asked, so PanelCodec<P>::read does not see it on this
  // path.
  if (v.is_null()) return std::optional<P>{};
  auto p = PanelCodec<P>::read(v);
  if (!p) return std::unexpected(p.error());
  return std::optional<P>{std::move(*p)};
}

template <class P>
Read<std::vector<P>> read_panels(const Value& v) {
  if (v.kind != Value::Kind::Array) return std::unexpected(invalid_type(v, "a sequence"));
  std::vector<P> out;
  // The items are already parsed and in memory, so this size comes from real elements and not from
  // a number claimed in the text.
  out.reserve(v.items.size());
  for (const Value& item : v.items) {
    auto p = PanelCodec<P>::read(item);
    if (!p) return std::unexpected(p.error());
    out.push_back(std::move(*p));
  }
  return out;
}

template <class P>
Read<Placement<P>> read_placement(const Value& v) {
  auto pick = pick_variant(v, kPlacementNames);
  if (!pick) return std::unexpected(pick.error());
  // Index 1 is Split, whose content is read directly as a zone; what follows handles Tab.
  if (pick->index == 1) {
    if (auto r = detail::expect_newtype_variant(*pick); !r) return std::unexpected(r.error());
    auto z = read_zone(*pick->content);
    if (!z) return std::unexpected(z.error());
    return Placement<P>::split(*z);
  }
  if (auto r = detail::expect_struct_variant(*pick); !r) return std::unexpected(r.error());
  // Stays empty when the member is missing and when it is null, so {"Tab":{}} and
  // {"Tab":{"before":null}} give the same placement.
  std::optional<P> before;
  static constexpr std::array<std::string_view, 1> names{"before"};
  static constexpr std::array<bool, 1> required{false};
  auto r =
      read_fields(*pick->content, names, required, [&](std::size_t, const Value& m) -> Read<void> {
        auto b = read_optional_panel<P>(m);
        if (!b) return std::unexpected(b.error());
        before = std::move(*b);
        return {};
      });
  if (!r) return std::unexpected(r.error());
  return Placement<P>::tab(std::move(before));
}

template <class P>
Read<StackEntry<P>> read_stack_entry(const Value& v) {
  static constexpr std::array<std::string_view, 3> names{"panel", "open", "height"};
  static constexpr std::array<bool, 3> required{true, true, false};
  std::optional<P> panel;
  std::optional<bool> open;
  std::optional<float> height;
  // One callback serves both forms: `i` is the position in `names` for an object and the element
  // position for an array. `names` must therefore keep the declared order of the members, or the
  // array form would fill the wrong slots.
  auto field = [&](std::size_t i, const Value& m) -> Read<void> {
    if (i == 0) return detail::assign(panel, read_panel<P>(m));
    if (i == 1) return detail::assign(open, read_bool(m));
    // A null height gives an empty optional, which assign could not store, so the result is
    // unpacked here.
    auto h = read_optional_f32(m);
    if (!h) return std::unexpected(h.error());
    height = *h;
    return {};
  };
  Read<void> r;
  if (v.kind == Value::Kind::Object)
    r = read_fields(v, names, required, field);
  else if (v.kind == Value::Kind::Array)
    r = read_elements(v, 3, "struct StackEntry with 3 elements", field);
  else
    return std::unexpected(invalid_type(v, "struct StackEntry"));
  if (!r) return std::unexpected(r.error());
  // Dereferencing is sound because `panel` and `open` are required in the object form and the
  // array form asks for all three elements. `height` may still be empty.
  return StackEntry<P>{std::move(*panel), *open, height};
}

namespace detail {

// One counter is passed by reference through the whole recursion, so the limit applies to the tree
// as a whole and not to each branch.
struct NodeBudget {
  std::size_t nodes = 0;
};

template <class P>
Read<Node<P>> read_node_at(const Value& v, std::size_t depth, NodeBudget& budget) {
  // The node is counted before anything in it is read. The root has depth 1, so depth 64 is read
  // and 65 refused; likewise the 8192nd node passes and the 8193rd does not. Unlike write_node
  // this walk recurses, and the depth limit is what bounds its use of the call stack.
  if (depth > model::kMaxDepth || ++budget.nodes > model::kMaxNodes)
    return std::unexpected(limit_exceeded());
  auto pick = pick_variant(v, kNodeNames);
  if (!pick) return std::unexpected(pick.error());
  if (auto r = expect_struct_variant(*pick); !r) return std::unexpected(r.error());
  const Value& content = *pick->content;
  if (pick->index == 0) {
    static constexpr std::array<std::string_view, 4> names{"axis", "size", "first", "second"};
    static constexpr std::array<bool, 4> required{true, true, true, true};
    std::optional<SplitAxis> axis;
    std::optional<SplitSize> size;
    // Optionals let the children arrive in whatever order the callback is called and need no
    // default-made Node.
    std::optional<Node<P>> first, second;
    auto r =
        read_fields(content, names, required, [&](std::size_t i, const Value& m) -> Read<void> {
          switch (i) {
            case 0:
              return assign(axis, read_axis(m));
            case 1:
              return assign(size, read_split_size(m));
            case 2:
              return assign(first, read_node_at<P>(m, depth + 1, budget));
            default:
              return assign(second, read_node_at<P>(m, depth + 1, budget));
          }
        });
    if (!r) return std::unexpected(r.error());
    // All four slots are filled here, since each name is marked required and a missing one has
    // already ended the read.
    return Node<P>::split(*axis, *size, std::move(*first), std::move(*second));
  }
  if (pick->index == 1) {
    static constexpr std::array<std::string_view, 2> names{"panels", "active"};
    static constexpr std::array<bool, 2> required{true, true};
    std::optional<std::vector<P>> panels;
    std::optional<std::size_t> active;
    auto r =
        read_fields(content, names, required, [&](std::size_t i, const Value& m) -> Read<void> {
          if (i == 0) return assign(panels, read_panels<P>(m));
          return assign(active, read_index(m));
        });
    if (!r) return std::unexpected(r.error());
    // `active` is not compared with the number of panels: one panel with an active index of 5 is
    // still read. Callers need Layout::validate before they rely on it.
    return Node<P>::tabs(std::move(*panels), *active);
  }
  static constexpr std::array<std::string_view, 1> names{"entries"};
  static constexpr std::array<bool, 1> required{true};
  // A plain vector is enough because the member is required; an empty array gives a stack without
  // entries. Entries do not count towards the node budget, where a stack is one node whatever its
  // length.
  std::vector<StackEntry<P>> entries;
  auto r = read_fields(content, names, required, [&](std::size_t, const Value& m) -> Read<void> {
    if (m.kind != Value::Kind::Array) return std::unexpected(invalid_type(m, "a sequence"));
    for (const Value& item : m.items) {
      auto e = read_stack_entry<P>(item);
      if (!e) return std::unexpected(e.error());
      entries.push_back(std::move(*e));
    }
    return {};
  });
  if (!r) return std::unexpected(r.error());
  return Node<P>::stack(std::move(entries));
}

}  // namespace detail

/// Reads a subtree: at most 64 levels and 8192 nodes.
template <class P>
Read<Node<P>> read_node(const Value& v) {
  // Each call starts a new count, so separate subtrees read with separate calls do not share the
  // limit.
  detail::NodeBudget budget;
  return detail::read_node_at<P>(v, 1, budget);
}

template <class P>
Read<Floating<P>> read_floating(const Value& v) {
  static constexpr std::array<std::string_view, 3> names{"panels", "active", "rect"};
  static constexpr std::array<bool, 3> required{true, true, true};
  std::optional<std::vector<P>> panels;
  std::optional<std::size_t> active;
  std::optional<FloatRect> rect;
  // As in read_stack_entry, the index means the same for both forms, so `names` has to follow the
  // declared order of Floating.
  auto field = [&](std::size_t i, const Value& m) -> Read<void> {
    if (i == 0) return detail::assign(panels, read_panels<P>(m));
    if (i == 1) return detail::assign(active, read_index(m));
    return detail::assign(rect, read_rect(m));
  };
  Read<void> r;
  if (v.kind == Value::Kind::Object)
    r = read_fields(v, names, required, field);
  else if (v.kind == Value::Kind::Array)
    r = read_elements(v, 3, "struct Floating with 3 elements", field);
  else
    return std::unexpected(invalid_type(v, "struct Floating"));
  if (!r) return std::unexpected(r.error());
  return Floating<P>{std::move(*panels), *active, *rect};
}

/// The list of floating windows.
template <class P>
Read<std::vector<Floating<P>>> read_floating_list(const Value& v) {
  // Null is refused here, not taken as an empty list; a layout without floating windows must say
  // so with [].
  if (v.kind != Value::Kind::Array) return std::unexpected(invalid_type(v, "a sequence"));
  std::vector<Floating<P>> out;
  out.reserve(v.items.size());
  for (const Value& item : v.items) {
    auto f = read_floating<P>(item);
    if (!f) return std::unexpected(f.error());
    out.push_back(std::move(*f));
  }
  return out;
}

template <class P>
Read<Layout<P>> read_layout(const Value& v) {
  static constexpr std::array<std::string_view, 2> names{"root", "floating"};
  static constexpr std::array<bool, 2> required{false, true};
  // Filled in place instead of through optionals, so members that are missing keep their defaults.
  // On an error the half-filled value is dropped and only the error is returned.
  Layout<P> out;
  auto field = [&](std::size_t i, const Value& m) -> Read<void> {
    if (i == 0) {
      // Leaves the root empty, the counterpart of the null that write_layout gives.
      if (m.is_null()) return {};
      auto n = read_node<P>(m);
      if (!n) return std::unexpected(n.error());
      out.root = std::move(*n);
      return {};
    }
    auto f = read_floating_list<P>(m);
    if (!f) return std::unexpected(f.error());
    out.floating = std::move(*f);
    return {};
  };
  Read<void> r;
  if (v.kind == Value::Kind::Object)
    r = read_fields(v, names, required, field);
  else if (v.kind == Value::Kind::Array)
    r = read_elements(v, 2, "struct Layout with 2 elements", field);
  else
    return std::unexpected(invalid_type(v, "struct Layout"));
  if (!r) return std::unexpected(r.error());
  return out;
}

template <class P>
Read<Location<P>> read_location(const Value& v) {
  static constexpr std::array<std::string_view, 6> names{"floating", "anchor", "placement",
                                                         "size",     "stack",  "sibling"};
  // Only the placement must be present. For the optional members other than `sibling`, null means
  // the same as leaving the member out.
  static constexpr std::array<bool, 6> required{false, false, true, false, false, false};
  Location<P> out;
  auto field = [&](std::size_t i, const Value& m) -> Read<void> {
    switch (i) {
      case 0: {
        // read_rect expects a real rectangle, so null has to be caught first; `size` and `stack`
        // do the same below.
        if (m.is_null()) return {};
        return detail::assign(out.floating, read_rect(m));
      }
      case 1: {
        auto a = read_optional_panel<P>(m);
        if (!a) return std::unexpected(a.error());
        out.anchor = std::move(*a);
        return {};
      }
      case 2: {
        auto p = read_placement<P>(m);
        if (!p) return std::unexpected(p.error());
        out.placement = std::move(*p);
        return {};
      }
      case 3: {
        if (m.is_null()) return {};
        return detail::assign(out.size, read_split_size(m));
      }
      case 4: {
        if (m.is_null()) return {};
        constexpr std::string_view kTuple = "a tuple of size 2";
        if (m.kind != Value::Kind::Array) return std::unexpected(invalid_type(m, kTuple));
        // Collected apart and stored only after both elements have been read, so out.stack is
        // never half filled. For example [true, 120] gives an open stack of height 120, and
        // [false, null] a closed one without a height.
        model::StackState state;
        auto r = read_elements(m, 2, kTuple, [&](std::size_t k, const Value& e) -> Read<void> {
          if (k == 0) {
            auto b = read_bool(e);
            if (!b) return std::unexpected(b.error());
            state.open = *b;
            return {};
          }
          auto h = read_optional_f32(e);
          if (!h) return std::unexpected(h.error());
          state.height = *h;
          return {};
        });
        if (!r) return r;
        out.stack = state;
        return {};
      }
      default: {
        // There is no test for null here: read_panels accepts nothing but an array, so a null
        // sibling list is an error while a missing one leaves it empty.
        auto s = read_panels<P>(m);
        if (!s) return std::unexpected(s.error());
        out.sibling = std::move(*s);
        return {};
      }
    }
  };
  Read<void> r;
  if (v.kind == Value::Kind::Object)
    r = read_fields(v, names, required, field);
  else if (v.kind == Value::Kind::Array)
    r = read_elements(v, 6, "struct Location with 6 elements", field);
  else
    return std::unexpected(invalid_type(v, "struct Location"));
  if (!r) return std::unexpected(r.error());
  return out;
}

template <class P>
Read<Action<P>> read_action(const Value& v) {
  auto pick = pick_variant(v, kActionNames);
  if (!pick) return std::unexpected(pick.error());
  if (auto r = detail::expect_struct_variant(*pick); !r) return std::unexpected(r.error());
  const Value& content = *pick->content;

  // Every member any action has; each variant marks the ones it takes.
  enum Field : std::size_t { kPanel, kAnchor, kPlacement, kRect, kPath, kSize, kOpen, kHeight };
  // Indexed by Field, so the names must stand in the same order as the enumerators.
  static constexpr std::array<std::string_view, 8> all{"panel", "anchor", "placement", "rect",
                                                       "path",  "size",   "open",      "height"};
  std::optional<P> panel, anchor;
  // Decides how the shared anchor member is read: Move and OpenAt need a panel, while Open also
  // takes null. It must be set before `run` is called, because the callback looks at it while
  // reading.
  bool anchor_required = false;
  std::optional<Placement<P>> placement;
  std::optional<FloatRect> rect;
  std::optional<std::vector<bool>> path;
  std::optional<SplitSize> size;
  std::optional<bool> open;
  std::optional<float> height;

  // Reads the content with just the members one action takes, each paired with whether it is
  // required. The index given to the callback counts within that list, and `ids` maps it back to a
  // Field: for {kPanel, kHeight}, index 1 means kHeight and not kAnchor.
  auto run = [&](std::initializer_list<std::pair<Field, bool>> fields) -> Read<void> {
    std::array<std::string_view, 8> names{};
    std::array<Field, 8> ids{};
    std::array<bool, 8> required{};
    std::size_t n = 0;
    for (auto [f, r] : fields) {
      names[n] = all[f];
      ids[n] = f;
      required[n] = r;
      ++n;
    }
    // The spans are cut to the n entries in use, so the empty names left in the arrays are not
    // taken for members.
    return read_fields(content, std::span<const std::string_view>(names.data(), n),
                       std::span<const bool>(required.data(), n),
                       [&](std::size_t i, const Value& m) -> Read<void> {
                         switch (ids[i]) {
                           case kPanel:
                             return detail::assign(panel, read_panel<P>(m));
                           case kAnchor: {
                             if (anchor_required) return detail::assign(anchor, read_panel<P>(m));
                             auto a = read_optional_panel<P>(m);
                             if (!a) return std::unexpected(a.error());
                             anchor = std::move(*a);
                             return {};
                           }
                           case kPlacement:
                             return detail::assign(placement, read_placement<P>(m));
                           case kRect:
                             return detail::assign(rect, read_rect(m));
                           case kPath:
                             return detail::assign(path, read_path(m));
                           case kSize:
                             return detail::assign(size, read_split_size(m));
                           case kOpen:
                             return detail::assign(open, read_bool(m));
                           case kHeight: {
                             auto h = read_optional_f32(m);
                             if (!h) return std::unexpected(h.error());
                             height = *h;
                             return {};
                           }
                         }
                         return {};
                       });
  };

  // The cases are positions in kActionNames. Actions with the same members share a case and are
  // told apart once the fields have been read.
  switch (pick->index) {
    case 0:
    case 5: {
      anchor_required = true;
      if (auto r = run({{kPanel, true}, {kAnchor, true}, {kPlacement, true}}); !r)
        return std::unexpected(r.error());
      // These dereferences count on `run` having marked the members as required; changing a flag
      // to false above would need a check here.
      if (pick->index == 0) return Action<P>{model::Move<P>{*panel, *anchor, *placement}};
      return Action<P>{model::OpenAt<P>{*panel, *anchor, *placement}};
    }
    case 1:
    case 6: {
      if (auto r = run({{kPanel, true}, {kRect, true}}); !r) return std::unexpected(r.error());
      if (pick->index == 1) return Action<P>{model::Float<P>{*panel, *rect}};
      return Action<P>{model::MoveFloating<P>{*panel, *rect}};
    }
    case 2:
    case 3: {
      if (auto r = run({{kPanel, true}}); !r) return std::unexpected(r.error());
      if (pick->index == 2) return Action<P>{model::Close<P>{*panel}};
      return Action<P>{model::Activate<P>{*panel}};
    }
    case 4: {
      if (auto r = run({{kPanel, true}, {kAnchor, false}}); !r) return std::unexpected(r.error());
      // The anchor is passed on as an optional: missing and null both arrive as empty.
      return Action<P>{model::Open<P>{*panel, anchor}};
    }
    case 7: {
      if (auto r = run({{kPath, true}, {kSize, true}}); !r) return std::unexpected(r.error());
      return Action<P>{model::ResizeSplit{std::move(*path), *size}};
    }
    case 8: {
      if (auto r = run({{kPanel, true}, {kOpen, true}}); !r) return std::unexpected(r.error());
      return Action<P>{model::SetStackOpen<P>{*panel, *open}};
    }
    // Reached for index 9, ResizeStack, the one name without a case of its own.
    default: {
      if (auto r = run({{kPanel, true}, {kHeight, false}}); !r) return std::unexpected(r.error());
      // An absent or null height arrives empty, so both forms give the same action.
      return Action<P>{model::ResizeStack<P>{*panel, height}};
    }
  }
}

/// Parses text and reads a layout from it.
template <class P>
Read<Layout<P>> parse_layout(std::string_view text) {
  // Text that is not well-formed JSON fails here, and a wrong shape fails in read_layout; callers
  // get both as the same error type.
  auto v = parse(text);
  if (!v) return std::unexpected(v.error());
  return read_layout<P>(*v);
}

/// Parses text and reads an action from it.
template <class P>
Read<Action<P>> parse_action(std::string_view text) {
  auto v = parse(text);
  if (!v) return std::unexpected(v.error());
  return read_action<P>(*v);
}

/// Reads a unit-variant panel type (such as a plain enumeration) by its names.
template <class P, std::size_t N>
Read<P> read_named_panel(const Value& v, const std::array<std::string_view, N>& names) {
  auto i = read_unit_variant(v, names);
  if (!i) return std::unexpected(i.error());
  // The position in `names` becomes the enumerator's value, so the names must be listed in the
  // order of enumerators that count up from 0. With two names, the second gives static_cast<P>(1).
  return static_cast<P>(*i);
}

}  // namespace loom_ui::docking::json
