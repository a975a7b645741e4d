#include <unicode/usprep.h>
#include <unicode/ustring.h>

#include <memory>
#include <string>

#include "folium/crypt/password.hpp"

namespace folium_crypt {

namespace {

// Only this many bytes of an AES-256 password take part in the hash.
constexpr std::size_t MAX_AES256_PASSWORD = 127;

struct PrepClose {
  void operator()(UStringPrepProfile* p) const { usprep_close(p); }
};

// SASLprep of UTF-8 text, or nothing when the text is not valid UTF-8 or the profile
// rejects it (prohibited output, broken bidi rules).
std::optional<std::string> saslprep(std::string_view text) {
  UErrorCode status = U_ZERO_ERROR;
  int32_t len16 = 0;
  u_strFromUTF8(nullptr, 0, &len16, text.data(), static_cast<int32_t>(text.size()), &status);
  if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return std::nullopt;
  std::u16string in(static_cast<std::size_t>(len16), u'\0');
  status = U_ZERO_ERROR;
  u_strFromUTF8(in.data(), len16, nullptr, text.data(), static_cast<int32_t>(text.size()), &status);
  if (U_FAILURE(status)) return std::nullopt;

  // AES-256 passwords are prepared with the SASLprep profile (RFC 4013) of stringprep;
  // ICU ships exactly that profile, so its mapping, NFKC, prohibited-output and bidi
  // tables are not ours to maintain. Unassigned code points are allowed: stringprep's
  // tables stop at Unicode 3.2, and refusing every newer character would turn such
  // passwords into raw bytes where other readers normalise the rest of the text.
  std::unique_ptr<UStringPrepProfile, PrepClose> profile(
      usprep_openByType(USPREP_RFC4013_SASLPREP, &status));
  if (U_FAILURE(status) || !profile) return std::nullopt;

  // Mapping can grow the text (NFKC), so size the output by asking first.
  std::u16string out(in.size() * 4 + 16, u'\0');
  int32_t n =
      usprep_prepare(profile.get(), in.data(), static_cast<int32_t>(in.size()), out.data(),
                     static_cast<int32_t>(out.size()), USPREP_ALLOW_UNASSIGNED, nullptr, &status);
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    out.assign(static_cast<std::size_t>(n), u'\0');
    status = U_ZERO_ERROR;
    n = usprep_prepare(profile.get(), in.data(), static_cast<int32_t>(in.size()), out.data(),
                       static_cast<int32_t>(out.size()), USPREP_ALLOW_UNASSIGNED, nullptr, &status);
  }
  if (U_FAILURE(status)) return std::nullopt;

  int32_t len8 = 0;
  status = U_ZERO_ERROR;
  u_strToUTF8(nullptr, 0, &len8, out.data(), n, &status);
  if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return std::nullopt;
  std::string utf8(static_cast<std::size_t>(len8), '\0');
  status = U_ZERO_ERROR;
  u_strToUTF8(utf8.data(), len8, nullptr, out.data(), n, &status);
  if (U_FAILURE(status)) return std::nullopt;
  return utf8;
}

}  // namespace

Bytes sasl_password(std::string_view password) {
  // Passwords are typed text; past this size the text is no password anyone typed,
  // and it is hashed as raw bytes rather than handed to ICU's 32-bit lengths.
  constexpr std::size_t MAX_PREPARED_INPUT = std::size_t{1} << 20;
  std::optional<std::string> prepared;
  if (password.size() <= MAX_PREPARED_INPUT) prepared = saslprep(password);
  std::string_view chosen = prepared ? std::string_view(*prepared) : password;
  chosen = chosen.substr(0, MAX_AES256_PASSWORD);
  return Bytes(chosen.begin(), chosen.end());
}

}  // namespace folium_crypt
