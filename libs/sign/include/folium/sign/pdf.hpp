#pragma once
// Signing a document and listing its signatures: who signs and how, the certificates a
// user trusts, and what the listing says of each signature field.

#include <array>
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "folium/cos/bytes.hpp"
#include "folium/cos/document.hpp"
#include "folium/sign/der.hpp"
#include "folium/sign/detail.hpp"
#include "folium/sign/error.hpp"
#include "folium/sign/keys.hpp"
#include "folium/sign/x509.hpp"

namespace folium_sign::pdf {

// What the updates after a signed revision did.
struct Modification {
  enum class Kind : std::uint8_t { Unchanged, Permitted, NotPermitted };
  Kind kind = Kind::Unchanged;
  std::vector<std::string_view> classes;  // each once, in the order first met
  friend bool operator==(const Modification&, const Modification&) = default;
};

// The certificates the user trusts as signers.
struct TrustStore {
  std::vector<x509::Certificate> certificates;
};

// Digests of signed byte ranges; shared with the threads that validate signatures.
struct DigestCache {
  std::mutex mutex;
  std::map<std::pair<std::uint64_t, std::uint64_t>, std::vector<std::uint8_t>> digests;
};

// One entry of a document's signature list.
struct SignatureInfo {
  enum Verdict : std::uint8_t { Valid = 0, Unknown = 1, Invalid = 2 };

  std::string field_name;  // "DocumentTimestamp" for a document time-stamp no field names
  std::optional<std::size_t> page;
  std::optional<std::array<double, 4>> rect;  // (smaller x, smaller y, larger x, larger y)
  bool visible = false;
  bool is_signed = false;  // the field's value is a signature dictionary
  bool document_timestamp = false;
  bool has_timestamp = false;
  bool certified = false;
  std::uint8_t docmdp_level = 2;
  std::optional<std::string> signer_name;
  std::optional<std::string> date_text;
  std::optional<std::string> reason;
  std::optional<std::string> location;
  std::optional<std::string> contact_info;
  std::optional<std::string> subfilter;
  std::optional<std::string> algorithm;  // "{} with {}": the key and the digest
  std::optional<keys::DigestAlg> digest_alg;
  std::uint64_t revisions = 0;
  std::uint64_t signed_length = 0;
  std::optional<x509::Certificate> signer_certificate;
  std::vector<x509::Certificate> chain;
  std::optional<der::Time> claimed_time;
  std::optional<der::Time> trusted_time;
  Modification changes;
  std::vector<Detail> details;
  std::uint8_t verdict = Unknown;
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
