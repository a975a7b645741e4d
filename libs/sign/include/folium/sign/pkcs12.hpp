#pragma once
// Digital-ID files: PKCS #12 opened with the user's password (DER, BER, PEM armour or bare
// Base64) into a signing identity, and new identities written; with the password-based
// primitives both directions share.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "folium/sign/der.hpp"
#include "folium/sign/error.hpp"
#include "folium/sign/keys.hpp"
#include "folium/sign/x509.hpp"

namespace folium_sign::pkcs12 {

using keys::Bytes;
using keys::DigestAlg;
using keys::SecretBytes;
using keys::View;

// A signing identity, whichever source it came from.
struct DigitalId {
  keys::PrivateKey key;
  x509::Certificate certificate;
  std::vector<x509::Certificate> chain;  // further certificates to send, in their source's order
  std::optional<std::string> name;
};

// One usable safe bag, in file order.
struct Bag {
  enum class Kind : std::uint8_t { Key, Cert };
  Kind kind = Kind::Key;
  SecretBytes data;  // a decrypted PrivateKeyInfo, or a certificate's DER
  std::optional<Bytes> local_key_id;
  std::optional<std::string> friendly_name;
};

// The block ciphers of digital-ID files, all CBC with PKCS #7 padding.
enum class Cipher : std::uint8_t { Aes128Cbc, Aes192Cbc, Aes256Cbc, TripleDesCbc, Rc2Cbc };

// Iteration counts above this are refused before any derivation: a hostile file would
// otherwise hold the caller for hours.
inline constexpr std::uint64_t kMaxIterations = 10'000'000;

std::expected<DigitalId, SignError> open(View file, std::string_view password);
// Appends each usable bag of one SafeContents, decrypting shrouded keys. Without a MAC
// (`password_checked` false) nothing tests the password before decryption, and a wrong one
// still passes the padding check about once in 256 tries: a key whose plaintext is not DER
// is then the incorrect-password error rather than a damaged file.
std::expected<void, SignError> bags(View safe_contents, std::string_view password,
                                    std::vector<Bag>& out, bool password_checked = true);
std::expected<SecretBytes, SignError> pbe_decrypt(const der::Tlv& algorithm,
                                                  std::string_view password, View ciphertext);
// The plaintext without its padding; any fault of key, IV, length or padding is the
// incorrect-password error, which is how a wrong password shows without a MAC.
std::expected<SecretBytes, SignError> decrypt(Cipher cipher, unsigned rc2_bits, View key, View iv,
                                              View data);
// RFC 7292 appendix B.2; `purpose` 1 key, 2 IV, 3 MAC key.
std::expected<SecretBytes, SignError> pkcs12_kdf(DigestAlg digest, View password, View salt,
                                                 std::uint8_t purpose, std::uint32_t iterations,
                                                 std::size_t length);
std::expected<Bytes, SignError> hmac(DigestAlg digest, View key, View data);
std::expected<SecretBytes, SignError> pbkdf2(DigestAlg prf, View password, View salt,
                                             std::uint32_t iterations, std::size_t length);
// Standard Base64 with ASCII whitespace anywhere ignored.
std::expected<Bytes, SignError> decode_base64(std::string_view text);
// The password as UTF-16 big-endian code units and two zero bytes.
SecretBytes bmp(std::string_view password);

// A file of the identity: certificates and key under PBES2 (PBKDF2-HMAC-SHA256, 2048
// iterations, AES-256-CBC) and an HMAC-SHA256 MAC of 2048 iterations, fresh salts each time.
std::expected<Bytes, SignError> write(const DigitalId& id, std::string_view password);
// 16 bytes of the system's randomness.
std::expected<Bytes, SignError> random();

}  // namespace folium_sign::pkcs12
