#pragma once
// The Action Wizard: the dialog that lists guided actions and edits the user's own (its
// state lives in the family while the program runs and is never saved), and the batch runs
// that apply one action to files and write the results into a folder. A run works on a
// "folium-action" thread with a session of its own per file; the only thing it shares
// with the user interface is the progress record behind its mutex.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "folium/engine/actions.hpp"
#include "folium/engine/faults.hpp"
#include "folium/engine/jobs.hpp"
#include "folium/ui/forward.hpp"
#include "folium/ui/shared/atomic_write.hpp"
#include "folium/ui/shared/file_runs.hpp"
#include "folium/ui/i18n/languages.hpp"
#include "loom/ui/gui/context.hpp"

namespace folium_ui::actions_ui {

using folium_engine::actions::Action;
using folium_engine::actions::Step;

// The action being written: the saved name it had (none for a new action) and the
// working copy the editor changes.
struct Editing {
  std::optional<std::string> previous;
  Action draft;
};

struct Wizard {
  std::optional<std::string> selected;  // the chosen action's name
  std::optional<Editing> editing;       // present while the editor is shown
  std::size_t add_choice = 0;           // index into Step::all of the kind to add
};

// What a worker is handed when it starts; it owns all of it.
struct RunInput {
  std::vector<InputFile> files;
  Action action;
  std::filesystem::path folder;
  i18n::Lang lang{};
  std::shared_ptr<SharedRun> run;
  // The feature libraries each file's session works with, and the application's
  // JavaScript switch, which a run honours like every other script run.
  folium_engine::Faults faults = folium_engine::Faults::defaults();
  bool javascript_off = false;
};

// The shown label of a step kind, translated, e.g. "Adicionar rodapé".
std::string_view step_label(const Step& step);
// A step's line in the list: "1. Add footer: Page <<1>> of <<n>>" (the text as typed,
// only when it is not empty).
std::string step_line(std::size_t number, const Step& step);
// An action's name or description as shown: translated for the built-in ones.
std::string_view shown(const Action& action, const std::string& text);

// The first free name for `name` in `folder`: the name itself, else "{stem} ({k}).{ext}"
// (or "{stem} ({k})") for k from 2 to 10000. A name starting with its only full stop,
// and "..", have no extension. An empty name fails with "invalid input parameter", a
// folder where all are taken with "entity already exists", and a lookup that fails for
// another reason than a missing file with its own error.
std::expected<std::filesystem::path, editing::IoError> free_name(const std::filesystem::path& folder,
                                                                 std::string_view name);
// Writes `bytes` under the first free name for `name` in `folder` without ever replacing
// a file: a file that appears at the chosen name before the write lands moves it on to
// the next free name. Gives the path written.
std::expected<std::filesystem::path, editing::IoError> write_beside(
    const std::filesystem::path& folder, std::string_view name, std::span<const std::uint8_t> bytes);

// The worker: every file in turn through the action's steps, then the report. Runs on
// the calling thread; `run_action_into` runs it as a job of the application's service.
// A stop ends it before the next file or the next write: what was written stays whole,
// nothing half written is left, and no report comes.
void run_worker(RunInput input, const folium_engine::jobs::Token& stop = {});

}  // namespace folium_ui::actions_ui
