// Certificates openssl makes, read as openssl reads them; the extensions the library takes
// and the ones it leaves; names and PEM files.

#include "folium/sign/x509.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "folium/testing/hex.hpp"
#include "folium/testing/tools.hpp"

namespace {

namespace der = folium_sign::der;
namespace x509 = folium_sign::x509;
using Bytes = std::vector<std::uint8_t>;
using folium_testing::run_tool;

Bytes cert_bytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

using folium_testing::hex;

// openssl's one-line names ("CN = Ana, O = Example") in our form ("CN=Ana, O=Example"),
// openssl writing the attributes in the order they are stored.
std::string ours(std::string line) {
  std::string out;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line.compare(i, 3, " = ") == 0) {
      out += '=';
      i += 2;
    } else {
      out += line[i];
    }
  }
  return out;
}

// Gives the rest of the line that follows the first occurrence of key, or an empty string when key
// is absent. Text without a final newline works too: find gives npos, the count becomes larger
// than what is left, and substr stops at the end.
std::string after(const std::string& text, const std::string& key) {
  const auto at = text.find(key);
  if (at == std::string::npos) return {};
  const auto end = text.find('\n', at);
  return text.substr(at + key.size(), end - at - key.size());
}

// Each row has openssl make a self-signed certificate, then compares the library's reading of the
// PEM with what openssl prints for the same file, so most expected values come from openssl and
// not from constants here.
TEST(Certificates, ReadAsOpensslReadsThem) {
  FOLIUM_REQUIRE_TOOL("openssl");
  folium_testing::TempDir dir;
  struct Case {
    std::string name;
    std::vector<std::string> key;
    // Extra arguments for openssl req, except that "-x509v1" is a marker of this test: it selects
    // the v1 branch below and is never passed to openssl.
    std::vector<std::string> extensions;
    std::string description;
  };
  const std::vector<Case> cases = {
      {"rsa", {"-newkey", "rsa:2048"}, {}, "RSA 2048-bit"},
      {"p384", {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-384"},
       {"-addext", "keyUsage=critical,digitalSignature,keyCertSign", "-addext",
        "extendedKeyUsage=emailProtection,1.3.6.1.4.1.311.10.3.12", "-addext",
        "crlDistributionPoints=URI:http://crl.example/ca.crl", "-addext",
        "authorityInfoAccess=OCSP;URI:http://ocsp.example,caIssuers;URI:http://ca.example/ca.crt",
        "-addext", "1.2.3.4=critical,DER:0500", "-addext", "basicConstraints=critical,CA:TRUE,pathlen:3"},
       "ECDSA P-384"},
      {"ed25519", {"-newkey", "ed25519"}, {}, "Ed25519"},
      {"plain", {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256"}, {"-x509v1"}, "ECDSA P-256"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto pem = (dir / (c.name + ".pem")).string();
    // The order matters at the front: the v1 branch removes "-x509" by its index, 2. The pem path
    // must also stay an element of its own, since that branch looks it up to replace it.
    std::vector<std::string> argv = {"openssl", "req", "-x509", "-nodes", "-keyout",
                                     (dir / (c.name + ".key")).string(), "-out", pem,
                                     "-subj", "/C=BR/O=Example Ltd/OU=Signing/CN=Test " + c.name,
                                     "-days", "30"};
    argv.insert(argv.end(), c.key.begin(), c.key.end());
    bool v1 = false;
    for (const auto& e : c.extensions) v1 = v1 || e == "-x509v1";
    if (v1) {
      // A v1 certificate: signed from a request, without extensions.
      argv.erase(argv.begin() + 2);
      argv.insert(argv.end(), {"-new"});
      const auto csr = (dir / "v1.csr").string();
      // The request goes to v1.csr in place of pem, which leaves the pem path for the certificate
      // signed in the next step. Both branches thus end with the certificate in the same file.
      argv[std::find(argv.begin(), argv.end(), pem) - argv.begin()] = csr;
      ASSERT_EQ(run_tool(argv).exit_code, 0);
      // Signed with the key the request was made with, so issuer and subject are the same name, as
      // in the other rows.
      auto signed_v1 = run_tool({"openssl", "x509", "-req", "-in", csr, "-key",
                                 (dir / (c.name + ".key")).string(), "-out", pem, "-days", "30"});
      ASSERT_EQ(signed_v1.exit_code, 0) << signed_v1.err;
    } else {
      argv.insert(argv.end(), c.extensions.begin(), c.extensions.end());
      auto made = run_tool(argv);
      ASSERT_EQ(made.exit_code, 0) << made.err;
    }
    const std::string text = folium_testing::read_file(pem);
    auto loaded = x509::load_certificates(cert_bytes(text));
    ASSERT_TRUE(loaded) << loaded.error().message();
    // Checked with ASSERT because front() on an empty list would be undefined.
    ASSERT_EQ(loaded->size(), 1u);
    const x509::Certificate& cert = loaded->front();

    // One run prints all the values compared below, each on its own labelled line, which after()
    // picks out by its label.
    auto judged = run_tool({"openssl", "x509", "-in", pem, "-noout", "-serial", "-subject",
                            "-issuer", "-fingerprint", "-sha256", "-nameopt", "sep_comma_plus_space"});
    ASSERT_EQ(judged.exit_code, 0) << judged.err;
    // Our text keeps every contents octet, so a serial whose first byte has its top bit set
    // begins with the sign octet 00, which openssl leaves out.
    std::string serial = cert.serial_hex();
    // The digits are upper-case hex, and in ASCII '9' and 'A' to 'F' all sort after '8', so one
    // comparison tests the top bit: "00C35A" becomes "C35A". The size check leaves a serial that
    // is just "00" alone.
    if (serial.size() > 2 && serial.starts_with("00") && serial[2] >= '8') serial.erase(0, 2);
    EXPECT_EQ(serial, after(judged.out, "serial="));
    EXPECT_EQ(cert.subject.display(), ours(after(judged.out, "subject=")));
    EXPECT_EQ(cert.issuer.display(), ours(after(judged.out, "issuer=")));
    std::string fingerprint = after(judged.out, "sha256 Fingerprint=");
    // openssl puts a colon between the octets, "AB:CD", where hex() writes them together.
    std::erase(fingerprint, ':');
    // The fingerprint is the hash of the whole encoded certificate, so a match shows that cert.der
    // holds exactly the octets openssl hashed.
    EXPECT_EQ(
        hex(*folium_sign::keys::digest(folium_sign::keys::DigestAlg::Sha256, {cert.der})),
        fingerprint);
    EXPECT_EQ(cert.public_key.describe(), c.description);
    EXPECT_EQ(cert.display_name(), "Test " + c.name);
    EXPECT_EQ(cert.subject.organization(), "Example Ltd");

    auto pem_again = run_tool({"openssl", "x509", "-in", pem, "-outform", "PEM"});
    // Compared as whole text, so the marker lines, the line width and the final newline must match
    // openssl's too.
    EXPECT_EQ(x509::to_pem(cert), pem_again.out);
    EXPECT_EQ(x509::subject_of(cert.der), cert.subject);
    // DER reads the same.
    auto der_out = run_tool({"openssl", "x509", "-in", pem, "-outform", "DER"});
    // The same call takes DER and PEM and tells them apart by the contents; the caller gives no
    // format.
    auto from_der = x509::load_certificates(cert_bytes(der_out.out));
    ASSERT_TRUE(from_der);
    EXPECT_EQ(from_der->front(), cert);

    if (c.name == "plain") {
      // The number is the encoded one, which counts from zero: 0 is v1 and 2 is v3.
      EXPECT_EQ(cert.version, 0u);
      EXPECT_FALSE(cert.extensions.ca);
      EXPECT_FALSE(cert.extensions.basic_constraints);
    } else {
      EXPECT_EQ(cert.version, 2u);
    }
    if (c.name == "p384") {
      const auto& e = cert.extensions;
      // keyUsage and basicConstraints are critical here as well, but they are understood, so only
      // the made-up identifier is listed.
      EXPECT_EQ(cert.unknown_critical, std::vector<std::string>{"1.2.3.4"});
      // Named bit n of KeyUsage becomes 1 << n: digitalSignature is bit 0 (0x01) and keyCertSign
      // bit 5 (0x20), together 0x21.
      EXPECT_EQ(e.key_usage, 0x0021);
      EXPECT_EQ(e.extended_key_usage,
                (std::vector<std::string>{"1.3.6.1.5.5.7.3.4", "1.3.6.1.4.1.311.10.3.12"}));
      EXPECT_EQ(e.crl_urls, std::vector<std::string>{"http://crl.example/ca.crl"});
      // The caIssuers address from the same extension must not appear among the OCSP ones.
      EXPECT_EQ(e.ocsp_urls, std::vector<std::string>{"http://ocsp.example"});
      EXPECT_TRUE(e.ca);
      EXPECT_EQ(e.path_len, 3u);
      EXPECT_TRUE(e.subject_key_id);
      // A self-signed certificate is its own authority, so both identifiers name the same key.
      EXPECT_EQ(e.authority_key_id, e.subject_key_id);
    }
  }
}

// Values are passed to read as they stand inside the extension's OCTET STRING, without that
// wrapper. The key usage rows check the bit order: DER counts from the top bit of the first octet,
// so 0xA0 sets bits 0 and 2, giving 0x0005, and 0x06 0x80 sets bits 5, 6 and 8, giving 0x0160.
TEST(Certificates, ExtensionValues) {
  struct Case {
    std::string oid;
    Bytes value;
    x509::Extensions expected;
  };
  x509::Extensions ku1;
  ku1.key_usage = 0x0001;
  x509::Extensions ku5;
  ku5.key_usage = 0x0005;
  x509::Extensions ku160;
  ku160.key_usage = 0x0160;
  x509::Extensions ca0;
  ca0.basic_constraints = true;
  ca0.ca = true;
  // A path length of zero is a real limit and must stay distinct from an absent one, which leaves
  // path_len unset.
  ca0.path_len = 0;
  // The flag records that the extension was there, even when its sequence is empty and ca keeps
  // its default.
  x509::Extensions empty_bc;
  empty_bc.basic_constraints = true;
  // The octet 0xFF is the INTEGER -1; it is read as a path length of 0, the strictest limit, and
  // not as a large unsigned number.
  x509::Extensions negative;
  negative.basic_constraints = true;
  negative.path_len = 0;
  x509::Extensions no_ca_false;
  no_ca_false.basic_constraints = true;
  const std::vector<Case> cases = {
      {"2.5.29.15", {0x03, 0x02, 0x07, 0x80}, ku1},
      {"2.5.29.15", {0x03, 0x02, 0x05, 0xA0}, ku5},
      {"2.5.29.15", {0x03, 0x03, 0x07, 0x06, 0x80}, ku160},
      {"2.5.29.19", {0x30, 0x06, 0x01, 0x01, 0xFF, 0x02, 0x01, 0x00}, ca0},
      {"2.5.29.19", {0x30, 0x00}, empty_bc},
      {"2.5.29.19", {0x30, 0x03, 0x02, 0x01, 0xFF}, negative},
      {"2.5.29.19", {0x30, 0x03, 0x01, 0x01, 0x00}, no_ca_false},
      {"2.5.29.19", {0x30, 0x00, 0x00}, empty_bc},  // trailing bytes: only the flag
      {"1.2.3.4", {0x05, 0x00}, {}},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // A fresh object for each row, so that no field set by an earlier value can carry over into
    // the comparison.
    x509::Extensions e;
    e.read(cases[i].oid, cases[i].value);
    EXPECT_EQ(e, cases[i].expected) << i;
  }
}

// A certificate built around the given TBSCertificate fields, with an RSA key of no use.
Bytes certificate(std::vector<Bytes> tbs_fields, std::vector<Bytes> extra_top = {}) {
  // The signature is three arbitrary bytes; parsing reads the structure and does not verify it.
  // extra_top adds elements after the signature, for the case with one element too many.
  std::vector<Bytes> top = {der::seq(tbs_fields), der::algorithm("1.2.840.113549.1.1.11"),
                            der::bit_string(Bytes{1, 2, 3})};
  top.insert(top.end(), extra_top.begin(), extra_top.end());
  return der::seq(top);
}

TEST(Certificates, StructureRefusalsAndLeniency) {
  const Bytes name =
      der::seq({der::set_of({der::seq({der::oid("2.5.4.3"), der::tlv(0x0C, cert_bytes("Ana"))})})});
  const Bytes validity = der::seq({der::Time{2024, 1, 1, 0, 0, 0}.encode(),
                                   der::Time{2030, 1, 1, 0, 0, 0}.encode()});
  const Bytes spki = der::seq({der::algorithm("1.2.840.113549.1.1.1", der::null()),
                               der::bit_string(der::seq({der::uint(Bytes{0xC5, 0x01}),
                                                         der::uint(Bytes{0x03})}))});
  // Written as a raw INTEGER so that its octets are fixed: 0xC3 has its top bit set, and without
  // the leading 00 the number would be negative.
  const Bytes serial = der::tlv(0x02, Bytes{0x00, 0xC3, 0x5A});
  const Bytes alg = der::algorithm("1.2.840.113549.1.1.11");
  // critical and value arrive already encoded, so a caller can leave the flag out, write an
  // explicit FALSE, or give the value a tag other than OCTET STRING.
  const auto ext = [](std::string_view oid, std::optional<Bytes> critical, Bytes value) {
    std::vector<Bytes> parts = {der::oid(oid)};
    if (critical) parts.push_back(*critical);
    parts.push_back(value);
    return der::seq(parts);
  };
  const Bytes exts = der::tlv(
      0xA3, der::seq({ext("2.5.29.32", Bytes{0x01, 0x01, 0xFF}, der::tlv(0x04, der::seq({}))),
                      ext("1.3.6.1.5.5.7.1.3", Bytes{0x01, 0x01, 0xFF}, der::tlv(0x04, der::seq({}))),
                      ext("1.2.3.5", Bytes{0x01, 0x01, 0x00}, der::tlv(0x04, Bytes{0x05, 0x00})),
                      ext("1.2.3.4", Bytes{0x01, 0x01, 0xFF}, der::tlv(0x04, Bytes{0x05, 0x00})),
                      ext("2.5.29.19", std::nullopt, der::tlv(0x03, Bytes{0x00}))}));

  // The fields start at the serial, with no version element, and the extensions are still read.
  auto good = x509::Certificate::parse(certificate({serial, alg, name, validity, name, spki, exts}));
  ASSERT_TRUE(good) << good.error().message();
  EXPECT_EQ(good->serial_hex(), "00C35A");
  EXPECT_EQ(good->unknown_critical, std::vector<std::string>{"1.2.3.4"});
  EXPECT_FALSE(good->extensions.basic_constraints);  // its value is no OCTET STRING
  EXPECT_EQ(good->not_after, (der::Time{2030, 1, 1, 0, 0, 0}));

  struct Case {
    Bytes der;
    std::string message;
  };
  Bytes trailing = certificate({serial, alg, name, validity, name, spki});
  trailing.push_back(0);
  // Most rows stop the field list one step further on, or put a wrong element there, and the
  // message names the first field that could not be read. The nested validity row has the right
  // outer tag but holds a sequence where the two times belong.
  const std::vector<Case> cases = {
      {trailing, "trailing bytes after DER element"},
      {certificate({serial, alg, name, validity, name, spki}, {der::null()}), "Certificate"},
      {der::set_of({der::null()}), "Certificate: expected tag 0x30, found 0x31"},
      {certificate({}), "serial"},
      {certificate({der::null()}), "serial: expected tag 0x02, found 0x05"},
      {certificate({serial, alg}), "issuer"},
      {certificate({serial, alg, der::null()}), "Name: expected tag 0x30, found 0x05"},
      {certificate({serial, alg, name}), "validity"},
      {certificate({serial, alg, name, der::seq({validity})}), "validity"},
      {certificate({serial, alg, name, validity}), "subject"},
      {certificate({serial, alg, name, validity, name}), "public key"},
  };
  for (const auto& c : cases) {
    auto parsed = x509::Certificate::parse(c.der);
    ASSERT_FALSE(parsed) << c.message;
    EXPECT_EQ(parsed.error().message(), "malformed data: " + c.message);
  }
}

TEST(Names, ShownInTheirOrder) {
  // Builds one attribute in a SET of its own, its value a PrintableString (tag 0x13).
  const auto atv = [](std::string_view oid, std::string_view v) {
    return der::set_of({der::seq({der::oid(oid), der::tlv(0x13, cert_bytes(std::string(v)))})});
  };
  const Bytes full = der::seq({atv("2.5.4.6", "BR"), atv("2.5.4.10", "Example Ltd"),
                               atv("2.5.4.11", "Unit"), atv("2.5.4.3", "Test Signer"),
                               atv("2.5.4.5", "123")});
  const auto name = x509::Name::parse(*der::Tlv::only(full, false));
  ASSERT_TRUE(name);
  // Attributes keep their stored order, and a type without a short label is shown by its dotted
  // identifier.
  EXPECT_EQ(name->display(), "C=BR, O=Example Ltd, OU=Unit, CN=Test Signer, 2.5.4.5=123");
  EXPECT_EQ(name->display_name(), "Test Signer");
  EXPECT_EQ(name->der, full);
  const Bytes org = der::seq({atv("2.5.4.10", "Example Ltd"), atv("1.2.840.113549.1.9.1", "a@b.c")});
  const auto o = x509::Name::parse(*der::Tlv::only(org, false));
  // Without a common name the organization is shown, ahead of the e-mail address that is also
  // present.
  EXPECT_EQ(o->display_name(), "Example Ltd");
  EXPECT_EQ(o->email(), "a@b.c");
  EXPECT_EQ(o->common_name(), std::nullopt);
  // A person named only by surname and given name, as some national certificates are: the
  // person's name, not the identifiers; with neither, the whole name.
  const Bytes person = der::seq({atv("2.5.4.4", "MACHULDA"), atv("2.5.4.42", "ONDREJ"),
                                 atv("2.5.4.5", "P123")});
  // The surname is stored first but shown last, so the order comes from the attribute types and
  // not from their positions.
  EXPECT_EQ(x509::Name::parse(*der::Tlv::only(person, false))->display_name(), "ONDREJ MACHULDA");
  const Bytes surname = der::seq({atv("2.5.4.4", "MACHULDA")});
  EXPECT_EQ(x509::Name::parse(*der::Tlv::only(surname, false))->display_name(), "MACHULDA");
  const Bytes number = der::seq({atv("2.5.4.5", "P123")});
  EXPECT_EQ(x509::Name::parse(*der::Tlv::only(number, false))->display_name(), "2.5.4.5=P123");
}

TEST(Certificates, PemFiles) {
  FOLIUM_REQUIRE_TOOL("openssl");
  folium_testing::TempDir dir;
  const auto pem = (dir / "c.pem").string();
  ASSERT_EQ(run_tool({"openssl", "req", "-x509", "-nodes", "-newkey", "ec", "-pkeyopt",
                      "ec_paramgen_curve:P-256", "-keyout", (dir / "k").string(), "-out", pem,
                      "-subj", "/CN=Two"})
                .exit_code,
            0);
  const std::string one = folium_testing::read_file(pem);
  // Text before and between the blocks is passed over, CRLF line ends included, and the same
  // certificate given twice is returned twice.
  const std::string two = "Bag Attributes: none\r\n" + one + "text between\n" + one;
  auto both = x509::load_certificates(cert_bytes(two));
  ASSERT_TRUE(both) << both.error().message();
  EXPECT_EQ(both->size(), 2u);
  std::string broken = one;
  // The BEGIN line takes 28 characters with its newline, so index 40 falls in the first base64
  // line, and '*' is outside that alphabet.
  broken[40] = '*';
  EXPECT_EQ(x509::load_certificates(cert_bytes(broken)).error().message(),
            "malformed data: PEM base64");
  // Empty input is an error, not an empty list.
  EXPECT_EQ(x509::load_certificates({}).error().message(),
            "malformed data: no certificate found (expected DER or PEM)");

  x509::Certificate thousand;
  // 1000 bytes make 334 groups of four characters, 1336 in all: twenty lines of 64 and one of 56.
  // With the BEGIN and END lines that is 23, the full lines at 1 to 20 and the short one at 21.
  thousand.der.assign(1000, 0xAB);
  const std::string text = x509::to_pem(thousand);
  std::vector<std::size_t> lengths;
  // The walk relies on every line, END included, closing with a newline, since at moves to one
  // past the newline found.
  for (std::size_t at = 0; at < text.size();) {
    const auto end = text.find('\n', at);
    lengths.push_back(end - at);
    at = end + 1;
  }
  ASSERT_EQ(lengths.size(), 23u);
  EXPECT_EQ(lengths[20], 64u);
  EXPECT_EQ(lengths[21], 56u);
}

}  // namespace
