#pragma once
// New standard-handler encryption: the request, the derivation of its random values
// from one seed, and the operating system's random source that fills the seed.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "folium/crypt/bytes.hpp"
#include "folium/crypt/password.hpp"
#include "folium/crypt/security_handler.hpp"

namespace folium_crypt {

// Fresh random bytes from which every random value of one new encryption is derived.
using Seed = std::array<std::uint8_t, 32>;

// The labels that separate what is derived from one seed (fixed, not secret).
inline constexpr std::string_view FILE_KEY_LABEL = "FLFileKey";
inline constexpr std::string_view SALTS_LABEL = "FLSalts";
inline constexpr std::string_view PERMISSIONS_LABEL = "FLPerms";
// Nine bytes: the label of the new document identifier.
inline constexpr std::string_view ID_LABEL = "FLDocumID";

// A request for new encryption.
struct EncryptionSetup {
  Seed seed{};                    // fresh random bytes (see `fresh_seed`)
  std::string user_password;      // open password, may be empty
  std::string owner_password;     // permissions password; empty means the user password
  std::int32_t permissions = -1;  // the /P bits wanted
  Algorithm algorithm = Algorithm::Aes256;
  bool encrypt_metadata = true;  // used by the two AES levels
};

// 32 bytes from the operating system's random source; nothing when it has none.
std::optional<Seed> fresh_seed();

// The first `n` (at most 32) bytes of SHA-256 over the seed, the label and four zero bytes.
Bytes expand(const Seed& seed, std::string_view label, std::size_t n);

// The unrestricted handler of new encryption; its `encrypt_dict` holds every value to
// write. `id` is the first element of the document's /ID (revisions 2 to 4 key with it).
SecurityHandler create(const EncryptionSetup& setup, ByteView id);

}  // namespace folium_crypt
