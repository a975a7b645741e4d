#pragma once
// What the composition root does for the families' screens with the whole application in
// hand: the chrome's bands and menus, saving, the last session, the file watch, document
// links, the palette and the families it holds. Only the root's sources and the tests
// call these; a family reaches the same through the services it was built from.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "folium/ui/app/families.hpp"
#include "folium/ui/chrome/chrome.hpp"
#include "folium/ui/chrome/menus.hpp"
#include "folium/ui/chrome/palette.hpp"
#include "folium/ui/documents/document_links.hpp"
#include "folium/ui/documents/file_watch.hpp"
#include "folium/ui/documents/last_session.hpp"
#include "folium/ui/documents/saving.hpp"
#include "folium/ui/print/family.hpp"
#include "folium/ui/canvas/document_area.hpp"
#include "folium/ui/canvas/floating.hpp"
#include "folium/ui/canvas/link_actions.hpp"
#include "folium/ui/canvas/notice_bars.hpp"
#include "folium/ui/canvas/quick_bar.hpp"
#include "folium/ui/chrome/view.hpp"
#include "folium/ui/dialogs/dialogs.hpp"
#include "folium/ui/dialog_drafts.hpp"
#include "folium/ui/content/marks.hpp"
#include "folium/ui/documents/reveal.hpp"
#include "folium/ui/forms/forms_ui.hpp"
#include "folium/ui/panels/docking.hpp"
#include "folium/ui/panels/panels.hpp"

namespace folium_ui::chrome {

void apply_tab_action(FoliumApp& app, const TabAction& action);

// Whether the chrome is drawn at all: not in full screen over a document tab.
bool chrome_shown(const FoliumApp& app);

void right_rail(loom_ui::gui::Ui& ui, FoliumApp& app);

// The bands, each over `area` (its full width, its own height).
void tab_strip(loom_ui::gui::Ui& ui, FoliumApp& app);

void mode_bar(loom_ui::gui::Ui& ui, FoliumApp& app);

void main_menu(loom_ui::gui::Ui& region, FoliumApp& app, theme::Color heading);

}  // namespace folium_ui::chrome

namespace folium_ui::saving {

// Saves tab `tab`'s document to its file, or asks where first (Save As, no file yet, a
// mail attachment's copy or an XML source); true when it was written now.
bool save_view(FoliumApp& app, std::size_t tab, bool save_as);

// Writes the document to `path`; failures become the notification.
bool save_doc_to(FoliumApp& app, folium_engine::DocId id, const std::string& path);

// Asks for a folder (the dialog titled `title`) and writes the files into it; false when the
// dialog was refused (the notice says why).
bool write_files(FoliumApp& app, std::vector<closing::OutFile> files, std::string title);

// Writes the files into `folder`; the first that fails stops the rest.
void write_files_then(FoliumApp& app, const std::vector<closing::OutFile>& files,
                      const std::string& folder);

}  // namespace folium_ui::saving

namespace folium_ui::last_session {

// Opens the files of the last session again.
void reopen_last_files(FoliumApp& app, const std::vector<std::string>& paths);

// The open tabs as the last session.
last_session::LastSession open_session(const FoliumApp& app);

}  // namespace folium_ui::last_session

namespace folium_ui::file_watch {

// The open documents' files as the watcher follows them.
std::vector<file_watch::Watched> watched(const FoliumApp& app);

// Hands the watcher the files now open and takes in the changes it saw.
void watch_files(FoliumApp& app);

}  // namespace folium_ui::file_watch

namespace folium_ui::document_links {

// Checks an address a link, a button or a script of a document asks to open. A refused
// one is told in the notification; an allowed one waits for the user's confirmation in
// the link prompt (the first request wins until the user has answered it).
void request_document_url(FoliumApp& app, std::string_view address, LinkSource who);

// Shows a linked PDF's destination in the last tab (the one just opened), or tells in
// the notification why it cannot.
void apply_remote_destination(FoliumApp& app, const RemoteDestination& destination);

}  // namespace folium_ui::document_links

namespace folium_ui::canvas {

// The keys of the tab at `tab`, drawn
// by the application's document area (DocumentArea::keys).
void shortcuts(FoliumApp& app, loom_ui::gui::Context& ctx, std::size_t tab);

}  // namespace folium_ui::canvas

namespace folium_ui {

Forms& forms_of(FoliumApp& app);

const Forms& forms_of(const FoliumApp& app);

Comparing& comparing_of(FoliumApp& app);
PageCommands& pages_of(FoliumApp& app);
const PageCommands& pages_of(const FoliumApp& app);

}  // namespace folium_ui

namespace folium_ui::palette {

// The ranked candidates for a normalised query: commands, then tool groups and their
// items, sorted by (score, disabled) keeping table order, cut to `limit` rows. The
// application's chrome ranks them (chrome/family.hpp); the composition root defines this
// and `window` for its callers.
std::vector<Candidate> candidates(const FoliumApp& app, std::string_view query,
                                  std::size_t limit = kMaxRows);

// The palette window for this frame, while it is open: Escape, the selection, an
// outside click, the window 96 points below the top and the choice run.
void window(FoliumApp& app, loom_ui::gui::Context& ctx);

}  // namespace folium_ui::palette

namespace folium_ui::commands {

// With no document tab active and the combine workspace open in front, the undo and
// redo kinds follow the workspace's histories and everything else is judged with no
// document; otherwise the active document decides, and the two-page kind also needs
// its view to show two pages side by side. The application's chrome (chrome/family.hpp)
// decides; the composition root defines this for its callers.
bool can_run(const FoliumApp& app, const folium_ui::commands::CommandSpec& spec);

// Draws the entries of the command table whose menu group is exactly `menu`, in table
// order: the current translated label, the shortcut text, greyed while `can_run` says
// no; a click runs the command as the window's menus do. "file.open_recent" is the
// recent-files submenu ending with "Clear Recent Files". The application's chrome draws
// them (chrome/family.hpp); the composition root defines this for its callers.
void registry_menu(FoliumApp& app, MenuArea& area, std::string_view menu);

}  // namespace folium_ui::commands

namespace folium_ui::print_ui {

// The application's Print draft.
PrintDraft& draft_of(FoliumApp& app);

}  // namespace folium_ui::print_ui

namespace folium_ui::panels {

// The tools panel's content for one frame.
void left_panel(FoliumApp& app, Ui& ui, const Tokens& tokens);

// The All tools list.
void all_tools(FoliumApp& app, Column& col, const Tokens& tokens);

// ---- A tool group's page ----
// One group's page of the tools panel: the header with the way back, the milestone note of
// a planned group, the group's own controls (the stamp palette, the form's preview switch,
// the redaction marks) and its sections of tool rows. A clicked row's command runs through
// `FoliumApp::run_command` once the list is drawn.
void tool_detail(FoliumApp& app, Ui& ui, const Tokens& tokens,
                 const folium_engine::catalog::ToolGroup& group);

// The inspector for one frame: header, body, then the outcome.
void right_panel(FoliumApp& app, Ui& ui);

// Carries out the frame's outcome in its fixed order.
void apply_outcome(FoliumApp& app, Outcome outcome);

// The bookmark action, through the session (whose outline editing may not be built).
void bookmark_action(FoliumApp& app, const BmAction& action);

}  // namespace folium_ui::panels

namespace folium_ui::dialogs {

// ---- The host ----
// The host's services, with the application's own operations where none was set.
Services& services(FoliumApp& app);

// Once per frame, after the window content: the host, then the permissions prompt.
void show(FoliumApp& app, loom_ui::gui::Context& ctx);

// The host proper: the prompts and the open dialog in their order, and the outcome.
void dialogs(FoliumApp& app, loom_ui::gui::Context& ctx);

// The modal layers that will be drawn this frame, bottom first.
std::vector<std::string_view> pending_layers(const FoliumApp& app);

void apply_outcome(FoliumApp& app, DialogOutcome& outcome, std::optional<Dialog> at_start);

// Opens Set Page Boxes with its margins to be read again from the current page.
void open_page_boxes(FoliumApp& app);

std::vector<folium_engine::Edit> draft_changes(const FoliumApp& app);

// The application's store (the dialog host's).
DraftStore& draft_store(FoliumApp& app);

const DraftStore& draft_store(const FoliumApp& app);

// The kind's draft when it holds one of type T, else nothing.
template <class T>
T* draft(FoliumApp& app, DialogId kind) {
  return draft_store(app).get<T>(kind);
}
template <class T>
const T* draft(const FoliumApp& app, DialogId kind) {
  return draft_store(app).get<T>(kind);
}
// What opening the dialog does where it starts its draft over: a fresh draft of the
// kind's registered type T; nothing for any other type.
template <class T>
T* fresh_draft(FoliumApp& app, DialogId kind) {
  return draft_store(app).fresh<T>(kind);
}
inline void drop_draft(FoliumApp& app, DialogId kind) { draft_store(app).drop(kind); }

}  // namespace folium_ui::dialogs

namespace folium_ui::canvas {

// The application's (the composition root defines them, app/quick_bar_host.cpp): the bar
// over its state; the command side of the tools (a comment command makes its tool active
// and the tool of its group, a Fill & Sign command makes its tool active; false for any
// other id); back to the Select tool.
void quick_bar(FoliumApp& app, const theme::Tokens& tokens, loom_ui::gui::Rect area);

bool start_quick_tool(FoliumApp& app, std::string_view command);

void choose_select(FoliumApp& app);

// The application's calls (the composition root defines them, app/remote_links.cpp): the
// above over its services, and opening a linked file, which only the window's opening of
// documents can do.
void follow_link_target(FoliumApp& app, DocView& view,
                        const folium_render::inspect::LinkTarget& target,
                        std::optional<RemoteLink>& kept);

// Opens the linked file in a new tab and shows the destination there (after the
// password, when the file asks for one). Only local .pdf files are read; every failure
// is told in the notification.
void follow_remote_link(FoliumApp& app, const RemoteLink& link);

// The same over the application's (the composition root defines them).
void selection_action(FoliumApp& app, DocView& view, const folium_engine::Document& doc,
                      SelectionAction action);

void floating_bars(FoliumApp& app, DocView& view, const folium_engine::Document& doc, Rect region,
                   const std::optional<PointerHint>& hint);

// The application's calls, defined by the composition root: the keyboard condition of the
// document area, and drawing the area of the tab at `tab` into `region`.
bool input_free(const FoliumApp& app);

void document_area(FoliumApp& app, std::size_t tab, loom_ui::gui::Ui& region);

// The same over the application's (the composition root defines it).
float notices(FoliumApp& app, DocView& view, const folium_engine::Document& doc,
              loom_ui::gui::Ui& region);

}  // namespace folium_ui::canvas

namespace folium_ui::docking {

/// Changes the application's workspace by a request (see the dock command's members);
/// answers {"docking": workspace} or the refusal. `reset` starts from the default.
std::expected<nlohmann::json, std::string> command(FoliumApp& app, bool reset,
                                                   const nlohmann::json& request);

}  // namespace folium_ui::docking

namespace folium_ui::forms_ui {

// The forms family's calls on the application's one (the composition root defines them):
// the refusal of the button pressed this frame in `form`, the tab's record, then its
// action; the signature field clicked this frame.
void run_button(FoliumApp& app, canvas::DocView& view, FormView& form);

void sign_request(FoliumApp& app, canvas::DocView& view, FormView& form);

}  // namespace folium_ui::forms_ui

namespace folium_ui::tab_context {

// The tab strip's "show in folder" through the application's revealer (the composition
// root defines it).
void reveal(FoliumApp& app, const std::string& path);

}  // namespace folium_ui::tab_context

namespace folium_ui::marks_ui {

void browse(FoliumApp& app, MarksKind kind);

}  // namespace folium_ui::marks_ui

namespace folium_ui::chrome {

// The body of the main menu's View submenu: with a document tab in front the view's zoom,
// fit, rotation, history and page display rows, then always the table's View entries and
// the two submenus. The application's chrome draws it (chrome/family.hpp); the
// composition root defines this for its callers.
void view_menu(FoliumApp& app, theme::Color muted, commands::MenuArea& area);

}  // namespace folium_ui::chrome
namespace folium_ui {

// The registry of `app`, made with the application (app/app.cpp).
const CommandRegistry& command_registry(const FoliumApp& app);

// The application's own commands (app/commands.cpp): undo and redo, full screen, read
// mode, the theme and the application's dialogs.
void register_app_commands(CommandRegistry& registry, FoliumApp& app);
// Their declarations, for the command table.
void declare_app_commands(commands::Declarations& out);

}  // namespace folium_ui
