// Signing a document: the signed file as the outside judges see it, time-stamped signatures,
// and failures at every step after the file was written, which leave no bytes behind.

#include <gtest/gtest.h>

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "folium/cos/document.hpp"
#include "folium/sign/cms.hpp"
#include "folium/sign/pdf.hpp"
#include "folium/sign/timestamp.hpp"
#include "folium/testing/cos_documents.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "tsa.hpp"

namespace {

using namespace signing_tests;
namespace pdf = folium_sign::pdf;
using folium_cos::document::Document;
using folium_sign::SignError;
using folium_testing::open_text;
using folium_testing::run_tool;

// That a signing was refused, with `kind` and `message`.
template <class T>
void expect_refused(const std::expected<T, SignError>& r, SignError::Kind kind,
                    std::string_view message) {
  // ASSERT returns only from this helper: it keeps `error()` from being called on a success, but
  // the calling test goes on.
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind(), kind);
  EXPECT_EQ(r.error().message(), message);
}

// Standard output and error are joined, so a caller can search or print whatever pdfsig said,
// wherever it said it.
std::string pdfsig(const folium_testing::TempDir& dir, const std::string& file) {
  folium_testing::write_file(dir / "signed.pdf", file);
  auto r = run_tool({"pdfsig", (dir / "signed.pdf").string()});
  return r.out + r.err;
}

// A key that fails, or that answers a signature far larger than any placeholder.
class OddKey : public keys::ExternalKey {
 public:
  explicit OddKey(bool huge) : huge_(huge) {}
  std::expected<Bytes, SignError> sign(keys::DigestAlg, keys::View) const override {
    // This is a success as far as the key is concerned. The failure comes only later, when the
    // signature has to fit the space reserved in the file.
    if (huge_) return Bytes(20000, 1);
    // The text names the step, and the error adds the rest: the table below expects "signing with
    // the key failed".
    return std::unexpected(SignError::of(SignError::Kind::CryptoFailed, "signing with the key"));
  }

 private:
  bool huge_;
};

// A time stamping service that goes wrong in one of two ways. Built with no bytes, it can't be
// reached; built with some, it gives them as its answer to any request.
class FailingTransport : public pdf::TimestampTransport {
 public:
  explicit FailingTransport(Bytes answer) : answer_(std::move(answer)) {}
  std::expected<std::vector<std::uint8_t>, SignError> send(
      std::span<const std::uint8_t>) const override {
    if (answer_.empty())
      return std::unexpected(SignError::of(SignError::Kind::TimestampUnreachable, "down"));
    return answer_;
  }

 private:
  Bytes answer_;
};

// The token is taken out of the signed file and checked by openssl against the signature it
// stamps. Other PDF tools, where installed, then judge the whole file.
TEST(Signing, TimestampedSignatureVerifies) {
  FOLIUM_REQUIRE_TOOL("openssl");
  OpensslTsa tsa;
  ASSERT_TRUE(tsa.ok());
  auto id = make_id(KeyKind::Rsa, "Stamped Signer");
  ASSERT_TRUE(id);
  const Document doc = open_text(folium_testing::blank_pdf());
  pdf::SignOptions o;
  o.date = "D:20240315143000Z";
  // Left, bottom, right and top in page units: a visible box, 200 wide and 50 high, for the
  // appearance text looked for at the end.
  o.rect = std::array<double, 4>{50, 50, 250, 100};
  TsaTransport transport(tsa);
  auto signed_bytes = pdf::sign_inner(doc, *id, o, &transport);
  ASSERT_TRUE(signed_bytes) << signed_bytes.error().message();
  // One signature asks the authority exactly once.
  EXPECT_EQ(transport.calls, 1);
  const std::string file = text_of(*signed_bytes);
  auto read = SignedFile::read(file);
  ASSERT_TRUE(read);
  // The space is reserved before the signature exists, so it depends only on the certificate and
  // two fixed allowances. It is written in hex, two digits a byte: a certificate of 1000 bytes
  // would give 2 * (1000 + 8192 + 16384) = 51152 digits.
  EXPECT_EQ(read->contents_hex.size(), 2 * (id->certificate.der.size() + 8192 + 16384));
  auto sd = folium_sign::cms::SignedData::parse(read->cms);
  ASSERT_TRUE(sd) << sd.error().message();
  // The token is optional in a signature, so it must be seen to be there before it is read below.
  ASSERT_TRUE(sd->signer.timestamp_token);
  folium_testing::TempDir dir;
  folium_testing::write_file(dir / "token.der", text_of(*sd->signer.timestamp_token));
  // A signature time stamp covers the digest of the signature value, not of the document.
  const Bytes imprint = *keys::digest(keys::DigestAlg::Sha256, {sd->signer.signature});
  // `-token_in` is needed because the file holds the bare token, not the authority's whole
  // response. The digest is handed over as hex, so openssl needs no data file.
  auto verified = run_tool({"openssl", "ts", "-verify", "-in", (dir / "token.der").string(),
                            "-token_in", "-digest", hex(imprint), "-CAfile",
                            tsa.certificate().string(), "-untrusted", tsa.certificate().string()});
  EXPECT_EQ(verified.exit_code, 0) << verified.out << verified.err;
  EXPECT_NE((verified.out + verified.err).find("Verification: OK"), std::string::npos);
  // This tool is optional: without it the test still passes on openssl's word alone.
  if (folium_testing::have_tool("pdfsig")) {
    const std::string said = pdfsig(dir, file);
    EXPECT_NE(said.find("Signature Validation: Signature is Valid."), std::string::npos) << said;
  }
  // The appearance as mutool draws the page, read back by pdftotext.
  if (folium_testing::have_tool("mutool") && folium_testing::have_tool("pdftotext")) {
    auto drawn = run_tool({"mutool", "draw", "-F", "pdf", "-o", (dir / "drawn.pdf").string(),
                           (dir / "signed.pdf").string()});
    ASSERT_EQ(drawn.exit_code, 0) << drawn.err;
    auto text = run_tool({"pdftotext", (dir / "drawn.pdf").string(), "-"});
    EXPECT_NE(text.out.find("Stamped Signer"), std::string::npos) << text.out << text.err;
    EXPECT_NE(text.out.find("Digitally signed by"), std::string::npos);
  }
}

// Each row breaks one step of signing and expects that step's own message. The document must stay
// unchanged, whichever step failed.
TEST(Signing, FailuresReturnNoBytes) {
  FOLIUM_REQUIRE_TOOL("openssl");
  // Set up with "sha1", this authority turns down the requests made here. Its answer is a proper
  // response with status 2, which RFC 3161 defines as a rejection.
  OpensslTsa strict("sha1");
  ASSERT_TRUE(strict.ok());
  auto id = make_id(KeyKind::P256);
  ASSERT_TRUE(id);
  // Only the private side is replaced. The certificate and the public key still belong together,
  // so signing gets as far as asking the key.
  auto refusing = *id;
  refusing.key = keys::PrivateKey::external(std::make_shared<OddKey>(false), id->key.public_key);
  auto oversized = *id;
  oversized.key = keys::PrivateKey::external(std::make_shared<OddKey>(true), id->key.public_key);
  TsaTransport rejecting(strict);
  FailingTransport down({});
  // A complete DER element, but an empty SET (tag 31) where a response must be a SEQUENCE (tag
  // 30).
  FailingTransport garbage(Bytes{0x31, 0x00});
  // The string repeats the text of the ByteRange placeholder. With two matches in the file there
  // is no telling which to fill in, so signing must stop.
  const std::string twice = folium_testing::blank_pdf(
      1, "/Note (0 1111111111 2222222222 3333333333)");
  struct Case {
    std::string what;
    std::string file;
    const folium_sign::pkcs12::DigitalId* id;
    const pdf::TimestampTransport* transport;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"a key that fails", folium_testing::blank_pdf(), &refusing, nullptr,
       "signing with the key failed"},
      {"a signature too large", folium_testing::blank_pdf(), &oversized, nullptr,
       "the signature does not fit its placeholder"},
      {"an unreachable authority", folium_testing::blank_pdf(), &*id, &down,
       "the timestamp authority couldn't be reached: down"},
      {"an authority that refuses", folium_testing::blank_pdf(), &*id, &rejecting,
       "malformed data: RFC 3161: TSA rejected the request (status 2)"},
      {"an answer that is no response", folium_testing::blank_pdf(), &*id, &garbage,
       "malformed data: TimeStampResp: expected tag 0x30, found 0x31"},
      {"the placeholder twice", twice, &*id, nullptr, "ByteRange placeholder not found"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Document doc = open_text(c.file);
    pdf::SignOptions o;
    o.date = "D:20240315143000Z";
    auto r = pdf::sign_inner(doc, *c.id, o, c.transport);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), c.message);
    // Nothing of the failed signature may stay in the open document, where a later save would
    // write it out.
    EXPECT_TRUE(doc.modified_objects().empty());
  }
  // The writer's own refusal: a document read with a lowered decoding limit is not saved.
  auto limited = Document::open_with_stream_limit(
      folium_cos::bytes::make_buffer(bytes_of(folium_testing::blank_pdf())), std::nullopt, 1000);
  ASSERT_TRUE(limited);
  pdf::SignOptions o;
  o.date = "D:20240315143000Z";
  auto r = pdf::sign(*limited, *id, o);
  // The message is the document writer's own, passed on under the `Cos` kind.
  expect_refused(r, SignError::Kind::Cos,
                 "this document was opened read-only with a decode limit and cannot be saved");
}

// A signature is dated within its certificate's days, the first and last second included;
// outside them nothing is signed.
TEST(Signing, TheDateMustFallWithinTheCertificate) {
  auto id = make_id(KeyKind::P256);  // valid from 2023-11-14 22:13:20 for five years
  ASSERT_TRUE(id);
  // The limits are tested one second to either side. The date with an offset is 00:13:20 on
  // November 15 at +02:00, which is 22:13:20 UTC on the 14th, the last valid second; read without
  // its offset it would be refused.
  const struct {
    const char* date;
    bool signs;
  } cases[] = {
      {"D:20231114221319Z", false}, {"D:20231114221320Z", true}, {"D:20281114221320Z", true},
      {"D:20281114221321Z", false}, {"D:20281115001320+02'00'", true}, {"", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.date);
    const Document doc = open_text(folium_testing::blank_pdf());
    pdf::SignOptions o;
    o.date = c.date;
    auto r = pdf::sign_inner(doc, *id, o, nullptr);
    // This holds for a success too: the signed file is returned as new bytes, and the open
    // document isn't touched.
    EXPECT_TRUE(doc.modified_objects().empty());
    if (c.signs) {
      EXPECT_TRUE(r) << r.error().message();
      continue;
    }
    // The limits are kept to the second but the message gives only days, so a date one second
    // early on 2023-11-14 gets this same text.
    expect_refused(r, SignError::Kind::CertificateNotValid,
                   "the certificate is valid from 2023-11-14 to 2028-11-14, not on the signing date");
  }
}

// A certification that permits no changes refuses every later signature, a certification
// included, before anything is written; the other levels and plain signatures take more.
TEST(Signing, ACertificationThatPermitsNoChangesTakesNoFurtherSignature) {
  auto id = make_id(KeyKind::P256);
  ASSERT_TRUE(id);
  // Each row signs once, then tries a second signature both plain and certifying.
  const struct {
    const char* what;
    std::optional<std::uint8_t> first;  // the first signature's certification level
    bool again;
  } cases[] = {{"level 1", 1, false}, {"level 2", 2, true}, {"level 3", 3, true},
               {"a plain signature", std::nullopt, true}};
  for (const auto& c : cases) {
    pdf::SignOptions o;
    o.date = "D:20240315143000Z";
    // One optional value drives both options: with no level the first signature is a plain one.
    o.certify = c.first.has_value();
    o.certify_level = c.first.value_or(0);
    auto first = pdf::sign(open_text(folium_testing::blank_pdf()), *id, o);
    ASSERT_TRUE(first) << first.error().message();
    // The signed bytes are opened as a new document, because signing doesn't change the one it was
    // given.
    const Document certified = open_text(text_of(*first));
    // A plain signature must read back as no level at all, not as level 0.
    EXPECT_EQ(pdf::certification_level(certified), c.first);
    for (const bool certify : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (certify ? ", certifying again" : ", signing again"));
      pdf::SignOptions next;
      next.date = "D:20240316143000Z";
      next.certify = certify;
      auto r = pdf::sign(certified, *id, next);
      // The same document serves both turns of this loop, so the first attempt must leave nothing
      // in it, whether it signed or not.
      EXPECT_TRUE(certified.modified_objects().empty());
      if (c.again) {
        EXPECT_TRUE(r) << r.error().message();
        continue;
      }
      expect_refused(r, SignError::Kind::CertifiedNoChanges,
                     "this document is certified with no changes allowed; it can't be signed again");
    }
  }
}

TEST(Signing, PlaceholdersFoundAgain) {
  // Eight digits stand for four bytes, the size passed to `locate` below.
  const std::string zeros = "<" + std::string(8, '0') + ">";
  struct Case {
    std::string what;
    std::string bytes;
    std::string message;  // empty: found
  };
  // Each failing row lacks one thing the search needs: the ByteRange text, an "obj" before it, an
  // "endobj" after it, or a hex string of the right size. The last row does have a string, <00>,
  // but it holds one byte instead of four.
  const std::vector<Case> cases = {
      {"whole", "1 0 obj << /ByteRange [0 1111111111 2222222222 3333333333] /Contents " + zeros +
                    " >> endobj", ""},
      {"no placeholder", "1 0 obj << >> endobj", "ByteRange placeholder not found"},
      {"no obj", "<< /ByteRange [0 1111111111 2222222222 3333333333] >> endobj",
       "signature object not found"},
      {"no endobj", "1 0 obj [0 1111111111 2222222222 3333333333] " + zeros,
       "unterminated signature object"},
      {"no contents", "1 0 obj [0 1111111111 2222222222 3333333333] <00> endobj",
       "Contents placeholder not found"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto at = pdf::locate(bytes_of(c.bytes), 4);
    if (c.message.empty()) {
      ASSERT_TRUE(at) << at.error().message();
      // The offset points just past the opening bracket, at the first number of the array.
      EXPECT_EQ(c.bytes.substr(at->byte_range, 2), "0 ");
      // The range takes in both angle brackets and ends just past the closing one: 8 digits and 2
      // brackets, so 10 characters.
      EXPECT_EQ(c.bytes.substr(at->start, at->end - at->start), zeros);
    } else {
      ASSERT_FALSE(at);
      EXPECT_EQ(at.error().message(), c.message);
    }
  }
}

}  // namespace
