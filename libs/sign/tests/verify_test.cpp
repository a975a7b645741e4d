// Public keys read from what openssl writes, and signatures openssl makes verified: every
// scheme and curve, the lenient readings with their notes, and the keys that cannot be used.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "folium/sign/der.hpp"
#include "folium/sign/keys.hpp"
#include "folium/testing/tools.hpp"

namespace {

namespace der = folium_sign::der;
namespace keys = folium_sign::keys;
using keys::Bytes;
using keys::DigestAlg;
using keys::Notes;
using keys::PublicKey;
using keys::Scheme;
using folium_testing::run_tool;

// The tests compare whole Notes lists with these constants, so the text must match what the
// library writes, character for character. A reworded note there has to be reworded here too.
constexpr std::string_view kLengthNote =
    "The RSA signature value does not have the length of the key's modulus (leading zero bytes "
    "dropped or added); it was read anyway.";
constexpr std::string_view kDigestInfoNote =
    "The RSA signature's DigestInfo has no NULL parameter (older signers write it so); it was "
    "read anyway.";
constexpr std::string_view kNonCanonicalNote =
    "The ECDSA signature is not in canonical DER (trailing bytes, padding or a missing sign "
    "byte); it was read anyway.";
constexpr std::string_view kRawNote =
    "The ECDSA signature is the raw r and s values instead of a DER sequence; it was read anyway.";

Bytes verify_bytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Keys made by openssl once for all the tests here, with their public halves read.
class Signed : public ::testing::Test {
 protected:
  // Runs once before the first test of the fixture. Without openssl it returns before dir_ is set,
  // and that null pointer is what SetUp later reads as the sign to skip. An ASSERT failure leaves
  // only this function, so the keys after the failing one are then absent from spki_.
  static void SetUpTestSuite() {
    if (!folium_testing::have_tool("openssl")) return;
    dir_ = std::make_unique<folium_testing::TempDir>();
    // Each name is both the stem of the private key's file and the index into spki_. The 2049-bit
    // modulus takes 257 bytes with a single bit in the first, so a PSS encoded message (2048 bits,
    // 256 bytes) is one byte shorter than the modulus. That row also asks for three primes, which
    // leaves the public half an ordinary n and e.
    const std::vector<std::pair<std::string, std::vector<std::string>>> specs = {
        {"rsa", {"-algorithm", "RSA", "-pkeyopt", "rsa_keygen_bits:2048"}},
        {"rsa2049",
         {"-algorithm", "RSA", "-pkeyopt", "rsa_keygen_bits:2049", "-pkeyopt", "rsa_keygen_primes:3"}},
        {"P-256", {"-algorithm", "EC", "-pkeyopt", "ec_paramgen_curve:P-256"}},
        {"P-384", {"-algorithm", "EC", "-pkeyopt", "ec_paramgen_curve:P-384"}},
        {"P-521", {"-algorithm", "EC", "-pkeyopt", "ec_paramgen_curve:P-521"}},
        {"brainpoolP256r1", {"-algorithm", "EC", "-pkeyopt", "ec_paramgen_curve:brainpoolP256r1"}},
        {"brainpoolP384r1", {"-algorithm", "EC", "-pkeyopt", "ec_paramgen_curve:brainpoolP384r1"}},
        {"brainpoolP512r1", {"-algorithm", "EC", "-pkeyopt", "ec_paramgen_curve:brainpoolP512r1"}},
        {"ed25519", {"-algorithm", "ED25519"}},
    };
    for (const auto& [name, args] : specs) {
      std::vector<std::string> argv = {"openssl", "genpkey"};
      argv.insert(argv.end(), args.begin(), args.end());
      argv.insert(argv.end(), {"-out", key_path(name)});
      ASSERT_EQ(run_tool(argv).exit_code, 0) << name;
      auto pub = run_tool({"openssl", "pkey", "-in", key_path(name), "-pubout", "-outform", "DER"});
      ASSERT_EQ(pub.exit_code, 0) << name;
      // The DER arrives as the tool's standard output in a std::string, which may hold zero bytes,
      // so it is copied by iterators and not as a C string.
      spki_[name] = verify_bytes(pub.out);
    }
    folium_testing::write_file(*dir_ / "message", "a message to sign\n");
  }
  static void TearDownTestSuite() { dir_.reset(); }

  // GTEST_SKIP returns from SetUp and keeps the test body from running, so the bodies may use dir_
  // and spki_ without checking them.
  void SetUp() override {
    if (!dir_) GTEST_SKIP() << "openssl is not installed";
  }

  static std::string key_path(const std::string& name) { return (*dir_ / (name + ".pem")).string(); }
  static std::string message_path() { return (*dir_ / "message").string(); }
  static Bytes message() { return verify_bytes(folium_testing::read_file(*dir_ / "message")); }

  // Reads the stored public half afresh on each call. A name that is not in spki_ makes at()
  // throw. A failed EXPECT does not stop the function, so a key that cannot be read is reported
  // and then dereferenced all the same.
  static PublicKey key(const std::string& name) {
    auto tlv = der::Tlv::only(spki_.at(name), false);
    EXPECT_TRUE(tlv);
    auto k = PublicKey::from_spki(*tlv);
    EXPECT_TRUE(k) << k.error().message();
    return *k;
  }

  // What `openssl dgst` signs the message with, given more options.
  static Bytes dgst_sign(const std::string& name, const std::string& digest,
                         std::vector<std::string> options = {}, const std::string& path = "") {
    std::vector<std::string> argv = {"openssl", "dgst", "-" + digest, "-sign", key_path(name)};
    // The options have to stand before the file name, because openssl dgst takes everything after
    // its first file argument as further files.
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back(path.empty() ? message_path() : path);
    auto r = run_tool(argv);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return verify_bytes(r.out);
  }

  static Bytes digest(DigestAlg alg, const Bytes& data) { return *keys::digest(alg, {data}); }

  // Shared by all tests of the fixture, since making the keys is slow. After SetUpTestSuite the
  // tests only read spki_, while files in dir_ may be added or overwritten by a test.
  static std::unique_ptr<folium_testing::TempDir> dir_;
  static std::map<std::string, Bytes> spki_;
};

std::unique_ptr<folium_testing::TempDir> Signed::dir_;
std::map<std::string, Bytes> Signed::spki_;

// Takes its bytes by value, so the caller's signature or digest stays intact for the next check.
// The index is not checked and must lie inside the buffer.
Bytes flipped(Bytes b, std::size_t at) {
  b[at] ^= 0x01;
  return b;
}

TEST_F(Signed, OutsideSignaturesOfEverySchemeVerifyAndOneFlippedBitFails) {
  struct Case {
    std::string key;
    Scheme scheme;
    std::string digest_name;
    DigestAlg digest;
    std::vector<std::string> options;
  };
  const std::vector<std::string> pss32 = {"-sigopt", "rsa_padding_mode:pss", "-sigopt",
                                          "rsa_pss_saltlen:32"};
  // A salt length of nullopt must accept the same 32-byte salt that the row before names outright.
  // The last row signs a 32-byte digest on a 512-bit curve, so the digest is much shorter than the
  // group order and must not be refused for its length.
  const std::vector<Case> cases = {
      {"rsa", Scheme::rsa_pkcs1(), "sha256", DigestAlg::Sha256, {}},
      {"rsa", Scheme::rsa_pkcs1(), "sha3-384", DigestAlg::Sha3_384, {}},
      {"rsa", Scheme::rsa_pkcs1(), "sha1", DigestAlg::Sha1, {}},
      {"rsa", Scheme::rsa_pss(32, DigestAlg::Sha256), "sha256", DigestAlg::Sha256, pss32},
      {"rsa", Scheme::rsa_pss(std::nullopt, DigestAlg::Sha256), "sha256", DigestAlg::Sha256, pss32},
      {"rsa2049", Scheme::rsa_pss(32, DigestAlg::Sha256), "sha256", DigestAlg::Sha256, pss32},
      {"P-256", Scheme::ecdsa(), "sha256", DigestAlg::Sha256, {}},
      {"P-384", Scheme::ecdsa(), "sha384", DigestAlg::Sha384, {}},
      {"P-521", Scheme::ecdsa(), "sha512", DigestAlg::Sha512, {}},
      {"brainpoolP256r1", Scheme::ecdsa(), "sha256", DigestAlg::Sha256, {}},
      {"brainpoolP384r1", Scheme::ecdsa(), "sha384", DigestAlg::Sha384, {}},
      {"brainpoolP512r1", Scheme::ecdsa(), "sha512", DigestAlg::Sha512, {}},
      {"brainpoolP512r1", Scheme::ecdsa(), "sha256", DigestAlg::Sha256, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key + " " + c.digest_name);
    const PublicKey k = key(c.key);
    const Bytes sig = dgst_sign(c.key, c.digest_name, c.options);
    const Bytes d = digest(c.digest, message());
    Notes notes;
    EXPECT_EQ(k.verify_noting(c.scheme, c.digest, d, sig, notes), true);
    EXPECT_TRUE(notes.empty());
    // The result is compared with false, not merely tested for failure: a well-formed signature
    // that does not match is an answer, whereas an error would mean that the check could not be
    // made.
    EXPECT_EQ(k.verify_noting(c.scheme, c.digest, flipped(d, 3), sig, notes), false);
    // The second byte from the end lies in the value of s for an ECDSA signature, so the DER
    // around it still parses and the refusal has to come from the arithmetic.
    EXPECT_EQ(k.verify_noting(c.scheme, c.digest, d, flipped(sig, sig.size() - 2), notes), false);
  }

  const PublicKey ed = key("ed25519");
  // Ed25519 signs the message itself, so -rawin hands over the file as it is. The result is 64
  // bytes, R in the first 32 and S in the last 32.
  auto r = run_tool({"openssl", "pkeyutl", "-sign", "-inkey", key_path("ed25519"), "-rawin", "-in",
                     message_path()});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const Bytes sig = verify_bytes(r.out);
  EXPECT_EQ(ed.verify_message(Scheme::ed25519(), message(), sig), true);
  EXPECT_EQ(ed.verify_message(Scheme::ed25519(), flipped(message(), 0), sig), false);
  // Offset 40 is byte 8 of S, so R and the key stay as they were.
  EXPECT_EQ(ed.verify_message(Scheme::ed25519(), message(), flipped(sig, 40)), false);
  // A scheme that does not fit the key gives false and no error, as does a signature one byte
  // short in the next check.
  EXPECT_EQ(ed.verify_message(Scheme::ecdsa(), message(), sig), false);
  EXPECT_EQ(ed.verify_message(Scheme::ed25519(), message(), Bytes(sig.begin(), sig.end() - 1)),
            false);
  // S + L, the same S in a form strict verification refuses.
  Bytes big_s = sig;
  const std::array<std::uint8_t, 32> order_le = {
      0xed, 0xd3, 0xf5, 0x5c, 0x1a, 0x63, 0x12, 0x58, 0xd6, 0x9c, 0xf7, 0xa2, 0xde, 0xf9, 0xde, 0x14,
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10};
  int carry = 0;
  for (int i = 0; i < 32; ++i) {
    // Adds the two little-endian numbers byte by byte. For instance 0x20 + 0xed = 0x10d stores
    // 0x0d and carries 1. S is below L and L is below 2^253, so the sum fits in the 32 bytes and
    // no carry is lost. As L times the base point is the neutral element, the equation still
    // holds, and only a range check on S can refuse the result.
    const int s = big_s[32 + i] + order_le[i] + carry;
    big_s[32 + i] = static_cast<std::uint8_t>(s);
    carry = s >> 8;
  }
  EXPECT_EQ(ed.verify_message(Scheme::ed25519(), message(), big_s), false);
  // A key or an R of small order is refused, though the equation may hold for it.
  Bytes neutral(32, 0);
  // The encoding is y in little-endian order, so this is y = 1, the neutral element.
  neutral[0] = 0x01;
  EXPECT_EQ(PublicKey{PublicKey::Ed25519{neutral}}.verify_message(Scheme::ed25519(), message(), sig),
            false);
  Bytes small_r = sig;
  // Overwrites only R, the first 32 bytes; S stays the one openssl made.
  std::copy(neutral.begin(), neutral.end(), small_r.begin());
  EXPECT_EQ(ed.verify_message(Scheme::ed25519(), message(), small_r), false);
  // y = 2 is no point of the curve.
  Bytes off_curve(32, 0);
  off_curve[0] = 0x02;
  // A key that cannot be decoded is an error, unlike the small-order key above, which decodes and
  // gives false.
  EXPECT_EQ(PublicKey{PublicKey::Ed25519{off_curve}}
                .verify_message(Scheme::ed25519(), message(), sig)
                .error()
                .message(),
            "malformed data: Ed25519 key");
  Notes notes;
  // The empty digest plays no part: the combination of key and call is refused, and that comes
  // back as an error.
  EXPECT_EQ(ed.verify_noting(Scheme::ed25519(), DigestAlg::Sha256, {}, sig, notes).error().message(),
            "not supported: Ed25519 signs the message, not a digest");
  EXPECT_EQ(key("rsa").verify_message(Scheme::ed25519(), message(), sig), false);
}

TEST_F(Signed, RsaLenienciesAndKeyChecks) {
  const PublicKey k = key("rsa");
  // The reference points into k, so k has to live as long as rsa is used.
  const auto& rsa = std::get<PublicKey::Rsa>(k.value);
  EXPECT_EQ(rsa.n.size(), 256u);
  EXPECT_EQ(k.describe(), "RSA 2048-bit");

  // A signature whose first byte is zero, given without it.
  Bytes short_sig;
  // PKCS#1 v1.5 signing is deterministic, so the message has to change for the signature to
  // change. About one signature in 256, or somewhat more, begins with a zero byte, so 3000 tries
  // all miss with a chance below 1 in 100,000. The loop ends at the first hit.
  for (int i = 0; i < 3000 && short_sig.empty(); ++i) {
    const auto path = *dir_ / "attempt";
    folium_testing::write_file(path, "attempt " + std::to_string(i));
    Bytes sig = dgst_sign("rsa", "sha256", {}, path.string());
    if (sig.size() == 256 && sig[0] == 0) {
      // Leaves 255 bytes for a 256-byte modulus. The value as a number is unchanged, which is why
      // it can still be verified, with a note.
      short_sig.assign(sig.begin() + 1, sig.end());
      Notes notes;
      const Bytes d = digest(DigestAlg::Sha256, verify_bytes(folium_testing::read_file(path)));
      EXPECT_EQ(k.verify_noting(Scheme::rsa_pkcs1(), DigestAlg::Sha256, d, short_sig, notes), true);
      EXPECT_EQ(notes, Notes{kLengthNote});
    }
  }
  EXPECT_FALSE(short_sig.empty()) << "no signature began with a zero byte";

  // A DigestInfo without its NULL, padded and signed by openssl as it stands.
  const Bytes d = digest(DigestAlg::Sha256, message());
  // The last argument leaves out the NULL, which makes the structure 49 bytes for SHA-256 where
  // the usual form has 51.
  const Bytes info = folium_sign::rsa_pad::digest_info(DigestAlg::Sha256, d, false);
  folium_testing::write_file(*dir_ / "info", std::string(info.begin(), info.end()));
  // Without a digest option pkeyutl pads and signs its input unchanged. openssl dgst would build
  // the DigestInfo itself, with the NULL in it.
  auto r = run_tool({"openssl", "pkeyutl", "-sign", "-inkey", key_path("rsa"), "-in",
                     (*dir_ / "info").string()});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  Notes notes;
  EXPECT_EQ(k.verify_noting(Scheme::rsa_pkcs1(), DigestAlg::Sha256, d, verify_bytes(r.out), notes),
            true);
  EXPECT_EQ(notes, Notes{kDigestInfoNote});

  // Signature values that cannot be valid.
  notes.clear();
  EXPECT_EQ(k.verify_noting(Scheme::rsa_pkcs1(), DigestAlg::Sha256, d, Bytes(256, 0), notes), false);
  // A signature value must be below the modulus, and n itself is the smallest value that is not.
  EXPECT_EQ(k.verify_noting(Scheme::rsa_pkcs1(), DigestAlg::Sha256, d, rsa.n, notes), false);
  EXPECT_EQ(k.verify_noting(Scheme::ecdsa(), DigestAlg::Sha256, d, rsa.n, notes), false);
  // Covers the three refusals above together: a signature that is turned down must not leave a
  // note about a lenient reading.
  EXPECT_TRUE(notes.empty());

  // PSS: the salt length asked for, and a digest one byte short.
  const Bytes pss = dgst_sign("rsa", "sha256", {"-sigopt", "rsa_padding_mode:pss", "-sigopt",
                                                "rsa_pss_saltlen:32"});
  // The signature was made with a 32-byte salt, so a scheme that names 20 must refuse it rather
  // than find the length out for itself.
  EXPECT_EQ(k.verify_noting(Scheme::rsa_pss(20, DigestAlg::Sha256), DigestAlg::Sha256, d, pss, notes),
            false);
  // Only the digest named inside the scheme differs here; the message digest and the salt length
  // are the right ones.
  EXPECT_EQ(k.verify_noting(Scheme::rsa_pss(32, DigestAlg::Sha1), DigestAlg::Sha256, d, pss, notes),
            false);
  EXPECT_EQ(k.verify_noting(Scheme::rsa_pss(32, DigestAlg::Sha256), DigestAlg::Sha256,
                            Bytes(d.begin(), d.end() - 1), pss, notes),
            false);

  // Keys that fail the checks, with the reasons in their order.
  Bytes big_n(1025, 0xFF);
  big_n[0] = 0x01;  // 8193 bits
  Bytes even_n = rsa.n;
  // Clearing the lowest bit makes the modulus even and keeps its size, so the size check cannot be
  // what refuses it.
  even_n.back() &= 0xFE;
  // The order shows where a key breaks two rules: with n as the exponent it is also far too large,
  // yet the reason given is the modulus. 0x010000 is 65536, an even exponent. 0x0200000001 is 2^33
  // + 1, odd, so that it passes the parity check and fails for its size alone.
  const std::vector<std::pair<PublicKey::Rsa, std::string>> bad_keys = {
      {{big_n, {0x01, 0x00, 0x01}}, "modulus too large"},
      {{even_n, {0x01, 0x00, 0x01}}, "invalid modulus"},
      {{rsa.n, rsa.n}, "invalid modulus"},
      {{rsa.n, {0x01, 0x00, 0x00}}, "invalid exponent"},
      {{rsa.n, {0x01}}, "public exponent too small"},
      {{rsa.n, {0x02, 0x00, 0x00, 0x00, 0x01}}, "public exponent too large"},
  };
  for (const auto& [bad, reason] : bad_keys) {
    const PublicKey p{bad};
    // The PSS signature would not verify under this scheme anyway. An error in place of false
    // shows that the key is judged first.
    EXPECT_EQ(p.verify_noting(Scheme::rsa_pkcs1(), DigestAlg::Sha256, d, pss, notes).error().message(),
              "malformed data: RSA key: " + reason);
  }
}

TEST_F(Signed, EcdsaForms) {
  const Bytes d = digest(DigestAlg::Sha256, message());
  const Bytes sig = dgst_sign("P-256", "sha256");
  Notes notes;
  // Turns the DER sequence into r and s of 32 bytes each, put one after the other. What openssl
  // writes is canonical, so no note is expected.
  auto rs = keys::ecdsa_rs(sig, 32, notes);
  ASSERT_TRUE(rs);
  EXPECT_TRUE(notes.empty());
  const PublicKey k = key("P-256");
  // Feeds the 64 raw bytes back in as if a signer had left out the DER, so the same signature
  // verifies, now with the note.
  EXPECT_EQ(k.verify_noting(Scheme::ecdsa(), DigestAlg::Sha256, d, *rs, notes), true);
  EXPECT_EQ(notes, Notes{kRawNote});

  // The same key compressed by openssl.
  auto compressed = run_tool({"openssl", "ec", "-in", key_path("P-256"), "-pubout", "-outform",
                              "DER", "-conv_form", "compressed"});
  ASSERT_EQ(compressed.exit_code, 0);
  const Bytes compressed_spki = verify_bytes(compressed.out);
  const auto tlv = der::Tlv::only(compressed_spki, false);
  const PublicKey small = *PublicKey::from_spki(*tlv);
  // One prefix byte and the 32 bytes of x; the uncompressed form has 65. The key keeps the point
  // in the form it was read in.
  EXPECT_EQ(std::get<PublicKey::P256>(small.value).point.size(), 33u);
  notes.clear();
  EXPECT_EQ(small.verify_noting(Scheme::ecdsa(), DigestAlg::Sha256, d, sig, notes), true);

  Bytes zero_r = *rs;
  // Zero is outside the range 1 to n - 1 that r must lie in, so this is an invalid signature and
  // not an error.
  std::fill(zero_r.begin(), zero_r.begin() + 32, 0);
  EXPECT_EQ(k.verify_noting(Scheme::ecdsa(), DigestAlg::Sha256, d, zero_r, notes), false);
  EXPECT_EQ(k.verify_noting(Scheme::rsa_pkcs1(), DigestAlg::Sha256, d, sig, notes), false);
  EXPECT_EQ(PublicKey{PublicKey::P256{{0x00}}}
                .verify_noting(Scheme::ecdsa(), DigestAlg::Sha256, d, sig, notes)
                .error()
                .message(),
            "malformed data: P-256 key");

  // brainpoolP512r1: only the uncompressed form, on the curve; s and q - s both verify.
  const PublicKey bp = key("brainpoolP512r1");
  const Bytes point = std::get<PublicKey::BrainpoolP512r1>(bp.value).point;
  // The uncompressed point is 0x04, then x and y of 64 bytes each, 129 bytes in all. The first 65
  // bytes hold x, and the prefix becomes 0x02 for an even y or 0x03 for an odd one. That is a
  // proper compressed form of the same key, and it is still refused.
  Bytes packed(point.begin(), point.begin() + 65);
  packed[0] = 0x02 | (point.back() & 1);
  Bytes moved = point;
  // Changes y and keeps x. Only y and its negative fit a given x, so the point leaves the curve.
  moved.back() ^= 0x01;
  for (const auto& p : {packed, moved}) {
    EXPECT_EQ(PublicKey{PublicKey::BrainpoolP512r1{p}}
                  .verify_noting(Scheme::ecdsa(), DigestAlg::Sha512, d, sig, notes)
                  .error()
                  .message(),
              "malformed data: brainpoolP512r1 key or signature");
  }
}

// Needs no key and no openssl, so it is a plain TEST and also runs where the Signed tests are
// skipped.
TEST(EcdsaValues, ReadDerOrRaw) {
  // Uses der::tlv with the content bytes as given, because der::uint would not produce the badly
  // encoded integers needed here.
  const auto der_sig = [](Bytes r, Bytes s, Bytes after = {}) {
    Bytes out = der::seq({der::tlv(0x02, r), der::tlv(0x02, s)});
    out.insert(out.end(), after.begin(), after.end());
    return out;
  };
  // The content is 00 80 11 11 and so on: 33 bytes, of which the first is the sign byte that DER
  // demands before 0x80. It must be read as 32 bytes without a note.
  Bytes high(33, 0x11);
  high[0] = 0x00;
  high[1] = 0x80;
  struct Case {
    Bytes signature;
    bool read;
    Notes notes;
  };
  // With 32-byte values, 64 bytes that are no DER are taken as raw, and 65 are refused. Among the
  // DER rows, 00 05 has a needless zero, and 85 lacks its sign byte and is read as positive.
  // Trailing zero bytes are tolerated with a note, but a trailing 01 is not. An integer of 34
  // bytes without leading zeros cannot fit in 32.
  const std::vector<Case> cases = {
      {Bytes(64, 7), true, {kRawNote}},
      {Bytes(65, 7), false, {}},
      {der_sig(high, {0x05}), true, {}},
      {der_sig({0x00, 0x05}, {0x05}), true, {kNonCanonicalNote}},
      {der_sig({0x85}, {0x05}), true, {kNonCanonicalNote}},
      {der_sig({0x05}, {0x05}, {0x00, 0x00}), true, {kNonCanonicalNote}},
      {der_sig({0x05}, {0x05}, {0x01}), false, {}},
      {der_sig(Bytes(34, 0x11), {0x05}), false, {}},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    Notes notes;
    auto rs = keys::ecdsa_rs(cases[i].signature, 32, notes);
    EXPECT_EQ(rs.has_value(), cases[i].read) << i;
    if (rs) {
      // The size is fixed even for r = 5, which is filled up with zeros on the left.
      EXPECT_EQ(rs->size(), 64u) << i;
    }
    EXPECT_EQ(notes, cases[i].notes) << i;
  }
}

TEST_F(Signed, KeysReadWrittenAndNamed) {
  for (const auto& [name, spki] : spki_) {
    const PublicKey k = key(name);
    // Writing must give back the very bytes openssl made, so a lost sign byte, parameter or curve
    // OID would show here.
    EXPECT_EQ(k.spki(), spki) << name;
  }
  // The RSA size is told in whole bytes: the 2049-bit modulus takes 257 bytes, and 257 * 8 = 2056.
  const std::vector<std::pair<std::string, std::string>> names = {
      {"P-256", "ECDSA P-256"},         {"P-384", "ECDSA P-384"},
      {"P-521", "ECDSA P-521"},         {"brainpoolP256r1", "ECDSA brainpoolP256r1"},
      {"brainpoolP384r1", "ECDSA brainpoolP384r1"}, {"brainpoolP512r1", "ECDSA brainpoolP512r1"},
      {"ed25519", "Ed25519"},           {"rsa2049", "RSA 2056-bit"},
  };
  for (const auto& [name, text] : names) EXPECT_EQ(key(name).describe(), text);

  // The modulus INTEGER keeps its sign byte on the way back.
  const PublicKey rsa_key = key("rsa");
  const auto& rsa = std::get<PublicKey::Rsa>(rsa_key.value);
  EXPECT_EQ(rsa.n.size(), 256u);
  // With the top bit set, the INTEGER in the key needs a zero byte in front, which is not kept in
  // n. The spki() comparison above therefore proves that it is put back.
  EXPECT_GE(rsa.n[0], 0x80);

  const Bytes point(65, 4);
  const auto spki_of = [](const Bytes& alg, const Bytes& bits) {
    return der::seq({alg, der::bit_string(bits)});
  };
  struct Case {
    Bytes spki;
    std::string described;  // or the error
  };
  // An unknown algorithm or curve is still read, as an Unsupported key described by its OID, or by
  // a question mark if the curve is absent. Broken structure is an error instead: a NULL where the
  // curve OID belongs, three integers in an RSA key, an empty algorithm, or no bit string at all.
  const std::vector<Case> cases = {
      {spki_of(der::seq({der::oid("1.2.840.10045.2.1")}), point), "unsupported (elliptic curve ?)"},
      {spki_of(der::seq({der::oid("1.2.840.10045.2.1"), der::oid("1.3.132.0.10")}), point),
       "unsupported (elliptic curve 1.3.132.0.10)"},
      {spki_of(der::seq({der::oid("1.2.840.113549.1.1.10")}), point),
       "unsupported (public key algorithm 1.2.840.113549.1.1.10)"},
      {spki_of(der::seq({der::oid("1.2.840.10045.2.1"), der::null()}), point),
       "malformed data: expected an OID"},
      {spki_of(der::seq({der::oid("1.2.840.113549.1.1.1"), der::null()}),
               der::seq({der::uint(Bytes{0x05}), der::uint(Bytes{0x03}), der::uint(Bytes{0x01})})),
       "malformed data: RSAPublicKey"},
      {spki_of(der::seq({}), point), "malformed data: key algorithm"},
      {der::seq({der::seq({der::oid("1.3.101.112")})}), "malformed data: SubjectPublicKeyInfo"},
  };
  for (const auto& c : cases) {
    auto k = PublicKey::from_spki(*der::Tlv::only(c.spki, false));
    EXPECT_EQ(k ? k->describe() : k.error().message(), c.described);
    // An unsupported key keeps its encoding and its key bits unchanged, so it can be written out
    // again even though verifying with it gives an error.
    if (k && std::holds_alternative<PublicKey::Unsupported>(k->value)) {
      EXPECT_EQ(k->spki(), c.spki);
      EXPECT_EQ(k->key_bits(), point);
      Notes notes;
      EXPECT_EQ(k->verify_noting(Scheme::ecdsa(), DigestAlg::Sha256, {}, {}, notes).error().message(),
                "not supported: " + std::get<PublicKey::Unsupported>(k->value).description);
    }
  }
}

TEST(StoreSignatures, RawValuesToDer) {
  Bytes raw(64, 0x11);
  raw[0] = 0x90;
  // The point may stay empty, since the conversion depends on the kind of key and not on its
  // value.
  const PublicKey p256{PublicKey::P256{}};
  auto der_sig = p256.store_signature_der(raw);
  ASSERT_TRUE(der_sig) << der_sig.error().message();
  const Bytes r(raw.begin(), raw.begin() + 32);
  const Bytes s(raw.begin() + 32, raw.end());
  EXPECT_EQ(*der_sig, der::seq({der::uint(r), der::uint(s)}));
  // The sequence begins 30 45 02 21 00: r starts with 0x90, so its INTEGER has 33 bytes, and the
  // whole content is 2 + 33 + 2 + 32 = 69 bytes, which fits a one-byte length. That puts the sign
  // byte at index 4.
  EXPECT_EQ((*der_sig)[4], 0x00);  // the sign byte before r
  struct Case {
    PublicKey key;
    Bytes raw;
    std::string message;
  };
  // The rows fail in turn for a wrong length, for r and s of zero, and for 64 bytes where P-384
  // needs 96. The last two are refused for the kind of key, although both kinds can be verified
  // with.
  const std::vector<Case> cases = {
      {p256, Bytes(63, 1), "the key store returned an invalid P-256 signature: signature error"},
      {p256, Bytes(64, 0), "the key store returned an invalid P-256 signature: signature error"},
      {PublicKey{PublicKey::P384{}}, Bytes(64, 1),
       "the key store returned an invalid P-384 signature: signature error"},
      {PublicKey{PublicKey::Ed25519{}}, raw, "not supported: signing with Ed25519 keys"},
      {PublicKey{PublicKey::P521{}}, raw, "not supported: signing with ECDSA P-521 keys"},
  };
  for (const auto& c : cases) {
    auto e = c.key.store_signature_der(c.raw);
    ASSERT_FALSE(e);
    EXPECT_EQ(e.error().message(), c.message);
  }
  // An RSA signature has no r and s to wrap, so it passes through unchanged; its length is not
  // compared with the modulus here.
  EXPECT_EQ(PublicKey{PublicKey::Rsa{}}.store_signature_der(raw).value(), raw);
  // A key of 31 bytes is reported as an error before the signature, which is all zeros, can give a
  // plain false.
  EXPECT_EQ(PublicKey{PublicKey::Ed25519{Bytes(31, 1)}}
                .verify_message(Scheme::ed25519(), {}, Bytes(64, 0))
                .error()
                .message(),
            "malformed data: Ed25519 key");
}

}  // namespace
