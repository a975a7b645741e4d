#pragma once
// The file-dialog broker: one native file dialog at a time, shown on a short-lived
// "file-picker" thread so that the frame keeps drawing. The worker hands the answer and
// what is to be done with it to a shared list; the frame logic takes the list and runs
// each continuation on the UI thread once it has checked that the document the dialog
// was opened for is still in front and unchanged.

#include <atomic>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "folium/engine/doc_id.hpp"
#include "folium/engine/jobs.hpp"
#include "folium/ui/documents/pick_request.hpp"

namespace folium_ui::pickers {

// What the native dialog gave: nothing (cancelled), the picked paths, or that no dialog
// could be shown.
struct DialogAnswer {
  enum class State : std::uint8_t { Cancelled, Paths, Failed };
  State state = State::Cancelled;
  std::vector<std::string> paths;
};

// Shows one dialog and blocks the calling thread until it is closed.
using ShowDialog = std::function<DialogAnswer(AskKind, const DialogRequest&)>;

// The platform's dialog: the desktop portal's file chooser over D-Bus, else zenity, else
// kdialog; Failed when none of them can be shown.
DialogAnswer show_native(AskKind kind, const DialogRequest& request);

// One answer: the target, the paths in the dialog's order (empty when cancelled), the
// continuation, and whether no dialog could be shown at all.
struct Picked {
  PickTarget target;
  std::vector<std::string> paths;
  Continuation then;
  bool failed = false;
};

struct PickedList {
  std::mutex mutex;
  std::vector<Picked> items;
};

// The broker's shared state and the seams tests replace.
struct Pickers {
  // True from the moment a request is accepted until its answer is taken.
  std::shared_ptr<std::atomic<bool>> busy = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<PickedList> picked = std::make_shared<PickedList>();
  // The dialog the workers show.
  ShowDialog show = show_native;
  // Runs the body off the UI thread (the application's jobs service), or says why it
  // cannot. Without one no dialog can be shown.
  std::function<std::expected<void, folium_engine::jobs::JobsError>(std::function<void()>)> start;

  // The starter that runs each worker as a "file-picker" job of `jobs`.
  static std::function<std::expected<void, folium_engine::jobs::JobsError>(std::function<void()>)>
  on_jobs(folium_engine::jobs::Jobs& jobs);
  // Starts the worker of one accepted request; `wake` (when set) draws a frame once the
  // answer is in. Without a starter no thread can run it.
  static std::expected<void, folium_engine::jobs::JobsError> spawn_worker(const Pickers& pickers, PickTarget target,
                                                       AskKind kind, DialogRequest request,
                                                       Continuation then,
                                                       std::function<void()> wake,
                                                       WorkerStep step = {});
  // Appends one answer under the list's lock.
  static void deliver(PickedList& list, PickTarget target, std::vector<std::string> paths,
                      Continuation then, bool failed = false);
  // Moves every answer out, leaving the list empty.
  std::vector<Picked> take() const;
};

}  // namespace folium_ui::pickers
