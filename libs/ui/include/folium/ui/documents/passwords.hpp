#pragma once
// The passwords as the application asks for them: the open password of a document being
// opened and the permissions password that lifts a document's restrictions, with the one
// pending request for the latter (documents/passwords.cpp). The application owns one.

#include <optional>
#include <string>

#include "folium/ui/documents/closing.hpp"

namespace folium_ui {

class FoliumApp;

class Passwords {
 public:
  explicit Passwords(FoliumApp& app) : app(app) {}
  Passwords(const Passwords&) = delete;
  Passwords& operator=(const Passwords&) = delete;

  void submit_password(std::optional<std::string> answer);
  void request_unlock(std::optional<std::string> command);
  void submit_unlock(std::optional<std::string> answer);
  std::optional<closing::UnlockPrompt> unlock_prompt;

 private:
  FoliumApp& app;
};

// The application's one (the composition root holds it).
Passwords& passwords_of(FoliumApp& app);

}  // namespace folium_ui
