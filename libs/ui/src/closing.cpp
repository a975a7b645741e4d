// Closing tabs and the window without losing work: the close flow and its one answer
// per frame, closing a tab, reverting and reloading a document.

#include <GLFW/glfw3.h>

#include <algorithm>

#include "folium/ui/app.hpp"
#include "folium/ui/editing.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "loom/ui/gui/context.hpp"

namespace folium_ui {

namespace {

using closing::CloseChoice;
using closing::PendingClose;
using Mod = loom_ui::gui::Modifier;

// Walks open documents toward being closed while asking about unsaved work. A request either
// closes a tab at once or stores a PendingClose in close_flow, which stays until resolve_close
// takes it with one answer. That answer closes or saves the document, and continue_close then
// raises the next question, stops, or confirms the window's closing. Documents are held by DocId
// between frames because tab indices shift when a tab is erased. Reverting and reloading swap a
// document's contents and bring its view in line afterwards.
constexpr std::size_t kClosedTabs = 10;

constexpr unsigned bit(Mod m) { return static_cast<unsigned>(m); }

// A press of `key` with `wanted` held: Control (or Super, the command key) exactly as
// asked, Shift and Alt ignored unless asked for.
bool consume_logical(loom_ui::gui::Context& ctx, loom_ui::gui::Key key, unsigned wanted) {
  // Modifiers that may be held without being asked for. With Alt in `wanted`, just Shift stays
  // free, so Alt+N still needs Alt.
  const unsigned free_bits = (bit(Mod::Shift) | bit(Mod::Alt)) & ~wanted;
  // Tries the subsets of the free bits, skipping numbers that contain other bits. For `wanted` 0
  // these are no modifier, Shift, Alt, and both, so Control+Enter is not taken as Enter.
  for (unsigned extra = 0; extra <= free_bits; ++extra) {
    if ((extra & ~free_bits) != 0) continue;
    if (ctx.consume_key(key, wanted | extra)) return true;
  }
  return false;
}

bool xml_extension(std::string_view path) { return is_xml_path(path); }

}  // namespace

std::optional<std::size_t> tab_of(const std::vector<canvas::DocView>& views,
                                  folium_engine::DocId id) {
  for (std::size_t i = 0; i < views.size(); ++i)
    if (views[i].doc == id) return i;
  return std::nullopt;
}

void FoliumApp::request_close_tab(std::size_t tab) {
  if (tab < doc_views.size() && has_unsaved_work(tab)) {
    // The question stores the document, not the index, since other tabs may close before the
    // answer comes.
    close_flow = PendingClose::tab(doc_views[tab].doc);
    return;
  }
  close_tab(tab);
}

void FoliumApp::close_all() {
  // Runs backwards because close_tab erases from doc_views; the indices still to visit stay valid.
  for (std::size_t i = doc_views.size(); i-- > 0;)
    if (!has_unsaved_work(i)) close_tab(i);
  for (std::size_t i = 0; i < doc_views.size(); ++i)
    if (has_unsaved_work(i)) {
      // One flow covers the tabs that are left. resolve_close picks the first unsaved one anew for
      // each answer.
      close_flow = PendingClose::all_tabs();
      return;
    }
}

namespace {

std::optional<std::size_t> first_unsaved(const FoliumApp& app) {
  for (std::size_t i = 0; i < app.doc_views.size(); ++i)
    if (app.has_unsaved_work(i)) return i;
  return std::nullopt;
}

// After the tab was closed, or saved and then closed: the next question, or the window.
void continue_close(FoliumApp& app, folium_engine::DocId id, PendingClose flow) {
  // After DontSave the tab is already gone and this finds nothing; after a save it closes the tab
  // here.
  if (const auto tab = tab_of(app.doc_views, id)) app.close_tab(*tab);
  // A single-tab flow ends here. A question raised in the meantime is kept rather than overwritten
  // by the old flow.
  if (flow.kind == PendingClose::Kind::Tab || app.close_flow) return;
  const bool more = first_unsaved(app).has_value();
  if (flow.kind == PendingClose::Kind::AllTabs) {
    if (more) app.close_flow = flow;
    return;
  }
  if (more) {
    app.close_flow = flow;
    return;
  }
  // Set before close_window, so that a close request arriving later passes close_request_stage
  // without asking again.
  app.closing_confirmed = true;
  if (app.close_window) app.close_window();
}

}  // namespace

void FoliumApp::resolve_close(loom_ui::gui::Context&, CloseChoice choice) {
  if (!close_flow) return;
  const PendingClose flow = *close_flow;
  // Cleared before acting: an early return below ends the flow, and continue_close can recognise a
  // newer question by close_flow being set.
  close_flow.reset();
  std::optional<std::size_t> tab;
  if (flow.kind == PendingClose::Kind::Tab) {
    tab = tab_of(doc_views, flow.doc);
    if (!tab) return;
  } else {
    tab = first_unsaved(*this);
    // The unsaved work may have gone since the question was raised; a window flow then goes
    // straight on to closing.
    if (!tab) {
      if (flow.kind == PendingClose::Kind::Window) {
        closing_confirmed = true;
        if (close_window) close_window();
      }
      return;
    }
  }
  const folium_engine::DocId id = doc_views[*tab].doc;
  // The set of open tabs is captured at the first answer, before that answer closes any tab. Later
  // answers in the same flow keep it, and Cancel drops it.
  if (flow.kind == PendingClose::Kind::Window) {
    if (choice == CloseChoice::Cancel)
      closing_session.reset();
    else if (!closing_session)
      closing_session = open_session();
  }
  switch (choice) {
    case CloseChoice::DontSave:
      close_tab(*tab);
      continue_close(*this, id, flow);
      return;
    case CloseChoice::Cancel:
      return;
    case CloseChoice::Save:
      break;
  }
  active_tab = *tab;
  // Typing still in progress must reach the document before it is saved. If it can't be committed,
  // the tab stays open and the flow ends.
  if (!commit_typing_in(id)) return;
  const auto* doc = session.get(id);
  if (doc == nullptr) return;
  // Saving in place needs a path that is neither a temporary mail copy nor XML; otherwise a new
  // place is asked for below.
  if (doc->path && !editing::is_mail_temp_copy(*doc->path) && !xml_extension(*doc->path)) {
    if (save_doc_to(id, *doc->path)) continue_close(*this, id, flow);
    return;
  }
  FileDialogRequest request;
  request.filters = {{"PDF", {"pdf"}}};
  request.file_name = saving::suggested_name(doc->display_name());
  (void)ask_one(pickers::AskKind::SaveFile, request, std::nullopt,
                [id, flow](FoliumApp& app, std::string path) {
                  if (app.save_doc_to(id, path)) continue_close(app, id, flow);
                });
}

void FoliumApp::close_tab(std::size_t tab) {
  if (tab >= doc_views.size()) return;
  const folium_engine::DocId id = doc_views[tab].doc;
  doc_views.erase(doc_views.begin() + static_cast<std::ptrdiff_t>(tab));
  // The render views follow the tabs one to one where the window has them.
  if (tab < views.size()) views.erase(views.begin() + static_cast<std::ptrdiff_t>(tab));
  // Must come before session.close, while the document and its path can still be looked up.
  if (const auto* doc = session.get(id); doc != nullptr && doc->path) {
    // The list runs from oldest to newest and drops its front entry at ten.
    if (recently_closed.size() >= kClosedTabs) recently_closed.erase(recently_closed.begin());
    recently_closed.push_back(*doc->path);
  }
  forget_recovery(id);
  session.close(id);
  if (doc_views.empty()) {
    active_tab.reset();
  } else if (active_tab) {
    // Keeps the same document active. Closing tab 1 with tab 3 active gives 2; closing the active
    // last tab of four gives 2, the new last one; closing active tab 1 leaves 1, the tab that
    // followed.
    if (*active_tab > tab)
      --*active_tab;
    else if (*active_tab >= doc_views.size())
      active_tab = doc_views.size() - 1;
  }
}

void FoliumApp::revert_active() {
  const auto tab = active_document();
  if (!tab) return;
  const folium_engine::DocId id = doc_views[*tab].doc;
  if (auto reverted = session.revert(id); !reverted) {
    notify_error(reverted.error());
    return;
  }
  if (const auto* doc = session.get(id)) {
    canvas::DocView& view = doc_views[*tab];
    // The page count may differ after the revert, so the view is told before it is used again.
    view.document_changed(doc->info.pages.size());
    view.changed_values.clear();
  }
  notify_tr("Reverted to the last saved version");
}

void FoliumApp::reload_view(std::size_t tab, folium_cos::bytes::Buffer bytes) {
  if (tab >= doc_views.size()) return;
  const folium_engine::DocId id = doc_views[tab].doc;
  auto reloaded = session.reload(id, std::move(bytes));
  if (!reloaded) {
    const auto* doc = session.get(id);
    notify_fmt(
        i18n::t("Couldn't reload {name}: {e}"),
        {{"name", doc ? doc->display_name() : std::string()}, {"e", reloaded.error().message()}});
    return;
  }
  // Reached just on success; a failed reload keeps the recovery data.
  forget_recovery(id);
  folium_engine::Document* doc = session.get_mut(id);
  if (const auto at = tab_of(doc_views, id); at && doc != nullptr) {
    doc_views[*at].document_changed(doc->info.pages.size());
    doc_views[*at].selected_pages.clear();
  }
  // The exchange empties the stored script output, so the same output is not handled a second
  // time.
  handle_js(doc ? std::exchange(doc->script_output, {}) : folium_engine::js::JsOutput{});
}

void FoliumApp::close_request_stage() {
  // Reads and clears the request together, so one request is handled in one frame.
  if (!std::exchange(close_requested, false)) return;
  if (!closing_confirmed) {
    if (first_unsaved(*this)) {
      // The window's own closing is called off first, since it must stay open to show the
      // question.
      if (cancel_close) cancel_close();
      close_flow = PendingClose::window();
      return;
    }
  }
  // The recovery store's shutdown step belongs here once the store exists.
  if (close_window) close_window();
}

void FoliumApp::close_question_keys(loom_ui::gui::Context& c) {
  if (!close_flow) return;
  std::optional<CloseChoice> choice;
  // The first match wins and the rest are not consumed. Enter on the main keys or the keypad
  // saves.
  if (consume_logical(c, GLFW_KEY_ENTER, 0) || consume_logical(c, GLFW_KEY_KP_ENTER, 0))
    choice = CloseChoice::Save;
  else if (consume_logical(c, GLFW_KEY_ESCAPE, 0))
    choice = CloseChoice::Cancel;
  else if (consume_logical(c, GLFW_KEY_D, bit(Mod::Control)) ||
           consume_logical(c, GLFW_KEY_D, bit(Mod::Alt)) ||
           consume_logical(c, GLFW_KEY_N, bit(Mod::Alt)))
    choice = CloseChoice::DontSave;
  if (choice) resolve_close(c, *choice);
}

void FoliumApp::close_and_dialog_stages(loom_ui::gui::Context& c) {
  // The request goes first, so a question it raises can already be answered by this frame's keys.
  close_request_stage();
  close_question_keys(c);
  take_file_dialog_results();
}

}  // namespace folium_ui
