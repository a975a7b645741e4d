// Carrying out one frame's dialog outcome, in its fixed order: the edits and jobs while
// the dialog is still open, then the closing rule, the command and the revision, then
// the steps that run once the dialog has closed.

#include <string>
#include <utility>

#include "dialogs/parts.hpp"
#include "folium/ui/sign/panel.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/comments/comment_summary.hpp"
#include "folium/ui/pages/page_operations.hpp"
#include "folium/ui/documents/opener.hpp"
#include "folium/ui/comments/comment_props.hpp"
#include "folium/ui/comments/custom_stamps.hpp"
#include "folium/ui/forms/field_drafts.hpp"
#include "folium/ui/ocr/recognition.hpp"
#include "folium/ui/documents/recovery_service.hpp"
#include "folium/ui/dialogs/dialogs.hpp"
#include "folium/ui/dialogs/marks.hpp"
#include "folium/ui/dialogs/protect.hpp"
#include "folium/ui/dialogs/registry.hpp"
#include "folium/ui/export/export_ui.hpp"
#include "folium/ui/i18n/translate.hpp"

namespace folium_ui::dialogs {

using folium_engine::Edit;

namespace {

bool was(const std::optional<Dialog>& at_start, Dialog::Kind kind) {
  return at_start && at_start->kind == kind;
}

// What confirming the dialog does is the dialog's own (its registration).
void confirmed(FoliumApp& app, Services& s, Dialog dialog) {
  if (const DialogEntry* entry = dialog_registry().find(dialog.kind);
      entry != nullptr && entry->confirm != nullptr)
    entry->confirm(app, s);
}

}  // namespace

void apply_outcome(FoliumApp& app, DialogOutcome& o, std::optional<Dialog> at_start) {
  HostState& host = app.dialog_host;
  Services& s = services(app);

  // 1. The recovery copies, all of them, in list order.
  if (o.recovery_choice) {
    std::vector<std::string> keys;
    for (const auto& meta : app.recovery->metas) keys.push_back(meta.key);
    if (*o.recovery_choice == RecoveryChoice::Recover)
      s.recover(keys);
    else
      s.discard_recovered(keys);
  }
  // 2. Replacing pages takes the draft out whatever happens.
  if (o.replace_pages) (void)pages::replace_with_draft(app);
  // 3. A print that does not start keeps its dialog open.
  if (o.print_now && !s.print_now()) o.close = false;
  if (o.revert) s.revert_active();                                         // 4
  if (o.summarize_comments) comment_summary_of(app).summarize_comments();             // 5
  if (o.optimize) not_built_yet(app, "optimize_with_draft");               // 6
  if (o.duplicate_edit) (void)s.apply_edit(std::move(*o.duplicate_edit));  // 7
  if (o.extract) s.extract_selection();                                    // 8
  if (o.link_edit) (void)s.apply_edit(std::move(*o.link_edit));            // 9
  if (o.rotate) pages::rotate_with_draft(app);                             // 10
  if (o.pick_word_list) not_built_yet(app, "pick_files");                  // 11
  if (o.confirmed_dialog) confirmed(app, s, *o.confirmed_dialog);          // 12
  // 13. Shared field properties: an error keeps the dialog open and is shown in it.
  if (o.apply_shared_field_properties) {
    std::optional<std::string> error;
    if (!app.field_drafts->shared)
      error = i18n::en("The field properties dialog is no longer open.");
    else
      error = app.field_drafts->apply_shared();
    if (error) {
      o.close = false;
      if (app.field_drafts->shared) app.field_drafts->shared->problem = std::move(error);
    } else {
      o.close = true;
    }
  }
  if (o.apply_field_properties) app.field_drafts->apply();                  // 14
  if (o.apply_comment_properties) comment_props_of(app).apply();              // 15
  if (o.export_ && was(at_start, Dialog::Export))                          // 16
    export_ui::start_export(app, static_cast<Dialog::ExportPage>(at_start->page));
  if (o.apply_marks && was(at_start, Dialog::Marks) && app.active_document())
    marks_ui::apply(app);                                                   // 17
  if (o.apply_page_boxes && app.active_document()) apply_page_boxes(app);  // 18
  // 19. Protection: applied, the draft starts over.
  if (o.apply_protect) {
    const auto* draft = dialogs::draft<protect::ProtectDraft>(app, Dialog::Protect);
    if (auto edit = draft ? draft->edit() : std::nullopt) {
      if (s.apply_edit(std::move(*edit))) {
        (void)fresh_draft<protect::ProtectDraft>(app, Dialog::Protect);
        app.notify_tr("Password protection will be applied when you save");
      }
    }
  }
  if (o.numbering_ok && o.numbering_edit) (void)s.apply_edit(std::move(*o.numbering_edit));  // 20
  if (o.split_confirmed) s.split_active(*o.split_confirmed);                                 // 21
  // 22. Document properties, as one undo step.
  if (o.properties_ok && host.draft_changes) {
    std::vector<Edit> edits = host.draft_changes(app);
    if (!edits.empty())
      (void)s.apply_edit(Edit{Edit::Batch{"Change document properties", std::move(edits)}});
  }
  // 23. Closing, then the command (which may open another dialog), then the revision.
  const bool protect_command = o.command && o.command->starts_with("protect.");
  if (app.dialog) {
    if (o.close || o.open_revision || protect_command) {
      app.dialog.reset();
      drop_draft(app, Dialog::Properties);
      app.field_drafts->shared.reset();
    } else {
      app.dialog = o.dialog;
      // The shared draft goes with its dialog, also when another one took its place.
      if (app.dialog->kind != Dialog::BulkFieldProps) app.field_drafts->shared.reset();
    }
  }
  if (o.command) (void)app.execute(*o.command);
  if (o.open_revision) sign_ui::open_revision(app, *o.open_revision);
  if (o.apply_alt_text) s.apply_alt_text();  // 24
  if (o.create_stamp) custom_stamps_of(app).create_custom();  // 25
  // 26. The image import goes with its dialog.
  if (o.create_images) create_from_import(app);
  if (was(at_start, Dialog::CreateImages) &&
      (!app.dialog || app.dialog->kind != Dialog::CreateImages)) {
    drop_draft(app, Dialog::CreateImages);
  }
  if (o.recognize_text) app.ocr->start();                  // 27
  if (o.compare) not_built_yet(app, "run_compare");        // 28
  if (o.check_accessibility) s.run_accessibility_check();  // 29
}

}  // namespace folium_ui::dialogs
