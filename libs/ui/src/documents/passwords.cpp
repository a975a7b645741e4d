// The answers to the two password prompts: the open password, which retries the open
// and carries along what waited for the document, and the permissions password, which
// lifts a document's restrictions.

#include "folium/ui/app.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/documents/passwords.hpp"
#include "folium/ui/documents/document_links.hpp"
#include "folium/ui/documents/opener.hpp"
#include "folium/engine/edit_error.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/canvas/doc_view.hpp"
#include "folium/ui/documents/closing.hpp"
#include "folium/ui/documents/opening.hpp"
#include "folium/ui/documents/recovery_service.hpp"
#include "folium/ui/dialogs/dialogs.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/i18n/describe.hpp"

namespace folium_ui {

void Passwords::submit_password(std::optional<std::string> answer) {
  if (!app.password_prompt) return;
  PasswordPrompt prompt = std::move(*app.password_prompt);
  app.password_prompt.reset();
  // What was typed into the prompt does not outlive it.
  dialogs::wipe(prompt.password);
  if (!answer) {
    if (prompt.recovery) app.recovery->offer_again(std::move(*prompt.recovery));
    return;
  }
  const std::size_t tabs_before = app.tabs.size();
  auto opened =
      app.opener->try_open(prompt.name, prompt.path, prompt.bytes, std::move(answer), prompt.focus);
  if (!opened) {
    app.notify("Couldn't open {name}: {e}", {{"name", prompt.name}, {"e", opened.error()}});
    return;
  }
  if (app.password_prompt) {
    // Wrong again: what waited for the document waits on.
    app.password_prompt->recovery = std::move(prompt.recovery);
    app.password_prompt->command = std::move(prompt.command);
    app.password_prompt->destination = std::move(prompt.destination);
    return;
  }
  if (app.tabs.size() <= tabs_before) return;
  if (prompt.destination) {
    if (app.seams.apply_remote_destination)
      app.seams.apply_remote_destination(*prompt.destination);
    else
      document_links::apply_remote_destination(app, *prompt.destination);
  }
  if (prompt.recovery) {
    if (app.seams.finish_recovery)
      app.seams.finish_recovery(*prompt.recovery);
    else
      app.recovery->finish(*prompt.recovery);
  }
  if (prompt.command) (void)app.execute(*prompt.command);
}

void Passwords::request_unlock(std::optional<std::string> command) {
  const auto tab = app.active_document();
  if (!tab) return;
  const auto* doc = app.session.get(app.tabs[*tab]->view.doc);
  if (doc == nullptr) return;
  unlock_prompt =
      closing::UnlockPrompt{doc->display_name(), {}, std::nullopt, doc->id, std::move(command)};
}

void Passwords::submit_unlock(std::optional<std::string> answer) {
  if (!unlock_prompt) return;
  closing::UnlockPrompt prompt = std::move(*unlock_prompt);
  unlock_prompt.reset();
  dialogs::wipe(prompt.password);
  if (!answer) return;
  auto unlocked = app.session.unlock(prompt.doc, *answer);
  dialogs::wipe(*answer);
  if (unlocked) {
    const auto tab = app.active_document();
    if (prompt.command && tab && app.tabs[*tab]->view.doc == prompt.doc)
      (void)app.execute(*prompt.command);
    else
      app.notify("Restrictions lifted");
    return;
  }
  if (unlocked.error().kind() == folium_engine::EditError::Kind::WrongPassword) {
    prompt.password.clear();
    prompt.error = std::string(i18n::t("Incorrect password. Try again."));
    unlock_prompt = std::move(prompt);
    return;
  }
  app.notify("Couldn't unlock {name}: {e}",
             {{"name", prompt.name}, {"e", i18n::describe(unlocked.error())}});
}

}  // namespace folium_ui
