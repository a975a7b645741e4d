// The faults a test puts in place of what the session cannot provoke itself: a store that
// does not open, a clock that reads a time before the signer's certificate begins, a
// time-stamping authority that cannot be reached, and a recognition engine that fails. Each
// gives the session's typed error and leaves the document as it was.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "folium/engine/edit.hpp"
#include "folium/engine/ocr.hpp"
#include "folium/ocr/error.hpp"
#include "folium/sign/error.hpp"
#include "folium/sign/keys.hpp"
#include "folium/sign/pdf.hpp"
#include "folium/sign/x509.hpp"

#include "folium/engine/signing.hpp"
#include "helpers.hpp"

// A named namespace: the test files of this library are compiled in batches.
namespace faults_test {

using namespace folium_engine;
using folium_engine::test::buffer_of;
using folium_engine::test::open_ok;
using folium_engine::test::recognize_text;
using folium_engine::test::simple_pdf;
using folium_engine::test::test_session;
using folium_engine::test::text_of;

// What a refused change must leave: the same bytes, no undo step, nothing to save.
void expect_unchanged(const Session& s, DocId id, const std::string& before) {
  const Document* doc = s.get(id);
  ASSERT_TRUE(doc);
  EXPECT_EQ(text_of(doc->bytes), before);
  EXPECT_TRUE(doc->editor->undo.empty());
  EXPECT_FALSE(doc->modified);
  EXPECT_EQ(doc->generation, 0u);
}

// The document opened; the file whose pages it takes in then fails to open.
TEST(Faults, AStoreThatFailsToOpenRefusesThePagesItWouldGive) {
  Session s = test_session();
  const DocId id = open_ok(s, simple_pdf(2));
  const std::string before = text_of(s.get(id)->bytes);
  s.faults.open_store = [](Buffer, const std::optional<std::string>&,
                             std::uint64_t) -> std::expected<Store, folium_cos::CosError> {
    return std::unexpected(folium_cos::CosError::syntax("bad xref", 9));
  };
  for (const Edit& edit : {Edit(Edit::ImportPages{"other.pdf", buffer_of(simple_pdf(3)), {}, 1}),
                           Edit(Edit::ReplacePages{{0}, "other.pdf", buffer_of(simple_pdf(3)), {0}})}) {
    auto applied = s.apply(id, edit.clone());
    ASSERT_FALSE(applied) << edit.label().text();
    EXPECT_EQ(applied.error().kind(), EditError::Kind::Source) << edit.label().text();
    EXPECT_NE(applied.error().message().find("other.pdf"), std::string::npos)
        << applied.error().message();
    EXPECT_NE(applied.error().message().find(folium_cos::CosError::syntax("bad xref", 9).message()),
              std::string::npos)
        << applied.error().message();
    expect_unchanged(s, id, before);
  }
}

// The session signs through the signing library, dated by its clock: a day before the
// certificate's first, the library refuses, quoting the certificate's days.
TEST(Faults, ASigningClockBeforeTheCertificateRefusesTheSignature) {
  namespace sign = folium_sign;
  constexpr std::int64_t START = 1767571200;  // 2026-01-05 00:00:00 UTC
  auto key = sign::keys::PrivateKey::generate_p256();
  ASSERT_TRUE(key.has_value());
  auto cert = sign::x509::Certificate::self_signed(sign::x509::Name::build("Early", "", "", "", ""),
                                                   *key, sign::der::Time::from_unix(START), 5,
                                                   std::vector<std::uint8_t>{1});
  ASSERT_TRUE(cert.has_value()) << cert.error().message();
  const sign::pkcs12::DigitalId signer{*key, *cert, {}, {}};
  Session s;
  s.faults.processors = [] { return 2u; };
  const DocId id = open_ok(s, simple_pdf());
  const std::string before = text_of(s.get(id)->bytes);
  const struct {
    std::int64_t now;
    bool refused;
  } cases[] = {{START - 86400, true}, {START, false}, {START + 86400, false}};
  for (const auto& c : cases) {
    s.clock = [now = c.now] { return now; };
    auto signed_bytes = folium_engine::sign(*s.snapshot(id), signer, {}, s.faults.sign_inner);
    if (!c.refused) {
      EXPECT_TRUE(signed_bytes) << c.now << ": " << signed_bytes.error().message();
      continue;
    }
    ASSERT_FALSE(signed_bytes) << c.now;
    const auto* refusal = signed_bytes.error().get_if<EditError::Sign>();
    ASSERT_TRUE(refusal) << signed_bytes.error().message();
    EXPECT_EQ(refusal->error.kind(), sign::SignError::Kind::CertificateNotValid);
    EXPECT_EQ(signed_bytes.error().message(),
              "the certificate is valid from 2026-01-05 to 2031-01-05, not on the signing date");
  }
  expect_unchanged(s, id, before);
}

// A transport to a time-stamping authority that cannot be reached.
class UnreachableAuthority : public folium_sign::pdf::TimestampTransport {
 public:
  std::expected<std::vector<std::uint8_t>, folium_sign::SignError> send(
      std::span<const std::uint8_t>) const override {
    ++calls;
    return std::unexpected(
        folium_sign::SignError::of(folium_sign::SignError::Kind::TimestampUnreachable, "down"));
  }
  mutable int calls = 0;
};

// The session signs with what its signing entry is given: one that asks an authority that
// cannot be reached for its time-stamp gives the signing library's error whole, and the
// document stays as it was.
TEST(Faults, AnAuthorityThatCannotBeReachedRefusesTheSignature) {
  namespace sign = folium_sign;
  constexpr std::int64_t START = 1767571200;  // 2026-01-05 00:00:00 UTC
  auto key = sign::keys::PrivateKey::generate_p256();
  ASSERT_TRUE(key.has_value());
  auto cert = sign::x509::Certificate::self_signed(
      sign::x509::Name::build("Stamped", "", "", "", ""), *key, sign::der::Time::from_unix(START),
      5, std::vector<std::uint8_t>{2});
  ASSERT_TRUE(cert.has_value()) << cert.error().message();
  const sign::pkcs12::DigitalId signer{*key, *cert, {}, {}};
  Session s;
  s.faults.processors = [] { return 2u; };
  s.clock = [] { return START + 86400; };
  auto authority = std::make_shared<UnreachableAuthority>();
  s.faults.sign_inner = [authority](const Store& store, const sign::pkcs12::DigitalId& id,
                                    const sign::pdf::SignOptions& options) {
    return sign::pdf::sign_inner(store, id, options, authority.get());
  };
  const DocId id = open_ok(s, simple_pdf());
  const std::string before = text_of(s.get(id)->bytes);
  auto signed_bytes = folium_engine::sign(*s.snapshot(id), signer, {}, s.faults.sign_inner);
  ASSERT_FALSE(signed_bytes);
  EXPECT_EQ(authority->calls, 1);
  const auto* refusal = signed_bytes.error().get_if<EditError::Sign>();
  ASSERT_TRUE(refusal) << signed_bytes.error().message();
  EXPECT_EQ(refusal->error.kind(), sign::SignError::Kind::TimestampUnreachable);
  EXPECT_EQ(signed_bytes.error().message(), "the timestamp authority couldn't be reached: down");
  expect_unchanged(s, id, before);
}

// The recognition engine fails to load or to read a page: the session gives the recognition
// library's error whole and applies nothing.
TEST(Faults, ARecognitionEngineThatFailsGivesItsErrorAndAppliesNothing) {
  const folium_ocr::OcrError failures[] = {
      folium_ocr::OcrError::not_installed(),
      folium_ocr::OcrError::load("eng", "the language data could not be read"),
      folium_ocr::OcrError::failed("the engine stopped"),
  };
  for (const auto& failure : failures) {
    Session s = test_session();
    const DocId id = open_ok(s, simple_pdf(2));
    const std::string before = text_of(s.get(id)->bytes);
    s.faults.recognize_text = [failure](const ocr::OcrJob&)
        -> std::expected<std::vector<ocr::OcrPage>, folium_ocr::OcrError> {
      return std::unexpected(failure);
    };
    auto pages = recognize_text(s, id, {}, {"en", 300, true});
    ASSERT_FALSE(pages) << failure.message();
    const auto* recognition = pages.error().get_if<EditError::Recognition>();
    ASSERT_TRUE(recognition) << pages.error().message();
    EXPECT_EQ(recognition->error, failure);
    EXPECT_EQ(pages.error().message(), failure.message());
    expect_unchanged(s, id, before);
  }
}

}  // namespace faults_test
