#pragma once
// Closing tabs and the window without losing work, as the application does it: the close
// request waiting for its save-before-close answer, the window shell's close hooks, closing
// a tab, reverting and reloading a document (documents/closing.cpp). The application owns
// one.

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>

#include "folium/cos/bytes.hpp"
#include "folium/ui/app/records.hpp"
#include "folium/ui/documents/closing.hpp"

namespace loom_ui::gui {
class Context;
}  // namespace loom_ui::gui

namespace folium_ui {

class FoliumApp;

class ClosingFlow {
 public:
  explicit ClosingFlow(FoliumApp& app) : app(app) {}
  ClosingFlow(const ClosingFlow&) = delete;
  ClosingFlow& operator=(const ClosingFlow&) = delete;

  void request_close_tab(std::size_t tab);
  void close_all();
  void resolve_close(loom_ui::gui::Context& ctx, closing::CloseChoice choice);
  void close_tab(std::size_t tab);
  void revert_active();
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
  // Hands the heap's free memory back once what the closed tabs held has been freed.
  void give_back_stage();

  FoliumApp& app;
  // When to hand the heap's free memory back, after the last tab closed: its textures go
  // after the frame that may still draw them, its render workers when they notice.
  std::optional<std::chrono::steady_clock::time_point> give_back_at;
};

// The application's one (the composition root holds it).
ClosingFlow& closing_of(FoliumApp& app);

}  // namespace folium_ui
