// Password protection: validation, permission bits, and the summary of a store's
// protection read from real encrypted files and from hand-made handlers.

#include "folium/engine/protection.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "folium/cos/document.hpp"
#include "folium/cos/writer.hpp"
#include "folium/crypt/encryption_setup.hpp"
#include "folium/crypt/security_handler.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/testing/tools.hpp"

namespace {

using folium_cos::document::Document;
using folium_crypt::Method;
using namespace folium_engine;

// Builds a protection that has a permissions password but no open password, the case in which the
// printing, changes, copy and accessibility settings take effect. The compatibility level keeps
// its default, since the permission bits are checked here without regard to it.
Protection only_permissions(Printing printing, Changes changes, bool copy, bool accessibility) {
  Protection p;
  p.permissions_password = "owner";
  p.printing = printing;
  p.changes = changes;
  p.copy = copy;
  p.accessibility = accessibility;
  return p;
}

// Each expected number is a sum of the permission flags the PDF standard defines: 4 print, 8
// modify, 16 copy, 32 annotate, 256 fill forms, 512 accessibility, 1024 assemble pages, 2048 print
// in high quality. A changed sum changes what readers allow in the saved file.
TEST(Protection, PermissionBits) {
  // High resolution needs both print flags: 4 + 2048 = 2052.
  EXPECT_EQ(only_permissions(Printing::HighResolution, Changes::NoChanges, false, false)
                .permission_bits(),
            2052u);
  // Low resolution sets flag 4 without 2048. The changes setting adds 8 + 32 + 256, copying 16 and
  // accessibility 512, which makes 828. Page assembly, 1024, stays off, because that is what
  // "except extraction" withholds.
  EXPECT_EQ(only_permissions(Printing::LowResolution, Changes::AnyExceptExtraction, true, true)
                .permission_bits(),
            828u);
  EXPECT_EQ(
      only_permissions(Printing::NoPrinting, Changes::NoChanges, false, false).permission_bits(),
      0u);
  EXPECT_EQ(
      only_permissions(Printing::NoPrinting, Changes::PageAssembly, false, false).permission_bits(),
      1024u);
  // Form filling gives 256 alone. The 512 comes from the accessibility argument, not from the
  // changes setting.
  EXPECT_EQ(
      only_permissions(Printing::NoPrinting, Changes::FormFilling, false, true).permission_bits(),
      256u | 512u);
  // Accessibility is passed as false, yet 512 is expected: allowing copying grants 16 + 512 = 528,
  // since text that may be copied may also be read by assistive tools. Commenting and filling
  // gives 32 + 256 = 288.
  EXPECT_EQ(only_permissions(Printing::NoPrinting, Changes::CommentingAndFilling, true, false)
                .permission_bits(),
            288u | 528u);
  // Without a permissions password nothing is restricted, whatever the other settings say.
  Protection open_only = only_permissions(Printing::NoPrinting, Changes::NoChanges, false, false);
  // Dropping the permissions password has to turn the result from 0 into all ones. The same
  // settings with the password give 0, as the third check above shows, so this is the only thing
  // that makes the difference.
  open_only.permissions_password.reset();
  open_only.open_password = "open";
  EXPECT_EQ(open_only.permission_bits(), 0xFFFFFFFFu);
}

// The rows also fix the order of the checks. Two empty passwords are reported as equal, not as
// empty, so the comparison comes first; a single empty one gets the plain "can't be empty"
// message. The messages are compared in full, so rewording one means changing its row.
TEST(Protection, Validation) {
  // The soft hyphen is U+00AD, the bytes C2 AD in UTF-8. Password preparation for AES-256 drops
  // it, so this string is not empty as typed but is empty once prepared, and "x" followed by it is
  // the same password as "x".
  const std::string shy = "\xC2\xAD\xC2\xAD";  // two soft hyphens
  struct Case {
    std::optional<std::string> open;
    std::optional<std::string> perms;
    Compatibility level;
    const char* error;  // nullptr: accepted
  } cases[] = {
      {std::nullopt, std::nullopt, Compatibility::AesBits256,
       "enter a password to open the document, a permissions password, or both"},
      {"same", "same", Compatibility::AesBits256,
       "the open password and the permissions password must be different"},
      {"", "", Compatibility::AesBits256,
       "the open password and the permissions password must be different"},
      {"", std::nullopt, Compatibility::AesBits256, "passwords can't be empty"},
      {"a", "", Compatibility::Rc4Bits40, "passwords can't be empty"},
      {"caf\xC3\xA9", std::nullopt, Compatibility::AesBits128,
       "this compatibility level supports only plain ASCII passwords; use AES-256 (Acrobat X and "
       "later)"},
      {"ok", "tab\there", Compatibility::Rc4Bits128,
       "this compatibility level supports only plain ASCII passwords; use AES-256 (Acrobat X and "
       "later)"},
      {"caf\xC3\xA9", std::nullopt, Compatibility::AesBits256, nullptr},
      {std::nullopt, shy, Compatibility::AesBits256,
       "passwords can't be empty or made only of characters that passwords ignore, such as soft "
       "hyphens"},
      {"x" + shy, "x", Compatibility::AesBits256,
       "the open password and the permissions password must be different (PDF readers treat these "
       "two as the "
       "same password)"},
      // Legacy levels cut passwords to 32 bytes: two that differ only later are one password.
      {std::string(32, 'a') + "1", std::string(32, 'a') + "2", Compatibility::Rc4Bits128,
       "the open password and the permissions password must be different (PDF readers treat these "
       "two as the "
       "same password)"},
      {"Secret", "secret", Compatibility::Rc4Bits40, nullptr},  // letter case counts
      {"Secret", "secret", Compatibility::AesBits256, nullptr},
      {std::nullopt, "~ !", Compatibility::Rc4Bits40, nullptr},
  };
  for (const auto& c : cases) {
    Protection p;
    p.open_password = c.open;
    p.permissions_password = c.perms;
    p.compatibility = c.level;
    const auto result = p.validate();
    // Names the failing row by its two passwords, with "-" for one that is not given.
    SCOPED_TRACE(c.open.value_or("-") + " / " + c.perms.value_or("-"));
    if (!c.error) {
      EXPECT_TRUE(result) << result.error().message();
    } else {
      // The assertion leaves the test when a password pair is wrongly accepted, because the two
      // lines below read the error, which an accepted result does not have.
      ASSERT_FALSE(result);
      EXPECT_EQ(result.error().kind(), folium_engine::EditError::Kind::Message);
      EXPECT_EQ(result.error().message(), c.error);
    }
  }
}

TEST(Protection, LevelsAndTheirLabels) {
  struct Case {
    Compatibility level;
    folium_crypt::Algorithm algorithm;
    const char* label;
  } cases[] = {
      {Compatibility::Rc4Bits40, folium_crypt::Algorithm::Rc4_40,
       "Acrobat 3.0 and later (40-bit RC4)"},
      {Compatibility::Rc4Bits128, folium_crypt::Algorithm::Rc4_128,
       "Acrobat 5.0 and later (128-bit RC4)"},
      {Compatibility::AesBits128, folium_crypt::Algorithm::Aes128,
       "Acrobat 7.0 and later (128-bit AES)"},
      {Compatibility::AesBits256, folium_crypt::Algorithm::Aes256,
       "Acrobat X and later (256-bit AES)"},
  };
  // Each level is checked both ways: the algorithm handed to the encryption layer and the label
  // shown for it. If the two drifted apart, a file would be encrypted differently from what its
  // label says.
  for (const auto& c : cases) {
    EXPECT_EQ(folium_engine::algorithm(c.level), c.algorithm);
    EXPECT_EQ(folium_engine::label(c.level), c.label);
  }
  // Pins the number behind the enumerator, so that reordering the levels or putting one in between
  // is noticed by any code that relies on the number.
  EXPECT_EQ(static_cast<int>(Compatibility::AesBits256), 3);
  EXPECT_EQ(folium_engine::label(Printing::LowResolution), "Low Resolution (150 dpi)");
  EXPECT_EQ(folium_engine::label(Changes::AnyExceptExtraction), "Any except extracting pages");
}

TEST(Protection, DefaultsToAes256AndCopiesWhole) {
  Protection p;
  EXPECT_EQ(p.compatibility, Compatibility::AesBits256);
  // A value that differs from the default is set before copying; a clone that forgot this member
  // would then compare unequal.
  p.open_password = "x";
  const Protection q = p.clone();
  EXPECT_EQ(q, p);
}

// ---- Security summaries ----

std::shared_ptr<const folium_crypt::SecurityHandler> handler(folium_crypt::EncryptDict dict,
                                                             bool restricted) {
  // Makes a handler directly, without opening a file or checking a password. The restricted flag,
  // which a real file gets from the password it is opened with, is chosen by the test, and the 16
  // bytes are an arbitrary fixed value.
  return std::make_shared<const folium_crypt::SecurityHandler>(
      std::move(dict), folium_crypt::Bytes(16, 1), std::nullopt, restricted);
}

folium_crypt::EncryptDict dict(std::int64_t v, std::int64_t length,
                               std::vector<std::pair<std::string, Method>> cf, std::string stmf) {
  // Only the entries the summary tests vary, or compare, are filled in. The crypt filters are a
  // list of name and method pairs, and the stream filter names the pair that applies to streams.
  folium_crypt::EncryptDict d;
  d.filter = "Standard";
  d.version = v;
  d.length = length;
  d.crypt_filters = std::move(cf);
  d.stream_filter = std::move(stmf);
  d.permissions = -3904;
  return d;
}

// For V 1 to 3 the wording follows the version and key length. From V 4 on it follows the crypt
// filter that the stream filter names. When that name is Identity, is missing from the list, or
// maps to the Identity method, streams are stored in the clear and the answer is "Attachments
// only". The row with "Other" listed first shows that the filter is looked up by name, not taken
// by position.
TEST(SecuritySummary, MethodInWords) {
  struct Case {
    folium_crypt::EncryptDict dict;
    const char* method;
  } cases[] = {
      {dict(1, 40, {}, "Identity"), "RC4, 40-bit"},
      {dict(2, 40, {}, "Identity"), "RC4, 40-bit"},
      {dict(2, 128, {}, "Identity"), "RC4, 128-bit"},
      {dict(3, 128, {{"StdCF", Method::AesV2}}, "StdCF"),
       "RC4, 128-bit"},  // V 1 to 3 ignore crypt filters
      {dict(4, 128, {{"StdCF", Method::AesV2}}, "StdCF"), "AES, 128-bit"},
      {dict(4, 128, {{"StdCF", Method::Rc4}}, "StdCF"), "RC4, 128-bit"},
      {dict(5, 256, {{"StdCF", Method::AesV3}}, "StdCF"), "AES, 256-bit"},
      {dict(4, 128, {{"Other", Method::AesV2}, {"StdCF", Method::Identity}}, "StdCF"),
       "Attachments only"},
      {dict(4, 128, {{"StdCF", Method::AesV2}}, "Identity"),
       "Attachments only"},  // streams not encrypted
      {dict(4, 128, {}, "StdCF"), "Attachments only"},
  };
  for (const auto& c : cases) {
    Document store = Document::new_empty();
    store.security = handler(c.dict, false);
    const auto s = folium_engine::security_summary(store);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->method, c.method) << c.dict.version << " " << c.dict.stream_filter;
    // The summary gives the signed permission entry as unsigned with the same bits: -3904 becomes
    // 4294963392, or 0xFFFFF0C0.
    EXPECT_EQ(s->permissions, static_cast<std::uint32_t>(-3904));
  }
}

// The same dictionary is used for both handlers, so the change in the two access flags can come
// only from the restricted argument. A handler already attached to the store is never pending.
TEST(SecuritySummary, AccessFlagsFollowRestriction) {
  Document store = Document::new_empty();
  EXPECT_FALSE(folium_engine::security_summary(store));  // no protection, no summary
  store.security = handler(dict(4, 128, {{"StdCF", Method::AesV2}}, "StdCF"), true);
  auto s = folium_engine::security_summary(store);
  ASSERT_TRUE(s);
  EXPECT_FALSE(s->full_access);
  EXPECT_FALSE(s->unlocked);
  EXPECT_FALSE(s->pending);
  store.security = handler(dict(4, 128, {{"StdCF", Method::AesV2}}, "StdCF"), false);
  s = folium_engine::security_summary(store);
  EXPECT_TRUE(s->full_access);
  EXPECT_TRUE(s->unlocked);
}

folium_cos::bytes::Buffer plain_file() {
  const std::string pdf = folium_testing::write_pdf({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>",
  });
  return folium_cos::bytes::make_buffer({pdf.begin(), pdf.end()});
}

// Opens the plain file, asks for encryption and writes the result, so the bytes come from the real
// writer. The seed is the same on each run. The checks are EXPECT, not ASSERT, because ASSERT
// can't be used in a function that returns a value; a failed write gives an empty vector.
std::vector<std::uint8_t> encrypted_file(folium_crypt::Algorithm algorithm, std::int32_t perms) {
  auto store = Document::open_with_stream_limit(plain_file(), std::nullopt,
                                                folium_cos::document::FULL_DECODE_LIMIT);
  EXPECT_TRUE(store);
  folium_crypt::EncryptionSetup setup;
  setup.seed.fill(7);
  setup.user_password = "user";
  setup.owner_password = "owner";
  setup.permissions = perms;
  setup.algorithm = algorithm;
  EXPECT_TRUE(store->set_encryption(setup));
  auto bytes = folium_cos::writer::write_incremental(*store, {});
  EXPECT_TRUE(bytes);
  return bytes ? std::move(*bytes) : std::vector<std::uint8_t>{};
}

// The password decides the rights of the store that comes back: "user" opens it restricted and
// "owner" opens it with full access.
Document reopened(const std::vector<std::uint8_t>& bytes, const std::string& password) {
  auto reopened = Document::open_with_stream_limit(folium_cos::bytes::make_buffer(bytes), password,
                                                   folium_cos::document::FULL_DECODE_LIMIT);
  EXPECT_TRUE(reopened) << (reopened ? "" : reopened.error().message());
  return std::move(*reopened);
}

// Carries a protection through the steps that lead to a save, but stops before writing. The
// summary must then describe the protection asked for, marked as pending, although the file was
// opened without any.
TEST(SecuritySummary, PendingProtectionBeforeSaving) {
  auto store = Document::open_with_stream_limit(plain_file(), std::nullopt,
                                                folium_cos::document::FULL_DECODE_LIMIT);
  ASSERT_TRUE(store);
  Protection p;
  p.permissions_password = "owner";
  p.printing = Printing::HighResolution;
  p.changes = Changes::NoChanges;
  p.copy = false;
  p.accessibility = false;
  folium_crypt::EncryptionSetup setup;
  setup.seed.fill(3);
  setup.owner_password = *p.permissions_password;
  // The setup holds permissions as a signed 32-bit number, as the PDF entry does; the cast keeps
  // the bits.
  setup.permissions = static_cast<std::int32_t>(p.permission_bits());
  setup.algorithm = folium_engine::algorithm(p.compatibility);
  ASSERT_TRUE(store->set_encryption(setup));
  const auto s = folium_engine::security_summary(*store);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->method, "AES, 256-bit");
  EXPECT_TRUE(s->pending);
  EXPECT_FALSE(s->full_access);
  EXPECT_FALSE(s->unlocked);
  // The object layer adds the reserved bits; the meaningful ones are as asked.
  EXPECT_EQ(s->permissions & 0xF3Cu, 2052u);

  // Removing the protection leaves nothing to describe, even though the store still
  // reads through the handler it was opened with.
  store->remove_encryption();
  EXPECT_FALSE(folium_engine::security_summary(*store));
}

// A full round trip for each algorithm: write, let qpdf judge the file where it is installed, then
// reopen it with both passwords. The same bytes must give restricted access to one password and
// full access to the other.
TEST(SecuritySummary, ReadFromSavedFiles) {
  struct Case {
    folium_crypt::Algorithm algorithm;
    const char* method;
  } cases[] = {
      {folium_crypt::Algorithm::Rc4_40, "RC4, 40-bit"},
      {folium_crypt::Algorithm::Rc4_128, "RC4, 128-bit"},
      {folium_crypt::Algorithm::Aes128, "AES, 128-bit"},
      {folium_crypt::Algorithm::Aes256, "AES, 256-bit"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    const auto file = encrypted_file(c.algorithm, -3904);
    // Without qpdf only this outside check is left out; the reopening below still runs.
    if (folium_testing::have_tool("qpdf")) {
      folium_testing::TempDir dir;
      // The size is passed along with the pointer because encrypted bytes can contain zeros, which
      // would end a plain C string early.
      folium_testing::write_file(dir / "protected.pdf",
                                 {reinterpret_cast<const char*>(file.data()), file.size()});
      const auto check = folium_testing::run_tool(
          {"qpdf", "--check", "--password=user", (dir / "protected.pdf").string()});
      // qpdf ends with a code other than 0 for warnings as well as for errors, so this asks for a
      // file it has no complaint about.
      EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
    }
    const Document as_user = reopened(file, "user");
    auto s = folium_engine::security_summary(as_user);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->method, c.method);
    EXPECT_FALSE(s->pending);
    EXPECT_FALSE(s->full_access);
    // The whole number can be compared here, unlike in the pending test: 0xFFFFF0C0 already has
    // the reserved high bits set, so there is nothing for the object layer to add.
    EXPECT_EQ(s->permissions, static_cast<std::uint32_t>(-3904));
    const Document as_owner = reopened(file, "owner");
    s = folium_engine::security_summary(as_owner);
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->full_access);
    EXPECT_TRUE(s->unlocked);
  }
}

}  // namespace
