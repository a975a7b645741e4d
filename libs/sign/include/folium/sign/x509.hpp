#pragma once
// X.509 certificates and distinguished names: parsed from DER and kept with their DER,
// read from DER or PEM files and written as PEM, and named in the short texts the
// signature screens show.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "folium/sign/der.hpp"
#include "folium/sign/detail.hpp"
#include "folium/sign/error.hpp"
#include "folium/sign/keys.hpp"

namespace folium_sign::x509 {

using Bytes = std::vector<std::uint8_t>;

// A distinguished name: its attributes as text, and its DER, by which two names are the same.
struct Name {
  std::vector<std::pair<std::string, std::string>> attributes;  // (dotted identifier, value)
  Bytes der;

  static std::expected<Name, SignError> parse(const der::Tlv& element);
  // The subject of a new digital ID from what the user typed: C, O, OU, CN and E in this
  // order, each its own RDN; blank fields, and a country that is not two letters, left out.
  static Name build(std::string_view common_name, std::string_view unit,
                    std::string_view organization, std::string_view email,
                    std::string_view country);
  // e.g. "C=BR, O=Example Ltd, CN=Test Signer".
  std::string display() const;
  // The first CN, else the first O, else `display`.
  std::string display_name() const;
  std::optional<std::string> common_name() const;
  std::optional<std::string> organization() const;
  std::optional<std::string> email() const;

  friend bool operator==(const Name&, const Name&) = default;
};

// The certificate extensions the library understands.
struct Extensions {
  std::vector<std::string> ocsp_urls;
  std::vector<std::string> crl_urls;
  std::optional<Bytes> subject_key_id;
  std::optional<Bytes> authority_key_id;
  std::optional<std::vector<std::string>> extended_key_usage;
  std::optional<std::uint32_t> path_len;
  std::optional<std::uint16_t> key_usage;  // named bit n is bit n
  bool ca = false;
  bool basic_constraints = false;

  // Takes what it can read of one extension's value; an unreadable value is left out.
  void read(std::string_view oid, der::Bytes value);

  friend bool operator==(const Extensions&, const Extensions&) = default;
};

// A certificate, owning all its data.
struct Certificate {
  Bytes der;  // the whole certificate as received
  Bytes tbs;  // the signed part, whole
  Bytes signature_algorithm;  // the outer AlgorithmIdentifier, whole
  Bytes signature;
  std::uint64_t version = 0;
  Bytes serial;  // the INTEGER's contents as encoded
  Name issuer;
  Name subject;
  der::Time not_before;
  der::Time not_after;
  keys::PublicKey public_key;
  Extensions extensions;
  std::vector<std::string> unknown_critical;  // critical extensions not understood

  static std::expected<Certificate, SignError> parse(der::Bytes der);
  // A v3 certificate of a new digital ID, for signing documents only (no CA), valid from
  // `start` for `years`; `serial` is a big-endian magnitude.
  static std::expected<Certificate, SignError> self_signed(const Name& subject,
                                                           const keys::PrivateKey& key,
                                                           const der::Time& start,
                                                           std::uint32_t years, der::Bytes serial);
  // e.g. "008F12".
  std::string serial_hex() const;
  std::string display_name() const { return subject.display_name(); }

  // Within the validity period, both ends included.
  bool valid_at(const der::Time& time) const;
  // Whether the issuer's key verifies this certificate's signature; nothing else is checked.
  bool signed_by(const Certificate& issuer) const;
  bool is_self_signed() const;
  // Why this certificate may not sign documents, if it may not.
  std::optional<pdf::Detail> signing_problem() const;

  friend bool operator==(const Certificate&, const Certificate&) = default;
};

// The chain from a signer up through a pool of certificates, and why it stopped when it
// refused an issuer.
struct Chain {
  std::vector<const Certificate*> certificates;  // into the signer and the pool
  std::optional<pdf::Detail> note;
};

// Links the signer to issuers of the pool (the signature's certificates, then the trusted
// ones), checking each issuer at `time` when one is given. Trust is not decided here.
Chain build_chain_noted(const Certificate& signer, const std::vector<Certificate>& pool,
                        const std::optional<der::Time>& time);

// How many signature checks chain building has made in this process: a large pool must cost
// at most one check per candidate and link.
std::uint64_t chain_verifications();

// The subject of a certificate without parsing the rest; absent on any failure.
std::optional<Name> subject_of(der::Bytes der);
// Every certificate of DER bytes or of a PEM text, which may hold several.
std::expected<std::vector<Certificate>, SignError> load_certificates(der::Bytes bytes);
// "-----BEGIN CERTIFICATE-----", Base64 in lines of 64, "-----END CERTIFICATE-----".
std::string to_pem(const Certificate& certificate);

}  // namespace folium_sign::x509
