#pragma once
// The encryption dictionary of a document as plain values, filled by the object layer.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "folium/crypt/bytes.hpp"

namespace folium_crypt {

// The crypt method of a crypt filter.
enum class Method { Identity, Rc4, AesV2, AesV3 };

// The standard security handler's dictionary. Names are raw name bytes without the
// slash; string values are the raw string bytes. Defaults are the values an absent
// entry (or one of another type) stands for.
struct EncryptDict {
  std::string filter;                                         // /Filter
  Bytes owner_value;                                          // /O
  Bytes user_value;                                           // /U
  Bytes owner_key;                                            // /OE
  Bytes user_key;                                             // /UE
  Bytes perms;                                                // /Perms
  std::vector<std::pair<std::string, Method>> crypt_filters;  // /CF, in dictionary order
  std::string stream_filter = "Identity";                     // /StmF
  std::string string_filter = "Identity";                     // /StrF
  std::string file_filter;                                    // /EFF (empty: /StmF applies)
  std::int64_t version = 0;                                   // /V
  std::int64_t revision = 0;                                  // /R
  std::int64_t length = 40;                                   // key length in bits
  std::int32_t permissions = -1;                              // /P
  bool encrypt_metadata = true;                               // /EncryptMetadata

  friend bool operator==(const EncryptDict&, const EncryptDict&) = default;
};

}  // namespace folium_crypt
