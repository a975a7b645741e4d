// The security commands: password protection, removing it, lifting restrictions and the
// Security tab of the document's properties.

#include "folium/crypt/security_handler.hpp"
#include "folium/engine/commands.hpp"
#include "folium/engine/edit.hpp"
#include "folium/ui/app/services.hpp"
#include "folium/ui/documents/passwords.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/canvas/doc_view.hpp"
#include "folium/ui/dialogs/dialogs.hpp"
#include "folium/ui/app/command_registry.hpp"
#include "folium/ui/dialogs/protect.hpp"

namespace folium_ui {

namespace {

// A document tab is active, its document is editable, and its security handler is in
// force and withholds one of the eight user permissions.
bool withholds_permissions(FoliumApp& app, const canvas::DocView* view) {
  if (!view) return false;
  const folium_engine::Document* doc = services_of(app).documents.document(view->doc);
  if (doc == nullptr || !doc->editor) return false;
  const auto& security = doc->editor->store.security;
  if (!security || !security->restricted()) return false;
  const auto p = static_cast<std::uint32_t>(security->permissions());
  return (p & folium_engine::commands::kPermissionMask) != folium_engine::commands::kPermissionMask;
}

}  // namespace

void register_security_commands(CommandRegistry& r) {
  r.add("protect.password", [](FoliumApp& a, canvas::DocView* v) {
    if (withholds_permissions(a, v)) return passwords_of(a).request_unlock("protect.password");
    (void)dialogs::fresh_draft<protect::ProtectDraft>(a, Dialog::Protect);
    services_of(a).dialogs.open(Dialog::Protect);
  });
  r.add("protect.remove", [](FoliumApp& a, canvas::DocView* v) {
    if (withholds_permissions(a, v)) return passwords_of(a).request_unlock("protect.remove");
    services::Services& s = services_of(a);
    if (s.documents.apply(folium_engine::Edit{folium_engine::Edit::RemoveSecurity{}}))
      s.notices.notify("Security will be removed when you save");
  });
  r.add("protect.unlock",
        [](FoliumApp& a, canvas::DocView*) { passwords_of(a).request_unlock(std::nullopt); });
  r.add("protect.properties",
        [](FoliumApp& a, canvas::DocView*) {
          services_of(a).dialogs.show(Dialog::properties(Dialog::Security));
        });
}

}  // namespace folium_ui
