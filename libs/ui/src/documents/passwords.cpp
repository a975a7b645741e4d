// The answers to the two password prompts: the open password, which retries the open
// and carries along what waited for the document, and the permissions password, which
// lifts a document's restrictions.

#include "folium/ui/documents/passwords.hpp"

#include "folium/engine/document.hpp"
#include "folium/engine/edit_error.hpp"
#include "folium/ui/documents/family.hpp"
#include "folium/ui/i18n/describe.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/fields.hpp"

namespace folium_ui {

// Takes the answers to two prompts, each held as optional state that is moved out and cleared
// before its answer is used, so a call with no prompt set does nothing. The open path hands the
// prompt's name, path and bytes back to the store, then runs what waited: destination first, then
// recovery, then command. The unlock path runs a waiting command or says the restrictions are
// lifted. After a wrong password, either path leaves a prompt standing that still carries what
// waited.
void Passwords::submit_password(std::optional<std::string> answer) {
  if (!password_prompt) return;
  PasswordPrompt prompt = std::move(*password_prompt);
  password_prompt.reset();
  // What was typed into the prompt does not outlive it.
  widgets::wipe(prompt.password);
  // No answer means the prompt was cancelled: a waiting recovery copy is offered again, while a
  // waiting command or destination is dropped.
  if (!answer) {
    if (prompt.recovery) store_.offer_recovery_again(std::move(*prompt.recovery));
    return;
  }
  const std::size_t tabs_before = documents_.tab_documents().size();
  auto opened = store_.open_with_password(prompt.name, prompt.path, prompt.bytes,
                                          std::move(answer), prompt.focus);
  if (!opened) {
    notices_.notify("Couldn't open {name}: {e}", {{"name", prompt.name}, {"e", i18n::describe(opened.error())}});
    return;
  }
  if (password_prompt) {
    // Wrong again: what waited for the document waits on.
    password_prompt->recovery = std::move(prompt.recovery);
    password_prompt->command = std::move(prompt.command);
    password_prompt->destination = std::move(prompt.destination);
    return;
  }
  // Success alone doesn't prove a tab was added. With 3 tabs before, the waiting steps need at
  // least 4 now.
  if (documents_.tab_documents().size() <= tabs_before) return;
  if (prompt.destination) store_.show_destination(*prompt.destination);
  if (prompt.recovery) store_.finish_recovery(*prompt.recovery);
  if (prompt.command) (void)store_.execute(*prompt.command);
}

void Passwords::request_unlock(std::optional<std::string> command) {
  const auto id = documents_.active();
  if (!id) return;
  const auto* doc = documents_.document(*id);
  if (doc == nullptr) return;
  unlock_prompt =
      closing::UnlockPrompt{doc->display_name(), {}, std::nullopt, doc->id, std::move(command)};
}

void Passwords::submit_unlock(std::optional<std::string> answer) {
  if (!unlock_prompt) return;
  closing::UnlockPrompt prompt = std::move(*unlock_prompt);
  unlock_prompt.reset();
  widgets::wipe(prompt.password);
  if (!answer) return;
  auto unlocked = store_.unlock(prompt.doc, *answer);
  widgets::wipe(*answer);
  if (unlocked) {
    // The command runs only while the unlocked document is still the active one, so it can't act
    // on another tab.
    if (prompt.command && documents_.active() == prompt.doc)
      (void)store_.execute(*prompt.command);
    else
      notices_.notify("Restrictions lifted");
    return;
  }
  if (unlocked.error().kind() == folium_engine::EditError::Kind::WrongPassword) {
    prompt.password.clear();
    prompt.error = std::string(i18n::t("Incorrect password. Try again."));
    // The same prompt goes back, so the next try keeps its document and command.
    unlock_prompt = std::move(prompt);
    return;
  }
  notices_.notify("Couldn't unlock {name}: {e}",
                  {{"name", prompt.name}, {"e", i18n::describe(unlocked.error())}});
}

}  // namespace folium_ui
