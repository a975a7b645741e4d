#pragma once
// The system store of signing identities on Linux: the user's NSS database
// (sql:$HOME/.pki/nssdb) that desktop programs share, through libnss3 loaded on first use.
// Failures come back as the store codes the identity layer describes.

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace folium_sign::detail::store {

using Bytes = std::vector<std::uint8_t>;
using View = std::span<const std::uint8_t>;

inline constexpr std::uint32_t kNoKey = 0x8009200B;         // no private key for the certificate
inline constexpr std::uint32_t kNeedsPrompt = 0x8009002E;   // the token wants a login first
inline constexpr std::uint32_t kTokenAbsent = 0x80090030;   // the token is not present
inline constexpr std::uint32_t kCancelled = 0x80090036;     // the login was cancelled
inline constexpr std::uint32_t kNoProvider = 0x8009001E;    // libnss3 or the database missing
inline constexpr std::uint32_t kNotSupported = 0x80090029;  // anything else
inline constexpr std::uint32_t kWrongPassword = 0x8010006B;  // the token refused the password

// Asks for the password of the token named by the argument; none when the user cancelled.
using AskPassword = std::function<std::optional<std::string>(const std::string& token)>;

// What a silent look at a certificate's private key found.
struct KeyInfo {
  std::string group;                  // "RSA", "ECDSA", or another kind's name
  std::optional<std::uint32_t> bits;  // the key size, when the store tells it
};

struct Item {
  Bytes der;
  std::expected<KeyInfo, std::uint32_t> key;
};

// Every certificate of the store in its list order, each with its key looked at silently.
std::expected<std::vector<Item>, std::uint32_t> items();
// The certificates from the signer's towards its root, the signer's own first, the root left
// out; empty when no chain can be built.
std::vector<Bytes> chain(View der);

struct SignFailure {
  bool at_open = false;  // the key could not be opened, rather than refusing to sign
  std::uint32_t code = kNotSupported;
};
// The store's signature of `data`: PKCS #1 v1.5 of a DigestInfo for RSA keys, r then s of a
// digest for EC keys. A token that wants its password first is logged in with the one `ask`
// gives, asked once; without `ask` such a key cannot be opened.
std::expected<Bytes, SignFailure> sign(View der, View data, const AskPassword& ask = {});

}  // namespace folium_sign::detail::store
