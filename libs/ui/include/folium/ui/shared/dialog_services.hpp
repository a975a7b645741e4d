#pragma once
// The operations the dialog host hands work to, as a family's dialog reaches them: applying
// an edit, printing, splitting, the recovery copies, running a command and the rest. The
// composition root fills them over its own state; tests watch or replace them. The host's
// drawing and its prompts stay with the host (folium/ui/dialogs/dialogs.hpp).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "folium/engine/doc_id.hpp"
#include "folium/engine/edit.hpp"
#include "folium/ui/dialog.hpp"
#include "folium/ui/dialog_outcome.hpp"
#include "folium/ui/shared/image_import.hpp"
#include "loom/ui/gui/forward.hpp"

namespace folium_ui {

// The answer to the save-before-close question, in the numbering of the closing flow's
// own choice, which the composition root hands it on as.
enum class SaveChoice : std::uint8_t { DontSave = 0, Save = 1, Cancel = 2 };

namespace dialogs {

struct SplitPlan;

enum class RecoveryChoice : std::uint8_t { Recover, Discard };

// A recovery copy as the Recovery dialog lists it: its key, the document's name, when it
// was saved (seconds since 1970) and whether it is password-protected.
struct RecoveryRow {
  std::string key;
  std::string name;
  std::uint64_t saved_at = 0;
  bool encrypted = false;
};

// The operations the host hands work to that tests watch or replace. Each default either
// does the real thing with what the application has today or tells the user the
// operation is not built yet; the other steps of an outcome call the application
// directly.
struct Services {
  std::function<bool(std::size_t tab)> has_unsaved_work;
  std::function<void(loom_ui::gui::Context&, SaveChoice)> resolve_close;
  std::function<void(std::optional<std::string> password)> submit_unlock;
  std::function<bool(folium_engine::Edit)> apply_edit;
  // The recovery copies the Recovery dialog lists, in list order.
  std::function<std::vector<RecoveryRow>()> recovery_copies;
  std::function<void(const std::vector<std::string>& keys)> recover;
  std::function<void(const std::vector<std::string>& keys)> discard_recovered;
  std::function<bool()> print_now;
  std::function<void()> revert_active;
  std::function<void()> extract_selection;
  // Replace Pages with its draft (which goes whatever happens) and Rotate Pages with its.
  std::function<void()> replace_pages;
  std::function<void()> rotate_pages;
  std::function<void(const SplitPlan&)> split_active;
  std::function<void()> apply_alt_text;
  std::function<void()> run_accessibility_check;
  std::function<void(folium_engine::DocId)> refresh_fonts;
  // Runs a command of the table, as its menu entry does (the outcome's command).
  std::function<bool(std::string_view id)> execute;
  // Makes a document of the picture files, each page sized at `dpi` (none: each picture's
  // own resolution).
  std::function<void(std::vector<create_ui::ImageFile> files, std::optional<double> dpi)>
      create_from_images;
  // Opens the active document as it was at a saved revision, in a tab of its own.
  std::function<void(std::uint32_t revision)> open_revision;
  // Hands an address to the window system to open, without asking.
  std::function<void(const std::string& url)> open_url;
  // What follows the open dialog as it changes: `now` is the dialog open after this frame's
  // outcome, none once it closed (a draft several dialogs share goes with them).
  std::function<void(const std::optional<Dialog>& now)> dialog_changed;
};

// The steps that hand work to the host's operations, each to be given while the dialog is
// open: the recovery copies recovered or discarded, all of them in list order; the print
// (one that does not start keeps its dialog open); and Revert.
DialogStep recovery_step(RecoveryChoice choice);
DialogStep print_step();
DialogStep revert_step();

}  // namespace dialogs
}  // namespace folium_ui
