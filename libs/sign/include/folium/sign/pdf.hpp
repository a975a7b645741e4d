#pragma once
// Signing a document and listing its signatures: who signs and how, the certificates a
// user trusts, and what the listing says of each signature field.

#include <cstdint>
#include <expected>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "folium/cos/bytes.hpp"
#include "folium/cos/document.hpp"
#include "folium/sign/error.hpp"
#include "folium/sign/x509.hpp"

namespace folium_sign::pdf {

// The certificates the user trusts as signers.
struct TrustStore {
  std::vector<x509::Certificate> certificates;
};

// Digests of signed byte ranges; shared with the threads that validate signatures.
struct DigestCache {
  std::mutex mutex;
  std::map<std::pair<std::uint64_t, std::uint64_t>, std::vector<std::uint8_t>> digests;
};

// What the listing says of one signature field.
struct SignatureInfo {
  std::string field;
  bool has_signature = false;  // false for an empty signature field
};

// Who signs: the identity and key of the signing library.
struct Signer {
  std::string name;
};

// How a signature is made.
struct SignOptions {
  std::optional<std::string> date;  // filled with the signing date when absent
  std::optional<std::string> reason;
};

// The signature fields of the document with what each signature is worth, read from
// `bytes` (the file the store was opened from) against the trusted certificates. Not
// built yet: refuses with "listing signatures is not built yet".
std::expected<std::vector<SignatureInfo>, SignError> list_signatures(
    const folium_cos::document::Document& store, const folium_cos::bytes::Buffer& bytes,
    const TrustStore& trust, DigestCache& digests);

// The bytes of the document signed as one incremental update. Not built yet: refuses
// with "signing is not built yet".
std::expected<std::vector<std::uint8_t>, SignError> sign_inner(
    const folium_cos::document::Document& store, const Signer& signer, const SignOptions& options);

}  // namespace folium_sign::pdf
