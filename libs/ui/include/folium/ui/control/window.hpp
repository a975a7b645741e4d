#pragma once
// What the control channel asks of the window it drives, as one interface the composition
// root implements over its own state: the channel's slot and the screenshots, the facts
// "ui.state" reports (as plain values, written out as JSON here), and the few operations
// the methods carry out (an option, an open, quitting, a command, the dock). The channel
// never sees the application object, so a test can drive it over a window of its own.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "folium/ui/app/services.hpp"
#include "folium/ui/command_table.hpp"
#include "folium/ui/forward.hpp"
#include "folium/ui/raster_memory.hpp"
#include "loom/ui/gui/types.hpp"

namespace folium_ui::control {

struct Control;
struct Shot;

// The page images a tab's view keeps and asks for.
using RasterFacts = folium_ui::RasterMemory;

// The active tab's view: pages from 0, as the view keeps them.
struct ViewFacts {
  bool auto_scrolling = false;
  bool comment_composer_open = false;
  std::uint64_t doc = 0;
  bool find_open = false;
  // "Width", "Page", "Height" or "None".
  std::string fit;
  float grid_zoom = 1.0f;
  bool two_up = false;
  bool organize = false;
  std::uint64_t page = 0;
  std::vector<std::pair<std::uint64_t, std::string>> page_errors;
  std::vector<std::pair<std::uint64_t, loom_ui::gui::Rect>> pages_on_screen;
  RasterFacts raster;
  // Page and index of the selected comment.
  std::optional<std::pair<std::uint64_t, std::uint64_t>> selected_comment;
  std::vector<std::uint64_t> selected_pages;
  loom_ui::gui::Rect viewport;
  float zoom = 1.0f;
};

// The combine workspace: file names, positions in its list, and the pictures' states as
// their debugging text.
struct CombineFacts {
  std::vector<std::string> expanded;
  std::vector<std::string> files;
  struct Preview {
    std::string file;
    std::uint64_t page = 0;
    std::string render;
  };
  std::optional<Preview> preview;
  std::vector<std::size_t> selected;
  bool showing = false;
  std::vector<std::string> thumbnails;
  bool list_view = false;
  float zoom = 1.0f;
};

// One open document tab.
struct DocumentFacts {
  bool dirty = false;
  std::uint64_t doc = 0;
  std::string name;
  std::size_t pages = 0;
  std::optional<std::string> path;
  std::size_t tab = 0;
  // A dynamic form shown as its placeholder, or as the pages laid out before an edit, while
  // its layout runs as a job.
  bool laying_out = false;
};

// Everything "ui.state" tells of the window but its size and memory; names as the
// program's own state names spell them.
struct WindowFacts {
  std::optional<std::size_t> active_tab;
  std::optional<ViewFacts> active;
  bool close_prompt = false;
  CombineFacts combine;
  std::string default_mode;
  std::optional<std::string> dialog;
  nlohmann::json docking;
  std::vector<DocumentFacts> documents;
  std::string language;
  std::optional<std::string> left_panel;
  std::string mode;
  std::optional<std::string> notice;
  bool palette_open = false;
  bool password_prompt = false;
  std::optional<ProgressText> progress;
  std::string quick_tool;
  std::optional<std::string> right_panel;
  bool dark = false;
  Theme theme_preference = Theme::System;
  bool tools_on_right = false;
};

class Window {
 public:
  virtual ~Window() = default;

  // ---- The channel's own state ----
  // The channel's UI half; empty while none is attached.
  virtual std::optional<Control>& channel() = 0;
  // The screenshots the window shell delivered since the last call.
  virtual std::vector<Shot> take_screenshots() = 0;
  // Asks the window shell for a screenshot after the next drawing, by `number`.
  virtual void ask_screenshot(std::uint64_t number) = 0;
  // Whether files are still being opened or their page reads made.
  virtual bool opening() const = 0;

  // ---- What "ui.state" and the memory figures read ----
  virtual WindowFacts facts() const = 0;
  virtual const folium_engine::Session& session() const = 0;
  // The page images of every tab, in tab order.
  virtual std::vector<RasterFacts> tab_images() const = 0;

  // ---- What the methods do ----
  // Sets an option by name, or its refusal.
  virtual std::expected<void, std::string> set_option(std::string_view name,
                                                      std::string_view value) = 0;
  virtual std::size_t tab_count() const = 0;
  // The tab showing the file at `path`, if one does.
  virtual std::optional<std::size_t> tab_of_file(const std::string& path) const = 0;
  // Opens `path` as the window's Open does (a tab showing it comes to the front).
  virtual void open_path(const std::string& path) = 0;
  virtual bool password_prompt() const = 0;
  // The notice shown now.
  virtual std::optional<std::string> notice() const = 0;
  virtual bool has_unsaved_work(std::size_t tab) const = 0;
  // Starts the save-before-close questions for the whole window.
  virtual void ask_before_closing_window() = 0;
  // Closes the window at once: the recovery copies end and nothing asks again.
  virtual void close_window() = 0;
  // Whether the command may run now, and running it as its menu entry does.
  virtual bool can_run(const folium_ui::commands::CommandSpec& spec) const = 0;
  virtual void execute(std::string_view id) = 0;
  // The dock command on the workspace (reset first when `reset`).
  virtual std::expected<nlohmann::json, std::string> dock(bool reset,
                                                          const nlohmann::json& params) = 0;
  // Asks the window shell for a new size in points.
  virtual void set_window_size(float width, float height) = 0;
};

}  // namespace folium_ui::control
