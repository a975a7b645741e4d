// The security commands: password protection, removing it, lifting restrictions and the
// Security tab of the document's properties.

#include "folium/crypt/security_handler.hpp"
#include "folium/engine/commands.hpp"
#include "folium/engine/edit.hpp"
#include "folium/ui/app/services.hpp"
#include "folium/ui/documents/passwords.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/dialog_outcome.hpp"
#include "folium/ui/command_registry.hpp"
#include "folium/ui/dialogs/protect.hpp"

namespace folium_ui {

namespace {

// A document tab is active, its document is editable, and its security handler is in
// force and withholds one of the eight user permissions.
bool withholds_permissions(const services::Documents& documents, const canvas::DocView* view) {
  if (!view) return false;
  const folium_engine::Document* doc = documents.document(view->doc);
  if (doc == nullptr || !doc->editor) return false;
  const auto& security = doc->editor->store.security;
  if (!security || !security->restricted()) return false;
  const auto p = static_cast<std::uint32_t>(security->permissions());
  return (p & folium_engine::commands::kPermissionMask) != folium_engine::commands::kPermissionMask;
}

}  // namespace

void register_security_commands(CommandRegistry& r, services::Services& services,
                                Passwords& passwords, dialogs::DraftStore& drafts) {
  services::Documents& documents = services.documents;
  services::Dialogs& dialogs = services.dialogs;
  r.add("protect.password", [&documents, &dialogs, &passwords, &drafts](canvas::DocView* v) {
    if (withholds_permissions(documents, v)) return passwords.request_unlock("protect.password");
    (void)drafts.fresh<protect::ProtectDraft>("Protect");
    dialogs.open("Protect");
  });
  r.add("protect.remove",
        [&documents, &passwords, &notices = services.notices](canvas::DocView* v) {
          if (withholds_permissions(documents, v))
            return passwords.request_unlock("protect.remove");
          if (documents.apply(folium_engine::Edit{folium_engine::Edit::RemoveSecurity{}}))
            notices.notify("Security will be removed when you save");
        });
  r.add("protect.unlock",
        [&passwords](canvas::DocView*) { passwords.request_unlock(std::nullopt); });
  r.add("protect.properties",
        [&dialogs](canvas::DocView*) { dialogs.show(Dialog::on_page("Properties", "Security")); });
}

}  // namespace folium_ui
