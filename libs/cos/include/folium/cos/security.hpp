#pragma once
// Objects through a document's security handler: whole objects decrypted on loading and
// encrypted on writing, and the byte values of an encryption dictionary.

#include <cstdint>
#include <string_view>
#include <vector>

#include "folium/cos/object.hpp"

namespace folium_crypt {
class SecurityHandler;
}

namespace folium_cos::document {
class Document;
}

namespace folium_cos::security {

// The repair note of a file opened unencrypted because its encryption dictionary does not
// fit its objects: no password given opens it, and they read as a plain document.
inline constexpr std::string_view IGNORED_ENCRYPTION_NOTE =
    "the encryption dictionary does not fit the file: no password given opens it, and the "
    "pages read in full without decryption; reading the file as unencrypted";

// A copy of `obj` with every string and stream body decrypted (`decrypt`) or encrypted
// for object (num, gen). Cross-reference streams keep their bytes, as do /Metadata
// streams when metadata is not encrypted and the /Contents of a signature dictionary.
// Encrypted strings come out in hexadecimal form. Never fails.
object::Object walk(const object::Object& obj, const folium_crypt::SecurityHandler& handler,
                    std::uint32_t num, std::uint16_t gen, bool decrypt);

// The bytes of the string under `key` in `dict`, resolved through `doc` when it is a
// reference; empty for any other value or a missing key.
std::vector<std::uint8_t> bytes_of(const document::Document& doc, const object::Dict& dict,
                                   std::string_view key);

}  // namespace folium_cos::security
