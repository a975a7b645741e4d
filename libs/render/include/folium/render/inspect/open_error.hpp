#pragma once
// Why a document could not be opened for inspection, with the text the user is shown.

#include <cstdint>
#include <string>
#include <utility>

namespace folium_render {

struct OpenError {
  enum class Kind : std::uint8_t {
    Unreadable,        // text: what made the bytes unreadable
    PasswordRequired,  // no payload
    WrongPassword,     // no payload
    Other,             // text: shown unchanged
  };

  Kind kind = Kind::Other;
  std::string text;

  static OpenError unreadable(std::string why) { return {Kind::Unreadable, std::move(why)}; }
  static OpenError password_required() { return {Kind::PasswordRequired, {}}; }
  static OpenError wrong_password() { return {Kind::WrongPassword, {}}; }
  static OpenError other(std::string text) { return {Kind::Other, std::move(text)}; }

  // The user-facing text, e.g. "the password is incorrect".
  std::string message() const;

  friend bool operator==(const OpenError&, const OpenError&) = default;
};

}  // namespace folium_render
