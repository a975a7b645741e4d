#pragma once
// The chrome family: the tab strip, the mode bar, the right rail, the Menu popup with its
// menus and the command palette, drawn from the narrow services and from the few things of
// the window around them that only the composition root holds (its `Host`). The
// object registers its commands itself; the screens that still hold the application
// reach the application's one through `chrome_of`.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "folium/ui/command_table.hpp"
#include "folium/ui/app/services.hpp"
#include "folium/ui/chrome/chrome.hpp"
#include "folium/ui/chrome/palette.hpp"
#include "folium/ui/look/display_prefs.hpp"
#include "folium/ui/look/line_edit.hpp"
#include "folium/ui/look/theme.hpp"
#include "loom/ui/gui/context.hpp"

namespace folium_ui {
struct RecentFile;
namespace commands {
class MenuArea;
}  // namespace commands
}  // namespace folium_ui

namespace folium_ui::chrome {

// What the chrome reads and changes of the window around the documents that no narrow
// service offers: the tabs' order and the one in front, the mode, the inspector's
// page, the recent files, closing and revealing a tab's
// file, the combine workspace's tab and the fiscal XML viewer. The composition root
// implements it over its own state; a test implements the calls it needs.
class Host {
 public:
  virtual ~Host() = default;
  // The index of the tab in front as the window keeps it; none on the home tab.
  virtual std::optional<std::size_t> active_tab() const = 0;
  // Runs a command of the table, as a menu entry does (refused with its reason when it
  // can't run now).
  virtual bool execute(std::string_view id) = 0;
  // Asks for files to open with the Open dialog.
  virtual void open_dialog() = 0;
  virtual Mode mode() const = 0;
  // Switches to `mode` as a click on its tab does.
  virtual void switch_mode(Mode mode) = 0;
  // The inspector's page, and choosing another one (none closes it).
  virtual std::optional<RightPanel> right_panel() const = 0;
  virtual void choose_right_panel(std::optional<RightPanel> panel) = 0;
  // The window's clipboard for the chrome's text fields.
  virtual widgets::Clipboard clipboard() const = 0;
  // The recently opened files, newest first.
  virtual const std::vector<RecentFile>& recent_files() const = 0;
  // Whether closing the tab at `tab` would lose work; asking whether to save it first
  // (it comes in front); closing it at once.
  virtual bool has_unsaved_work(std::size_t tab) const = 0;
  virtual void ask_before_closing(std::size_t tab) = 0;
  virtual void close_tab(std::size_t tab) = 0;
  // Shows the file at `path` in the file manager.
  virtual void reveal(const std::string& path) = 0;
  // The combine workspace's tab: open, in front, its history; putting it in front, leaving
  // it for the home tab and closing it.
  virtual bool combine_open() const = 0;
  virtual bool combine_showing() const = 0;
  virtual bool combine_can_undo() const = 0;
  virtual bool combine_can_redo() const = 0;
  virtual void show_combine() = 0;
  virtual void leave_combine() = 0;
  virtual void close_combine() = 0;
  // Whether the fiscal XML viewer shows in place of the pages; flipping it.
  virtual bool xml_viewer_open() const = 0;
  virtual void toggle_xml_viewer() = 0;
};

// The chrome's own state: the command palette, full screen, the interface size and the
// tabs closed last.
struct ChromeState {
  // Whether the command palette is open, and what is typed in its field.
  bool palette_open = false;
  std::string palette_query;
  // Whether a document is shown full screen (the chrome then stays hidden).
  bool full_screen = false;
  // The interface zoom factor and what the interface-size step last handed over.
  float interface_zoom = 1.0f;
  std::optional<float> ui_scale_sync;
  // The paths of the tabs closed last, the newest last, for reopening.
  std::vector<std::string> recently_closed;
};

// The family: its commands and what it draws each frame.
class Chrome : services::Uses<services::Documents, services::Dialogs, services::Prefs, services::Workspace>, public commands::FamilyTable<Chrome> {
 public:
  Chrome(services::Services& services, Host& host)
      : Uses(services),
        host_(host) {}

  // The family's commands, in the table's order.
  static std::span<const Entry> entries();
  // Adds the family's commands to `registry`, each run on this object.
  void register_commands(CommandRegistry& registry);
  // "view.palette" and "view.focus_page_input".
  void toggle_palette();
  void focus_page_input();

  // Whether the chrome is drawn at all: not in full screen over a document tab.
  bool shown() const;
  // The bands and the rail, each over its region.
  void tab_strip(loom_ui::gui::Ui& ui);
  void mode_bar(loom_ui::gui::Ui& ui);
  void right_rail(loom_ui::gui::Ui& ui);
  // What the strip does after its tabs are drawn.
  void apply_tab_action(const TabAction& action);
  // The command palette's window for this frame, while it is open.
  void palette(loom_ui::gui::Context& ctx);
  // The palette's ranked candidates for a normalised query.
  std::vector<palette::Candidate> candidates(std::string_view query,
                                             std::size_t limit = palette::kMaxRows) const;
  // The Menu popup's titles in `region` and their bodies (the popup itself is the hook's,
  // chrome/hooks.hpp).
  void main_menu(loom_ui::gui::Ui& region, theme::Color heading);
  // The View body and its two submenus.
  void view_menu(theme::Color muted, commands::MenuArea& area);
  void display_theme_menu(commands::MenuArea& area);
  void side_panels_menu(commands::MenuArea& area);
  // The command table's entries of `menu`, run through the host when clicked.
  void registry_menu(commands::MenuArea& area, std::string_view menu);
  // Whether an entry of the command table can run now (the menus, the palette and the
  // execution ask the same).
  bool can_run(const folium_ui::commands::CommandSpec& spec) const;

  // What the drawing reaches.
  services::Documents& documents() const { return documents_; }
  services::Dialogs& dialogs() const { return dialogs_; }
  const Preferences& preferences() const { return prefs_.preferences(); }
  services::Workspace& workspace() const { return workspace_; }
  Host& host() const { return host_; }
  ChromeState& state() { return state_; }
  const ChromeState& state() const { return state_; }
  // The document of the tab in front, none on the home tab.
  std::optional<folium_engine::DocId> active_doc() const { return documents_.active(); }

 private:
  Host& host_;
  ChromeState state_;
};

}  // namespace folium_ui::chrome

