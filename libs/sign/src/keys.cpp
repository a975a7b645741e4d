// Digests through libcrypto, and the table of signature identifiers read both ways.

#include "folium/sign/keys.hpp"

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <type_traits>

#include <openssl/obj_mac.h>

#include "ec512_number.hpp"
#include "folium/sign/key_kinds.hpp"
#include "src/libcrypto.hpp"
#include "try_assign.hpp"

namespace folium_sign::keys {
namespace {

struct DigestRow {
  std::string_view name;
  std::size_t length;
  std::string_view oid;
  const char* openssl;  // libcrypto's name of the algorithm
};

// The rows stand in the order of DigestAlg's enumerators: row() indexes with the enum value and
// digest_from_oid() casts an index back. A new digest must therefore take the same place in both.
// Lengths are in bytes.
constexpr std::array<DigestRow, 12> kDigestRows = {{
    {"SHA-1", 20, "1.3.14.3.2.26", "SHA1"},
    {"SHA-224", 28, "2.16.840.1.101.3.4.2.4", "SHA224"},
    {"SHA-256", 32, "2.16.840.1.101.3.4.2.1", "SHA256"},
    {"SHA-384", 48, "2.16.840.1.101.3.4.2.2", "SHA384"},
    {"SHA-512", 64, "2.16.840.1.101.3.4.2.3", "SHA512"},
    {"SHA-512/224", 28, "2.16.840.1.101.3.4.2.5", "SHA512-224"},
    {"SHA-512/256", 32, "2.16.840.1.101.3.4.2.6", "SHA512-256"},
    {"SHA3-224", 28, "2.16.840.1.101.3.4.2.7", "SHA3-224"},
    {"SHA3-256", 32, "2.16.840.1.101.3.4.2.8", "SHA3-256"},
    {"SHA3-384", 48, "2.16.840.1.101.3.4.2.9", "SHA3-384"},
    {"SHA3-512", 64, "2.16.840.1.101.3.4.2.10", "SHA3-512"},
    {"RIPEMD-160", 20, "1.3.36.3.2.1", "RIPEMD160"},
}};

const DigestRow& row(DigestAlg alg) { return kDigestRows[static_cast<std::size_t>(alg)]; }

using K = Scheme::Kind;
using D = DigestAlg;

struct SignatureRow {
  K scheme;
  std::string_view oid;
  DigestAlg digest;
};

// Searched by identifier when a signature is read, and by scheme and digest when one is made. The
// second search takes the first match, so for ECDSA with SHA-256 the 1.2.840.10045 row must stay
// above the plain ECDSA rows.
constexpr SignatureRow kSignatureRows[] = {
    {K::RsaPkcs1, "1.2.840.113549.1.1.5", D::Sha1},
    {K::RsaPkcs1, "1.2.840.113549.1.1.14", D::Sha224},
    {K::RsaPkcs1, "1.2.840.113549.1.1.11", D::Sha256},
    {K::RsaPkcs1, "1.2.840.113549.1.1.12", D::Sha384},
    {K::RsaPkcs1, "1.2.840.113549.1.1.13", D::Sha512},
    {K::RsaPkcs1, "1.2.840.113549.1.1.15", D::Sha512_224},
    {K::RsaPkcs1, "1.2.840.113549.1.1.16", D::Sha512_256},
    {K::RsaPkcs1, "2.16.840.1.101.3.4.3.13", D::Sha3_224},
    {K::RsaPkcs1, "2.16.840.1.101.3.4.3.14", D::Sha3_256},
    {K::RsaPkcs1, "2.16.840.1.101.3.4.3.15", D::Sha3_384},
    {K::RsaPkcs1, "2.16.840.1.101.3.4.3.16", D::Sha3_512},
    {K::RsaPkcs1, "1.3.36.3.3.1.2", D::Ripemd160},
    {K::Ecdsa, "1.2.840.10045.4.1", D::Sha1},
    {K::Ecdsa, "1.2.840.10045.4.3.1", D::Sha224},
    {K::Ecdsa, "1.2.840.10045.4.3.2", D::Sha256},
    {K::Ecdsa, "1.2.840.10045.4.3.3", D::Sha384},
    {K::Ecdsa, "1.2.840.10045.4.3.4", D::Sha512},
    {K::Ecdsa, "2.16.840.1.101.3.4.3.9", D::Sha3_224},
    {K::Ecdsa, "2.16.840.1.101.3.4.3.10", D::Sha3_256},
    {K::Ecdsa, "2.16.840.1.101.3.4.3.11", D::Sha3_384},
    {K::Ecdsa, "2.16.840.1.101.3.4.3.12", D::Sha3_512},
    // BSI TR-03111 plain ECDSA: the same scheme, the value read either way.
    {K::Ecdsa, "0.4.0.127.0.7.1.1.4.1.1", D::Sha1},
    {K::Ecdsa, "0.4.0.127.0.7.1.1.4.1.2", D::Sha224},
    {K::Ecdsa, "0.4.0.127.0.7.1.1.4.1.3", D::Sha256},
    {K::Ecdsa, "0.4.0.127.0.7.1.1.4.1.4", D::Sha384},
    {K::Ecdsa, "0.4.0.127.0.7.1.1.4.1.5", D::Sha512},
    {K::Ecdsa, "0.4.0.127.0.7.1.1.4.1.6", D::Ripemd160},
};

// The first three identifiers name a key type without fixing a digest and also serve from_spki();
// the PSS one leaves its digest to the parameters. signature_algorithm() therefore handles these
// four before it searches the table.
constexpr std::string_view kRsaEncryption = "1.2.840.113549.1.1.1";
constexpr std::string_view kEcPublicKey = "1.2.840.10045.2.1";
constexpr std::string_view kEd25519 = "1.3.101.112";
constexpr std::string_view kRsaPss = "1.2.840.113549.1.1.10";
constexpr std::string_view kMgf1 = "1.2.840.113549.1.1.8";

SignError malformed(std::string_view text) { return SignError::malformed(std::string(text)); }

// The one element inside an explicit tag, which must fill it.
std::expected<der::Tlv, SignError> inner(const der::Tlv& tagged) {
  // The nested read keeps the outer element's ber setting, so both levels are parsed by the same
  // rules.
  auto r = der::Tlv::read(tagged.contents, tagged.ber);
  if (!r) return std::unexpected(r.error());
  if (!r->second.empty()) return std::unexpected(malformed("trailing bytes after DER element"));
  return r->first;
}

// A hash AlgorithmIdentifier inside the PSS parameters; its parameters are not looked at.
std::expected<DigestAlg, SignError> pss_hash(const der::Tlv& identifier) {
  auto kids = identifier.children();
  if (!kids) return std::unexpected(kids.error());
  if (kids->empty()) return std::unexpected(malformed("PSS hash"));
  auto dotted = kids->front().oid();
  if (!dotted) return std::unexpected(dotted.error());
  // An identifier that reads well but is not in the table is reported as unsupported, while a
  // broken one was already returned as the parser's own error.
  if (auto d = digest_from_oid(*dotted)) return *d;
  return std::unexpected(SignError::unsupported("digest " + folium_feature::data(*dotted)));
}

}  // namespace

std::string_view name(DigestAlg alg) { return row(alg).name; }
std::size_t digest_length(DigestAlg alg) { return row(alg).length; }
std::string_view digest_oid(DigestAlg alg) { return row(alg).oid; }

std::optional<DigestAlg> digest_from_oid(std::string_view dotted) {
  for (std::size_t i = 0; i < kDigestRows.size(); ++i)
    if (kDigestRows[i].oid == dotted) return static_cast<DigestAlg>(i);
  return std::nullopt;
}

std::expected<std::vector<std::uint8_t>, SignError> digest(
    DigestAlg alg, std::span<const std::span<const std::uint8_t>> parts) {
  auto lib = detail::libcrypto::need();
  if (!lib) return std::unexpected(lib.error());
  const auto* c = *lib;
  const EVP_MD* md = c->digest_by_name(row(alg).openssl);
  std::unique_ptr<EVP_MD_CTX, decltype(c->md_ctx_free)> ctx(c->md_ctx_new(), c->md_ctx_free);
  if (md == nullptr || !ctx || c->digest_init(ctx.get(), md, nullptr) != 1)
    return std::unexpected(
        SignError::of(SignError::Kind::LibcryptoLacks, std::string(row(alg).name) + " digest"));
  // The parts are hashed as one stream, so {ab, c} and {a, bc} give the same digest. Empty parts
  // are skipped, since their data pointer may be null.
  for (const auto& p : parts)
    if (!p.empty()) c->digest_update(ctx.get(), p.data(), p.size());
  // Sized for the longest digest libcrypto can produce, then cut to the n bytes really written,
  // which is 32 for SHA-256.
  std::vector<std::uint8_t> out(EVP_MAX_MD_SIZE);
  unsigned int n = 0;
  c->digest_final(ctx.get(), out.data(), &n);
  out.resize(n);
  return out;
}

std::expected<std::vector<std::uint8_t>, SignError> digest(
    DigestAlg alg, std::initializer_list<std::span<const std::uint8_t>> parts) {
  // The list's backing array lives until this call returns, so a span over it is valid for the
  // whole of the forwarded call.
  return digest(alg, std::span<const std::span<const std::uint8_t>>(parts.begin(), parts.size()));
}

std::expected<SignatureAlgorithm, SignError> signature_algorithm(const der::Tlv& identifier) {
  auto kids = identifier.children();
  if (!kids) return std::unexpected(kids.error());
  if (kids->empty()) return std::unexpected(malformed("empty algorithm"));
  auto dotted = kids->front().oid();
  if (!dotted) return std::unexpected(dotted.error());
  // With a bare key type the identifier does not say which digest was used. The empty digest
  // passes that on to the caller, who has to get it from elsewhere.
  if (*dotted == kRsaEncryption) return SignatureAlgorithm{Scheme::rsa_pkcs1(), std::nullopt};
  if (*dotted == kEcPublicKey) return SignatureAlgorithm{Scheme::ecdsa(), std::nullopt};
  if (*dotted == kEd25519) return SignatureAlgorithm{Scheme::ed25519(), std::nullopt};
  // The parameters are the second child. When they are absent, pss_params() answers with the
  // defaults alone.
  if (*dotted == kRsaPss)
    return pss_params(kids->size() > 1 ? std::optional((*kids)[1]) : std::nullopt);
  for (const auto& r : kSignatureRows)
    if (r.oid == *dotted) return SignatureAlgorithm{Scheme{r.scheme, std::nullopt, D::Sha1}, r.digest};
  return std::unexpected(
      SignError::unsupported("signature algorithm " + folium_feature::data(*dotted)));
}

std::expected<SignatureAlgorithm, SignError> pss_params(const std::optional<der::Tlv>& params) {
  // These values hold for fields that are left out: SHA-1, MGF1 over SHA-1 and a salt of 20 bytes.
  // Parameters that are missing or are not a SEQUENCE leave all three in force.
  DigestAlg hash = D::Sha1;
  DigestAlg mgf1 = D::Sha1;
  std::uint64_t salt = 20;
  if (params && params->tag == 0x30) {
    auto kids = params->children();
    if (!kids) return std::unexpected(kids.error());
    for (const auto& k : *kids) {
      // Only [0] the hash, [1] the mask generation and [2] the salt length are read; elements with
      // other tags are passed over. A tag that occurs twice takes its last value.
      if (k.tag != 0xa0 && k.tag != 0xa1 && k.tag != 0xa2) continue;
      auto in = inner(k);
      if (!in) return std::unexpected(in.error());
      if (k.tag == 0xa0) {
        auto h = pss_hash(*in);
        if (!h) return std::unexpected(h.error());
        hash = *h;
      } else if (k.tag == 0xa1) {
        auto mgf = in->children();
        if (!mgf) return std::unexpected(mgf.error());
        // Made ahead of the tests because an empty identifier and one other than MGF1 are refused
        // with the same error.
        const auto other = SignError::unsupported("PSS mask generation function other than MGF1");
        if (mgf->empty()) return std::unexpected(other);
        auto dotted = mgf->front().oid();
        if (!dotted) return std::unexpected(dotted.error());
        if (*dotted != kMgf1) return std::unexpected(other);
        if (mgf->size() < 2) return std::unexpected(malformed("MGF1 hash"));
        // MGF1's parameter is itself a hash AlgorithmIdentifier, so it is read as the [0] field
        // is. It may differ from the message hash and is kept apart from it.
        auto h = pss_hash((*mgf)[1]);
        if (!h) return std::unexpected(h.error());
        mgf1 = *h;
      } else {
        auto n = in->u64();
        if (!n) return std::unexpected(n.error());
        salt = *n;
      }
    }
  }
  return SignatureAlgorithm{Scheme::rsa_pss(salt, mgf1), hash};
}

namespace {

constexpr std::string_view kNonCanonicalNote =
    "The ECDSA signature is not in canonical DER (trailing bytes, padding or a missing sign "
    "byte); it was read anyway.";
constexpr std::string_view kRawNote =
    "The ECDSA signature is the raw r and s values instead of a DER sequence; it was read anyway.";

// The curves libcrypto verifies, in the order of the key's variants.
struct CurveRow {
  std::string_view oid;
  std::string_view name;  // as "ECDSA {}" and "{} key" show it
  int nid;
  std::size_t size;  // bytes of a coordinate
};

// The row number is shared knowledge: ec_key() switches on it, curve_of() takes it from the key's
// type, and the signing code uses rows 0 and 1 by number. Rows cannot be moved without changing
// those. P-521 needs 66 bytes because 521 bits are 65 bytes and one bit.
constexpr std::array<CurveRow, 6> kCurves = {{
    {"1.2.840.10045.3.1.7", "P-256", NID_X9_62_prime256v1, 32},
    {"1.3.132.0.34", "P-384", NID_secp384r1, 48},
    {"1.3.132.0.35", "P-521", NID_secp521r1, 66},
    {"1.3.36.3.3.2.8.1.1.7", "brainpoolP256r1", NID_brainpoolP256r1, 32},
    {"1.3.36.3.3.2.8.1.1.11", "brainpoolP384r1", NID_brainpoolP384r1, 48},
    {"1.3.36.3.3.2.8.1.1.13", "brainpoolP512r1", NID_brainpoolP512r1, 64},
}};

template <int I>
const CurveRow& curve_of(const PublicKey::Ec<I>&) {
  // The index comes from the key's type at compile time, so a key cannot be paired with another
  // curve's row.
  return kCurves[I];
}

// A key with its point in the variant of curve `i`.
PublicKey ec_key(std::size_t i, Bytes point) {
  // i must be an index into kCurves; the default branch then stands for row 5.
  switch (i) {
    case 0: return {PublicKey::P256{std::move(point)}};
    case 1: return {PublicKey::P384{std::move(point)}};
    case 2: return {PublicKey::P521{std::move(point)}};
    case 3: return {PublicKey::BrainpoolP256r1{std::move(point)}};
    case 4: return {PublicKey::BrainpoolP384r1{std::move(point)}};
    default: return {PublicKey::BrainpoolP512r1{std::move(point)}};
  }
}

Bytes sign_byte_dropped(View contents) {
  // A DER INTEGER puts 00 before a value whose top bit is set, so 00 C1 23 becomes C1 23. Only one
  // byte is removed, and a lone 00 stays, so zero does not become empty.
  if (contents.size() >= 2 && contents[0] == 0) contents = contents.subspan(1);
  return Bytes(contents.begin(), contents.end());
}

Bytes rsa_public_key(const PublicKey::Rsa& k) { return der::seq({der::uint(k.n), der::uint(k.e)}); }

// Unlike sign_byte_dropped() this removes all leading zeros, so a value of zero becomes empty.
View strip(View v) {
  while (!v.empty() && v.front() == 0) v = v.subspan(1);
  return v;
}

// A number of libcrypto from big-endian bytes; the caller frees it.
BIGNUM* number(const detail::libcrypto::Library& c, View v) {
  return c.bn_bin2bn(v.data(), static_cast<int>(v.size()), nullptr);
}

// Whether the big-endian value lies in 1 ... q - 1.
bool in_range(const detail::libcrypto::Library& c, View v, const BIGNUM* q) {
  BIGNUM* b = number(c, v);
  // Zero and q itself both fail, as ECDSA requires of r and s. A failed allocation counts as out
  // of range.
  const bool ok = b != nullptr && !c.bn_is_zero(b) && c.bn_cmp(b, q) < 0;
  c.bn_free(b);
  return ok;
}

// ECDSA on a curve libcrypto knows, with the digest taken as it is.
Verdict ecdsa_platform(const CurveRow& curve, View point, View digest, View signature,
                       Notes& notes) {
  auto lib = detail::libcrypto::need();
  if (!lib) return std::unexpected(lib.error());
  const auto& c = **lib;
  // One error for each way in which the key can be wrong, whether in its form, its length or the
  // point itself.
  const auto bad_key = SignError::malformed(std::string(curve.name) + " key");
  // Our own look at the form, since libcrypto also takes hybrid points and infinity.
  Bytes encoded(point.begin(), point.end());
  if (encoded.empty()) return std::unexpected(bad_key);
  // The first byte fixes the length: 02, 03 and 05 carry one coordinate, 04 carries two. For P-256
  // that is 33 or 65 bytes in all. Work is done on a copy because the 05 form is rewritten before
  // libcrypto sees it.
  const std::uint8_t form = encoded[0];
  if (form == 0x05 && encoded.size() == 1 + curve.size) {
    encoded[0] = 0x02;  // compact: the y of even parity
  } else if (!((form == 0x02 || form == 0x03) && encoded.size() == 1 + curve.size) &&
             !(form == 0x04 && encoded.size() == 1 + 2 * curve.size)) {
    return std::unexpected(bad_key);
  }
  EC_GROUP* group = c.ec_group_new(curve.nid);
  if (group == nullptr)
    return std::unexpected(
        SignError::of(SignError::Kind::LibcryptoLacks, "curve " + std::string(curve.name)));
  EC_POINT* q = c.ec_point_new(group);
  // Decoding also recovers y for the short forms and fails for coordinates that are not on the
  // curve, so no separate curve test follows.
  const bool decoded =
      q != nullptr && c.ec_point_decode(group, q, encoded.data(), encoded.size(), nullptr) == 1;
  // Starts as a key error and turns to false once the point has decoded. A bad key is thus an
  // error, while a bad signature is an ordinary negative verdict.
  Verdict verdict = std::unexpected(bad_key);
  if (decoded) {
    verdict = false;
    const BIGNUM* order = c.ec_group_order(group);
    // r and s come back as two fields of curve.size bytes, for P-256 bytes 0 to 31 and 32 to 63,
    // whatever form the signature had.
    auto rs = ecdsa_rs(signature, curve.size, notes);
    if (rs && in_range(c, View(*rs).first(curve.size), order) &&
        in_range(c, View(*rs).subspan(curve.size), order)) {
      EC_KEY* key = c.ec_key_new();
      ECDSA_SIG* sig = c.ecdsa_sig_new();
      BIGNUM* r = number(c, View(*rs).first(curve.size));
      BIGNUM* s = number(c, View(*rs).subspan(curve.size));
      // ecdsa_sig_set0 comes last in the chain because it takes r and s over on success. If an
      // earlier step fails, both are still owned here and are freed below.
      if (key && sig && r && s && c.ec_key_set_group(key, group) == 1 &&
          c.ec_key_set_public(key, q) == 1 && c.ecdsa_sig_set0(sig, r, s) == 1) {
        r = s = nullptr;  // the signature owns them now
        // ecdsa_verify can return -1 for an internal failure; comparing with 1 makes that false,
        // as for a mismatch.
        verdict = c.ecdsa_verify(digest.data(), static_cast<int>(digest.size()), sig, key) == 1;
      }
      c.bn_free(r);
      c.bn_free(s);
      c.ecdsa_sig_free(sig);
      c.ec_key_free(key);
    }
  }
  c.ec_point_free(q);
  c.ec_group_free(group);
  return verdict;
}

// ECDSA on brainpoolP512r1 with our own arithmetic.
Verdict ecdsa_p512(View point, View digest, View signature, Notes& notes) {
  // The signature is split before the key is looked at, so one that cannot be read gives false
  // even when the key is bad as well.
  auto rs = ecdsa_rs(signature, 64, notes);
  if (!rs) return false;
  const auto bad = SignError::malformed("brainpoolP512r1 key or signature");
  auto lib = detail::libcrypto::need();
  if (!lib) return std::unexpected(lib.error());
  auto curve = ec512::Curve::brainpool_p512r1();
  if (!curve) return std::unexpected(bad);
  // Only the uncompressed form is taken here: 04, then x in bytes 1 to 64 and y in bytes 65 to
  // 128.
  if (point.size() != 129 || point[0] != 0x04) return std::unexpected(bad);
  auto x = ec512::big(point.subspan(1, 64));
  auto y = ec512::big(point.subspan(65, 64));
  // The range tests come before the curve test, and both come before mul_add(), whose arithmetic
  // relies on reduced coordinates of a point that is on the curve.
  if (!x || !y || !curve->field.is_reduced(*x) || !curve->field.is_reduced(*y) ||
      !curve->on_curve(*x, *y))
    return std::unexpected(bad);
  const auto& c = **lib;
  const View r_bytes = View(*rs).first(64);
  const View s_bytes = View(*rs).subspan(64);
  const BIGNUM* q = curve->q.impl()->bn;
  if (!in_range(c, r_bytes, q) || !in_range(c, s_bytes, q)) return false;
  BN_CTX* ctx = c.bn_ctx_new();
  // ECDSA uses the leftmost bits of the digest, as many as the order has, here 512. A shorter
  // digest is used whole.
  BIGNUM* e = number(c, digest.first(std::min<std::size_t>(digest.size(), 64)));
  BIGNUM* r = number(c, r_bytes);
  BIGNUM* s = number(c, s_bytes);
  BIGNUM* w = c.bn_new();
  BIGNUM* u1 = c.bn_new();
  BIGNUM* u2 = c.bn_new();
  Verdict verdict = std::unexpected(bad);
  // w is the inverse of s, u1 = e w and u2 = r w, all modulo q; the signature holds if u1 G + u2
  // key has x equal to r. On y^2 = x^3 + 2x + 2 mod 17 with G = (5, 1), q = 19, key 2G, e = 5, r =
  // 10 and s = 2: w = 10, u1 = 12, u2 = 5, and 12G + 10G = 22G = 3G, whose x is 10.
  if (c.bn_nnmod(e, e, q, ctx) == 1 && c.bn_mod_inverse(w, s, q, ctx) != nullptr &&
      c.bn_mod_mul(u1, e, w, q, ctx) == 1 && c.bn_mod_mul(u2, r, w, q, ctx) == 1) {
    std::array<std::uint8_t, 64> b1{};
    std::array<std::uint8_t, 64> b2{};
    // mul_add() takes Numbers, which own their BIGNUM, so u1 and u2 are passed on as bytes. Both
    // are below q and therefore fit in 64.
    c.bn_bn2binpad(u1, b1.data(), 64);
    c.bn_bn2binpad(u2, b2.data(), 64);
    const ec512::Point key{std::pair{*x, *y}};
    const ec512::Point sum = curve->mul_add(*ec512::big(b1), curve->g, *ec512::big(b2), key);
    verdict = false;
    // Infinity has no x to compare, so the verdict stays false.
    if (sum) {
      // Reduced on a copy, since the BIGNUM belongs to the Number inside sum.
      BIGNUM* rx = c.bn_dup(sum->first.impl()->bn);
      c.bn_nnmod(rx, rx, q, ctx);
      verdict = c.bn_cmp(rx, r) == 0;
      c.bn_free(rx);
    }
  }
  for (BIGNUM* b : {e, r, s, w, u1, u2}) c.bn_free(b);
  c.bn_ctx_free(ctx);
  return verdict;
}

// The Ed25519 field prime 2^255 - 19, the curve constant d and the group order, big-endian.
constexpr std::string_view kEdP = "7fffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffed";
constexpr std::string_view kEdD = "52036cee2b6ffe738cc740797779e89800700a4d4141d8ab75eb4dca135978a3";
// Held as big-endian bytes because verify_message() compares it bytewise with S and needs no
// BIGNUM for that.
constexpr std::array<std::uint8_t, 32> kEdOrder = {
    0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x14, 0xde, 0xf9, 0xde, 0xa2, 0xf7, 0x9c, 0xd6, 0x58, 0x12, 0x63, 0x1a, 0x5c, 0xf5, 0xd3, 0xed};

// The encodings of the eight points of small order, and their non-canonical twins, with the
// sign bit left out of the comparison.
constexpr std::array<std::array<std::uint8_t, 32>, 7> kSmallOrder = {{
    {0x00},
    {0x01},
    {0x26, 0xe8, 0x95, 0x8f, 0xc2, 0xb2, 0x27, 0xb0, 0x45, 0xc3, 0xf4, 0x89, 0xf2, 0xef, 0x98, 0xf0,
     0xd5, 0xdf, 0xac, 0x05, 0xd3, 0xc6, 0x33, 0x39, 0xb1, 0x38, 0x02, 0x88, 0x6d, 0x53, 0xfc, 0x05},
    {0xc7, 0x17, 0x6a, 0x70, 0x3d, 0x4d, 0xd8, 0x4f, 0xba, 0x3c, 0x0b, 0x76, 0x0d, 0x10, 0x67, 0x0f,
     0x2a, 0x20, 0x53, 0xfa, 0x2c, 0x39, 0xcc, 0xc6, 0x4e, 0xc7, 0xfd, 0x77, 0x92, 0xac, 0x03, 0x7a},
    {0xec, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
     0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x7f},
    {0xed, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
     0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x7f},
    {0xee, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
     0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x7f},
}};

bool small_order(View point) {
  for (const auto& bad : kSmallOrder) {
    // Encodings are little-endian with the sign of x in the top bit of the last byte. The mask
    // drops that bit, so one row matches both signs. The point must have 32 bytes, which
    // verify_message() ensures for R and for the key.
    if (std::equal(bad.begin(), bad.begin() + 31, point.begin()) && (point[31] & 0x7f) == bad[31])
      return true;
  }
  return false;
}

BIGNUM* from_hex(const detail::libcrypto::Library& c, std::string_view hex) {
  Bytes b;
  // Two digits make one byte, so 1f gives 31. The condition i + 1 < size would leave out an odd
  // last digit; both constants passed in have an even count.
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    b.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  return number(c, b);
}

// Whether 32 bytes are the encoding of a point of edwards25519 (RFC 8032, 5.1.3).
bool ed25519_decodes(const detail::libcrypto::Library& c, View key) {
  std::array<std::uint8_t, 32> be{};
  // The encoding is little-endian while libcrypto reads big-endian. After the reversal the sign
  // bit of x is the top bit of be[0], and it is cleared so that only y remains.
  for (std::size_t i = 0; i < 32; ++i) be[i] = key[31 - i];
  const bool sign = (be[0] & 0x80) != 0;
  be[0] &= 0x7f;
  BN_CTX* ctx = c.bn_ctx_new();
  BIGNUM* p = from_hex(c, kEdP);
  BIGNUM* d = from_hex(c, kEdD);
  BIGNUM* y = number(c, be);
  BIGNUM* one = c.bn_new();
  BIGNUM* u = c.bn_new();
  BIGNUM* v = c.bn_new();
  BIGNUM* x = c.bn_new();
  const std::uint8_t unit = 1;
  c.bn_bin2bn(&unit, 1, one);
  bool ok = false;
  // A y of p or more is a second spelling of a smaller value and is refused, so ok stays false.
  if (c.bn_cmp(y, p) < 0) {
    // x^2 = (y^2 - 1) / (d y^2 + 1)
    c.bn_mod_mul(u, y, y, p, ctx);
    // v takes d y^2 while u still holds y^2; only then is 1 taken from u. Swapping these steps
    // would put the wrong value into v.
    c.bn_mod_mul(v, u, d, p, ctx);
    c.bn_mod_add(v, v, one, p, ctx);
    c.bn_mod_sub(u, u, one, p, ctx);
    if (c.bn_mod_inverse(v, v, p, ctx) != nullptr) {
      c.bn_mod_mul(u, u, v, p, ctx);
      // x = 0 has no negative counterpart, so a set sign bit is refused there. Otherwise both
      // signs exist and it is enough that a square root does; the root itself is not used.
      if (c.bn_is_zero(u))
        ok = !sign;
      else
        ok = c.bn_mod_sqrt(x, u, p, ctx) != nullptr;
    }
  }
  for (BIGNUM* b : {p, d, y, one, u, v, x}) c.bn_free(b);
  c.bn_ctx_free(ctx);
  return ok;
}

}  // namespace

std::optional<Bytes> ecdsa_rs(View signature, std::size_t size, Notes& notes) {
  // DER is tried first and the raw form only if the DER reading does not fit. Either way the
  // result is r and then s, each exactly size bytes, big-endian.
  auto read = der::Tlv::read(signature, false);
  if (read && read->first.tag == 0x30 &&
      std::ranges::all_of(read->second, [](std::uint8_t b) { return b == 0; })) {
    auto kids = read->first.children();
    if (kids && kids->size() == 2 && (*kids)[0].tag == 0x02 && (*kids)[1].tag == 0x02) {
      // Zero bytes after the sequence are accepted, because a signature may sit in a larger
      // zero-filled space, but they make it non-canonical.
      bool canonical = read->second.empty();
      for (const auto& k : *kids) {
        const View c = k.contents;
        // Three things break canonical form: no content, a set top bit (negative in DER, read as
        // positive here) and a needless leading zero. 00 80 is right, 00 7F is not.
        if (c.empty() || (c[0] & 0x80) != 0 || (c.size() >= 2 && c[0] == 0 && (c[1] & 0x80) == 0))
          canonical = false;
      }
      if (!canonical) notes.push_back(kNonCanonicalNote);
      Bytes out;
      for (const auto& k : *kids) {
        // Stripped and padded again to a fixed width: with size 32, a 33-byte 00-prefixed value
        // becomes 32 bytes and a 31-byte one gets a zero in front. A value still too long ends the
        // reading without trying the raw form.
        const View v = strip(k.contents);
        if (v.size() > size) return std::nullopt;
        out.insert(out.end(), size - v.size(), 0);
        out.insert(out.end(), v.begin(), v.end());
      }
      return out;
    }
  }
  // Also reached by input that starts like DER but is not a sequence of two INTEGERs, since raw r
  // may begin with the same bytes. The length alone decides.
  if (signature.size() == 2 * size) {
    notes.push_back(kRawNote);
    return Bytes(signature.begin(), signature.end());
  }
  return std::nullopt;
}

std::expected<PublicKey, SignError> PublicKey::from_spki(const der::Tlv& spki) {
  auto kids = spki.children();
  if (!kids) return std::unexpected(kids.error());
  // Exactly two parts are allowed: the algorithm with its parameters, and the BIT STRING with the
  // key.
  if (kids->size() != 2) return std::unexpected(malformed("SubjectPublicKeyInfo"));
  auto alg = (*kids)[0].children();
  if (!alg) return std::unexpected(alg.error());
  if (alg->empty()) return std::unexpected(malformed("key algorithm"));
  auto dotted = alg->front().oid();
  if (!dotted) return std::unexpected(dotted.error());
  auto bits = (*kids)[1].bits();
  if (!bits) return std::unexpected(bits.error());
  const Bytes key(bits->begin(), bits->end());
  // The whole element is kept for keys of an unknown kind, so that spki() can give back the same
  // bytes without understanding them.
  const Bytes raw(spki.raw.begin(), spki.raw.end());
  if (*dotted == kRsaEncryption) {
    // For RSA the bit string is itself DER, a sequence of modulus and exponent. Both lose their
    // sign byte here, so that n.size() is the true length of the modulus.
    auto inner = der::Tlv::only(*bits, false);
    if (!inner) return std::unexpected(inner.error());
    auto parts = inner->children();
    if (!parts) return std::unexpected(parts.error());
    if (parts->size() != 2) return std::unexpected(malformed("RSAPublicKey"));
    return PublicKey{Rsa{sign_byte_dropped((*parts)[0].contents),
                         sign_byte_dropped((*parts)[1].contents)}};
  }
  if (*dotted == kEcPublicKey) {
    // Stays when the algorithm names no curve; the key then becomes Unsupported instead of an
    // error, as it does for a curve outside kCurves.
    std::string curve = "?";
    if (alg->size() > 1) {
      auto named = (*alg)[1].oid();
      if (!named) return std::unexpected(named.error());
      curve = *named;
    }
    for (std::size_t i = 0; i < kCurves.size(); ++i)
      if (kCurves[i].oid == curve) return ec_key(i, key);
    return PublicKey{Unsupported{"elliptic curve " + curve, raw}};
  }
  // The length is not looked at here; verify_message() refuses a key that is not 32 bytes.
  if (*dotted == kEd25519) return PublicKey{Ed25519{key}};
  return PublicKey{Unsupported{"public key algorithm " + *dotted, raw}};
}

Bytes PublicKey::spki() const {
  return std::visit(
      [](const auto& k) -> Bytes {
        using K = std::decay_t<decltype(k)>;
        // Known kinds are encoded anew from their parts, while Unsupported returns the bytes it
        // was read from. The last branch serves the curve types, which share the point member and
        // differ only in the identifier curve_of() finds.
        if constexpr (std::is_same_v<K, Rsa>) {
          return der::seq({der::algorithm(kRsaEncryption, der::null()),
                           der::bit_string(rsa_public_key(k))});
        } else if constexpr (std::is_same_v<K, Ed25519>) {
          return der::seq({der::algorithm(kEd25519), der::bit_string(k.key)});
        } else if constexpr (std::is_same_v<K, Unsupported>) {
          return k.spki_der;
        } else {
          return der::seq({der::seq({der::oid(kEcPublicKey), der::oid(curve_of(k).oid)}),
                           der::bit_string(k.point)});
        }
      },
      value);
}

Bytes PublicKey::key_bits() const {
  return std::visit(
      [](const auto& k) -> Bytes {
        using K = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<K, Rsa>) {
          return rsa_public_key(k);
        } else if constexpr (std::is_same_v<K, Ed25519>) {
          return k.key;
        } else if constexpr (std::is_same_v<K, Unsupported>) {
          // An unsupported key has only its full encoding, so the bit string is cut out of it
          // again. A structure that does not fit gives an empty result instead of an error.
          auto spki = der::Tlv::only(k.spki_der, false);
          if (!spki) return {};
          auto kids = spki->children();
          if (!kids || kids->size() < 2) return {};
          const auto& b = (*kids)[1];
          // The first content byte of a BIT STRING counts unused bits. Only 0, meaning whole
          // bytes, is accepted, and that byte is left out of the result.
          if (b.tag != 0x03 || b.contents.empty() || b.contents[0] != 0) return {};
          return Bytes(b.contents.begin() + 1, b.contents.end());
        } else {
          return k.point;
        }
      },
      value);
}

std::string PublicKey::describe() const {
  return std::visit(
      [](const auto& k) -> std::string {
        using K = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<K, Rsa>) {
          // Counted in whole bytes: a modulus of 256 bytes shows as 2048-bit even if its top bit
          // is clear.
          return "RSA " + std::to_string(8 * k.n.size()) + "-bit";
        } else if constexpr (std::is_same_v<K, Ed25519>) {
          return "Ed25519";
        } else if constexpr (std::is_same_v<K, Unsupported>) {
          return "unsupported (" + k.description + ")";
        } else {
          return "ECDSA " + std::string(curve_of(k).name);
        }
      },
      value);
}

Verdict PublicKey::verify_noting(const Scheme& scheme, DigestAlg digest_alg, View digest,
                                 View signature, Notes& notes) const {
  return std::visit(
      [&](const auto& k) -> Verdict {
        using K = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<K, Rsa>) {
          // A scheme that does not belong to the key gives false, as a wrong signature does.
          // Errors are kept for keys that cannot check a digest at all.
          if (scheme.kind == Scheme::Kind::RsaPkcs1)
            return rsa_pad::pkcs1_verify(k.n, k.e, digest_alg, digest, signature, notes);
          if (scheme.kind == Scheme::Kind::RsaPss)
            return rsa_pad::pss_verify(k.n, k.e, scheme, digest_alg, digest, signature, notes);
          return false;
        } else if constexpr (std::is_same_v<K, Ed25519>) {
          return std::unexpected(SignError::unsupported("Ed25519 signs the message, not a digest"));
        } else if constexpr (std::is_same_v<K, Unsupported>) {
          return std::unexpected(SignError::unsupported(folium_feature::data(k.description)));
        } else if constexpr (std::is_same_v<K, BrainpoolP512r1>) {
          // This branch must stay ahead of the last one, which would otherwise take the type as
          // well and send it to ecdsa_platform().
          if (scheme.kind != Scheme::Kind::Ecdsa) return false;
          return ecdsa_p512(k.point, digest, signature, notes);
        } else {
          if (scheme.kind != Scheme::Kind::Ecdsa) return false;
          return ecdsa_platform(curve_of(k), k.point, digest, signature, notes);
        }
      },
      value);
}

Verdict PublicKey::verify_message(const Scheme& scheme, View message, View signature) const {
  if (const auto* u = std::get_if<Unsupported>(&value))
    return std::unexpected(SignError::unsupported(folium_feature::data(u->description)));
  const auto* ed = std::get_if<Ed25519>(&value);
  // Only Ed25519 is verified over the whole message. Other supported keys go through
  // verify_noting() with a digest and get false here.
  if (ed == nullptr || scheme.kind != Scheme::Kind::Ed25519) return false;
  auto lib = detail::libcrypto::need();
  if (!lib) return std::unexpected(lib.error());
  const auto& c = **lib;
  // The length is tested first because ed25519_decodes() reads 32 bytes without checking.
  if (ed->key.size() != 32 || !ed25519_decodes(c, ed->key))
    return std::unexpected(malformed("Ed25519 key"));
  if (signature.size() != 64) return false;
  // Strict RFC 8032: S below the group order, neither R nor the key of small order.
  std::array<std::uint8_t, 32> s_be{};
  // S is the second half of the signature, little-endian. Reversed, it has the same byte order as
  // kEdOrder, so comparing bytes compares the numbers; S equal to the order is refused.
  for (std::size_t i = 0; i < 32; ++i) s_be[i] = signature[63 - i];
  if (!std::ranges::lexicographical_compare(s_be, kEdOrder)) return false;
  if (small_order(signature.first(32)) || small_order(ed->key)) return false;
  EVP_PKEY* key = c.pkey_new_raw_public(EVP_PKEY_ED25519, nullptr, ed->key.data(), 32);
  EVP_MD_CTX* ctx = c.md_ctx_new();
  bool ok = false;
  // No digest is named, because Ed25519 does its own hashing, and the message goes in with a
  // single call. A missing key or context leaves ok false.
  if (key && ctx && c.digest_verify_init(ctx, nullptr, nullptr, nullptr, key) == 1)
    ok = c.digest_verify(ctx, signature.data(), 64, message.data(), message.size()) == 1;
  c.md_ctx_free(ctx);
  c.pkey_free(key);
  return ok;
}

std::expected<Bytes, SignError> PublicKey::store_signature_der(View raw) const {
  // An RSA signature is already in its final form and passes unchanged. For the two curves raw
  // holds r and s side by side at fixed width, which has to become a DER sequence.
  if (std::holds_alternative<Rsa>(value)) return Bytes(raw.begin(), raw.end());
  const bool p256 = std::holds_alternative<P256>(value);
  if (!p256 && !std::holds_alternative<P384>(value))
    return std::unexpected(
        SignError::unsupported("signing with " + folium_feature::data(describe()) + " keys"));
  const CurveRow& curve = kCurves[p256 ? 0 : 1];
  const auto invalid =
      SignError::of(SignError::Kind::InvalidStoreSignature, std::string(curve.name));
  // 64 bytes for P-256 and 96 for P-384. This must hold before raw is split at curve.size below.
  if (raw.size() != 2 * curve.size) return std::unexpected(invalid);
  auto lib = detail::libcrypto::need();
  if (!lib) return std::unexpected(lib.error());
  const auto& c = **lib;
  EC_GROUP* group = c.ec_group_new(curve.nid);
  if (group == nullptr)
    return std::unexpected(
        SignError::of(SignError::Kind::LibcryptoLacks, "curve " + std::string(curve.name)));
  const BIGNUM* q = c.ec_group_order(group);
  // r and s are checked against the order before they are encoded, so a value outside 1 ... q - 1
  // is reported here and does not end up in a signature.
  const bool ok = in_range(c, raw.first(curve.size), q) && in_range(c, raw.subspan(curve.size), q);
  c.ec_group_free(group);
  if (!ok) return std::unexpected(invalid);
  return der::seq({der::uint(raw.first(curve.size)), der::uint(raw.subspan(curve.size))});
}

}  // namespace folium_sign::keys

// ---- Private keys and signing ----

namespace folium_sign::keys {

void wipe(std::span<std::uint8_t> bytes) { detail::libcrypto::wipe(bytes); }

namespace {

using Lib = detail::libcrypto::Library;

// Our own look at an RSA key before libcrypto's: the sizes the program signs with.
std::optional<std::string_view> rsa_size_problem(View modulus) {
  modulus = strip(modulus);
  // Whole bytes first, then one bit less for each leading zero bit of the first byte. 256 bytes
  // starting with 7F count 2047 bits and are TooSmall; 2048 and 8192 themselves pass. Stripping
  // makes the first byte nonzero, so the loop ends within it.
  std::size_t bits = modulus.size() * 8;
  if (!modulus.empty())
    for (std::uint8_t b = modulus[0]; (b & 0x80) == 0 && bits > 0; b <<= 1) --bits;
  if (bits < 2048) return "TooSmall";
  if (bits > 8192) return "TooLarge";
  return std::nullopt;
}

std::shared_ptr<evp_pkey_st> shared_pkey(const Lib& c, EVP_PKEY* key) {
  // Takes the key over. The deleter holds a copy of the function pointer, so it does not depend on
  // the reference c.
  return {key, [free = c.pkey_free](EVP_PKEY* k) { free(k); }};
}

// The point d·G of a curve, uncompressed.
std::expected<Bytes, SignError> public_point(const Lib& c, const CurveRow& row, View scalar) {
  EC_GROUP* group = c.ec_group_new(row.nid);
  if (group == nullptr)
    return std::unexpected(
        SignError::of(SignError::Kind::LibcryptoLacks, "curve " + std::string(row.name)));
  EC_POINT* p = c.ec_point_new(group);
  BIGNUM* d = number(c, scalar);
  // The room for 04, x and y is worked out from the scalar, so the scalar must already be padded
  // to the coordinate size: 32 bytes give 65.
  Bytes out(1 + 2 * scalar.size());
  bool ok =
      p != nullptr && d != nullptr && c.ec_point_mul(group, p, d, nullptr, nullptr, nullptr) == 1 &&
      c.ec_point_encode(group, p, POINT_CONVERSION_UNCOMPRESSED, out.data(), out.size(), nullptr) ==
          out.size();
  // d is the private scalar, so its memory is wiped as it is freed.
  c.bn_clear_free(d);
  c.ec_point_free(p);
  c.ec_group_free(group);
  if (!ok)
    return std::unexpected(SignError::of(SignError::Kind::CryptoFailed, "EC point multiplication"));
  return out;
}

std::expected<PrivateKey, SignError> rsa_from(const Lib& c, View pkcs8, const der::Tlv& octets) {
  TRY_ASSIGN(inner_key, der::Tlv::only(octets.contents, false));
  TRY_ASSIGN(parts, inner_key->children());
  // Element 0 is the version; the modulus and the public exponent follow as elements 1 and 2.
  if (parts->size() < 3) return std::unexpected(malformed("RSAPrivateKey"));
  PublicKey::Rsa pub{sign_byte_dropped((*parts)[1].contents),
                     sign_byte_dropped((*parts)[2].contents)};
  const auto refuse = [](std::string_view reason) {
    return std::unexpected(SignError::malformed("RSA private key: " + std::string(reason)));
  };
  if (auto problem = rsa_size_problem(pub.n)) return refuse(*problem);
  const unsigned char* p = pkcs8.data();
  // The whole PKCS#8 structure is tried first, and the inner RSAPrivateKey only if that fails. d2i
  // functions move the pointer they are given, so each call gets its own.
  EVP_PKEY* key = c.d2i_auto_private_key(nullptr, &p, static_cast<long>(pkcs8.size()));
  if (key == nullptr) {
    const unsigned char* q = inner_key->raw.data();
    key = c.d2i_private_key(EVP_PKEY_RSA, nullptr, &q, static_cast<long>(inner_key->raw.size()));
  }
  if (key == nullptr) return refuse("InvalidEncoding");
  // From here the shared pointer owns the key, so the refusal on the next line frees it too.
  auto pair = shared_pkey(c, key);
  if (c.pkey_base_id(key) != EVP_PKEY_RSA) return refuse("WrongAlgorithm");
  PrivateKey out;
  out.inner = PrivateKey::Rsa{std::move(pair)};
  out.public_key.value = std::move(pub);
  return out;
}

std::expected<PrivateKey, SignError> ec_from(const Lib& c, const std::vector<der::Tlv>& algorithm,
                                             const der::Tlv& octets) {
  TRY_ASSIGN(inner_key, der::Tlv::only(octets.contents, false));
  TRY_ASSIGN(parts, inner_key->children());
  if (parts->size() < 2) return std::unexpected(malformed("ECPrivateKey"));
  TRY_ASSIGN(scalar_element, (*parts)[1].expect(0x04, "EC private key"));
  std::optional<std::string> curve;
  // The curve named beside the algorithm wins. Without one, the [0] element inside the key is
  // used, and only the first such element is looked at.
  if (algorithm.size() >= 2) {
    TRY_ASSIGN(named, algorithm[1].oid());
    curve = *named;
  } else {
    for (std::size_t i = 2; i < parts->size() && !curve; ++i) {
      if ((*parts)[i].tag != 0xa0) continue;
      auto named = der::Tlv::only((*parts)[i].contents, false);
      if (named && named->tag == 0x06)
        if (auto text = named->oid()) curve = *text;
      break;
    }
    if (!curve) return std::unexpected(malformed("EC curve"));
  }
  // Signing covers only the first two rows of kCurves, fewer than verification does. The number
  // later picks both the row and the variant of the key.
  std::size_t which = 0;
  if (*curve == kCurves[0].oid) {
    which = 0;
  } else if (*curve == kCurves[1].oid) {
    which = 1;
  } else {
    return std::unexpected(
        SignError::unsupported("elliptic curve " + folium_feature::data(*curve)));
  }
  const CurveRow& row = kCurves[which];
  const auto bad_key = malformed(std::string(row.name) + " key");
  View given = scalar_element->contents;
  // Encoders may drop leading zeros, so a shorter scalar is accepted down to 24 bytes and filled
  // up on the left: 31 bytes for P-256 get one zero in front. The upper limit keeps row.size -
  // given.size() from wrapping.
  if (given.size() > row.size || given.size() < 24) return std::unexpected(bad_key);
  SecretBytes scalar(row.size - given.size(), 0);
  scalar.insert(scalar.end(), given.begin(), given.end());
  EC_GROUP* group = c.ec_group_new(row.nid);
  if (group == nullptr)
    return std::unexpected(
        SignError::of(SignError::Kind::LibcryptoLacks, "curve " + std::string(row.name)));
  BIGNUM* d = number(c, scalar);
  // A private scalar must lie in 1 ... q - 1; at 0 or q the public point would be infinity.
  const bool in = d != nullptr && !c.bn_is_zero(d) && c.bn_cmp(d, c.ec_group_order(group)) < 0;
  c.bn_clear_free(d);
  c.ec_group_free(group);
  if (!in) return std::unexpected(bad_key);
  // The public key is computed from the scalar. A public point stored in the file is not read, so
  // it cannot disagree with the private part.
  TRY_ASSIGN(point, public_point(c, row, scalar));
  PrivateKey out;
  out.public_key = ec_key(which, std::move(*point));
  if (which == 0) {
    out.inner = PrivateKey::P256{std::move(scalar)};
  } else {
    out.inner = PrivateKey::P384{std::move(scalar)};
  }
  return out;
}

std::expected<Bytes, SignError> hmac_of(const Lib& c, const char* md_name, View key,
                                        std::initializer_list<View> parts) {
  const EVP_MD* md = c.digest_by_name(md_name);
  // The HMAC call wants its input in one piece, so the parts are joined. SecretBytes is used
  // because they can include the private scalar.
  SecretBytes data;
  for (View p : parts) data.insert(data.end(), p.begin(), p.end());
  Bytes out(EVP_MAX_MD_SIZE);
  unsigned int n = 0;
  if (md == nullptr || c.hmac(md, key.data(), static_cast<int>(key.size()), data.data(),
                              data.size(), out.data(), &n) == nullptr)
    return std::unexpected(SignError::of(SignError::Kind::CryptoFailed, "HMAC"));
  out.resize(n);
  return out;
}

// ECDSA with the nonce of RFC 6979, its HMAC over the curve's own hash.
std::expected<Bytes, SignError> ecdsa_sign(const Lib& c, const CurveRow& row, View scalar,
                                           View hash) {
  // One length serves for the coordinates, the order and the HMAC output: 32 with SHA-256 for
  // P-256, 48 with SHA-384 for P-384. Another curve would need its own choice here.
  const std::size_t len = row.size;
  const char* hmac_md = len == 32 ? "SHA256" : "SHA384";
  // bits2int: the leftmost bits of the hash, as many as the order has.
  View e_bytes = hash.size() > len ? hash.first(len) : hash;
  EC_GROUP* group = c.ec_group_new(row.nid);
  BN_CTX* ctx = c.bn_ctx_new();
  BIGNUM* e = number(c, e_bytes);
  BIGNUM* d = number(c, scalar);
  BIGNUM* k = c.bn_new();
  BIGNUM* r = c.bn_new();
  BIGNUM* s = c.bn_new();
  BIGNUM* t = c.bn_new();
  EC_POINT* point = group != nullptr ? c.ec_point_new(group) : nullptr;
  std::expected<Bytes, SignError> result =
      std::unexpected(SignError::of(SignError::Kind::CryptoFailed, "ECDSA signing"));
  // The one place that frees, run on both ways out. k and t are wiped along with d, since either
  // of them together with the signature would give the private key away; s is wiped because it
  // holds the inverse of k for a while.
  const auto release = [&] {
    c.ec_point_free(point);
    c.bn_free(e);
    c.bn_clear_free(d);
    c.bn_clear_free(k);
    c.bn_free(r);
    c.bn_clear_free(s);
    c.bn_clear_free(t);
    c.bn_ctx_free(ctx);
    c.ec_group_free(group);
  };
  if (group == nullptr || ctx == nullptr || e == nullptr || d == nullptr || k == nullptr ||
      r == nullptr || s == nullptr || t == nullptr || point == nullptr) {
    release();
    return result;
  }
  const BIGNUM* q = c.ec_group_order(group);
  // bits2octets of the hash: its integer reduced modulo q, as len bytes.
  SecretBytes h1(len);
  // t is only borrowed here; it is given its real meaning in the loop. e itself stays unreduced,
  // and the modular addition below reduces it.
  c.bn_nnmod(t, e, q, ctx);
  c.bn_bn2binpad(t, h1.data(), static_cast<int>(len));
  // The starting state RFC 6979 lays down: V is all 01 and K is all 00, each as long as the HMAC
  // output.
  SecretBytes v(len, 0x01);
  SecretBytes key(len, 0x00);
  const std::uint8_t zero = 0x00;
  const std::uint8_t one = 0x01;
  bool ok = true;
  // One update of the generator: K = HMAC(K, V || with), then V = HMAC(K, V) with the new K. A
  // failure clears ok, which keeps the signing loop from running on.
  const auto step = [&](View with) {
    auto next = hmac_of(c, hmac_md, key, {v, with});
    if (!next) return ok = false;
    key = SecretBytes(std::move(*next));
    auto nv = hmac_of(c, hmac_md, key, {v});
    if (!nv) return ok = false;
    v = SecretBytes(std::move(*nv));
    return true;
  };
  // The nonce depends only on the private scalar and the hash, so the same key and message give
  // the same signature and no random source is needed.
  SecretBytes seed(scalar.begin(), scalar.end());
  seed.insert(seed.end(), h1.begin(), h1.end());
  SecretBytes with0{zero};
  with0.insert(with0.end(), seed.begin(), seed.end());
  SecretBytes with1{one};
  with1.insert(with1.end(), seed.begin(), seed.end());
  // The two updates differ only in their leading byte, 00 and then 01, and their order is part of
  // the standard. Changing it would yield other nonces.
  step(with0);
  step(with1);
  Bytes encoded(1 + 2 * len);
  // If all rounds fail, or ok was already false, result still holds the error it started with.
  for (int round = 0; ok && round < 64; ++round) {
    auto nv = hmac_of(c, hmac_md, key, {v});
    if (!nv) break;
    v = SecretBytes(std::move(*nv));  // the hash has the order's length: one block is T
    // The last candidate is wiped before its pointer is replaced, so release() has only the
    // current one to free.
    c.bn_clear_free(k);
    k = number(c, v);
    bool done = false;
    // A candidate outside 1 ... q - 1 is thrown away and not reduced, because reducing would make
    // some nonces likelier than others.
    if (k != nullptr && !c.bn_is_zero(k) && c.bn_cmp(k, q) < 0 &&
        c.ec_point_mul(group, point, k, nullptr, nullptr, ctx) == 1 &&
        c.ec_point_encode(group, point, POINT_CONVERSION_UNCOMPRESSED, encoded.data(),
                          encoded.size(), ctx) == encoded.size()) {
      // x starts after the 04 byte. With the small curve used for ecdsa_p512, k = 3 gives x = 10,
      // so r = 10; for d = 2 and e = 5, s = 13 (5 + 20) mod 19 = 2, where 13 is the inverse of 3.
      BIGNUM* x = number(c, View(encoded).subspan(1, len));
      // s = k⁻¹ (e + r d) mod q
      if (x != nullptr && c.bn_nnmod(r, x, q, ctx) == 1 && !c.bn_is_zero(r) &&
          c.bn_mod_mul(t, r, d, q, ctx) == 1 && c.bn_mod_add(t, t, e, q, ctx) == 1 &&
          c.bn_mod_inverse(s, k, q, ctx) != nullptr && c.bn_mod_mul(s, s, t, q, ctx) == 1 &&
          !c.bn_is_zero(s)) {
        Bytes rb(len);
        Bytes sb(len);
        c.bn_bn2binpad(r, rb.data(), static_cast<int>(len));
        c.bn_bn2binpad(s, sb.data(), static_cast<int>(len));
        result = der::seq({der::uint(rb), der::uint(sb)});
        done = true;
      }
      c.bn_free(x);
    }
    if (done) break;
    if (k == nullptr) break;
    // After a rejected candidate K and V are updated with the single byte 00 and without the seed,
    // as RFC 6979 asks. Without this step the next V would not follow the standard.
    step(View(&zero, 1));
  }
  release();
  return result;
}

}  // namespace

std::expected<PrivateKey, SignError> PrivateKey::from_pkcs8(View der) {
  auto lib = detail::libcrypto::need();
  if (!lib) return std::unexpected(lib.error());
  const auto& c = **lib;
  TRY_ASSIGN(top, der::Tlv::read(der, false));
  if (!top->second.empty()) return std::unexpected(malformed("trailing bytes after DER element"));
  TRY_ASSIGN(info, top->first.children());
  // Version, algorithm and key octets are needed; elements after these, such as attributes, are
  // not looked at.
  if (info->size() < 3) return std::unexpected(malformed("PrivateKeyInfo"));
  TRY_ASSIGN(algorithm, (*info)[1].children());
  if (algorithm->empty()) return std::unexpected(malformed("key algorithm"));
  TRY_ASSIGN(oid, algorithm->front().oid());
  TRY_ASSIGN(octets, (*info)[2].expect(0x04, "private key"));
  // Only a starting value: both branches that go on assign it, and the third returns.
  std::expected<PrivateKey, SignError> key = std::unexpected(SignError{});
  if (*oid == kRsaEncryption) {
    key = rsa_from(c, der, *octets);
  } else if (*oid == kEcPublicKey) {
    key = ec_from(c, *algorithm, *octets);
  } else {
    return std::unexpected(
        SignError::unsupported("private key algorithm " + folium_feature::data(*oid)));
  }
  // The encoding as given is kept beside the parsed key, and only when parsing succeeded.
  if (key) key->pkcs8 = SecretBytes(der.begin(), der.end());
  return key;
}

std::expected<PrivateKey, SignError> PrivateKey::generate_rsa(std::uint64_t bits) {
  // New keys come in three sizes only, while a key that is loaded may have from 2048 to 8192 bits.
  if (bits != 2048 && bits != 3072 && bits != 4096)
    return std::unexpected(SignError::unsupported(std::to_string(bits) + "-bit RSA keys"));
  auto lib = detail::libcrypto::need();
  if (!lib) return std::unexpected(lib.error());
  const auto& c = **lib;
  EVP_PKEY_CTX* ctx = c.pkey_ctx_new_id(EVP_PKEY_RSA, nullptr);
  EVP_PKEY* key = nullptr;
  const bool made = ctx != nullptr && c.pkey_keygen_init(ctx) == 1 &&
                    c.pkey_set_rsa_bits(ctx, static_cast<int>(bits)) == 1 &&
                    c.pkey_keygen(ctx, &key) == 1;
  if (ctx != nullptr) c.pkey_ctx_free(ctx);
  if (!made || key == nullptr) {
    // Key generation may have failed before or after key was set; pkey_free accepts null.
    c.pkey_free(key);
    return std::unexpected(SignError::of(SignError::Kind::CryptoFailed, "RSA key generation"));
  }
  // Held so that the returns below free the key. The result does not use this object, since
  // from_pkcs8() parses the encoding into a new one.
  auto pair = shared_pkey(c, key);
  PKCS8_PRIV_KEY_INFO* info = c.pkey_to_pkcs8(key);
  unsigned char* encoded = nullptr;
  const int n = info != nullptr ? c.i2d_pkcs8(info, &encoded) : -1;
  if (info != nullptr) c.pkcs8_free(info);
  if (n <= 0 || encoded == nullptr)
    return std::unexpected(SignError::of(SignError::Kind::CryptoFailed, "RSA key encoding"));
  SecretBytes bytes(encoded, encoded + n);
  // This buffer belongs to libcrypto and contains the private key in clear, so it is wiped after
  // copying and before it is freed.
  c.cleanse(encoded, static_cast<std::size_t>(n));
  c.crypto_free(encoded, __FILE__, __LINE__);
  // Going through the loader gives a generated key the same checks and the same fields as one read
  // from a file.
  return from_pkcs8(bytes);
}

std::expected<PrivateKey, SignError> PrivateKey::generate_p256() {
  auto lib = detail::libcrypto::need();
  if (!lib) return std::unexpected(lib.error());
  const auto& c = **lib;
  const CurveRow& row = kCurves[0];
  EC_GROUP* group = c.ec_group_new(row.nid);
  if (group == nullptr)
    return std::unexpected(
        SignError::of(SignError::Kind::LibcryptoLacks, "curve " + std::string(row.name)));
  SecretBytes scalar(32);
  bool valid = false;
  // Draws 32 random bytes until they form a number in 1 ... q - 1. Drawing again instead of
  // reducing keeps the scalars equally likely.
  while (!valid) {
    if (c.rand_bytes(scalar.data(), 32) != 1) {
      char text[256] = {};
      // The reason is taken from libcrypto's error queue before another library call can change
      // it.
      c.err_string(c.err_get(), text, sizeof text);
      c.ec_group_free(group);
      return std::unexpected(SignError::of(SignError::Kind::NoRandomness, std::string(text)));
    }
    BIGNUM* d = number(c, scalar);
    valid = d != nullptr && !c.bn_is_zero(d) && c.bn_cmp(d, c.ec_group_order(group)) < 0;
    c.bn_clear_free(d);
  }
  c.ec_group_free(group);
  TRY_ASSIGN(point, public_point(c, row, scalar));
  // An ECPrivateKey of version 1 with the scalar and, under [1], the public point. It names no
  // curve itself, so the AlgorithmIdentifier built next must, and ec_from() reads it there.
  SecretBytes ec_private(der::seq({der::uint(std::vector<std::uint8_t>{1}), der::tlv(0x04, scalar),
                                   der::tlv(0xa1, der::bit_string(*point))}));
  SecretBytes info(der::seq({der::uint(std::vector<std::uint8_t>{}),
                             der::seq({der::oid(kEcPublicKey), der::oid(row.oid)}),
                             der::tlv(0x04, ec_private)}));
  return from_pkcs8(info);
}

PrivateKey PrivateKey::external(std::shared_ptr<const ExternalKey> key, PublicKey public_key) {
  PrivateKey out;
  // The private part stays with the ExternalKey object, so pkcs8 is left as default-constructed
  // and sign() hands the work on.
  out.inner = External{std::move(key)};
  out.public_key = std::move(public_key);
  return out;
}

std::expected<Bytes, SignError> PrivateKey::sign(DigestAlg alg, View message) const {
  // Narrower than what can be verified. The test stands before the External branch, so it binds
  // external keys too.
  if (alg != DigestAlg::Sha256 && alg != DigestAlg::Sha384 && alg != DigestAlg::Sha512)
    return std::unexpected(SignError::unsupported(std::string(name(alg)) + " for new signatures"));
  // The external key receives the message itself and not its digest, so the hashing is left to it.
  if (const auto* ext = std::get_if<External>(&inner)) return ext->key->sign(alg, message);
  auto lib = detail::libcrypto::need();
  if (!lib) return std::unexpected(lib.error());
  const auto& c = **lib;
  if (const auto* rsa = std::get_if<Rsa>(&inner)) {
    const auto failed = SignError::of(SignError::Kind::CryptoFailed, "RSA signing");
    const EVP_MD* md = c.digest_by_name(row(alg).openssl);
    std::unique_ptr<EVP_MD_CTX, decltype(c.md_ctx_free)> ctx(c.md_ctx_new(), c.md_ctx_free);
    // Signing takes two calls: with a null output the first only reports the room needed, and the
    // second signs and sets the length really used, to which out is cut.
    std::size_t size = 0;
    if (md == nullptr || !ctx ||
        c.digest_sign_init(ctx.get(), nullptr, md, nullptr, rsa->pair.get()) != 1 ||
        c.digest_sign(ctx.get(), nullptr, &size, message.data(), message.size()) != 1)
      return std::unexpected(failed);
    Bytes out(size);
    if (c.digest_sign(ctx.get(), out.data(), &size, message.data(), message.size()) != 1)
      return std::unexpected(failed);
    out.resize(size);
    return out;
  }
  const bool p256 = std::holds_alternative<P256>(inner);
  // Rsa and External have returned by now, which leaves the two curve variants.
  const SecretBytes& scalar = p256 ? std::get<P256>(inner).scalar : std::get<P384>(inner).scalar;
  // Hashed with the digest the caller chose, which need not match the curve: with SHA-512 on
  // P-256, ecdsa_sign() uses the first 32 of the 64 bytes.
  TRY_ASSIGN(hash, digest(alg, {message}));
  return ecdsa_sign(c, kCurves[p256 ? 0 : 1], scalar, *hash);
}

Bytes PrivateKey::signature_algorithm(DigestAlg alg) const {
  // Decided from the public key and not from inner, so it works for external keys as well. A key
  // that is not RSA is treated as ECDSA.
  const bool rsa = std::holds_alternative<PublicKey::Rsa>(public_key.value);
  for (const auto& r : kSignatureRows) {
    if (r.digest != alg) continue;
    // RSA identifiers carry an explicit NULL as parameters, while ECDSA identifiers carry none.
    if (rsa && r.scheme == K::RsaPkcs1) return der::algorithm(r.oid, der::null());
    if (!rsa && r.scheme == K::Ecdsa) return der::algorithm(r.oid);
  }
  // No ECDSA identifier names the SHA-512/t digests; `sign` refuses them before any use.
  return der::algorithm("1.2.840.10045.4.3.2");
}

std::expected<PrivateKey, SignError> generate_key(std::string_view name) {
  // Names are matched exactly, case included; another spelling is reported as unsupported together
  // with the name.
  if (name == "rsa2048") return PrivateKey::generate_rsa(2048);
  if (name == "rsa3072") return PrivateKey::generate_rsa(3072);
  if (name == "rsa4096") return PrivateKey::generate_rsa(4096);
  if (name == "p256") return PrivateKey::generate_p256();
  return std::unexpected(SignError::unsupported(std::string(name) + " keys"));
}

}  // namespace folium_sign::keys
