#include "folium/crypt/security_handler.hpp"

#include <algorithm>
#include <cstring>
#include <vector>

#include "folium/crypt/aes_cbc.hpp"
#include "folium/crypt/key_derivation.hpp"
#include "folium/crypt/libcrypto.hpp"
#include "folium/crypt/rc4.hpp"
#include "src/utf8.hpp"

namespace folium_crypt {

namespace {

// The user password as /O holds it, with the padding string taken off its end. Only a
// full 32-byte value carries padding; a password of exactly 32 bytes has none.
Bytes strip_padding(Bytes padded_password) {
  if (padded_password.size() != 32) return padded_password;
  for (std::size_t i = 0; i < 32; ++i) {
    if (std::equal(padded_password.begin() + static_cast<std::ptrdiff_t>(i), padded_password.end(),
                   PASSWORD_PADDING)) {
      padded_password.resize(i);
      break;
    }
  }
  return padded_password;
}

// Algorithm 7: the user password that /O encrypts under the owner password's key of
// `key_bytes` bytes.
Bytes user_password_from_owner(const EncryptDict& dict, ByteView owner_password,
                               std::size_t key_bytes) {
  Bytes key = owner_rc4_key_of_size(dict.revision, key_bytes, owner_password);
  ByteView o = ByteView(dict.owner_value).first(std::min<std::size_t>(dict.owner_value.size(), 32));
  if (dict.revision == 2) return rc4::rc4(key, o);
  Bytes value(o.begin(), o.end());
  for (int round = 19; round >= 0; --round) {
    Bytes k = key;
    for (std::uint8_t& b : k) b ^= static_cast<std::uint8_t>(round);
    value = rc4::rc4(k, value);
  }
  return value;
}

bool has_unencodable_character(std::string_view password) {
  for (char32_t c : detail::decode_utf8(password))
    if (!pdfdoc_byte(c)) return true;
  return false;
}

struct Checked {
  std::int32_t permissions;
  std::optional<std::string> note;
};

// /Perms repeats the permission word encrypted under the file key, so it cannot be
// changed without the key while /P can be edited by anyone. When the two disagree only
// the permissions both grant are kept. Opening never fails over /Perms.
Checked check_perms(const EncryptDict& dict, ByteView file_key) {
  if (dict.perms.size() < 16)
    return {dict.permissions,
            "the encryption dictionary has no readable /Perms entry; the permissions in /P apply"};
  static const std::uint8_t ZERO_IV[16] = {};
  Bytes block = aes_cbc::aes_cbc_decrypt(file_key, aes_cbc::Iv(ZERO_IV),
                                         ByteView(dict.perms).first(16), false);
  if (block.size() != 16 || std::memcmp(block.data() + 9, "adb", 3) != 0)
    return {dict.permissions,
            "the /Perms entry of the encryption dictionary does not decrypt with the file key; the "
            "permissions in /P "
            "apply"};
  auto sealed = static_cast<std::int32_t>(
      static_cast<std::uint32_t>(block[0]) | static_cast<std::uint32_t>(block[1]) << 8 |
      static_cast<std::uint32_t>(block[2]) << 16 | static_cast<std::uint32_t>(block[3]) << 24);
  if (sealed == dict.permissions) return {dict.permissions, std::nullopt};
  return {dict.permissions & sealed,
          "the permissions in /P disagree with the encrypted /Perms entry; only the permissions "
          "both grant apply"};
}

}  // namespace

SecurityHandler::SecurityHandler(EncryptDict dict, Bytes file_key,
                                 std::optional<Bytes> user_password, bool restricted)
    : dict_(std::move(dict)),
      file_key_(std::move(file_key)),
      user_password_(std::move(user_password)),
      restricted_(restricted),
      permissions_(dict_.permissions) {}

std::expected<SecurityHandler, CryptError> SecurityHandler::open(
    EncryptDict dict, ByteView id, const std::optional<std::string>& password) {
  if (!dict.filter.empty() && dict.filter != "Standard")
    return std::unexpected(CryptError::unsupported("/Filter /" + detail::lossy_utf8(dict.filter)));
  if (dict.revision < 2 || dict.revision > 6)
    return std::unexpected(CryptError::unsupported("revision " + std::to_string(dict.revision)));
  // Every check below hashes or deciphers: without the library none can run, and no
  // password may then seem right or wrong.
  if (auto loaded = load_libcrypto(); !loaded) return std::unexpected(loaded.error());
  const std::string text = password.value_or(std::string());

  if (dict.revision >= 5) {
    Bytes pw = sasl_password(text);
    bool restricted = false;
    auto key = key_r6(dict, pw, true);
    if (!key) return std::unexpected(key.error());
    if (!*key) {
      restricted = true;
      key = key_r6(dict, pw, false);
      if (!key) return std::unexpected(key.error());
      if (!*key) return std::unexpected(CryptError::wrong_password());
    }
    Checked checked = check_perms(dict, **key);
    SecurityHandler handler(std::move(dict), std::move(**key), std::nullopt, restricted);
    handler.permissions_ = checked.permissions;
    if (checked.note) handler.repairs_.push_back(std::move(*checked.note));
    return handler;
  }

  std::vector<Bytes> candidates{legacy_password(text)};
  if (has_unencodable_character(text)) {
    ByteView raw = view_of(text);
    candidates.emplace_back(raw.begin(), raw.begin() + static_cast<std::ptrdiff_t>(
                                                           std::min<std::size_t>(raw.size(), 32)));
  }
  // Revisions 3 and 4 make keys of 40 to 128 bits in whole bytes. A /Length outside that
  // (a writer that counted in bytes, a typo) names no key the file could have been made
  // with. And writers disagree on where a key's length is stated (the dictionary's own
  // /Length, its crypt filter's, or, for revision 2, nowhere), so a stated length that
  // fits may still be the wrong one. The key length is then the one whose key passes the
  // password checks, tried in the order of the usual lengths: a wrong length only fails
  // the checks, it never passes them.
  const std::int64_t stated = dict.length;
  const std::size_t stated_bytes = key_length_r4(dict.revision, stated);
  const bool misfit = dict.revision >= 3 && (stated % 8 != 0 || stated < 40 || stated > 128);
  std::vector<std::size_t> sizes{stated_bytes};
  for (std::size_t bytes : {std::size_t{16}, std::size_t{5}})
    if (bytes != stated_bytes) sizes.push_back(bytes);
  for (std::size_t bytes = 6; bytes <= 15; ++bytes)
    if (bytes != stated_bytes) sizes.push_back(bytes);
  for (const std::size_t bytes : sizes) {
    EncryptDict trial = dict;
    const bool other = bytes != stated_bytes;
    if (misfit || other) trial.length = static_cast<std::int64_t>(bytes * 8);
    const auto made = [&](Bytes key, std::optional<Bytes> user, bool restricted) {
      SecurityHandler handler(std::move(trial), std::move(key), std::move(user), restricted);
      if (misfit)
        handler.repairs_.push_back("the encryption dictionary's /Length " + std::to_string(stated) +
                                   " does not suit revision " + std::to_string(dict.revision) +
                                   "; the key is " + std::to_string(handler.dict_.length) +
                                   " bits long");
      else if (other)
        handler.repairs_.push_back("the encryption dictionary's key length (" +
                                   std::to_string(stated_bytes * 8) +
                                   " bits) does not fit its password check; the key is " +
                                   std::to_string(bytes * 8) + " bits long");
      return handler;
    };
    for (const Bytes& candidate : candidates) {
      Bytes padded_user = user_password_from_owner(trial, candidate, bytes);
      if (auto key = user_key_r4(trial, id, padded_user, bytes))
        return made(std::move(*key), strip_padding(std::move(padded_user)), false);
      if (auto key = user_key_r4(trial, id, candidate, bytes))
        return made(std::move(*key), std::nullopt, true);
    }
  }
  return std::unexpected(CryptError::wrong_password());
}

std::expected<SecurityHandler, CryptError> SecurityHandler::authenticate_owner(
    ByteView id, const std::string& password) const {
  auto reopened = open(dict_, id, password);
  if (!reopened) return reopened;
  if (reopened->restricted() || reopened->file_key() != file_key_)
    return std::unexpected(CryptError::wrong_password());
  return reopened;
}

}  // namespace folium_crypt
