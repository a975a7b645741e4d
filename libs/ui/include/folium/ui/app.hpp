#pragma once
// The application state of the one window: the session and one record per tab, the
// mode, the notice and the user's preferences; each family keeps its own state and
// operations in an object of its own, owned here and reached through app/families.hpp.
// The headings name the folder under src/ (and the file) where each group is implemented.

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "folium/cos/bytes.hpp"
#include "folium/engine/doc_id.hpp"
#include "folium/ui/app/app_types.hpp"
#include "folium/ui/app/families.hpp"
#include "folium/ui/app/forward.hpp"
#include "folium/ui/app/maker.hpp"
#include "folium/ui/canvas/tools.hpp"
#include "folium/ui/app/preferences.hpp"
#include "folium/ui/app/seams.hpp"
#include "folium/ui/app/state_names.hpp"
#include "folium/ui/app/window_hooks.hpp"
#include "folium/ui/quick_tool.hpp"
#include "folium/ui/canvas/render_ports.hpp"
#include "folium/ui/shared/image_import.hpp"
#include "folium/ui/documents/pick_request.hpp"
#include "folium/ui/i18n/text.hpp"
#include "folium/ui/i18n/translate.hpp"

namespace folium_engine::dates {
class DateError;
}  // namespace folium_engine::dates

namespace folium_ui {

// The families' records for each tab (app/app.cpp): the whole list, and the record of
// one tab's document, made if it has none yet. The comment tools' (comments/state.hpp)
// are read by the page's other tools too; the measuring tools' are in
// measure/measure_ui.hpp.
services::PerTab<comments::CommentView>& comment_tools_of(FoliumApp& app);
comments::CommentView& comment_tools_of(FoliumApp& app, folium_engine::DocId id);
services::PerTab<measure_ui::MeasureView>& measure_tools_of(FoliumApp& app);
measure_ui::MeasureView& measure_tools_of(FoliumApp& app, folium_engine::DocId id);
// The Fill & Sign tools' (fill_sign/tool.hpp), which the saving and closing read too.
services::PerTab<fill_sign::FillSignView>& fill_tools_of(FoliumApp& app);
const services::PerTab<fill_sign::FillSignView>& fill_tools_of(const FoliumApp& app);
fill_sign::FillSignView& fill_tools_of(FoliumApp& app, folium_engine::DocId id);
// The added-content tools' (content/content_ui.hpp): the selected item and the box being
// typed; and their keys on a tab's view, which come after preparing a form's and before
// the comments': Delete or Backspace removes the selected item where the document may
// change, Escape cancels its drag, then the selection.
content_ui::ContentView& content_view_of(FoliumApp& app, folium_engine::DocId id);
// The record of "Edit text & images" (edit_text/edit_view.hpp): the pictures, the line
// editor and the page under it, the text blocks and the objects selected together.
edit_text_ui::EditView& edit_view_of(FoliumApp& app, folium_engine::DocId id);
// Form filling's (forms/focus.hpp): the field being typed in, the focus last committed and
// the requests of pressed buttons and signature fields; and preparing a form's
// (forms/prepare.hpp): the selected widgets and the gesture on the pages.
forms_ui::FormView& form_view_of(FoliumApp& app, folium_engine::DocId id);
prepare::PrepareView& prepare_view_of(FoliumApp& app, folium_engine::DocId id);
// The organise toolbar's page-range row (pages/page_selection.hpp).
page_selection_ui::PageSelectionInput& page_range_of(FoliumApp& app, folium_engine::DocId id);
void content_keys(FoliumApp& app, loom_ui::gui::Context& ctx, canvas::DocView& view,
                  bool may_modify);

namespace canvas {
// The quick tool the application's pointer and page tool choices amount to (app/modes.cpp).
QuickTool quick_tool_of(const FoliumApp& app);
class DocumentArea;
}  // namespace canvas

// True when the document may not be changed: opened without an editor, or protected with
// permissions that leave out changes and opened without the permissions password.
bool document_read_only(const folium_engine::Document& doc);

class DocumentFiles;
class AreaHost;
struct ControlLink;
namespace chrome {
class Chrome;
}  // namespace chrome

// The window's one notice: the message shown, with the time of the first frame that drew
// it (0 until then), and the progress of long work shown beside it.
struct Notice {
  std::optional<std::string> text;
  double shown_at = 0;
  std::optional<ProgressText> progress;
};

class FoliumApp {
  // The members whose types need headers of their own, named below by references: a file
  // that uses one includes its header and the others never parse it. Declared first, so
  // released last; inside, the members keep the order of their references, jobs first.
  struct Held;
  std::unique_ptr<Held> held_;

 public:
  // Defaults only: no thread, no file, no setting, no window.
  static std::unique_ptr<FoliumApp> create();
  FoliumApp();
  FoliumApp(const FoliumApp&) = delete;
  FoliumApp& operator=(const FoliumApp&) = delete;
  ~FoliumApp();

  // ---- Long work (app/app.cpp) ----
  // The service every long job runs on (tests hand it a starter to run jobs in place),
  // released last. Quitting stops it and waits at most kJobsDeadline, as the destructor does.
  static constexpr std::chrono::milliseconds kJobsDeadline{2000};
  folium_engine::jobs::Jobs& jobs;
  // Stops every job; true when all of them ended within kJobsDeadline.
  bool stop_jobs();

  // ---- Per frame (app/: app.cpp, frame_logic.cpp) ----
  // Before the toolkit's frame begins: the fonts of the interface language for the
  // display's pixels per point; true when the atlas was rebuilt and must be uploaded.
  bool prepare_frame(loom_ui::gui::Context& ctx, float pixels_per_point);
  void logic(loom_ui::gui::Context& ctx);
  void ui(loom_ui::gui::Context& ctx);
  // Before the pages are laid out: the results the active tab's pool has ready, which this
  // frame then draws.
  void take_render_results(loom_ui::gui::Context& ctx);
  void finish_render_frame(loom_ui::gui::Context& ctx, float pixels_per_point);
  // The settings text under the storage key "folium".
  static constexpr std::string_view kStorageKey = "folium";
  std::string save() const { return persist(); }

  // ---- Settings (app/: persist.cpp, restore.cpp) ----
  std::string persist() const;
  void restore(std::string_view text);

  // ---- Notifications (app/app.cpp) ----
  // The one way the screens tell the user something: a text of the program (a template
  // translated before its values go in) or an error said through `describe` (the caller
  // includes folium/ui/i18n/describe.hpp). Each call replaces the notice shown.
  void notify(i18n::Text text);
  void notify(i18n::Text templ, std::initializer_list<i18n::Arg> args) {
    notify(i18n::Text::filled(templ, args));
  }
  template <class E>
  void notify_error(const E& error) {
    notify(i18n::Text::of(error));
  }
  // Ages the notification; true while it is to be drawn this frame.
  bool notification_live(double now);
  void show_progress(loom_ui::gui::Context& ctx);

  // ---- A command the screens call (app/commands.cpp) ----
  // Opens the Print dialog for the active document.
  void open_print();

  // ---- Commands (app/execute.cpp) ----
  // Runs a command of the table; an internal fault becomes a notification and true.
  bool execute(std::string_view id);
  // False for an id the table lacks, a disabled command (its message shown) or no action.
  bool execute_unguarded(std::string_view id);
  // Runs an id that may not be in the table; a catalogue tool that needs a document asks
  // for a file first on the home tab.
  void run_command(std::string_view id);
  void open_then_run(std::string_view id);
  // What `open_then_run` does with the picked path.
  void run_on_picked(const std::string& path, std::string_view id);
  // Asks for the Open dialog.
  void open_dialog();
  // The active document tab's index, none on the home tab.
  std::optional<std::size_t> active_document() const;

  // ---- Edits (app/editing.cpp) ----
  // How a refused edit is told: "<edit> failed: <reason>", or the reason alone where the
  // screen's own action already names the edit.
  enum class Refusal : std::uint8_t { Labelled, ReasonOnly };
  // Applies `edit` to the active document and brings its view up to date (repaint,
  // selection, tool). Screens drawing a frame call this or leave the edit in their view's
  // queue, never the session directly, and read the document again by its id afterwards.
  bool apply_edit(folium_engine::Edit edit, Refusal refusal = Refusal::Labelled);
  bool commit_typing_in(folium_engine::DocId id);
  bool commit_form_typing();
  bool has_unsaved_work(std::size_t tab) const;

  // ---- Frame drawing (app/frame_drawing.cpp) ----
  // The regions of the window below the title: full screen or the chrome, panels and
  // central area, then the dialogs and the fiscal XML viewer.
  void draw_regions(loom_ui::gui::Context& ctx, loom_ui::gui::Ui& root);

  // ---- Frame stages (app/: keyboard, frame_logic, pending_edits, dropped_files) ----
  // The keyboard of the frame: save-before-close answers, shortcuts, document keys.
  void handle_keys(loom_ui::gui::Context& ctx);
  // Runs the commands queued in an earlier frame that still fit the active tab.
  void run_queued(std::vector<QueuedCommand> queued);
  // The queue step, run before the window is drawn and again after the panels and pages:
  // the active tab's queued edit, then its pending action. False when the edit failed, and
  // then the commands queued for this frame are dropped.
  bool process_pending_edits();
  // Applies the tab's queued edit (only the active tab's is taken); true when there was
  // none or it applied. A refused form fill gives the typing back to the field.
  bool apply_queued_edit(std::size_t tab);
  // "edit.undo" and "edit.redo": the combine workspace's list when it is in front with no
  // document tab, else the active document's history.
  void undo();
  void redo();
  // One step of the active document's history, told in the notification.
  void history_step(bool undo_step);
  void poll_optimize();
  // Files dropped on a page grid in an earlier frame, and on the window in this one.
  void complete_grid_drop();
  void take_dropped_files();
  // The files dropped on the window since the last frame (the window shell adds them,
  // the frame takes them all).
  std::vector<DroppedFile>& dropped_files;
  // Copies the view's picked image when it is still where it was picked.
  void copy_picked_image(std::size_t tab);

  // ---- The combine workspace (combine/workspace.cpp) ----
  // Files whose contents arrived without a path, by purpose (only combining is built).
  void use_files(pickers::PickFor purpose,
                 std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files);

  // ---- Small operations (app/app.cpp) ----
  // The active document's name before the program's.
  std::string window_title() const;
  void reveal_tools();
  void choose_right_panel(std::optional<RightPanel> panel);
  bool is_preparing() const;
  std::expected<std::string, folium_engine::dates::DateError> date_text(
      std::optional<std::string_view> pattern) const;
  bool may_copy(folium_engine::DocId id);
  void set_theme_preference(Theme preference);
  // Records a closed tab's path; the ten most recent are kept.
  void note_closed(std::string path);
  // Draws the maker's name as a link to the maker's page, in `color`.
  void maker_link(loom_ui::gui::Ui& ui, theme::Color color);

  // The narrow services the families are built from (app/services.hpp), over this state.
  services::Services& services();

  // ---- What the window shell installs, and the seams tests fill ----
  WindowHooks shell;
  Seams seams;

  // ---- The composition root's own state; the families keep theirs (app/families.hpp) ----
  // One record per document tab, in tab order: its view, render view and render port.
  std::vector<std::unique_ptr<Tab>> tabs;
  bool document_requested = false;
  std::optional<Mode> forced_mode;
  // The open modal dialog, the dialog host's (`dialog_host.dialog`).
  std::optional<Dialog>& dialog;
  // The dialog host's prompts, drafts and services.
  dialogs::HostState& dialog_host;
  // Set by the frame logic from the second frame on; nothing is drawn before.
  bool later_frame = false;
  std::optional<std::size_t> active_tab;
  Preferences prefs;
  bool dark = false;
  Mode mode = Mode::All;
  std::vector<QueuedCommand>& queued_commands;

  // The window's control channel (app/control_window.hpp) is the held record's, reached
  // through `control_of`.
  // Makes a new control channel for the window of `gui` (its plug-in feeds the window's
  // passes) and keeps it, dropping one that was there; gives it back for `serve`.
  control::Control& attach_control(loom_ui::gui::Context& gui);
  loom_ui::gui::Context* ctx = nullptr;
  // The notice the screens tell the user through `notify`, and the progress of long work.
  Notice notice;
  folium_engine::Session& session;

 private:
  // The comments family's objects live in the held record (comments/family.hpp).
  friend CommentProps& comment_props_of(FoliumApp& app);
  friend CommentSummary& comment_summary_of(FoliumApp& app);
  friend CustomStamps& custom_stamps_of(FoliumApp& app);
  friend const CustomStamps& custom_stamps_of(const FoliumApp& app);
  friend services::PerTab<comments::CommentView>& comment_tools_of(FoliumApp& app);
  friend Measuring& measuring_of(FoliumApp& app);
  friend Redaction& redaction_of(FoliumApp& app);
  friend ContentTools& content_tools_of(FoliumApp& app);
  friend TextEditing& text_editing_of(FoliumApp& app);
  friend const TextEditing& text_editing_of(const FoliumApp& app);
  friend Forms& forms_of(FoliumApp& app);
  friend const Forms& forms_of(const FoliumApp& app);
  friend fill_sign::FillSign& fill_sign_of(FoliumApp& app);
  friend const fill_sign::FillSign& fill_sign_of(const FoliumApp& app);
  friend const services::PerTab<fill_sign::FillSignView>& fill_tools_of(const FoliumApp& app);
  friend services::TabRecords& tab_lifecycle_of(FoliumApp& app);
  friend PrintFamily& printing_of(FoliumApp& app);
  friend ExportFamily& export_of(FoliumApp& app);
  friend HomeScreen& home_of(FoliumApp& app);
  friend const HomeScreen& home_of(const FoliumApp& app);
  friend ActionWizard& action_wizard_of(FoliumApp& app);
  friend const ActionWizard& action_wizard_of(const FoliumApp& app);
  friend sign_ui::SignFamily& signing_of(FoliumApp& app);
  friend const sign_ui::SignFamily& signing_of(const FoliumApp& app);
  friend Comparing& comparing_of(FoliumApp& app);
  friend PageCommands& pages_of(FoliumApp& app);
  friend const PageCommands& pages_of(const FoliumApp& app);
  friend chrome::Chrome& chrome_of(FoliumApp& app);
  friend const chrome::Chrome& chrome_of(const FoliumApp& app);
  friend DocumentFiles& document_files_of(FoliumApp& app);
  friend const DocumentFiles& document_files_of(const FoliumApp& app);
  friend docking::Dock& dock_of(FoliumApp& app);
  friend const docking::Dock& dock_of(const FoliumApp& app);
  friend canvas::DocumentArea& document_area_of(FoliumApp& app);
  friend const canvas::DocumentArea& document_area_of(const FoliumApp& app);
  friend updates::UpdateFields& update_check_of(FoliumApp& app);
  friend const updates::UpdateFields& update_check_of(const FoliumApp& app);
  friend ControlLink& control_of(FoliumApp& app);
  friend AreaHost& area_host_of(FoliumApp& app);
  friend const CommandRegistry& command_registry(const FoliumApp& app);
  friend const settings::Registry& settings_registry(const FoliumApp& app);
  friend comments::CommentPrefs& comment_prefs_of(FoliumApp& app);
  friend const comments::CommentPrefs& comment_prefs_of(const FoliumApp& app);
  friend canvas::PageTools& tools_of(FoliumApp& app);
  friend const canvas::PageTools& tools_of(const FoliumApp& app);
  friend panels::InspectorState& inspector_of(FoliumApp& app);
  friend Opener& opener_of(FoliumApp& app);
  friend const Opener& opener_of(const FoliumApp& app);
  friend ScriptConsole& script_console_of(FoliumApp& app);
  friend const ScriptConsole& script_console_of(const FoliumApp& app);
  friend FileDialogs& file_dialogs_of(FoliumApp& app);
  friend const FileDialogs& file_dialogs_of(const FoliumApp& app);
  friend CombineWorkspace& combine_of(FoliumApp& app);
  friend const CombineWorkspace& combine_of(const FoliumApp& app);
  friend Revealer& revealer_of(FoliumApp& app);
  friend TextRecognition& text_recognition_of(FoliumApp& app);
  friend OptimizeRuns& optimize_runs_of(FoliumApp& app);
  friend const TextRecognition& text_recognition_of(const FoliumApp& app);
  friend CameraCapture& camera_capture_of(FoliumApp& app);
  friend Standards& standards_of(FoliumApp& app);
  friend Accessibility& accessibility_of(FoliumApp& app);
  friend FiscalViewer& fiscal_of(FoliumApp& app);
  friend const FiscalViewer& fiscal_of(const FoliumApp& app);
  friend PinnedFolders& pinned_of(FoliumApp& app);
  friend const PinnedFolders& pinned_of(const FoliumApp& app);
  friend Signing& signing_state_of(FoliumApp& app);
  friend const Signing& signing_state_of(const FoliumApp& app);

  std::string last_window_title_;
  std::optional<Dialog> dialog_seen_;  // the dialog of the last frame
  bool logic_ran_ = false;
  int installed_script_ = -1;
  std::optional<theme::ThemeKind> applied_theme_;
};

}  // namespace folium_ui
