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

namespace folium_ui {
class FoliumApp;
namespace updates {
class Waker;
}
}  // namespace folium_ui

namespace folium_ui::pickers {

// The four dialog kinds, in this order.
enum class AskKind : std::uint8_t { OpenFile, OpenFiles, PickFolder, SaveFile };

// A native dialog as asked for: ordered filters (a label and extensions without dots),
// an optional title (empty: none), starting folder and file name. `multiple` is kept for
// the callers that build a request before they know the kind.
struct DialogRequest {
  std::string title;
  std::vector<std::pair<std::string, std::vector<std::string>>> filters;
  bool multiple = false;
  std::optional<std::string> folder;
  std::optional<std::string> file_name;
};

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

// What files picked through `FoliumApp::pick` are for; no purpose means open.
enum class PickPurpose : std::uint8_t {
  DocumentFont,
  Combine,
  InsertPages,
  ReplacePages,
  RecognizeText,
  CreatePdf,
  ConvertToFolder,
  WordList
};
// A purpose with its payload (the page of the text being edited, for `DocumentFont`).
struct PickFor {
  PickPurpose purpose = PickPurpose::Combine;
  std::uint64_t page = 0;
  friend bool operator==(const PickFor&, const PickFor&) = default;
};

// The document a request was made for.
struct NoTarget {
  friend bool operator==(const NoTarget&, const NoTarget&) = default;
};
struct KnownDocument {
  folium_engine::DocId doc;
  std::uint64_t changes = 0;
  friend bool operator==(const KnownDocument&, const KnownDocument&) = default;
};
struct MissingDocument {
  folium_engine::DocId doc;
  friend bool operator==(const MissingDocument&, const MissingDocument&) = default;
};
using PickTarget = std::variant<NoTarget, KnownDocument, MissingDocument>;

using Continuation = std::function<void(FoliumApp&, std::vector<std::string>)>;

// Work done on the worker once the dialog gave paths (reading a chosen file, so that the
// frame never waits on the disk); it gives the continuation the frame runs instead.
using WorkerStep = std::function<Continuation(const std::vector<std::string>& paths)>;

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
  // Runs the body off the UI thread (the application's jobs service); the error text
  // when it cannot. Without one no dialog can be shown.
  std::function<std::expected<void, std::string>(std::function<void()>)> start;

  // The starter that runs each worker as a "file-picker" job of `jobs`.
  static std::function<std::expected<void, std::string>(std::function<void()>)> on_jobs(
      folium_engine::jobs::Jobs& jobs);
  // Starts the worker of one accepted request.
  static std::expected<void, std::string> spawn_worker(const Pickers& pickers, PickTarget target,
                                                       AskKind kind, DialogRequest request,
                                                       Continuation then,
                                                       std::shared_ptr<updates::Waker> waker,
                                                       WorkerStep step = {});
  // Appends one answer under the list's lock.
  static void deliver(PickedList& list, PickTarget target, std::vector<std::string> paths,
                      Continuation then, bool failed = false);
  // Moves every answer out, leaving the list empty.
  std::vector<Picked> take() const;
};

}  // namespace folium_ui::pickers
