/*
 * Derives file keys from passwords and checks passwords against /U and /O. For revisions 2 to 4,
 * `user_key_r4` derives a candidate key with `file_key_r4`, recomputes /U from it with
 * `u_value_r4` and returns the key on a match. For revisions 5 and 6, `key_r6` checks a salted
 * `hash_r6` of the password, then uses a second such hash to unwrap the stored file key. The
 * digests throw when libcrypto cannot be loaded, so it has to be loaded before any of this runs.
 */
#include "folium/crypt/key_derivation.hpp"

#include <algorithm>
#include <array>

#include "digest.hpp"
#include "folium/crypt/aes_cbc.hpp"
#include "folium/crypt/rc4.hpp"

namespace folium_crypt {

using detail::digest;
using detail::Hash;

// Used in two ways: as filler after short passwords, and as the known text from which `u_value_r4`
// makes /U.
const std::uint8_t PASSWORD_PADDING[32] = {
    0x28, 0xBF, 0x4E, 0x5E, 0x4E, 0x75, 0x8A, 0x41, 0x64, 0x00, 0x4E, 0x56, 0xFF, 0xFA, 0x01, 0x08,
    0x2E, 0x2E, 0x00, 0xB6, 0xD0, 0x68, 0x3E, 0x80, 0x2F, 0x0C, 0xA9, 0xFE, 0x64, 0x53, 0x69, 0x7A};

namespace {

ByteView padding() { return {PASSWORD_PADDING, 32}; }

// The password cut to 32 bytes, or filled up to 32 from the padding string.
std::array<std::uint8_t, 32> padded(ByteView password) {
  std::array<std::uint8_t, 32> out{};
  std::size_t n = std::min<std::size_t>(password.size(), 32);
  std::copy_n(password.begin(), n, out.begin());
  std::copy_n(PASSWORD_PADDING, 32 - n, out.begin() + n);
  return out;
}

ByteView first(ByteView v, std::size_t n) { return v.first(std::min(n, v.size())); }

// Half-open range [from, to) without a bounds check: `key_r6` makes sure of 48 bytes before it
// calls this.
ByteView sub(ByteView v, std::size_t from, std::size_t to) { return v.subspan(from, to - from); }

// The 20 RC4 passes of revision 3 and later: the key with every byte XORed with `round`.
Bytes xor_key(ByteView key, std::uint8_t round) {
  Bytes k(key.begin(), key.end());
  for (std::uint8_t& b : k) b ^= round;
  return k;
}

}  // namespace

// Revision 2 ignores `length`. Otherwise bits are clamped, then divided by 8: 128 gives 16 bytes,
// and 0 or 16 gives 5.
std::size_t key_length_r4(std::int64_t revision, std::int64_t length) {
  if (revision == 2) return 5;
  return static_cast<std::size_t>(std::clamp<std::int64_t>(length, 40, 128) / 8);
}

Bytes file_key_r4(const EncryptDict& dict, ByteView id, ByteView password) {
  return file_key_r4(dict, id, password, key_length_r4(dict.revision, dict.length));
}

Bytes file_key_r4(const EncryptDict& dict, ByteView id, ByteView password,
                  std::size_t key_bytes) {
  // The upper bound is the size of an MD5 digest, so the final resize can only shorten `h`.
  const std::size_t n = std::clamp<std::size_t>(key_bytes, 1, 16);
  auto pw = padded(password);
  auto p = static_cast<std::uint32_t>(dict.permissions);
  const std::uint8_t perms[4] = {static_cast<std::uint8_t>(p), static_cast<std::uint8_t>(p >> 8),
                                 static_cast<std::uint8_t>(p >> 16),
                                 static_cast<std::uint8_t>(p >> 24)};
  static const std::uint8_t NO_METADATA[4] = {0xFF, 0xFF, 0xFF, 0xFF};
  const bool skip_metadata = dict.revision >= 4 && !dict.encrypt_metadata;
  Bytes h = digest(Hash::Md5, {pw, first(dict.owner_value, 32), perms, id,
                               skip_metadata ? ByteView(NO_METADATA) : ByteView()});
  // Each extra round hashes only the first n bytes of the last digest, so the key size affects the
  // result beyond the final cut: a 5-byte key is not the start of the 16-byte one.
  if (dict.revision >= 3)
    for (int i = 0; i < 50; ++i) h = digest(Hash::Md5, {first(h, n)});
  h.resize(n);
  return h;
}

Bytes u_value_r4(std::int64_t revision, ByteView id, ByteView key) {
  if (revision <= 2) return rc4::rc4(key, padding());
  // The digest has 16 bytes and RC4 keeps the length, so only the first half of the 32-byte result
  // carries information; the rest is zero fill.
  Bytes v = rc4::rc4(key, digest(Hash::Md5, {padding(), id}));
  for (std::uint8_t round = 1; round <= 19; ++round) v = rc4::rc4(xor_key(key, round), v);
  v.resize(32, 0);
  return v;
}

Bytes owner_rc4_key(std::int64_t revision, std::int64_t length, ByteView owner_password) {
  return owner_rc4_key_of_size(revision, key_length_r4(revision, length), owner_password);
}

Bytes owner_rc4_key_of_size(std::int64_t revision, std::size_t key_bytes,
                            ByteView owner_password) {
  const std::size_t n = std::clamp<std::size_t>(key_bytes, 1, 16);
  Bytes h = digest(Hash::Md5, {padded(owner_password)});
  // Unlike in `file_key_r4`, these rounds hash the full 16-byte digest; the key size matters only
  // in the final cut.
  if (revision >= 3)
    for (int i = 0; i < 50; ++i) h = digest(Hash::Md5, {h});
  h.resize(n);
  return h;
}

std::optional<Bytes> user_key_r4(const EncryptDict& dict, ByteView id, ByteView password) {
  return user_key_r4(dict, id, password, key_length_r4(dict.revision, dict.length));
}

std::optional<Bytes> user_key_r4(const EncryptDict& dict, ByteView id, ByteView password,
                                 std::size_t key_bytes) {
  Bytes key = file_key_r4(dict, id, password, key_bytes);
  // From revision 3 on only 16 bytes are compared, as the rest of /U is filler. A /U shorter than
  // that counts as no match and also keeps std::equal within its bounds.
  const std::size_t compared = dict.revision == 2 ? 32 : 16;
  if (dict.user_value.size() >= compared) {
    Bytes u = u_value_r4(dict.revision, id, key);
    if (std::equal(u.begin(), u.begin() + static_cast<std::ptrdiff_t>(compared),
                   dict.user_value.begin()))
      return key;
  }
  // Some writers compute /U as if /EncryptMetadata were true even when it is false.
  if (dict.revision >= 4 && !dict.encrypt_metadata) {
    // The copy has the flag set, so the recursion goes one level deep. On a match the key returned
    // is the one derived without the metadata marker, not the one `file_key_r4` gives for the
    // original dictionary.
    EncryptDict with_metadata = dict;
    with_metadata.encrypt_metadata = true;
    return user_key_r4(with_metadata, id, password, key_bytes);
  }
  return std::nullopt;
}

Bytes hash_r6(std::int64_t revision, ByteView password, ByteView salt, ByteView user_data) {
  Bytes k = digest(Hash::Sha256, {password, salt, user_data});
  if (revision < 6) return k;

  Bytes k1;
  for (int done = 0;;) {
    // 64 repeats make the length a multiple of 16 for any password, so `encrypt_blocks` drops
    // nothing. `k` has at least 32 bytes: the first 16 are the AES-128 key, the next 16 the IV.
    k1.clear();
    for (int i = 0; i < 64; ++i) {
      k1.insert(k1.end(), password.begin(), password.end());
      k1.insert(k1.end(), k.begin(), k.end());
      k1.insert(k1.end(), user_data.begin(), user_data.end());
    }
    Bytes e =
        aes_cbc::Cipher::create(first(k, 16)).encrypt_blocks(aes_cbc::Iv(k.data() + 16, 16), k1);
    // The first 16 bytes of E as a big number mod 3: 256 is 1 mod 3, so the byte sum.
    unsigned sum = 0;
    for (std::size_t i = 0; i < 16; ++i) sum += e[i];
    switch (sum % 3) {
      case 0:
        k = digest(Hash::Sha256, {e});
        break;
      case 1:
        k = digest(Hash::Sha384, {e});
        break;
      default:
        k = digest(Hash::Sha512, {e});
        break;
    }
    ++done;
    // At least 64 passes run. After pass 64 a last byte of 32 or less ends the loop, after pass 72
    // one of 40 or less; by pass 287 even 255 passes the test, so the loop ends.
    if (done >= 64 && static_cast<int>(e.back()) <= done - 32) break;
  }
  // The last digest may have 48 or 64 bytes; callers compare or use 32.
  k.resize(32);
  return k;
}

std::expected<std::optional<Bytes>, CryptError> key_r6(const EncryptDict& dict, ByteView password,
                                                       bool owner) {
  if (dict.user_value.size() < 48 || dict.owner_value.size() < 48)
    return std::unexpected(CryptError::malformed("/O and /U must be 48 bytes for R5/R6"));
  ByteView o = dict.owner_value;
  ByteView u = dict.user_value;
  ByteView value = owner ? o : u;
  ByteView user_data = owner ? sub(u, 0, 48) : ByteView();

  Bytes check = hash_r6(dict.revision, password, sub(value, 32, 40), user_data);
  // An empty optional means a wrong password, unlike the errors for malformed values. This test
  // comes before the /OE and /UE size check, so a wrong password is reported as such even when
  // those are short.
  if (!std::equal(check.begin(), check.end(), value.begin())) return std::optional<Bytes>();

  ByteView wrapped = owner ? ByteView(dict.owner_key) : ByteView(dict.user_key);
  if (wrapped.size() < 32)
    return std::unexpected(CryptError::malformed("/OE or /UE must be 32 bytes"));
  // The second salt makes this hash differ from the one stored in the file; its 32 bytes select
  // AES-256 for the unwrapping.
  Bytes intermediate = hash_r6(dict.revision, password, sub(value, 40, 48), user_data);
  static const std::uint8_t ZERO_IV[16] = {};
  return std::optional<Bytes>(
      aes_cbc::aes_cbc_decrypt(intermediate, aes_cbc::Iv(ZERO_IV), first(wrapped, 32), false));
}

}  // namespace folium_crypt
