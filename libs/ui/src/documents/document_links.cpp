// What a document's links ask of the application: an address to open, which is checked
// and then waits for the user's confirmation, and a destination to show in a linked PDF
// that has just opened.

#include <type_traits>
#include <variant>

#include "folium/engine/document.hpp"
#include "folium/engine/links.hpp"
#include "folium/ui/documents/family.hpp"
#include "folium/ui/i18n/describe.hpp"
#include "folium/ui/i18n/translate.hpp"

namespace folium_ui {

void DocumentFiles::request_url(std::string_view address, LinkSource who) {
  using Kind = folium_engine::links::BlockedLink::Kind;
  auto checked = folium_engine::links::document_url(address);
  if (!checked) {
    const auto& blocked = checked.error();
    const std::string reason = i18n::describe(blocked);
    const std::string_view asker = i18n::t(store_.asker(who));
    // The mail reasons are about the message, not the kind of address: no word on which
    // addresses do open.
    if (blocked.kind == Kind::MailAttachment || blocked.kind == Kind::MailEncoded)
      notices_.notify("{who} in this document tried to open an address Folium won't open: {e}.",
                      {{"who", asker}, {"e", reason}});
    else
      notices_.notify(
          "{who} in this document tried to open an address Folium won't open: "
          "{e}. Only web (http, https) and email (mailto) links open from "
          "documents.",
          {{"who", asker}, {"e", reason}});
    return;
  }
  store_.confirm_link(std::move(*checked), who);
}

void DocumentFiles::show_destination(const RemoteDestination& destination) {
  const auto tabs = documents_.tab_documents();
  if (tabs.empty()) return;
  const folium_engine::DocId id = tabs.back();
  const folium_engine::Document* doc = documents_.document(id);
  if (doc == nullptr) return;
  std::visit(
      [&](const auto& d) {
        using T = std::decay_t<decltype(d)>;
        if constexpr (std::is_same_v<T, RemoteDestination::Page>) {
          if (d.page < doc->info.pages.size())
            store_.go_to_destination(id, d.page, d.view);
          else
            notices_.notify("The linked PDF opened, but its page destination was out of range.");
        } else if constexpr (std::is_same_v<T, RemoteDestination::Named>) {
          // Named destinations of a linked file are not looked up.
          notices_.notify("The linked PDF opened, but its named destination was not applied.");
        }
      },
      destination.value);
}

}  // namespace folium_ui
