#pragma once
// The one error of the signing library: a kind and the few values its template quotes,
// said through the table below. Data that cannot be read and forms that are not supported
// carry the reader's diagnostic of the bytes (an element's or an algorithm's name, an
// object identifier), shown as data; the signing operation's refusals and the
// cryptographic layer's failures are kinds of their own; an object-layer failure is kept
// whole; a last kind names an operation whose code is still being written.

#include <cstdint>
#include <string>
#include <utility>

#include "folium/cos/error.hpp"
#include "folium/feature/common.hpp"
#include "folium/feature/error_base.hpp"

namespace folium_sign {

enum class SignErrorKind : std::uint8_t {
  Malformed,    // `text`: the reader's diagnostic
  Unsupported,  // `text`: what is not supported
  WrongPassword,
  Cos,       // `cos`: the object layer's own error
  NotBuilt,  // `text`: an operation whose code is not written yet
  // The cryptographic layer.
  CryptoFailed,    // `text`: the operation, such as "HMAC"
  LibcryptoLacks,  // `text`: the digest or curve it lacks
  LibcryptoMissing,
  LegacyProviderMissing,
  NoRandomness,          // `text`: the system's reason
  TimestampUnreachable,  // `text`: the transport's reason
  KeyInStore,
  InvalidStoreSignature,  // `text`: the curve's name
  WindowsStoreClosed,     // `text`: the store's reason
  NoWindowsIdentity,      // `text`: the identity asked for
  WindowsDidNotSign,      // `text`: the store's reason
  WindowsKeyClosed,       // `text`: the store's reason
  // The visible signature's graphic.
  GraphicEmpty,
  GraphicNotANumber,
  GraphicTooLarge,
  GraphicTooManyPoints,  // `n`: its points
  GraphicNoOutline,
  GraphicImageTooLarge,  // `n` x `m`: its pixels
  GraphicPixels,
  // The document's protection.
  NewFieldForbidden,
  CertifyForbidden,
  FieldSigningForbidden,
  SecurityUnsaved,
  // The signing operation.
  NoCatalog,
  NoPage,  // `n`: the page's index from 0
  NoSignatureField,   // `text`: the field's name
  FieldSigned,        // `text`: the field's name
  FieldNotSignature,  // `text`: the field's name
  FieldNotIndirect,
  FieldNoWidget,
  TooLarge,
  ByteRangeMissing,
  SignatureObjectMissing,
  SignatureObjectUnterminated,
  ContentsMissing,
  DoesNotFit,
  PageTree,  // the document's pages cannot be listed
  CertificateNotValid,  // `n` and `m`: its first and last day, in seconds since 1970
  CertifiedNoChanges,
  SigningCancelled,
};

inline constexpr folium_feature::Templates<SignErrorKind, 45> kSignTemplates{{
    {SignErrorKind::Malformed, "malformed data: {detail}"},
    {SignErrorKind::Unsupported, "not supported: {detail}"},
    {SignErrorKind::WrongPassword, "the password is incorrect"},
    folium_feature::carried_row(SignErrorKind::Cos),
    folium_feature::not_built_row(SignErrorKind::NotBuilt),
    {SignErrorKind::CryptoFailed, "{operation} failed"},
    {SignErrorKind::LibcryptoLacks, "libcrypto has no {what}"},
    {SignErrorKind::LibcryptoMissing, "the system's libcrypto (libcrypto.so.3) could not be loaded"},
    {SignErrorKind::LegacyProviderMissing, "libcrypto's legacy provider (RC2) is not available"},
    {SignErrorKind::NoRandomness, "no randomness: {reason}"},
    {SignErrorKind::TimestampUnreachable, "the timestamp authority couldn't be reached: {reason}"},
    {SignErrorKind::KeyInStore, "a key held in a store can't be written to a file"},
    {SignErrorKind::InvalidStoreSignature,
     "the key store returned an invalid {curve} signature: signature error"},
    {SignErrorKind::WindowsStoreClosed,
     "the Windows Current User Personal store couldn't be opened: {reason}"},
    {SignErrorKind::NoWindowsIdentity, "no Windows certificate store identity {identity}"},
    {SignErrorKind::WindowsDidNotSign,
     "the Windows certificate store didn't sign (key use may have been cancelled): {reason}"},
    {SignErrorKind::WindowsKeyClosed,
     "the Windows certificate store key couldn't be opened for signing (is the smart card or "
     "token connected?): {reason}"},
    {SignErrorKind::GraphicEmpty, "the signature graphic is empty"},
    {SignErrorKind::GraphicNotANumber, "the signature graphic has a point that isn't a number"},
    {SignErrorKind::GraphicTooLarge, "the signature graphic is too large"},
    {SignErrorKind::GraphicTooManyPoints,
     "the signature graphic has {count} points; at most 300000"},
    {SignErrorKind::GraphicNoOutline, "the signature graphic has no outline that encloses anything"},
    {SignErrorKind::GraphicImageTooLarge,
     "the signature graphic image is {width} x {height} pixels; at most 8192 per side and 16 "
     "megapixels"},
    {SignErrorKind::GraphicPixels, "the signature graphic image's pixels don't match its size"},
    {SignErrorKind::NewFieldForbidden,
     "the document's security settings don't allow adding new signature fields; open it with the "
     "permissions password, or sign an existing signature field"},
    {SignErrorKind::CertifyForbidden,
     "the document's security settings don't allow certifying it; open it with the permissions "
     "password, or sign an existing signature field"},
    {SignErrorKind::FieldSigningForbidden,
     "the document's security settings don't allow filling in form fields or signing; open it "
     "with the permissions password to sign it"},
    {SignErrorKind::SecurityUnsaved, "save the document's new security settings before signing it"},
    {SignErrorKind::NoCatalog, "the document has no catalog"},
    {SignErrorKind::NoPage, "page {page} does not exist"},
    {SignErrorKind::NoSignatureField, "there is no signature field {field}"},
    {SignErrorKind::FieldSigned, "the field {field} is already signed"},
    {SignErrorKind::FieldNotSignature, "the value of the field {field} is not a signature"},
    {SignErrorKind::FieldNotIndirect, "the field is not an indirect object"},
    {SignErrorKind::FieldNoWidget, "the field has no widget"},
    {SignErrorKind::TooLarge, "the document is too large to sign"},
    {SignErrorKind::ByteRangeMissing, "ByteRange placeholder not found"},
    {SignErrorKind::SignatureObjectMissing, "signature object not found"},
    {SignErrorKind::SignatureObjectUnterminated, "unterminated signature object"},
    {SignErrorKind::ContentsMissing, "Contents placeholder not found"},
    {SignErrorKind::DoesNotFit, "the signature does not fit its placeholder"},
    {SignErrorKind::PageTree, "the document has no page tree"},
    {SignErrorKind::CertificateNotValid,
     "the certificate is valid from {start} to {end}, not on the signing date"},
    {SignErrorKind::CertifiedNoChanges,
     "this document is certified with no changes allowed; it can't be signed again"},
    {SignErrorKind::SigningCancelled, "the signing was cancelled"},
}};
static_assert(folium_feature::in_kind_order(kSignTemplates));

class SignError : public folium_feature::ErrorBase<SignError, SignErrorKind, kSignTemplates> {
 public:
  // The one text the kind's template quotes, if any: a diagnostic, a reason, a name.
  std::string text;
  // The numbers the kind's template quotes, if any.
  std::uint64_t n = 0;
  std::uint64_t m = 0;
  folium_cos::CosError cos;

  SignError() = default;
  // An object-layer failure met while signing keeps the object layer's error whole.
  SignError(folium_cos::CosError error)  // NOLINT(google-explicit-constructor)
      : ErrorBase(Kind::Cos), cos(std::move(error)) {}

  static SignError of(Kind k, std::string text = {}, std::uint64_t n = 0, std::uint64_t m = 0) {
    SignError e = ErrorBase::of(k);
    e.text = std::move(text);
    e.n = n;
    e.m = m;
    return e;
  }
  static SignError malformed(std::string detail) { return of(Kind::Malformed, std::move(detail)); }
  static SignError unsupported(std::string detail) {
    return of(Kind::Unsupported, std::move(detail));
  }
  static SignError wrong_password() { return of(Kind::WrongPassword); }
  static SignError not_built(std::string what) { return of(Kind::NotBuilt, std::move(what)); }

  // The named values of the kind's template; a wrapped object-layer error is said through
  // `translate` too. The sentence is `message()`, e.g. "malformed data: truncated DER".
  folium_feature::Args args(folium_feature::Translate translate) const;

  friend bool operator==(const SignError&, const SignError&) = default;
};

}  // namespace folium_sign
