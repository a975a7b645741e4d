// The redaction dialogs: what confirming Redact pages, Redact search results, Apply
// redactions, Remove hidden information and Sanitize does, each the family's own. Their
// bodies are not built yet.

#include <span>

#include "folium/engine/edit.hpp"
#include "folium/ui/dialogs/dialogs.hpp"
#include "folium/ui/dialogs/registry.hpp"
#include "folium/ui/redaction/drafts.hpp"
#include "folium/ui/redaction/family.hpp"

namespace folium_ui::dialogs {

namespace {

void confirm_redact_pages(FoliumApp& app, Services&) {
  redaction_of(app).not_built_yet("redact_pages");
}

void confirm_redact_search(FoliumApp& app, Services&) {
  redaction_of(app).not_built_yet("redact_search");
  if (auto* search = draft<RedactSearchDraft>(app, Dialog::RedactSearch)) search->result = 0;
}

void confirm_apply_redactions(FoliumApp& app, Services& s) {
  redaction_of(app).apply_marks(s.apply_edit);
}

void confirm_remove_hidden(FoliumApp& app, Services& s) {
  const HiddenScan* scan = draft<HiddenScan>(app, Dialog::RemoveHidden);
  redaction_of(app).remove_hidden(scan ? std::span<const HiddenEntry>(scan->entries)
                                       : std::span<const HiddenEntry>(),
                                  s.apply_edit);
}

void confirm_sanitize(FoliumApp& app, Services& s) { redaction_of(app).sanitize(s.apply_edit); }

}  // namespace

void register_redaction_dialogs(DialogRegistry& r) {
  r.add(Dialog::RedactPages, "RedactPages",
        {stand_in_body, kDialogWidth, nullptr, confirm_redact_pages});
  r.add(Dialog::RedactSearch, "RedactSearch",
        {stand_in_body, kDialogWidth, nullptr, confirm_redact_search});
  r.add(Dialog::RedactApply, "RedactApply",
        {stand_in_body, kDialogWidth, nullptr, confirm_apply_redactions});
  r.add(Dialog::RemoveHidden, "RemoveHidden",
        {stand_in_body, kDialogWidth, nullptr, confirm_remove_hidden});
  r.add(Dialog::Sanitize, "Sanitize", {stand_in_body, kDialogWidth, nullptr, confirm_sanitize});
  r.add_name(Dialog::RedactProps, "RedactProps");
  r.add_draft(Dialog::RedactSearch, draft_of<RedactSearchDraft>());
  r.add_draft(Dialog::RemoveHidden, draft_of<HiddenScan>());
}

}  // namespace folium_ui::dialogs
