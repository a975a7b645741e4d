// Private keys: loaded from PKCS #8, generated, and signing; deterministic ECDSA against the
// published vectors, and every signature checked by openssl.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "folium/sign/der.hpp"
#include "folium/sign/key_kinds.hpp"
#include "folium/sign/keys.hpp"
#include "folium/testing/tools.hpp"
#include "identities.hpp"

namespace {

namespace der = folium_sign::der;
namespace keys = folium_sign::keys;
using folium_testing::run_tool;
using keys::Bytes;
using keys::DigestAlg;
using keys::PrivateKey;

using folium_testing::unhex;
using signing_tests::bytes_of;
using signing_tests::hex;

// A PKCS #8 EC key: the curve in the algorithm's parameters, in the ECPrivateKey's [0], or
// in neither.
Bytes ec_pkcs8(keys::View scalar, std::string_view curve, bool in_algorithm, bool in_key) {
  // 1.2.840.10045.2.1 says only that this is an elliptic curve key; the curve has to be named
  // separately.
  std::vector<der::Encoded> algorithm = {der::oid("1.2.840.10045.2.1")};
  if (in_algorithm) algorithm.push_back(der::oid(curve));
  // The scalar goes in as given, with no padding or length check, which lets the tests build keys
  // with scalars of the wrong size.
  std::vector<der::Encoded> key = {der::uint(Bytes{1}), der::tlv(0x04, scalar)};
  // 0xa0 is the constructed context tag [0], where ECPrivateKey keeps its optional curve.
  if (in_key) key.push_back(der::tlv(0xa0, der::oid(curve)));
  // The ECPrivateKey is encoded whole and then wrapped in an OCTET STRING, so a reader has to
  // parse DER inside DER.
  return der::seq({der::uint(Bytes{}), der::seq(algorithm), der::tlv(0x04, der::seq(key))});
}

// r and s of a DER ECDSA-Sig-Value, each as `size` bytes.
std::pair<std::string, std::string> rs(const Bytes& signature, std::size_t size) {
  auto tlv = der::Tlv::only(signature, false);
  EXPECT_TRUE(tlv);
  auto parts = tlv->children();
  EXPECT_TRUE(parts && parts->size() == 2);
  // DER integers vary in length, while the vectors have a fixed width. An r starting with EF is
  // stored as 33 bytes with a 00 in front, which is stripped to give 32; a value with leading zero
  // bytes is stored shorter and gets them back on the left.
  const auto fixed = [&](keys::View v) {
    while (v.size() > size && v[0] == 0) v = v.subspan(1);
    Bytes out(size - v.size(), 0);
    out.insert(out.end(), v.begin(), v.end());
    return hex(out);
  };
  return {fixed((*parts)[0].contents), fixed((*parts)[1].contents)};
}

// The object identifiers of the two curves, in the dotted form that `der::oid` takes.
constexpr std::string_view kP256 = "1.2.840.10045.3.1.7";
constexpr std::string_view kP384 = "1.3.132.0.34";
// The private scalars behind the vectors below: 32 bytes for P-256 and 48 for P-384.
constexpr std::string_view kP256Scalar =
    "C9AFA9D845BA75166B5C215767B1D6934E50C3DB36E89B127B8A622B120F6721";
constexpr std::string_view kP384Scalar =
    "6B9D3DAD2E1B8C1C05B19875B6659F4DE23C3B667BF297BA9AA47740787137D896D5724E4C70A825F872C9EA60D2ED"
    "F5";

// Deterministic ECDSA derives its nonce from the key and the message, so r and s can be compared
// exactly. With a random nonce they would differ on every run.
TEST(SigningKeys, DeterministicEcdsaGivesThePublishedVectors) {
  struct Case {
    std::string_view curve;
    std::string_view scalar;
    DigestAlg digest;
    std::string_view message;
    std::string_view r;
    std::string_view s;
  };
  const Case cases[] = {
      {kP256, kP256Scalar, DigestAlg::Sha256, "sample",
       "EFD48B2AACB6A8FD1140DD9CD45E81D69D2C877B56AAF991C34D0EA84EAF3716",
       "F7CB1C942D657C41D436C7A1B6E29F65F3E900DBB9AFF4064DC4AB2F843ACDA8"},
      {kP256, kP256Scalar, DigestAlg::Sha256, "test",
       "F1ABB023518351CD71D881567B1EA663ED3EFCF6C5132B354F28D3B0B7D38367",
       "019F4113742A2B14BD25926B49C649155F267E60D3814B4C0CC84250E46F0083"},
      {kP384, kP384Scalar, DigestAlg::Sha384, "sample",
       "94EDBB92A5ECB8AAD4736E56C691916B3F88140666CE9FA73D64C4EA95AD133C81A648152E44ACF96E36DD1E80F"
       "ABE46",
       "99EF4AEB15F178CEA1FE40DB2603138F130E740A19624526203B6351D0A3A94FA329C145786E679E7B82C71A386"
       "28AC8"},
      {kP384, kP384Scalar, DigestAlg::Sha384, "test",
       "8203B63D3C853E8D77227FB377BCF7B7B772E97892A80F36AB775D509D7A5FEB0542A7F0812998DA8F1DD3CA3CF"
       "023DB",
       "DDD0760448D42D8A43AF45AF836FCE4DE8BE06B485E9B61B827C2F13173923E06A739F040649A667BF3B828246B"
       "AA5A5"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(k.curve) + " " + std::string(k.message));
    auto key = PrivateKey::from_pkcs8(ec_pkcs8(unhex(k.scalar), k.curve, true, false));
    ASSERT_TRUE(key) << key.error().message();
    auto signature = key->sign(k.digest, bytes_of(k.message));
    ASSERT_TRUE(signature) << signature.error().message();
    // The scalar is hex text, so half its length is the byte size of r and s: 64 digits give 32
    // and 96 give 48.
    const auto [r, s] = rs(*signature, k.scalar.size() / 2);
    EXPECT_EQ(r, k.r);
    EXPECT_EQ(s, k.s);
    // The whole encoding is compared here, not just r and s.
    EXPECT_EQ(*key->sign(k.digest, bytes_of(k.message)), *signature);
  }
  // The public point is the scalar times the base point.
  auto key = PrivateKey::from_pkcs8(ec_pkcs8(unhex(kP256Scalar), kP256, true, false));
  ASSERT_TRUE(key);
  // The point is uncompressed: 04, then X and Y of 32 bytes each, 65 bytes in all. The key was
  // built without a public point, so loading had to work it out from the scalar.
  EXPECT_EQ(hex(std::get<keys::PublicKey::P256>(key->public_key.value).point),
            "0460FED4BA255A9D31C961EB74C6356D68C049B8923B61FA6CE669622E60F29FB6"
            "7903FE1008B8BC99A41AE9E95628BC64F2F1B20C2D7E9F5177A3C294D4462299");
}

// Each row is passed to `from_pkcs8`, and the exact message shows which check refused it. The rows
// that load mark the edge of what is tolerated.
TEST(SigningKeys, LoadingRefusesWhatCannotSign) {
  const Bytes p256 = unhex(kP256Scalar);
  // The shortened scalars lose their leading bytes and so are other numbers, not the same key
  // written shorter.
  const Bytes short31(p256.begin() + 1, p256.end());
  const Bytes short23(p256.begin() + 9, p256.end());
  // This is the same number as the P-256 scalar, with one zero byte in front; it is refused for
  // its length alone.
  Bytes long33 = {0};
  long33.insert(long33.end(), p256.begin(), p256.end());
  // The key itself is good; the extra byte lies after its outer SEQUENCE.
  Bytes trailing = ec_pkcs8(p256, kP256, true, false);
  trailing.push_back(0);
  struct Case {
    std::string name;
    Bytes pkcs8;
    std::string error;  // empty: loads
  };
  // A scalar one byte short loads, but one of 23 bytes doesn't, nor does one of 33 bytes or one
  // that is zero. The curve may be named in either place or, when the names agree, in both. The
  // last rows break the outer structure: a missing private key, an empty algorithm, and a NULL
  // (tag 05) where the OCTET STRING (tag 04) belongs.
  const std::vector<Case> cases = {
      {"both curve names", ec_pkcs8(p256, kP256, true, true), ""},
      {"31-byte scalar", ec_pkcs8(short31, kP256, true, false), ""},
      {"curve only in [0]", ec_pkcs8(unhex(kP384Scalar), kP384, false, true), ""},
      {"23-byte scalar", ec_pkcs8(short23, kP256, true, false), "malformed data: P-256 key"},
      {"33-byte scalar", ec_pkcs8(long33, kP256, true, false), "malformed data: P-256 key"},
      {"zero scalar", ec_pkcs8(Bytes(32, 0), kP256, true, false), "malformed data: P-256 key"},
      {"no curve", ec_pkcs8(p256, kP256, false, false), "malformed data: EC curve"},
      {"P-521", ec_pkcs8(Bytes(66, 1), "1.3.132.0.35", true, false),
       "not supported: elliptic curve 1.3.132.0.35"},
      {"trailing byte", trailing, "malformed data: trailing bytes after DER element"},
      {"two children", der::seq({der::uint(Bytes{}), der::seq({der::oid("1.2.840.10045.2.1")})}),
       "malformed data: PrivateKeyInfo"},
      {"no algorithm",
       der::seq(
           {der::uint(Bytes{}), der::seq(std::vector<der::Encoded>{}), der::tlv(0x04, Bytes{})}),
       "malformed data: key algorithm"},
      {"key not an OCTET STRING",
       der::seq({der::uint(Bytes{}), der::seq({der::oid("1.2.840.10045.2.1")}), der::null()}),
       "malformed data: private key: expected tag 0x04, found 0x05"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    auto key = PrivateKey::from_pkcs8(k.pkcs8);
    if (k.error.empty()) {
      ASSERT_TRUE(key) << key.error().message();
      // A loaded key keeps its PKCS #8 byte for byte. The 31-byte scalar, for one, is not
      // rewritten to 32 bytes.
      EXPECT_EQ(key->pkcs8, keys::SecretBytes(k.pkcs8.begin(), k.pkcs8.end()));
    } else {
      ASSERT_FALSE(key);
      EXPECT_EQ(key.error().message(), k.error);
    }
  }
  // The table shows that a curve named only in [0] loads; this shows that it also decides the kind
  // of key.
  auto p384 = PrivateKey::from_pkcs8(ec_pkcs8(unhex(kP384Scalar), kP384, false, true));
  ASSERT_TRUE(p384);
  EXPECT_TRUE(std::holds_alternative<keys::PublicKey::P384>(p384->public_key.value));

  // One size below those the tests generate, one above, and one just short of 2048. Each is
  // refused with its own number in the message.
  for (const std::uint64_t bits : {1024u, 8192u, 2047u}) {
    auto made = PrivateKey::generate_rsa(bits);
    ASSERT_FALSE(made);
    EXPECT_EQ(made.error().message(), "not supported: " + std::to_string(bits) + "-bit RSA keys");
  }
}

// The kinds a new digital ID offers each make their own key, and nothing else is made.
TEST(SigningKeys, NewKeyKindsMakeTheKeyTheyName) {
  EXPECT_EQ(keys::NEW_KEY_KINDS[0].name, "rsa2048") << "the default kind comes first";
  // Each name is paired with what `describe` says of the key made, so a name that made some other
  // size or curve would fail.
  const std::vector<std::pair<std::string_view, std::string>> made = {
      {"rsa2048", "RSA 2048-bit"}, {"rsa3072", "RSA 3072-bit"}, {"p256", "ECDSA P-256"}};
  for (const auto& [name, described] : made) {
    // The name must be in the offered list as well as accepted by `generate_key`. A kind added to
    // the list is tested only once it has a row here.
    EXPECT_TRUE(std::ranges::any_of(keys::NEW_KEY_KINDS, [&](const auto& k) {
      return k.name == name;
    })) << name;
    auto key = keys::generate_key(name);
    ASSERT_TRUE(key) << name << ": " << key.error().message();
    EXPECT_EQ(key->public_key.describe(), described);
  }
  // Names are matched exactly, so "RSA2048" in capitals is refused. P-384 keys can be loaded and
  // can sign, but aren't generated. The empty name leaves two spaces in the message: "not
  // supported:  keys".
  for (const std::string_view other : {"rsa1024", "RSA2048", "p384", ""}) {
    auto key = keys::generate_key(other);
    ASSERT_FALSE(key) << other;
    EXPECT_EQ(key.error().message(), "not supported: " + std::string(other) + " keys");
  }
}

// The keys come from openssl rather than from `ec_pkcs8`, so the loader also meets the encodings
// another program writes.
TEST(SigningKeys, OutsideKeysLoadOrAreRefusedWithTheirReason) {
  FOLIUM_REQUIRE_TOOL("openssl");
  folium_testing::TempDir dir;
  // Two runs of openssl: the first prints a new key as PEM, and the second reads that on its input
  // and writes it as unencrypted PKCS #8 in DER. The checks are EXPECT because gtest's ASSERT
  // can't be used in a lambda that returns a value.
  const auto pkcs8_of = [&](const std::vector<std::string>& genpkey) {
    std::vector<std::string> argv = {"openssl", "genpkey"};
    argv.insert(argv.end(), genpkey.begin(), genpkey.end());
    auto pem = run_tool(argv);
    EXPECT_EQ(pem.exit_code, 0) << pem.err;
    auto r = run_tool({"openssl", "pkcs8", "-topk8", "-nocrypt", "-outform", "DER"}, pem.out);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return bytes_of(r.out);
  };
  struct Case {
    std::vector<std::string> genpkey;
    std::string error;
  };
  // The refusals come from different depths: Ed25519 at the algorithm, P-521 at the curve, and
  // 1024-bit RSA only when the key itself is read, whose reason ends the message. P-384 and
  // 3072-bit RSA must load.
  const std::vector<Case> cases = {
      {{"-algorithm", "ED25519"}, "not supported: private key algorithm 1.3.101.112"},
      {{"-algorithm", "EC", "-pkeyopt", "ec_paramgen_curve:P-521"},
       "not supported: elliptic curve 1.3.132.0.35"},
      {{"-algorithm", "RSA", "-pkeyopt", "rsa_keygen_bits:1024"},
       "malformed data: RSA private key: TooSmall"},
      {{"-algorithm", "EC", "-pkeyopt", "ec_paramgen_curve:P-384"}, ""},
      {{"-algorithm", "RSA", "-pkeyopt", "rsa_keygen_bits:3072"}, ""},
  };
  for (const auto& k : cases) {
    // The last argument tells the rows apart, such as "ec_paramgen_curve:P-521".
    SCOPED_TRACE(k.genpkey.back());
    const Bytes der = pkcs8_of(k.genpkey);
    auto key = PrivateKey::from_pkcs8(der);
    if (k.error.empty()) {
      EXPECT_TRUE(key) << key.error().message();
    } else {
      ASSERT_FALSE(key);
      EXPECT_EQ(key.error().message(), k.error);
    }
  }
}

// Signatures of our keys, made and then checked by `openssl dgst -verify`.
TEST(SigningKeys, OurSignaturesVerifyWithOpenssl) {
  FOLIUM_REQUIRE_TOOL("openssl");
  folium_testing::TempDir dir;
  // The name of each key becomes its file name below and picks out the RSA key for the length
  // check.
  std::vector<std::pair<std::string, PrivateKey>> made;
  auto rsa = PrivateKey::generate_rsa(2048);
  ASSERT_TRUE(rsa) << rsa.error().message();
  made.emplace_back("rsa", *rsa);
  auto p256 = PrivateKey::generate_p256();
  ASSERT_TRUE(p256) << p256.error().message();
  made.emplace_back("p256", *p256);
  auto outside = signing_tests::make_key(signing_tests::KeyKind::P384);
  ASSERT_TRUE(outside);
  made.emplace_back("p384", *outside);

  // A generated key comes back whole from its own PKCS #8; two generated keys differ.
  auto again = PrivateKey::from_pkcs8(p256->pkcs8);
  ASSERT_TRUE(again);
  // Comparing public keys is enough here, since each is tied to its private key.
  EXPECT_EQ(again->public_key, p256->public_key);
  // Equal keys here would mean that generation doesn't draw fresh randomness.
  EXPECT_NE(PrivateKey::generate_p256()->public_key, p256->public_key);
  auto rsa_again = PrivateKey::from_pkcs8(rsa->pkcs8);
  ASSERT_TRUE(rsa_again);
  EXPECT_EQ(rsa_again->public_key, rsa->public_key);

  const Bytes message = bytes_of("the signed attributes of a document\n");
  // openssl reads the message from a file, so the file must hold exactly the bytes signed, the
  // final line break included.
  folium_testing::write_file(dir / "message", std::string(message.begin(), message.end()));
  const struct {
    DigestAlg alg;
    const char* flag;
  } digests[] = {{DigestAlg::Sha256, "-sha256"},
                 {DigestAlg::Sha384, "-sha384"},
                 {DigestAlg::Sha512, "-sha512"}};
  for (const auto& [name, key] : made) {
    // The conversion to a public key file is done once for each key, before the digests that share
    // it. It also shows that openssl can read our SubjectPublicKeyInfo.
    const Bytes spki = key.public_key.spki();
    folium_testing::write_file(dir / (name + ".spki"), std::string(spki.begin(), spki.end()));
    ASSERT_EQ(
        run_tool({"openssl", "pkey", "-pubin", "-inform", "DER", "-in",
                  (dir / (name + ".spki")).string(), "-out", (dir / (name + ".pub")).string()})
            .exit_code,
        0);
    // Every key is tried with every digest, including pairs whose sizes differ. For P-256 with
    // SHA-512, ECDSA uses only the leftmost 32 of the 64 digest bytes, and both sides must cut
    // alike.
    for (const auto& d : digests) {
      SCOPED_TRACE(name + " " + d.flag);
      auto signature = key.sign(d.alg, message);
      ASSERT_TRUE(signature) << signature.error().message();
      EXPECT_EQ(*key.sign(d.alg, message), *signature);  // the same input, the same signature
      if (name == "rsa") {
        // An RSA signature is as long as its modulus: 2048 / 8 = 256 bytes. ECDSA signatures in
        // DER vary in length, so they get no such check.
        EXPECT_EQ(signature->size(), 256u);
      }
      // The file is overwritten on each turn, so the check by openssl has to come before the next
      // signature is written.
      folium_testing::write_file(dir / "sig", std::string(signature->begin(), signature->end()));
      auto r = run_tool({"openssl", "dgst", d.flag, "-verify", (dir / (name + ".pub")).string(),
                         "-signature", (dir / "sig").string(), (dir / "message").string()});
      EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    }
  }

  // The identifiers of the signatures made.
  EXPECT_EQ(hex(rsa->signature_algorithm(DigestAlg::Sha256)), "300D06092A864886F70D01010B0500");
  EXPECT_EQ(hex(outside->signature_algorithm(DigestAlg::Sha384)), "300A06082A8648CE3D040303");
}

// A key held elsewhere, counting what it is asked.
class CountingKey : public keys::ExternalKey {
 public:
  // The digest and the message are ignored. The fixed answer is no real signature, which makes it
  // easy to recognize when it comes back.
  std::expected<Bytes, folium_sign::SignError> sign(DigestAlg, keys::View) const override {
    ++calls;
    return Bytes{1, 2, 3};
  }
  // `sign` is const, so the counter has to be mutable to be raised there.
  mutable std::atomic<int> calls{0};
};

// Four keys, the last one external, are each asked for three digests that new signatures may not
// use. The counter then shows whether the external key was ever reached.
TEST(SigningKeys, OnlyTheSha2DigestsSignWithEveryKind) {
  auto counting = std::make_shared<CountingKey>();
  // The order matters: the external key borrows the public key of all[0], and the checks at the
  // end find it as all[3].
  std::vector<PrivateKey> all;
  all.push_back(*PrivateKey::from_pkcs8(ec_pkcs8(unhex(kP256Scalar), kP256, true, false)));
  all.push_back(*PrivateKey::from_pkcs8(ec_pkcs8(unhex(kP384Scalar), kP384, true, false)));
  all.push_back(*PrivateKey::generate_rsa(2048));
  // The test keeps its own pointer to the counting key, so it can read the count after the key has
  // been handed over.
  all.push_back(PrivateKey::external(counting, all[0].public_key));
  for (const auto& key : all) {
    // SHA-512/256 is refused as well, though it belongs to the SHA-2 family; the digests accepted
    // in these tests are SHA-256, SHA-384 and SHA-512.
    for (const DigestAlg alg : {DigestAlg::Sha1, DigestAlg::Sha512_256, DigestAlg::Sha3_256}) {
      auto signature = key.sign(alg, bytes_of("x"));
      ASSERT_FALSE(signature);
      EXPECT_EQ(signature.error().message(),
                "not supported: " + std::string(keys::name(alg)) + " for new signatures");
    }
  }
  // The refusal comes before the external key is asked, so an outside signer never sees a digest
  // that isn't allowed.
  EXPECT_EQ(counting->calls, 0);
  // An allowed digest reaches the external key exactly once, and its answer is passed on
  // unchanged.
  EXPECT_EQ(*all[3].sign(DigestAlg::Sha256, bytes_of("x")), (Bytes{1, 2, 3}));
  EXPECT_EQ(counting->calls, 1);
  // An external key has no private bytes here, so its PKCS #8 stays empty.
  EXPECT_TRUE(all[3].pkcs8.empty());
}

}  // namespace
