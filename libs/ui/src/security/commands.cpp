// The security commands: password protection, removing it, lifting restrictions and the
// Security tab of the document's properties.

#include "folium/crypt/security_handler.hpp"
#include "folium/ui/command_table.hpp"
#include "folium/engine/edit.hpp"
#include "folium/ui/app/services.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/dialog_outcome.hpp"
#include "folium/ui/command_registry.hpp"
#include "folium/ui/security/protect.hpp"

namespace folium_ui {

namespace {

// A document tab is active, its document is editable, and its security handler is in
// force and withholds one of the eight user permissions.
bool withholds_permissions(const services::Documents& documents, const canvas::DocView* view) {
  if (!view) return false;
  const folium_engine::Document* doc = documents.document(view->doc);
  if (doc == nullptr || !doc->editor) return false;
  // A document without a security handler withholds nothing, and neither does one whose handler
  // isn't restricting.
  const auto& security = doc->editor->store.security;
  if (!security || !security->restricted()) return false;
  // Taken as unsigned so the mask below works on plain bits.
  const auto p = static_cast<std::uint32_t>(security->permissions());
  // True as soon as one bit of the mask is missing; bits outside the mask have no influence.
  return (p & folium_engine::commands::kPermissionMask) != folium_engine::commands::kPermissionMask;
}

}  // namespace

namespace {

// What the security commands act on.
struct SecurityContext {
  // Each registered command keeps its own copy of this struct, but the copies refer to the same
  // services and draft store, which must therefore outlive the commands.
  services::Documents& documents;
  services::Dialogs& dialogs;
  services::Notices& notices;
  // Receives the id of the command that was held back, or nullopt when the user asked only to
  // enter the password.
  UnlockRequest request_unlock;
  dialogs::DraftStore& drafts;
};

// Extends the declaration with its action, so one table serves both the declaring and the
// registering function below.
struct SecurityCommand : commands::Declaration {
  void (*action)(SecurityContext& context, canvas::DocView* view);
};

constexpr SecurityCommand kSecurityCommands[] = {
    {{"protect.password", when::Editable, "Protect using password…", "lock", "File"},
     [](SecurityContext& c, canvas::DocView* v) {
       // Checked before anything is touched: while permissions are withheld, no draft is started
       // and no dialog opens.
       if (withholds_permissions(c.documents, v))
         return c.request_unlock("protect.password");
       (void)c.drafts.fresh<protect::ProtectDraft>("Protect");
       // Opened only after the draft exists, since draw_protect draws nothing without one.
       c.dialogs.open("Protect");
     }},
    {{"protect.remove", when::Encrypted, "Remove security", "lock-open", "File"},
     [](SecurityContext& c, canvas::DocView* v) {
       if (withholds_permissions(c.documents, v))
         return c.request_unlock("protect.remove");
       // The notice appears only if the edit was accepted.
       if (c.documents.apply(folium_engine::Edit{folium_engine::Edit::RemoveSecurity{}}))
         c.notices.notify("Security will be removed when you save");
     }},
    {{"protect.unlock", when::Restricted, "Enter permissions password…", "lock-open"},
     [](SecurityContext& c, canvas::DocView*) { c.request_unlock(std::nullopt); }},
    {{"protect.properties", when::Document, "Security properties…", "shield-check", "File"},
     [](SecurityContext& c, canvas::DocView*) {
       c.dialogs.show(Dialog::on_page("Properties", "Security"));
     }},
};

}  // namespace

void register_security_commands(CommandRegistry& r, services::Services& services,
                                UnlockRequest request_unlock, dialogs::DraftStore& drafts) {
  // The unlock callback is moved in once here, and every lambda below then copies the whole
  // context.
  SecurityContext context{services.documents, services.dialogs, services.notices,
                  std::move(request_unlock), drafts};
  for (const SecurityCommand& command : kSecurityCommands)
    r.add(command.id,
          [context, action = command.action](canvas::DocView* v) mutable { action(context, v); });
}

void declare_security_commands(commands::Declarations& out) {
  commands::declare(out, kSecurityCommands);
}

}  // namespace folium_ui
