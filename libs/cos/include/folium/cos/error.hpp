#pragma once
// The single error type of the PDF object layer, in the shape every library's error takes:
// one English template per kind, in kind order, and the named values that fill it. The
// parser's reason for a syntax or decoding failure is a diagnostic of the file's bytes and
// is passed on as it is, bounded like any value taken from a document.

#include <cstdint>
#include <string>
#include <utility>

#include "folium/cos/obj_ref.hpp"
#include "folium/feature/error_base.hpp"

namespace folium_cos {

enum class CosErrorKind : std::uint8_t {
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

inline constexpr folium_feature::Templates<CosErrorKind, 10> kCosTemplates{{
    {CosErrorKind::NotPdf, "not a PDF file (no %PDF- header)"},
    {CosErrorKind::Syntax, "syntax error at byte {offset}: {reason}"},
    {CosErrorKind::MissingObject, "object {number} is missing"},
    {CosErrorKind::NotDictionary, "object {object} is not a dictionary"},
    {CosErrorKind::Decode, "stream data could not be decoded: {reason}"},
    {CosErrorKind::PasswordRequired, "the document is protected by a password"},
    {CosErrorKind::WrongPassword, "the password is incorrect"},
    {CosErrorKind::UnsupportedSecurity, "unsupported security: {reason}"},
    {CosErrorKind::Poisoned, "internal lock poisoned"},
    {CosErrorKind::ReadOnly,
     "this document was opened read-only with a decode limit and cannot be saved"},
}};
static_assert(folium_feature::in_kind_order(kCosTemplates));

// One failure of the object layer. `kind()` says which; the payload fields that the kind
// uses are filled, the others stay empty. `message()` gives the text shown to users.
class CosError : public folium_feature::ErrorBase<CosError, CosErrorKind, kCosTemplates> {
 public:
  std::string text;          // Syntax, Decode, UnsupportedSecurity
  std::uint64_t offset = 0;  // Syntax: byte offset where the problem was found
  std::uint32_t num = 0;     // MissingObject
  object::ObjRef ref;        // NotDictionary

  static CosError not_pdf() { return of(Kind::NotPdf); }
  static CosError syntax(std::string message, std::uint64_t at) {
    return with(Kind::Syntax, &CosError::text, std::move(message), &CosError::offset, at);
  }
  static CosError missing_object(std::uint32_t number) {
    return with(Kind::MissingObject, &CosError::num, number);
  }
  static CosError not_dictionary(object::ObjRef r) {
    return with(Kind::NotDictionary, &CosError::ref, r);
  }
  static CosError decode(std::string message) {
    return with(Kind::Decode, &CosError::text, std::move(message));
  }
  static CosError password_required() { return of(Kind::PasswordRequired); }
  static CosError wrong_password() { return of(Kind::WrongPassword); }
  static CosError unsupported_security(std::string message) {
    return with(Kind::UnsupportedSecurity, &CosError::text, std::move(message));
  }
  static CosError poisoned() { return of(Kind::Poisoned); }
  static CosError read_only() { return of(Kind::ReadOnly); }

  // The named values of the kind's template; the user-facing text is `message()`, e.g.
  // "syntax error at byte 3: unexpected byte 0x29".
  folium_feature::Args args(folium_feature::Translate) const;

  friend bool operator==(const CosError&, const CosError&) = default;
};

}  // namespace folium_cos
