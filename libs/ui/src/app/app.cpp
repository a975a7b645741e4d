/*
 * Builds the application object and runs its frames. A private record, `Held`, owns the shared
 * state and the feature families built over it, and the `..._of` functions lead from a `FoliumApp`
 * to a part of that record. Construction goes in stages: the record first, then the families held
 * as optionals, then the commands, settings and dialogs that refer to all of them. In each frame
 * `prepare_frame` settles scale, fonts and theme, then `ui` takes in finished page pictures,
 * draws, shows notices and hands the pages now wanted to the render pools. The last part holds
 * small operations on panels, dates, permissions, theme and closed tabs.
 */
#include "folium/ui/app/family_entries.hpp"
#include "folium/ui/app/control_window.hpp"
#include "folium/ui/app.hpp"
#include "folium/engine/dates.hpp"
#include "folium/engine/edit_error.hpp"
#include "folium/ui/a11y/checker.hpp"
#include "folium/ui/a11y/standards_ui.hpp"
#include "folium/ui/actions/action_wizard.hpp"
#include "folium/ui/app/settings.hpp"
#include "folium/ui/canvas/settings.hpp"
#include "folium/ui/comments/settings.hpp"
#include "folium/ui/scripts/settings.hpp"
#include "folium/ui/command_registry.hpp"
#include "folium/ui/app/signing.hpp"
#include "folium/ui/forms/forms_ui.hpp"
#include "folium/ui/panels/dock.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/app/view_hooks.hpp"
#include "folium/ui/combine/workspace.hpp"
#include "folium/ui/comments/comment_props.hpp"
#include "folium/ui/comments/comment_summary.hpp"
#include "folium/ui/comments/custom_stamps.hpp"
#include "folium/ui/comments/family.hpp"
#include "folium/ui/comments/state.hpp"
#include "folium/ui/canvas/family.hpp"
#include "folium/ui/view_defaults.hpp"
#include "folium/ui/content/family.hpp"
#include "folium/ui/edit_text/family.hpp"
#include "folium/ui/forms/family.hpp"
#include "folium/ui/forms/prepare_app.hpp"
#include "folium/ui/edit_text/line_editor.hpp"
#include "folium/ui/fill_sign/family.hpp"
#include "folium/ui/fill_sign/tool.hpp"
#include "folium/ui/measure/family.hpp"
#include "folium/ui/measure/measure_ui.hpp"
#include "folium/ui/export/family.hpp"
#include "folium/ui/print/family.hpp"
#include "folium/ui/compare/family.hpp"
#include "folium/ui/pages/page_operations.hpp"
#include "folium/ui/redaction/family.hpp"
#include "app/app_services.hpp"
#include "app/area_host.hpp"
#include "app/chrome_host.hpp"
#include "app/dialog_host.hpp"
#include "app/document_store.hpp"
#include "folium/ui/documents/closing_flow.hpp"
#include "folium/ui/documents/file_dialogs.hpp"
#include "folium/ui/documents/opener.hpp"
#include "folium/ui/documents/passwords.hpp"
#include "folium/ui/documents/recovery_service.hpp"
#include "folium/ui/documents/revealer.hpp"
#include "folium/ui/fiscal/viewer.hpp"
#include "folium/ui/forms/field_drafts.hpp"
#include "folium/ui/home/family.hpp"
#include "folium/ui/home/pinned.hpp"
#include "folium/ui/camera/capture.hpp"
#include "folium/ui/ocr/recognition.hpp"
#include "folium/ui/optimize/optimize_ui.hpp"
#include "folium/ui/scripts/script_console.hpp"
#include "folium/ui/look/line_edit.hpp"

#include <filesystem>

#include "folium/engine/jobs.hpp"
#include "folium/engine/session.hpp"
#include "folium/render/raster/request.hpp"
#include "folium/render/reading/reading_colors.hpp"
#include "folium/ui/app/frame.hpp"
#include "folium/ui/app/records.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/canvas/wheel.hpp"
#include "folium/ui/control/channel.hpp"
#include "folium/ui/control/frames.hpp"
#include "folium/ui/dialogs/dialogs.hpp"
#include "folium/ui/documents/closing.hpp"
#include "folium/ui/documents/file_watch.hpp"
#include "folium/ui/documents/opening.hpp"
#include "folium/ui/documents/pickers.hpp"
#include "folium/ui/panels/docking.hpp"
#include "folium/ui/panels/panels.hpp"

#include "folium/create/create.hpp"
#include "folium/ui/documents/convert_folder.hpp"

#include <algorithm>

#include "folium/ui/canvas/render.hpp"
#include "folium/ui/canvas/document_area.hpp"
#include "folium/ui/canvas/floating.hpp"
#include "folium/ui/chrome/chrome.hpp"
#include "folium/ui/look/fonts.hpp"
#include "folium/ui/i18n/describe.hpp"
#include "folium/ui/i18n/languages.hpp"
#include "folium/ui/chrome/palette.hpp"
#include "folium/ui/look/icons.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/look/toast.hpp"
#include "folium/ui/look/ui_scale.hpp"
#include "folium/ui/look/ui_scale_window.hpp"
#include "folium/ui/updates/updates.hpp"
#include "folium/ui/look/widgets.hpp"
#include "folium/platform/log.hpp"
#include "loom/ui/gui/context.hpp"
#include "folium/ui/canvas/tools.hpp"
#include "folium/ui/chrome/family.hpp"
#include "folium/ui/documents/family.hpp"
#include "folium/ui/comments/prefs.hpp"

#ifndef FOLIUM_MAKER_ADDRESS
// A fallback for builds that don't define the address themselves. A replacement has to be a string
// literal too, because `maker_address` returns a view of it that must outlive the call.
#define FOLIUM_MAKER_ADDRESS "https://tessaly.example"
#endif

namespace folium_ui {

namespace {

// Shares the widgets' own duration, so that `notification_live` and the drawn toast agree on when
// a message ends.
constexpr double kToastSeconds = widgets::kToastSeconds;

// The number of paths `note_closed` keeps before it drops the oldest.
constexpr std::size_t kRecentlyClosed = 10;

// Compares field by field and in order, so the same requests in another order count as a change
// and are handed to the pool again. A field added to the request that alters the picture must be
// compared here as well, or a change in it alone would not reach the pool.
bool same_requests(const std::vector<folium_render::raster::RenderRequest>& a,
                   const std::vector<folium_render::raster::RenderRequest>& b) {
  // Equal lengths are what keeps `b[i]` within range in the loop below.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto& x = a[i];
    const auto& y = b[i];
    if (x.page != y.page || x.kind != y.kind || x.tile != y.tile || x.scale != y.scale ||
        x.generation != y.generation || x.interpreter_switch != y.interpreter_switch)
      return false;
  }
  // Two empty lists are equal, so a view that wants nothing and was handed nothing causes no call
  // to its pool.
  return true;
}

}  // namespace

std::string_view maker_address() { return FOLIUM_MAKER_ADDRESS; }

// An empty optional means that no picture is ready, and this body never has one.
std::optional<folium_render::raster::RenderedPage> RenderPort::try_recv() { return std::nullopt; }
void RenderPort::rest() {}

// Members are built from top to bottom and released from bottom to top, so the order of
// declaration is part of the design. A member that is passed another in its initializer must stand
// below it: `comment_props` below `comment_prefs`, `document_files` below `document_store`, `dock`
// below `dock_state`. Moving a line can hand out a reference to something not built yet.
struct FoliumApp::Held {
  // The first member, and so the last one released: the families below are gone before the job
  // service is.
  folium_engine::jobs::Jobs jobs{4};
  std::vector<DroppedFile> dropped_files;
  dialogs::HostState dialog_host;
  std::vector<QueuedCommand> queued_commands;
  ControlLink control;
  std::vector<RecentFile> recent;
  updates::UpdateFields update_check;
  comments::CommentPrefs comment_prefs = comments::CommentPrefs::make_default();
  folium_engine::Session session;
  docking::DockState dock_state;
  panels::InspectorState inspector;
  // The families' per-tab records and the lifecycle the tabs tell them through: released
  // after every tab.
  services::TabLifecycle tab_lifecycle;
  services::PerTab<comments::CommentView> comment_tools;
  // The services over the application, and the comments family built from them: last, so
  // released first, before the state the services reach.
  AppServices services;
  CommentCommands comment_commands{services.all()};
  CommentProps comment_props{services.all(), comment_prefs};
  CommentSummary summary{services.all()};
  CustomStamps stamps{services.all()};
  PrintFamily printing{services.all(), dialog_host.drafts};
  ExportFamily exporting{services.all()};
  Measuring measuring{services.all()};
  Redaction redaction{services.all(), dialog_host.drafts};
  ContentTools content{services.all()};
  ViewCommands view_commands{services.all()};
  ActionWizard action_wizard{services.all()};
  PinnedFolders pinned{services.all()};
  // The signing state, kept with the settings that name it.
  Signing signing;
  // Made once the application's pinned folders and signing state are.
  std::optional<HomeScreen> home;
  // Empty until the `FoliumApp` constructor fills it, like `home` and `fill_sign`. Their accessors
  // dereference them without a check, so none of the three may be reached before that.
  std::optional<sign_ui::SignFamily> sign;
  std::optional<fill_sign::FillSign> fill_sign;
  TextEditing text_editing{services.all()};
  Forms forms{services.all()};
  PageCommands page_commands{services.all(), dialog_host.drafts};
  Comparing comparing{services.all()};
  ChromeHost chrome_host;
  chrome::Chrome chrome{services.all(), chrome_host};
  DocumentStore document_store;
  AppOpenerHost opener_host;
  DocumentFiles document_files{services.all(), document_store};
  docking::Dock dock{services.all(), dock_state};
  AreaHost area_host;
  canvas::DocumentArea area{services.all(), area_host};
  // The application's commands and settings, which every family adds its own to once all
  // of them are made (`register_families`).
  CommandRegistry commands;
  // Starts as the registered settings; `register_families` then ties them to the state they read
  // and change.
  settings::Registry settings = settings::registered();
  // The families made from the services alone, released before everything above (the
  // last first), as the tabs' records that the script console keeps are.
  Opener opener{services.all(), opener_host, dialog_host.drafts};
  // Released before `forms`, whose button hook calls into it, so that hook must not run while the
  // record is being torn down.
  ScriptConsole scripts{services.all()};
  FileDialogs file_dialogs{services.all()};
  CombineWorkspace combine{services.all()};
  Revealer revealer{services.all()};
  TextRecognition ocr{services.all()};
  OptimizeRuns optimize{services.all()};
  CameraCapture camera{services.all()};
  Standards standards{services.all()};
  Accessibility accessibility{services.all()};
  FiscalViewer fiscal{services.all()};

  // Runs while `make_unique` is still building the record, before `held_` is set. Nothing called
  // directly from here may use the `..._of` accessors, since they go through `held_`. Callbacks
  // stored here may use them, as long as they run later.
  explicit Held(FoliumApp& app)
      : services(app), chrome_host(app), document_store(app), opener_host(app), area_host(app) {
    // A family's per-tab records take part in the tabs' lifecycle once they are handed to `keep`,
    // so a new set needs a line of its own. Two sets are added later, in the `FoliumApp`
    // constructor: the script console's and those of `fill_sign`, which is still empty here.
    tab_lifecycle.keep(comment_tools);
    tab_lifecycle.keep(measuring.tools());
    // A picture is replaced through the added-content family's dialog, and the open line
    // editor's controls come before that family's sections.
    text_editing.on_replace_image([this](std::uint64_t page, std::size_t index) {
      content.replace_page_image_dialog(page, index);
    });
    // Passes back what the editor's sections return, so the added-content family can act on it;
    // the hints hook below reports nothing.
    content.draw_first([this](panels::Column& col, const theme::Tokens& tokens) {
      return text_editing.editor_sections(col, tokens);
    });
    content.draw_hints([this](panels::Column& col, const theme::Tokens& tokens) {
      text_editing.object_hints(col, tokens);
    });
    tab_lifecycle.keep(page_commands.tabs());
    // The inspector's page panel reaches the active tab's view through the documents.
    install_view_hooks(inspector.view, services.all().documents);
    tab_lifecycle.keep(content.tabs());
    tab_lifecycle.keep(text_editing.tabs());
    tab_lifecycle.keep(forms.filling());
    tab_lifecycle.keep(forms.preparing());
    tab_lifecycle.keep(document_files.tab_notices());
    tab_lifecycle.keep(comparing.tabs());
    tab_lifecycle.keep(camera.tabs());
    // What a pressed button or a clicked signature field asks of the script console, the
    // added content and signing, which are made after this record.
    forms.hook({[this](folium_engine::DocId doc, const std::string& field,
                       const std::string& script) { scripts.run_button(doc, field, script); },
                [this](std::string field) { content.choose_field_image(std::move(field)); },
                [this](std::uint32_t page, std::string field) {
                  // `sign` is still empty when this hook is stored. The lambda looks it up when a
                  // field is clicked, and by then the constructor has filled it.
                  sign->start_signing(page, std::nullopt, std::move(field), std::nullopt);
                },
                [this](const std::string& field) {
                  // The list is searched first so that a field is listed once: clicking the same
                  // signature twice leaves one entry. An entry already there is left as it is, so
                  // a second click does not collapse it.
                  auto& expanded = sign->state().signatures.expanded;
                  if (std::ranges::find(expanded, field) == expanded.end())
                    expanded.push_back(field);
                }});
    // Each family's steps in the document area, in the order a frame runs them.
    install_area_stages(app, area.stages());
  }

  // One line a family: its commands, then its settings bound to its state.
  void register_families(FoliumApp& app) {
    // Needs `home`, `sign` and `fill_sign` to be filled, as it dereferences all three without a
    // check. The constructor therefore calls it after the last `emplace`.
    CommandRegistry& c = commands;
    register_app_commands(c, app);
    view_commands.register_commands(c);
    chrome.register_commands(c);
    // Bookmark actions need the whole application, so they come back through `app` and not through
    // the services. The reference is kept in the callback and must stay valid as long as the
    // registry does.
    panels::register_commands(c, dock, services.all().notices, [&app](const panels::BmAction& a) {
      panels::bookmark_action(app, a);
    });
    page_commands.register_commands(c);
    comment_commands.register_commands(c);
    forms.register_commands(c);
    document_files.register_commands(c);
    home->register_commands(c);
    combine.register_commands(c);
    scripts.register_commands(c);
    action_wizard.register_commands(c);
    content.register_commands(c, dialog_host.drafts);
    // The password object is captured by reference and belongs to `document_files`. `commands` is
    // declared below `document_files` and released before it, so the reference holds for the
    // registry's whole life.
    register_security_commands(
        c, services.all(),
        [&passwords = document_files.passwords()](std::optional<std::string> command) {
          passwords.request_unlock(std::move(command));
        },
        dialog_host.drafts);
    redaction.register_commands(c);
    sign->register_commands(c);
    fill_sign->register_commands(c);
    register_a11y_commands(c, services.all(), standards, accessibility);
    measuring.register_commands(c);
    exporting.register_commands(c);
    optimize.register_commands(c);
    ocr.register_commands(c);
    camera.register_commands(c);
    comparing.register_commands(c);
    printing.register_commands(c);

    // The bindings are given references to live state such as `app.prefs`, `comment_prefs` and the
    // session, not a separate settings record.
    settings::Registry& s = settings;
    dock.register_settings(s);
    combine.register_settings(s);
    home->register_settings(s);
    document_files.register_settings(s, app.prefs);
    // A theme choice goes through `set_theme_preference`, because storing it in the preferences
    // alone would leave the colours on the screen unchanged until the next frame resolved them.
    settings::bind_look(s, app.prefs, area.reading_colors(),
                        [&app](Theme theme) { app.set_theme_preference(theme); });
    settings::bind_canvas(s, app.prefs, area.view_defaults());
    settings::bind_languages(s, app.prefs, session);
    fill_sign->register_settings(s, app.prefs);
    // The `comments_closed` flag bound here is the one `choose_right_panel` sets and clears, so
    // the setting and the panel's close button share one value.
    settings::bind_comments(s, comment_prefs, dock_state.comments_closed, stamps);
    sign->register_settings(s);
    action_wizard.register_settings(s);
    settings::bind_scripts(s, session);
  }
};

// `Held` is defined in this source alone, so other code reaches its members through the functions
// below. They return references into the record, not copies, and these hold for as long as the
// application object does.
services::Services& FoliumApp::services() { return held_->services.all(); }
const CommandRegistry& command_registry(const FoliumApp& app) { return app.held_->commands; }
const settings::Registry& settings_registry(const FoliumApp& app) { return app.held_->settings; }
services::Services& services_of(FoliumApp& app) { return app.services(); }
CommentProps& comment_props_of(FoliumApp& app) { return app.held_->comment_props; }
CommentSummary& comment_summary_of(FoliumApp& app) { return app.held_->summary; }
CustomStamps& custom_stamps_of(FoliumApp& app) { return app.held_->stamps; }
PrintFamily& printing_of(FoliumApp& app) { return app.held_->printing; }
ExportFamily& export_of(FoliumApp& app) { return app.held_->exporting; }
print_ui::PrintDraft& print_ui::draft_of(FoliumApp& app) { return printing_of(app).draft(); }
services::TabRecords& tab_lifecycle_of(FoliumApp& app) { return app.held_->tab_lifecycle; }
services::PerTab<comments::CommentView>& comment_tools_of(FoliumApp& app) {
  return app.held_->comment_tools;
}
Measuring& measuring_of(FoliumApp& app) { return app.held_->measuring; }
Redaction& redaction_of(FoliumApp& app) { return app.held_->redaction; }
ContentTools& content_tools_of(FoliumApp& app) { return app.held_->content; }
// The functions that also take a document id narrow a family's per-tab records down to the one of
// that document.
content_ui::ContentView& content_view_of(FoliumApp& app, folium_engine::DocId id) {
  return content_tools_of(app).tab(id);
}
edit_text_ui::EditView& edit_view_of(FoliumApp& app, folium_engine::DocId id) {
  return text_editing_of(app).tab(id);
}
// Filling in a form and preparing one have separate records for the same document; this is the
// filling one, and `prepare_view_of` gives the other.
forms_ui::FormView& form_view_of(FoliumApp& app, folium_engine::DocId id) {
  return forms_of(app).filling()[id];
}
prepare::PrepareView& prepare_view_of(FoliumApp& app, folium_engine::DocId id) {
  return forms_of(app).preparing()[id];
}
page_selection_ui::PageSelectionInput& page_range_of(FoliumApp& app, folium_engine::DocId id) {
  return pages_of(app).tabs()[id].range;
}
void content_keys(FoliumApp& app, loom_ui::gui::Context& ctx, canvas::DocView& view,
                  bool may_modify) {
  content_tools_of(app).keys(ctx, view, may_modify);
}
// Dereferences the optional unchecked, so it must not be called until the constructor has emplaced
// the home screen. The same goes for `signing_of` and `fill_sign_of`.
HomeScreen& home_of(FoliumApp& app) { return *app.held_->home; }
sign_ui::SignFamily& signing_of(FoliumApp& app) { return *app.held_->sign; }
const sign_ui::SignFamily& signing_of(const FoliumApp& app) { return *app.held_->sign; }
const HomeScreen& home_of(const FoliumApp& app) { return *app.held_->home; }
ActionWizard& action_wizard_of(FoliumApp& app) { return app.held_->action_wizard; }
// The closing flow has no member of its own in `Held`; it belongs to the document files and is
// released with them.
ClosingFlow& closing_of(FoliumApp& app) { return document_files_of(app).closing(); }
const ClosingFlow& closing_of(const FoliumApp& app) { return document_files_of(app).closing(); }
const ActionWizard& action_wizard_of(const FoliumApp& app) { return app.held_->action_wizard; }
TextEditing& text_editing_of(FoliumApp& app) { return app.held_->text_editing; }
const TextEditing& text_editing_of(const FoliumApp& app) { return app.held_->text_editing; }
Forms& forms_of(FoliumApp& app) { return app.held_->forms; }
const Forms& forms_of(const FoliumApp& app) { return app.held_->forms; }
bool prepare::start_field_tool(FoliumApp& app, std::string_view command) {
  return forms_of(app).start_field_tool(command);
}
void prepare::select_all(FoliumApp& app, folium_engine::DocId doc) {
  forms_of(app).select_all(doc);
}
Comparing& comparing_of(FoliumApp& app) { return app.held_->comparing; }
PageCommands& pages_of(FoliumApp& app) { return app.held_->page_commands; }
const PageCommands& pages_of(const FoliumApp& app) { return app.held_->page_commands; }
chrome::Chrome& chrome_of(FoliumApp& app) { return app.held_->chrome; }
const chrome::Chrome& chrome_of(const FoliumApp& app) { return app.held_->chrome; }
DocumentFiles& document_files_of(FoliumApp& app) { return app.held_->document_files; }
const DocumentFiles& document_files_of(const FoliumApp& app) {
  return app.held_->document_files;
}
docking::Dock& dock_of(FoliumApp& app) { return app.held_->dock; }
canvas::DocumentArea& document_area_of(FoliumApp& app) { return app.held_->area; }
const canvas::DocumentArea& document_area_of(const FoliumApp& app) { return app.held_->area; }
updates::UpdateFields& update_check_of(FoliumApp& app) { return app.held_->update_check; }
const updates::UpdateFields& update_check_of(const FoliumApp& app) {
  return app.held_->update_check;
}
ControlLink& control_of(FoliumApp& app) { return app.held_->control; }
AreaHost& area_host_of(FoliumApp& app) { return app.held_->area_host; }
const docking::Dock& dock_of(const FoliumApp& app) { return app.held_->dock; }
std::expected<nlohmann::json, std::string> docking::command(FoliumApp& app, bool reset,
                                                            const nlohmann::json& request) {
  return dock_of(app).command(reset, request);
}
ScriptConsole& script_console_of(FoliumApp& app) { return app.held_->scripts; }
const ScriptConsole& script_console_of(const FoliumApp& app) { return app.held_->scripts; }
TextRecognition& text_recognition_of(FoliumApp& app) { return app.held_->ocr; }
OptimizeRuns& optimize_runs_of(FoliumApp& app) { return app.held_->optimize; }
void FoliumApp::poll_optimize() { held_->optimize.poll(); }
CameraCapture& camera_capture_of(FoliumApp& app) { return app.held_->camera; }
const TextRecognition& text_recognition_of(const FoliumApp& app) { return app.held_->ocr; }
Standards& standards_of(FoliumApp& app) { return app.held_->standards; }
Accessibility& accessibility_of(FoliumApp& app) { return app.held_->accessibility; }
Opener& opener_of(FoliumApp& app) { return app.held_->opener; }
const Opener& opener_of(const FoliumApp& app) { return app.held_->opener; }
FileDialogs& file_dialogs_of(FoliumApp& app) { return app.held_->file_dialogs; }
const FileDialogs& file_dialogs_of(const FoliumApp& app) { return app.held_->file_dialogs; }
CombineWorkspace& combine_of(FoliumApp& app) { return app.held_->combine; }
const CombineWorkspace& combine_of(const FoliumApp& app) { return app.held_->combine; }
Revealer& revealer_of(FoliumApp& app) { return app.held_->revealer; }
FiscalViewer& fiscal_of(FoliumApp& app) { return app.held_->fiscal; }
const FiscalViewer& fiscal_of(const FoliumApp& app) { return app.held_->fiscal; }
PinnedFolders& pinned_of(FoliumApp& app) { return app.held_->pinned; }
const PinnedFolders& pinned_of(const FoliumApp& app) { return app.held_->pinned; }
Signing& signing_state_of(FoliumApp& app) { return app.held_->signing; }
const Signing& signing_state_of(const FoliumApp& app) { return app.held_->signing; }
services::PerTab<measure_ui::MeasureView>& measure_tools_of(FoliumApp& app) {
  return measuring_of(app).tools();
}
// The overload without an id gives the records of all tabs, and this one picks a single document's
// from them. The measuring and fill-and-sign accessors come in the same pairs.
comments::CommentView& comment_tools_of(FoliumApp& app, folium_engine::DocId id) {
  return comment_tools_of(app)[id];
}
measure_ui::MeasureView& measure_tools_of(FoliumApp& app, folium_engine::DocId id) {
  return measure_tools_of(app)[id];
}
fill_sign::FillSign& fill_sign_of(FoliumApp& app) { return *app.held_->fill_sign; }
const fill_sign::FillSign& fill_sign_of(const FoliumApp& app) { return *app.held_->fill_sign; }
void forms_ui::run_button(FoliumApp& app, canvas::DocView& view, forms_ui::FormView& form) {
  forms_of(app).run_button(view, form);
}
void forms_ui::sign_request(FoliumApp& app, canvas::DocView& view, forms_ui::FormView& form) {
  forms_of(app).sign_request(view, form);
}
services::PerTab<fill_sign::FillSignView>& fill_tools_of(FoliumApp& app) {
  return fill_sign_of(app).tools();
}
const services::PerTab<fill_sign::FillSignView>& fill_tools_of(const FoliumApp& app) {
  return fill_sign_of(app).tools();
}
fill_sign::FillSignView& fill_tools_of(FoliumApp& app, folium_engine::DocId id) {
  return fill_tools_of(app)[id];
}
const CustomStamps& custom_stamps_of(const FoliumApp& app) { return app.held_->stamps; }
comments::CommentPrefs& comment_prefs_of(FoliumApp& app) { return app.held_->comment_prefs; }
const comments::CommentPrefs& comment_prefs_of(const FoliumApp& app) {
  return app.held_->comment_prefs;
}
// The page tools belong to the document area. `is_preparing` reads the same object, so a tool
// changed through this reference counts there at once.
canvas::PageTools& tools_of(FoliumApp& app) { return app.held_->area.tools(); }
const canvas::PageTools& tools_of(const FoliumApp& app) { return app.held_->area.tools(); }
panels::InspectorState& inspector_of(FoliumApp& app) { return app.held_->inspector; }

// Tries three titles in turn: the active document's name, then the combine workspace, then the
// bare application name.
std::string FoliumApp::window_title() const {
  if (active_tab && *active_tab < tabs.size()) {
    // The session may not know the document, in which case the code falls through to the titles
    // below. File names can hold bytes that are not valid UTF-8, so the name is converted before
    // it is joined to the rest.
    if (const auto* doc = session.get(tabs[*active_tab]->view.doc))
      return files::valid_utf8(doc->display_name()) + " — Quire";
  }
  // Reached when no active document gave a title, so an open document takes precedence over the
  // workspace.
  if (held_->combine.showing())
    return std::string(i18n::t("Combine files")) + " — Quire";
  return "Quire";
}

void FoliumApp::use_files(pickers::PickFor purpose,
                          std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files) {
  // Files picked for any other purpose, and an empty pick, are dropped here without a message.
  if (purpose.purpose != pickers::PickPurpose::Combine || files.empty()) return;
  std::vector<combine_ui::Incoming> incoming;
  // The list was passed by value, so names and contents are moved out of it, which spares a copy
  // of what may be large files. Its entries must not be read after this loop.
  for (auto& [name, bytes] : files)
    incoming.push_back(combine_ui::Incoming{
        std::move(name), folium_cos::bytes::make_buffer(std::move(bytes)), {}, {}});
  held_->combine.stage_with(std::move(incoming));
}


// `held_` must be declared before the other members in the class, because members are initialised
// in the order of the class and not of this list. The others are taken from the record it points
// to.
FoliumApp::FoliumApp()
    : held_(std::make_unique<Held>(*this)),
      jobs(held_->jobs),
      dropped_files(held_->dropped_files),
      dialog(held_->dialog_host.dialog),
      dialog_host(held_->dialog_host),
      queued_commands(held_->queued_commands),
      session(held_->session) {
  // The tabs, released before the script console, tell its records as they close.
  Held& h = *held_;
  held_->tab_lifecycle.keep(h.scripts.tabs());
  // The file dialogs' workers run on the jobs service, and the files picked for another
  // family's work go to it.
  h.file_dialogs.pickers.start = pickers::Pickers::on_jobs(jobs);
  // The callbacks below capture `h` by reference. Since `h` is itself a reference, the capture
  // refers to the `Held` object and not to the local name, so it stays valid after the constructor
  // returns.
  FileDialogs::Takers& takers = h.file_dialogs.takers;
  takers.combine = [&h](const std::vector<std::string>& paths) { h.combine.add_paths(paths); };
  takers.recognize = [&h](const std::vector<std::string>& paths) { h.ocr.use_paths(paths); };
  takers.convert_to_folder = [&h](std::vector<std::string> paths) {
    h.opener.convert_to_folder(std::move(paths));
  };
  takers.create_pdf = [&h](const std::vector<std::string>& paths) {
    h.opener.create_pdf_from_files(paths);
  };
  // This taker and the next two look up their family through the application each time they run,
  // which works because `held_` is set by now.
  takers.font = [this](std::uint64_t page, const std::string& path) {
    text_editing_of(*this).load_font_file(page, path);
  };
  takers.insert_pages =
      [this](std::vector<std::pair<std::string, folium_cos::bytes::Buffer>> files) {
        pages_of(*this).insert_files(std::move(files));
      };
  takers.replace_pages = [this](std::string name, folium_cos::bytes::Buffer bytes) {
    pages_of(*this).start_replace(std::move(name), std::move(bytes));
  };
  // An XML file asked for opens in the fiscal viewer.
  h.opener.open_xml = [&h](const std::string& path) { h.fiscal.open_path(path); };
  // Lets the opener ask whether the page clip holds something, without knowing the page commands
  // itself.
  h.opener.pages_copied = [this] { return pages_of(*this).clip().has_value(); };
  // The three optionals are filled here, after the record is complete. `sign` and `fill_sign` are
  // given the same `signing` state, so what one of them changes there the other sees.
  h.home.emplace(h.services.all(), h.recent, h.pinned);
  h.sign.emplace(h.services.all(), h.signing, h.signing.signature, h.signing.previews[0]);
  h.fill_sign.emplace(h.services.all(), h.signing);
  // Could not be done with the other `keep` calls in the `Held` constructor, where `fill_sign` had
  // no value yet.
  held_->tab_lifecycle.keep(held_->fill_sign->tools());
  held_->register_families(*this);
  // Comes last, when every family exists and the commands and settings are registered.
  dialogs::bind_dialogs(*this);
}

// The body runs before any member is released, so the jobs are told to stop while the families
// they may report to still exist. The result is ignored because `stop_jobs` has already logged a
// timeout.
FoliumApp::~FoliumApp() {
  (void)stop_jobs();
  // A running update check may outlive the window; it must not wake a context that is gone.
  if (held_->update_check.waker) held_->update_check.waker->shutdown();
}

std::unique_ptr<FoliumApp> FoliumApp::create() { return std::make_unique<FoliumApp>(); }

// Returns at once with true when the jobs are already shut down, so the destructor can call it
// after an earlier successful call.
bool FoliumApp::stop_jobs() {
  if (jobs.shut_down()) return true;
  // Waits at most until the deadline. False means that some work was still running then; it is not
  // waited for any further, so exit cannot hang on it.
  const bool ended = jobs.shutdown(kJobsDeadline);
  if (!ended)
    folium_platform::log::warn("folium_ui::jobs",
                               "work still running at exit was left to end on its own");
  return ended;
}

// ---- Notifications ----

void FoliumApp::notify(i18n::Text text) {
  // Setting `shown_at` to zero below marks the message as not yet timed. No clock is at hand here,
  // so the time starts with the first check or drawing that has one, and a new message gets its
  // full duration even if it replaces one about to fade.
  notice.text = text.shown();
  notice.shown_at = 0;
}

// Also starts and ends the message, so it is more than a query. First asked at 12.0 seconds, it
// stamps 12.0 and answers true; it goes on doing so up to and including 12.0 plus `kToastSeconds`,
// and the first call after that clears the text and answers false.
bool FoliumApp::notification_live(double now) {
  if (!notice.text) return false;
  if (notice.shown_at == 0) notice.shown_at = now;
  if (now - notice.shown_at > kToastSeconds) {
    // Clears the text alone. Running progress is a separate field and stays, and the old stamp
    // does no harm because `notify` resets it.
    notice.text.reset();
    return false;
  }
  return true;
}

void FoliumApp::show_progress(loom_ui::gui::Context& c) {
  if (!notice.progress) return;
  // The record is made anew each frame from the current progress. A true answer from
  // `progress_notice` is taken as a press on Cancel.
  const widgets::Progress record{notice.progress->text, notice.progress->fraction,
                                 notice.progress->cancel_offered};
  // The progress that offers Cancel is the smaller copy's.
  if (widgets::progress_notice(c, record, theme::Tokens::get(c))) held_->optimize.cancel();
}

// ---- Frame ----

bool FoliumApp::prepare_frame(loom_ui::gui::Context& c, float pixels_per_point) {
  // `pixels_per_point` is the window's own; the frame is drawn at it times the interface
  // size. The fonts change only between frames: the atlas a frame draws with must be the
  // one the renderer uploaded for it, built at the scale the frame is drawn at.
  ui_scale::set_native_pixels_per_point(c, pixels_per_point);
  (void)ui_scale::begin_frame(c);
  // Read from the preferences in each frame, so a change of language brings in its fonts with the
  // next frame and not in the middle of one.
  theme::install_language_fonts(c, i18n::Lang::from_pref(prefs.language).code());
  // The theme sets the text's gamma, which the atlas is built with: taken in here, the
  // first build is not followed by a second one as soon as the frame logic applies it.
  const theme::ThemeKind kind = theme::resolve(c, prefs.theme);
  // Applies the theme when the resolved kind differs from the one last applied, so an unchanged
  // theme costs nothing here. Resolving it each frame also picks up a change that comes from
  // outside the preferences.
  if (applied_theme_ != kind) {
    theme::apply(c, kind == theme::ThemeKind::Dark);
    dark = kind == theme::ThemeKind::Dark;
    applied_theme_ = kind;
  }
  // The atlas must be built at the final scale, not the window's own: with 2.0 pixels per point
  // and an interface size of 1.25, that is 2.5. Hence the scale is settled first, at the top of
  // the function.
  return theme::prepare_fonts(c, ui_scale::pixels_per_point(c, pixels_per_point));
}

// The frame logic is in frame_logic.cpp.

void FoliumApp::ui(loom_ui::gui::Context& c) {
  // Set before anything is drawn, since texts are translated as they are needed, the window title
  // among them.
  i18n::set_current(i18n::Lang::from_pref(prefs.language));
  // The first frame installed the fonts, which the toolkit uses from the next one on.
  if (!later_frame) {
    // The icon set's drawings are decoded on demand by the texture registry.
    icons::install_decoder(c);
    // The first frame draws nothing. Without this request the window could stay empty until some
    // input brought another frame.
    c.request_repaint();
    return;
  }
  take_render_results(c);
  // Goes over all open tabs, not just the one on the screen.
  for (auto& view : views_of(tabs)) view.begin_frame();
  // Refreshed in each frame, so text fields use the copy and paste functions the shell holds now.
  widgets::field_clipboard(c) = widgets::Clipboard{shell.copy_text, shell.paste_text};
  const std::string title = window_title();
  // The platform is told of a title when it changes, not in every frame. The last title is
  // recorded even when the shell has no function to set one.
  if (title != last_window_title_) {
    last_window_title_ = title;
    if (shell.set_window_title) shell.set_window_title(title);
  }
  auto root = c.root();
  const auto tokens = theme::Tokens::get(c);
  const loom_ui::gui::Rect area = c.content_rect();
  // Painted first and over the whole area, so that gaps the regions leave show the canvas colour.
  root.painter().rect_filled(area, tokens.canvas);

  draw_regions(c, root);
  // A document whose page is on the screen now lets the reads it held back begin.
  held_->opener.release_later_reads();

  show_progress(c);
  const std::optional<ProgressText>& progress = notice.progress;
  // The toast works on copies of the text and its time, and may alter both: it can stamp a new
  // message or drop one that has run out. That is why the two are copied back after the call. The
  // progress is not copied back, so the toast cannot end it.
  widgets::NoticeFields toast{
      notice.text, notice.shown_at,
      progress ? std::optional(widgets::Progress{progress->text, progress->fraction,
                                                 progress->cancel_offered})
               : std::nullopt};
  widgets::toast(toast, c);
  notice.text = std::move(toast.notification);
  notice.shown_at = toast.notification_shown_at;
  // Comes after the drawing, which is when the views have settled what they show in this frame.
  finish_render_frame(c, loom_ui::gui::window_pixels_per_point());
}

void FoliumApp::maker_link(loom_ui::gui::Ui& ui, theme::Color color) {
  const auto font = theme::semibold(13);
  const loom_ui::gui::Rect r = ui.rect();
  const float width = 60;
  // The link is 60 wide and ends 12 short of the row's right edge: in a row from 0 to 300 it
  // covers 228 to 288. The whole row height can be clicked.
  const loom_ui::gui::Rect link{r.x1 - width - 12, r.y0, r.x1 - 12, r.y1};
  auto response =
      ui.interact("maker-link", link, loom_ui::gui::Role::Link, std::string(kMakerName));
  widgets::row_text(ui, link.x0, (link.y0 + link.y1) / 2, kMakerName, font, color, width);
  if (response.hovered) {
    ui.ctx().set_cursor(loom_ui::gui::Cursor::PointingHand);
    widgets::hover_text(ui, response, maker_address());
  }
  // A shell that cannot open addresses leaves the function unset, and a click then does nothing.
  if (response.clicked && shell.open_url) shell.open_url(std::string(maker_address()));
}

// Works in two halves: tabs in the background give up their queued work and caches, then the
// active tab's queue is brought up to date and its results are taken.
void FoliumApp::finish_render_frame(loom_ui::gui::Context& c, float pixels_per_point) {
  // The combine workspace's thumbnails come first, whether or not its tab is shown.
  held_->combine.thumbs_frame(c);
  // A `pool_of` seam, when set, replaces the usual lookup for every tab. A null result means the
  // tab has no pool, and it is passed over entirely.
  const auto find_pool = [this](Tab& tab) -> RenderPort* {
    return seams.pool_of ? seams.pool_of(tab.render->doc()) : pool_port(*this, tab);
  };
  // With no active tab, for instance on the home screen, each open tab is put to rest.
  for (std::size_t i = 0; i < tabs.size(); ++i) {
    if (active_tab && *active_tab == i) continue;
    RenderView& view = *tabs[i]->render;
    RenderPort* pool = find_pool(*tabs[i]);
    if (pool == nullptr) continue;
    view.release_caches();
    // `handed` records what the pool was last given. An empty queue is sent once, when there was
    // something to withdraw, and not again in each later frame. Clearing the record makes the
    // comparison further down fail when the tab comes back, so its requests are sent anew.
    if (!view.handed().empty()) {
      pool->set_queue({});
      view.handed().clear();
    }
    // Asking an inline pool for results would make it render.
    if (!pool->is_inline())
      while (pool->try_recv_discard()) {
      }
    // Its workers' caches and readers go until the tab comes back.
    pool->rest();
  }
  // The index is checked as well as the optional, because it can point past the last tab.
  if (!active_tab || *active_tab >= tabs.size()) return;
  RenderView& view = *tabs[*active_tab]->render;
  RenderPort* pool = find_pool(*tabs[*active_tab]);
  if (pool == nullptr) return;
  auto wanted = view.prepare_render_queue(pixels_per_point);
  // An unchanged list leaves the pool undisturbed: a still page asks for the same pictures frame
  // after frame. The list is copied to the pool first and then moved into `handed`, so the order
  // of the two lines matters.
  if (!same_requests(wanted, view.handed())) {
    pool->set_queue(wanted);
    view.handed() = std::move(wanted);
  }
  // Takes what arrived while this frame was drawn. For an inline pool this is where its pictures
  // come in at all, since `take_render_results` leaves such a pool alone and its requests have
  // just been set.
  view.receive(c, *pool, false);
  // Pictures rendered ahead of a scroll wait in the pool for the frame that scrolls to them.
  if (view.awaits_what_shows()) c.request_repaint_after(0.03);
}

// The results that came in since the last frame are taken before anything is drawn, so
// that this very frame shows them: taken with the frame's render queue after the drawing,
// the first page of an open or of a jump far away showed a frame later, and a page's text
// or picture arriving while the view scrolls asked for one more frame that drew only that.
void FoliumApp::take_render_results(loom_ui::gui::Context& c) {
  if (!active_tab || *active_tab >= tabs.size()) return;
  Tab& tab = *tabs[*active_tab];
  // Must choose the pool just as `finish_render_frame` does; otherwise requests would go to one
  // pool and results be read from another.
  RenderPort* pool = seams.pool_of ? seams.pool_of(tab.render->doc()) : pool_port(*this, tab);
  // Nothing is on its way from a pool that was handed nothing; an inline pool renders when
  // asked, which waits for the frame's own requests.
  if (pool == nullptr || pool->is_inline() || tab.render->handed().empty()) return;
  tab.render->receive(c, *pool, true);
}

// ---- Small operations ----

void FoliumApp::reveal_tools() {
  docking::DockState& dock = held_->dock_state;
  dock.left_open = true;
  dock.pending_reveals.push_back(docking::Panel::Tools);
}

// Three cases: Comments, no panel, and any other panel. `comments_closed` remembers that the
// comments were closed on purpose, so it must be kept right in each of them.
void FoliumApp::choose_right_panel(std::optional<RightPanel> panel) {
  docking::DockState& dock = held_->dock_state;
  // Reading mode has a right-hand choice of its own, which is dropped whatever is chosen here,
  // closing included.
  if (mode == Mode::Read) dock.read_right.reset();
  if (panel && *panel == RightPanel::Comments) {
    // Asking for the comments takes back an earlier closing of them.
    dock.comments_closed = false;
    dock.right = RightPanel::Comments;
    dock.pending_reveals.push_back(docking::Panel::Inspector);
    return;
  }
  if (!panel) {
    // Has to be tested before `right` is reset, as it depends on which panel is being closed.
    // Closing any other panel leaves the flag as it was.
    if (dock.right && *dock.right == RightPanel::Comments) dock.comments_closed = true;
    dock.right.reset();
    return;
  }
  // Switching from Comments to another panel does not count as closing them, so the flag is not
  // touched.
  dock.right = panel;
  dock.pending_reveals.push_back(docking::Panel::Inspector);
}

// True while form fields are being laid out. A form preview overrides every other sign of it.
bool FoliumApp::is_preparing() const {
  const canvas::PageTools& tools = held_->area.tools();
  const docking::DockState& dock = held_->dock_state;
  if (tools.form_preview) return false;
  // Null when the left panel shows something other than a tool group, which the test below allows
  // for.
  const auto* group = std::get_if<LeftPanel::Tool>(&dock.left_panel.value);
  const bool form_tools =
      (tools.tool && *tools.tool == "form") || (group != nullptr && group->group == "form");
  // The form tools count while the left side is open, so hiding it ends that reason. The page tool
  // and the quick field tool count with the side closed too.
  return (dock.left_open && form_tools) || tools.page_tool == 7 ||
         (tools.pointer.tool == PointerTool::Other &&
          tools.quick_tool.is(canvas::QuickTool::Kind::Field));
}

std::expected<std::string, folium_engine::dates::DateError> FoliumApp::date_text(
    std::optional<std::string_view> pattern) const {
  // The session's own date language wins; without one the interface language is used. The text is
  // kept in a local string because a view of it is passed on and must last through the call.
  const std::string lang = session.date_language
                               ? *session.date_language
                               : std::string(i18n::Lang::from_pref(prefs.language).code());
  return folium_engine::dates::today_text(session.clock, session.date_pattern,
                                          session.date_language, pattern, std::string_view(lang));
}

// Also shows a notice when it refuses, so it suits the moment a copy is attempted and not a check
// repeated in every frame. A document the session does not know is not refused.
bool FoliumApp::may_copy(folium_engine::DocId id) {
  const folium_engine::Document* doc = session.get(id);
  if (doc == nullptr) return true;
  const auto security = doc->security_summary();
  // No security summary or full access means copying is allowed. Otherwise the bit of value 16
  // decides, which is the PDF permission for copying text and graphics: permissions of 20 include
  // it (16 + 4) and pass, while 4 alone is refused.
  if (!security || security->full_access || (security->permissions & 16u) != 0) return true;
  notify("The document's security settings don't allow copying text and images");
  return false;
}

void FoliumApp::set_theme_preference(Theme preference) {
  prefs.theme = preference;
  // Without a context the preference cannot be resolved, so any choice but Dark counts as light
  // for now. `applied_theme_` is left alone, which lets `prepare_frame` resolve and apply the
  // theme properly later.
  if (ctx == nullptr) {
    dark = preference == Theme::Dark;
    return;
  }
  const theme::ThemeKind kind = theme::resolve(*ctx, preference);
  dark = kind == theme::ThemeKind::Dark;
  theme::apply(*ctx, dark);
  // Recorded so that `prepare_frame` does not apply the same theme a second time.
  applied_theme_ = kind;
}

// The newest path goes to the back. A path closed twice is listed twice.
void FoliumApp::note_closed(std::string path) {
  std::vector<std::string>& recently_closed = chrome_of(*this).state().recently_closed;
  recently_closed.push_back(std::move(path));
  // Removes from the front all but the last ten: with eleven paths, the first one goes. The size
  // test also guards the subtraction, which would reach before the start of a shorter list.
  if (recently_closed.size() > kRecentlyClosed)
    recently_closed.erase(recently_closed.begin(), recently_closed.end() - kRecentlyClosed);
}

}  // namespace folium_ui
