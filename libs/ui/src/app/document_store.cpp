// The documents family's store over the application's session and files, and the saving
// calls for the callers that hold the application.

#include "app/document_store.hpp"
#include "folium/ui/canvas/document_area.hpp"
#include "folium/ui/home/family.hpp"

#include <algorithm>

#include "folium/ui/app/family_entries.hpp"
#include "folium/engine/edit.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/modes.hpp"
#include "folium/ui/app/options.hpp"
#include "folium/ui/app/records.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/panels/panels.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/dialogs/dialogs.hpp"
#include "folium/ui/pages/page_dialogs.hpp"
#include "folium/ui/documents/closing_flow.hpp"
#include "folium/ui/documents/document_links.hpp"
#include "folium/ui/documents/file_watch.hpp"
#include "folium/ui/scripts/script_console.hpp"
#include "folium/ui/updates/updates.hpp"
#include "folium/ui/documents/file_dialogs.hpp"
#include "folium/ui/documents/last_session.hpp"
#include "folium/ui/documents/opener.hpp"
#include "folium/ui/documents/recovery_service.hpp"
#include "folium/ui/documents/reveal.hpp"
#include "folium/ui/documents/revealer.hpp"
#include "folium/ui/documents/saving.hpp"
#include "folium/ui/panels/dock.hpp"
#include "folium/ui/documents/family.hpp"

namespace folium_ui {

folium_engine::Session& AppOpenerHost::session() { return app_.session; }
std::size_t AppOpenerHost::tab_count() const { return app_.tabs.size(); }
// The index is not checked, so it must be below tab_count().
canvas::DocView& AppOpenerHost::view_at(std::size_t tab) { return app_.tabs[tab]->view; }
std::optional<std::size_t> AppOpenerHost::active_tab() const { return app_.active_tab; }
void AppOpenerHost::set_active_tab(std::optional<std::size_t> tab) { app_.active_tab = tab; }

// Appends the tab without selecting it; the caller does that through set_active_tab. The reference
// comes from the stored tab because the argument has been moved from by then.
canvas::DocView& AppOpenerHost::add_tab(canvas::DocView view) {
  app_.tabs.push_back(make_tab(app_, std::move(view)));
  return app_.tabs.back()->view;
}

const canvas::ViewDefaults& AppOpenerHost::view_defaults() const { return document_area_of(app_).view_defaults(); }

const std::optional<folium_render::reading::ReadingColors>& AppOpenerHost::reading_colors() const {
  return document_area_of(app_).reading_colors();
}

void AppOpenerHost::document_requested() { app_.document_requested = true; }
std::shared_ptr<Waker> AppOpenerHost::waker() { return update_check_of(app_).waker; }

// Keyed by the id's raw value in the same map that wrote_file passes on, and a stamp already there
// is overwritten.
void AppOpenerHost::remember_stamp(folium_engine::DocId id, const file_watch::Stamp& stamp) {
  document_files_of(app_).known()[id.value] = stamp;
}

std::vector<RecentFile>& AppOpenerHost::recent() { return home_of(app_).recent(); }

void AppOpenerHost::set_password_prompt(std::optional<PasswordPrompt> prompt) {
  document_files_of(app_).passwords().password_prompt = std::move(prompt);
}

// A forced mode wins over the preference, the same choice focus_opened makes when it switches the
// workspace.
Mode AppOpenerHost::mode_for_opened() const {
  return app_.forced_mode.value_or(app_.prefs.default_mode);
}

std::optional<RightPanel> AppOpenerHost::right_panel() const { return dock_of(app_).state().right; }
void AppOpenerHost::set_right_panel(RightPanel panel) { dock_of(app_).state().right = panel; }

// Fits the workspace to the document just opened: first the view, which starts as a page grid if
// the visible left panel is the "organize" tool group, then the mode. The panel is looked at
// before the mode changes, since select_mode may alter the panel state this decision reads.
void AppOpenerHost::focus_opened(canvas::DocView& view) {
  if (dock_of(app_).state().tools_panel_visible) {
    // get_if gives null when the left panel holds something other than a tool, so the group is
    // compared only when there is one.
    if (const auto* tool_group = std::get_if<LeftPanel::Tool>(&dock_of(app_).state().left_panel.value);
        tool_group && tool_group->group == "organize")
      view.organize_grid = true;
  }
  // A forced mode is assigned directly, without going through select_mode. When the mode already
  // equals the preferred one, neither branch runs and the panels stay as they are.
  if (app_.forced_mode) {
    app_.mode = *app_.forced_mode;
  } else if (app_.mode != app_.prefs.default_mode) {
    // The panel's visibility is read before select_mode and written back after it, so opening a
    // document does not show or hide the panel: one that was hidden is still hidden in the new
    // mode.
    const bool visible = dock_of(app_).state().tools_panel_visible;
    modes::select_mode(app_, app_.prefs.default_mode);
    dock_of(app_).state().tools_panel_visible = visible;
  }
}

void AppOpenerHost::run_document_scripts(folium_engine::DocId id,
                                         folium_engine::js::JsOutput output) {
  script_console_of(app_).handle(id, std::move(output), js_ui::RunBy::Document);
}

std::expected<void, std::string> AppOpenerHost::set_option(const std::string& name,
                                                           const std::string& value) {
  return options::set_option(app_, name, value);
}

// An empty result also stands for a shell that has no paste hook.
std::optional<std::string> AppOpenerHost::paste_text() {
  if (!app_.shell.paste_text) return std::nullopt;
  return app_.shell.paste_text();
}

// True when either hook is set, so a caller told true can still get nullopt from one of them: with
// only convert_to_pdf set, source_kind_seam answers nullopt.
bool AppOpenerHost::kind_seams() const {
  return app_.seams.source_kind || app_.seams.convert_to_pdf;
}

std::optional<SourceKind> AppOpenerHost::source_kind_seam(const std::string& name,
                                                          const folium_cos::bytes::Buffer& bytes) {
  if (!app_.seams.source_kind) return std::nullopt;
  return app_.seams.source_kind(name, bytes->to_vec());
}

// The two layers mean different things: an empty optional says no converter is set, while an
// expected inside it is the converter's own answer, either the new bytes or the reason it failed.
std::optional<std::expected<folium_cos::bytes::Buffer, OpenFailure>> AppOpenerHost::convert_seam(
    const std::string& name, const folium_cos::bytes::Buffer& bytes) {
  if (!app_.seams.convert_to_pdf) return std::nullopt;
  return app_.seams.convert_to_pdf(name, bytes);
}

// True means that the hook was given the path, not that the file opened, as the hook's outcome is
// not looked at.
bool AppOpenerHost::open_xml_seam(const std::string& path) {
  if (!app_.seams.open_xml_path) return false;
  app_.seams.open_xml_path(path);
  return true;
}

std::optional<InitialView> AppOpenerHost::initial_view_seam(const folium_engine::Document& doc) {
  if (!app_.seams.initial_view) return std::nullopt;
  return app_.seams.initial_view(doc);
}

std::expected<void, folium_engine::EditError> DocumentStore::flatten_fill_sign(
    folium_engine::DocId id) {
  return app_.session.apply(id, folium_engine::Edit::FlattenFillSign{});
}

std::expected<folium_cos::bytes::Buffer, folium_engine::EditError> DocumentStore::save_bytes(
    folium_engine::DocId id) {
  return app_.session.save_bytes(id);
}

std::expected<void, folium_engine::EditError> DocumentStore::mark_saved(
    folium_engine::DocId id, folium_cos::bytes::Buffer bytes, const std::string& path) {
  return app_.session.mark_saved(id, std::move(bytes), path);
}

void DocumentStore::wrote_file(folium_engine::DocId id, const std::string& path) {
  file_watch::known_now(document_files_of(app_).known(), id, path);
}

void DocumentStore::forget_recovery(folium_engine::DocId id) { document_files_of(app_).recovery().forget(id); }

void DocumentStore::open_dialog() { app_.open_dialog(); }

// Takes the front of the list, so it relies on the list being kept newest first.
std::optional<std::string> DocumentStore::most_recent() const {
  if (home_of(app_).recent().empty()) return std::nullopt;
  return home_of(app_).recent().front().path;
}

void DocumentStore::open_recent(const std::string& path) { opener_of(app_).open_recent(path); }

void DocumentStore::clear_recent() { home_of(app_).recent().clear(); }

// There is no default case: a value added to Creation without a case here would pass through and
// create nothing.
void DocumentStore::create(Creation how) {
  switch (how) {
    case Creation::Blank:
      return opener_of(app_).create_blank();
    case Creation::Clipboard:
      return opener_of(app_).create_from_clipboard();
    case Creation::Images:
      return opener_of(app_).create_from_images_dialog();
  }
}

namespace {

// Gives the first tab whose view shows the document; with tabs showing documents 7 and 9, id 9
// gives 1. The index holds only until the tabs change, so callers look it up afresh instead of
// keeping it.
std::optional<std::size_t> tab_showing(const FoliumApp& app, folium_engine::DocId id) {
  for (std::size_t i = 0; i < app.tabs.size(); ++i)
    if (app.tabs[i]->view.doc == id) return i;
  return std::nullopt;
}

}  // namespace

// A document without a tab counts as having no unsaved work, even if the session still holds it.
bool DocumentStore::has_unsaved_work(folium_engine::DocId id) const {
  const auto tab = tab_showing(app_, id);
  return tab && app_.has_unsaved_work(*tab);
}

// Closes without asking about unsaved work, so the caller has to settle that first. Calling it for
// a document that no tab shows does nothing, and the session is then left alone too.
void DocumentStore::close_tab(folium_engine::DocId id) {
  const auto at = tab_showing(app_, id);
  if (!at) return;
  const std::size_t tab = *at;
  // The tab's view, render view and port go together.
  app_.tabs.erase(app_.tabs.begin() + static_cast<std::ptrdiff_t>(tab));
  // The path is read from the session's document, so this has to come before session.close(id). A
  // document that has no path is not noted as closed.
  if (const auto* doc = app_.session.get(id); doc != nullptr && doc->path)
    app_.note_closed(*doc->path);
  document_files_of(app_).recovery().forget(id);
  app_.session.close(id);
  // The Pages tab's state of this document (a drag, a queued edit) goes with it.
  std::erase_if(inspector_of(app_).pages, [id](const auto& entry) { return entry.first == id; });
  // A replacement picked for this document is of no use any more: its bytes go with it.
  if (const auto* replace = dialogs::draft<dialogs::ReplaceDraft>(app_, "ReplacePages");
      replace && replace->target == id)
    dialogs::drop_draft(app_, "ReplacePages");
  // Keeps active_tab on the same document where it can, as the tabs behind the closed one moved
  // down by one. From four tabs, closing 1 with 3 active gives 2; closing 1 with 1 active keeps 1,
  // now the next document; closing 3 with 3 active gives 2, the new last one.
  if (app_.tabs.empty()) {
    app_.active_tab.reset();
  } else if (app_.active_tab) {
    if (*app_.active_tab > tab)
      --*app_.active_tab;
    else if (*app_.active_tab >= app_.tabs.size())
      app_.active_tab = app_.tabs.size() - 1;
  }
}

// When the session refuses, the error goes back before the view is touched. After a success the
// view gets the document's current info and loses its record of changed values, which belonged to
// the state before the revert. A document without a tab is still reverted.
std::expected<void, folium_engine::EditError> DocumentStore::revert(folium_engine::DocId id) {
  if (auto reverted = app_.session.revert(id); !reverted) return reverted;
  const auto tab = tab_showing(app_, id);
  if (const auto* doc = app_.session.get(id); doc != nullptr && tab) {
    canvas::DocView& view = app_.tabs[*tab]->view;
    view.document_changed(doc->info);
    view.render.changed_values.clear();
  }
  return {};
}

std::expected<void, folium_render::OpenError> DocumentStore::reload(
    folium_engine::DocId id, folium_cos::bytes::Buffer bytes) {
  // The recovery copy is given up only after the new bytes were accepted, so a failed reload
  // leaves it, the view and the selection as they were.
  if (auto reloaded = app_.session.reload(id, std::move(bytes)); !reloaded) return reloaded;
  document_files_of(app_).recovery().forget(id);
  folium_engine::Document* doc = app_.session.get_mut(id);
  if (const auto at = tab_showing(app_, id); at && doc != nullptr) {
    canvas::DocView::document_replaced(app_.tabs[*at]->view, doc->info);
    // The selection names pages of the previous content, which may have fewer pages or others in
    // the same places.
    app_.tabs[*at]->view.selected_pages.clear();
    if (services::TabRecords* lifecycle = app_.tabs[*at]->lifecycle)
      lifecycle->tab_event(id, services::TabEvent::Reread);
  }
  // The exchange takes the script output out of the document and leaves an empty one, so it cannot
  // be handled a second time. This runs even when no tab shows the document, and with empty output
  // if the session no longer has it.
  script_console_of(app_).handle(id,
                       doc ? std::exchange(doc->script_output, {}) : folium_engine::js::JsOutput{},
                       js_ui::RunBy::Document);
  return {};
}

void DocumentStore::shut_down_recovery() { document_files_of(app_).recovery().shutdown(); }

void DocumentStore::mark_file_changed(folium_engine::DocId id) {
  // Indexing the notices creates an entry, so the tab is looked up first; otherwise a document
  // without a tab would get a notice too.
  if (tab_showing(app_, id)) document_files_of(app_).tab_notices()[id].file_changed = true;
}

// Null while the application has no GUI context, so callers must be ready for that.
std::shared_ptr<Waker> DocumentStore::make_waker() {
  if (app_.ctx == nullptr) return nullptr;
  return context_waker(*app_.ctx);
}

std::expected<void, OpenFailure> DocumentStore::open_with_password(
    std::string name, std::optional<std::string> path, folium_cos::bytes::Buffer bytes,
    std::optional<std::string> password, bool focus) {
  return opener_of(app_).try_open(std::move(name), std::move(path), std::move(bytes),
                               std::move(password), focus);
}

// A hook that is set replaces the usual route; the two do not both run.
void DocumentStore::show_destination(const RemoteDestination& destination) {
  if (app_.seams.apply_remote_destination)
    app_.seams.apply_remote_destination(destination);
  else
    document_links::apply_remote_destination(app_, destination);
}

void DocumentStore::finish_recovery(const recovery::RecoveryMeta& meta) {
  if (app_.seams.finish_recovery)
    app_.seams.finish_recovery(meta);
  else
    document_files_of(app_).recovery().finish(meta);
}

void DocumentStore::offer_recovery_again(recovery::RecoveryMeta meta) {
  document_files_of(app_).recovery().offer_again(std::move(meta));
}

bool DocumentStore::execute(std::string_view id) { return app_.execute(id); }

std::expected<void, folium_engine::EditError> DocumentStore::unlock(folium_engine::DocId id,
                                                                    const std::string& password) {
  return app_.session.unlock(id, password);
}

std::vector<folium_engine::RecoverySnapshot> DocumentStore::autosave_snapshots() {
  return app_.session.autosave_snapshots();
}

// The document opens without a path; mark_recovered is what gives the session the path, if there
// is one. The request flag is set before the attempt, so it stays set when opening fails.
std::expected<void, OpenFailure> DocumentStore::open_recovered(std::string name,
                                                               std::vector<std::uint8_t> bytes) {
  app_.document_requested = true;
  return opener_of(app_).open_bytes_with_focus(std::move(name), std::nullopt, std::move(bytes), true);
}

void DocumentStore::mark_recovered(folium_engine::DocId id, std::optional<std::string> path) {
  app_.session.mark_recovered(id, std::move(path));
}

void DocumentStore::open_path(const std::string& path) { opener_of(app_).open_path(path); }

void DocumentStore::show_page(folium_engine::DocId id, std::uint64_t page) {
  const auto tab = tab_showing(app_, id);
  if (!tab) return;
  canvas::DocView& view = app_.tabs[*tab]->view;
  // Clamps to the last page, so page 50 of a 10-page document shows index 9. The count is
  // unsigned, and without the check for zero an empty view would wrap to a huge index.
  if (view.page_count > 0) view.go_to_page(std::min(page, view.page_count - 1));
}

void DocumentStore::go_to_destination(folium_engine::DocId id, std::size_t page,
                                      const folium_render::inspect::DestView& dest) {
  const auto tab = tab_showing(app_, id);
  const folium_engine::Document* doc = app_.session.get(id);
  // Both are needed: the tab holds the view to move, and the session's document holds the page
  // list the destination is worked out against.
  if (!tab || doc == nullptr) return;
  app_.tabs[*tab]->view.go_to_dest(page, dest, doc->info.pages);
}

void DocumentStore::confirm_link(std::string url, LinkSource who) {
  // One confirmation at a time: a document cannot queue addresses behind the one shown.
  if (app_.dialog_host.link_request) return;
  // A request that arrives while this one is set is dropped, not kept for later, and its caller is
  // not told.
  app_.dialog_host.link_request = LinkRequest{std::move(url), who};
}

std::string_view DocumentStore::asker(LinkSource who) const { return source_text(who); }

// From here on come free functions for callers that hold only the application; they pass the call
// to the documents family's object. They are defined by qualified name, so each must already be
// declared in its own namespace.
void document_links::request_document_url(FoliumApp& app, std::string_view address,
                                          LinkSource who) {
  document_files_of(app).request_url(address, who);
}

void document_links::apply_remote_destination(FoliumApp& app,
                                              const RemoteDestination& destination) {
  document_files_of(app).show_destination(destination);
}

void last_session::reopen_last_files(FoliumApp& app, const std::vector<std::string>& paths) {
  document_files_of(app).reopen_last_files(paths);
}

std::vector<file_watch::Watched> file_watch::watched(const FoliumApp& app) {
  return document_files_of(app).watched();
}

void file_watch::watch_files(FoliumApp& app) { document_files_of(app).watch_files(); }

// The callback is moved into the closure, so it lives as long as the picker keeps that closure and
// does not depend on the caller's copy.
bool DocumentStore::ask_file_for(std::optional<folium_engine::DocId> target,
                                 const pickers::DialogRequest& request,
                                 std::function<void(std::string path)> then) {
  return file_dialogs_of(app_).ask_one(
      pickers::AskKind::OpenFile, request, target,
      [then = std::move(then)](std::string path) { then(std::move(path)); });
}

last_session::LastSession last_session::open_session(const FoliumApp& app) {
  return document_files_of(app).open_session();
}

// ---- Saving, for the callers that hold the application ----

bool saving::save_view(FoliumApp& app, std::size_t tab, bool save_as) {
  // Turns the tab index into the document's id, which the family works with. An index past the end
  // gives false, the same result type as the save itself.
  if (tab >= app.tabs.size()) return false;
  return document_files_of(app).save_view(app.tabs[tab]->view.doc, save_as);
}

bool saving::save_doc_to(FoliumApp& app, folium_engine::DocId id, const std::string& path) {
  return document_files_of(app).save_doc_to(id, path);
}

bool saving::write_files(FoliumApp& app, std::vector<closing::OutFile> files, std::string title) {
  return document_files_of(app).write_files(std::move(files), std::move(title));
}

void saving::write_files_then(FoliumApp& app, const std::vector<closing::OutFile>& files,
                              const std::string& folder) {
  document_files_of(app).write_files_then(files, folder);
}

void tab_context::reveal(FoliumApp& app, const std::string& path) { revealer_of(app).reveal(path); }

}  // namespace folium_ui
