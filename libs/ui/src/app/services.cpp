// The narrow services over the application's own state: what a family asks of the
// documents, the notice, the jobs, the dialogs, the preferences and the workspace.

#include "app/app_services.hpp"
#include "folium/ui/canvas/document_area.hpp"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>
#include <utility>

#include "folium/ui/app/family_entries.hpp"
#include "folium/ui/i18n/describe.hpp"
#include "folium/engine/edit.hpp"
#include "folium/engine/field_detection.hpp"
#include "folium/engine/recognition.hpp"
#include "folium/engine/revisions.hpp"
#include "folium/engine/run_javascript.hpp"
#include "folium/engine/optimizer.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/modes.hpp"
#include "folium/ui/app/records.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/canvas/quick_bar.hpp"
#include "folium/sign/x509.hpp"
#include "folium/ui/documents/closing.hpp"
#include "folium/ui/documents/document_links.hpp"
#include "folium/ui/documents/file_watch.hpp"
#include "folium/ui/documents/saving.hpp"
#include "folium/ui/documents/file_dialogs.hpp"
#include "folium/ui/documents/opener.hpp"
#include "folium/ui/fiscal/viewer.hpp"
#include "folium/ui/documents/saving.hpp"
#include "folium/ui/dialogs/dialogs.hpp"
#include "folium/ui/updates/updates.hpp"
#include "folium/ui/panels/dock.hpp"
#include "folium/ui/canvas/tools.hpp"
#include "folium/ui/chrome/family.hpp"
#include "folium/ui/documents/family.hpp"
#include "folium/ui/comments/prefs.hpp"

namespace folium_ui {

// Gives the document of the tab in front, or nothing when no tab is, so the caller has to test the
// result before using the id.
std::optional<folium_engine::DocId> AppServices::active() const {
  const auto tab = app_.active_document();
  if (!tab) return std::nullopt;
  return app_.tabs[*tab]->view.doc;
}

// The pointer leads into the tab's own view rather than to a copy, so it must not be kept past the
// closing of that tab. Null means that no tab shows the document, which says nothing about the
// session: document() asks there separately.
canvas::DocView* AppServices::view(folium_engine::DocId id) {
  for (canvas::DocView& view : TabViews(app_.tabs))
    if (view.doc == id) return &view;
  return nullptr;
}

// Zero is also the answer when no tab shows the document. A caller that has to tell the two apart
// can ask view(), which gives null in that case.
std::uint64_t AppServices::page_shown(folium_engine::DocId id) const {
  for (const canvas::DocView& view : TabViews(app_.tabs))
    if (view.doc == id) return view.page;
  return 0;
}

std::vector<std::uint64_t> AppServices::pages_chosen(folium_engine::DocId id) const {
  for (const canvas::DocView& view : TabViews(app_.tabs))
    if (view.doc == id) return view.selected_pages;
  return {};
}

const folium_engine::Document* AppServices::document(folium_engine::DocId id) const {
  // The const of this method does not reach through the reference to the application, so
  // std::as_const is what keeps the look-up read-only. The result can be null.
  return std::as_const(app_.session).get(id);
}

const folium_engine::Session& AppServices::session() const { return app_.session; }

// Translates the service's own refusal style into the application's. Everything other than
// ReasonOnly turns into Labelled, so a value added to the service's enum would land there without
// a compile error.
bool AppServices::apply(folium_engine::Edit edit, Refusal refusal) {
  return app_.apply_edit(std::move(edit), refusal == Refusal::ReasonOnly
                                              ? FoliumApp::Refusal::ReasonOnly
                                              : FoliumApp::Refusal::Labelled);
}

bool AppServices::set_hide_comments(folium_engine::DocId id, bool hide) {
  return app_.session.set_hide_comments(id, hide);
}

bool AppServices::set_layer_state(folium_engine::DocId id,
                                  const std::vector<folium_engine::LayerStateChange>& changes,
                                  bool preserve_radio_groups) {
  return app_.session.set_layer_state(id, changes, preserve_radio_groups);
}

void AppServices::open_created(std::string name, folium_cos::bytes::Buffer bytes,
                               i18n::Text message) {
  opener_of(app_).open_created(std::move(name), std::move(bytes), std::move(message));
}

bool AppServices::open_bytes(std::string name, std::vector<std::uint8_t> bytes,
                             std::string_view file) {
  // Set before the attempt and left set when the opening fails.
  app_.document_requested = true;
  // Copied before the name is moved into the opener, because the failure notice still needs it.
  // With the name "scan.pdf" and the file "letters.zip" the notice speaks of letters.zip; with an
  // empty file it speaks of scan.pdf.
  const std::string told(file.empty() ? std::string_view(name) : file);
  if (auto opened = opener_of(app_).open_bytes_with_focus(std::move(name), std::nullopt,
                                                       std::move(bytes), true);
      !opened) {
    app_.notify("Couldn't open {name}: {e}", {{"name", told}, {"e", i18n::describe(opened.error())}});
    return false;
  }
  return true;
}

bool AppServices::apply_queued(folium_engine::DocId id) {
  const auto tab = app_.active_document();
  // A document that is not in front counts as success with nothing applied. So true means "nothing
  // stood in the way", not "an edit was applied"; false can only come from the tab in front.
  if (!tab || app_.tabs[*tab]->view.doc != id) return true;
  return app_.apply_queued_edit(*tab);
}

bool AppServices::commit_typing() { return app_.commit_form_typing(); }

bool AppServices::may_copy(folium_engine::DocId id) { return app_.may_copy(id); }

std::expected<folium_js::Outcome, folium_engine::EditError> AppServices::run_script(
    folium_engine::DocId id, const std::string& source, const std::optional<std::string>& field) {
  return folium_engine::run_javascript(app_.session, id, source, field);
}

std::expected<std::size_t, folium_engine::EditError> AppServices::apply_ocr(
    folium_engine::DocId id, const std::vector<folium_engine::ocr::OcrPage>& pages) {
  return folium_engine::ocr::apply_words(app_.session, id, pages);
}

std::expected<folium_engine::optimizer::OptimizeJob, folium_engine::EditError> AppServices::optimize_job(
    folium_engine::DocId id, const folium_optimize::OptimizeSettings& settings,
    std::vector<folium_redact::sanitize::Hidden> hidden) {
  return app_.session.optimize_job(id, settings, std::move(hidden));
}

// The session changes the document, but each view holds its own page information and page count,
// so a successful step has to be followed by refresh_views. The reason for a failed step is
// dropped here; the caller learns only that nothing was undone.
bool AppServices::undo_step(folium_engine::DocId id) {
  const bool done = app_.session.undo(id).has_value();
  if (done) refresh_views(id);
  return done;
}

bool AppServices::redo_step(folium_engine::DocId id) {
  const bool done = app_.session.redo(id).has_value();
  if (done) refresh_views(id);
  return done;
}

// Brings every tab that shows the document in line with the session. If undoing an insertion takes
// a document from 12 pages back to 10, the view's page_count would otherwise stay at 12. A
// document the session no longer holds leaves the views as they are.
void AppServices::refresh_views(folium_engine::DocId id) {
  const folium_engine::Document* now = std::as_const(app_.session).get(id);
  if (now == nullptr) return;
  for (canvas::DocView& view : TabViews(app_.tabs)) {
    if (view.doc != id) continue;
    view.document_changed(now->info);
    view.page_count = now->info.pages.size();
  }
}

// A file that is already open is brought to the front at once, even when AfterFrame was asked for;
// the timing matters only for a real opening.
void AppServices::open_file(const std::string& path, When when) {
  for (std::size_t i = 0; i < app_.tabs.size(); ++i) {
    const auto* doc = std::as_const(app_.session).get(app_.tabs[i]->view.doc);
    // The paths are compared as plain text, so "a.pdf" and "./a.pdf" count as two files and the
    // second goes on to the opener. Documents without a path never match.
    if (doc != nullptr && doc->path && *doc->path == path) {
      app_.active_tab = i;
      return;
    }
  }
  if (when == When::AfterFrame)
    opener_of(app_).open_path_later(path);
  else
    opener_of(app_).open_path(path);
}

bool AppServices::file_exists(const std::string& path) const {
  // When the seam is set it answers alone and the disk is not looked at. Otherwise the path is
  // read as UTF-8, and the error code form of exists turns a failed look-up into false instead of
  // an exception.
  if (app_.seams.file_exists) return app_.seams.file_exists(path);
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::u8path(path), ec);
}

bool AppServices::commit_typing_in(folium_engine::DocId id) { return app_.commit_typing_in(id); }

void AppServices::set_trusted(std::vector<folium_sign::x509::Certificate> certificates) {
  app_.session.set_trusted_certificates(std::move(certificates));
}

// Takes the signed bytes over as the content of a document that is already open. The session goes
// first and the tab follows, so a refusal by the session returns before a view is touched.
std::expected<void, folium_engine::EditError> AppServices::adopt_signed(
    folium_engine::DocId id, folium_cos::bytes::Buffer bytes, const std::string& path) {
  // Our own write is not a change from outside.
  struct stat st{};
  // stat follows symbolic links, so a link to a regular file is stamped as well, while a missing
  // path, a folder or a pipe is passed over.
  if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
    file_watch::known_now(document_files_of(app_).known(), id, path);
  if (auto adopted = app_.session.mark_signed(id, bytes, path); !adopted) return adopted;
  if (const auto* doc = std::as_const(app_.session).get(id))
    for (auto& tab : app_.tabs)
      if (tab->view.doc == id) {
        tab->view.document_changed(doc->info);
        // The bytes behind the same id are new, so the view is told to drop its content in
        // addition to receiving the new page information; refresh_views does only the latter.
        tab->view.invalidate_content();
        break;
      }
  return {};
}

// Expects an id the session already holds, such as one from open_here; for an unknown id no tab is
// made. The reading colors are set before the document is fetched and its view built.
void AppServices::open_tab(folium_engine::DocId id) {
  app_.session.set_reading_colors(id, document_area_of(app_).reading_colors());
  const folium_engine::Document* doc = std::as_const(app_.session).get(id);
  if (doc == nullptr) return;
  app_.tabs.push_back(make_tab(app_, canvas::DocView::make(id, doc->info, document_area_of(app_).view_defaults())));
  // The new tab is the last one: with three tabs open before, it gets index 3.
  app_.active_tab = app_.tabs.size() - 1;
}

// Opening happens in two steps: open_here puts the document into the session and gives its id,
// then open_tab makes the tab. A failure goes back to the caller and no notice is raised here.
std::expected<void, folium_render::OpenError> AppServices::open_bytes_as_tab(
    std::string name, folium_cos::bytes::Buffer bytes, std::optional<std::string> password) {
  auto opened = opener_of(app_).open_here(std::move(name), std::nullopt, std::move(bytes),
                                          std::move(password));
  if (!opened) return std::unexpected(std::move(opened.error()));
  open_tab(*opened);
  return {};
}

std::expected<void, folium_engine::EditError> AppServices::open_revision_as_tab(
    folium_engine::DocId id, std::size_t n) {
  auto file = folium_engine::revision_file(app_.session, id, n);
  if (!file) return std::unexpected(std::move(file.error()));
  // The password travels with the revision's bytes, so that an encrypted revision can be opened
  // from them.
  auto opened = opener_of(app_).open_here(std::move(file->name), std::nullopt,
                                          std::move(file->bytes), std::move(file->password));
  // revision_file already fails with an EditError, but the opener has an error type of its own. It
  // is wrapped as a reason so that callers handle one type.
  if (!opened)
    return std::unexpected(
        folium_engine::EditError::Message{folium_engine::Reason::open(opened.error())});
  open_tab(*opened);
  return {};
}

// Applies an edit but hands the refusal to the caller instead of leaving it in the notice. No
// value means applied; a text means refused, even when that text is empty.
std::optional<i18n::Text> AppServices::apply_or_reason(folium_engine::Edit edit) {
  // The notice is emptied first, so whatever stands in it afterwards was put there by this edit.
  std::optional<std::string> shown = std::exchange(app_.notice.text, std::nullopt);
  const bool applied = dialogs::services(app_).apply_edit(std::move(edit));
  std::optional<std::string> left = std::exchange(app_.notice.text, std::nullopt);
  if (applied) {
    // A message the edit left wins; otherwise the earlier one returns. With "Saved" on show, an
    // edit that succeeds silently leaves "Saved" in place.
    app_.notice.text = left ? std::move(left) : std::move(shown);
    return std::nullopt;
  }
  // After a refusal the earlier notice is restored and the new message travels only in the result:
  // with "Saved" on show and a refusal "Page is locked", the caller gets the latter and the notice
  // still reads "Saved". The notice holds text ready for display, hence already_translated.
  app_.notice.text = std::move(shown);
  return i18n::Text::already_translated(left ? std::move(*left) : std::string());
}

bool AppServices::may_change(folium_engine::DocId id) const {
  const folium_engine::Document* doc = std::as_const(app_.session).get(id);
  // An id the session does not know counts as not changeable.
  return doc != nullptr && !document_read_only(*doc);
}

std::expected<std::vector<std::string>, folium_engine::EditError> AppServices::detect_fields(
    folium_engine::DocId id) {
  auto names = folium_engine::auto_detect_fields(app_.session, id, {});
  // An empty list is a success that found no fields; the document is then unchanged for the views
  // and they are not refreshed.
  if (names && !names->empty()) refresh_views(id);
  return names;
}

// False means that no tab shows the document, and the tab in front stays as it was.
bool AppServices::bring_forward(folium_engine::DocId id) {
  for (std::size_t i = 0; i < app_.tabs.size(); ++i) {
    if (app_.tabs[i]->view.doc != id) continue;
    app_.active_tab = i;
    return true;
  }
  return false;
}

// The ids come in tab order, and a document shown in two tabs is listed twice.
std::vector<folium_engine::DocId> AppServices::tab_documents() const {
  std::vector<folium_engine::DocId> out;
  out.reserve(app_.tabs.size());
  for (const auto& tab : app_.tabs) out.push_back(tab->view.doc);
  return out;
}

// Home is the state without an active tab; the open tabs stay in the list.
void AppServices::show_home() { app_.active_tab.reset(); }

void AppServices::notify(i18n::Text text) { app_.notify(std::move(text)); }

void AppServices::show_progress(ProgressText progress) { app_.notice.progress = std::move(progress); }

void AppServices::end_progress(std::string_view text) {
  // Progress is cleared only if it still carries the caller's text. A job that ends late therefore
  // does not wipe the progress another job has put up since, unless both use the same words.
  if (app_.notice.progress && app_.notice.progress->text == text) app_.notice.progress.reset();
}

// Removes the message only; a running progress stays until end_progress.
void AppServices::clear() { app_.notice.text.reset(); }

void AppServices::repaint_after(double seconds) {
  // Without a GUI context the request is dropped, not kept for later.
  if (app_.ctx) app_.ctx->request_repaint_after(seconds);
}

bool AppServices::showing(std::string_view text) const {
  return app_.notice.text && *app_.notice.text == text;
}

folium_engine::jobs::Jobs& AppServices::jobs() { return app_.jobs; }

std::function<void()> AppServices::waking() {
  // The waker as it is now: one made for a later window is not this job's.
  std::shared_ptr<Waker> waker = update_check_of(app_).waker;
  // The result can be an empty function, and calling one throws, so the caller has to test it
  // first. A filled one shares ownership of the waker and keeps it alive for as long as the job
  // holds the function.
  if (!waker) return {};
  return [waker = std::move(waker)] { waker->wake(); };
}

// There is room for one dialog: opening another replaces it, along with whatever state it carried.
void AppServices::open(DialogId kind) { app_.dialog = Dialog{kind}; }

void AppServices::show(Dialog dialog) { app_.dialog = dialog; }

void AppServices::close() { app_.dialog.reset(); }

bool AppServices::is_open(DialogId kind) const { return app_.dialog && app_.dialog->kind == kind; }

bool AppServices::any_open() const { return app_.dialog.has_value(); }

// The callback also runs for a failed read, with the failure in place of the bytes, so it has to
// check before using them.
bool AppServices::ask_and_read(const pickers::DialogRequest& request,
                               std::optional<folium_engine::DocId> target, std::uint64_t limit,
                               ReadThen then) {
  return file_dialogs_of(app_).ask_and_read(
      request, target, limit,
      [then = std::move(then)](std::string path,
                               std::expected<std::vector<std::uint8_t>, files::ReadFailure> bytes) {
        then(std::move(path), std::move(bytes));
      });
}

bool AppServices::ask_path(pickers::AskKind kind, const pickers::DialogRequest& request,
                           std::function<void(std::string path)> then) {
  // No target is given, so the question belongs to no particular document; ask_save_for is the
  // variant that names one.
  return file_dialogs_of(app_).ask_one(
      kind, request, std::nullopt,
      [then = std::move(then)](std::string path) { then(std::move(path)); });
}

bool AppServices::ask_paths(pickers::AskKind kind, const pickers::DialogRequest& request,
                            std::function<void(std::vector<std::string> paths)> then) {
  return file_dialogs_of(app_).ask(kind, request, std::nullopt,
                                [then = std::move(then)](std::vector<std::string> paths) {
                                  then(std::move(paths));
                                });
}

void AppServices::pick_files(pickers::PickPurpose purpose, bool many) {
  file_dialogs_of(app_).pick_files(purpose, many);
}

void AppServices::ask_xml_file() { fiscal_of(app_).open_dialog(); }

bool AppServices::ask_save_for(folium_engine::DocId target, const pickers::DialogRequest& request,
                               std::function<void(std::string path)> then) {
  return file_dialogs_of(app_).ask_one(
      pickers::AskKind::SaveFile, request, target,
      [then = std::move(then)](std::string path) { then(std::move(path)); });
}

void AppServices::save_in_folder(std::string name, folium_cos::bytes::Buffer bytes,
                                 std::string title) {
  // A single file is written as a list of one, by the same route as save_files. The outcome is not
  // passed on to the caller.
  std::vector<closing::OutFile> files;
  files.push_back({std::move(name), std::move(bytes)});
  (void)save_files(std::move(files), std::move(title));
}

std::uint64_t AppServices::generation() const { return app_.dialog_host.generation; }
void AppServices::pick(const pickers::PickFor& purpose, const pickers::DialogRequest& request,
                       bool many) {
  file_dialogs_of(app_).pick(purpose, request, many);
}

void AppServices::use_paths(const pickers::PickFor& purpose, std::vector<std::string> paths) {
  // A seam that is set takes the paths over entirely; the file dialogs do not see them.
  if (app_.seams.use_paths)
    app_.seams.use_paths(purpose, std::move(paths));
  else
    file_dialogs_of(app_).use_picked_paths(purpose, std::move(paths));
}

bool AppServices::save_files(std::vector<closing::OutFile> files, std::string title) {
  return saving::write_files(app_, std::move(files), std::move(title));
}

void AppServices::ask_open_url(std::string_view address, LinkSource who) {
  document_links::request_document_url(app_, address, who);
}

const Preferences& AppServices::preferences() const { return app_.prefs; }
// Only a view of the stored name: copy it if it has to outlive a change of the preferences.
std::string_view AppServices::author() const { return comment_prefs_of(app_).author; }

void AppServices::show_panel(RightPanel panel) { app_.choose_right_panel(panel); }

void AppServices::select_tool(std::string_view group) { modes::select_tool(app_, group); }

void AppServices::arm(const canvas::QuickTool& tool) {
  // Choosing select comes first, so that nothing it does to the pointer can override the two
  // assignments after it. Both are needed, since armed() reports the quick tool only while the
  // pointer's tool is Other.
  canvas::choose_select(app_);
  tools_of(app_).quick_tool = tool;
  tools_of(app_).pointer.tool = PointerTool::Other;
}

const canvas::QuickTool* AppServices::armed() const {
  // The stored quick tool stays behind when another pointer tool is chosen, so the pointer's tool
  // decides whether it counts. The result points into live state, which the next arm() overwrites.
  return tools_of(app_).pointer.tool == PointerTool::Other ? &tools_of(app_).quick_tool : nullptr;
}

void AppServices::choose_select() { canvas::choose_select(app_); }

std::uint32_t AppServices::max_texture_side() const { return app_.shell.max_texture_side; }
void AppServices::choose_page_tool(PageTool tool) {
  // Puts the pointer back to select before the page tool is set; set_page_tool changes the page
  // tool alone and leaves the pointer as it is.
  canvas::choose_select(app_);
  tools_of(app_).active_page_tool = tool;
}

PageTool AppServices::page_tool() const { return tools_of(app_).active_page_tool; }

void AppServices::set_page_tool(PageTool tool) { tools_of(app_).active_page_tool = tool; }

bool AppServices::start_quick_tool(std::string_view command) {
  return canvas::start_quick_tool(app_, command);
}

Mode AppServices::mode() const { return app_.mode; }

void AppServices::show_left_dock() { dock_of(app_).state().left_open = true; }

void AppServices::run_command(std::string_view id) { app_.run_command(id); }

std::expected<void, ClipboardError> AppServices::copy_image(std::uint32_t width, std::uint32_t height,
                                                         std::vector<std::uint8_t> rgba) {
  // The shell's clipboard hook is optional. Without it the base Workspace answers, so this class
  // needs no error of its own for a shell that cannot copy.
  if (!app_.shell.copy_image) return Workspace::copy_image(width, height, std::move(rgba));
  return app_.shell.copy_image(width, height, std::move(rgba));
}

std::expected<void, ClipboardError> AppServices::copy_image_file(std::vector<std::uint8_t> bytes,
                                                              std::string media_type,
                                                              std::string path) {
  if (!app_.shell.copy_image_file)
    return Workspace::copy_image_file(std::move(bytes), std::move(media_type), std::move(path));
  return app_.shell.copy_image_file(std::move(bytes), std::move(media_type), std::move(path));
}
bool AppServices::palette_open() const { return chrome_of(app_).state().palette_open; }

// Can be null, as repaint_after allows for, so test it before use.
loom_ui::gui::Context* AppServices::gui() const { return app_.ctx; }

}  // namespace folium_ui
