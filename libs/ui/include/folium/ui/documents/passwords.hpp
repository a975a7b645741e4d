#pragma once
// The passwords as the documents family asks for them: the open password of a document
// being opened and the permissions password that lifts a document's restrictions, each
// with its one pending request (documents/passwords.cpp). The family owns one, built from
// the narrow services and the family's store.

#include <optional>
#include <string>

#include "folium/ui/app/services.hpp"
#include "folium/ui/documents/closing.hpp"
#include "folium/ui/documents/opening.hpp"

namespace folium_ui {

namespace documents {
class Store;
}  // namespace documents

class Passwords {
 public:
  Passwords(services::Services& services, documents::Store& store)
      : documents_(services.documents), notices_(services.notices), store_(store) {}
  Passwords(const Passwords&) = delete;
  Passwords& operator=(const Passwords&) = delete;

  // The open prompt's answer (none: dismissed): the open is tried again with it, and what
  // waited for the document follows it once it opens.
  void submit_password(std::optional<std::string> answer);
  // Asks for the active document's permissions password, `command` to run once it is lifted.
  void request_unlock(std::optional<std::string> command);
  void submit_unlock(std::optional<std::string> answer);

  // The open password asked for a document being opened.
  std::optional<PasswordPrompt> password_prompt;
  std::optional<closing::UnlockPrompt> unlock_prompt;

 private:
  services::Documents& documents_;
  services::Notices& notices_;
  documents::Store& store_;
};

}  // namespace folium_ui
