#pragma once
// AES-128 and AES-256 in CBC mode with the padding rules PDF encryption needs.

#include <array>
#include <cstdint>
#include <span>

#include "folium/crypt/bytes.hpp"

namespace folium_crypt::aes_cbc {

using Iv = std::span<const std::uint8_t, 16>;

// An AES key ready for use: a key of 32 bytes or more selects AES-256 (first 32 bytes);
// any shorter key selects AES-128 with its first 16 bytes, zero-filled when shorter, so
// short per-object keys of weak files still work.
class Cipher {
 public:
  static Cipher create(ByteView key);
  Cipher(const Cipher&) = default;
  Cipher& operator=(const Cipher&) = default;
  ~Cipher();

  bool is_aes256() const { return aes256_; }
  // CBC over whole 16-byte blocks; `data.size()` must be a multiple of 16.
  Bytes encrypt_blocks(Iv iv, ByteView data) const;
  Bytes decrypt_blocks(Iv iv, ByteView data) const;

 private:
  Cipher() = default;
  std::array<std::uint8_t, 32> key_{};
  bool aes256_ = false;
};

// CBC encryption without the IV in the result. With `pad`, PKCS#7 padding (1 to 16
// bytes, a whole block for aligned data); without it, zero-fill to a whole block.
Bytes aes_cbc_encrypt(ByteView key, Iv iv, ByteView data, bool pad);
// CBC decryption of the whole blocks of `data` (a trailing partial block is ignored).
// With `unpad`, valid PKCS#7 padding is removed; invalid padding is left in place.
Bytes aes_cbc_decrypt(ByteView key, Iv iv, ByteView data, bool unpad);

}  // namespace folium_crypt::aes_cbc
