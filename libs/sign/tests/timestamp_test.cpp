// RFC 3161: the requests we write, and responses and tokens openssl's authority makes, read
// and checked; the size limits and the refusals.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "folium/sign/cms.hpp"
#include "folium/sign/timestamp.hpp"
#include "tsa.hpp"

namespace {

using namespace signing_tests;
namespace ts = folium_sign::timestamp;
using keys::DigestAlg;

TEST(TimestampQuery, RequestBytes) {
  // Thirty-two bytes, the length of a SHA-256 digest, counting up from 0 so that a lost or swapped
  // byte shows in the hex.
  Bytes imprint(32);
  for (std::size_t i = 0; i < imprint.size(); ++i) imprint[i] = static_cast<std::uint8_t>(i);
  auto q = ts::TimestampQuery::make(DigestAlg::Sha256, imprint);
  ASSERT_TRUE(q);
  EXPECT_FALSE(q->policy);
  EXPECT_FALSE(q->nonce);
  EXPECT_TRUE(q->cert_req);
  // With no policy and no nonce, nothing stands between the imprint and the closing 0101FF, the
  // DER form of a true cert_req.
  EXPECT_EQ(hex(*q->encode()), "3037020101302F300B0609608648016503040201" "0420" + hex(imprint) +
                                   "0101FF");
  // Twenty bytes would fit SHA-1. make compares the length with the algorithm, so a mismatched
  // query cannot be built in the first place.
  auto short_imprint = ts::TimestampQuery::make(DigestAlg::Sha256, Bytes(20));
  ASSERT_FALSE(short_imprint);
  EXPECT_EQ(short_imprint.error().message(),
            "malformed data: RFC 3161 imprint length does not match its digest algorithm");

  // A nonce and the DER INTEGER it must become.
  struct Nonce {
    std::uint64_t value;
    std::string written;
  };
  // DER integers are signed, so 128, whose single byte 0x80 would read as negative, takes a
  // leading zero and a length of 2: 02 02 00 80. Zero still needs one byte of content.
  for (const Nonce& n : {Nonce{1, "020101"}, Nonce{128, "02020080"}, Nonce{0, "020100"}}) {
    SCOPED_TRACE(n.value);
    auto with = *q;
    with.nonce = n.value;
    // False is the field's default, which DER leaves out, so the nonce becomes the last thing in
    // the request and can be compared at its tail. For a nonce of 1 that tail is the last 6 hex
    // characters.
    with.cert_req = false;
    const std::string text = hex(*with.encode());
    EXPECT_EQ(text.substr(text.size() - n.written.size()), n.written);
  }
  auto policy = *q;
  policy.policy = "1.2.3.4.1";
  // The first two arcs of an object identifier share a byte, 1 * 40 + 2 = 42 = 0x2A, and 3, 4 and
  // 1 follow as a byte each, so the content is 4 bytes long.
  EXPECT_NE(hex(*policy.encode()).find("06042A030401"), std::string::npos);
  // Assigning the policy checks nothing; a text that is no object identifier comes to light when
  // the request is encoded.
  policy.policy = "not an oid";
  EXPECT_FALSE(policy.encode());
}

TEST(TimestampResponse, OpensslAuthorityAnswers) {
  FOLIUM_REQUIRE_TOOL("openssl");
  OpensslTsa tsa;
  ASSERT_TRUE(tsa.ok());
  const Bytes digest = *keys::digest(DigestAlg::Sha256, {bytes_of("a signature value")});
  auto q = ts::TimestampQuery::make(DigestAlg::Sha256, digest);
  ASSERT_TRUE(q);
  const Bytes response = tsa.reply(*q->encode());
  // reply gives back nothing when openssl fails, so this separates a failed tool from a response
  // that does not parse.
  ASSERT_FALSE(response.empty());
  // The query goes in with the response because the parser compares the token's imprint with the
  // one asked for.
  auto token = ts::parse_response(response, *q);
  ASSERT_TRUE(token) << token.error().message();
  EXPECT_EQ(token->imprint_alg, DigestAlg::Sha256);
  EXPECT_EQ(token->imprint, digest);
  // The query names no policy, so the authority used the default_policy of its configuration.
  EXPECT_EQ(token->policy, "1.2.3.4.1");
  EXPECT_FALSE(token->serial.empty());
  // The time comes from the clock of the machine running the test, so it can only be bounded from
  // below.
  EXPECT_GE(token->gen_time.year, 2024u);
  auto signer = token->signer_certificate();
  ASSERT_TRUE(signer);
  EXPECT_EQ(signer->subject.display(), "CN=Test TSA");
  // The signer's certificate, and the same again from the authority's list of certificates.
  EXPECT_EQ(ts::token_certs(token->der).size(), 2u);
  // Bytes that are no token give an empty list and no error.
  EXPECT_TRUE(ts::token_certs(bytes_of("not a token")).empty());
  // The token alone reads the same.
  auto alone = ts::parse_token(tsa.reply(*q->encode(), true));
  ASSERT_TRUE(alone) << alone.error().message();
  // A second reply is a token of its own, with another serial number, so the imprint is what the
  // two must share.
  EXPECT_EQ(alone->imprint, digest);

  // A response for another digest than the one asked for.
  auto other = ts::TimestampQuery::make(DigestAlg::Sha256, Bytes(32, 1));
  // The response is the one accepted above and only the query differs, so the refusal must come
  // from comparing imprints.
  auto mismatch = ts::parse_response(response, *other);
  ASSERT_FALSE(mismatch);
  EXPECT_EQ(mismatch.error().message(),
            "malformed data: RFC 3161: message imprint does not match the requested digest");

  // The authority refuses digests it doesn't take.
  OpensslTsa strict("sha1");
  ASSERT_TRUE(strict.ok());
  // The query uses SHA-256, which this authority's list leaves out. openssl still writes a reply,
  // a rejection without a token, and the status in it reaches the error text.
  auto refused = ts::parse_response(strict.reply(*q->encode()), *q);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(),
            "malformed data: RFC 3161: TSA rejected the request (status 2)");

  // A token whose TSTInfo was changed no longer matches its signed digest.
  Bytes tampered = token->der;
  const std::string needle = hex(digest);
  // The digest is found in the hex text, where a byte takes two characters, so position 200 there
  // would be byte 100 of the token.
  const auto at = hex(tampered).find(needle);
  ASSERT_NE(at, std::string::npos);
  // Flipping one bit of the imprint keeps all lengths as they were. The token still parses, and
  // what fails is the comparison with the digest in the signed attributes.
  tampered[at / 2] ^= 1;
  auto broken = ts::parse_token(tampered);
  ASSERT_FALSE(broken);
  EXPECT_EQ(broken.error().message(),
            "malformed data: RFC 3161: token signed message digest does not match TSTInfo");
}

TEST(TimestampResponse, LimitsAndMalformedAnswers) {
  // No response below carries a token, so the imprint is not compared and its value does not
  // matter.
  const auto q = *ts::TimestampQuery::make(DigestAlg::Sha256, Bytes(32));
  // Exactly the limit is read (and fails on its contents); one byte more is refused unread.
  const auto sized = [](std::size_t total) {
    // A sequence header whose length takes three bytes, 5 bytes in all, then zeros up to `total`.
    // For 4'194'304 the content is 4'194'299 bytes, 0x3FFFFB, written as 3F FF FB. `total` must be
    // at least 5, or the subtraction wraps.
    Bytes out = {0x30, 0x83, 0, 0, 0};
    const std::size_t n = total - out.size();
    out[2] = static_cast<std::uint8_t>(n >> 16);
    out[3] = static_cast<std::uint8_t>(n >> 8);
    out[4] = static_cast<std::uint8_t>(n);
    out.resize(total, 0);
    return out;
  };
  const std::string limit = "malformed data: RFC 3161: response is empty or exceeds the 4 MiB limit";
  auto at_limit = ts::parse_response(sized(4'194'304), q);
  ASSERT_FALSE(at_limit);
  // The contents are zeros and cannot parse, so the test is that the failure is a different one
  // from the size limit's.
  EXPECT_NE(at_limit.error().message(), limit);
  EXPECT_EQ(ts::parse_response(sized(4'194'305), q).error().message(), limit);
  EXPECT_EQ(ts::parse_response({}, q).error().message(), limit);

  struct Case {
    der::Encoded response;
    std::string message;
  };
  // The rows go deeper step by step: no status, a status without a value, a refusal, and a granted
  // status with no token after it. Status 1 counts as granted, status 3 does not. The last row has
  // the wrong outer tag, a set (0x31) where a sequence (0x30) belongs.
  const std::vector<Case> cases = {
      {der::seq({}), "malformed data: RFC 3161: missing status"},
      {der::seq({der::seq({})}), "malformed data: RFC 3161: missing status value"},
      {der::seq({der::seq({der::uint(Bytes{3})})}),
       "malformed data: RFC 3161: TSA rejected the request (status 3)"},
      {der::seq({der::seq({der::uint(Bytes{1})})}),
       "malformed data: RFC 3161: granted response has no time-stamp token"},
      {der::set_of({}), "malformed data: TimeStampResp: expected tag 0x30, found 0x31"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    auto r = ts::parse_response(c.response, q);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), c.message);
  }
  // The empty sequence alone fails with "missing status" above. Here the extra byte is reported
  // instead, so the check for trailing bytes comes before the contents are read.
  Bytes trailing = der::seq({});
  trailing.push_back(0);
  EXPECT_EQ(ts::parse_response(trailing, q).error().message(),
            "malformed data: trailing bytes after DER element");
  EXPECT_EQ(ts::parse_token({}).error().message(),
            "malformed data: RFC 3161: token is empty or exceeds the 2 MiB limit");
}

// Tokens whose TSTInfo lacks a field, signed by a key of ours so that only the field is wrong.
TEST(TimestampToken, MissingFields) {
  auto id = make_id(KeyKind::P256, "Stamper");
  ASSERT_TRUE(id);
  // Builds a whole signed token around the given fields. The digest and the signature are computed
  // from those fields, so a missing one does not also break the cryptographic checks.
  // `content_type` goes into the signed attribute alone; the type on the content itself stays the
  // same.
  const auto token_of = [&](const std::vector<der::Encoded>& tst_fields,
                            std::string_view content_type) {
    const der::Encoded tst = der::seq(tst_fields);
    const Bytes md = *keys::digest(DigestAlg::Sha256, {tst});
    der::Encoded attrs = der::set_of({
        folium_sign::cms::attribute("1.2.840.113549.1.9.3", der::oid(content_type)),
        folium_sign::cms::attribute("1.2.840.113549.1.9.4", der::tlv(0x04, md)),
    });
    // CMS signs the attributes in their SET form but stores them under the tag 0xA0. The signature
    // therefore has to be made before the first byte is changed on the next line; in the other
    // order it would cover the wrong bytes.
    const Bytes sig = *id->key.sign(DigestAlg::Sha256, attrs);
    attrs[0] = 0xA0;
    const auto& c = id->certificate;
    // The signer is named by the certificate's issuer and serial number, which must match the
    // certificate embedded below for the parser to find it.
    const der::Encoded signer = der::seq({
        der::uint(Bytes{1}),
        der::seq({der::Encoded(c.issuer.der.begin(), c.issuer.der.end()), der::uint(c.serial)}),
        der::algorithm("2.16.840.1.101.3.4.2.1"), attrs,
        id->key.signature_algorithm(DigestAlg::Sha256), der::tlv(0x04, sig)});
    return der::seq(
        {der::oid("1.2.840.113549.1.7.2"),
         der::tlv(0xA0, der::seq({der::uint(Bytes{3}), der::set_of({der::algorithm("2.16.840.1.101.3.4.2.1")}),
                                  der::seq({der::oid("1.2.840.113549.1.9.16.1.4"),
                                            der::tlv(0xA0, der::tlv(0x04, tst))}),
                                  der::tlv(0xA0, c.der), der::set_of({signer})}))});
  };
  const der::Encoded version = der::uint(Bytes{1});
  const der::Encoded policy = der::oid("1.2.3.4.1");
  const der::Encoded imprint =
      der::seq({der::algorithm("2.16.840.1.101.3.4.2.1"), der::tlv(0x04, Bytes(32, 5))});
  // 255 in DER, with the leading zero that keeps it positive. The parser is expected to drop that
  // zero.
  const der::Encoded serial = der::tlv(0x02, Bytes{0x00, 0xFF});
  const der::Encoded time = der::tlv(0x18, bytes_of("20240315143000Z"));
  const std::string tst_info = "1.2.840.113549.1.9.16.1.4";
  struct Case {
    std::vector<der::Encoded> fields;
    std::string message;  // empty: it reads
  };
  // The first rows cut the field list short one field earlier or later, so each reports the next
  // field missing. The others keep all five fields and empty the imprint from the inside.
  const std::vector<Case> cases = {
      {{version, policy, imprint, serial, time}, ""},
      {{version}, "TSTInfo has no policy"},
      {{version, policy}, "TSTInfo has no message imprint"},
      {{version, policy, imprint}, "TSTInfo has no serial number"},
      {{version, policy, imprint, serial}, "TSTInfo has no generation time"},
      {{version, policy, der::seq({}), serial, time}, "message imprint has no algorithm"},
      {{version, policy, der::seq({der::seq({})}), serial, time},
       "message imprint has no digest algorithm"},
      {{version, policy, der::seq({der::algorithm("1.2.3.4")}), serial, time},
       "unsupported imprint digest algorithm"},
      {{version, policy, der::seq({der::algorithm("2.16.840.1.101.3.4.2.1")}), serial, time},
       "message imprint has no digest"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    auto r = ts::parse_token(token_of(c.fields, tst_info));
    if (c.message.empty()) {
      ASSERT_TRUE(r) << r.error().message();
      // 00 FF was written and FF is read: the sign byte is no part of the serial number.
      EXPECT_EQ(r->serial, (Bytes{0xFF}));
      EXPECT_EQ(r->gen_time, (der::Time{2024, 3, 15, 14, 30, 0}));
      EXPECT_EQ(r->imprint, Bytes(32, 5));
    } else {
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error().message(), "malformed data: RFC 3161: " + c.message);
    }
  }
  // All the fields are there and the signature matches, so the signed content type is the one
  // thing left to refuse.
  auto not_tst = ts::parse_token(token_of({version, policy, imprint, serial, time}, "1.2.840.113549.1.7.1"));
  ASSERT_FALSE(not_tst);
  EXPECT_EQ(not_tst.error().message(), "malformed data: RFC 3161: token content is not TSTInfo");
  // A single zero serial byte stays.
  auto zero = ts::parse_token(token_of({version, policy, imprint, der::tlv(0x02, Bytes{0}), time}, tst_info));
  ASSERT_TRUE(zero);
  // Dropping leading zeros must stop before the last byte, or a serial number of 0 would become
  // empty.
  EXPECT_EQ(zero->serial, (Bytes{0}));
}

}  // namespace
