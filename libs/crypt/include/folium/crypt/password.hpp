#pragma once
// Turning a typed password (UTF-8 text) into the bytes the key derivations hash.

#include <cstdint>
#include <optional>
#include <string_view>

#include "folium/crypt/bytes.hpp"

namespace folium_crypt {

// The encryption level of new encryption.
enum class Algorithm { Rc4_40, Rc4_128, Aes128, Aes256 };

// The PDFDocEncoding byte of a character, if it has one.
std::optional<std::uint8_t> pdfdoc_byte(char32_t c);

// The password for RC4 and AES-128 handlers: the PDFDocEncoding bytes of its characters,
// characters without a byte left out, at most 32 bytes. Invalid UTF-8 counts as U+FFFD.
Bytes legacy_password(std::string_view password);

// The password for AES-256 handlers: SASLprep of the text as UTF-8, or the text's own
// bytes when SASLprep rejects it; at most 127 bytes either way.
Bytes sasl_password(std::string_view password);

// The bytes a reader would hash for `password` under `algorithm` (the legacy form padded
// to 32 bytes for RC4/AES-128). Two passwords are the same to a reader when these match.
Bytes effective_password(Algorithm algorithm, std::string_view password);

}  // namespace folium_crypt
