/*
 * Double-buffers widget nodes, events and actions between frames. Widgets record nodes while a
 * frame is built, and end_frame publishes them for the lookups, which therefore see the last
 * finished frame. Actions run the other way: begin_frame hands the queued ones to the widgets,
 * which take them before end_frame discards the rest.
 */
#include "loom/ui/gui/registry.hpp"

#include <algorithm>

namespace loom_ui::gui {

std::string_view role_name(Role role) {
  switch (role) {
    case Role::Window:
      return "Window";
    case Role::Group:
      return "Group";
    case Role::Button:
      return "Button";
    case Role::Tab:
      return "Tab";
    case Role::CheckBox:
      return "CheckBox";
    case Role::TextField:
      return "TextField";
    case Role::MenuItem:
      return "MenuItem";
    case Role::Splitter:
      return "Splitter";
    case Role::Slider:
      return "Slider";
    case Role::Link:
      return "Link";
    case Role::Label:
      return "Label";
  }
  // Reached for a value outside the enumerators.
  return "Group";
}

void Registry::begin_frame() {
  building_.clear();
  events_building_.clear();
  // Actions no widget took in their frame are dropped: the widget is gone.
  current_ = std::move(queued_);
  // A moved-from container has unspecified contents, so it is cleared before more actions are
  // queued.
  queued_.clear();
}

void Registry::end_frame() {
  last_ = std::move(building_);
  building_.clear();
  last_events_ = std::move(events_building_);
  events_building_.clear();
  current_.clear();
}

void Registry::record(WidgetNode node) { building_.push_back(std::move(node)); }

void Registry::describe(Id id, std::string_view text) {
  // Searching from the back finds the newest node with this id. An unlabelled node also takes the
  // text as its label, so find can match it; an unknown id changes nothing.
  for (auto it = building_.rbegin(); it != building_.rend(); ++it) {
    if (it->id != id) continue;
    it->description = std::string(text);
    if (it->label.empty()) it->label = std::string(text);
    return;
  }
}

// Removes the action it returns, so one request is acted on once; a second equal action stays for
// another call.
std::optional<Action> Registry::take(Id id, ActionKind kind) {
  auto it = std::find_if(current_.begin(), current_.end(),
                         [&](const Action& a) { return a.target == id && a.kind == kind; });
  if (it == current_.end()) return std::nullopt;
  Action action = std::move(*it);
  current_.erase(it);
  return action;
}

std::optional<Action> Registry::take_any(Id id) {
  auto it = std::find_if(current_.begin(), current_.end(),
                         [&](const Action& a) { return a.target == id; });
  if (it == current_.end()) return std::nullopt;
  Action action = std::move(*it);
  current_.erase(it);
  return action;
}

std::optional<WidgetNode> Registry::find(Role role, std::string_view label) const {
  for (const auto& n : last_) {
    if (n.role == role && n.label == label) return n;
  }
  return std::nullopt;
}

std::optional<WidgetNode> Registry::node(Id id) const {
  for (const auto& n : last_) {
    if (n.id == id) return n;
  }
  return std::nullopt;
}

}  // namespace loom_ui::gui
