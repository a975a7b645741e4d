// RSA verification: the public operation through libcrypto's big numbers after our own key
// checks, and the PKCS #1 v1.5 and PSS paddings checked here.

#include <algorithm>
#include <memory>

#include "folium/sign/keys.hpp"
#include "src/libcrypto.hpp"

namespace folium_sign::rsa_pad {
namespace {

// Added to the caller's notes when the lengths differ; it does not influence the verdict.
constexpr std::string_view kLengthNote =
    "The RSA signature value does not have the length of the key's modulus (leading zero bytes "
    "dropped or added); it was read anyway.";
constexpr std::string_view kDigestInfoNote =
    "The RSA signature's DigestInfo has no NULL parameter (older signers write it so); it was "
    "read anyway.";

// Leading zero bytes do not change a big-endian number. A value of zeros only becomes empty, which
// is how the checks below recognise zero.
View strip(View v) {
  while (!v.empty() && v.front() == 0) v = v.subspan(1);
  return v;
}

// -1, 0 or 1 as a compares to b, both big-endian without leading zeros.
int compare(View a, View b) {
  // Without leading zeros the longer number is the larger. Bytes are compared only at equal
  // lengths, where the first difference decides.
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  const auto [x, y] = std::ranges::mismatch(a, b);
  if (x == a.end()) return 0;
  return *x < *y ? -1 : 1;
}

// Counts from the highest set bit: 01 00 01 has 24 bits, less 7 shifts until the top bit is set,
// so 17. Zero gives 0, and stripping first makes sure the loop meets a set bit.
std::size_t bit_length(View v) {
  v = strip(v);
  if (v.empty()) return 0;
  std::size_t bits = 8 * v.size();
  for (std::uint8_t top = v.front(); (top & 0x80) == 0; top <<= 1) --bits;
  return bits;
}

// Our own check of the key, with the five reasons in their order.
std::optional<std::string_view> key_problem(View n, View e) {
  n = strip(n);
  e = strip(e);
  if (bit_length(n) > 8192) return "modulus too large";
  // The modulus must be odd, not zero and larger than the exponent.
  if (compare(e, n) >= 0 || n.empty() || (n.back() & 1) == 0) return "invalid modulus";
  if (e.empty() || (e.back() & 1) == 0) return "invalid exponent";
  if (compare(e, std::array<std::uint8_t, 1>{2}) < 0) return "public exponent too small";
  // The largest exponent accepted is 2^33 - 1.
  constexpr std::array<std::uint8_t, 5> kMaxE = {0x01, 0xFF, 0xFF, 0xFF, 0xFF};
  if (compare(e, kMaxE) > 0) return "public exponent too large";
  return std::nullopt;
}

}  // namespace

// Has three outcomes: an error when the key is refused or libcrypto cannot be had, an empty
// optional when the signature cannot belong to this key or the arithmetic fails, and otherwise the
// padded message. Both verifiers turn the empty optional into false.
std::expected<std::optional<Bytes>, SignError> encoded_message(View n, View e, View signature,
                                                               Notes& notes) {
  if (auto problem = key_problem(n, e))
    return std::unexpected(SignError::malformed("RSA key: " + std::string(*problem)));
  auto lib = detail::libcrypto::need();
  if (!lib) return std::unexpected(lib.error());
  const auto* c = *lib;
  if (signature.size() != n.size()) notes.push_back(kLengthNote);
  const View s = strip(signature);
  const View modulus = strip(n);
  // The value must lie between 1 and n - 1. Without the upper bound, s + n would give the same
  // message as s.
  if (s.empty() || compare(s, modulus) >= 0) return std::optional<Bytes>{};
  BN_CTX* ctx = c->bn_ctx_new();
  BIGNUM* bs = c->bn_bin2bn(s.data(), static_cast<int>(s.size()), nullptr);
  BIGNUM* bn = c->bn_bin2bn(modulus.data(), static_cast<int>(modulus.size()), nullptr);
  BIGNUM* be = c->bn_bin2bn(e.data(), static_cast<int>(e.size()), nullptr);
  BIGNUM* m = c->bn_new();
  std::optional<Bytes> out;
  // Allocations are checked together here. The frees below run in every case, since BN_free and
  // BN_CTX_free accept null.
  if (ctx && bs && bn && be && m && c->bn_mod_exp(m, bs, be, bn, ctx) == 1) {
    // The message is as long as n was given, its leading zeros included. BN_bn2binpad fills up
    // with zeros on the left and answers the length written.
    Bytes em(n.size());
    if (c->bn_bn2binpad(m, em.data(), static_cast<int>(em.size())) ==
        static_cast<int>(em.size()))
      out = std::move(em);
  }
  for (BIGNUM* b : {bs, bn, be, m}) c->bn_free(b);
  c->bn_ctx_free(ctx);
  return out;
}

Bytes digest_info(keys::DigestAlg alg, View digest, bool with_null) {
  const auto null = der::null();
  const auto id = with_null ? der::algorithm(keys::digest_oid(alg), null)
                            : der::algorithm(keys::digest_oid(alg));
  return der::seq({id, der::tlv(0x04, digest)});
}

std::expected<Bytes, SignError> mgf1(keys::DigestAlg alg, View seed, std::size_t length) {
  Bytes out;
  out.reserve(length + keys::digest_length(alg));
  // Each block hashes the seed followed by the counter as four big-endian bytes. For 223 bytes
  // with SHA-256, seven blocks give 224 and the last byte is cut off.
  for (std::uint32_t counter = 0; out.size() < length; ++counter) {
    const std::array<std::uint8_t, 4> c = {
        static_cast<std::uint8_t>(counter >> 24), static_cast<std::uint8_t>(counter >> 16),
        static_cast<std::uint8_t>(counter >> 8), static_cast<std::uint8_t>(counter)};
    auto block = keys::digest(alg, {seed, c});
    if (!block) return std::unexpected(block.error());
    out.insert(out.end(), block->begin(), block->end());
  }
  out.resize(length);
  return out;
}

// Builds the whole expected block and compares it, instead of parsing the padding, so that no
// stray or missing byte can pass. The form with NULL is tried first and the one without it second.
keys::Verdict pkcs1_verify(View n, View e, keys::DigestAlg alg, View digest, View signature,
                           Notes& notes) {
  auto em = encoded_message(n, e, signature, notes);
  if (!em) return std::unexpected(em.error());
  if (!*em) return false;
  const Bytes& encoded = **em;
  for (const bool with_null : {true, false}) {
    const Bytes t = digest_info(alg, digest, with_null);
    // Three fixed bytes and at least eight FF must fit beside the DigestInfo. With a 256-byte
    // modulus and a 51-byte DigestInfo for SHA-256, ps is 202.
    if (encoded.size() < t.size() + 3 + 8) continue;
    const std::size_t ps = encoded.size() - t.size() - 3;
    Bytes expected = {0x00, 0x01};
    expected.insert(expected.end(), ps, 0xFF);
    expected.push_back(0x00);
    expected.insert(expected.end(), t.begin(), t.end());
    if (expected == encoded) {
      if (!with_null) notes.push_back(kDigestInfoNote);
      return true;
    }
  }
  return false;
}

keys::Verdict pss_verify(View n, View e, const keys::Scheme& scheme, keys::DigestAlg alg,
                         View digest, View signature, Notes& notes) {
  auto em = encoded_message(n, e, signature, notes);
  if (!em) return std::unexpected(em.error());
  if (!*em) return false;
  const Bytes& encoded = **em;
  const std::size_t k = encoded.size();
  const std::size_t mod_bits = bit_length(n);
  if (n.empty() || mod_bits == 0) return false;
  // The encoded message is one bit shorter than the modulus. A 2048-bit key gives em_len 256 and
  // one clear top bit; a 2049-bit key gives 256 as well, so the first of its 257 bytes must be
  // zero.
  const std::size_t em_bits = mod_bits - 1;
  const std::size_t em_len = (em_bits + 7) / 8;
  if (k < em_len) return false;
  if (!std::all_of(encoded.begin(), encoded.begin() + static_cast<std::ptrdiff_t>(k - em_len),
                   [](std::uint8_t b) { return b == 0; }))
    return false;
  const View m = View(encoded).subspan(k - em_len);
  const std::size_t h_len = keys::digest_length(alg);
  // Besides the hash there must be room for the 01 separator and the closing BC.
  if (digest.size() != h_len || em_len < h_len + 2) return false;
  if (m.back() != 0xBC) return false;
  const std::size_t db_len = em_len - h_len - 1;
  const View masked = m.subspan(0, db_len);
  const View h = m.subspan(db_len, h_len);
  const unsigned clear = static_cast<unsigned>(8 * em_len - em_bits);
  const std::uint8_t top_mask = static_cast<std::uint8_t>(0xFF >> clear);
  if ((masked[0] & ~top_mask) != 0) return false;
  auto mask = mgf1(scheme.mgf1_digest, h, db_len);
  if (!mask) return std::unexpected(mask.error());
  Bytes db(db_len);
  for (std::size_t i = 0; i < db_len; ++i) db[i] = masked[i] ^ (*mask)[i];
  // The mask also covered the top bits that em_bits leaves out, so they are cleared before the
  // padding is read.
  db[0] &= top_mask;
  std::size_t one = 0;
  while (one < db_len && db[one] == 0) ++one;
  // The unmasked block is zeros, one 01 byte and then the salt, which may be empty.
  if (one == db_len || db[one] != 0x01) return false;
  const View salt = View(db).subspan(one + 1);
  // A scheme that states no salt length accepts the length found.
  if (scheme.salt_length && salt.size() != *scheme.salt_length) return false;
  const std::array<std::uint8_t, 8> zeros{};
  // The hash is made again over eight zero bytes, the digest and the recovered salt, and must
  // equal the one in the message.
  auto h2 = keys::digest(alg, {zeros, digest, salt});
  if (!h2) return std::unexpected(h2.error());
  return std::ranges::equal(*h2, h);
}

}  // namespace folium_sign::rsa_pad
