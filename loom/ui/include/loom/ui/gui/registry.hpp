#pragma once
// The per-frame widget registry: what every interactive widget drew this frame (its id,
// parent, role, label, value, flags and bounds), the last complete frame as data, the
// actions queued on ids for the next frame and the events widgets produced. It is the
// accessibility tree and the hook tests use to find and press widgets.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "loom/ui/gui/types.hpp"

namespace loom_ui::gui {

enum class Role {
  Window,
  Group,
  Button,
  Tab,
  CheckBox,
  TextField,
  MenuItem,
  Splitter,
  Slider,
  Link,
  Label
};

std::string_view role_name(Role role);

struct WidgetFlags {
  bool selected = false;
  bool toggled = false;
  // A toggle that is neither on nor off (some of what it stands for is on).
  bool mixed = false;
  bool disabled = false;
  // The widget acts on a click (a label or a plain area does not).
  bool clickable = false;
  bool focusable = false;
  // A secret field (a password): the registry never holds its value.
  bool secret = false;
  friend bool operator==(const WidgetFlags&, const WidgetFlags&) = default;
};

struct WidgetNode {
  Id id = 0;
  Id parent = 0;
  Role role = Role::Group;
  std::string label;
  std::string value;
  WidgetFlags flags;
  Rect bounds;
  // What the widget's tooltip says.
  std::string description;
};

enum class ActionKind { Click, Focus, SetValue, Increment, Decrement };

struct Action {
  Id target = 0;
  ActionKind kind = ActionKind::Click;
  std::string value;  // for SetValue
};

enum class EventKind { Clicked, Changed, FocusGained };

struct OutputEvent {
  Id id = 0;
  EventKind kind = EventKind::Clicked;
};

class Registry {
 public:
  // Starts a frame: the actions queued so far become this frame's, the tree under
  // construction is emptied.
  void begin_frame();
  // Ends a frame: its tree and events become the last complete frame.
  void end_frame();

  void record(WidgetNode node);
  // Gives the widget recorded last with `id` in the building frame the tooltip text; a
  // widget without a label of its own (an icon button) is labelled by it too.
  void describe(Id id, std::string_view text);
  void emit(OutputEvent event) { events_building_.push_back(event); }

  // Queues an action that the widget with that id consumes next frame.
  void queue(Action action) { queued_.push_back(std::move(action)); }
  bool has_queued() const { return !queued_.empty(); }
  // Takes this frame's first action of `kind` for `id`.
  std::optional<Action> take(Id id, ActionKind kind);
  // Takes this frame's first action of any kind for `id`.
  std::optional<Action> take_any(Id id);

  const std::vector<WidgetNode>& last_frame() const { return last_; }
  const std::vector<OutputEvent>& last_events() const { return last_events_; }
  // Nodes of the building frame, in drawing order (the focus order for Tab).
  const std::vector<WidgetNode>& building() const { return building_; }

  // The first node of the last complete frame with this role and label.
  std::optional<WidgetNode> find(Role role, std::string_view label) const;
  std::optional<WidgetNode> node(Id id) const;

 private:
  std::vector<WidgetNode> building_;
  std::vector<WidgetNode> last_;
  std::vector<OutputEvent> events_building_;
  std::vector<OutputEvent> last_events_;
  std::vector<Action> queued_;
  std::vector<Action> current_;
};

}  // namespace loom_ui::gui
