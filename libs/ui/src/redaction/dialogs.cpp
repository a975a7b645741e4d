// The redaction dialogs: what confirming Redact pages, Redact search results, Apply
// redactions, Remove hidden information and Sanitize does, each the family's own. Their
// bodies are not built yet.

#include <functional>
#include <span>
#include <utility>

#include "folium/engine/edit.hpp"
#include "folium/ui/dialog_services.hpp"
#include "folium/ui/dialog_registry.hpp"
#include "folium/ui/redaction/drafts.hpp"
#include "folium/ui/redaction/family.hpp"

namespace folium_ui::dialogs {

void register_redaction_dialogs(DialogRegistry& r) {
  // The bodies are the stand-in; what confirming each does is the family's.
  for (DialogId kind : {DialogId{"RedactPages"}, DialogId{"RedactSearch"}, DialogId{"RedactApply"},
                        DialogId{"RemoveHidden"}, DialogId{"Sanitize"}})
    r.add(kind, hosted(stand_in));
  r.add_name("RedactProps");
  r.add_draft("RedactSearch", draft_of<RedactSearchDraft>());
  r.add_draft("RemoveHidden", draft_of<HiddenScan>());
}

}  // namespace folium_ui::dialogs

namespace folium_ui {

void Redaction::bind_dialogs(dialogs::DialogBindings& bindings) {
  using dialogs::Host;
  const auto confirm = [&bindings](DialogId kind, std::function<void(Host&)> then) {
    bindings.bind(kind, {.confirm = std::move(then)});
  };
  confirm("RedactPages", [this](Host&) { not_built_yet("redact_pages"); });
  confirm("RedactSearch", [this](Host& host) {
    not_built_yet("redact_search");
    if (auto* search = host.draft<dialogs::RedactSearchDraft>("RedactSearch")) search->result = 0;
  });
  confirm("RedactApply", [this](Host& host) { apply_marks(host.operations.apply_edit); });
  confirm("RemoveHidden", [this](Host& host) {
    const auto* scan = host.draft<dialogs::HiddenScan>("RemoveHidden");
    remove_hidden(scan ? std::span<const dialogs::HiddenEntry>(scan->entries)
                       : std::span<const dialogs::HiddenEntry>(),
                  host.operations.apply_edit);
  });
  confirm("Sanitize", [this](Host& host) { sanitize(host.operations.apply_edit); });
}

}  // namespace folium_ui
