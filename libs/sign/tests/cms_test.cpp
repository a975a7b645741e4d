// CMS signatures: what we build openssl reads and verifies with the attributes in their
// order, and what we read of hand-made and openssl-made signatures, leniencies included.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "folium/sign/cms.hpp"
#include "identities.hpp"

namespace {

using namespace signing_tests;
namespace cms = folium_sign::cms;
using folium_testing::run_tool;
using keys::DigestAlg;

// Checks CMS signatures in both directions: those from cms::build are given to openssl and read
// back with SignedData::parse, and odd ones are put together by hand to see what the parser
// accepts, notes or refuses. By hand, signer_info makes one signer, a SET around it goes to
// fields_with, which adds the fields that come before it, and content_info wraps the whole. Tests
// change a field by its index before that last step. For openssl, judge writes the signature and
// the data to a scratch folder and returns the printout and the verdict.
constexpr std::string_view kSignedData = "1.2.840.113549.1.7.2";

// A ContentInfo is the type's OID followed by the content under the explicit tag [0], 0xA0.
der::Encoded content_info(const std::vector<der::Encoded>& signed_data_fields) {
  return der::seq({der::oid(kSignedData), der::tlv(0xA0, der::seq(signed_data_fields))});
}

// Takes the contents as they are, with no sign byte added or dropped. This lets a test write the
// serial A1 without its leading zero, which strict DER would read as a negative number.
der::Encoded raw_integer(const Bytes& contents) { return der::tlv(0x02, contents); }

// A SignerInfo by hand: issuer and serial as given, no attributes unless asked.
der::Encoded signer_info(const x509::Certificate& c, const Bytes& serial, std::string_view digest,
                         const std::vector<der::Encoded>& extra_before_algorithm,
                         const Bytes& signature) {
  // The order is that of a SignerInfo: version, signer identifier, digest algorithm, signed
  // attributes if there are any, signature algorithm, signature. Whatever is passed as extra lands
  // in the place of the signed attributes.
  std::vector<der::Encoded> parts = {
      der::uint(Bytes{1}),
      der::seq({der::Encoded(c.issuer.der.begin(), c.issuer.der.end()), raw_integer(serial)}),
      der::algorithm(digest)};
  for (const auto& e : extra_before_algorithm) parts.push_back(e);
  // Names SHA-256 with RSA whatever key the certificate has. Parsing doesn't mind, and the SHA-1
  // test needs it for its mismatch.
  parts.push_back(der::algorithm("1.2.840.113549.1.1.11", der::null()));
  parts.push_back(der::tlv(0x04, signature));
  return der::seq(parts);
}

// Version, digest algorithms, encapContentInfo and certificates come first, at indexes 0 to 3;
// tests replace 2 and 3 by index. The content type has no content after it, so the signature is
// detached. The sets are added as given, so an empty list makes a SignedData without signerInfos.
std::vector<der::Encoded> fields_with(const x509::Certificate& c,
                                      const std::vector<der::Encoded>& signer_sets) {
  std::vector<der::Encoded> out = {der::uint(Bytes{1}), der::set_of({der::algorithm("2.16.840.1.101.3.4.2.1")}),
                                   der::seq({der::oid("1.2.840.113549.1.7.1")}),
                                   der::tlv(0xA0, c.der)};
  for (const auto& s : signer_sets) out.push_back(s);
  return out;
}

// `cms` was made from `digest`, and `digest` from `data`. The data is kept because openssl has to
// hash it again.
struct Built {
  folium_sign::pkcs12::DigitalId id;
  Bytes data;
  Bytes digest;
  Bytes cms;
};

// Only the digest is handed to cms::build, not the data. Returns nullopt if the identity or the
// signature can't be made, which callers assert on.
std::optional<Built> built(KeyKind kind, DigestAlg alg) {
  auto id = make_id(kind);
  if (!id) return std::nullopt;
  Built b{*id, bytes_of("the signed byte ranges of a document"), {}, {}};
  b.digest = *keys::digest(alg, {b.data});
  auto signature = cms::build(id->key, id->certificate, {}, alg, b.digest);
  if (!signature) return std::nullopt;
  b.cms = *signature;
  return b;
}

// What openssl says of a signature: its printout and whether it verifies over `data`.
struct Judged {
  std::string printed;
  bool verified = false;
  std::string verify_output;
};

// The files have fixed names in `dir`, so a second call with the same folder replaces the first
// one's.
Judged judge(const folium_testing::TempDir& dir, const Bytes& signature, const Bytes& data) {
  folium_testing::write_file(dir / "sig.der", text_of(signature));
  folium_testing::write_file(dir / "data.bin", text_of(data));
  Judged j;
  j.printed = run_tool({"openssl", "cms", "-cmsout", "-print", "-inform", "DER", "-in",
                        (dir / "sig.der").string()})
                  .out;
  // -noverify leaves out the check of the signer's certificate chain, so the result speaks of the
  // signature and the digest alone. -content supplies the data that a detached signature lacks,
  // and -binary keeps it from being converted as text.
  auto v = run_tool({"openssl", "cms", "-verify", "-binary", "-inform", "DER", "-noverify",
                     "-content", (dir / "data.bin").string(), "-in", (dir / "sig.der").string(),
                     "-out", (dir / "out.bin").string()});
  j.verified = v.exit_code == 0;
  // openssl reports the verification on its error stream, so both streams are kept.
  j.verify_output = v.out + v.err;
  return j;
}

TEST(CmsBuild, OpensslReadsTheAttributesInOrderAndVerifies) {
  FOLIUM_REQUIRE_TOOL("openssl");
  struct Case {
    KeyKind kind;
    DigestAlg alg;
    std::size_t digest_length;
  };
  for (const Case& k : {Case{KeyKind::Rsa, DigestAlg::Sha256, 32},
                        Case{KeyKind::P256, DigestAlg::Sha256, 32},
                        Case{KeyKind::P384, DigestAlg::Sha384, 48}}) {
    SCOPED_TRACE(static_cast<int>(k.kind));
    auto b = built(k.kind, k.alg);
    ASSERT_TRUE(b);
    folium_testing::TempDir dir;
    const Judged j = judge(dir, b->cms, b->data);
    EXPECT_TRUE(j.verified) << j.verify_output;
    EXPECT_NE(j.verify_output.find("CMS Verification successful"), std::string::npos);
    const auto content_type = j.printed.find("contentType");
    const auto message_digest = j.printed.find("messageDigest");
    const auto signing_cert = j.printed.find("signingCertificateV2");
    // This has to be asserted first: npos is the largest value, so a printout without this
    // attribute would pass the comparison below.
    ASSERT_NE(signing_cert, std::string::npos) << j.printed;
    EXPECT_LT(content_type, message_digest);
    EXPECT_LT(message_digest, signing_cert);
    EXPECT_EQ(j.printed.find("signingTime"), std::string::npos);

    // Read back: the attributes, the single certificate and a signature that holds.
    auto sd = cms::SignedData::parse(b->cms);
    ASSERT_TRUE(sd) << sd.error().message();
    EXPECT_TRUE(sd->notes.empty());
    // No content inside: the signature is detached.
    EXPECT_FALSE(sd->content);
    EXPECT_EQ(sd->signer.digest, k.alg == DigestAlg::Sha384 ? DigestAlg::Sha384 : DigestAlg::Sha256);
    ASSERT_TRUE(sd->signer.message_digest);
    EXPECT_EQ(sd->signer.message_digest->size(), k.digest_length);
    EXPECT_EQ(*sd->signer.message_digest, b->digest);
    EXPECT_EQ(sd->signer.content_type, std::optional<std::string>("1.2.840.113549.1.7.1"));
    EXPECT_TRUE(sd->signer.has_signing_certificate);
    EXPECT_FALSE(sd->signer.signing_time);
    ASSERT_EQ(sd->certificates.size(), 1u);
    ASSERT_EQ(sd->signer_certificate(), &sd->certificates[0]);
    // The content digest can be empty here because the signature covers the signed attributes.
    // That the messageDigest attribute fits the data was compared separately above.
    EXPECT_EQ(sd->verify_signature(b->id.certificate.public_key, {}), keys::Verdict(true));

    // The ESS certificate hash is SHA-256 of the certificate whatever the signature's digest.
    auto attrs = der::Tlv::only(*sd->signer.signed_attributes, false);
    ASSERT_TRUE(attrs);
    auto list = attrs->children();
    ASSERT_TRUE(list && list->size() == 3);
    // An attribute is a SEQUENCE of its OID and a SET of values, so ess[1] is that SET and its
    // first child the value.
    auto ess = *(*list)[2].children();
    auto value = *(*ess[1].children())[0].children();      // SigningCertificateV2: certs
    auto cert_id = *(*value[0].children())[0].children();  // ESSCertIDv2
    // The hash comes first in ESSCertIDv2 because SHA-256 is the default algorithm, and DER leaves
    // defaults out. Another algorithm would put its identifier here, with tag 0x30.
    ASSERT_EQ(cert_id[0].tag, 0x04);
    EXPECT_EQ(Bytes(cert_id[0].contents.begin(), cert_id[0].contents.end()),
              *keys::digest(DigestAlg::Sha256, {b->id.certificate.der}));
  }
}

TEST(CmsBuild, CertificatesAndSerials) {
  // A serial with its top bit set gets its zero byte in the identifier and the ESS issuer.
  auto id = make_id(KeyKind::P256, "Top Bit", Bytes{0x8F, 0x01});
  auto other = make_id(KeyKind::P256, "Chain");
  ASSERT_TRUE(id && other);
  const std::vector<x509::Certificate> chain = {id->certificate, other->certificate,
                                                other->certificate};
  // The digest is just 32 bytes of filler: this test looks at the structure and verifies no
  // signature.
  auto signature = cms::build(id->key, id->certificate, chain, DigestAlg::Sha256, Bytes(32, 7));
  ASSERT_TRUE(signature);
  auto sd = cms::SignedData::parse(*signature);
  ASSERT_TRUE(sd);
  // The signer's own certificate, though also in the chain, is stored once and first. The rest of
  // the chain is kept as given, so `other` appears twice.
  ASSERT_EQ(sd->certificates.size(), 3u);
  EXPECT_EQ(sd->certificates[0], id->certificate);
  EXPECT_EQ(sd->certificates[1], other->certificate);
  EXPECT_EQ(sd->certificates[2], other->certificate);
  const auto& sid = std::get<cms::IssuerAndSerial>(sd->signer.sid);
  EXPECT_EQ(sid.serial, (Bytes{0x00, 0x8F, 0x01}));
  // A4 is the tag of a directoryName in a GeneralName, the form in which the ESS attribute holds
  // the issuer.
  EXPECT_NE(hex(*sd->signer.signed_attributes).find("A4"), std::string::npos);
  // A different digest than the two named signs with SHA-256.
  auto other_digest = cms::build(id->key, id->certificate, {}, DigestAlg::Sha512, Bytes(32, 7));
  ASSERT_TRUE(other_digest);
  EXPECT_EQ(cms::SignedData::parse(*other_digest)->signer.digest, DigestAlg::Sha256);
  // One attribute: its SET around the single value.
  EXPECT_EQ(hex(cms::attribute("1.2.840.113549.1.9.3", der::oid("1.2.840.113549.1.7.1"))),
            "301806092A864886F70D010903310B06092A864886F70D010701");
}

TEST(CmsBuild, AttachingATimestampTokenKeepsTheSignatureValid) {
  FOLIUM_REQUIRE_TOOL("openssl");
  auto b = built(KeyKind::Rsa, DigestAlg::Sha256);
  ASSERT_TRUE(b);
  // A ContentInfo with an empty SignedData is enough: the token is stored byte for byte, as the
  // comparison below shows, and its own signature plays no part here.
  const der::Encoded token = der::seq({der::oid("1.2.840.113549.1.7.2"), der::tlv(0xA0, der::seq({}))});
  auto stamped = cms::attach_timestamp_token(b->cms, token);
  ASSERT_TRUE(stamped) << stamped.error().message();
  folium_testing::TempDir dir;
  const Judged j = judge(dir, *stamped, b->data);
  // The token goes among the unsigned attributes, which the signature doesn't cover, so it still
  // verifies.
  EXPECT_TRUE(j.verified) << j.verify_output;
  EXPECT_NE(j.printed.find("id-smime-aa-timeStampToken"), std::string::npos) << j.printed;
  auto sd = cms::SignedData::parse(*stamped);
  ASSERT_TRUE(sd);
  EXPECT_TRUE(sd->signer.has_timestamp_attribute);
  EXPECT_EQ(sd->signer.timestamp_token, std::optional<Bytes>(token));
  // The SignerInfo now has seven children, the token's attribute last.
  auto outer = der::Tlv::only(*stamped, false);
  // Down to the signer: child 1 of the ContentInfo is the [0] wrapper, its contents are the
  // SignedData, whose last field is the signerInfos, and the first child of that is the
  // SignerInfo.
  auto signed_data = *der::Tlv::only((*outer->children())[1].contents, false);
  auto fields = *signed_data.children();
  auto signer = (*fields.back().children())[0];
  auto parts = *signer.children();
  // Version, identifier, digest algorithm, signed attributes, signature algorithm, signature and
  // now the unsigned attributes, which have the tag [1], 0xA1.
  ASSERT_EQ(parts.size(), 7u);
  EXPECT_EQ(parts.back().tag, 0xA1);

  struct Bad {
    der::Encoded input;
    std::string message;
  };
  const auto sd_with = [](std::vector<der::Encoded> fields) { return content_info(fields); };
  // The rows go deeper step by step, from a wrong content type to a SignerInfo that is too short.
  // A last field that is no SET means no signerInfos, while an empty SET means no signer; the two
  // have different messages.
  const std::vector<Bad> bad = {
      {der::seq({der::oid("1.2.840.113549.1.7.1"), der::tlv(0xA0, der::seq({}))}),
       "malformed data: CMS: not SignedData"},
      {der::seq({der::oid(kSignedData)}), "malformed data: CMS: ContentInfo"},
      {sd_with({der::uint(Bytes{1})}), "malformed data: CMS: no signerInfos"},
      {sd_with({der::uint(Bytes{1}), der::set_of({})}), "malformed data: CMS: no signer"},
      {sd_with({der::set_of({der::seq({der::uint(Bytes{1}), der::null(), der::null()})})}),
       "malformed data: CMS: malformed signerInfo"},
      {der::seq({der::oid(kSignedData), der::tlv(0xA1, der::seq({}))}),
       "malformed data: content: expected tag 0xa0, found 0xa1"},
  };
  for (const auto& k : bad) {
    SCOPED_TRACE(k.message);
    auto r = cms::attach_timestamp_token(k.input, token);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), k.message);
  }
}

TEST(CmsRead, LenientReadingsAndTheirNotes) {
  auto id = make_id(KeyKind::P256, "Reader", Bytes{0xA1});
  ASSERT_TRUE(id);
  const auto& c = id->certificate;
  ASSERT_EQ(c.serial, (Bytes{0x00, 0xA1}));
  // A signerInfos SET with a single signer without attributes, so that the cases differ only in
  // serial, digest and signature.
  const auto one = [&](const Bytes& serial, std::string_view digest, const Bytes& sig) {
    return der::set_of({signer_info(c, serial, digest, {}, sig)});
  };
  const std::string sha256 = "2.16.840.1.101.3.4.2.1";
  // The signature is a single byte. Parsing doesn't verify it, so its value can serve as a label
  // for telling signers apart.
  const der::Encoded plain = content_info(fields_with(c, {one(Bytes{0xA1}, sha256, Bytes{1})}));

  // An indefinite outer length: one note; a definite one: none.
  der::Encoded ber = {0x30, 0x80};
  {
    // The contents of the definite form are used again inside 30 80, so the two inputs differ only
    // in how the outer length is written.
    auto inner = *der::Tlv::only(plain, false);
    ber.insert(ber.end(), inner.contents.begin(), inner.contents.end());
    // Two zero bytes are the end-of-contents mark that closes an indefinite length.
    ber.insert(ber.end(), {0x00, 0x00});
  }
  auto as_ber = cms::SignedData::parse(ber);
  ASSERT_TRUE(as_ber) << as_ber.error().message();
  EXPECT_EQ(as_ber->notes, keys::Notes{cms::kBerNote});
  auto as_der = cms::SignedData::parse(plain);
  ASSERT_TRUE(as_der);
  EXPECT_TRUE(as_der->notes.empty());

  // Zeros after the signature, as a Contents string holds them, are not read.
  der::Encoded padded = plain;
  // The padding lies beyond the outer length, so the parser has to stop where the SEQUENCE ends
  // instead of refusing the trailing bytes.
  padded.resize(plain.size() + 5000, 0);
  auto read_padded = cms::SignedData::parse(padded);
  ASSERT_TRUE(read_padded);
  EXPECT_EQ(read_padded->signer.signature, as_der->signer.signature);

  // The last SET after encapContentInfo is the signerInfos; its first signer is read.
  const der::Encoded two_sets = content_info(fields_with(
      c, {one(Bytes{0xA1}, sha256, Bytes{1}),
          der::set_of({signer_info(c, Bytes{0xA1}, sha256, {}, Bytes{2}),
                       signer_info(c, Bytes{0xA1}, sha256, {}, Bytes{3})})}));
  auto last = cms::SignedData::parse(two_sets);
  ASSERT_TRUE(last);
  // Signature 1 is in the first SET, 2 and 3 are in the second. Reading 2 shows both rules at
  // once: the last SET, then its first signer.
  EXPECT_EQ(last->signer.signature, (Bytes{2}));

  // Serials match with one leading zero dropped on either side.
  EXPECT_EQ(as_der->signer_certificate(), &as_der->certificates.at(0));
  // The check above had the zero in the certificate and not in the identifier. This one is the
  // other way round: the identifier says 00 A1 and the certificate, replaced after parsing, says
  // A1.
  auto longer = cms::SignedData::parse(content_info(fields_with(c, {one(Bytes{0x00, 0xA1}, sha256, Bytes{1})})));
  ASSERT_TRUE(longer);
  x509::Certificate short_serial = c;
  short_serial.serial = Bytes{0xA1};
  longer->certificates = {short_serial};
  EXPECT_EQ(longer->signer_certificate(), &longer->certificates[0]);
  // The issuer still matches and just the serial differs, so both must agree before a certificate
  // counts as the signer's.
  auto wrong = cms::SignedData::parse(content_info(fields_with(c, {one(Bytes{0xA2}, sha256, Bytes{1})})));
  ASSERT_TRUE(wrong);
  EXPECT_EQ(wrong->signer_certificate(), nullptr);

  // A segmented eContent is joined, with its note; a broken certificate is dropped.
  const der::Encoded segmented = der::tlv(0x24, [] {
    // Tag 0x24 is an OCTET STRING in constructed form, which BER allows and DER doesn't. Its
    // segments "ab" and "cd" must come out as "abcd".
    der::Encoded both = der::tlv(0x04, bytes_of("ab"));
    const der::Encoded second = der::tlv(0x04, bytes_of("cd"));
    both.insert(both.end(), second.begin(), second.end());
    return both;
  }());
  auto with_content = fields_with(c, {one(Bytes{0xA1}, sha256, Bytes{1})});
  // Index 2 is the encapContentInfo; the [0] after the OID makes the content part of the
  // signature.
  with_content[2] = der::seq({der::oid("1.2.840.113549.1.7.1"), der::tlv(0xA0, segmented)});
  // A SEQUENCE with just an INTEGER can't be read as a certificate. It stands before the real one,
  // so the parser has to go on after dropping it.
  der::Encoded certs = der::seq({der::uint(Bytes{5})});
  certs.insert(certs.end(), c.der.begin(), c.der.end());
  with_content[3] = der::tlv(0xA0, certs);
  der::Encoded ber_content = content_info(with_content);
  auto joined = cms::SignedData::parse(ber_content);
  ASSERT_TRUE(joined) << joined.error().message();
  EXPECT_EQ(joined->content, std::optional<Bytes>(bytes_of("abcd")));
  // The outer length is definite here, so the note about BER isn't added, and the dropped
  // certificate leaves no note.
  EXPECT_EQ(joined->notes, keys::Notes{cms::kSegmentedNote});
  EXPECT_EQ(joined->certificates.size(), 1u);

  // Two messageDigest attributes: the later one counts.
  const auto md = [](std::uint8_t v) {
    return cms::attribute("1.2.840.113549.1.9.4", der::tlv(0x04, Bytes{v}));
  };
  der::Encoded attrs = der::set_of({md(1), md(2)});
  // In a SignerInfo the signed attributes have the implicit tag [0], so 0xA0 takes the place of
  // the SET tag 0x31. The length and contents don't change.
  attrs[0] = 0xA0;
  auto twice = cms::SignedData::parse(content_info(
      fields_with(c, {der::set_of({signer_info(c, Bytes{0xA1}, sha256, {attrs}, Bytes{1})})})));
  ASSERT_TRUE(twice);
  EXPECT_EQ(twice->signer.message_digest, std::optional<Bytes>(Bytes{2}));

  // Without signed attributes and without a content digest nothing verifies.
  EXPECT_EQ(as_der->verify_signature(c.public_key, {}), keys::Verdict(false));

  // A signer named by its subject key identifier is found through the extension.
  ASSERT_TRUE(c.extensions.subject_key_id);
  // This form of identifier is a bare [0] OCTET STRING, tag 0x80, and goes with SignerInfo version
  // 3. No issuer or serial is given, so the extension is the one way to the certificate.
  auto by_key = cms::SignedData::parse(content_info(fields_with(
      c, {der::set_of({der::seq({der::uint(Bytes{3}), der::tlv(0x80, *c.extensions.subject_key_id),
                                 der::algorithm(sha256),
                                 der::algorithm("1.2.840.10045.4.3.2"), der::tlv(0x04, Bytes{1})})})})));
  ASSERT_TRUE(by_key) << by_key.error().message();
  EXPECT_EQ(by_key->signer_certificate(), &by_key->certificates.at(0));

  // Ed25519 signs the attributes themselves; without them there is nothing to check.
  auto ed = cms::SignedData::parse(content_info(fields_with(
      c, {der::set_of({der::seq({der::uint(Bytes{1}),
                                 der::seq({der::Encoded(c.issuer.der.begin(), c.issuer.der.end()),
                                           der::uint(c.serial)}),
                                 der::algorithm(sha256), der::algorithm("1.3.101.112"),
                                 der::tlv(0x04, Bytes(64, 1))})})})));
  ASSERT_TRUE(ed) << ed.error().message();
  // Parsing succeeds, and the refusal comes when the signature is to be verified. It is an error
  // and not Verdict(false): the check can't be made at all, which is different from a signature
  // that doesn't hold.
  EXPECT_EQ(ed->verify_signature(c.public_key, {}).error().message(),
            "not supported: Ed25519 signature without signed attributes");

  struct Bad {
    der::Encoded input;
    std::string message;
  };
  // A row breaks one thing and leaves what is read before it intact, so the message shows how far
  // the parser came. An identifier that is absent gives "sid"; one that is present but holds a
  // NULL gives "issuerAndSerialNumber".
  const std::vector<Bad> bad = {
      {content_info(fields_with(c, {one(Bytes{0xA1}, "1.2.3.4", Bytes{1})})),
       "not supported: digest 1.2.3.4"},
      {content_info({der::uint(Bytes{1}), der::set_of({})}), "malformed data: CMS: encapContentInfo"},
      {content_info(fields_with(c, {})), "malformed data: CMS: no signerInfos"},
      {content_info(fields_with(c, {der::set_of({})})), "malformed data: CMS: no signer"},
      {content_info(fields_with(c, {der::set_of({der::seq({der::uint(Bytes{1})})})})),
       "malformed data: CMS: sid"},
      {content_info(fields_with(c, {der::set_of({der::seq({der::uint(Bytes{1}),
                                                            der::seq({der::null()})})})})),
       "malformed data: CMS: issuerAndSerialNumber"},
      {der::seq({der::oid("1.2.840.113549.1.7.1"), der::tlv(0xA0, der::seq({}))}),
       "malformed data: CMS: not SignedData"},
  };
  for (const auto& k : bad) {
    SCOPED_TRACE(k.message);
    auto r = cms::SignedData::parse(k.input);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), k.message);
  }
}

TEST(CmsRead, WeakAndMismatchedDigestsVerifyWithNotes) {
  FOLIUM_REQUIRE_TOOL("openssl");
  folium_testing::TempDir dir;
  auto pem = run_tool({"openssl", "genpkey", "-algorithm", "RSA", "-pkeyopt", "rsa_keygen_bits:2048"});
  ASSERT_EQ(pem.exit_code, 0);
  folium_testing::write_file(dir / "key.pem", pem.out);
  // Turns the PEM key into unencrypted PKCS#8 DER, the form from_pkcs8 is given. The PEM file
  // stays in the folder because openssl signs with it below.
  auto pkcs8 = run_tool({"openssl", "pkcs8", "-topk8", "-nocrypt", "-outform", "DER"}, pem.out);
  auto key = keys::PrivateKey::from_pkcs8(bytes_of(pkcs8.out));
  ASSERT_TRUE(key);
  auto c = x509::Certificate::self_signed(x509::Name::build("Old Signer", "", "", "", ""), *key,
                                          der::Time::from_unix(1700000000), 5, Bytes{3});
  ASSERT_TRUE(c);
  // Signed attributes signed with SHA-1 while the algorithm says SHA-256.
  der::Encoded attrs =
      der::set_of({cms::attribute("1.2.840.113549.1.9.4", der::tlv(0x04, Bytes(20, 9)))});
  // Written with the SET tag 0x31, since CMS signs the attributes in that form and not with the
  // [0] tag they have inside the SignerInfo.
  folium_testing::write_file(dir / "attrs.bin", text_of(attrs));
  auto signed_ = run_tool({"openssl", "dgst", "-sha1", "-sign", (dir / "key.pem").string(), "-out",
                           (dir / "sig.bin").string(), (dir / "attrs.bin").string()});
  ASSERT_EQ(signed_.exit_code, 0) << signed_.err;
  const Bytes signature = bytes_of(folium_testing::read_file(dir / "sig.bin"));
  // A copy gets the [0] tag for embedding. The verifier has to put the SET tag back before
  // hashing, or the signature wouldn't hold.
  der::Encoded field = attrs;
  field[0] = 0xA0;
  // The digest algorithm given here is SHA-1, the hash really used, while signer_info writes
  // SHA-256 with RSA as the signature algorithm. That is where the note on different hashes comes
  // from.
  auto sd = cms::SignedData::parse(content_info(fields_with(
      *c, {der::set_of({signer_info(*c, c->serial, "1.3.14.3.2.26", {field}, signature)})})));
  ASSERT_TRUE(sd) << sd.error().message();
  keys::Notes notes;
  EXPECT_EQ(sd->verify_signature_noting(c->public_key, {}, notes), keys::Verdict(true));
  EXPECT_EQ(notes, (keys::Notes{cms::kSha1Note, cms::kDifferentHashesNote}));
  // The list already holds the SHA-1 note. It isn't added a second time; only the one not there
  // yet is appended.
  keys::Notes again = {cms::kSha1Note};
  EXPECT_EQ(sd->verify_signature_noting(c->public_key, {}, again), keys::Verdict(true));
  EXPECT_EQ(again, (keys::Notes{cms::kSha1Note, cms::kDifferentHashesNote}));
  // Another key: false, and nothing noted.
  auto stranger = make_id(KeyKind::Rsa);
  ASSERT_TRUE(stranger);
  keys::Notes none;
  // Also an RSA key, so the check runs and fails on the signature itself, not on the kind of key.
  EXPECT_EQ(sd->verify_signature_noting(stranger->certificate.public_key, {}, none),
            keys::Verdict(false));
  EXPECT_TRUE(none.empty());
}

}  // namespace
