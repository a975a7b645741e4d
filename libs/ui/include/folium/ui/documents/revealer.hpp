#pragma once
// Showing a tab's file in its folder as the application does it: the file manager started
// on a job and its answer taken in a later frame (documents/reveal.cpp). Built from the
// narrow services; the application owns one.

#include <expected>
#include <functional>
#include <optional>
#include <string>

#include "folium/engine/jobs.hpp"
#include "folium/ui/app/services.hpp"
#include "folium/ui/documents/reveal.hpp"

namespace folium_ui {

class Revealer {
 public:
  explicit Revealer(services::Services& services)
      : notices_(services.notices), jobs_(services.jobs) {}
  Revealer(const Revealer&) = delete;
  Revealer& operator=(const Revealer&) = delete;

  // Shows the file in the file manager on a helper thread; failures become the notification.
  void reveal(const std::string& path);
  // Takes in a reveal's answer (next frame).
  void poll_reveal();

  // Starts the file manager for one absolute path (blocking; run off the UI thread).
  std::function<std::expected<void, tab_context::RevealError>(const std::string& path)> reveal_spawner;
  // The reveal running as a job: its answer, success or the failure, in a later frame.
  std::optional<folium_engine::jobs::Result<std::expected<void, tab_context::RevealError>>> reveal_slot;

 private:
  services::Notices& notices_;
  services::Jobs& jobs_;
};

}  // namespace folium_ui
