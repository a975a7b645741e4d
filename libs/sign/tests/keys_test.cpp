// The digests against openssl's, and signature AlgorithmIdentifiers read as the table and
// RFC 8017 say.

#include "folium/sign/keys.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "folium/testing/hex.hpp"
#include "folium/testing/tools.hpp"

namespace {

namespace der = folium_sign::der;
namespace keys = folium_sign::keys;
using keys::DigestAlg;
using keys::Scheme;
using Bytes = std::vector<std::uint8_t>;

// Lower-case, as openssl prints a digest.
std::string digest_hex(const Bytes& b) { return folium_testing::hex(b, folium_testing::HexDigits::Lower); }

// The message goes in as two parts, "ab" and "c", while openssl hashes "abc" whole, so a result
// that depended on where the parts divide would show. Each digest is also compared on the empty
// message.
TEST(Digests, AgreeWithOpensslOverPartsInOnePass) {
  if (!folium_testing::have_tool("openssl")) GTEST_SKIP() << "openssl is not installed";
  const std::vector<std::pair<DigestAlg, std::string>> flags = {
      {DigestAlg::Sha1, "-sha1"},          {DigestAlg::Sha224, "-sha224"},
      {DigestAlg::Sha256, "-sha256"},      {DigestAlg::Sha384, "-sha384"},
      {DigestAlg::Sha512, "-sha512"},      {DigestAlg::Sha512_224, "-sha512-224"},
      {DigestAlg::Sha512_256, "-sha512-256"}, {DigestAlg::Sha3_224, "-sha3-224"},
      {DigestAlg::Sha3_256, "-sha3-256"},  {DigestAlg::Sha3_384, "-sha3-384"},
      {DigestAlg::Sha3_512, "-sha3-512"},  {DigestAlg::Ripemd160, "-ripemd160"},
  };
  // A digest added to the library's table without an openssl flag here stops the test instead of
  // going unchecked. Only the counts are compared, so each row must name a different digest.
  ASSERT_EQ(flags.size(), std::size(keys::kDigests));
  const Bytes ab = {'a', 'b'};
  const Bytes c = {'c'};
  for (const auto& [alg, flag] : flags) {
    SCOPED_TRACE(std::string(keys::name(alg)));
    // With -r openssl prints the hex digest, a space and then the input's name, which is why the
    // comparisons cut its output at the first space.
    auto r = folium_testing::run_tool({"openssl", "dgst", flag, "-r"}, "abc");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    auto ours = keys::digest(alg, {ab, c});
    ASSERT_TRUE(ours) << ours.error().message();
    EXPECT_EQ(ours->size(), keys::digest_length(alg));
    EXPECT_EQ(digest_hex(*ours), r.out.substr(0, r.out.find(' ')));
    // An empty list of parts must give the digest of the empty message, not an error.
    auto empty = keys::digest(alg, {});
    auto judged = folium_testing::run_tool({"openssl", "dgst", flag, "-r"}, "");
    EXPECT_EQ(digest_hex(*empty), judged.out.substr(0, judged.out.find(' ')));
  }
}

TEST(Digests, NamesLengthsAndIdentifiers) {
  struct Row {
    DigestAlg alg;
    std::string name;
    std::size_t length;
    std::string oid;
  };
  // Values written out by hand pin the names, lengths and OIDs themselves. The round trip after
  // the loop covers every digest, but it would also pass if an OID were wrong in the same way in
  // both directions.
  const std::vector<Row> rows = {
      {DigestAlg::Sha1, "SHA-1", 20, "1.3.14.3.2.26"},
      {DigestAlg::Sha256, "SHA-256", 32, "2.16.840.1.101.3.4.2.1"},
      {DigestAlg::Sha512_224, "SHA-512/224", 28, "2.16.840.1.101.3.4.2.5"},
      {DigestAlg::Sha3_512, "SHA3-512", 64, "2.16.840.1.101.3.4.2.10"},
      {DigestAlg::Ripemd160, "RIPEMD-160", 20, "1.3.36.3.2.1"},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(keys::name(r.alg), r.name);
    EXPECT_EQ(keys::digest_length(r.alg), r.length);
    EXPECT_EQ(keys::digest_oid(r.alg), r.oid);
    EXPECT_EQ(keys::digest_from_oid(r.oid), r.alg);
  }
  for (auto alg : keys::kDigests) EXPECT_EQ(keys::digest_from_oid(keys::digest_oid(alg)), alg);
  // This is the SHA-2 and SHA-3 OIDs' common stem, one component short, so a lookup that matched
  // by prefix would wrongly find a digest.
  EXPECT_EQ(keys::digest_from_oid("2.16.840.1.101.3.4.2"), std::nullopt);
}

// An AlgorithmIdentifier of `oid` with the given encoded parameters.
Bytes identifier(std::string_view oid, std::vector<Bytes> params = {}) {
  // With no params the SEQUENCE holds the OID alone, which is a different encoding from one with
  // an explicit NULL. The cases below rely on being able to write both.
  std::vector<Bytes> parts = {der::oid(oid)};
  parts.insert(parts.end(), params.begin(), params.end());
  return der::seq(parts);
}

// The tag is the whole identifier byte: 0xa0 is the constructed context tag [0], 0xa2 is [2]. The
// inner bytes must already be a complete element, because they are wrapped and not retagged.
Bytes tagged(std::uint8_t tag, const Bytes& inner) { return der::tlv(tag, inner); }

// Success and failure both come back as one string, so a single table can hold accepted
// identifiers and exact error messages side by side.
std::string read_algorithm(const Bytes& encoded) {
  auto tlv = der::Tlv::only(encoded, false);
  if (!tlv) return tlv.error().message();
  auto a = keys::signature_algorithm(*tlv);
  if (!a) return a.error().message();
  const auto& [scheme, digest] = *a;
  // The kind's numeric value is the index, so these names must stay in the order of Scheme::Kind,
  // and a new kind needs its name here.
  static const char* kinds[] = {"RsaPkcs1", "RsaPss", "Ecdsa", "Ed25519"};
  std::string out = kinds[static_cast<int>(scheme.kind)];
  // An identifier can name the key algorithm without a digest, as 1.2.840.113549.1.1.1 does, and
  // then reads "RsaPkcs1 none".
  out += digest ? " " + std::string(keys::name(*digest)) : " none";
  if (scheme.kind == Scheme::Kind::RsaPss)
    out += " mgf1 " + std::string(keys::name(scheme.mgf1_digest)) + " salt " +
           (scheme.salt_length ? std::to_string(*scheme.salt_length) : "any");
  return out;
}

TEST(SignatureAlgorithms, ReadFromIdentifiers) {
  const std::string pss = "1.2.840.113549.1.1.10";
  const Bytes sha256 = identifier("2.16.840.1.101.3.4.2.1", {der::null()});
  // The SHA-1 identifier inside has no parameters while the SHA-256 one above has a NULL, so the
  // PSS case that uses both reads each form.
  const Bytes mgf1_sha1 = identifier("1.2.840.113549.1.1.8", {identifier("1.3.14.3.2.26")});
  const Bytes salt32 = Bytes{0x02, 0x01, 0x20};
  struct Case {
    Bytes encoded;
    std::string result;
  };
  // Absent, NULL and empty PSS parameters must all give the defaults: SHA-1, MGF1 with SHA-1, salt
  // 20. The refused salts each break the INTEGER differently: 02 01 80 is -128, 02 00 has no
  // contents, the ten-byte one is too wide although its value is 1, and the nine-byte one is 2^64,
  // one more than 64 bits hold.
  const std::vector<Case> cases = {
      {identifier(pss), "RsaPss SHA-1 mgf1 SHA-1 salt 20"},
      {identifier(pss, {der::null()}), "RsaPss SHA-1 mgf1 SHA-1 salt 20"},
      {identifier(pss, {der::seq({})}), "RsaPss SHA-1 mgf1 SHA-1 salt 20"},
      {identifier(pss, {der::seq({tagged(0xa0, sha256), tagged(0xa1, mgf1_sha1),
                                  tagged(0xa2, salt32)})}),
       "RsaPss SHA-256 mgf1 SHA-1 salt 32"},
      // trailerField is never looked at; an unknown [5] is skipped; a later [2] overrides.
      {identifier(pss, {der::seq({tagged(0xa2, salt32), tagged(0xa3, Bytes{0x02, 0x01, 0x02}),
                                  tagged(0xa5, Bytes{0x05, 0x00}),
                                  tagged(0xa2, Bytes{0x02, 0x02, 0x00, 0x14})})}),
       "RsaPss SHA-1 mgf1 SHA-1 salt 20"},
      {identifier(pss, {der::seq({tagged(0xa2, Bytes{0x02, 0x01, 0x80})})}),
       "malformed data: expected a small non-negative INTEGER"},
      {identifier(pss, {der::seq({tagged(0xa2, Bytes{0x02, 0x00})})}),
       "malformed data: expected a small non-negative INTEGER"},
      {identifier(pss, {der::seq({tagged(0xa2, Bytes{0x02, 0x0A, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1})})}),
       "malformed data: expected a small non-negative INTEGER"},
      {identifier(pss, {der::seq({tagged(0xa2, Bytes{0x02, 0x09, 1, 0, 0, 0, 0, 0, 0, 0, 0})})}),
       "malformed data: expected a small non-negative INTEGER"},
      {identifier(pss, {der::seq({tagged(0xa2, Bytes{0x02, 0x01, 0x20, 0x05, 0x00})})}),
       "malformed data: trailing bytes after DER element"},
      {identifier(pss, {der::seq({tagged(0xa0, der::seq({}))})}), "malformed data: PSS hash"},
      {identifier(pss, {der::seq({tagged(0xa0, identifier("1.2.3.4"))})}),
       "not supported: digest 1.2.3.4"},
      {identifier(pss, {der::seq({tagged(0xa1, identifier("1.2.3.4"))})}),
       "not supported: PSS mask generation function other than MGF1"},
      {identifier(pss, {der::seq({tagged(0xa1, der::seq({}))})}),
       "not supported: PSS mask generation function other than MGF1"},
      {identifier(pss, {der::seq({tagged(0xa1, identifier("1.2.840.113549.1.1.8"))})}),
       "malformed data: MGF1 hash"},
      {identifier("0.4.0.127.0.7.1.1.4.1.3"), "Ecdsa SHA-256"},
      {identifier("1.2.840.10045.4.3.2", {der::null()}), "Ecdsa SHA-256"},
      {identifier("0.4.0.127.0.7.1.1.4.1.6"), "Ecdsa RIPEMD-160"},
      {identifier("1.2.840.113549.1.1.1", {der::null()}), "RsaPkcs1 none"},
      {identifier("1.2.840.113549.1.1.11", {der::null()}), "RsaPkcs1 SHA-256"},
      {identifier("1.2.840.113549.1.1.16"), "RsaPkcs1 SHA-512/256"},
      {identifier("2.16.840.1.101.3.4.3.16"), "RsaPkcs1 SHA3-512"},
      {identifier("1.2.840.10045.2.1"), "Ecdsa none"},
      {identifier("1.3.101.112"), "Ed25519 none"},
      {identifier("1.2.840.10040.4.3"), "not supported: signature algorithm 1.2.840.10040.4.3"},
      {der::seq({}), "malformed data: empty algorithm"},
      {der::seq({der::null()}), "malformed data: expected an OID"},
  };
  // The index printed on failure is the row's position counted from zero; the remaining rows still
  // run.
  for (std::size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(read_algorithm(cases[i].encoded), cases[i].result) << i;
}

}  // namespace
