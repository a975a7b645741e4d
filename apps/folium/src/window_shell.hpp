#pragma once
// The one seam between the start-up and the window: everything the start-up decided
// goes to the shell, which opens the window and runs the frame loop until it closes.

#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "folium/platform/portable.hpp"
#include "launch.hpp"
#include "single_instance.hpp"

namespace folium_ui {
class StartOpens;
}

namespace folium {

class Storage;

// What the start-up hands over when it reaches the window.
struct StartupState {
  Launch launch;
  // Present when this process serves later starts.
  std::optional<single_instance::Server> server;
  // The settings folder (portable data folder or the user's); may be unknown.
  std::optional<std::filesystem::path> settings_folder;
  const folium_platform::portable::Portable* portable = nullptr;
  // The files of the command line, begun before the window by the shell that opens it,
  // and the application's stored settings as that shell read them first.
  std::shared_ptr<folium_ui::StartOpens> start_opens;
  std::optional<std::string> stored_settings;
  // The storage file as that shell read it, once: the window and the application take
  // their settings from it rather than reading the file again.
  std::shared_ptr<Storage> storage;
};

// A window shell failure; `gpu` marks a failure of the GPU renderer.
struct ShellError {
  std::string diagnostic;
  bool gpu = false;
};

class WindowShell {
 public:
  virtual ~WindowShell() = default;
  // Runs the window until it closes.
  virtual std::expected<void, ShellError> run(StartupState state) = 0;
};

// The shell used until the real window exists: it logs that there is no window yet and
// returns at once. Test hook: FOLIUM_TEST_HOLD_MS=<n> keeps the process alive for n ms
// (at most 60000), logging every path handed over by later starts, so that tests can
// drive a serving instance.
std::unique_ptr<WindowShell> make_placeholder_shell();

}  // namespace folium
