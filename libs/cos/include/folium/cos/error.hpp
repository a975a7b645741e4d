#pragma once
// The single error type of the PDF object layer, with its user-facing messages.

#include <cstdint>
#include <string>
#include <utility>

#include "folium/cos/obj_ref.hpp"

namespace folium_cos {

// One failure of the object layer. `kind` says which; the payload fields that the kind
// uses are filled, the others stay empty. `message` gives the text shown to users.
struct CosError {
  enum class Kind : std::uint8_t {
    NotPdf,               // no payload
    Syntax,               // text + offset
    MissingObject,        // num
    NotDictionary,        // ref
    Decode,               // text
    PasswordRequired,     // no payload
    WrongPassword,        // no payload
    UnsupportedSecurity,  // text
    Poisoned,             // no payload
    ReadOnly,             // no payload
  };

  Kind kind = Kind::NotPdf;
  std::string text;          // Syntax, Decode, UnsupportedSecurity
  std::uint64_t offset = 0;  // Syntax: byte offset where the problem was found
  std::uint32_t num = 0;     // MissingObject
  object::ObjRef ref;        // NotDictionary

  static CosError of(Kind k) {
    CosError e;
    e.kind = k;
    return e;
  }
  static CosError not_pdf() { return of(Kind::NotPdf); }
  static CosError syntax(std::string message, std::uint64_t at) {
    CosError e = of(Kind::Syntax);
    e.text = std::move(message);
    e.offset = at;
    return e;
  }
  static CosError missing_object(std::uint32_t number) {
    CosError e = of(Kind::MissingObject);
    e.num = number;
    return e;
  }
  static CosError not_dictionary(object::ObjRef r) {
    CosError e = of(Kind::NotDictionary);
    e.ref = r;
    return e;
  }
  static CosError decode(std::string message) {
    CosError e = of(Kind::Decode);
    e.text = std::move(message);
    return e;
  }
  static CosError password_required() { return of(Kind::PasswordRequired); }
  static CosError wrong_password() { return of(Kind::WrongPassword); }
  static CosError unsupported_security(std::string message) {
    CosError e = of(Kind::UnsupportedSecurity);
    e.text = std::move(message);
    return e;
  }
  static CosError poisoned() { return of(Kind::Poisoned); }
  static CosError read_only() { return of(Kind::ReadOnly); }

  // The user-facing text, e.g. "syntax error at byte 3: unexpected byte 0x29".
  std::string message() const;

  friend bool operator==(const CosError&, const CosError&) = default;
};

}  // namespace folium_cos
