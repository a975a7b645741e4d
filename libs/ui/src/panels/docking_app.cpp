// The panel workspace together with the panel flags: the per-frame showing and hiding,
// the reveal queue, and the changes from the dock surface, the commands and the control
// channel, each made on a checked copy of the workspace that replaces it once accepted.

#include <cmath>

#include <nlohmann/json.hpp>

#include "folium/ui/i18n/describe.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/panels/dock.hpp"
#include "folium/ui/panels/docking.hpp"

namespace folium_ui::docking {
namespace gui = loom_ui::gui;
namespace json = loom_ui::docking::json;

namespace {

using Json = nlohmann::json;
using Unexpected = std::unexpected<std::string>;

// The layout hands out pointers, so the pointed-to values are compared; an empty layout shows no
// panel.
bool layout_shows(const Layout& layout, Panel panel) {
  for (const Panel* p : layout.panels())
    if (*p == panel) return true;
  return false;
}

// A member of the request, or null when it is absent.
const Json* member(const Json& object, std::string_view name) {
  auto it = object.find(name);
  return it == object.end() ? nullptr : &*it;
}

// A value handed to the dock readers: deep nesting is refused before it is converted.
std::expected<json::Value, std::string> dock_value(const Json& value) {
  // An explicit stack replaces recursion, so deep input cannot exhaust the call stack during this
  // walk. The value itself is depth 1 and scalars are not counted: in [[7]] the outer array is at
  // 1, the inner at 2, and 7 is skipped.
  std::vector<std::pair<const Json*, std::size_t>> work{{&value, 1}};
  while (!work.empty()) {
    auto [v, depth] = work.back();
    work.pop_back();
    if (!v->is_structured()) continue;
    // A container exactly at the limit is still accepted; the first one beyond it ends the walk
    // before any conversion starts.
    if (depth > json::kMaxNesting) return Unexpected(json::limit_exceeded().message);
    for (const auto& item : *v) work.emplace_back(&item, depth + 1);
  }
  auto out = json::from_nlohmann(value);
  if (!out) return Unexpected(out.error().message);
  return std::move(*out);
}

// The member `name` of a request as the dock readers take it; "{name} is required" when the
// request has none.
std::expected<json::Value, std::string> required_value(const Json& request,
                                                       std::string_view name) {
  const Json* v = member(request, name);
  if (v == nullptr) return Unexpected(std::string(name) + " is required");
  return dock_value(*v);
}

// Accepts a finite JSON number from -1,000,000 to 1,000,000, both ends included, or from 0 upwards
// when non_negative is set. Strings, booleans and null are refused before the conversion to
// double.
bool bounded(const Json& v, bool non_negative) {
  if (!v.is_number()) return false;
  const double d = v.get<double>();
  return std::isfinite(d) && std::abs(d) <= 1'000'000.0 && (!non_negative || d >= 0);
}

// The docking action a request of the "operation" form names, or "open" handled on the
// copy directly (then none is returned).
std::expected<std::optional<Action>, std::string> operation_action(const Json& request,
                                                                   Workspace& copy) {
  const Json* op = member(request, "operation");
  if (op == nullptr || !op->is_string()) return Unexpected("operation is required");
  const std::string name = op->get<std::string>();
  // This operation names a split by its path, so it is handled before the panel member is
  // demanded. The path is read before the size, so a request lacking both is told about the path.
  if (name == "resizeSplit") {
    auto pv = required_value(request, "path");
    if (!pv) return Unexpected(pv.error());
    auto steps = json::read_path(*pv);
    if (!steps) return Unexpected(steps.error().message);
    auto sv = required_value(request, "size");
    if (!sv) return Unexpected(sv.error());
    auto s = json::read_split_size(*sv);
    if (!s) return Unexpected(s.error().message);
    return Action{model::ResizeSplit{std::move(*steps), *s}};
  }
  // Each remaining operation needs a panel, so an unknown operation without one is answered with
  // "panel is required", not with the list of operations.
  const Json* panel_value = member(request, "panel");
  if (panel_value == nullptr || !panel_value->is_string()) return Unexpected("panel is required");
  auto panel = parse_panel(panel_value->get<std::string>());
  if (!panel) return Unexpected(panel.error());
  const Panel p = *panel;
  // The copy already changes here, and the returned Activate is then applied to that same copy. If
  // either step fails the caller drops the copy, so the stored workspace does not end up half
  // opened.
  if (name == "open") {
    if (auto r = copy.set_visible(p, true); !r) return Unexpected(r.error().message());
    return Action{model::Activate<Panel>{p}};
  }
  if (name == "close") return Action{model::Close<Panel>{p}};
  if (name == "activate") return Action{model::Activate<Panel>{p}};
  if (name == "float" || name == "moveFloating") {
    const Json* rect = member(request, "rect");
    if (rect == nullptr || !rect->is_array() || rect->size() != 4)
      return Unexpected("rect must be [x,y,width,height]");
    model::FloatRect r{};
    for (std::size_t i = 0; i < 4; ++i) {
      // The range is checked on the double, before the narrowing to float. Negative values pass
      // for all four entries.
      if (!bounded((*rect)[i], false)) return Unexpected("rect values must be finite and bounded");
      r[i] = static_cast<float>((*rect)[i].get<double>());
    }
    if (name == "float") return Action{model::Float<Panel>{p, r}};
    return Action{model::MoveFloating<Panel>{p, r}};
  }
  if (name == "move") {
    const Json* target = member(request, "target");
    if (target == nullptr || !target->is_string()) return Unexpected("target is required");
    auto anchor = parse_panel(target->get<std::string>());
    if (!anchor) return Unexpected(anchor.error());
    // Center stands when the zone is absent or not a string; only a string outside the table is
    // refused.
    model::Zone zone = model::Zone::Center;
    if (const Json* z = member(request, "zone"); z != nullptr && z->is_string()) {
      static constexpr std::array<std::pair<std::string_view, model::Zone>, 5> kZones{{
          {"center", model::Zone::Center},
          {"left", model::Zone::Left},
          {"right", model::Zone::Right},
          {"top", model::Zone::Top},
          {"bottom", model::Zone::Bottom},
      }};
      const std::string text = z->get<std::string>();
      auto it =
          std::ranges::find(kZones, std::string_view(text), &decltype(kZones)::value_type::first);
      if (it == kZones.end()) return Unexpected("zone must be center, left, right, top or bottom");
      zone = it->second;
    }
    // Absent and null mean different things here, as member() gives a null pointer only for the
    // former. For a center move, no "before" keeps split(Center), null gives tab() and a panel ID
    // gives tab(that panel). For the other zones even a null "before" is refused.
    const Json* before = member(request, "before");
    model::Placement<Panel> placement = model::Placement<Panel>::split(zone);
    if (zone != model::Zone::Center) {
      if (before != nullptr) return Unexpected("before only applies to a center move");
    } else if (before != nullptr) {
      if (before->is_null()) {
        placement = model::Placement<Panel>::tab();
      } else if (before->is_string()) {
        auto b = parse_panel(before->get<std::string>());
        if (!b) return Unexpected(b.error());
        placement = model::Placement<Panel>::tab(*b);
      } else {
        return Unexpected("before must be a panel ID or null");
      }
    }
    return Action{model::Move<Panel>{p, *anchor, placement}};
  }
  if (name == "setStackOpen") {
    const Json* open = member(request, "open");
    if (open == nullptr || !open->is_boolean()) return Unexpected("open must be a boolean");
    return Action{model::SetStackOpen<Panel>{p, open->get<bool>()}};
  }
  // The height must be present, but it may be null, which passes on an empty optional instead of a
  // number.
  if (name == "resizeStack") {
    const Json* height = member(request, "height");
    if (height == nullptr) return Unexpected("height is required");
    std::optional<float> h;
    if (!height->is_null()) {
      if (!bounded(*height, true)) return Unexpected("height must be finite and bounded");
      h = static_cast<float>(height->get<double>());
    }
    return Action{model::ResizeStack<Panel>{p, h}};
  }
  return Unexpected(
      "operation must be open, close, activate, float, move, moveFloating, resizeSplit, "
      "setStackOpen or resizeStack");
}

}  // namespace

// Carries the flags into the workspace; publish_visibility goes the other way. It stops at the
// first refusal, when the Tools change may already be made, so callers pass a workspace they can
// discard or replace.
Result Dock::follow_flags(Workspace& w) const {
  if (auto r = w.set_visible(Panel::Tools, state_.left_open); !r) return r;
  return w.set_visible(Panel::Inspector, state_.right.has_value());
}

// The queue is emptied before the loop, so a request is served at most once. One for a panel that
// is not shown is dropped, not kept for later, and a refused activation is ignored.
void Dock::drain_reveals(Workspace& workspace) {
  const auto queued = std::exchange(state_.pending_reveals, {});
  for (const Panel panel : queued) {
    if (std::to_underlying(panel) >= kPanelNames.size()) continue;
    if (workspace.shows(panel)) (void)workspace.apply(model::Activate<Panel>{panel});
  }
}

// Brings the flags in line with a layout. The inspector's flag also holds its tab, so it is
// touched only when visibility differs: an inspector already open keeps its tab, and one newly
// shown starts on Comments with a reveal queued. Hiding it while on Comments records that in
// comments_closed.
void Dock::publish_visibility(const Layout& layout) {
  state_.left_open = layout_shows(layout, Panel::Tools);
  const bool inspector = layout_shows(layout, Panel::Inspector);
  const bool read = workspace_.mode() == Mode::Read;
  if (!inspector && state_.right) {
    if (read) state_.read_right.reset();
    if (*state_.right == RightPanel::Comments) state_.comments_closed = true;
    state_.right.reset();
  } else if (inspector && !state_.right) {
    if (read) state_.read_right.reset();
    state_.comments_closed = false;
    state_.right = RightPanel::Comments;
    state_.pending_reveals.push_back(Panel::Inspector);
  }
}

// Starting point for a change: the flags may have moved since the workspace was stored, so they
// are applied before validation. All of this happens on the copy, so a failure leaves the state as
// it was.
std::expected<Workspace, LayoutError> Dock::checked() const {
  Workspace copy = state_.workspace;
  if (auto r = follow_flags(copy); !r) return std::unexpected(r.error());
  if (auto r = copy.validate(); !r) return std::unexpected(r.error());
  return copy;
}

// The flags are taken from the layout before it is moved away. They must follow it: if Tools was
// closed but left_open stayed true, the next follow_flags would open Tools again.
void Dock::adopt(Workspace workspace) {
  publish_visibility(workspace.layout);
  state_.workspace = std::move(workspace);
}

// Only the inspector's visibility survives a reset. Tools takes its default, and adopt writes that
// back to left_open.
Result Dock::reset() {
  Workspace copy = Workspace::defaults();
  if (auto r = copy.set_visible(Panel::Inspector, state_.right.has_value()); !r) return r;
  adopt(std::move(copy));
  return {};
}

Result Dock::apply_action(Action action) {
  auto copy = checked();
  if (!copy) return std::unexpected(copy.error());
  if (auto r = copy->apply(std::move(action)); !r) return r;
  adopt(std::move(*copy));
  return {};
}

std::expected<nlohmann::json, std::string> Dock::command(bool reset_first,
                                                         const nlohmann::json& request) {
  const auto said = [](const LayoutError& error) { return Unexpected(error.message()); };
  // A reset ignores the request altogether, so it may be empty or of any type.
  if (reset_first) {
    if (auto r = reset(); !r) return said(r.error());
    return Json{{"docking", to_json(state_.workspace)}};
  }
  auto copy = checked();
  if (!copy) return said(copy.error());
  if (!request.is_object() || request.empty()) return Unexpected("operation is required");
  // The "action" form wins when a request carries both forms; "operation" is then not looked at.
  if (const Json* a = member(request, "action")) {
    auto v = dock_value(*a);
    if (!v) return Unexpected(v.error());
    auto action = json::read_action<Panel>(*v);
    if (!action) return Unexpected(action.error().message);
    if (auto r = copy->apply(std::move(*action)); !r) return said(r.error());
  } else {
    auto action = operation_action(request, *copy);
    if (!action) return Unexpected(action.error());
    if (*action)
      if (auto r = copy->apply(std::move(**action)); !r) return said(r.error());
  }
  adopt(std::move(*copy));
  return Json{{"docking", to_json(state_.workspace)}};
}

// Translates a split's path in the displayed layout, where the inspector may be hidden, into its
// path in the saved one. If the saved root has an inner split first and only the inspector second,
// the root is passed over and the inner split is tried at {false}. Gives nothing when no split
// matches.
std::optional<std::vector<bool>> saved_split_path(const Layout& workspace, const Layout& displayed,
                                                  const std::vector<bool>& path) {
  if (!displayed.root || !workspace.root) return std::nullopt;
  const Node* target = &*displayed.root;
  // In a path, false leads to the first child and true to the second; a step below a node that is
  // not a split has no answer.
  for (bool step : path) {
    const auto* s = target->as_split();
    if (s == nullptr) return std::nullopt;
    target = step ? s->second.get() : s->first.get();
    if (target == nullptr) return std::nullopt;
  }
  // A side that is missing or holds only the inspector does not count, so a split with such a side
  // is not a candidate.
  auto has_other = [](const Node* n) {
    if (n == nullptr) return false;
    std::vector<const Panel*> members;
    model::node_members(*n, members);
    return std::ranges::any_of(members, [](const Panel* p) { return *p != Panel::Inspector; });
  };
  std::vector<std::pair<const Node*, std::vector<bool>>> work{{&*workspace.root, {}}};
  while (!work.empty()) {
    auto [n, at] = std::move(work.back());
    work.pop_back();
    const auto* s = n->as_split();
    if (s == nullptr) continue;
    if (has_other(s->first.get()) && has_other(s->second.get())) {
      // The close runs on a copy of the subtree, leaving the saved layout intact; what remains is
      // compared by value with the displayed split.
      Layout copy;
      copy.root = *n;
      (void)copy.apply_with_permissions(model::Close<Panel>{Panel::Inspector}, permissions);
      if (copy.root && *copy.root == *target) return at;
    }
    // The path is copied for the second child before it is moved into the first. The second is
    // pushed first, so the first is visited first and the earliest match from the root wins.
    auto second = at;
    second.push_back(true);
    auto first = std::move(at);
    first.push_back(false);
    if (s->second) work.emplace_back(s->second.get(), std::move(second));
    if (s->first) work.emplace_back(s->first.get(), std::move(first));
  }
  return std::nullopt;
}

void Dock::show(gui::Ui& ui, const Bodies& bodies) {
  // The workspace is held locally while drawing and stored again at the end, so a change made to
  // state_.workspace in between would be overwritten.
  Workspace ws = std::exchange(state_.workspace, Workspace::defaults());
  Result usable = ws.validate();
  if (usable) usable = follow_flags(ws);
  if (!usable) {
    notices_.notify("Panel layout could not be restored: {error}",
                    {{"error", i18n::describe(usable.error())}});
    ws = Workspace::defaults();
    (void)follow_flags(ws);
  }
  // Drained before drawing so that waiting reveals take effect in this frame; the second drain
  // takes those queued while drawing.
  drain_reveals(ws);
  const bool document = documents_.active().has_value();
  // Without a document the inspector is closed only in this copy, so the saved layout keeps its
  // place for it.
  Layout displayed = ws.layout;
  if (!document && ws.shows(Panel::Inspector))
    (void)displayed.apply_with_permissions(model::Close<Panel>{Panel::Inspector}, permissions);
  std::vector<Action> actions = draw(ui, displayed, bodies);
  (void)follow_flags(ws);
  drain_reveals(ws);
  // Read from ws and not from displayed, which would clear the inspector's flag whenever no
  // document is open.
  publish_visibility(ws.layout);
  // Must come before run_actions, since apply_action starts from a copy of the stored workspace.
  state_.workspace = std::move(ws);
  run_actions(std::move(actions), displayed);
}

void Dock::run_actions(std::vector<Action> actions, const Layout& displayed) {
  const bool document = documents_.active().has_value();
  for (Action& action : actions) {
    if (!document)
      if (auto* resize = std::get_if<model::ResizeSplit>(&action)) {
        // Looked up afresh for each action, as earlier ones in the list may have changed the saved
        // layout; a resize without a match is skipped silently.
        auto found = saved_split_path(state_.workspace.layout, displayed, resize->path);
        if (!found) continue;
        resize->path = std::move(*found);
      }
    // A refused action is reported and the rest still run, each on its own checked copy.
    if (auto r = apply_action(std::move(action)); !r)
      notices_.notify("Panel move was not applied: {error}", {{"error", i18n::describe(r.error())}});
  }
}

}  // namespace folium_ui::docking
