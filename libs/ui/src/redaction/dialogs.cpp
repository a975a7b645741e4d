// The redaction dialogs: what confirming Redact pages, Redact search results, Apply
// redactions, Remove hidden information and Sanitize does. Their bodies are not built yet.

#include <string>
#include <utility>

#include "dialogs/parts.hpp"
#include "folium/engine/edit.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/canvas/doc_view.hpp"
#include "folium/ui/dialogs/dialogs.hpp"
#include "folium/ui/dialogs/registry.hpp"
#include "folium/ui/redaction/drafts.hpp"

namespace folium_ui::dialogs {

namespace {

using folium_engine::Edit;

void confirm_redact_pages(FoliumApp& app, Services&) { not_built_yet(app, "redact_pages"); }

void confirm_redact_search(FoliumApp& app, Services&) {
  not_built_yet(app, "redact_search");
  if (auto* search = draft<RedactSearchDraft>(app, Dialog::RedactSearch)) search->result = 0;
}

void confirm_apply_redactions(FoliumApp& app, Services& s) {
  std::size_t count = 0;
  if (const auto tab = app.active_document()) {
    if (const auto* doc = app.session.get(app.tabs[*tab]->view.doc)) count = doc->redaction_marks();
  }
  if (s.apply_edit(Edit{Edit::ApplyRedactions{}})) {
    if (count == 1)
      app.notify("Applied 1 redaction mark. Save to remove the content from the file.");
    else
      app.notify("Applied {n} redaction marks. Save to remove the content from the file.",
                 {{"n", std::to_string(count)}});
  }
}

void confirm_remove_hidden(FoliumApp& app, Services& s) {
  Edit::RemoveHidden edit;
  std::size_t n = 0;
  const HiddenScan* scan = draft<HiddenScan>(app, Dialog::RemoveHidden);
  for (const HiddenEntry& entry : scan ? scan->entries : std::vector<HiddenEntry>{}) {
    if (!entry.selected) continue;
    n += entry.count;
    if (entry.count != 0) edit.kinds.push_back(entry.kind);
  }
  if (s.apply_edit(Edit{std::move(edit)})) {
    if (n == 1)
      app.notify("Removed 1 hidden item. Save to remove them from the file.");
    else
      app.notify("Removed {n} hidden items. Save to remove them from the file.",
                 {{"n", std::to_string(n)}});
  }
}

void confirm_sanitize(FoliumApp& app, Services& s) {
  if (s.apply_edit(Edit{Edit::Sanitize{}}))
    app.notify("Document sanitized. Save to finish: saving rewrites the whole file.");
}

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
