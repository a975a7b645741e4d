// Closing tabs and the window without losing work: the close flow and its one answer
// per frame, closing a tab, reverting and reloading a document.

#include <algorithm>

#include "folium/ui/app.hpp"
#include "folium/ui/documents/last_session.hpp"
#include "folium/ui/documents/saving.hpp"
#include "folium/ui/documents/closing_flow.hpp"
#include "folium/ui/documents/file_dialogs.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/app/frame.hpp"
#include "folium/ui/app/records.hpp"
#include "folium/ui/canvas/doc_view.hpp"
#include "folium/ui/dialogs/dialogs.hpp"
#include "folium/ui/panels/panels.hpp"
#include "folium/platform/memory.hpp"
#include "folium/engine/jobs.hpp"
#include "folium/ui/documents/closing.hpp"
#include "folium/ui/documents/opening.hpp"
#include "folium/ui/app/services.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/scripts/script_console.hpp"
#include "folium/ui/documents/recovery_service.hpp"
#include "folium/ui/documents/atomic_write.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "loom/ui/gui/context.hpp"
#include "folium/ui/i18n/describe.hpp"

namespace folium_ui {

namespace {

using closing::CloseChoice;
using closing::PendingClose;

constexpr std::size_t kClosedTabs = 10;
// Long enough for the textures of a closed tab to be freed and its render workers to end.
constexpr std::chrono::milliseconds kGiveBackAfter{1500};

bool xml_extension(std::string_view path) { return is_xml_path(path); }

}  // namespace

std::optional<std::size_t> tab_of(const std::vector<std::unique_ptr<Tab>>& tabs,
                                  folium_engine::DocId id) {
  for (std::size_t i = 0; i < tabs.size(); ++i)
    if (tabs[i]->view.doc == id) return i;
  return std::nullopt;
}

void ClosingFlow::request_close_tab(std::size_t tab) {
  if (tab < app.tabs.size() && app.has_unsaved_work(tab)) {
    pending_close = PendingClose::tab(app.tabs[tab]->view.doc);
    return;
  }
  close_tab(tab);
}

void ClosingFlow::close_all() {
  for (std::size_t i = app.tabs.size(); i-- > 0;)
    if (!app.has_unsaved_work(i)) close_tab(i);
  for (std::size_t i = 0; i < app.tabs.size(); ++i)
    if (app.has_unsaved_work(i)) {
      pending_close = PendingClose::all_tabs();
      return;
    }
}

namespace {

std::optional<std::size_t> first_unsaved(const FoliumApp& app) {
  for (std::size_t i = 0; i < app.tabs.size(); ++i)
    if (app.has_unsaved_work(i)) return i;
  return std::nullopt;
}

// After the tab was closed, or saved and then closed: the next question, or the window.
void continue_close(FoliumApp& app, folium_engine::DocId id, PendingClose flow) {
  if (const auto tab = tab_of(app.tabs, id)) app.closing->close_tab(*tab);
  if (flow.kind == PendingClose::Kind::Tab || app.closing->pending_close) return;
  const bool more = first_unsaved(app).has_value();
  if (flow.kind == PendingClose::Kind::AllTabs) {
    if (more) app.closing->pending_close = flow;
    return;
  }
  if (more) {
    app.closing->pending_close = flow;
    return;
  }
  app.closing->closing_confirmed = true;
  if (app.closing->close_window) app.closing->close_window();
}

}  // namespace

void ClosingFlow::resolve_close(loom_ui::gui::Context&, CloseChoice choice) {
  if (!pending_close) return;
  const PendingClose flow = *pending_close;
  pending_close.reset();
  std::optional<std::size_t> tab;
  if (flow.kind == PendingClose::Kind::Tab) {
    tab = tab_of(app.tabs, flow.doc);
    if (!tab) return;
  } else {
    tab = first_unsaved(app);
    if (!tab) {
      if (flow.kind == PendingClose::Kind::Window) {
        closing_confirmed = true;
        if (close_window) close_window();
      }
      return;
    }
  }
  const folium_engine::DocId id = app.tabs[*tab]->view.doc;
  if (flow.kind == PendingClose::Kind::Window) {
    if (choice == CloseChoice::Cancel)
      closing_session.reset();
    else if (!closing_session)
      closing_session = last_session::open_session(app);
  }
  switch (choice) {
    case CloseChoice::DontSave:
      close_tab(*tab);
      continue_close(app, id, flow);
      return;
    case CloseChoice::Cancel:
      return;
    case CloseChoice::Save:
      break;
  }
  app.active_tab = *tab;
  if (!app.commit_typing_in(id)) return;
  const auto* doc = app.session.get(id);
  if (doc == nullptr) return;
  if (doc->path && !editing::is_mail_temp_copy(*doc->path) && !xml_extension(*doc->path)) {
    if (saving::save_doc_to(app, id, *doc->path)) continue_close(app, id, flow);
    return;
  }
  FileDialogRequest request;
  request.filters = {{"PDF", {"pdf"}}};
  request.file_name = saving::suggested_name(doc->display_name());
  (void)app.file_dialogs->ask_one(pickers::AskKind::SaveFile, request, std::nullopt,
                                  [id, flow](FoliumApp& app, std::string path) {
                                    if (saving::save_doc_to(app, id, path))
                                      continue_close(app, id, flow);
                                  });
}

void ClosingFlow::close_tab(std::size_t tab) {
  if (tab >= app.tabs.size()) return;
  const folium_engine::DocId id = app.tabs[tab]->view.doc;
  // The tab's view, render view and port go together.
  app.tabs.erase(app.tabs.begin() + static_cast<std::ptrdiff_t>(tab));
  if (const auto* doc = app.session.get(id); doc != nullptr && doc->path) {
    if (app.recently_closed.size() >= kClosedTabs)
      app.recently_closed.erase(app.recently_closed.begin());
    app.recently_closed.push_back(*doc->path);
  }
  app.recovery->forget(id);
  app.session.close(id);
  // The Pages tab's state of this document (a drag, a queued edit) goes with it.
  std::erase_if(app.inspector.pages, [id](const auto& entry) { return entry.first == id; });
  // Its pages, textures and summaries are freed between blocks other documents still use;
  // the heap gives that memory back only when asked, once they are all gone.
  give_back_at = std::chrono::steady_clock::now() + kGiveBackAfter;
  if (app.ctx != nullptr)
    app.ctx->request_repaint_after(std::chrono::duration<double>(kGiveBackAfter).count());
  // A replacement picked for this document is of no use any more: its bytes go with it.
  if (const auto* replace = dialogs::draft<dialogs::ReplaceDraft>(app, Dialog::ReplacePages);
      replace && replace->target == id)
    dialogs::drop_draft(app, Dialog::ReplacePages);
  if (app.tabs.empty()) {
    app.active_tab.reset();
  } else if (app.active_tab) {
    if (*app.active_tab > tab)
      --*app.active_tab;
    else if (*app.active_tab >= app.tabs.size())
      app.active_tab = app.tabs.size() - 1;
  }
}

void ClosingFlow::revert_active() {
  const auto tab = app.active_document();
  if (!tab) return;
  const folium_engine::DocId id = app.tabs[*tab]->view.doc;
  if (auto reverted = app.session.revert(id); !reverted) {
    app.notify_error(reverted.error());
    return;
  }
  if (const auto* doc = app.session.get(id)) {
    canvas::DocView& view = app.tabs[*tab]->view;
    view.document_changed(doc->info);
    view.changed_values.clear();
  }
  app.notify("Reverted to the last saved version");
}

void ClosingFlow::reload_view(std::size_t tab, folium_cos::bytes::Buffer bytes) {
  if (tab >= app.tabs.size()) return;
  const folium_engine::DocId id = app.tabs[tab]->view.doc;
  auto reloaded = app.session.reload(id, std::move(bytes));
  if (!reloaded) {
    const auto* doc = app.session.get(id);
    app.notify("Couldn't reload {name}: {e}", {{"name", doc ? doc->display_name() : std::string()},
                                               {"e", i18n::describe(reloaded.error())}});
    return;
  }
  app.recovery->forget(id);
  folium_engine::Document* doc = app.session.get_mut(id);
  if (const auto at = tab_of(app.tabs, id); at && doc != nullptr) {
    canvas::DocView::document_replaced(app.tabs[*at]->view, doc->info);
    app.tabs[*at]->view.selected_pages.clear();
    if (services::TabRecords* lifecycle = app.tabs[*at]->lifecycle)
      lifecycle->tab_event(id, services::TabEvent::Reread);
  }
  app.scripts->handle(id,
                      doc ? std::exchange(doc->script_output, {}) : folium_engine::js::JsOutput{},
                      js_ui::RunBy::Document);
}

void ClosingFlow::give_back_stage() {
  if (!give_back_at) return;
  const auto now = std::chrono::steady_clock::now();
  if (now < *give_back_at) {
    // A frame must come when it is due, even in a window left alone.
    if (app.ctx != nullptr)
      app.ctx->request_repaint_after(std::chrono::duration<double>(*give_back_at - now).count());
    return;
  }
  give_back_at.reset();
  // It walks the whole heap: a job's thread does it, not the frame.
  (void)app.jobs.submit("folium-give-back", [](const folium_engine::jobs::Token&) {
    folium_platform::give_back_free_memory();
    return true;
  });
}

void ClosingFlow::close_request_stage() {
  give_back_stage();
  if (!std::exchange(close_requested, false)) return;
  if (!closing_confirmed) {
    if (first_unsaved(app)) {
      if (cancel_close) cancel_close();
      pending_close = PendingClose::window();
      return;
    }
  }
  // The shell keeps the window open until `close_window` runs.
  app.recovery->shutdown();
  if (close_window) close_window();
}

}  // namespace folium_ui
