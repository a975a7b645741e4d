#pragma once
// The one error of the signing library. Six kinds say what went wrong (data that cannot be
// read, something recognised but not supported, a wrong password, a failure of the
// cryptographic layer, of the signing operation, or of the object layer); a seventh names an
// operation whose code is still being written ("listing signatures is not built yet").

#include <cstdint>
#include <string>
#include <utility>

#include "folium/cos/error.hpp"

namespace folium_sign {

struct SignError {
  enum class Kind : std::uint8_t {
    Malformed,      // `text`: shown as "malformed data: {}"
    Unsupported,    // `text`: shown as "not supported: {}"
    WrongPassword,  // nothing: "the password is incorrect"
    Crypto,         // `text`, shown alone
    Pdf,            // `text`, shown alone
    Cos,            // `cos`: the object layer's own message
    NotBuilt,       // `operation`: an operation whose code is not written yet
    Refused = Pdf,  // a refusal of the signing operation, shown as it is
  };

  Kind kind = Kind::Malformed;
  std::string text;
  std::string operation;
  folium_cos::CosError cos;

  SignError() = default;
  // An object-layer failure met while signing keeps the object layer's error whole.
  SignError(folium_cos::CosError error)  // NOLINT(google-explicit-constructor)
      : kind(Kind::Cos), cos(std::move(error)) {}

  static SignError of(Kind k, std::string words) {
    SignError e;
    e.kind = k;
    e.text = std::move(words);
    return e;
  }
  static SignError malformed(std::string words) { return of(Kind::Malformed, std::move(words)); }
  static SignError unsupported(std::string words) {
    return of(Kind::Unsupported, std::move(words));
  }
  static SignError wrong_password() { return of(Kind::WrongPassword, {}); }
  static SignError crypto(std::string words) { return of(Kind::Crypto, std::move(words)); }
  static SignError pdf(std::string words) { return of(Kind::Pdf, std::move(words)); }
  static SignError refused(std::string sentence) { return pdf(std::move(sentence)); }
  static SignError not_built(std::string what) {
    SignError e;
    e.kind = Kind::NotBuilt;
    e.operation = std::move(what);
    return e;
  }

  // The sentence shown to users, e.g. "malformed data: truncated DER".
  std::string message() const;

  friend bool operator==(const SignError&, const SignError&) = default;
};

}  // namespace folium_sign
