#pragma once
// Revocation data a document carries: OCSP responses and CRLs, read strictly and asked
// whether one certificate of one issuer was good or revoked at a given time. Nothing here
// fetches anything; the bytes come from the document's security store.

#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "folium/sign/der.hpp"
#include "folium/sign/error.hpp"
#include "folium/sign/keys.hpp"
#include "folium/sign/x509.hpp"

namespace folium_sign::revocation {

using keys::Bytes;

// The largest response or list read.
inline constexpr std::size_t kMaxInput = 2'097'152;

enum class Status : std::uint8_t { Good, Revoked, NoAnswer };
// The answer about one certificate; `revoked_at` only with Revoked.
struct RevocationStatus {
  Status status = Status::NoAnswer;
  der::Time revoked_at;
  friend bool operator==(const RevocationStatus&, const RevocationStatus&) = default;
};

struct CertId {
  keys::DigestAlg hash = keys::DigestAlg::Sha1;
  Bytes issuer_name_hash;
  Bytes issuer_key_hash;
  Bytes serial;  // one leading zero dropped from two or more bytes
};

struct SingleResponse {
  enum class CertStatus : std::uint8_t { Good, Revoked, Unknown };
  CertId cert_id;
  CertStatus status = CertStatus::Unknown;
  der::Time revocation_time;
  der::Time this_update;
  std::optional<der::Time> next_update;
};

struct ByName {
  Bytes name;  // the Name's whole encoding
};
struct ByKey {
  Bytes key_hash;
};
using ResponderId = std::variant<ByName, ByKey>;

// A successful basic OCSP response.
struct OcspResponse {
  ResponderId responder;
  std::optional<x509::Certificate> certificate;
  Bytes tbs;
  Bytes signature_algorithm;
  Bytes signature;
  std::vector<SingleResponse> responses;

  static std::expected<OcspResponse, SignError> parse(der::Bytes bytes);
  RevocationStatus check(const x509::Certificate& certificate, const x509::Certificate& issuer,
                         const der::Time& time) const;
};

struct CertificateList {
  Bytes tbs;
  Bytes signature_algorithm;
  Bytes signature;
  Bytes issuer;
  std::vector<std::pair<Bytes, der::Time>> revoked;
  der::Time this_update;
  std::optional<der::Time> next_update;

  static std::expected<CertificateList, SignError> parse(der::Bytes bytes);
  RevocationStatus check(const x509::Certificate& certificate, const x509::Certificate& issuer,
                         const der::Time& time) const;
};

// Whether `signature` over `signed_bytes` holds under the certificate's key, the algorithm
// named by `algorithm` (a whole AlgorithmIdentifier); false for every failure.
bool verify_signature(der::Bytes signed_bytes, der::Bytes algorithm, der::Bytes signature,
                      const x509::Certificate& signer);
// The malformed-data error "revocation: {message}".
SignError bad(std::string_view message);

}  // namespace folium_sign::revocation
