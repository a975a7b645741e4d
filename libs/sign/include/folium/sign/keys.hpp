#pragma once
// The algorithms the signing library speaks: the digests, the signature schemes and the
// signature AlgorithmIdentifiers that name them.

#include <cstdint>
#include <expected>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "folium/sign/der.hpp"
#include "folium/sign/error.hpp"

namespace folium_sign::keys {

enum class DigestAlg : std::uint8_t {
  Sha1,
  Sha224,
  Sha256,
  Sha384,
  Sha512,
  Sha512_224,
  Sha512_256,
  Sha3_224,
  Sha3_256,
  Sha3_384,
  Sha3_512,
  Ripemd160,
};

inline constexpr DigestAlg kDigests[] = {
    DigestAlg::Sha1,       DigestAlg::Sha224,     DigestAlg::Sha256,   DigestAlg::Sha384,
    DigestAlg::Sha512,     DigestAlg::Sha512_224, DigestAlg::Sha512_256, DigestAlg::Sha3_224,
    DigestAlg::Sha3_256,   DigestAlg::Sha3_384,   DigestAlg::Sha3_512, DigestAlg::Ripemd160,
};

// e.g. "SHA-512/224".
std::string_view name(DigestAlg alg);
// The output length in bytes.
std::size_t digest_length(DigestAlg alg);
// The dotted object identifier.
std::string_view digest_oid(DigestAlg alg);
// The digest algorithm of exactly this identifier.
std::optional<DigestAlg> digest_from_oid(std::string_view dotted);
// The digest of the parts one after another, in one pass without joining them. The only
// failure is a system without libcrypto.
std::expected<std::vector<std::uint8_t>, SignError> digest(
    DigestAlg alg, std::span<const std::span<const std::uint8_t>> parts);
std::expected<std::vector<std::uint8_t>, SignError> digest(
    DigestAlg alg, std::initializer_list<std::span<const std::uint8_t>> parts);

// A signature scheme. `salt_length` and `mgf1_digest` belong to RSASSA-PSS; an absent salt
// length lets verification accept any.
struct Scheme {
  enum class Kind : std::uint8_t { RsaPkcs1, RsaPss, Ecdsa, Ed25519 };
  Kind kind = Kind::RsaPkcs1;
  std::optional<std::uint64_t> salt_length;
  DigestAlg mgf1_digest = DigestAlg::Sha1;

  static Scheme rsa_pkcs1() { return {}; }
  static Scheme rsa_pss(std::optional<std::uint64_t> salt, DigestAlg mgf1) {
    return {Kind::RsaPss, salt, mgf1};
  }
  static Scheme ecdsa() { return {Kind::Ecdsa, std::nullopt, DigestAlg::Sha1}; }
  static Scheme ed25519() { return {Kind::Ed25519, std::nullopt, DigestAlg::Sha1}; }

  friend bool operator==(const Scheme&, const Scheme&) = default;
};

// A scheme with the digest its identifier names, absent for identifiers that name none.
using SignatureAlgorithm = std::pair<Scheme, std::optional<DigestAlg>>;

// A signature AlgorithmIdentifier read.
std::expected<SignatureAlgorithm, SignError> signature_algorithm(const der::Tlv& identifier);
// The parameters of an RSASSA-PSS identifier, absent when it has none.
std::expected<SignatureAlgorithm, SignError> pss_params(const std::optional<der::Tlv>& params);

using Bytes = std::vector<std::uint8_t>;
using View = std::span<const std::uint8_t>;
// Fixed English sentences a lenient reading leaves for the caller to show.
using Notes = std::vector<std::string_view>;

// The answer of a verification: whether the signature holds, or why the key cannot be used.
using Verdict = std::expected<bool, SignError>;

// The public key of a certificate.
struct PublicKey {
  struct Rsa {
    Bytes n;  // unsigned big-endian, without the INTEGER's sign byte
    Bytes e;
    friend bool operator==(const Rsa&, const Rsa&) = default;
  };
  // A SEC 1 point of one of the six curves, kept as read.
  template <int Curve>
  struct Ec {
    Bytes point;
    friend bool operator==(const Ec&, const Ec&) = default;
  };
  using P256 = Ec<0>;
  using P384 = Ec<1>;
  using P521 = Ec<2>;
  using BrainpoolP256r1 = Ec<3>;
  using BrainpoolP384r1 = Ec<4>;
  using BrainpoolP512r1 = Ec<5>;
  struct Ed25519 {
    Bytes key;
    friend bool operator==(const Ed25519&, const Ed25519&) = default;
  };
  struct Unsupported {
    std::string description;  // "public key algorithm ..." or "elliptic curve ..."
    Bytes spki_der;           // the SubjectPublicKeyInfo exactly as received
    friend bool operator==(const Unsupported&, const Unsupported&) = default;
  };

  std::variant<Rsa, P256, P384, P521, BrainpoolP256r1, BrainpoolP384r1, BrainpoolP512r1, Ed25519,
               Unsupported>
      value;

  // An algorithm or curve the program does not know is no error: it gives Unsupported.
  static std::expected<PublicKey, SignError> from_spki(const der::Tlv& spki);
  Bytes spki() const;
  // The data of the subjectPublicKey BIT STRING.
  Bytes key_bits() const;
  // e.g. "RSA 2048-bit", "ECDSA P-256".
  std::string describe() const;

  // Whether `signature` signs `digest`, made with `digest_alg`; every scheme but Ed25519.
  Verdict verify_noting(const Scheme& scheme, DigestAlg digest_alg, View digest, View signature,
                        Notes& notes) const;
  // Whether `signature` signs the whole message, for Ed25519.
  Verdict verify_message(const Scheme& scheme, View message, View signature) const;
  // The raw signature a key store returned, as it goes into CMS.
  std::expected<Bytes, SignError> store_signature_der(View raw) const;

  friend bool operator==(const PublicKey&, const PublicKey&) = default;
};

// An ECDSA signature value, DER or raw, as r then s of `size` bytes each; absent when it
// cannot be read.
std::optional<Bytes> ecdsa_rs(View signature, std::size_t size, Notes& notes);

// Overwrites bytes that held a secret.
void wipe(std::span<std::uint8_t> bytes);

// Bytes of a secret, overwritten with zeros before their memory is given back.
class SecretBytes : public std::vector<std::uint8_t> {
 public:
  using std::vector<std::uint8_t>::vector;
  SecretBytes() = default;
  explicit SecretBytes(std::vector<std::uint8_t> bytes)
      : std::vector<std::uint8_t>(std::move(bytes)) {}
  SecretBytes(const SecretBytes&) = default;
  SecretBytes(SecretBytes&&) noexcept = default;
  SecretBytes& operator=(const SecretBytes& other) {
    if (this != &other) {
      wipe(*this);
      std::vector<std::uint8_t>::operator=(other);
    }
    return *this;
  }
  SecretBytes& operator=(SecretBytes&& other) noexcept {
    if (this != &other) {
      wipe(*this);
      std::vector<std::uint8_t>::operator=(std::move(other));
    }
    return *this;
  }
  ~SecretBytes() { wipe(*this); }
};

// A private key held outside the program (a key store's), which signs on request.
class ExternalKey {
 public:
  virtual ~ExternalKey() = default;
  // The signature as a CMS SignerInfo carries it: PKCS #1 v1.5 for RSA, DER for ECDSA.
  virtual std::expected<Bytes, SignError> sign(DigestAlg digest, View message) const = 0;
};

}  // namespace folium_sign::keys

struct evp_pkey_st;

namespace folium_sign::keys {

// The private half of a digital ID: the one place where the library makes signatures.
struct PrivateKey {
  struct Rsa {
    std::shared_ptr<evp_pkey_st> pair;  // libcrypto's key, shared by copies
  };
  struct P256 {
    SecretBytes scalar;  // 32 bytes
  };
  struct P384 {
    SecretBytes scalar;  // 48 bytes
  };
  struct External {
    std::shared_ptr<const ExternalKey> key;
  };
  using Inner = std::variant<Rsa, P256, P384, External>;

  Inner inner;
  PublicKey public_key;
  SecretBytes pkcs8;  // the PrivateKeyInfo it was made from, as given; empty for an external key

  static std::expected<PrivateKey, SignError> from_pkcs8(View der);
  // 2048, 3072 or 4096 bits.
  static std::expected<PrivateKey, SignError> generate_rsa(std::uint64_t bits);
  static std::expected<PrivateKey, SignError> generate_p256();
  static PrivateKey external(std::shared_ptr<const ExternalKey> key, PublicKey public_key);

  // A signature of the message (not of a digest: the key digests it) as CMS carries it.
  // ECDSA nonces are deterministic, so the same input always gives the same signature.
  std::expected<Bytes, SignError> sign(DigestAlg digest, View message) const;
  // The AlgorithmIdentifier of the signatures `sign` makes with this digest.
  Bytes signature_algorithm(DigestAlg digest) const;
};

}  // namespace folium_sign::keys

namespace folium_sign::rsa_pad {

using keys::Bytes;
using keys::Notes;
using keys::View;

// s^e mod n as exactly as many bytes as n has; absent when the signature cannot be a valid
// one; an error for a key that fails its checks.
std::expected<std::optional<Bytes>, SignError> encoded_message(View n, View e, View signature,
                                                               Notes& notes);
Bytes digest_info(keys::DigestAlg alg, View digest, bool with_null);
std::expected<Bytes, SignError> mgf1(keys::DigestAlg alg, View seed, std::size_t length);
// EMSA-PSS-VERIFY of RFC 8017 over the encoded message of the signature.
keys::Verdict pss_verify(View n, View e, const keys::Scheme& scheme, keys::DigestAlg alg,
                         View digest, View signature, Notes& notes);
// EMSA-PKCS1-v1_5 by encoding and comparing, with or without the DigestInfo's NULL.
keys::Verdict pkcs1_verify(View n, View e, keys::DigestAlg alg, View digest, View signature,
                           Notes& notes);

}  // namespace folium_sign::rsa_pad
