/*
 * Runs AES-CBC through libcrypto, with padding handled here. `aes_cbc_encrypt` and
 * `aes_cbc_decrypt` build a short-lived `Cipher` from the key and call its block methods, which
 * cut the data to whole blocks and pass it to `run`; the destructor then wipes the key copy. `run`
 * throws std::runtime_error when libcrypto is missing or fails, so a caller gets the full output
 * or none.
 */
#include "folium/crypt/aes_cbc.hpp"

#include <string.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "src/libcrypto.hpp"

namespace folium_crypt::aes_cbc {

namespace {

constexpr std::size_t BLOCK = 16;

}  // namespace

// The key's size alone picks the cipher: 32 bytes or more give AES-256 with the first 32, anything
// shorter gives AES-128 with at most the first 16. A 24-byte key thus runs as AES-128.
Cipher Cipher::create(ByteView key) {
  Cipher c;
  c.aes256_ = key.size() >= 32;
  std::size_t used = std::min(key.size(), c.aes256_ ? std::size_t{32} : std::size_t{16});
  std::copy_n(key.begin(), used, c.key_.begin());
  return c;
}

Cipher::~Cipher() {
  // A key can exist without the library (no cipher then ran with it): the C library's own
  // wipe, which the compiler may not drop either, clears it then.
  if (const auto* lib = detail::libcrypto::library())
    lib->cleanse(key_.data(), key_.size());
  else
    explicit_bzero(key_.data(), key_.size());
}

namespace {

Bytes run(bool aes256, const std::uint8_t* key, Iv iv, ByteView data, bool encrypt) {
  // Empty input returns before the library is looked up, so it succeeds even without libcrypto.
  if (data.empty()) return {};
  const detail::libcrypto::Library* lib = detail::libcrypto::library();
  if (lib == nullptr) throw std::runtime_error("libcrypto could not be loaded");
  std::unique_ptr<EVP_CIPHER_CTX, decltype(lib->cipher_ctx_free)> ctx(lib->cipher_ctx_new(),
                                                                      lib->cipher_ctx_free);
  const EVP_CIPHER* type = aes256 ? lib->aes_256_cbc() : lib->aes_128_cbc();
  // Padding is ours (PKCS#7 with lenient removal), so libcrypto sees whole blocks only.
  if (!ctx || lib->cipher_init(ctx.get(), type, nullptr, key, iv.data(), encrypt ? 1 : 0) != 1 ||
      lib->cipher_set_padding(ctx.get(), 0) != 1)
    throw std::runtime_error("libcrypto AES-CBC initialisation failed");
  Bytes out(data.size());
  // libcrypto counts in int: feed very large bodies in chunks (a multiple of the block).
  constexpr std::size_t CHUNK = std::size_t{1} << 28;
  // The context carries the CBC chain from one chunk to the next, so the split does not show in
  // the output.
  std::size_t done = 0;
  while (done < data.size()) {
    std::size_t n = std::min(CHUNK, data.size() - done);
    int len = 0;
    if (lib->cipher_update(ctx.get(), out.data() + done, &len, data.data() + done,
                           static_cast<int>(n)) != 1 ||
        static_cast<std::size_t>(len) != n)
      throw std::runtime_error("libcrypto AES-CBC failed");
    done += n;
  }
  return out;
}

}  // namespace

// A trailing partial block is dropped, not padded: 37 bytes in, 32 out.
Bytes Cipher::encrypt_blocks(Iv iv, ByteView data) const {
  return run(aes256_, key_.data(), iv, data.first(data.size() - data.size() % BLOCK), true);
}

Bytes Cipher::decrypt_blocks(Iv iv, ByteView data) const {
  return run(aes256_, key_.data(), iv, data.first(data.size() - data.size() % BLOCK), false);
}

Bytes aes_cbc_encrypt(ByteView key, Iv iv, ByteView data, bool pad) {
  Bytes plain(data.begin(), data.end());
  if (pad) {
    // Whole-block input gains a full extra block, which keeps removal unambiguous: 20 bytes get 12
    // bytes of value 12, 16 bytes get 16 of value 16.
    auto n = static_cast<std::uint8_t>(BLOCK - plain.size() % BLOCK);
    plain.insert(plain.end(), n, n);
  } else if (plain.size() % BLOCK != 0) {
    plain.resize(plain.size() + BLOCK - plain.size() % BLOCK, 0);
  }
  return Cipher::create(key).encrypt_blocks(iv, plain);
}

Bytes aes_cbc_decrypt(ByteView key, Iv iv, ByteView data, bool unpad) {
  Bytes plain = Cipher::create(key).decrypt_blocks(iv, data);
  if (unpad && !plain.empty()) {
    std::uint8_t p = plain.back();
    // Only a complete run of p bytes of value p is cut off; otherwise the last block stays as
    // decrypted.
    if (p >= 1 && p <= BLOCK && p <= plain.size() &&
        std::all_of(plain.end() - p, plain.end(), [p](std::uint8_t b) { return b == p; }))
      plain.erase(plain.end() - p, plain.end());
  }
  return plain;
}

}  // namespace folium_crypt::aes_cbc
