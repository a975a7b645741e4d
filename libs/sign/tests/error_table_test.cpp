// The signing error's table: every kind has its template and a sample of each fills it; a
// field's name and a diagnostic read from the bytes are shown as data.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "folium/sign/error.hpp"
#include "folium/testing/error_table.hpp"

namespace folium_sign {
namespace {

#pragma GCC diagnostic error "-Wswitch"
std::optional<SignError> sign_sample(SignErrorKind kind) {
  using K = SignErrorKind;
  switch (kind) {
    case K::Malformed: return SignError::malformed("PKCS #12: MAC");
    case K::Unsupported: return SignError::unsupported("digest 1.2.3");
    case K::WrongPassword: return SignError::wrong_password();
    // The COS error goes in through the converting constructor and keeps its own wording; the test
    // below expects plain "object 7 is missing" with nothing put before it.
    case K::Cos: return SignError(folium_cos::CosError::missing_object(7));
    case K::NotBuilt: return SignError::not_built("listing signatures");
    case K::CryptoFailed: return SignError::of(kind, "HMAC");
    case K::LibcryptoLacks: return SignError::of(kind, "curve P-256");
    case K::NoRandomness: return SignError::of(kind, "getrandom failed");
    case K::TimestampUnreachable: return SignError::of(kind, "timeout");
    case K::InvalidStoreSignature: return SignError::of(kind, "P-384");
    // Kinds that share a sample text still pass `kind` on, so each label yields an error of its
    // own kind.
    case K::WindowsStoreClosed:
    case K::WindowsDidNotSign:
    case K::WindowsKeyClosed: return SignError::of(kind, "Access denied");
    case K::NoWindowsIdentity: return SignError::of(kind, "Ana");
    // Numbers follow the text argument, which stays empty here. 300001 is one above the limit of
    // 300000 that the message names.
    case K::GraphicTooManyPoints: return SignError::of(kind, {}, 300001);
    // Only the side limit is broken: 9000 is over 8192, while 9000 x 10 is 90000 pixels, far below
    // 16 megapixels.
    case K::GraphicImageTooLarge: return SignError::of(kind, {}, 9000, 10);
    // The page is an index counted from zero, so 4 is shown as "page 5".
    case K::NoPage: return SignError::of(kind, {}, 4);
    case K::NoSignatureField:
    case K::FieldSigned:
    case K::FieldNotSignature: return SignError::of(kind, "Signature1");
    // Unix seconds at midnight UTC: 1767571200 is 2026-01-05 and 1925337600 is 2031-01-05.
    case K::CertificateNotValid: return SignError::of(kind, {}, 1767571200, 1925337600);
    // The kinds from here on have fixed wording and take no values.
    case K::PageTree:
    case K::LibcryptoMissing:
    case K::LegacyProviderMissing:
    case K::KeyInStore:
    case K::GraphicEmpty:
    case K::GraphicNotANumber:
    case K::GraphicTooLarge:
    case K::GraphicNoOutline:
    case K::GraphicPixels:
    case K::NewFieldForbidden:
    case K::CertifyForbidden:
    case K::FieldSigningForbidden:
    case K::SecurityUnsaved:
    case K::NoCatalog:
    case K::FieldNotIndirect:
    case K::FieldNoWidget:
    case K::TooLarge:
    case K::ByteRangeMissing:
    case K::SignatureObjectMissing:
    case K::SignatureObjectUnterminated:
    case K::ContentsMissing:
    case K::CertifiedNoChanges:
    case K::SigningCancelled:
    case K::DoesNotFit: return SignError::of(kind);
  }
  // Reached only by a number that matches no enumerator, since each label above returns.
  return std::nullopt;
}

TEST(SignErrorTable, EveryKindHasATemplateItsValuesFill) {
  folium_testing::expect_error_table<SignError>(sign_sample);
  // The words the signing probe and its peers read stay as they were.
  EXPECT_EQ(SignError::of(SignErrorKind::NoPage, {}, 4).message(), "page 5 does not exist");
  EXPECT_EQ(SignError::of(SignErrorKind::PageTree).message(), "the document has no page tree");
  EXPECT_EQ(SignError::of(SignErrorKind::GraphicImageTooLarge, {}, 9000, 10).message(),
            "the signature graphic image is 9000 x 10 pixels; at most 8192 per side and 16 "
            "megapixels");
  EXPECT_EQ(SignError::of(SignErrorKind::GraphicTooManyPoints, {}, 300001).message(),
            "the signature graphic has 300001 points; at most 300000");
  EXPECT_EQ(SignError::of(SignErrorKind::LibcryptoLacks, "SHA-256 digest").message(),
            "libcrypto has no SHA-256 digest");
  EXPECT_EQ(SignError(folium_cos::CosError::missing_object(7)).message(), "object 7 is missing");
  EXPECT_EQ(SignError::of(SignErrorKind::CertificateNotValid, {}, 1767571200, 1925337600).message(),
            "the certificate is valid from 2026-01-05 to 2031-01-05, not on the signing date");
}

// The 300-letter name comes out as 200 letters and one ellipsis, and the closing quote still
// follows. The cut therefore applies to the value and not to the finished sentence.
TEST(SignErrorTable, AFieldNameAndADiagnosticAreShownAsDataAndBounded) {
  // A field's name holding a placeholder or a format directive is quoted as it is.
  EXPECT_EQ(SignError::of(SignErrorKind::FieldSigned, "{field} %s").message(),
            "the field \"{field} %s\" is already signed");
  // Text that was substituted again, or handed to a printf-style call, would not survive unchanged
  // here.
  EXPECT_EQ(SignError::malformed("{detail} %n").message(), "malformed data: {detail} %n");
  // A long one is cut to the notice's length.
  EXPECT_EQ(SignError::of(SignErrorKind::NoSignatureField, std::string(300, 'f')).message(),
            "there is no signature field \"" + std::string(200, 'f') + "\u2026\"");
}

}  // namespace
}  // namespace folium_sign
