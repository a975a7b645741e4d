#pragma once
// What a dialog's body decides and how the host carries it out, as every family that draws a
// dialog writes it: the frame's outcome with its steps by stage, what a step is given, and
// the host as a body and its steps reach it. The host's own operations (`Services`) and
// drawing are the dialog host's (folium/ui/dialogs/dialogs.hpp).
//
// A dialog body never changes a document itself: it writes its decision into the frame's
// `DialogOutcome` as steps, each with its stage, and the host runs them by stage after the
// modal.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "folium/engine/edit.hpp"
#include "folium/ui/dialog.hpp"
#include "folium/ui/dialog_drafts.hpp"
#include "folium/ui/forward.hpp"

namespace folium_ui::dialogs {

struct DialogOutcome;
struct Services;
struct Host;
class DialogBindings;

// When a step of an outcome runs: while the dialog is still open (before the host decides
// whether it closes; a step may keep it open or close it), as it closes (only when it
// does), or after it closed and the outcome's command ran.
enum class Stage : std::uint8_t { WhileOpen, OnClosing, AfterClose };

// What a step is given: the host (its services, the open dialog and the drafts), the host's
// operations, the frame's outcome and the dialog that was open when the frame began.
struct StepContext {
  Host& host;
  Services& services;
  DialogOutcome& outcome;
  const std::optional<Dialog>& at_start;
};
using DialogStep = std::function<void(StepContext&)>;

// What the open dialog's body decided in one frame: the dialog as it is now, whether it
// closes, a command to run, and the steps the body chose, each with its stage. The host
// runs the steps by stage and, within a stage, in the order they were given; what a step
// carries out is the dialog's own (its family's), so the host names none of them.
struct DialogOutcome {
  Dialog dialog;
  bool close = false;
  std::optional<std::string> command;

  struct Staged {
    Stage stage;
    DialogStep step;
  };
  std::vector<Staged> steps;

  void then(Stage stage, DialogStep step) { steps.push_back({stage, std::move(step)}); }
};

// The host as a dialog's body and its steps reach it, without the application: the narrow
// services, the host's operations, the slot of the one open dialog and the dialogs' drafts.
// The composition root makes one over its own state; a test makes one over fakes.
struct Host {
  services::Services& services;
  Services& operations;
  std::optional<Dialog>& dialog;
  DraftStore& drafts;
  // The clock the recovery list reads, in whole seconds since 1970; none set reads 0.
  std::function<std::int64_t()> now;
  // The edits the open dialog's drafts hold (Document Properties' changes); none set means
  // no changes.
  std::function<std::vector<folium_engine::Edit>()> draft_changes;
  // What the application's family objects draw and do themselves, bound by each of them;
  // none draws every bound dialog as the stand-in.
  const DialogBindings* bound = nullptr;

  // The dialog's draft when it holds one of type T.
  template <class T>
  T* draft(DialogId kind) {
    return drafts.get<T>(kind);
  }
  // The same, where the dialog has nothing to draw without it: `outcome` then closes it.
  template <class T>
  T* draft_or_close(DialogId kind, DialogOutcome& outcome) {
    T* kept = draft<T>(kind);
    if (kept == nullptr) outcome.close = true;
    return kept;
  }
};

}  // namespace folium_ui::dialogs
