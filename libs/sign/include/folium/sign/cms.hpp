#pragma once
// CMS SignedData: the detached signatures a PDF signature's Contents carries, built with
// their three signed attributes and a time-stamp token added afterwards, and read back
// leniently (BER, segmented content) to check the signer's signature value.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "folium/sign/der.hpp"
#include "folium/sign/error.hpp"
#include "folium/sign/keys.hpp"
#include "folium/sign/x509.hpp"

namespace folium_sign::cms {

using keys::Bytes;
using keys::DigestAlg;
using keys::View;

// ---- Building ----

// A ContentInfo of a detached signature over `document_digest` (made with `digest`, SHA-256
// or SHA-384), carrying the signer's certificate and then the chain without the signer's own.
std::expected<Bytes, SignError> build(const keys::PrivateKey& key,
                                      const x509::Certificate& certificate,
                                      std::span<const x509::Certificate> chain, DigestAlg digest,
                                      View document_digest);
// Attribute SEQUENCE { OID, SET { value } }.
der::Encoded attribute(std::string_view oid, der::Bytes value);
// `cms` (as `build` made it) with `token` as the signer's signature time-stamp.
std::expected<Bytes, SignError> attach_timestamp_token(der::Bytes cms, der::Bytes token);

// ---- Reading ----

struct IssuerAndSerial {
  Bytes issuer;  // the whole Name encoding
  Bytes serial;  // the INTEGER's contents as encoded
  friend bool operator==(const IssuerAndSerial&, const IssuerAndSerial&) = default;
};
struct SubjectKeyIdentifier {
  Bytes id;
  friend bool operator==(const SubjectKeyIdentifier&, const SubjectKeyIdentifier&) = default;
};
using SignerId = std::variant<IssuerAndSerial, SubjectKeyIdentifier>;

struct SignerInfo {
  SignerId sid;
  DigestAlg digest = DigestAlg::Sha256;
  keys::SignatureAlgorithm signature_algorithm;
  Bytes signature;
  std::optional<Bytes> signed_attributes;  // the SET as signed (tag 0x31)
  std::optional<Bytes> message_digest;
  std::optional<std::string> content_type;
  std::optional<der::Time> signing_time;
  bool has_signing_certificate = false;
  std::optional<Bytes> timestamp_token;  // the whole token encoding
  bool has_timestamp_attribute = false;
};

struct SignedData {
  SignerInfo signer;  // the first of signerInfos
  std::vector<x509::Certificate> certificates;
  keys::Notes notes;
  std::optional<Bytes> content;  // absent for a detached signature

  static std::expected<SignedData, SignError> parse(der::Bytes bytes);
  // The carried certificate the signer identifier names, or null.
  const x509::Certificate* signer_certificate() const;
  // Whether the signer's signature holds under `key`; `content_digest` stands for the
  // signed content when there are no signed attributes (empty when the caller has none).
  keys::Verdict verify_signature_noting(const keys::PublicKey& key, View content_digest,
                                        keys::Notes& notes) const;
  keys::Verdict verify_signature(const keys::PublicKey& key, View content_digest) const;
};

// One SignerInfo element, read under the BER permission it carries.
std::expected<SignerInfo, SignError> parse_signer(const der::Tlv& element);

// The notes a verification adds, word for word.
inline constexpr std::string_view kBerNote =
    "The signature is BER-encoded (indefinite lengths) rather than DER; it was read leniently.";
inline constexpr std::string_view kSegmentedNote =
    "The signed content is a constructed (segmented) OCTET STRING, as BER allows; it was read "
    "anyway.";
inline constexpr std::string_view kSha1Note =
    "This signature uses SHA-1, a weak hash algorithm: collisions in it have been demonstrated. "
    "It still validates because many documents signed years ago use it, but it should not be "
    "relied on.";
inline constexpr std::string_view kRipemdNote =
    "This signature uses RIPEMD-160, a legacy 160-bit hash algorithm that is no longer "
    "recommended for signatures. It still validates, but it should not be relied on.";
inline constexpr std::string_view kDifferentHashesNote =
    "The signature algorithm and the SignerInfo's digest algorithm name different hashes; the "
    "signature was made with the SignerInfo's.";

}  // namespace folium_sign::cms
