// Carrying out one frame's dialog outcome by stage: the steps that run while the dialog is
// still open, then the closing rule and the steps that go with the closing, the command,
// then the steps that run once the dialog has closed. What each step does belongs to its
// dialog; the host only keeps the order.

#include <string>
#include <utility>
#include <vector>

#include "dialogs/parts.hpp"
#include "folium/ui/dialogs/dialogs.hpp"
#include "folium/ui/look/modal.hpp"
#include "folium/ui/shared/dialog_registry.hpp"
#include "folium/ui/look/theme.hpp"
#include "look/gui_names.hpp"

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

DialogStep confirmed_step(Dialog dialog) {
  return [dialog](StepContext& c) {
    const DialogEntry* entry = dialog_registry().find(dialog.kind);
    if (entry == nullptr) return;
    if (entry->host_confirm != nullptr)
      entry->host_confirm(c.host);
    else if (const DialogBinding* own = c.host.bound ? c.host.bound->find(dialog.kind) : nullptr;
             own != nullptr && own->confirm)
      own->confirm(c.host);
  };
}

void apply_outcome(Host& host, DialogOutcome& o, std::optional<Dialog> at_start) {
  StepContext context{host, host.operations, o, at_start};
  run_stage(context, Stage::WhileOpen);

  // Closing, then the command (which may open another dialog).
  const bool protect_command = o.command && o.command->starts_with("protect.");
  if (host.dialog) {
    if (o.close || protect_command) {
      host.dialog.reset();
      host.drafts.drop("Properties");
      if (host.operations.dialog_changed) host.operations.dialog_changed(host.dialog);
      run_stage(context, Stage::OnClosing);
    } else {
      host.dialog = o.dialog;
      if (host.operations.dialog_changed) host.operations.dialog_changed(host.dialog);
    }
  }
  if (o.command && host.operations.execute) (void)host.operations.execute(*o.command);
  run_stage(context, Stage::AfterClose);
}

void draw_open(Host& host, Context& ctx) {
  if (!host.dialog) return;
  const std::optional<Dialog> at_start = host.dialog;
  DialogOutcome outcome;
  outcome.dialog = *host.dialog;
  widgets::Modal m = widgets::modal(ctx, "dialog");
  widgets::show_modal(m, content_width(*host.dialog),
                      [&](Ui& body) { return draw_body(body, host, *host.dialog, outcome); });
  // A click beside a dialog that holds typed changes is no reason to throw them away:
  // it stays open, and Escape, Cancel or OK decide.
  // The draft's changes are worked out only for such a click, not every frame.
  const auto holds_changes = [&] { return host.draft_changes && !host.draft_changes().empty(); };
  if (m.should_close && !(m.by_backdrop && holds_changes())) outcome.close = true;
  apply_outcome(host, outcome, at_start);
}

}  // namespace folium_ui::dialogs
