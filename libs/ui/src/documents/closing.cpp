// Closing tabs and the window without losing work: the close flow and its one answer
// per frame, closing a tab, reverting and reloading a document.

#include <algorithm>

#include "folium/engine/document.hpp"
#include "folium/engine/jobs.hpp"
#include "folium/model/kept_trees.hpp"
#include "folium/platform/memory.hpp"
#include "folium/render/raster/config.hpp"
#include "folium/ui/shared/atomic_write.hpp"
#include "folium/ui/documents/closing_flow.hpp"
#include "folium/ui/documents/family.hpp"
#include "folium/ui/documents/opening.hpp"
#include "folium/ui/i18n/describe.hpp"
#include "folium/ui/i18n/translate.hpp"

namespace folium_ui {

namespace {

using closing::CloseChoice;
using closing::PendingClose;

// Long enough for the textures of a closed tab to be freed and its render workers to end.
constexpr std::chrono::milliseconds kGiveBackAfter{1500};

}  // namespace

std::optional<std::size_t> ClosingFlow::tab_of(folium_engine::DocId id) const {
  const auto docs = documents_.tab_documents();
  for (std::size_t i = 0; i < docs.size(); ++i)
    if (docs[i] == id) return i;
  return std::nullopt;
}

bool ClosingFlow::unsaved(std::size_t tab) const {
  const auto docs = documents_.tab_documents();
  return tab < docs.size() && store_.has_unsaved_work(docs[tab]);
}

std::optional<std::size_t> ClosingFlow::first_unsaved() const {
  const auto docs = documents_.tab_documents();
  for (std::size_t i = 0; i < docs.size(); ++i)
    if (store_.has_unsaved_work(docs[i])) return i;
  return std::nullopt;
}

void ClosingFlow::request_close_tab(std::size_t tab) {
  const auto docs = documents_.tab_documents();
  if (tab < docs.size() && store_.has_unsaved_work(docs[tab])) {
    pending_close = PendingClose::tab(docs[tab]);
    return;
  }
  close_tab(tab);
}

void ClosingFlow::request_close(folium_engine::DocId id) {
  if (const auto tab = tab_of(id)) request_close_tab(*tab);
}

void ClosingFlow::close_all() {
  for (std::size_t i = documents_.tab_documents().size(); i-- > 0;)
    if (!unsaved(i)) close_tab(i);
  if (first_unsaved()) pending_close = PendingClose::all_tabs();
}

void ClosingFlow::continue_close(folium_engine::DocId id, PendingClose flow) {
  if (const auto tab = tab_of(id)) close_tab(*tab);
  if (flow.kind == PendingClose::Kind::Tab || pending_close) return;
  const bool more = first_unsaved().has_value();
  if (flow.kind == PendingClose::Kind::AllTabs) {
    if (more) pending_close = flow;
    return;
  }
  if (more) {
    pending_close = flow;
    return;
  }
  closing_confirmed = true;
  if (close_window) close_window();
}

void ClosingFlow::resolve_close(loom_ui::gui::Context&, CloseChoice choice) {
  if (!pending_close) return;
  const PendingClose flow = *pending_close;
  pending_close.reset();
  std::optional<std::size_t> tab;
  if (flow.kind == PendingClose::Kind::Tab) {
    tab = tab_of(flow.doc);
    if (!tab) return;
  } else {
    tab = first_unsaved();
    if (!tab) {
      if (flow.kind == PendingClose::Kind::Window) {
        closing_confirmed = true;
        if (close_window) close_window();
      }
      return;
    }
  }
  const folium_engine::DocId id = documents_.tab_documents()[*tab];
  if (flow.kind == PendingClose::Kind::Window) {
    if (choice == CloseChoice::Cancel)
      closing_session.reset();
    else if (!closing_session)
      closing_session = files_.open_session();
  }
  switch (choice) {
    case CloseChoice::DontSave:
      close_tab(*tab);
      continue_close(id, flow);
      return;
    case CloseChoice::Cancel:
      return;
    case CloseChoice::Save:
      break;
  }
  (void)documents_.bring_forward(id);
  if (!documents_.commit_typing_in(id)) return;
  const auto* doc = documents_.document(id);
  if (doc == nullptr) return;
  if (doc->path && !editing::is_mail_temp_copy(*doc->path) && !is_xml_path(*doc->path)) {
    if (files_.save_doc_to(id, *doc->path)) continue_close(id, flow);
    return;
  }
  pickers::DialogRequest request;
  request.filters = {{"PDF", {"pdf"}}};
  request.file_name = saving::suggested_name(doc->display_name());
  (void)dialogs_.ask_path(pickers::AskKind::SaveFile, request,
                          [this, id, flow](std::string path) {
                            if (files_.save_doc_to(id, path)) continue_close(id, flow);
                          });
}

void ClosingFlow::close_tab(std::size_t tab) {
  const auto docs = documents_.tab_documents();
  if (tab >= docs.size()) return;
  store_.close_tab(docs[tab]);
  // Its pages, textures and summaries are freed between blocks other documents still use;
  // the heap gives that memory back only when asked, once they are all gone.
  give_back_at = std::chrono::steady_clock::now() + kGiveBackAfter;
  notices_.repaint_after(std::chrono::duration<double>(kGiveBackAfter).count());
}

void ClosingFlow::revert_active() {
  const auto id = documents_.active();
  if (!id) return;
  if (auto reverted = store_.revert(*id); !reverted) {
    notices_.notify_error(reverted.error());
    return;
  }
  notices_.notify("Reverted to the last saved version");
}

void ClosingFlow::reload_view(std::size_t tab, folium_cos::bytes::Buffer bytes) {
  const auto docs = documents_.tab_documents();
  if (tab >= docs.size()) return;
  const folium_engine::DocId id = docs[tab];
  if (auto reloaded = store_.reload(id, std::move(bytes)); !reloaded) {
    const auto* doc = documents_.document(id);
    notices_.notify("Couldn't reload {name}: {e}",
                    {{"name", doc ? doc->display_name() : std::string()},
                     {"e", i18n::describe(reloaded.error())}});
  }
}

void ClosingFlow::give_back_stage() {
  if (!give_back_at) return;
  const auto now = std::chrono::steady_clock::now();
  if (now < *give_back_at) {
    // A frame must come when it is due, even in a window left alone.
    notices_.repaint_after(std::chrono::duration<double>(*give_back_at - now).count());
    return;
  }
  give_back_at.reset();
  // It walks the whole heap: a job's thread does it, not the frame. The page-tree objects
  // kept for the files walked last hold those files' bytes until the next walk, which a
  // window with nothing open never makes. With nothing open no page asks for the machine's
  // faces either: what the first page without its font built to find them goes too.
  const bool none_open = documents_.tab_documents().empty();
  (void)jobs_.jobs().submit("folium-give-back", [none_open](const folium_engine::jobs::Token&) {
    folium_model::drop_unheld_trees();
    if (none_open) folium_render::raster::release_system_fonts();
    folium_platform::give_back_free_memory();
    return true;
  });
}

void ClosingFlow::close_request_stage() {
  give_back_stage();
  if (!std::exchange(close_requested, false)) return;
  if (!closing_confirmed) {
    if (first_unsaved()) {
      if (cancel_close) cancel_close();
      pending_close = PendingClose::window();
      return;
    }
  }
  // The shell keeps the window open until `close_window` runs.
  store_.shut_down_recovery();
  if (close_window) close_window();
}

}  // namespace folium_ui
