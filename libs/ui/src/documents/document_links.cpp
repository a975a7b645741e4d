// What a document's links ask of the application: an address to open, which is checked
// and then waits for the user's confirmation, and a destination to show in a linked PDF
// that has just opened.

#include <type_traits>
#include <variant>

#include "folium/engine/links.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/documents/document_links.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/canvas/doc_view.hpp"
#include "folium/ui/dialogs/dialogs.hpp"
#include "folium/ui/documents/closing.hpp"
#include "folium/ui/i18n/describe.hpp"
#include "folium/ui/i18n/translate.hpp"

namespace folium_ui {

void document_links::request_document_url(FoliumApp& app, std::string_view address,
                                          LinkSource who) {
  using Kind = folium_engine::links::BlockedLink::Kind;
  auto checked = folium_engine::links::document_url(address);
  if (!checked) {
    const auto& blocked = checked.error();
    const std::string reason = i18n::describe(blocked);
    const std::string_view asker = i18n::t(source_text(who));
    // The mail reasons are about the message, not the kind of address: no word on which
    // addresses do open.
    if (blocked.kind == Kind::MailAttachment || blocked.kind == Kind::MailEncoded)
      app.notify("{who} in this document tried to open an address Folium won't open: {e}.",
                 {{"who", asker}, {"e", reason}});
    else
      app.notify(
          "{who} in this document tried to open an address Folium won't open: "
          "{e}. Only web (http, https) and email (mailto) links open from "
          "documents.",
          {{"who", asker}, {"e", reason}});
    return;
  }
  // One confirmation at a time: a document cannot queue addresses behind the one shown.
  if (app.dialog_host.link_request) return;
  app.dialog_host.link_request = LinkRequest{std::move(*checked), who};
}

void document_links::apply_remote_destination(FoliumApp& app,
                                              const RemoteDestination& destination) {
  if (app.tabs.empty()) return;
  canvas::DocView& view = app.tabs.back()->view;
  const folium_engine::Document* doc = app.session.get(view.doc);
  if (doc == nullptr) return;
  std::visit(
      [&](const auto& d) {
        using T = std::decay_t<decltype(d)>;
        if constexpr (std::is_same_v<T, RemoteDestination::Page>) {
          if (d.page < doc->info.pages.size())
            view.go_to_dest(d.page, d.view, doc->info.pages);
          else
            app.notify("The linked PDF opened, but its page destination was out of range.");
        } else if constexpr (std::is_same_v<T, RemoteDestination::Named>) {
          // Named destinations of a linked file are not looked up.
          app.notify("The linked PDF opened, but its named destination was not applied.");
        }
      },
      destination.value);
}

}  // namespace folium_ui
