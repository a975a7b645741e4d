#pragma once
// Closing tabs and the window without losing work: the close request waiting for its
// save-before-close answer, the window shell's close hooks, closing a tab, reverting and
// reloading a document (documents/closing.cpp). The documents family owns one, built from
// the narrow services, the family's store and its saving; tabs are named by their place
// in the tabs' order.

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>

#include "folium/cos/bytes.hpp"
#include "folium/ui/app/services.hpp"
#include "folium/ui/documents/closing.hpp"
#include "folium/ui/documents/last_session_record.hpp"
#include "folium/ui/forward.hpp"

namespace folium_ui {

class DocumentFiles;

class ClosingFlow : services::Uses<services::Documents, services::Notices, services::Jobs, services::Dialogs> {
 public:
  ClosingFlow(services::Services& services, documents::Store& store, DocumentFiles& files)
      : Uses(services), store_(store), files_(files) {}
  ClosingFlow(const ClosingFlow&) = delete;
  ClosingFlow& operator=(const ClosingFlow&) = delete;

  // Closes the tab, or asks first when its work would be lost.
  void request_close_tab(std::size_t tab);
  // The same for the tab showing `id`.
  void request_close(folium_engine::DocId id);
  // Closes every tab whose work is saved, then asks for the others.
  void close_all();
  // Carries out the answer to the pending question.
  void resolve_close(loom_ui::gui::Context& ctx, closing::CloseChoice choice);
  void close_tab(std::size_t tab);
  void revert_active();
  // `tab`'s document read again from `bytes` (its file, changed on disk).
  void reload_view(std::size_t tab, folium_cos::bytes::Buffer bytes);
  // The frame's close request: asks first when work would be lost.
  void close_request_stage();

  std::optional<closing::PendingClose> pending_close;
  bool closing_confirmed = false;
  std::optional<last_session::LastSession> closing_session;
  // Set by the window shell when the window was asked to close; taken by the frame.
  bool close_requested = false;
  // The window shell's close and cancel-close commands.
  std::function<void()> close_window;
  std::function<void()> cancel_close;

 private:
  std::optional<std::size_t> tab_of(folium_engine::DocId id) const;
  std::optional<std::size_t> first_unsaved() const;
  bool unsaved(std::size_t tab) const;
  // After the tab was closed, or saved and then closed: the next question, or the window.
  void continue_close(folium_engine::DocId id, closing::PendingClose flow);
  // Hands the heap's free memory back once what the closed tabs held has been freed.
  void give_back_stage();

  documents::Store& store_;
  DocumentFiles& files_;
  // When to hand the heap's free memory back, after the last tab closed: its textures go
  // after the frame that may still draw them, its render workers when they notice.
  std::optional<std::chrono::steady_clock::time_point> give_back_at;
};

}  // namespace folium_ui
