#pragma once
// Signing identities of the system's certificate store: listed with the reasons the others
// cannot sign, named by a reference that stays valid while the certificate is there, found
// again by it, and signing through the store, whose private keys never leave it.

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "folium/sign/error.hpp"
#include "folium/sign/keys.hpp"
#include "folium/sign/pkcs12.hpp"
#include "folium/sign/x509.hpp"

namespace folium_sign::windows {

// The failure of a store or key operation.
struct StoreError {
  enum class Kind : std::uint8_t { Code, InvalidHashLength, UnsupportedGroup };
  Kind kind = Kind::Code;
  std::uint32_t code = 0;
  static StoreError of(std::uint32_t c) { return {Kind::Code, c}; }
};

// A sentence for the user, e.g. "the request was cancelled (Windows error 0x80090036)".
std::string describe(const StoreError& error);

// A certificate of the store that cannot sign, and why.
struct Unusable {
  std::string name;
  std::string fingerprint;  // SHA-256, upper-case pairs separated by spaces
  std::string reason;
  bool no_private_key = false;  // the store holds no key for it at all (others' certificates)
};

struct Listing {
  std::vector<pkcs12::DigitalId> ids;
  std::vector<Unusable> unusable;
};

// Looked at afresh on every call, so that a token plugged in meanwhile is seen; never asks
// the user anything.
std::expected<Listing, SignError> list();
// Asks the user for the password of the token (named by the argument) that holds a store
// key, when a signing needs it; none when the user cancelled. Called at most once a
// signing, on the signing's thread.
using TokenPassword = std::function<std::optional<std::string>(const std::string& token)>;

// The first usable identity the text names, by reference or by subject common name, with its
// chain; its key asks `password` when its token wants a login (without one such a key
// cannot be opened).
std::expected<pkcs12::DigitalId, SignError> find(std::string_view reference,
                                                 TokenPassword password = {});
// "windows:" and the lower-case SHA-256 of the certificate's DER.
std::string reference(const x509::Certificate& certificate);

// A key of the store: the store digests nothing and signs what it is handed.
class WindowsKey : public keys::ExternalKey {
 public:
  WindowsKey(keys::PublicKey public_key, keys::Bytes certificate_der,
             TokenPassword password = {});
  std::expected<keys::Bytes, SignError> sign(keys::DigestAlg digest,
                                             keys::View message) const override;

  keys::PublicKey public_key;
  std::shared_ptr<const keys::Bytes> context;  // the certificate the store knows the key by
  TokenPassword password;
};

}  // namespace folium_sign::windows
