#pragma once
// The standard security handler of one document: opened from its encryption dictionary,
// the first /ID string and a password, then used read-only (shared by reference count)
// to derive per-object keys and to decrypt and encrypt strings and streams.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "folium/crypt/bytes.hpp"
#include "folium/crypt/crypt_error.hpp"
#include "folium/crypt/encrypt_dict.hpp"
#include "folium/crypt/key_derivation.hpp"
#include "folium/crypt/password.hpp"

namespace folium_crypt {

// What a crypt method is chosen for: strings, ordinary streams, embedded-file streams,
// or a stream with its own /Crypt filter (`name` is that filter's /Name).
struct CryptTarget {
  enum class Kind { String, Stream, EmbeddedFile, Named };
  Kind kind = Kind::String;
  std::string name;

  static CryptTarget string() { return {Kind::String, {}}; }
  static CryptTarget stream() { return {Kind::Stream, {}}; }
  static CryptTarget embedded_file() { return {Kind::EmbeddedFile, {}}; }
  static CryptTarget named(std::string n) { return {Kind::Named, std::move(n)}; }
};

class SecurityHandler {
 public:
  // Authenticates `password` (UTF-8; absent means empty) against `dict` with `id`, the
  // first element of the document's /ID. The owner check runs first, so a password that
  // passes it gives an unrestricted handler; one that passes only the user check gives a
  // restricted one. Errors: WrongPassword; Unsupported for another /Filter or a revision
  // outside 2..6; Malformed for revision 5/6 values of the wrong size.
  static std::expected<SecurityHandler, CryptError> open(
      EncryptDict dict, ByteView id, const std::optional<std::string>& password);

  // A handler made directly from its parts, for new encryption.
  SecurityHandler(EncryptDict dict, Bytes file_key, std::optional<Bytes> user_password,
                  bool restricted);
  // A restricted handler without the file key, for a document whose strings and streams are
  // not encrypted (see `leaves_content_unencrypted`) opened without its password: it reads
  // and writes every string and stream as stored, so embedded files stay encrypted.
  static SecurityHandler without_key(EncryptDict dict);

  // Re-opens this handler's dictionary with `password` and accepts only an owner
  // authentication that yields the same file key; anything else is WrongPassword.
  std::expected<SecurityHandler, CryptError> authenticate_owner(ByteView id,
                                                                const std::string& password) const;

  const EncryptDict& encrypt_dict() const { return dict_; }
  // 5 to 16 bytes for revisions 2 to 4, 32 bytes for 5 and 6.
  const Bytes& file_key() const { return file_key_; }
  // The user password read back from /O when an RC4/AES-128 file was opened with its
  // owner password (padding removed), or set for new encryption; absent otherwise.
  const std::optional<Bytes>& user_password() const { return user_password_; }
  std::optional<Bytes> recovered_user_password() const { return user_password_; }
  // True when the password passed only the user check: the permissions then apply.
  bool restricted() const { return restricted_; }
  // False for a handler made by `without_key`: what is encrypted cannot be read.
  bool has_key() const { return !keyless_; }
  // The permission word in force. It is /P, except for AES-256 files whose /Perms
  // (which the file key authenticates) disagrees with /P: then only the permissions
  // both grant, so an edited /P cannot widen what the file's author allowed.
  std::int32_t permissions() const { return permissions_; }
  // Lower-case sentences describing defects found while opening, for the document's
  // repair notes (empty for a sound dictionary).
  const std::vector<std::string>& repairs() const { return repairs_; }

  // The key for one object (the file key itself for AES-256).
  static Bytes object_key(ByteView file_key, Method method, std::uint32_t number,
                          std::uint16_t generation);
  // The crypt method that applies to `target` under this dictionary.
  Method method(const CryptTarget& target) const;
  // Encrypts or decrypts one string or stream body of object (number, generation).
  // Never fails: AES data shorter than one block decrypts to nothing, bad padding is kept.
  static Bytes apply(ByteView file_key, Method method, std::uint32_t number,
                     std::uint16_t generation, ByteView data, bool encrypt);

  Bytes decrypt_string(std::uint32_t number, std::uint16_t generation, ByteView data) const;
  Bytes encrypt_string(std::uint32_t number, std::uint16_t generation, ByteView data) const;
  Bytes decrypt_stream(const CryptTarget& target, std::uint32_t number, std::uint16_t generation,
                       ByteView data) const;
  Bytes encrypt_stream(const CryptTarget& target, std::uint32_t number, std::uint16_t generation,
                       ByteView data) const;

 private:
  EncryptDict dict_;
  Bytes file_key_;
  std::optional<Bytes> user_password_;
  bool restricted_ = false;
  bool keyless_ = false;
  std::int32_t permissions_ = -1;
  std::vector<std::string> repairs_;
};

// True when the crypt filters in force leave strings and ordinary streams unencrypted
// (/StmF and /StrF resolve to the identity method), as in files that encrypt only their
// embedded files (/EFF): the document itself is readable without any key.
bool leaves_content_unencrypted(const EncryptDict& dict);

}  // namespace folium_crypt
