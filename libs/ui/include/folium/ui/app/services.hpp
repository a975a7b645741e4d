#pragma once
// The few narrow services a screen family is built from, instead of the whole application:
// the documents and their tabs, the notice, the jobs service, the modal dialog and the file
// dialogs, the read-only preferences and the workspace's panels and tools. Each is a small
// interface; the application implements them over its own state (app/services.cpp) and a
// test implements the few calls it needs, without a window or an application. The words
// the services speak in (a file-dialog request, a page tool) come with this header.

#include <concepts>
#include <cstdint>
#include <expected>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "folium/cos/bytes.hpp"
#include "folium/engine/doc_id.hpp"
#include "folium/ui/app/app_types.hpp"
#include "folium/ui/clipboard_error.hpp"
#include "folium/ui/app/forward.hpp"
#include "folium/ui/app/preferences.hpp"
#include "folium/ui/app/state_names.hpp"
#include "folium/ui/quick_tool.hpp"
#include "folium/ui/documents/closing.hpp"
#include "folium/ui/documents/pick_request.hpp"
#include "folium/ui/i18n/text.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/forward.hpp"

namespace folium_js {
struct Outcome;
}  // namespace folium_js

namespace folium_engine {
struct LayerStateChange;
}  // namespace folium_engine

namespace folium_engine::ocr {
struct OcrPage;
}  // namespace folium_engine::ocr

namespace folium_engine::optimizer {
struct OptimizeJob;
}  // namespace folium_engine::optimizer

namespace folium_optimize {
struct OptimizeSettings;
}  // namespace folium_optimize

namespace folium_redact::sanitize {
enum class Hidden : std::uint8_t;
}  // namespace folium_redact::sanitize

namespace folium_sign::x509 {
struct Certificate;
}  // namespace folium_sign::x509

namespace folium_render {
struct OpenError;
}  // namespace folium_render

namespace folium_ui {
class FoliumApp;
namespace files {
struct ReadFailure;
}  // namespace files
}  // namespace folium_ui

namespace folium_ui::services {

// The open documents, addressed by id, and the one road by which a screen changes one.
class Documents {
 public:
  // How a refused edit is told: "<edit> failed: <reason>", or the reason alone where the
  // screen's own action already names the edit.
  enum class Refusal : std::uint8_t { Labelled, ReasonOnly };

  virtual ~Documents() = default;
  // The document of the active tab; none on the home tab.
  virtual std::optional<folium_engine::DocId> active() const = 0;
  // The view of the tab showing `id`; null when no tab shows it.
  virtual canvas::DocView* view(folium_engine::DocId id) = 0;
  // The page the view of `id` shows (from 0) and the pages chosen in it, for a screen that
  // reads no more of the view; 0 and none when no tab shows it.
  virtual std::uint64_t page_shown(folium_engine::DocId id) const {
    (void)id;
    return 0;
  }
  virtual std::vector<std::uint64_t> pages_chosen(folium_engine::DocId id) const {
    (void)id;
    return {};
  }
  // The document as it stands now, read-only; null for an id the session no longer holds.
  // Read it again after every edit: an edit may replace it.
  virtual const folium_engine::Document* document(folium_engine::DocId id) const = 0;
  // The session, read-only: its read-only features.
  virtual const folium_engine::Session& session() const = 0;
  // Applies `edit` to the active document and brings its view up to date (repaint,
  // selection, tool); a refusal becomes the notice. True when the edit applied.
  virtual bool apply(folium_engine::Edit edit, Refusal refusal = Refusal::Labelled) = 0;
  // Shows or hides the comments of `id`'s pages (a view setting, not an edit).
  virtual bool set_hide_comments(folium_engine::DocId id, bool hide) = 0;
  // Turns layers of `id` on and off as a button or a link asks (a view setting, not an
  // edit); true when one changed.
  virtual bool set_layer_state(folium_engine::DocId id,
                               const std::vector<folium_engine::LayerStateChange>& changes,
                               bool preserve_radio_groups) {
    (void)id;
    (void)changes;
    (void)preserve_radio_groups;
    return false;
  }
  // Opens a document made in memory as a new, unsaved tab and tells `message`.
  virtual void open_created(std::string name, folium_cos::bytes::Buffer bytes,
                            i18n::Text message) = 0;
  // Opens file bytes already read (a PDF as it is, an image or a text converted) as `name`
  // in a new tab in front, as any open from the window is: documents asked for later in this
  // frame stay behind it. A refusal is told of `file` (of `name` when empty). True when the
  // tab opened.
  virtual bool open_bytes(std::string name, std::vector<std::uint8_t> bytes,
                          std::string_view file = {}) {
    (void)name;
    (void)bytes;
    (void)file;
    return false;
  }
  // Applies the edit a tool left waiting in the view of `id` when `id` is the active tab's
  // (only its queue is taken), as the frame does between its stages; true when there was
  // none or it applied.
  virtual bool apply_queued(folium_engine::DocId id) {
    (void)id;
    return true;
  }
  // Puts the form-field value being typed in the active tab into its document, with one
  // committed earlier and still waiting; false when the document refused it (the notice
  // says why). True where nothing is being typed.
  virtual bool commit_typing() { return true; }
  // Whether the document's permissions let its text and images be copied out; when not,
  // the notice says so. True for an id the session no longer holds.
  virtual bool may_copy(folium_engine::DocId id) {
    (void)id;
    return true;
  }
  // Runs `source` as one of `id`'s scripts, with `field` as its target when a field's own;
  // the caller carries out what the run asked for.
  virtual std::expected<folium_js::Outcome, folium_engine::EditError> run_script(
      folium_engine::DocId id, const std::string& source,
      const std::optional<std::string>& field) = 0;
  // Adds recognised words to `id` as invisible text in one undo step; gives how many.
  virtual std::expected<std::size_t, folium_engine::EditError> apply_ocr(
      folium_engine::DocId id, const std::vector<folium_engine::ocr::OcrPage>& pages) = 0;
  // The job that makes a smaller copy of `id` as it stands now, with `settings`, removing
  // the `hidden` kinds; it runs off the session (folium/engine/optimizer.hpp).
  virtual std::expected<folium_engine::optimizer::OptimizeJob, folium_engine::EditError> optimize_job(
      folium_engine::DocId id, const folium_optimize::OptimizeSettings& settings,
      std::vector<folium_redact::sanitize::Hidden> hidden) = 0;
  // Takes back (redo: makes again) the newest step of `id`'s history and brings its views up
  // to date; true when there was one and it went.
  virtual bool undo_step(folium_engine::DocId id) {
    (void)id;
    return false;
  }
  virtual bool redo_step(folium_engine::DocId id) {
    (void)id;
    return false;
  }
  // Brings every view of `id` up to date with its document after a change made outside
  // `apply` (its pages and what they show).
  virtual void refresh_views(folium_engine::DocId id) = 0;
  // Applies `edit` as `apply` does, but hands a refusal back in the words the notice would
  // have shown, already in the user's language, instead of showing it (a dialog shows it in
  // itself): nothing when the edit applied, empty words when it was refused without any.
  virtual std::optional<i18n::Text> apply_or_reason(folium_engine::Edit edit) = 0;
  // Whether `id` may be changed: not opened without an editor, nor protected with
  // permissions that leave out changes and opened without the permissions password.
  virtual bool may_change(folium_engine::DocId id) const {
    (void)id;
    return true;
  }
  // Adds the form fields detection proposes on every page of `id` as one undo step and
  // brings its views up to date; gives their names, none when nothing was found (and
  // nothing changed).
  virtual std::expected<std::vector<std::string>, folium_engine::EditError> detect_fields(
      folium_engine::DocId id) = 0;
  // When a file asked for opens: at once, or once the frame being drawn is done.
  enum class When : std::uint8_t { Now, AfterFrame };
  // Brings to the front the tab that shows the file at `path`, else opens the file.
  virtual void open_file(const std::string& path, When when) = 0;
  // Whether `path` names something on disk.
  virtual bool file_exists(const std::string& path) const = 0;
  // Puts the form-field value being typed into `id`, as `commit_typing` does for the
  // active tab's document.
  virtual bool commit_typing_in(folium_engine::DocId id) {
    (void)id;
    return commit_typing();
  }
  // The certificates every document's signatures are validated against, in place of those
  // trusted until now; every open document is validated again.
  virtual void set_trusted(std::vector<folium_sign::x509::Certificate> certificates) = 0;
  // `id` becomes its signed copy, written at `path` (the file's change is its own, not one
  // from outside), and its views show it.
  virtual std::expected<void, folium_engine::EditError> adopt_signed(
      folium_engine::DocId id, folium_cos::bytes::Buffer bytes, const std::string& path) = 0;
  // Opens `bytes` as a new document named `name` in a tab of its own, made active.
  virtual std::expected<void, folium_render::OpenError> open_bytes_as_tab(
      std::string name, folium_cos::bytes::Buffer bytes, std::optional<std::string> password) = 0;
  // Opens revision `n` (from 1) of `id` in a tab of its own, made active.
  virtual std::expected<void, folium_engine::EditError> open_revision_as_tab(
      folium_engine::DocId id, std::size_t n) = 0;
  // Makes the tab showing `id` the active one, so that `apply` reaches it; false when no
  // tab shows it.
  virtual bool bring_forward(folium_engine::DocId id) {
    (void)id;
    return false;
  }
  // The document of each tab, in the tabs' order.
  virtual std::vector<folium_engine::DocId> tab_documents() const { return {}; }
  // Puts no document tab in front: the home page, or the workspace that takes its place.
  virtual void show_home() {}
};

// The one notice of the window: each call replaces the message shown.
class Notices {
 public:
  virtual ~Notices() = default;
  // A text of the program in the interface language (folium/ui/i18n/text.hpp).
  virtual void notify(i18n::Text text) = 0;
  // The template translated with its {name} slots filled.
  void notify(i18n::Text templ, std::initializer_list<i18n::Arg> args) {
    notify(i18n::Text::filled(templ, args));
  }
  // An error said through `describe` (the caller includes folium/ui/i18n/describe.hpp).
  template <class E>
  void notify_error(const E& error) {
    notify(i18n::Text::of(error));
  }
  // The progress notice: shows `progress` in place of what it showed, and takes away the
  // progress whose text is `text` (another's stays).
  virtual void show_progress(ProgressText progress) = 0;
  virtual void end_progress(std::string_view text) = 0;
  // Takes the notice away, whatever it says (the work it told of was done).
  virtual void clear() {}
  // Draws the window again after `seconds` even without input, so a job's progress shows.
  virtual void repaint_after(double seconds) = 0;
  // Whether the notice shows `text` now, so that a progress told every frame is not made
  // anew each time.
  virtual bool showing(std::string_view text) const {
    (void)text;
    return false;
  }
};

// The jobs service every long piece of work runs on.
class Jobs {
 public:
  virtual ~Jobs() = default;
  virtual folium_engine::jobs::Jobs& jobs() = 0;
  // What a job calls once its answer is in, so that the frame takes it without waiting
  // for input; empty while no window draws frames.
  virtual std::function<void()> waking() { return {}; }
};

// The one modal dialog, by kind, and the native file dialogs.
class Dialogs {
 public:
  virtual ~Dialogs() = default;
  virtual void open(DialogId kind) = 0;
  // Opens `dialog` with what it names besides its kind (the pages an export writes); by
  // default its kind alone.
  virtual void show(Dialog dialog) { open(dialog.kind); }
  // Closes the open dialog, whatever it is.
  virtual void close() = 0;
  virtual bool is_open(DialogId kind) const = 0;
  // Whether any modal dialog is open.
  virtual bool any_open() const { return false; }
  // Asks for one existing file and reads at most `limit` bytes of it off the UI thread;
  // `then` runs in a later frame with the path and the bytes or why they couldn't be read,
  // and not at all when nothing was picked. False when the dialog was refused (the notice
  // says why).
  using ReadThen = std::function<void(
      std::string path, std::expected<std::vector<std::uint8_t>, files::ReadFailure> bytes)>;
  virtual bool ask_and_read(const pickers::DialogRequest& request,
                            std::optional<folium_engine::DocId> target, std::uint64_t limit,
                            ReadThen then) = 0;
  // Asks for one path of `kind` (where to save a file, a folder); `then` runs in a later
  // frame with the path chosen, and not at all when nothing was chosen. False when the
  // dialog was refused (the notice says why).
  virtual bool ask_path(pickers::AskKind kind, const pickers::DialogRequest& request,
                        std::function<void(std::string path)> then) {
    (void)kind;
    (void)request;
    (void)then;
    return false;
  }
  // Asks for the paths of `kind` (files to open, one or more); `then` runs in a later frame
  // with the paths chosen, and not at all when nothing was chosen. False when the dialog was
  // refused (the notice says why).
  virtual bool ask_paths(pickers::AskKind kind, const pickers::DialogRequest& request,
                         std::function<void(std::vector<std::string> paths)> then) {
    (void)kind;
    (void)request;
    (void)then;
    return false;
  }
  // The same for the file a document's work is saved to: the answer is dropped when
  // `target` has closed meanwhile.
  virtual bool ask_save_for(folium_engine::DocId target, const pickers::DialogRequest& request,
                            std::function<void(std::string path)> then) {
    (void)target;
    return ask_path(pickers::AskKind::SaveFile, request, std::move(then));
  }
  // Asks for a folder (the dialog titled `title`) and writes `bytes` into it as `name`.
  virtual void save_in_folder(std::string name, folium_cos::bytes::Buffer bytes,
                              std::string title) = 0;
  // How many dialogs have opened: an answer asked for while one was open compares it to
  // know that its dialog is still the one showing.
  virtual std::uint64_t generation() const { return 0; }
  // Asks for the files of `purpose`, which take them when picked.
  virtual void pick_files(pickers::PickPurpose purpose, bool many) = 0;
  // Asks for an XML file, which the XML viewer shows when picked.
  virtual void ask_xml_file() = 0;
  // Asks for files for `purpose` with `request`'s title and kinds of file; they reach
  // what takes the purpose's files when picked.
  virtual void pick(const pickers::PickFor& purpose, const pickers::DialogRequest& request,
                    bool many) {
    (void)purpose;
    (void)request;
    (void)many;
  }
  // Hands `paths` to what takes the files of `purpose`, as a pick in the dialog does.
  virtual void use_paths(const pickers::PickFor& purpose, std::vector<std::string> paths) {
    (void)purpose;
    (void)paths;
  }
  // Asks for a folder under `title` and writes `files` into it, each under its own name;
  // the notice tells what was written or why not. False when the dialog was refused.
  virtual bool save_files(std::vector<closing::OutFile> files, std::string title) {
    (void)files;
    (void)title;
    return false;
  }
  // An address a document asked to open: checked, then left for the user to confirm in the
  // link prompt (a refused one is told).
  virtual void ask_open_url(std::string_view address, LinkSource who) = 0;
};

// The user's preferences, read-only.
class Prefs {
 public:
  virtual ~Prefs() = default;
  virtual const Preferences& preferences() const = 0;
  // The name the user's marks and comments are made under.
  virtual std::string_view author() const { return {}; }
};

// The workspace around the documents: the inspector's pages and the page tool.
class Workspace {
 public:
  virtual ~Workspace() = default;
  // Shows the inspector on `panel`.
  virtual void show_panel(RightPanel panel) = 0;
  // Chooses a tool group's page tool ("stamp", …), as the tool's command does.
  virtual void select_tool(std::string_view group) = 0;
  // Makes `tool` the page tool, as a pick in the quick bar's palette does.
  virtual void arm(const canvas::QuickTool& tool) = 0;
  // The page tool while a quick-bar tool is armed; null otherwise.
  virtual const canvas::QuickTool* armed() const = 0;
  // Back to the selection tool.
  virtual void choose_select() = 0;
  // The longest side of a texture the window's graphics take, in pixels.
  virtual std::uint32_t max_texture_side() const { return 8192; }
  // Makes `tool` the page tool in place of whatever was chosen, as its command does.
  virtual void choose_page_tool(PageTool tool) = 0;
  // The page tool chosen; None while another kind of tool is.
  virtual PageTool page_tool() const = 0;
  // The workspace mode (All tools, Read, …).
  virtual Mode mode() const { return Mode::All; }
  // Opens the dock at the left of the documents, where the tools' panels are.
  virtual void show_left_dock() = 0;
  // Runs the command `id` as its menu entry does.
  virtual void run_command(std::string_view id) = 0;
  // Puts a picture on the clipboard: 8-bit RGBA pixels row by row, or a picture's file
  // written at `path` with its bytes and media type; why the clipboard can't take it.
  virtual std::expected<void, ClipboardError> copy_image(std::uint32_t width, std::uint32_t height,
                                                         std::vector<std::uint8_t> rgba) {
    (void)width;
    (void)height;
    (void)rgba;
    return std::unexpected(ClipboardError::of(ClipboardErrorKind::NotHere));
  }
  virtual std::expected<void, ClipboardError> copy_image_file(std::vector<std::uint8_t> bytes,
                                                              std::string media_type,
                                                              std::string path) {
    (void)bytes;
    (void)media_type;
    (void)path;
    return std::unexpected(ClipboardError::of(ClipboardErrorKind::FilesNotHere));
  }
  // Whether the command palette is open over the window.
  virtual bool palette_open() const { return false; }
  // The toolkit's context the window draws with; null while no window draws.
  virtual loom_ui::gui::Context* gui() const { return nullptr; }
  // Makes `tool` the page tool and leaves the pointer's tool as it is, as the view's own
  // tools (marquee zoom, column select, snapshot) do.
  virtual void set_page_tool(PageTool tool) { (void)tool; }
  // Chooses the quick bar's tool a command starts (a commenting or Fill & Sign tool's), as
  // its button does;
  // false for a command that starts none.
  virtual bool start_quick_tool(std::string_view command) {
    (void)command;
    return false;
  }
};

// What happens to a tab that a family's per-tab record follows: the tab opened, its
// document was read again from its file (the view starts afresh, keeping only its place),
// or the tab closed.
enum class TabEvent : std::uint8_t { Opened, Reread, Closed };

// Something kept for each open tab, told of every tab's opening, rereading and closing.
class TabRecords {
 public:
  virtual ~TabRecords() = default;
  virtual void tab_event(folium_engine::DocId id, TabEvent event) = 0;
};

// A family's record for each open tab, by the tab's document: made when the tab opens,
// made afresh when its document is read again (keeping only what a record's static
// `reread(old)` gives back, when it has one) and dropped when it closes, so the tab's
// view core never holds a family's state. A record asked for a document whose opening
// this list never saw (a view made by hand) is made then. References stay good while
// other tabs open and close.
template <class T>
class PerTab final : public TabRecords {
 public:
  T& operator[](folium_engine::DocId id) { return records_[id]; }
  const T* find(folium_engine::DocId id) const {
    const auto it = records_.find(id);
    return it == records_.end() ? nullptr : &it->second;
  }
  std::size_t size() const { return records_.size(); }
  void tab_event(folium_engine::DocId id, TabEvent event) override {
    switch (event) {
      case TabEvent::Opened:
        records_.try_emplace(id);
        return;
      case TabEvent::Reread:
        if constexpr (requires(const T& old) {
                        { T::reread(old) } -> std::same_as<T>;
                      }) {
          const auto it = records_.find(id);
          records_.insert_or_assign(id, it == records_.end() ? T{} : T::reread(it->second));
        } else {
          records_.insert_or_assign(id, T{});
        }
        return;
      case TabEvent::Closed:
        records_.erase(id);
        return;
    }
  }

 private:
  std::map<folium_engine::DocId, T> records_;
};

// The one callback through which the tabs tell every family's records: the composition
// root keeps one, each family's records join it once, and a tab tells it as it opens,
// rereads and closes. The records must outlive it or leave first.
class TabLifecycle final : public TabRecords {
 public:
  void keep(TabRecords& records) { kept_.push_back(&records); }
  void leave(TabRecords& records) { std::erase(kept_, &records); }
  void tab_event(folium_engine::DocId id, TabEvent event) override {
    for (TabRecords* records : kept_) records->tab_event(id, event);
  }

 private:
  std::vector<TabRecords*> kept_;
};

// The services one family is built from; a family keeps the references it needs.
struct Services {
  Documents& documents;
  Notices& notices;
  Jobs& jobs;
  Dialogs& dialogs;
  const Prefs& prefs;
  Workspace& workspace;
};

// All six references, under the names the sources use, for a family that works with every
// service; one that needs fewer derives from `Uses` below, naming them.
class Held {
 protected:
  explicit Held(Services& services)
      : documents_(services.documents),
        notices_(services.notices),
        jobs_(services.jobs),
        dialogs_(services.dialogs),
        prefs_(services.prefs),
        workspace_(services.workspace) {}

  Documents& documents_;
  Notices& notices_;
  Jobs& jobs_;
  Dialogs& dialogs_;
  const Prefs& prefs_;
  Workspace& workspace_;
};

// One service kept under the name a family's sources use: `Uses<Documents, Notices>` holds
// `documents_` and `notices_` and nothing else, so that a family is handed only the services it
// works with and a call into another is a compile error (scripts/check-families fails on one
// listed but not used).
template <class Service>
struct Holds;
template <>
struct Holds<Documents> {
  explicit Holds(Services& services) : documents_(services.documents) {}
  Documents& documents_;
};
template <>
struct Holds<Notices> {
  explicit Holds(Services& services) : notices_(services.notices) {}
  Notices& notices_;
};
template <>
struct Holds<Jobs> {
  explicit Holds(Services& services) : jobs_(services.jobs) {}
  Jobs& jobs_;
};
template <>
struct Holds<Dialogs> {
  explicit Holds(Services& services) : dialogs_(services.dialogs) {}
  Dialogs& dialogs_;
};
template <>
struct Holds<Prefs> {
  explicit Holds(Services& services) : prefs_(services.prefs) {}
  const Prefs& prefs_;
};
template <>
struct Holds<Workspace> {
  explicit Holds(Services& services) : workspace_(services.workspace) {}
  Workspace& workspace_;
};

template <class... Given>
class Uses : protected Holds<Given>... {
 protected:
  explicit Uses(Services& services) : Holds<Given>(services)... {}
};

}  // namespace folium_ui::services

namespace folium_ui {

// The application's services, for the registrations (commands, dialogs, settings) that are
// made once for every application and reach it by the application they are handed.
services::Services& services_of(FoliumApp& app);

}  // namespace folium_ui
