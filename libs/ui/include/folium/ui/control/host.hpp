#pragma once
// What the control channel asks of the application: set an option, open a file, quit,
// report the window's state, run a command and list the commands, over the window the
// channel drives (window.hpp), on the UI thread during the frame's control step.

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "folium/ui/control/frames.hpp"
#include "folium/ui/control/window.hpp"

namespace loom_ui::gui {
class Context;
}

namespace folium_ui::control {

class Host {
 public:
  explicit Host(Window& window) : window_(window) {}

  // {"set": name, "value": value}, or the option's own refusal.
  Reply set(std::string_view name, std::string_view value);
  // {"open": path, "password_prompt": …} once a tab opened or a password is asked for;
  // else the notification the open showed, or "couldn't open {path}". A path that names
  // something other than a regular file (a folder, a pipe, a device) is refused before
  // anything reads it, so that the window never waits on it.
  Reply open(const std::string& path);
  // True when the window closes now; false when unsaved work starts the save-before-close
  // questions first.
  bool quit(loom_ui::gui::Context& ctx);
  // The snapshot of the window (every member always present).
  nlohmann::json state() const;
  // What the open documents hold, by the program's own count: documents, tabs, undo and
  // redo steps, page images and their bytes, live textures and render pools. Closing a
  // tab takes its share out of every figure.
  nlohmann::json memory(loom_ui::gui::Context& ctx) const;
  // {"ran": id} for an enabled command of the table (run through `execute`).
  Reply command(std::string_view id);
  // {"commands": [...]}: every table entry in order and the dock pseudo-command last.
  nlohmann::json commands() const;

 private:
  Window& window_;
};

}  // namespace folium_ui::control
