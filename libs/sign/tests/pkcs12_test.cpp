// Digital-ID files: what openssl exports opens, in every form and protection it writes; the
// refusals word for word; and what we write is read back by openssl as it was meant.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "folium/sign/der.hpp"
#include "folium/sign/pkcs12.hpp"
#include "folium/testing/hex.hpp"
#include "folium/testing/tools.hpp"

namespace {

namespace der = folium_sign::der;
namespace keys = folium_sign::keys;
namespace pkcs12 = folium_sign::pkcs12;
namespace x509 = folium_sign::x509;
using folium_testing::read_file;
using folium_testing::run_tool;
using folium_testing::write_file;
using keys::Bytes;

Bytes bytes(std::string_view s) { return Bytes(s.begin(), s.end()); }
// The copy goes by length, so zero bytes in binary data survive the trip through std::string,
// which the tools and write_file take.
std::string text(const Bytes& b) { return std::string(b.begin(), b.end()); }

// The same element in BER: every constructed element with an indefinite length, every OCTET
// STRING cut into segments of 7 bytes (its contents left as they are).
Bytes ber(der::Bytes in) {
  // The input must be exactly one element; each recursive call gets a child's raw bytes, header
  // included, so that holds all the way down.
  auto tlv = der::Tlv::only(in, false);
  EXPECT_TRUE(tlv);
  Bytes out;
  // An OCTET STRING is tested first because its primitive tag lacks the constructed bit. It
  // becomes 0x24, the same tag with that bit set, followed by 0x80 for an indefinite length.
  if (tlv->tag == 0x04) {
    out = {0x24, 0x80};
    // Sixteen bytes of contents become segments of 7, 7 and 2. An empty string gets no segments,
    // only the header and the end marker.
    for (std::size_t i = 0; i < tlv->contents.size(); i += 7) {
      auto seg = der::tlv(
          0x04, tlv->contents.subspan(i, std::min<std::size_t>(7, tlv->contents.size() - i)));
      out.insert(out.end(), seg.begin(), seg.end());
    }
  } else if ((tlv->tag & 0x20) != 0) {
    // The tag is kept and only the length changes, so SEQUENCEs, SETs and explicit context tags
    // all take this path.
    out = {tlv->tag, 0x80};
    const auto children = *tlv->children();
    for (const auto& child : children) {
      auto c = ber(child.raw);
      out.insert(out.end(), c.begin(), c.end());
    }
  } else {
    // Other primitive elements are copied whole and return before the end marker, since an
    // indefinite length is allowed only on constructed elements. A context-tagged primitive such
    // as 0x80 is copied too.
    return Bytes(in.begin(), in.end());
  }
  // Two zero bytes close an element of indefinite length. Each level adds its own pair after its
  // children.
  out.push_back(0);
  out.push_back(0);
  return out;
}

// openssl breaks its output into lines and ends the last one too, so replacing each newline with
// eol gives CRLF text, or a single line when eol is empty.
std::string base64(const Bytes& b, const std::string& eol) {
  auto r = run_tool({"openssl", "base64"}, text(b));
  std::string out;
  for (char c : r.out) {
    if (c == '\n') {
      out += eol;
    } else {
      out += c;
    }
  }
  return out;
}

// Identities made by openssl once: Alice (RSA) with a CA in her file, Bob (P-256).
class Files : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Leaving dir_ null is the signal SetUp reads to skip each test, so nothing before this return
    // may touch path() or file().
    if (!folium_testing::have_tool("openssl")) return;
    dir_ = std::make_unique<folium_testing::TempDir>();
    const auto run = [](const std::vector<std::string>& argv) {
      auto r = run_tool(argv);
      // A failed command is recorded but does not stop the setup, because an ASSERT can't be used
      // in a lambda that returns a value. Later commands may then fail for want of its output.
      EXPECT_EQ(r.exit_code, 0) << r.err;
      return r;
    };
    run({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", path("ca.key"),
         "-out", path("ca.pem"), "-subj", "/CN=Test CA", "-days", "30"});
    run({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", path("alice.key"),
         "-out", path("alice.pem"), "-subj", "/CN=Alice", "-days", "30"});
    run({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256",
         "-nodes", "-keyout", path("bob.key"), "-out", path("bob.pem"), "-subj", "/CN=Bob", "-days",
         "30"});
    // Each name becomes a file, such as "legacy.p12", and its options go after the shared ones.
    // The last entry turns off key encryption, certificate encryption and the MAC together, so
    // nothing in that file depends on the password.
    const std::vector<std::pair<std::string, std::vector<std::string>>> variants = {
        {"default", {}},
        {"legacy", {"-legacy"}},
        {"nomac", {"-nomac"}},
        {"keypbe-none", {"-keypbe", "NONE"}},
        {"descert", {"-descert"}},
        {"named", {"-name", "Alice's ID"}},
        {"clear", {"-keypbe", "NONE", "-certpbe", "NONE", "-nomac"}},
    };
    for (const auto& [name, options] : variants) {
      std::vector<std::string> argv = {
          "openssl",          "pkcs12",    "-export",      "-in",      path("alice.pem"), "-inkey",
          path("alice.key"),  "-certfile", path("ca.pem"), "-passout", "pass:s3cret",     "-out",
          path(name + ".p12")};
      argv.insert(argv.end(), options.begin(), options.end());
      run(argv);
    }
  }
  static void TearDownTestSuite() { dir_.reset(); }
  void SetUp() override {
    // A skip in SetUp also keeps the test body from running, which is what lets the bodies use
    // dir_ without checking it.
    if (!dir_) GTEST_SKIP() << "openssl is not installed";
  }

  static std::string path(const std::string& name) { return (*dir_ / name).string(); }
  static Bytes file(const std::string& name) { return bytes(read_file(*dir_ / name)); }
  static x509::Certificate cert(const std::string& name) {
    return x509::load_certificates(file(name + ".pem"))->front();
  }
  // The result is an unencrypted PKCS #8 key in DER, the form a plain key bag carries as its
  // value, so it can go straight into safe_bag.
  static Bytes key_der(const std::string& name) {
    return bytes(run_tool({"openssl", "pkcs8", "-topk8", "-nocrypt", "-in", path(name + ".key"),
                           "-outform", "DER"})
                     .out);
  }

  static std::unique_ptr<folium_testing::TempDir> dir_;
};

std::unique_ptr<folium_testing::TempDir> Files::dir_;

// A SafeBag of its type, value and attributes.
Bytes safe_bag(std::string_view type, const Bytes& value, std::vector<Bytes> attributes = {}) {
  std::vector<der::Encoded> parts = {der::oid(type), der::tlv(0xa0, value)};
  // The attributes are optional in a SafeBag, so with none the SET is left out altogether instead
  // of being written empty.
  if (!attributes.empty()) parts.push_back(der::set_of(attributes));
  return der::seq(parts);
}
// This is the localKeyId attribute, by which a key bag and a certificate bag are paired when both
// carry the same bytes.
Bytes key_id(const Bytes& id) {
  return der::seq({der::oid("1.2.840.113549.1.9.21"), der::set_of({der::tlv(0x04, id)})});
}
// The certificate's DER sits in an OCTET STRING under [0], beside the OID that marks it as X.509;
// safe_bag then adds the outer [0] and the attributes.
Bytes cert_bag(const x509::Certificate& c, std::vector<Bytes> attributes = {}) {
  return safe_bag(
      "1.2.840.113549.1.12.10.1.3",
      der::seq({der::oid("1.2.840.113549.1.9.22.1"), der::tlv(0xa0, der::tlv(0x04, c.der))}),
      std::move(attributes));
}
// A PFX without a MAC holding one clear SafeContents of these bags.
Bytes pfx(const std::vector<Bytes>& bag_list) {
  // The bags are wrapped twice: the SafeContents goes into an OCTET STRING in a data ContentInfo,
  // a SEQUENCE of that one ContentInfo goes into another, and version 3 stands in front. With no
  // third element there is no MAC, so a reader reaches the bags without any test of the password.
  const Bytes safe = der::seq(bag_list);
  const Bytes auth = der::seq(
      {der::seq({der::oid("1.2.840.113549.1.7.1"), der::tlv(0xa0, der::tlv(0x04, safe))})});
  return der::seq({der::uint(Bytes{3}), der::seq({der::oid("1.2.840.113549.1.7.1"),
                                                  der::tlv(0xa0, der::tlv(0x04, auth))})});
}

TEST_F(Files, OpensslExportsOpenInEveryForm) {
  const Bytes der_file = file("default.p12");
  struct Case {
    std::string name;
    Bytes bytes;
    std::optional<std::string> label;
  };
  std::vector<Case> cases;
  // The order matters here, because the label is set by position just below: index 5 is "named",
  // the only export made with -name. A variant added before it moves that index.
  for (const char* v : {"default", "legacy", "nomac", "keypbe-none", "descert", "named", "clear"})
    cases.push_back({v, file(std::string(v) + ".p12"), std::nullopt});
  cases[5].label = "Alice's ID";
  cases.push_back(
      {"PEM with CRLF",
       bytes("-----BEGIN PKCS12-----\r\n" + base64(der_file, "\r\n") + "-----END PKCS12-----\r\n"),
       std::nullopt});
  cases.push_back({"bare Base64 with CRLF", bytes(base64(der_file, "\r\n")), std::nullopt});
  cases.push_back(
      {"bare Base64 in one line", bytes(" " + base64(der_file, "") + "\n"), std::nullopt});
  // Readers that expect definite lengths fail on this form, and so do those that don't join the
  // segments of a split OCTET STRING.
  cases.push_back({"BER", ber(der_file), std::nullopt});
  const x509::Certificate alice = cert("alice");
  const x509::Certificate ca = cert("ca");
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    auto id = pkcs12::open(k.bytes, "s3cret");
    ASSERT_TRUE(id) << id.error().message();
    EXPECT_EQ(id->certificate.der, alice.der);
    EXPECT_EQ(id->key.public_key, alice.public_key);
    // The chain must hold the CA alone; Alice's own certificate is in the file too but belongs in
    // id->certificate and not here.
    ASSERT_EQ(id->chain.size(), 1u);
    EXPECT_EQ(id->chain[0].der, ca.der);
    EXPECT_EQ(id->name, k.label);
  }
  // Without a MAC or encryption nothing tests the password.
  EXPECT_TRUE(pkcs12::open(file("clear.p12"), "anything"));
}

TEST_F(Files, RefusalsWordForWord) {
  const Bytes der_file = file("default.p12");
  const x509::Certificate alice = cert("alice");
  const x509::Certificate bob = cert("bob");
  const Bytes alice_key = key_der("alice");
  const Bytes bob_key = key_der("bob");
  const Bytes id = {1, 2, 3, 4};

  // A shrouded key whose PBES2 key derivation uses HMAC-SHA224.
  auto sha224 =
      run_tool({"openssl", "pkcs8", "-topk8", "-in", path("bob.key"), "-v2", "aes-256-cbc",
                "-v2prf", "hmacWithSHA224", "-passout", "pass:s3cret", "-outform", "DER"});
  ASSERT_EQ(sha224.exit_code, 0) << sha224.err;

  // The default file with its MAC iteration count replaced.
  const auto with_mac_count = [&](std::uint64_t count) {
    // The top SEQUENCE holds the version, the contents and the MAC data; the MAC data holds the
    // digest, the salt and the count. Only the count is rebuilt, the other elements being copied
    // as raw bytes. The old digest no longer fits the new count, yet the expected error names the
    // count, so the bound has to be checked before the MAC is compared.
    auto top = der::Tlv::only(der_file, false);
    auto parts = *top->children();
    auto mac = *parts[2].children();
    // The count is laid out as eight big-endian bytes, leading zeros included, so that 1 << 32
    // fits as well as 10,000,001.
    Bytes magnitude;
    for (int shift = 56; shift >= 0; shift -= 8)
      magnitude.push_back(static_cast<std::uint8_t>(count >> shift));
    const Bytes new_mac =
        der::seq({Bytes(mac[0].raw.begin(), mac[0].raw.end()),
                  Bytes(mac[1].raw.begin(), mac[1].raw.end()), der::uint(magnitude)});
    return der::seq({Bytes(parts[0].raw.begin(), parts[0].raw.end()),
                     Bytes(parts[1].raw.begin(), parts[1].raw.end()), new_mac});
  };

  // Shrouded keys whose derivations ask for 20,000,000 iterations, under both schemes.
  const Bytes huge = {0x01, 0x31, 0x2D, 0x00};
  // The same sixteen bytes serve as salt, IV and ciphertext. In the two keys with a huge count the
  // ciphertext need not decrypt to anything, as the count must be refused first.
  const Bytes sixteen(16, 7);
  // PBES2 nests two algorithms: PBKDF2 with its salt and count, then AES-256-CBC with its IV. The
  // encrypted key follows them as an OCTET STRING.
  const Bytes pbes2_huge = der::seq(
      {der::seq(
           {der::oid("1.2.840.113549.1.5.13"),
            der::seq({der::seq({der::oid("1.2.840.113549.1.5.12"),
                                der::seq({der::tlv(0x04, sixteen), der::uint(huge)})}),
                      der::seq({der::oid("2.16.840.1.101.3.4.1.42"), der::tlv(0x04, sixteen)})})}),
       der::tlv(0x04, sixteen)});
  // The older PKCS #12 scheme has no nested algorithms: salt and count are its direct parameters,
  // so a reader takes the count from another place and needs the bound there as well.
  const Bytes pbe_huge = der::seq({der::seq({der::oid("1.2.840.113549.1.12.1.3"),
                                             der::seq({der::tlv(0x04, sixteen), der::uint(huge)})}),
                                   der::tlv(0x04, sixteen)});

  // A shrouded key whose plaintext under the password is padded right but is not DER: what
  // a wrong password gives about once in 256 tries when no MAC has tested it first.
  const auto hex = [](std::span<const std::uint8_t> b) {
    return folium_testing::hex(b, folium_testing::HexDigits::Lower);
  };
  const std::string pass = "s3cret";
  // These inputs must match the parameters written into pbes2_not_der: the same salt and a count
  // of 1. SHA-1 is used because that structure names no PRF, and PBKDF2's default is HMAC-SHA1.
  // The 32 bytes are an AES-256 key.
  const auto not_der_key = pkcs12::pbkdf2(
      keys::DigestAlg::Sha1,
      {reinterpret_cast<const std::uint8_t*>(pass.data()), pass.size()}, sixteen, 1, 32);
  ASSERT_TRUE(not_der_key);
  // openssl pads the 25 characters to 32 bytes with seven bytes of value 7, so the padding check
  // passes and only parsing the plaintext as a key can fail.
  auto not_der_cipher = run_tool({"openssl", "enc", "-aes-256-cbc", "-K", hex(*not_der_key), "-iv",
                                  hex(sixteen)},
                                 "this is not a private key");
  ASSERT_EQ(not_der_cipher.exit_code, 0) << not_der_cipher.err;
  const Bytes pbes2_not_der = der::seq(
      {der::seq({der::oid("1.2.840.113549.1.5.13"),
                 der::seq({der::seq({der::oid("1.2.840.113549.1.5.12"),
                                     der::seq({der::tlv(0x04, sixteen), der::uint(Bytes{1})})}),
                           der::seq({der::oid("2.16.840.1.101.3.4.1.42"),
                                     der::tlv(0x04, sixteen)})})}),
       der::tlv(0x04, bytes(not_der_cipher.out))});

  struct Case {
    std::string name;
    Bytes bytes;
    std::string password;
    std::string error;
  };
  // Cases with an empty password fail before any password matters, or hold only clear bags. A
  // count of 2^32 would become 0 if cut to 32 bits, so its message must show the full number. In
  // the Base64 errors the symbol is a character code and the offset starts at zero: '*' is 42, at
  // offset 3 of "MII*". In "MIIB/z==" the last group encodes one byte, and 'z' leaves bits set
  // beyond it.
  const std::vector<Case> cases = {
      {"wrong password", der_file, "s3cret!", "the password is incorrect"},
      {"wrong password, no MAC", file("nomac.p12"), "wrong", "the password is incorrect"},
      {"no MAC, a key that decrypts to something not DER",
       pfx({cert_bag(bob), safe_bag("1.2.840.113549.1.12.10.1.2", pbes2_not_der)}), pass,
       "the password is incorrect"},
      {"key id names another key's certificate",
       pfx({cert_bag(alice), cert_bag(bob, {key_id(id)}),
            safe_bag("1.2.840.113549.1.12.10.1.1", alice_key, {key_id(id)})}),
       "", "malformed data: PKCS #12: the certificate does not match the private key"},
      {"PBES2 with hmacWithSHA224",
       pfx({cert_bag(bob), safe_bag("1.2.840.113549.1.12.10.1.2", bytes(sha224.out))}), "s3cret",
       "not supported: PBKDF2 PRF 1.2.840.113549.2.8"},
      {"a certificate PEM", bytes(read_file(*dir_ / "alice.pem")), "",
       "not supported: public-key protected PKCS #12 files"},
      {"no key", pfx({cert_bag(alice)}), "", "malformed data: PKCS #12: no private key"},
      {"no certificate for the key",
       pfx({cert_bag(bob), safe_bag("1.2.840.113549.1.12.10.1.1", alice_key)}), "",
       "malformed data: PKCS #12: no certificate for the private key"},
      {"MAC count above the bound", with_mac_count(10'000'001), "s3cret",
       "malformed data: PKCS #12: iteration count 10000001 is too large"},
      {"PBKDF2 count above the bound",
       pfx({cert_bag(bob), safe_bag("1.2.840.113549.1.12.10.1.2", pbes2_huge)}), "s3cret",
       "malformed data: PKCS #12: iteration count 20000000 is too large"},
      {"PKCS #12 PBE count above the bound",
       pfx({cert_bag(bob), safe_bag("1.2.840.113549.1.12.10.1.2", pbe_huge)}), "s3cret",
       "malformed data: PKCS #12: iteration count 20000000 is too large"},
      {"MAC count above 32 bits", with_mac_count(1ull << 32), "s3cret",
       "malformed data: PKCS #12: iteration count 4294967296 is too large"},
      {"trailing bytes",
       [&] {
         // The copy is a complete file plus one byte, so it is refused for what follows the outer
         // element and not for anything inside it.
         Bytes b = der_file;
         b.push_back(0x42);
         return b;
       }(),
       "s3cret", "malformed data: PKCS #12: not a PKCS #12 file: trailing bytes after DER element"},
      {"truncated", Bytes(der_file.begin(), der_file.begin() + 100), "s3cret",
       "malformed data: PKCS #12: not a PKCS #12 file: DER element runs past the end"},
      {"PEM without END", bytes("-----BEGIN PKCS12-----\nMIIB\n"), "",
       "malformed data: PKCS #12: PEM file has no END marker"},
      {"PEM with an empty body", bytes("-----BEGIN PKCS12-----\n \n-----END PKCS12-----\n"), "",
       "malformed data: PKCS #12: PEM file has an empty body"},
      {"Base64 without padding", bytes("MIIBAA"), "",
       "malformed data: PKCS #12: base64: Invalid padding"},
      {"Base64 with a stray symbol", bytes("-----BEGIN X-----\nMII*\n-----END X-----"), "",
       "malformed data: PKCS #12: base64: Invalid symbol 42, offset 3."},
      {"Base64 with trailing bits", bytes("MIIB/z=="), "",
       "malformed data: PKCS #12: base64: Invalid last symbol 122, offset 5."},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    auto opened = pkcs12::open(k.bytes, k.password);
    // A file that opens has no error to read, so this has to stop the test before the message is
    // compared.
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error().message(), k.error);
  }

  // A key id no certificate carries still finds its certificate by key.
  auto by_key = pkcs12::open(pfx({cert_bag(alice), cert_bag(bob),
                                  safe_bag("1.2.840.113549.1.12.10.1.1", bob_key, {key_id(id)})}),
                             "");
  // The fallback applies only when the id matches no certificate. In the refused case above, where
  // the id leads to Bob's certificate but the key is Alice's, her certificate is in the file as
  // well and still isn't used.
  ASSERT_TRUE(by_key) << by_key.error().message();
  EXPECT_EQ(by_key->certificate.der, bob.der);
  ASSERT_EQ(by_key->chain.size(), 1u);
  // The certificate that doesn't belong to the key is kept as chain, although Alice did not issue
  // Bob's.
  EXPECT_EQ(by_key->chain[0].der, alice.der);
}

TEST(PasswordForms, BmpAndBase64) {
  // The two zero bytes are the terminator, which is part of the encoded password, so even an empty
  // one is not zero bytes long.
  EXPECT_EQ(pkcs12::bmp(""), (keys::SecretBytes{0, 0}));
  // Each UTF-16 unit is written high byte first. The last character is U+1F600: less 0x10000 that
  // is 0xF600, whose upper ten bits 0x3D give 0xD83D and lower ten bits 0x200 give 0xDE00. The
  // terminator follows.
  EXPECT_EQ(pkcs12::bmp("a\xC3\xA9\xF0\x9F\x98\x80"),
            (keys::SecretBytes{0, 'a', 0, 0xE9, 0xD8, 0x3D, 0xDE, 0x00, 0, 0}));
  // White space is dropped even inside a group of four, so the groups are formed only from what is
  // left, "TWFu".
  EXPECT_EQ(*pkcs12::decode_base64(" TW\r\nFu\t"), bytes("Man"));
  EXPECT_EQ(*pkcs12::decode_base64("TWE="), bytes("Ma"));
  // One symbol left over carries six bits, too few for a byte, so the length itself is refused.
  // Six symbols, as in "MIIBAA" above, are reported as bad padding instead.
  EXPECT_EQ(pkcs12::decode_base64("TWFuT").error().message(),
            "malformed data: PKCS #12: base64: Invalid input length: 5");
}

TEST_F(Files, WrittenFilesReadBackByOpenssl) {
  auto opened = pkcs12::open(file("default.p12"), "s3cret");
  ASSERT_TRUE(opened);
  pkcs12::DigitalId id = *opened;
  id.name = "Ådne \xF0\x9F\x98\x80";  // a character outside the BMP
  // The password has a letter outside ASCII, so openssl can verify the MAC and decrypt only if
  // both sides turn the same UTF-8 text into the same key input.
  auto written = pkcs12::write(id, "pässword");
  ASSERT_TRUE(written) << written.error().message();
  write_file(*dir_ / "ours.p12", text(*written));
  auto info = run_tool({"openssl", "pkcs12", "-info", "-noout", "-in", path("ours.p12"), "-passin",
                        "pass:pässword"});
  ASSERT_EQ(info.exit_code, 0) << info.err;
  // Both streams are joined so that the searches below don't depend on which one openssl prints
  // its report to.
  info.err += info.out;
  EXPECT_NE(info.err.find("MAC: sha256, Iteration 2048"), std::string::npos) << info.err;
  EXPECT_NE(info.err.find("PKCS7 Encrypted data: PBES2, PBKDF2, AES-256-CBC, Iteration 2048, PRF "
                          "hmacWithSHA256"),
            std::string::npos)
      << info.err;
  // The key has its own encryption, separate from that of the certificates checked just before, so
  // each needs its own check of cipher, count and PRF.
  EXPECT_NE(info.err.find("Shrouded Keybag: PBES2, PBKDF2, AES-256-CBC, Iteration 2048, PRF "
                          "hmacWithSHA256"),
            std::string::npos)
      << info.err;
  auto nodes = run_tool({"openssl", "pkcs12", "-in", path("ours.p12"), "-nodes", "-passin",
                         "pass:pässword", "-out", path("ours.pem")});
  ASSERT_EQ(nodes.exit_code, 0) << nodes.err;
  auto spki = run_tool({"openssl", "pkey", "-in", path("ours.pem"), "-pubout", "-outform", "DER"});
  // The public key is derived from the private key openssl decrypted, so equality shows that the
  // key itself came through, not just its certificate.
  EXPECT_EQ(bytes(spki.out), id.key.public_key.spki());
  // openssl x509 reads the first certificate in the PEM, so this also requires the identity's own
  // certificate to come out ahead of the chain.
  auto first = run_tool({"openssl", "x509", "-in", path("ours.pem"), "-outform", "DER"});
  EXPECT_EQ(bytes(first.out), id.certificate.der);

  // Our reader gives back what was written; another password fails at the MAC.
  auto back = pkcs12::open(*written, "pässword");
  ASSERT_TRUE(back) << back.error().message();
  EXPECT_EQ(back->certificate.der, id.certificate.der);
  EXPECT_EQ(back->key.pkcs8, id.key.pkcs8);
  ASSERT_EQ(back->chain.size(), 1u);
  EXPECT_EQ(back->chain[0].der, id.chain[0].der);
  EXPECT_EQ(back->name, id.name);
  EXPECT_EQ(pkcs12::open(*written, "password").error().message(), "the password is incorrect");

  // Fresh salts every time: the same length, other bytes.
  auto again = pkcs12::write(id, "pässword");
  ASSERT_TRUE(again);
  // Equal sizes come first because they show that the difference found next lies in the random
  // values and not in a change of structure.
  EXPECT_EQ(again->size(), written->size());
  EXPECT_NE(*again, *written);

  // The empty password, and an identity without a name or chain.
  id.name.reset();
  // The copy itself is stripped here, so checks that need the name or the chain have to stay above
  // this point.
  id.chain.clear();
  auto empty = pkcs12::write(id, "");
  ASSERT_TRUE(empty);
  write_file(*dir_ / "empty.p12", text(*empty));
  EXPECT_EQ(run_tool({"openssl", "pkcs12", "-info", "-noout", "-in", path("empty.p12"), "-passin",
                      "pass:"})
                .exit_code,
            0);
  auto reopened = pkcs12::open(*empty, "");
  ASSERT_TRUE(reopened) << reopened.error().message();
  // A missing name has to come back as no value, which is distinct from an empty string.
  EXPECT_EQ(reopened->name, std::nullopt);
  EXPECT_TRUE(reopened->chain.empty());

  // A key held in a store has nothing to write.
  pkcs12::DigitalId held = id;
  // The public key and certificate are still present, so the refusal must come from the private
  // key having no bytes to export.
  held.key = keys::PrivateKey::external(nullptr, id.key.public_key);
  EXPECT_EQ(pkcs12::write(held, "x").error().message(),
            "a key held in a store can't be written to a file");
}

}  // namespace
