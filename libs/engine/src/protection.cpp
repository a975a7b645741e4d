/*
 * Turns the protection settings chosen for a PDF into labels, an algorithm and permission bits,
 * and sums up the protection that a document's store carries. The settings are checked by
 * `validate`, which takes the algorithm from the compatibility level and compares the passwords in
 * the form that algorithm uses. In the other direction, `security_summary` reads the store's
 * handler, or the pending one after a security change, and names its encryption through
 * `method_of`. Nothing here encrypts or changes a document.
 */
#include "folium/engine/protection.hpp"

#include <memory>

#include "folium/cos/document.hpp"
#include "folium/crypt/encrypt_dict.hpp"
#include "folium/crypt/security_handler.hpp"

namespace folium_engine {

std::string_view label(Printing printing) {
  switch (printing) {
    case Printing::NoPrinting:
      return "None";
    case Printing::LowResolution:
      return "Low Resolution (150 dpi)";
    case Printing::HighResolution:
      return "High Resolution";
  }
  // Reached only by a value outside the enumeration; leaving out a default lets compilers warn
  // when a new enumerator has no label.
  return {};
}

std::string_view label(Compatibility compatibility) {
  switch (compatibility) {
    case Compatibility::Rc4Bits40:
      return "Acrobat 3.0 and later (40-bit RC4)";
    case Compatibility::Rc4Bits128:
      return "Acrobat 5.0 and later (128-bit RC4)";
    case Compatibility::AesBits128:
      return "Acrobat 7.0 and later (128-bit AES)";
    case Compatibility::AesBits256:
      return "Acrobat X and later (256-bit AES)";
  }
  return {};
}

std::string_view label(Changes changes) {
  switch (changes) {
    case Changes::NoChanges:
      return "None";
    case Changes::PageAssembly:
      return "Inserting, deleting, and rotating pages";
    case Changes::FormFilling:
      return "Filling in form fields and signing existing signature fields";
    case Changes::CommentingAndFilling:
      return "Commenting, filling in form fields, and signing existing signature fields";
    case Changes::AnyExceptExtraction:
      return "Any except extracting pages";
  }
  return {};
}

folium_crypt::Algorithm algorithm(Compatibility compatibility) {
  switch (compatibility) {
    case Compatibility::Rc4Bits40:
      return folium_crypt::Algorithm::Rc4_40;
    case Compatibility::Rc4Bits128:
      return folium_crypt::Algorithm::Rc4_128;
    case Compatibility::AesBits128:
      return folium_crypt::Algorithm::Aes128;
    case Compatibility::AesBits256:
      return folium_crypt::Algorithm::Aes256;
  }
  // An unknown level gets the strongest algorithm rather than a weak one.
  return folium_crypt::Algorithm::Aes256;
}

namespace {

std::unexpected<EditError> refuse(ReasonKind kind) {
  return std::unexpected(EditError(EditError::Message{Reason::of(kind)}));
}

// Accepts the printable range 32 to 126. Reading the characters as unsigned puts UTF-8 bytes above
// 126 instead of below zero.
bool plain_ascii(const std::string& password) {
  for (unsigned char c : password)
    if (c < 32 || c > 126) return false;
  return true;
}

}  // namespace

// Compares the passwords first as typed and then as the chosen algorithm sees them. The order
// decides which reason is reported: two empty passwords are refused as the same, not as empty.
std::expected<void, EditError> Protection::validate() const {
  const auto& open = open_password;
  const auto& perms = permissions_password;
  if (!open && !perms)
    return refuse(ReasonKind::NoPassword);
  if (open && perms && *open == *perms)
    return refuse(ReasonKind::PasswordsSame);
  // An absent password is allowed if the other one is set; one that is present but empty is not.
  if ((open && open->empty()) || (perms && perms->empty()))
    return refuse(ReasonKind::PasswordEmpty);
  if (compatibility != Compatibility::AesBits256) {
    // Below AES-256 the password is written in a single-byte encoding that readers
    // disagree about outside plain ASCII: refuse rather than make a file no one opens.
    if ((open && !plain_ascii(*open)) || (perms && !plain_ascii(*perms)))
      return refuse(ReasonKind::AsciiPasswordsOnly);
  }
  const auto alg = algorithm(compatibility);
  // A password that reduces to the same form as the empty one would let the document open without
  // asking.
  const auto empty = folium_crypt::effective_password(alg, "");
  std::optional<folium_crypt::Bytes> open_form;
  std::optional<folium_crypt::Bytes> perms_form;
  if (open) open_form = folium_crypt::effective_password(alg, *open);
  if (perms) perms_form = folium_crypt::effective_password(alg, *perms);
  if ((open_form && *open_form == empty) || (perms_form && *perms_form == empty))
    return refuse(ReasonKind::PasswordIgnored);
  // Different text can still be one password to readers: the PDF standard's older handlers use
  // only the first 32 bytes, so two passwords that differ at the 33rd are equal to them.
  if (open_form && perms_form && *open_form == *perms_form)
    return refuse(ReasonKind::PasswordsSameToReaders);
  return {};
}

// Builds the permission flags of the PDF standard from the settings. Low resolution printing, form
// filling and copying give 4 + 256 + 16 + 512 = 788.
std::uint32_t Protection::permission_bits() const {
  // Restrictions hang on the permissions password, so without one everything is allowed.
  if (!permissions_password) return 0xFFFFFFFFu;
  std::uint32_t p = 0;
  switch (printing) {
    case Printing::NoPrinting:
      break;
    case Printing::LowResolution:
      p |= 4;
      break;
    case Printing::HighResolution:
      // The high quality bit only refines the printing bit, so both are set.
      p |= 4 | 2048;
      break;
  }
  switch (changes) {
    case Changes::NoChanges:
      break;
    case Changes::PageAssembly:
      p |= 1024;
      break;
    case Changes::FormFilling:
      p |= 256;
      break;
    case Changes::CommentingAndFilling:
      p |= 256 | 32;
      break;
    case Changes::AnyExceptExtraction:
      // The assembly bit 1024 is not needed here, since it matters only where the general modify
      // bit 8 is clear.
      p |= 256 | 32 | 8;
      break;
  }
  if (copy) p |= 16 | 512;
  // Copying already includes this bit, so the setting makes a difference only when copying is off.
  if (accessibility) p |= 512;
  return p;
}

namespace {

std::string method_of(const folium_crypt::EncryptDict& dict) {
  const bool rc4_versions = dict.version == 1 || dict.version == 2 || dict.version == 3;
  // These versions have no crypt filters, so the key length alone names the method.
  if (rc4_versions) return dict.length <= 40 ? "RC4, 40-bit" : "RC4, 128-bit";
  for (const auto& [name, method] : dict.crypt_filters) {
    // Only the filter used for streams counts. If it is Identity or not listed, the page content
    // is not encrypted, which leaves attachments.
    if (name != dict.stream_filter) continue;
    switch (method) {
      case folium_crypt::Method::Identity:
        return "Attachments only";
      case folium_crypt::Method::Rc4:
        return "RC4, 128-bit";
      case folium_crypt::Method::AesV2:
        return "AES, 128-bit";
      case folium_crypt::Method::AesV3:
        return "AES, 256-bit";
    }
  }
  return "Attachments only";
}

}  // namespace

std::optional<SecuritySummary> security_summary(const folium_cos::document::Document& store) {
  // After a security change the writers use `new_security`; when that is empty the
  // change removes the protection, so there is nothing left to describe.
  const bool changed = store.security_changed;
  const auto& handler = changed ? store.new_security : store.security;
  if (!handler) return std::nullopt;
  SecuritySummary s;
  s.method = method_of(handler->encrypt_dict());
  s.permissions = static_cast<std::uint32_t>(handler->permissions());
  s.pending = changed;
  // While a change is pending, both access flags stay false whatever the new handler holds.
  s.full_access = !s.pending && !handler->restricted();
  s.unlocked = s.full_access;
  return s;
}

}  // namespace folium_engine
