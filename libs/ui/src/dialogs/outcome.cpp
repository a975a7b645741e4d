// Carrying out one frame's dialog outcome by stage: the steps that run while the dialog is
// still open, then the closing rule and the steps that go with the closing, the command,
// then the steps that run once the dialog has closed. What each step does belongs to its
// dialog; the host only keeps the order.

#include <string>
#include <utility>
#include <vector>

#include "dialogs/parts.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/sign/family.hpp"
#include "folium/ui/forms/field_drafts.hpp"
#include "folium/ui/documents/recovery_service.hpp"
#include "folium/ui/dialogs/dialogs.hpp"
#include "folium/ui/dialogs/registry.hpp"

namespace folium_ui::dialogs {

namespace {

// Runs the outcome's steps of one stage, in the order they were given. A step may add
// steps of a later stage; those run in their turn.
void run_stage(StepContext& context, Stage stage) {
  for (std::size_t i = 0; i < context.outcome.steps.size(); ++i) {
    if (context.outcome.steps[i].stage != stage) continue;
    // The step is moved out first: one that adds steps may move the list.
    DialogStep step = std::move(context.outcome.steps[i].step);
    if (step) step(context);
  }
}

}  // namespace

DialogStep recovery_step(RecoveryChoice choice) {
  return [choice](StepContext& c) {
    std::vector<std::string> keys;
    for (const auto& meta : c.app.recovery->metas) keys.push_back(meta.key);
    if (choice == RecoveryChoice::Recover)
      c.services.recover(keys);
    else
      c.services.discard_recovered(keys);
  };
}

DialogStep print_step() {
  return [](StepContext& c) {
    if (!c.services.print_now()) c.outcome.close = false;
  };
}

DialogStep revert_step() {
  return [](StepContext& c) { c.services.revert_active(); };
}

DialogStep open_revision_step(std::uint32_t revision) {
  return [revision](StepContext& c) { signing_of(c.app).open_revision(revision); };
}

DialogStep confirmed_step(Dialog dialog) {
  return [dialog](StepContext& c) {
    if (const DialogEntry* entry = dialog_registry().find(dialog.kind);
        entry != nullptr && entry->confirm != nullptr)
      entry->confirm(c.app, c.services);
  };
}

void apply_outcome(FoliumApp& app, DialogOutcome& o, std::optional<Dialog> at_start) {
  StepContext context{app, services(app), o, at_start};
  run_stage(context, Stage::WhileOpen);

  // Closing, then the command (which may open another dialog).
  const bool protect_command = o.command && o.command->starts_with("protect.");
  if (app.dialog) {
    if (o.close || protect_command) {
      app.dialog.reset();
      drop_draft(app, Dialog::Properties);
      app.field_drafts->shared.reset();
      run_stage(context, Stage::OnClosing);
    } else {
      app.dialog = o.dialog;
      // The shared draft goes with its dialog, also when another one took its place.
      if (app.dialog->kind != Dialog::BulkFieldProps) app.field_drafts->shared.reset();
    }
  }
  if (o.command) (void)app.execute(*o.command);
  run_stage(context, Stage::AfterClose);
}

}  // namespace folium_ui::dialogs
