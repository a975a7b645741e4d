#pragma once
// The window shell's application interface and the creation context the application
// creator receives once the window and its renderer exist.

#include <array>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "loom/ui/gui/context.hpp"
#include "storage.hpp"
#include "window_shell.hpp"

namespace folium_ui {
class FoliumApp;
}

namespace folium {

// What the renderer tells the application: the GPU adapter and device, or nothing when
// the OpenGL back end draws.
struct RendererFacts {
  bool gpu = false;
  std::string adapter_name;
  std::string device_type;
  std::string backend;
  std::uint32_t max_texture_dimension_2d = 0;
};

struct CreationContext {
  loom_ui::gui::Context& gui;
  Storage* storage = nullptr;  // none when the settings folder is unknown
  RendererFacts renderer;
  // Brings the window forward (UI thread only).
  std::function<void()> bring_forward;
};

// One frame as the application sees it.
struct Frame {
  loom_ui::gui::Context& gui;
  std::vector<std::string> dropped_files;
  // The window's new title, when the application changes it this frame.
  std::optional<std::string> title;
  // The window was asked to close in this frame (its close button, the window manager,
  // a termination signal). The shell closes it after the frame when `close` is set; an
  // application that asks first clears it and sets it when the answers allow.
  bool close_requested = false;
  bool close = false;
  // Full screen on or off, when the application changes it this frame.
  std::optional<bool> full_screen;
  // The window's new inner size in points, when the application asks for one.
  std::optional<std::array<float, 2>> inner_size;
  // Text for the clipboard.
  std::optional<std::string> clipboard;
  // Screenshots the previous frame asked for (by number), and those this frame asks for:
  // the back buffer after drawing, before the swap, delivered in the next frame.
  std::vector<std::pair<std::uint64_t, loom_ui::gui::Image>> screenshots;
  std::vector<std::uint64_t> screenshot_requests;
  // The title bar asked to move the window with the pointer, or to flip maximised.
  bool start_move = false;
  bool toggle_maximized = false;
  // This frame painted the pixels of a document page (not a placeholder): the shell
  // notes when the first such frame reaches the screen.
  bool page_shown = false;
  // This frame is not shown: it laid out a document's first pages and handed out their
  // renders before making its icons, and the next frame, drawn at once, shows both.
  bool held_back = false;
};

// The slots in the shell's order: the per-frame logic and drawing, saving, the exit
// hook, the auto-save interval, the clear colour, whether the toolkit's own memory is
// persisted and the raw-input hook.
class App {
 public:
  virtual ~App() = default;
  // Before the toolkit's frame begins (fonts are built here); `scale` is the content
  // scale. True when the font atlas was built again and must be uploaded.
  virtual bool before_frame(loom_ui::gui::Context&, float /*scale*/) { return false; }
  // After `before_frame`: the physical pixels per point the frame is laid out and drawn
  // at, from the content scale `scale` and the application's interface size.
  virtual float pixels_per_point(loom_ui::gui::Context&, float scale) { return scale; }
  virtual void logic(Frame&) {}
  virtual void ui(Frame&) = 0;
  virtual void save(Storage&) {}
  virtual void on_exit() {}
  virtual double auto_save_interval() const { return 30.0; }
  // Premultiplied RGBA as normalised floats.
  virtual std::array<float, 4> clear_color() const {
    return {8 / 255.0f, 8 / 255.0f, 8 / 255.0f, 180 / 255.0f};
  }
  virtual bool persist_toolkit_memory() const { return true; }
  virtual void raw_input(loom_ui::gui::InputEvent&) {}
  // Once per frame before the toolkit reads the input: the frame's wheel events (held
  // back by the shell until now), which the application may rewrite.
  virtual void raw_frame_input(loom_ui::gui::Context&, std::vector<loom_ui::gui::InputEvent>&,
                               bool /*files_dropped*/) {}
};

using AppCreator =
    std::function<std::expected<std::unique_ptr<App>, std::string>(CreationContext&)>;

// The application used until the real one exists: it draws only the clear colour and
// logs the paths later starts hand over. `state` is the start-up's record.
AppCreator stand_in_creator(StartupState& state);

// The application of the window: the program's state with its settings, notices,
// documents and options (the control file, when asked for, is the one failure that ends
// the start).
AppCreator folium_creator(StartupState& state);

// The same with a hook that runs after every frame's logic on the application itself
// (the window tests' probes use it to reach states only a person's work makes).
using AppProbe = std::function<void(folium_ui::FoliumApp&, Frame&)>;
AppCreator probed_folium_creator(StartupState& state, AppProbe probe);

}  // namespace folium
