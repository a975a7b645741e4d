#pragma once
// The RFC 3161 time-stamp protocol: requests for a digest, the authority's responses and
// the tokens they carry, whose signature is checked on reading. Nothing here reaches the
// network; the caller's transport carries the bytes.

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

namespace folium_sign::timestamp {

using keys::Bytes;
using keys::DigestAlg;

// The largest response and token read.
inline constexpr std::size_t kMaxResponse = 4'194'304;
inline constexpr std::size_t kMaxToken = 2'097'152;

struct TimestampQuery {
  DigestAlg digest_alg = DigestAlg::Sha256;
  Bytes imprint;
  std::optional<std::string> policy;  // dotted object identifier
  std::optional<std::uint64_t> nonce;
  bool cert_req = true;

  // No policy, no nonce, the certificate asked for.
  static std::expected<TimestampQuery, SignError> make(DigestAlg digest_alg, Bytes imprint);
  std::expected<Bytes, SignError> encode() const;
};

// A token read whose authority signature holds.
struct TimestampToken {
  Bytes der;  // the token as received
  DigestAlg imprint_alg = DigestAlg::Sha256;
  Bytes imprint;
  std::string policy;
  Bytes serial;  // one leading zero dropped from two or more bytes
  der::Time gen_time;

  // The carried certificate that signed the token, found again from `der`.
  std::optional<x509::Certificate> signer_certificate() const;
};

// The token of a granted response whose imprint is the request's.
std::expected<TimestampToken, SignError> parse_response(der::Bytes response,
                                                        const TimestampQuery& request);
std::expected<TimestampToken, SignError> parse_token(der::Bytes token);
// The certificates the token carries, none when it does not parse.
std::vector<x509::Certificate> token_certs(der::Bytes token);
// The malformed-data error "RFC 3161: {message}".
SignError bad(std::string_view message);

}  // namespace folium_sign::timestamp
