#pragma once
// What the per-frame logic takes in between two frames: commands queued for the next
// frame, the pending close, the pointer tool that Space borrows, and the small rules of
// the frame that are worth testing on their own.

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "folium/engine/doc_id.hpp"
#include "folium/engine/jobs.hpp"
#include "folium/ui/mailbox.hpp"
#include "folium/ui/canvas/tools.hpp"
#include "folium/ui/documents/closing.hpp"
#include "folium/ui/forward.hpp"
#include "loom/ui/gui/keys.hpp"

namespace folium_ui {

namespace files {
struct ReadFailure;
}  // namespace files

// A command waiting for the next frame and what it was meant for: the application (no
// document) or one document.
struct QueuedCommand {
  std::string id;
  std::optional<folium_engine::DocId> target;
  friend bool operator==(const QueuedCommand&, const QueuedCommand&) = default;
};

// A file dropped on the window, as the window shell hands it over: a path from the file
// system, or (from another program) maybe only a name and its bytes.
struct DroppedFile {
  std::optional<std::string> path;
  std::optional<std::string> name;
  // The bytes of a file without a path, or why they could not be read.
  std::function<std::expected<std::vector<std::uint8_t>, files::ReadFailure>()> bytes;
  // The last component of the path, else the name, else "dropped.pdf".
  std::string display_name() const;
  // The bytes: from `bytes` when there is such a function, else read from the path.
  std::expected<std::vector<std::uint8_t>, files::ReadFailure> read() const;
};

// The close waiting for the save-before-close answers, and the answers.
using closing::CloseChoice;
using closing::PendingClose;

namespace keys {

// What the interface's widgets did with the keyboard in the previous frame.
struct Focus {
  bool wants_keyboard = false;
  bool text_field = false;
};
Focus focus_of(loom_ui::gui::Context& ctx);

}  // namespace keys

}  // namespace folium_ui
