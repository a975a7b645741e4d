// Files that encrypt only their embedded files (/EFF, strings and streams under /Identity):
// they open without a password, their embedded files stay as stored until the password is
// given, and saving never loses them.

#include <gtest/gtest.h>

#include <folium/testing/attachment_encryption.hpp>

#include "folium/cos/writer.hpp"
#include "writer_judge.hpp"

namespace {

using namespace folium_cos;
using namespace writer_judge;
using document::Document;

constexpr std::uint32_t PAGE_CONTENT = 4;
constexpr std::uint32_t EMBEDDED_FILE = 6;

std::string decoded(const Document& doc, std::uint32_t num) {
  const auto* stream = doc.get(num)->as_stream();
  if (stream == nullptr) return "(not a stream)";
  auto bytes = stream->decoded();
  return bytes ? std::string(bytes->begin(), bytes->end()) : "(" + bytes.error().message() + ")";
}

// The stream's data as loaded: decrypted when the document has the key (the embedded file's
// own /Crypt filter then has nothing left to do), as stored otherwise.
std::string stored(const Document& doc, std::uint32_t num) {
  const auto* stream = doc.get(num)->as_stream();
  if (stream == nullptr) return "(not a stream)";
  auto data = stream->data.slice();
  return std::string(data.begin(), data.end());
}

TEST(SecurityAttachments, QpdfSeesOnlyTheEmbeddedFilesEncrypted) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  for (const bool aes256 : {false, true}) {
    SCOPED_TRACE(aes256 ? "AES-256" : "AES-128");
    const std::string pdf = folium_testing::attachment_encrypted_pdf(aes256);
    auto shown = qpdf({"--show-encryption", "--password=attach"}, pdf);
    EXPECT_EQ(shown.exit_code, 0) << shown.err;
    EXPECT_NE(shown.out.find("Supplied password is user password"), std::string::npos) << shown.out;
    EXPECT_NE(shown.out.find("stream encryption method: none"), std::string::npos) << shown.out;
    EXPECT_NE(shown.out.find("string encryption method: none"), std::string::npos) << shown.out;
    EXPECT_NE(
        shown.out.find(aes256 ? "file encryption method: AESv3" : "file encryption method: AESv2"),
        std::string::npos)
        << shown.out;
    auto attachment = qpdf({"--password=attach", "--show-attachment=secret.txt"}, pdf);
    EXPECT_EQ(attachment.exit_code, 0) << attachment.err;
    EXPECT_EQ(attachment.out, folium_testing::ATTACHMENT_TEXT);
  }
}

TEST(SecurityAttachments, OpenWithoutPasswordAndReadEmbeddedFilesOnceGivenIt) {
  for (const bool aes256 : {false, true}) {
    SCOPED_TRACE(aes256 ? "AES-256" : "AES-128");
    const std::string pdf = folium_testing::attachment_encrypted_pdf(aes256);
    const std::string page_text = folium_testing::ATTACHMENT_PAGE_TEXT;

    // No password: the pages read, the embedded file stays as stored.
    auto open = Document::open_with_password(buffer_of(pdf), std::nullopt);
    ASSERT_TRUE(open) << open.error().message();
    Document doc = std::move(*open);
    ASSERT_TRUE(doc.security);
    EXPECT_FALSE(doc.security->has_key());
    EXPECT_TRUE(doc.security->restricted());
    EXPECT_TRUE(doc.repairs().empty());
    EXPECT_NE(decoded(doc, PAGE_CONTENT).find(page_text), std::string::npos);
    EXPECT_EQ(doc.get(1)
                  ->as_dict()
                  ->get("Names")
                  ->as_dict()
                  ->get("EmbeddedFiles")
                  ->as_dict()
                  ->get("Names")
                  ->as_array()
                  ->at(0)
                  .as_string()
                  ->bytes,
              folium_testing::ATTACHMENT_NAME);
    const std::string sealed = stored(doc, EMBEDDED_FILE);
    EXPECT_EQ(sealed.find(folium_testing::ATTACHMENT_TEXT), std::string::npos);

    // Its password, given when opening or afterwards, reads the embedded file.
    for (const char* password :
         {folium_testing::ATTACHMENT_USER_PASSWORD, folium_testing::ATTACHMENT_OWNER_PASSWORD}) {
      SCOPED_TRACE(password);
      Document keyed = open_text(pdf, password);
      ASSERT_TRUE(keyed.security);
      EXPECT_TRUE(keyed.security->has_key());
      EXPECT_EQ(stored(keyed, EMBEDDED_FILE), folium_testing::ATTACHMENT_TEXT);
      Document unlocked = doc.clone();
      ASSERT_TRUE(unlocked.unlock(password));
      EXPECT_TRUE(unlocked.security->has_key());
      EXPECT_EQ(stored(unlocked, EMBEDDED_FILE), folium_testing::ATTACHMENT_TEXT);
    }
    Document still = doc.clone();
    auto refused = still.unlock("not it");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(), "the password is incorrect");
    EXPECT_EQ(stored(still, EMBEDDED_FILE), sealed);

    // A wrong password is still wrong: only the absent password opens the document keyless.
    auto wrong = Document::open_with_password(buffer_of(pdf), std::string("not it"));
    ASSERT_FALSE(wrong);
    EXPECT_EQ(wrong.error().message(), "the password is incorrect");
  }
}

TEST(SecurityAttachments, SavingWithoutThePasswordKeepsTheEmbeddedFile) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  for (const bool aes256 : {false, true}) {
    SCOPED_TRACE(aes256 ? "AES-256" : "AES-128");
    const std::string pdf = folium_testing::attachment_encrypted_pdf(aes256);
    Document doc = open_text(pdf);
    ASSERT_TRUE(doc.update_dict(
        1, 0, [](object::Dict& d) { d.set("PageMode", object::Object::name("UseAttachments")); }));

    // The update leaves the embedded file as stored and under its own number.
    auto out = writer::write_incremental(doc, plain_options());
    ASSERT_TRUE(out) << out.error().message();
    const std::string s = as_text(*out);
    auto check = qpdf_check(s, folium_testing::ATTACHMENT_USER_PASSWORD);
    EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
    auto attachment = qpdf({"--password=attach", "--show-attachment=secret.txt"}, s);
    EXPECT_EQ(attachment.out, folium_testing::ATTACHMENT_TEXT) << attachment.err;
    Document again = open_text(s, folium_testing::ATTACHMENT_USER_PASSWORD);
    EXPECT_EQ(stored(again, EMBEDDED_FILE), folium_testing::ATTACHMENT_TEXT);
    EXPECT_EQ(*again.get(1)->as_dict()->get("PageMode"), object::Object::name("UseAttachments"));

    // A full rewrite renumbers objects: AES-256 keys do not depend on the number, so the
    // embedded file is carried over as stored; an AES-128 one would be lost, so the
    // rewrite asks for the password instead.
    auto full = writer::write_full(doc, plain_options());
    if (aes256) {
      ASSERT_TRUE(full) << full.error().message();
      auto carried = qpdf({"--password=attach", "--show-attachment=secret.txt"}, as_text(*full));
      EXPECT_EQ(carried.out, folium_testing::ATTACHMENT_TEXT) << carried.err;
    } else {
      ASSERT_FALSE(full);
      EXPECT_EQ(full.error().message(), "the document is protected by a password");
    }
    // Dropping the encryption would have to decrypt the embedded file first.
    Document plain = doc.clone();
    plain.remove_encryption();
    auto removed = writer::write_full(plain, plain_options());
    ASSERT_FALSE(removed);
    EXPECT_EQ(removed.error().message(), "the document is protected by a password");
    Document unlocked = doc.clone();
    ASSERT_TRUE(unlocked.unlock(folium_testing::ATTACHMENT_USER_PASSWORD));
    auto rewritten = writer::write_full(unlocked, plain_options());
    ASSERT_TRUE(rewritten) << rewritten.error().message();
    auto shown = qpdf({"--password=attach", "--show-attachment=secret.txt"}, as_text(*rewritten));
    EXPECT_EQ(shown.out, folium_testing::ATTACHMENT_TEXT) << shown.err;
  }
}

}  // namespace
