#pragma once
// Plug-ins of the context: code outside the toolkit that sees every pass from the side.
// A plug-in may add input at the start of a pass, after the window system's own events
// are queued and before the pass reads them, and read what the pass produced at its end
// (the widget tree, when the context was asked to report it). An automation channel
// drives the window through one.

#include <optional>
#include <string_view>
#include <vector>

#include "loom/ui/gui/input.hpp"
#include "loom/ui/gui/registry.hpp"
#include "loom/ui/gui/types.hpp"

namespace loom_ui::gui {

class Context;

// What one pass produced, handed to the plug-ins at its end.
struct PassOutput {
  // The pass's widgets in drawing order (the registry's finished frame), only while the
  // context reports its widget tree; null otherwise.
  const std::vector<WidgetNode>* widgets = nullptr;
  // The widget holding the keyboard focus when the pass ended.
  std::optional<Id> focus;
};

class Plugin {
 public:
  virtual ~Plugin() = default;
  // The name the context knows the plug-in by; one plug-in per name.
  virtual std::string_view debug_name() const = 0;
  // Once, when the context first takes the plug-in.
  virtual void setup(Context&) {}
  virtual void on_begin_pass(Context&) {}
  virtual void on_end_pass(Context&) {}
  // Start of a pass: events pushed into `input` (and actions queued on the registry)
  // reach this very pass.
  virtual void input_hook(Context&, InputQueue& input) { (void)input; }
  // End of a pass, after the registry finished its frame.
  virtual void output_hook(Context&, const PassOutput& output) { (void)output; }
};

}  // namespace loom_ui::gui
