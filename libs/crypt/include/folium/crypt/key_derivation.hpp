#pragma once
// Key derivations and password checks of the standard security handler. Inputs of any
// size are accepted: short values simply fail the checks (or, for revisions 5 and 6,
// give `CryptError::Malformed`).

#include <cstdint>
#include <expected>
#include <optional>

#include "folium/crypt/bytes.hpp"
#include "folium/crypt/crypt_error.hpp"
#include "folium/crypt/encrypt_dict.hpp"

namespace folium_crypt {

// The 32-byte padding string that fills short RC4/AES-128 passwords.
extern const std::uint8_t PASSWORD_PADDING[32];

// The RC4/AES-128 file key length in bytes: 5 for revision 2, else `length` clamped to
// 40..128 bits and divided by 8.
std::size_t key_length_r4(std::int64_t revision, std::int64_t length);

// The file key that `password` (raw bytes) would give for revisions 2 to 4.
Bytes file_key_r4(const EncryptDict& dict, ByteView id, ByteView password);
// The same with the key length in bytes (1 to 16) given instead of taken from `dict`.
Bytes file_key_r4(const EncryptDict& dict, ByteView id, ByteView password, std::size_t key_bytes);

// The /U value that `key` gives: 32 bytes (revision 2: the padding encrypted; 3 and 4:
// a 16-byte check value followed by 16 zero bytes).
Bytes u_value_r4(std::int64_t revision, ByteView id, ByteView key);

// The RC4 key that encrypts the user password into /O, from the owner password bytes.
Bytes owner_rc4_key(std::int64_t revision, std::int64_t length, ByteView owner_password);
// The same with the key length in bytes (1 to 16).
Bytes owner_rc4_key_of_size(std::int64_t revision, std::size_t key_bytes,
                            ByteView owner_password);

// The file key when `password` passes the user check of revisions 2 to 4, else nothing.
std::optional<Bytes> user_key_r4(const EncryptDict& dict, ByteView id, ByteView password);
// The same for a file key of `key_bytes` bytes.
std::optional<Bytes> user_key_r4(const EncryptDict& dict, ByteView id, ByteView password,
                                 std::size_t key_bytes);

// The revision 5 (one SHA-256) or revision 6 (iterated SHA-2/AES) password hash, 32 bytes.
Bytes hash_r6(std::int64_t revision, ByteView password, ByteView salt, ByteView user_data);

// The revision 5/6 file key when `password` passes the owner (or user) check; nothing
// when it does not; `CryptError::Malformed` when the values are too short to check.
std::expected<std::optional<Bytes>, CryptError> key_r6(const EncryptDict& dict, ByteView password,
                                                       bool owner);

}  // namespace folium_crypt
