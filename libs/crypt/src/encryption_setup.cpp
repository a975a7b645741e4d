// New encryption: the values of a standard-handler dictionary for each level, all
// random values derived from the caller's seed.

#include "folium/crypt/encryption_setup.hpp"

#include <sys/random.h>

#include <algorithm>
#include <cerrno>

#include "digest.hpp"
#include "folium/crypt/aes_cbc.hpp"
#include "folium/crypt/key_derivation.hpp"
#include "folium/crypt/rc4.hpp"

namespace folium_crypt {

namespace {

constexpr std::uint8_t ZERO_IV[16] = {};

Bytes concat(ByteView a, ByteView b) {
  Bytes out(a.begin(), a.end());
  out.insert(out.end(), b.begin(), b.end());
  return out;
}

// Zero IV and no padding, because `key_r6` unwraps /UE and /OE that way. The inputs here are 32 or
// 16 bytes, so the output has the input's length.
Bytes aes256_block(ByteView key, ByteView data) {
  return aes_cbc::aes_cbc_encrypt(key, aes_cbc::Iv(ZERO_IV), data, false);
}

// /O of revisions 2 to 4: the padded user password encrypted under the owner key.
Bytes owner_value_r4(std::int64_t revision, std::int64_t length, ByteView owner, ByteView user) {
  Bytes key = owner_rc4_key(revision, length, owner);
  // A 5-byte password takes 27 bytes of the padding string; one of 32 bytes or more takes none.
  Bytes padded(user.begin(), user.begin() + std::min<std::size_t>(user.size(), 32));
  padded.insert(padded.end(), PASSWORD_PADDING, PASSWORD_PADDING + (32 - padded.size()));
  Bytes value = rc4::rc4(key, padded);
  if (revision >= 3) {
    // With the pass above this makes 20. Each round starts from the original key again, since
    // XORing into the previous round's key would accumulate the round numbers.
    for (std::uint8_t round = 1; round <= 19; ++round) {
      Bytes k = key;
      for (auto& b : k) b ^= round;
      value = rc4::rc4(k, value);
    }
  }
  return value;
}

}  // namespace

std::optional<Seed> fresh_seed() {
  Seed seed{};
  std::size_t got = 0;
  // getrandom may return fewer bytes than asked or be interrupted by a signal, so it is called
  // until the seed is full. Any other error gives nullopt, not a part-filled seed.
  while (got < seed.size()) {
    ssize_t n = getrandom(seed.data() + got, seed.size() - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    got += static_cast<std::size_t>(n);
  }
  return seed;
}

// SHA-256 of the seed, the label and four zero bytes, cut to at most 32 bytes even if `n` is
// larger. The same seed and label give the same bytes, so each value needs its own label.
Bytes expand(const Seed& seed, std::string_view label, std::size_t n) {
  static const std::uint8_t ZEROS[4] = {};
  Bytes h = detail::digest(detail::Hash::Sha256, {ByteView(seed), view_of(label), ByteView(ZEROS)});
  h.resize(std::min<std::size_t>(n, 32));
  return h;
}

SecurityHandler create(const EncryptionSetup& setup, ByteView id) {
  EncryptDict d;
  d.filter = "Standard";
  // Keeps only bits 2 to 5 and 8 to 11 of the caller's word, clears bits 0 and 1 and sets the
  // rest. A request of 0 becomes 0xFFFFF0C0 (-3904), and -1 becomes 0xFFFFFFFC (-4).
  d.permissions = static_cast<std::int32_t>(
      (static_cast<std::uint32_t>(setup.permissions) & 0xF3Cu) | 0xFFFFF0C0u);
  d.encrypt_metadata = true;
  switch (setup.algorithm) {
    case Algorithm::Rc4_40:
      d.version = 1, d.revision = 2, d.length = 40;
      break;
    case Algorithm::Rc4_128:
      d.version = 2, d.revision = 3, d.length = 128;
      break;
    case Algorithm::Aes128:
      d.version = 4, d.revision = 4, d.length = 128;
      d.crypt_filters = {{"StdCF", Method::AesV2}};
      break;
    case Algorithm::Aes256:
      d.version = 5, d.revision = 6, d.length = 256;
      d.crypt_filters = {{"StdCF", Method::AesV3}};
      break;
  }
  if (d.version >= 4) {
    d.stream_filter = "StdCF";
    d.string_filter = "StdCF";
    d.encrypt_metadata = setup.encrypt_metadata;
  } else {
    d.stream_filter.clear();
    d.string_filter.clear();
  }

  if (d.revision <= 4) {
    Bytes user = legacy_password(setup.user_password);
    Bytes owner = setup.owner_password.empty() ? user : legacy_password(setup.owner_password);
    // The order matters: the file key hashes /O and /P, so both must be final before `file_key_r4`
    // runs, and /U is computed from that key.
    d.owner_value = owner_value_r4(d.revision, d.length, owner, user);
    Bytes key = file_key_r4(d, id, user);
    d.user_value = u_value_r4(d.revision, id, key);
    return SecurityHandler(std::move(d), std::move(key), std::move(user), false);
  }

  Bytes user = sasl_password(setup.user_password);
  // Without an owner password of its own, the owner entries take the user password: an
  // empty owner password would let the file open, unrestricted, with no password at all.
  Bytes owner = setup.owner_password.empty() ? user : sasl_password(setup.owner_password);
  Bytes key = expand(setup.seed, FILE_KEY_LABEL, 32);
  // Four 8-byte salts: user check, user key, owner check, owner key. /U and /O each end in their
  // own pair, which makes them 32 + 16 = 48 bytes, the layout `key_r6` reads back.
  Bytes salts = expand(setup.seed, SALTS_LABEL, 32);
  ByteView s(salts);
  d.user_value = concat(hash_r6(6, user, s.subspan(0, 8), {}), s.subspan(0, 16));
  d.user_key = aes256_block(hash_r6(6, user, s.subspan(8, 8), {}), key);
  // Both owner hashes take in the whole 48-byte /U, so /U must be complete before this point.
  d.owner_value = concat(hash_r6(6, owner, s.subspan(16, 8), d.user_value), s.subspan(16, 16));
  d.owner_key = aes256_block(hash_r6(6, owner, s.subspan(24, 8), d.user_value), key);

  auto p = static_cast<std::uint32_t>(d.permissions);
  // /P goes in low byte first. With the four random bytes added below, the block is 4 + 4 + 1 + 3
  // + 4 = 16 bytes, exactly one AES block.
  Bytes block = {static_cast<std::uint8_t>(p),
                 static_cast<std::uint8_t>(p >> 8),
                 static_cast<std::uint8_t>(p >> 16),
                 static_cast<std::uint8_t>(p >> 24),
                 0xFF,
                 0xFF,
                 0xFF,
                 0xFF,
                 static_cast<std::uint8_t>(d.encrypt_metadata ? 'T' : 'F'),
                 'a',
                 'd',
                 'b'};
  Bytes random = expand(setup.seed, PERMISSIONS_LABEL, 4);
  block.insert(block.end(), random.begin(), random.end());
  d.perms = aes256_block(key, block);
  return SecurityHandler(std::move(d), std::move(key), std::nullopt, false);
}

}  // namespace folium_crypt
