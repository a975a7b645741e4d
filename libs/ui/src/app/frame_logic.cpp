// The per-frame logic: everything that arrived since the last frame is taken into the
// application state here, in a fixed order, without ever waiting on another thread.

#include <cmath>
#include <cstddef>
#include <exception>
#include <utility>

#include "folium/ui/app/family_entries.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/control_window.hpp"
#include "folium/ui/app/signing.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/documents/revealer.hpp"
#include "folium/ui/documents/file_watch.hpp"
#include "folium/ui/documents/closing_flow.hpp"
#include "folium/ui/documents/file_dialogs.hpp"
#include "folium/ui/documents/opener.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/control/channel.hpp"
#include "folium/ui/documents/closing.hpp"
#include "folium/ui/documents/opening.hpp"
#include "folium/ui/actions/action_wizard.hpp"
#include "folium/ui/camera/capture.hpp"
#include "folium/ui/compare/family.hpp"
#include "folium/ui/ocr/recognition.hpp"
#include "folium/ui/scripts/script_console.hpp"
#include "folium/ui/documents/recovery_service.hpp"
#include "folium/ui/export/family.hpp"
#include "folium/ui/print/family.hpp"
#include "folium/ui/app/frame.hpp"
#include "folium/ui/canvas/wheel.hpp"
#include "folium/ui/control/frames.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/look/ui_scale.hpp"
#include "folium/ui/updates/updates.hpp"
#include "loom/ui/gui/context.hpp"
#include "folium/ui/chrome/family.hpp"
#include "folium/ui/documents/family.hpp"
#include "folium/ui/canvas/document_area.hpp"

namespace folium_ui {

namespace {

// Runs one item of the frame; a fault inside it is reported and the frame goes on.
template <class F>
void contained(FoliumApp& app, F&& item) {
  std::string cause;
  try {
    item();
    return;
  } catch (const std::exception& e) {
    cause = e.what();
  } catch (...) {
  }
  if (cause.empty()) cause = "unknown error";
  app.notify("That didn't work: an internal error stopped it ({m}).", {{"m", cause}});
}

// Only the active document's view takes input and autoscrolls, and none while anything
// modal is in front or the window is not focused.
void mark_tab_activity(FoliumApp& app, const loom_ui::gui::Context& c) {
  const bool modal = app.dialog || closing_of(app).pending_close || document_files_of(app).passwords().password_prompt ||
                     app.dialog_host.permissions_prompt_open || app.dialog_host.link_request.has_value() ||
                     update_check_of(app).show_updates || chrome_of(app).state().palette_open || !c.window_focused();
  const auto active = app.active_document();
  for (std::size_t i = 0; i < app.tabs.size(); ++i) {
    const bool in_front = !modal && active && *active == i;
    app.tabs[i]->view.inactive = !in_front;
    if (!in_front) app.tabs[i]->view.autoscrolling = false;
  }
}

}  // namespace

void FoliumApp::logic(loom_ui::gui::Context& c) {
  // 1. The context handle; from the second frame on the later-frame flag is set.
  later_frame = logic_ran_;
  logic_ran_ = true;
  if (ctx != &c) {
    ctx = &c;
    updates::UpdateFields& update_check = update_check_of(*this);
    update_check.waker = context_waker(c);
    update_check.open_url = [this](const std::string& address) {
      if (shell.open_url) shell.open_url(address);
    };
  }

  // 2. The dialog generation.
  if (dialog != dialog_seen_) {
    dialog_seen_ = dialog;
    ++dialog_host.generation;
  }

  // 3. Language (the fonts of the language are built before the frame begins).
  i18n::set_current(i18n::Lang::from_pref(prefs.language));

  // 4. Theme.
  const theme::ThemeKind kind = theme::resolve(c, prefs.theme);
  if (applied_theme_ != kind) {
    theme::apply(c, kind == theme::ThemeKind::Dark);
    dark = kind == theme::ThemeKind::Dark;
    applied_theme_ = kind;
  }

  // 5. Interface size.
  chrome::ChromeState& look = chrome_of(*this).state();
  ui_scale::frame_step(ui_scale::Setting{prefs.ui_scale}, look.interface_zoom, look.ui_scale_sync,
                       c);

  // 6. Scroll speed.
  prefs.scroll_speed.set_line_speed(c);

  // 7. Motion.
  canvas::DocumentArea& area = document_area_of(*this);
  wheel::motion_step(prefs, area.motion(), area.wheel(), c);

  // 8, 9. Files dropped on a page grid earlier, and on the window now.
  complete_grid_drop();
  take_dropped_files();

  // 10. Paths handed over by later starts, and the files whose opens on jobs have ended;
  // while any is still opening the loop keeps drawing to take it in.
  if (shell.instance_inbox) {
    for (const auto& batch : shell.instance_inbox())
      for (const auto& path : batch)
        contained(*this,
                  [&] { seams.open_path ? seams.open_path(path) : opener_of(*this).open_path(path); });
  }
  contained(*this, [&] { opener_of(*this).take_opened(); });
  if (opener_of(*this).any_opening() || opener_of(*this).any_laying_out())
    c.request_repaint_after(0.25);
  // The page reads an open left for later come in as they arrive; until then the loop keeps
  // drawing to take them in.
  bool reading = false;
  contained(*this, [&] {
    for (folium_engine::Document& doc : session.documents())
      if (!session.settle_reads(doc)) reading = true;
  });
  if (reading) c.request_repaint_after(0.02);

  // 11. Effects of the active document's scripts.
  if (const auto tab = active_document()) {
    const folium_engine::DocId id = tabs[*tab]->view.doc;
    folium_engine::Document* doc = session.get_mut(id);
    auto effects =
        doc != nullptr ? std::exchange(doc->script_output, {}) : folium_engine::js::JsOutput{};
    contained(*this, [&] { script_console_of(*this).handle(id, std::move(effects), js_ui::RunBy::Document); });
  }

  // 12. The control channel.
  if (control_of(*this).channel)
    contained(*this, [&] {
      ControlWindow window(*this);
      control::frame_step(window, c);
    });

  // 13. The close request.
  closing_of(*this).close_request_stage();

  // 14. Autosave of the recovery copies, on the input clock. While a change waits for its
  // copy the loop is asked to wake at the copy's time: an idle window draws no frames, and
  // the last edits before the user walks away would otherwise wait for the next input.
  contained(*this, [&] {
    RecoveryService& recovery = document_files_of(*this).recovery();
    recovery.autosave_step(c.time());
    if (const auto wait = recovery.autosave_wait(c.time())) c.request_repaint_after(*wait);
  });

  // 15. The file watcher.
  contained(*this, [&] { file_watch::watch_files(*this); });

  // 16. The update check's result.
  updates::poll(update_check_of(*this));

  // 17 and 18. The printer list, then the finished print jobs in order.
  printing_of(*this).poll();

  // 19. The keyboard; commands queued in an earlier frame are taken first.
  std::vector<QueuedCommand> queued = std::exchange(queued_commands, {});
  handle_keys(c);

  // 20. Tab activity.
  mark_tab_activity(*this, c);

  // 21. Queued edits, then the queued commands.
  const bool go_on = process_pending_edits();
  if (go_on && !closing_of(*this).pending_close) run_queued(std::move(queued));

  // 22. Export progress.
  export_of(*this).show_progress(c);

  // 23. Background jobs.
  contained(*this, [&] { text_recognition_of(*this).poll(); });
  contained(*this, [&] { camera_capture_of(*this).poll(); });
  contained(*this, [&] { poll_optimize(); });
  contained(*this, [&] { action_wizard_of(*this).poll(); });
  contained(*this, [&] { comparing_of(*this).poll(); });
  contained(*this, [&] { revealer_of(*this).poll_reveal(); });
  contained(*this, [&] { sign_ui::poll_signing(*this); });

  // 24. File-dialog results.
  contained(*this, [&] { file_dialogs_of(*this).take_file_dialog_results(); });
}

void FoliumApp::run_queued(std::vector<QueuedCommand> queued) {
  for (std::size_t i = 0; i < queued.size(); ++i) {
    const auto& command = queued[i];
    const auto active = active_document();
    const bool fits =
        command.target ? active && tabs[*active]->view.doc == *command.target : !active;
    if (!fits) continue;
    // A command for a document whose page reads are still being made waits for them in the
    // queue, so that the window never waits for them; the ones after it keep their order.
    // Closing does not wait: it stops the reads. A save or a clear of the form waits so for a
    // form's owed layout.
    const bool closes = command.id == "file.close" || command.id == "file.close_all";
    if (const auto* doc = command.target ? session.get(*command.target) : nullptr;
        doc && ((doc->reads_pending() && !closes) || waits_for_layout(*doc, command.id))) {
      queued_commands.insert(queued_commands.begin(), queued.begin() + static_cast<std::ptrdiff_t>(i),
                             queued.end());
      return;
    }
    (void)execute(command.id);
  }
}

}  // namespace folium_ui
