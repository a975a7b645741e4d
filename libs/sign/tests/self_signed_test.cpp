// New digital IDs' certificates: the subject built from the typed fields, and a certificate
// that openssl reads as one for signing documents only.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "folium/sign/der.hpp"
#include "folium/sign/keys.hpp"
#include "folium/sign/x509.hpp"
#include "folium/testing/tools.hpp"
#include "identities.hpp"

namespace {

namespace der = folium_sign::der;
namespace keys = folium_sign::keys;
namespace x509 = folium_sign::x509;
using folium_testing::run_tool;
using keys::Bytes;

using signing_tests::hex;

using Attributes = std::vector<std::pair<std::string, std::string>>;

// Each row goes through `Name::build`, and its attribute list is compared in order. The DER is
// then parsed back, so the list and the encoding can't drift apart.
TEST(NewNames, BuiltFromTheTypedFields) {
  struct Case {
    std::vector<std::string_view> fields;  // CN, OU, O, E, C
    Attributes attributes;
  };
  // The rows fix the rules for a field. Blanks around it are trimmed (" Doc " gives "Doc"), and
  // one that is empty or only white space gives no attribute. A country must have two letters
  // after trimming and is put in capitals: " br " gives "BR", while "BRA" and "B" are dropped
  // without an error. The full row shows that the order written is C, O, OU, CN, E, not the order
  // of the arguments.
  const std::vector<Case> cases = {
      {{" Doc ", "", "", "", ""}, {{"2.5.4.3", "Doc"}}},
      {{"", "", "", "", " br "}, {{"2.5.4.6", "BR"}}},
      {{"", "", "", "", "BRA"}, {}},
      {{"", "", "", "", "B"}, {}},
      {{"Ana", "Legal", "Example Ltd", "ana@example.com", "pt"},
       {{"2.5.4.6", "PT"},
        {"2.5.4.10", "Example Ltd"},
        {"2.5.4.11", "Legal"},
        {"2.5.4.3", "Ana"},
        {"1.2.840.113549.1.9.1", "ana@example.com"}}},
      {{" ", "\t", "", "", ""}, {}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(k.fields[0]) + "/" + std::string(k.fields[4]));
    const auto name =
        x509::Name::build(k.fields[0], k.fields[1], k.fields[2], k.fields[3], k.fields[4]);
    EXPECT_EQ(name.attributes, k.attributes);
    // Read back, the DER says the same.
    auto parsed = x509::Name::parse(*der::Tlv::only(name.der, false));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->attributes, k.attributes);
  }
  EXPECT_EQ(hex(x509::Name::build(" Doc ", "", "", "", "").der),
            "300E310C300A06035504030C03446F63");
  // With no attributes the name is still valid DER: a SEQUENCE of length zero.
  EXPECT_EQ(hex(x509::Name::build("", "", "", "", "").der), "3000");
  // The country is a PrintableString (tag 13), unlike the common name above, which is a UTF8String
  // (tag 0C).
  EXPECT_EQ(hex(x509::Name::build("", "", "", "", "br").der),
            "300D310B3009060355040613024252");
}

// Each key signs a certificate over the same subject and serial. The object returned is checked
// first, then its PEM as openssl prints it, and last the end dates alone.
TEST(SelfSignedCertificates, ReadByOpensslAsSigningOnly) {
  FOLIUM_REQUIRE_TOOL("openssl");
  folium_testing::TempDir dir;
  auto rsa = keys::PrivateKey::generate_rsa(2048);
  auto p256 = keys::PrivateKey::generate_p256();
  auto outside = signing_tests::make_key(signing_tests::KeyKind::P384);
  ASSERT_TRUE(rsa && p256 && outside);
  struct Case {
    std::string name;
    keys::PrivateKey key;
    std::string algorithm;
  };
  std::vector<Case> cases;
  cases.push_back({"rsa", *rsa, "sha256WithRSAEncryption"});
  cases.push_back({"p256", *p256, "ecdsa-with-SHA256"});
  cases.push_back({"p384", *outside, "ecdsa-with-SHA384"});
  const auto subject = x509::Name::build("Ana Example", "", "Example Ltd", "ana@example.com", "PT");
  // The first byte has its top bit set, so a DER INTEGER needs a 00 in front to stay positive.
  // That is why `serial_hex` below gives nine bytes, starting with 009A.
  const std::uint8_t serial[] = {0x9A, 1, 2, 3, 4, 5, 6, 7};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    auto cert = x509::Certificate::self_signed(subject, k.key, der::Time{2026, 3, 15, 14, 30, 0}, 5,
                                               serial);
    ASSERT_TRUE(cert) << cert.error().message();
    // The version field counts from zero, so 2 is an X.509 v3 certificate; openssl prints the same
    // value as "3 (0x2)".
    EXPECT_EQ(cert->version, 2u);
    EXPECT_TRUE(cert->is_self_signed());
    EXPECT_EQ(cert->signing_problem(), std::nullopt);
    EXPECT_EQ(cert->serial_hex(), "009A01020304050607");
    EXPECT_EQ(cert->public_key, k.key.public_key);
    const auto pem = x509::to_pem(*cert);
    folium_testing::write_file(dir / "cert.pem", pem);
    auto shown =
        run_tool({"openssl", "x509", "-in", (dir / "cert.pem").string(), "-noout", "-text"});
    ASSERT_EQ(shown.exit_code, 0) << shown.err;
    const std::string& t = shown.out;
    EXPECT_NE(t.find("Version: 3 (0x2)"), std::string::npos);
    // The line break right after "Non Repudiation" is part of the match: one more usage in the
    // list, such as certificate signing, would make it fail.
    EXPECT_NE(
        t.find("X509v3 Key Usage: critical\n                Digital Signature, Non Repudiation\n"),
        std::string::npos)
        << t;
    // The second purpose is matched by its number, as openssl prints it without a name.
    EXPECT_NE(t.find("E-mail Protection, 1.2.840.113583.1.1.5"), std::string::npos) << t;
    EXPECT_NE(t.find("X509v3 Subject Key Identifier"), std::string::npos);
    EXPECT_EQ(t.find("Basic Constraints"), std::string::npos);
    // The digest follows the key: SHA-384 for the P-384 key, SHA-256 for the other two.
    EXPECT_NE(t.find("Signature Algorithm: " + k.algorithm), std::string::npos) << t;
    // The organizational unit was passed empty, so nothing may stand between O and CN.
    EXPECT_NE(t.find("Subject: C = PT, O = Example Ltd, CN = Ana Example, emailAddress = "
                     "ana@example.com"),
              std::string::npos)
        << t;
    auto end =
        run_tool({"openssl", "x509", "-in", (dir / "cert.pem").string(), "-noout", "-enddate"});
    // Five years are counted by the calendar, to the same day and second, not as a number of days.
    EXPECT_EQ(end.out, "notAfter=Mar 15 14:30:00 2031 GMT\n");
    // The signature holds by openssl's own check.
    auto verified = run_tool({"openssl", "verify", "-partial_chain", "-CAfile",
                              (dir / "cert.pem").string(), (dir / "cert.pem").string()});
    EXPECT_EQ(verified.exit_code, 0) << verified.out << verified.err;
  }

  // Validity ends: a February 29 start, and the year the time type changes.
  const auto& key = cases[1].key;
  struct End {
    der::Time start;
    std::uint32_t years;
    der::Time end;
  };
  // 2033 has no February 29, so five years from 2028-02-29 end on the 28th; 2032 has one, so four
  // years keep the day.
  const End ends[] = {
      {{2028, 2, 29, 12, 0, 0}, 5, {2033, 2, 28, 12, 0, 0}},
      {{2028, 2, 29, 12, 0, 0}, 4, {2032, 2, 29, 12, 0, 0}},
      {{2049, 6, 1, 0, 0, 0}, 5, {2054, 6, 1, 0, 0, 0}},
  };
  for (const auto& e : ends) {
    auto cert = x509::Certificate::self_signed(subject, key, e.start, e.years, serial);
    ASSERT_TRUE(cert);
    EXPECT_EQ(cert->not_before, e.start);
    EXPECT_EQ(cert->not_after, e.end);
  }
  // The same span as the last row, signed again to look at how its two dates are encoded.
  auto crossing = x509::Certificate::self_signed(subject, key, {2049, 6, 1, 0, 0, 0}, 5, serial);
  // X.509 writes dates through 2049 as UTCTime (tag 17) and later ones as GeneralizedTime (tag
  // 18), so this one certificate needs both.
  const auto start_utc = der::Time{2049, 6, 1, 0, 0, 0}.encode();
  const auto end_general = der::Time{2054, 6, 1, 0, 0, 0}.encode();
  EXPECT_EQ(start_utc[0], 0x17);
  EXPECT_EQ(end_general[0], 0x18);
  // The two times stand side by side in the validity field, so their encodings joined must occur
  // in the signed body as one run of bytes.
  const std::string body(crossing->tbs.begin(), crossing->tbs.end());
  EXPECT_NE(body.find(std::string(start_utc.begin(), start_utc.end()) +
                      std::string(end_general.begin(), end_general.end())),
            std::string::npos);
}

}  // namespace
