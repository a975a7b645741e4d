#pragma once
// The one error of the security handler.

#include <string>

namespace folium_crypt {

// Why a security handler could not be made. `detail` carries the text shown after the
// fixed words of `Unsupported` and `Malformed`; it is empty for `WrongPassword`.
struct CryptError {
  enum class Kind { WrongPassword, Unsupported, Malformed };

  Kind kind = Kind::WrongPassword;
  std::string detail;

  static CryptError wrong_password() { return {Kind::WrongPassword, {}}; }
  static CryptError unsupported(std::string what) { return {Kind::Unsupported, std::move(what)}; }
  static CryptError malformed(std::string what) { return {Kind::Malformed, std::move(what)}; }

  // The user-facing sentence, e.g. "unsupported security handler: revision 7".
  std::string message() const;

  friend bool operator==(const CryptError&, const CryptError&) = default;
};

}  // namespace folium_crypt
