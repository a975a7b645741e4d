// The chrome's host over the application's state, and the calls that reach the
// application's chrome for the callers that hold the application.

#include "app/chrome_host.hpp"
#include "folium/ui/home/family.hpp"

#include "folium/ui/app/family_entries.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/modes.hpp"
#include "folium/ui/app/records.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/chrome/menus.hpp"
#include "folium/ui/chrome/view.hpp"
#include "folium/ui/combine/workspace.hpp"
#include "folium/ui/documents/closing.hpp"
#include "folium/ui/documents/closing_flow.hpp"
#include "folium/ui/documents/revealer.hpp"
#include "folium/ui/fiscal/viewer.hpp"
#include "folium/ui/panels/dock.hpp"
#include "folium/ui/chrome/family.hpp"

namespace folium_ui {

// Carries calls both ways between the chrome and the application. The ChromeHost methods answer
// the chrome by reading or changing the FoliumApp's state, mostly through lookups such as
// closing_of and combine_of made on each call; ChromeHost declares no fields of its own. The free
// functions at the end go the other way: they take a FoliumApp, find its chrome with chrome_of and
// pass the call on.
std::optional<std::size_t> ChromeHost::active_tab() const { return app_.active_tab; }

bool ChromeHost::execute(std::string_view id) { return app_.execute(id); }

void ChromeHost::open_dialog() { app_.open_dialog(); }

Mode ChromeHost::mode() const { return app_.mode; }

// Shares modes::switch_mode with the view.read_mode command, which passes false as the last
// argument where this passes true.
void ChromeHost::switch_mode(Mode mode) { modes::switch_mode(app_, mode, true); }

std::optional<RightPanel> ChromeHost::right_panel() const { return dock_of(app_).state().right; }

void ChromeHost::choose_right_panel(std::optional<RightPanel> panel) {
  app_.choose_right_panel(panel);
}

widgets::Clipboard ChromeHost::clipboard() const {
  return widgets::Clipboard{app_.shell.copy_text, app_.shell.paste_text};
}

const std::vector<RecentFile>& ChromeHost::recent_files() const { return home_of(app_).recent(); }


bool ChromeHost::has_unsaved_work(std::size_t tab) const { return app_.has_unsaved_work(tab); }

void ChromeHost::ask_before_closing(std::size_t tab) {
  // An index past the end is ignored, which also covers an empty tab list: with three tabs, 2 goes
  // on and 3 returns here. The indexing below relies on this check.
  if (tab >= app_.tabs.size()) return;
  app_.active_tab = tab;
  // Nothing is closed here; the request is only recorded. It names the tab by its document, not
  // its index, since an index would mean another tab once an earlier one is removed.
  closing_of(app_).pending_close = closing::PendingClose::tab(app_.tabs[tab]->view.doc);
}

void ChromeHost::close_tab(std::size_t tab) { closing_of(app_).close_tab(tab); }

void ChromeHost::reveal(const std::string& path) { revealer_of(app_).reveal(path); }

bool ChromeHost::combine_open() const { return combine_of(app_).tab.open; }

// Open and showing are separate states: after leave_combine the workspace can still be open while
// another view is in front.
bool ChromeHost::combine_showing() const { return combine_of(app_).showing(); }

bool ChromeHost::combine_can_undo() const { return !combine_of(app_).tab.undo.empty(); }

bool ChromeHost::combine_can_redo() const { return !combine_of(app_).tab.redo.empty(); }

void ChromeHost::show_combine() {
  combine_of(app_).tab.open = true;
  combine_of(app_).tab.showing = true;
  // No document tab stays active while the workspace is in front, so active_tab() returns nothing
  // after this.
  app_.active_tab.reset();
}

// Clears only the showing flag, leaving the open flag and the undo and redo lists as they were. It
// does not bring back the active tab that show_combine reset.
void ChromeHost::leave_combine() { combine_of(app_).tab.showing = false; }

void ChromeHost::close_combine() { combine_of(app_).close_tab(); }

bool ChromeHost::xml_viewer_open() const { return fiscal_of(app_).viewer_open; }

void ChromeHost::toggle_xml_viewer() { fiscal_of(app_).viewer_open = !fiscal_of(app_).viewer_open; }

// ---- The application's chrome, for the callers that hold the application ----

bool commands::can_run(const FoliumApp& app, const folium_ui::commands::CommandSpec& spec) {
  // Nothing is decided here, so a caller holding the application gets the same answer as one
  // holding the chrome.
  return chrome_of(app).can_run(spec);
}

void commands::registry_menu(FoliumApp& app, MenuArea& area, std::string_view menu) {
  chrome_of(app).registry_menu(area, menu);
}

std::vector<palette::Candidate> palette::candidates(const FoliumApp& app, std::string_view query,
                                                    std::size_t limit) {
  return chrome_of(app).candidates(query, limit);
}

void palette::window(FoliumApp& app, loom_ui::gui::Context& ctx) { chrome_of(app).palette(ctx); }

void chrome::view_menu(FoliumApp& app, theme::Color muted, commands::MenuArea& area) {
  chrome_of(app).view_menu(muted, area);
}

void chrome::main_menu(loom_ui::gui::Ui& region, FoliumApp& app, theme::Color heading) {
  chrome_of(app).main_menu(region, heading);
}

void chrome::apply_tab_action(FoliumApp& app, const TabAction& action) {
  chrome_of(app).apply_tab_action(action);
}

bool chrome::chrome_shown(const FoliumApp& app) { return chrome_of(app).shown(); }

void chrome::right_rail(loom_ui::gui::Ui& ui, FoliumApp& app) { chrome_of(app).right_rail(ui); }

void chrome::tab_strip(loom_ui::gui::Ui& ui, FoliumApp& app) { chrome_of(app).tab_strip(ui); }

void chrome::mode_bar(loom_ui::gui::Ui& ui, FoliumApp& app) { chrome_of(app).mode_bar(ui); }

}  // namespace folium_ui
