/*
 * Implements six service interfaces in one object, which `all` hands out six times, so the code
 * under test meets the same state whichever service it calls. Calls leave their traces in public
 * lists, counters and optionals, while members such as `refusal`, `detected` and `on_disk` carry a
 * test's prepared answers the other way. A real session lies behind the document calls, but an
 * edit given to `apply` reaches it only when `on_session` is set. Dialog callbacks are stored and
 * not called, so a test finishes a dialog by calling the stored one itself. Nothing is reset
 * between calls, so records build up over a test.
 */
#pragma once
// The narrow services a family is built from, faked for tests without a window or an
// application: every call records what it was asked, and no document is open unless a
// test opens one (`open_shown`), which one view then shows.

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "folium/engine/edit.hpp"
#include "folium/engine/edit_error.hpp"
#include "folium/engine/ocr.hpp"
#include "folium/engine/optimizer.hpp"
#include "folium/js/records.hpp"
#include "folium/render/inspect/open_error.hpp"
#include "folium/sign/x509.hpp"
#include "folium/engine/jobs.hpp"
#include "folium/engine/revisions.hpp"
#include "folium/engine/session.hpp"
#include "folium/testing/buffers.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/ui/app/preferences.hpp"
#include "folium/ui/app/services.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/quick_tool.hpp"
#include "folium/ui/documents/pick_request.hpp"

namespace folium_ui::fakes {

struct FakeServices final : services::Documents,
                            services::Notices,
                            services::Jobs,
                            services::Dialogs,
                            services::Prefs,
                            services::Workspace {
  // Documents: the active document is `active_doc`; only one `open_shown` opened has a view
  // and a document.
  std::optional<folium_engine::DocId> active() const override { return active_doc; }
  // There is a single view, owned by this object. Any id other than `shown` gets null, and so does
  // every id while nothing is shown.
  canvas::DocView* view(folium_engine::DocId id) override {
    return shown == id ? &the_view : nullptr;
  }
  // Gives 0 for a document that isn't shown, which can't be told apart from one shown at page 0.
  std::uint64_t page_shown(folium_engine::DocId id) const override {
    return shown == id ? the_view.page : 0;
  }
  std::vector<std::uint64_t> pages_chosen(folium_engine::DocId id) const override {
    return shown == id ? the_view.selected_pages : std::vector<std::uint64_t>{};
  }
  // Asks the session and not `shown`, so a document opened through `open_bytes_as_tab` is found
  // here although it has no view.
  const folium_engine::Document* document(folium_engine::DocId id) const override {
    return session_.get(id);
  }
  const folium_engine::Session& session() const override { return session_; }
  // Every edit is taken as applied unless `on_session` is set: then it runs on the active
  // document, and one the session refuses is kept in `refused` instead.
  bool apply(folium_engine::Edit edit, Refusal) override {
    if (on_session) {
      if (!active_doc) return false;
      if (auto done = session_.apply(*active_doc, edit); !done) {
        refused.push_back(std::move(done.error()));
        return false;
      }
    }
    applied.push_back(std::move(edit));
    return true;
  }
  bool set_hide_comments(folium_engine::DocId, bool) override { return false; }
  // Keeps the name alone. The bytes are dropped and the session gains no document, unlike in
  // `open_bytes_as_tab`.
  void open_created(std::string name, folium_cos::bytes::Buffer, i18n::Text) override {
    created.push_back(std::move(name));
  }
  bool open_bytes(std::string name, std::vector<std::uint8_t>, std::string_view) override {
    opened_bytes.push_back(std::move(name));
    return true;
  }
  // Scripts run nowhere: the document is gone, unless a test gives what the run gives back.
  std::expected<folium_js::Outcome, folium_engine::EditError> run_script(
      folium_engine::DocId, const std::string& source, const std::optional<std::string>&) override {
    // The source is recorded before the result is decided, so a failed run leaves a trace too. The
    // outcome is copied, so every later run gives it back again until the test changes it.
    scripts_run.push_back(source);
    if (script_outcome) return *script_outcome;
    return std::unexpected(folium_engine::EditError::no_such_document());
  }
  std::optional<folium_js::Outcome> script_outcome;
  // A queued edit is taken as applied: the view's queue empties into `applied`.
  bool apply_queued(folium_engine::DocId id) override {
    // Recorded even when nothing is queued or another document is shown, so a test can tell that
    // the call was made.
    queued_taken.push_back(id);
    // The exchange empties the queue as it takes the edit, so a second call finds nothing and
    // can't apply the same edit twice.
    if (shown == id && the_view.queued_edit)
      applied.push_back(std::move(*std::exchange(the_view.queued_edit, std::nullopt)));
    return true;
  }
  // Counted so that a test can check that open typing was committed, and how often. The answer is
  // success each time.
  bool commit_typing() override {
    ++commits;
    return true;
  }
  std::expected<std::size_t, folium_engine::EditError> apply_ocr(
      folium_engine::DocId, const std::vector<folium_engine::ocr::OcrPage>& pages) override {
    // Reports as many pages as were handed in, without touching the document.
    return pages.size();
  }
  std::expected<folium_engine::optimizer::OptimizeJob, folium_engine::EditError> optimize_job(
      folium_engine::DocId, const folium_optimize::OptimizeSettings&,
      std::vector<folium_redact::sanitize::Hidden>) override {
    // No job is ever made, so callers get their failure path here.
    return std::unexpected(folium_engine::EditError::no_such_document());
  }
  void refresh_views(folium_engine::DocId id) override { refreshed.push_back(id); }
  // The session's own undo and redo of `id`'s newest step.
  bool undo_step(folium_engine::DocId id) override { return session_.undo(id).has_value(); }
  bool redo_step(folium_engine::DocId id) override { return session_.redo(id).has_value(); }
  // Applied as `apply` does; refused with `refusal` when a test sets one.
  std::optional<folium_ui::i18n::Text> apply_or_reason(folium_engine::Edit edit) override {
    if (refusal) return folium_ui::i18n::Text::already_translated(*refusal);
    applied.push_back(std::move(edit));
    return std::nullopt;
  }
  bool may_change(folium_engine::DocId) const override { return changeable; }
  // Detection finds `detected` once, and nothing after.
  std::expected<std::vector<std::string>, folium_engine::EditError> detect_fields(
      folium_engine::DocId) override {
    ++detections;
    // The exchange leaves `detected` empty, so a second detection finds nothing, while
    // `detections` still counts both.
    return std::exchange(detected, {});
  }
  void open_file(const std::string& path, When when) override {
    opened.push_back({path, when});
  }
  // Files exist when the test has put their path in `on_disk`; the real disk is never looked at.
  bool file_exists(const std::string& path) const override { return on_disk.contains(path); }
  void set_trusted(std::vector<folium_sign::x509::Certificate> certificates) override {
    session_.set_trusted_certificates(std::move(certificates));
  }
  // Goes to the real session, so its errors reach the caller unchanged.
  std::expected<void, folium_engine::EditError> adopt_signed(folium_engine::DocId id,
                                                             folium_cos::bytes::Buffer bytes,
                                                             const std::string& path) override {
    return session_.mark_signed(id, std::move(bytes), path);
  }
  std::expected<void, folium_render::OpenError> open_bytes_as_tab(
      std::string name, folium_cos::bytes::Buffer bytes,
      std::optional<std::string> password) override {
    // The name is passed without a move because it is recorded after the open succeeds. The new
    // document becomes neither active nor shown.
    auto opened = session_.open(name, std::nullopt, std::move(bytes), std::move(password));
    if (!opened) return std::unexpected(std::move(opened.error()));
    created.push_back(std::move(name));
    return {};
  }
  std::expected<void, folium_engine::EditError> open_revision_as_tab(folium_engine::DocId id,
                                                                     std::size_t n) override {
    auto opened = folium_engine::open_revision(session_, id, n);
    if (!opened) return std::unexpected(std::move(opened.error()));
    // Recorded by number, so opening revision 2 adds "revision 2", and a failed open adds nothing.
    created.push_back("revision " + std::to_string(n));
    return {};
  }
  // Only the shown document can come forward. For any other id the active one stays as it is.
  bool bring_forward(folium_engine::DocId id) override {
    if (shown != id) return false;
    active_doc = id;
    return true;
  }
  // The tabs a test lists, else the one shown.
  std::vector<folium_engine::DocId> tab_documents() const override {
    if (!tab_docs.empty()) return tab_docs;
    return shown ? std::vector{*shown} : std::vector<folium_engine::DocId>{};
  }
  // Clears the active document but keeps `shown`, so the view is still there and `bring_forward`
  // can make the document active again.
  void show_home() override { active_doc.reset(); }
  // Notices
  // The English text or template told, so that a test reads what was said whatever the
  // language; words said already (a worker's report, a document's own) as they are.
  using Notices::notify;
  // Overriding this overload would hide the base's others, which is why the using line above
  // brings them back. An empty English text marks words that have no template, and then the shown
  // text is recorded.
  void notify(i18n::Text text) override {
    notices.emplace_back(text.english().empty() ? text.shown() : std::string(text.english()));
  }
  void show_progress(ProgressText shown) override { progress = std::move(shown); }
  // Ends the progress only when its text is the one on show. If "A" was replaced by "B", ending
  // "A" leaves "B" in place.
  void end_progress(std::string_view text) override {
    if (progress && progress->text == text) progress.reset();
  }
  void clear() override { ++cleared; }
  void repaint_after(double) override {}
  // Jobs: one worker, started by the first job (a test holds them with HeldJobs).
  folium_engine::jobs::Jobs& jobs() override { return jobs_; }
  // Dialogs
  void open(DialogId kind) override { dialog = kind; }
  void close() override { dialog.reset(); }
  bool is_open(DialogId kind) const override { return dialog == kind; }
  bool any_open() const override { return dialog.has_value(); }
  // Records the title and size limit and keeps the callback for the test to call. The document id
  // is ignored, and a second question replaces the callback of the first.
  bool ask_and_read(const pickers::DialogRequest& request, std::optional<folium_engine::DocId>,
                    std::uint64_t limit, ReadThen then) override {
    asked.push_back({request.title, limit});
    answer = std::move(then);
    return true;
  }
  // Nothing is read here, so the limit is recorded as 0. The kind and proposed file name are kept,
  // which `ask_and_read` leaves empty.
  bool ask_path(pickers::AskKind kind, const pickers::DialogRequest& request,
                std::function<void(std::string path)> then) override {
    asked.push_back({request.title, 0, kind, request.file_name});
    path_answer = std::move(then);
    return true;
  }
  // Has a callback slot of its own, so a question for one path and one for several can be open
  // together.
  bool ask_paths(pickers::AskKind kind, const pickers::DialogRequest& request,
                 std::function<void(std::vector<std::string> paths)> then) override {
    asked.push_back({request.title, 0, kind, request.file_name});
    paths_answer = std::move(then);
    return true;
  }
  void pick_files(pickers::PickPurpose purpose, bool) override { picked_for.push_back(purpose); }
  void ask_xml_file() override { ++xml_asked; }
  // Keeps the name alone; nothing is written to a folder.
  void save_in_folder(std::string name, folium_cos::bytes::Buffer, std::string) override {
    saved_in_folder.push_back(std::move(name));
  }
  void ask_open_url(std::string_view address, LinkSource) override {
    urls.emplace_back(address);
  }
  // Prefs
  const Preferences& preferences() const override { return prefs; }
  std::string_view author() const override { return author_name; }
  // Workspace
  void show_panel(RightPanel panel) override { panels.push_back(panel); }
  void select_tool(std::string_view group) override { tools.emplace_back(group); }
  void arm(const canvas::QuickTool& tool) override { armed_tool = tool; }
  // Points into `armed_tool`, so the pointer is good only until the tool is replaced or dropped.
  // Null means that none is armed.
  const canvas::QuickTool* armed() const override { return armed_tool ? &*armed_tool : nullptr; }
  void choose_select() override {
    armed_tool.reset();
    page_tool_chosen = PageTool::None;
  }
  // Choosing a page tool first drops the armed quick tool. The order matters, because
  // `choose_select` also sets the page tool to None and would wipe out the new choice if it came
  // last.
  void choose_page_tool(PageTool tool) override {
    choose_select();
    page_tool_chosen = tool;
  }
  PageTool page_tool() const override { return page_tool_chosen; }
  // Changes the page tool alone and leaves an armed quick tool as it is, unlike
  // `choose_page_tool`.
  void set_page_tool(PageTool tool) override { page_tool_chosen = tool; }
  // Reports success but arms nothing, so `armed` doesn't change.
  bool start_quick_tool(std::string_view command) override {
    quick_tools_started.emplace_back(command);
    return true;
  }
  void show_left_dock() override { ++left_dock_shown; }
  void run_command(std::string_view id) override { commands.emplace_back(id); }
  bool palette_open() const override { return palette; }

  // All six entries refer to this one object, so it must outlive whatever is built from them.
  services::Services all() { return {*this, *this, *this, *this, *this, *this}; }

  // Opens a document of `count` US Letter pages as `name`, active and shown at `page`.
  bool open_shown(int count, std::uint64_t page, std::string name = "Report.pdf") {
    const std::string pdf = folium_testing::blank_pdf(count);
    auto id =
        session_.open(std::move(name), std::nullopt, folium_testing::buffer_of(pdf), std::nullopt);
    if (!id) return false;
    active_doc = shown = *id;
    the_view.doc = *id;
    the_view.page = page;
    return true;
  }

  std::optional<folium_engine::DocId> active_doc;
  folium_engine::Session session_;
  folium_engine::jobs::Jobs jobs_{1};
  std::optional<folium_engine::DocId> shown;
  canvas::DocView the_view;
  int commits = 0;
  std::optional<std::string> refusal;
  bool changeable = true;
  std::vector<std::string> detected;
  int detections = 0;
  Preferences prefs;
  std::string author_name;
  std::vector<folium_engine::DocId> queued_taken;
  int cleared = 0;
  std::vector<folium_engine::Edit> applied;
  // Set before calling `apply` to run edits on the active document. The other calls that take
  // edits don't look at it.
  bool on_session = false;
  std::vector<folium_engine::EditError> refused;
  std::vector<std::string> created;
  std::vector<std::string> opened_bytes;
  std::vector<std::string> scripts_run;
  std::vector<std::string> urls;
  std::vector<std::string> commands;
  std::vector<std::string> notices;
  std::optional<DialogId> dialog;
  // One question put to the user. An empty `kind` marks one that came from `ask_and_read`.
  struct Asked {
    std::string title;
    std::uint64_t limit = 0;
    std::optional<pickers::AskKind> kind;
    std::optional<std::string> file_name;
  };
  std::vector<Asked> asked;
  ReadThen answer;
  std::function<void(std::string path)> path_answer;
  std::function<void(std::vector<std::string> paths)> paths_answer;
  std::vector<pickers::PickPurpose> picked_for;
  std::vector<folium_engine::DocId> refreshed;
  struct Opened {
    std::string path;
    When when;
    // Lets a test compare the whole list of opened files with an expected one, path and moment
    // together.
    friend bool operator==(const Opened&, const Opened&) = default;
  };
  std::vector<Opened> opened;
  // The transparent comparator allows a lookup by string view without building a string.
  std::set<std::string, std::less<>> on_disk;
  // The documents of the tabs, in order: none unless a test lists them.
  std::vector<folium_engine::DocId> tab_docs;
  int xml_asked = 0;
  std::vector<std::string> saved_in_folder;
  std::optional<ProgressText> progress;
  std::vector<RightPanel> panels;
  std::vector<std::string> tools;
  std::optional<canvas::QuickTool> armed_tool;
  PageTool page_tool_chosen = PageTool::None;
  std::vector<std::string> quick_tools_started;
  int left_dock_shown = 0;
  bool palette = false;
};

}  // namespace folium_ui::fakes
