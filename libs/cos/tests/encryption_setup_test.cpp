// New encryption, its removal and unlocking, judged by qpdf reading what we write.

#include <gtest/gtest.h>

#include <folium/crypt/encryption_setup.hpp>
#include <folium/crypt/security_handler.hpp>

#include "document_fixtures.hpp"
#include "folium/cos/writer.hpp"
#include "folium/crypt/siphash.hpp"
#include "writer_judge.hpp"

namespace {

using namespace folium_cos;
using namespace folium_cos::writer;
using namespace writer_judge;
using document::Document;
using namespace folium_crypt;
using namespace object;

// The Info title is the only text string in this file, so the tests use it to tell whether strings
// were encrypted. The extra text lands inside the trailer dictionary, which is how an /ID is
// supplied.
std::string plain_pdf(const std::string& trailer_extra = "") {
  return doc_fixtures::classic_pdf(
      {{1, 0, "<< /Type /Catalog /Pages 2 0 R >>"},
       {2, 0, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
       {3, 0, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R >>"},
       {4, 0, doc_fixtures::stream_body("", "0 0 m 10 10 l S")},
       {5, 0, "<< /Title (Secret title) >>"}},
      "/Root 1 0 R /Info 5 0 R " + trailer_extra);
}

// Every seed byte gets the same value, so equal arguments give an equal setup, and two seeds can
// differ while the passwords stay the same.
EncryptionSetup setup_for(Algorithm a, std::string user, std::string owner, std::int32_t perms = 0,
                          std::uint8_t seed = 1) {
  EncryptionSetup s;
  s.seed.fill(seed);
  s.user_password = std::move(user);
  s.owner_password = std::move(owner);
  s.permissions = perms;
  s.algorithm = a;
  return s;
}

// The checks here are EXPECT because an ASSERT cannot return from a function that has a result. A
// failed write therefore gives an empty string.
std::string encrypted(const EncryptionSetup& setup, const std::string& pdf = plain_pdf()) {
  Document doc = open_text(pdf);
  EXPECT_TRUE(doc.set_encryption(setup));
  auto out = write_incremental(doc, plain_options());
  EXPECT_TRUE(out);
  return out ? as_text(*out) : std::string();
}

TEST(EncryptionSetup, LevelsAsQpdfSeesThem) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  // With no permissions granted, /P is -3904, which is 0xFFFFF0C0 in 32 bits: the reserved bits 7,
  // 8 and 13 to 32 are set and every permission bit is clear. The comma after a number keeps a
  // fragment such as "R": 2 from matching the start of a longer number.
  struct Case {
    Algorithm algorithm;
    std::vector<std::string> json;  // fragments of qpdf's JSON view
  } cases[] = {
      {Algorithm::Rc4_40, {"\"V\": 1,", "\"R\": 2,", "\"bits\": 40,", "\"P\": -3904,"}},
      {Algorithm::Rc4_128, {"\"V\": 2,", "\"R\": 3,", "\"bits\": 128,"}},
      {Algorithm::Aes128, {"\"V\": 4,", "\"R\": 4,", "\"stringmethod\": \"AESv2\""}},
      {Algorithm::Aes256,
       {"\"V\": 5,", "\"R\": 6,", "\"P\": -3904,", "\"stringmethod\": \"AESv3\""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.algorithm));
    const std::string file = encrypted(setup_for(c.algorithm, "u", "o"));
    auto json = qpdf({"--json", "--json-key=encrypt", "--password=u"}, file);
    ASSERT_EQ(json.exit_code, 0) << json.err;
    for (const auto& frag : c.json)
      EXPECT_NE(json.out.find(frag), std::string::npos) << frag << json.out;
    for (const char* pw : {"u", "o"}) {
      auto check = qpdf_check(file, pw);
      EXPECT_EQ(check.exit_code, 0) << pw << check.out << check.err;
    }
    auto wrong = qpdf_check(file, "x");
    EXPECT_EQ(wrong.exit_code, 2);
    // Exit code 2 covers all qpdf errors, so the message is needed to tell a refused password from
    // a damaged file.
    EXPECT_NE(wrong.err.find("invalid password"), std::string::npos) << wrong.err;
    // An incremental save normally keeps the old bytes in front. Here that would leave the title
    // readable, so the plain text must be gone from the whole output.
    EXPECT_EQ(file.find("Secret title"), std::string::npos);
    // Our own reader agrees.
    EXPECT_EQ(Document::open(buffer_of(file)).error().kind(), CosError::Kind::PasswordRequired);
    Document back = open_text(file, "o");
    // The false flag marks a literal string and is compared along with the bytes, so the title
    // must come back in its original form as well.
    EXPECT_EQ(*back.get(back.trailer.reference("Info")->num)->as_dict()->get("Title"),
              Object(PdfString{"Secret title", false}));
  }
  auto show = qpdf({"--show-encryption", "--password=u"},
                   encrypted(setup_for(Algorithm::Aes256, "u", "o")));
  EXPECT_NE(show.out.find("R = 6\nP = -3904\n"), std::string::npos) << show.out;
}

// Without an owner password the file must still ask for the user password.
TEST(EncryptionSetup, EmptyOwnerPasswordStillNeedsThePassword) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  for (Algorithm a : {Algorithm::Rc4_40, Algorithm::Aes128, Algorithm::Aes256}) {
    SCOPED_TRACE(static_cast<int>(a));
    const std::string file = encrypted(setup_for(a, "u", ""));
    // Readers commonly try an empty password first. If the empty owner password were taken as it
    // stands, the file would open without asking.
    EXPECT_EQ(qpdf_check(file).exit_code, 2);
    EXPECT_EQ(qpdf_check(file, "u").exit_code, 0);
    EXPECT_EQ(Document::open(buffer_of(file)).error().kind(), CosError::Kind::PasswordRequired);
    // The user password is then also the owner password.
    Document doc = open_text(file, "u");
    // The setup grants no permissions, so a match as user alone would leave the document
    // restricted.
    EXPECT_FALSE(doc.security->restricted());
  }
}

TEST(EncryptionSetup, RemoveEncryptionWritesEverythingInTheClear) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  const std::string file = encrypted(setup_for(Algorithm::Aes256, "u", "o"));
  Document doc = open_text(file, "u");
  // The title is first read after this call, while its bytes in the file are still encrypted. The
  // old handler must therefore outlive the removal, which shows only in the trailer and in what is
  // written next.
  doc.remove_encryption();
  EXPECT_FALSE(doc.trailer.contains("Encrypt"));
  EXPECT_TRUE(doc.trailer.contains("ID"));
  // Reading still decrypts with the file's handler.
  EXPECT_EQ(*doc.get(doc.trailer.reference("Info")->num)->as_dict()->get("Title"),
            Object(PdfString{"Secret title", false}));
  auto out = write_incremental(doc, plain_options());
  ASSERT_TRUE(out);
  const std::string s = as_text(*out);
  // The search covers the whole output, so an earlier trailer that still names the dictionary
  // would fail it too.
  EXPECT_EQ(s.find("/Encrypt"), std::string::npos);
  Document clear = open_text(s);
  EXPECT_FALSE(clear.security);
  EXPECT_EQ(
      clear.get(clear.trailer.reference("Info")->num)->as_dict()->get("Title")->as_string()->bytes,
      "Secret title");
  auto check = qpdf_check(s);
  EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
  auto show = qpdf({"--show-encryption"}, s);
  EXPECT_NE(show.out.find("File is not encrypted"), std::string::npos) << show.out;
}

TEST(EncryptionSetup, DocumentIdentifier) {
  // AES-256 keeps a two-element /ID and keys with its first string.
  Document keep = open_text(plain_pdf("/ID [<AB> <CD>]"));
  ASSERT_TRUE(keep.set_encryption(setup_for(Algorithm::Aes256, "u", "o")));
  // The true flag marks hex strings, so the kept /ID must match in notation as well as in bytes.
  Array ab_cd{Object(PdfString{"\xAB", true}), Object(PdfString{"\xCD", true})};
  EXPECT_EQ(*keep.trailer.get("ID"), Object(ab_cd));

  // A one-element /ID is replaced by a new pair of equal 16-byte strings.
  Document one = open_text(plain_pdf("/ID [<AB>]"));
  ASSERT_TRUE(one.set_encryption(setup_for(Algorithm::Aes256, "u", "o")));
  const Array& id = *one.trailer.get("ID")->as_array();
  ASSERT_EQ(id.size(), 2u);
  EXPECT_EQ(id[0], id[1]);
  EXPECT_EQ(id[0].as_string()->bytes.size(), 16u);
  EXPECT_TRUE(id[0].as_string()->hex);

  // RC4 and AES-128 keys come from passwords and /ID alone: each new encryption gets a
  // new /ID, so equal passwords under two seeds give two different keys.
  for (Algorithm a : {Algorithm::Rc4_40, Algorithm::Rc4_128, Algorithm::Aes128}) {
    // Both documents start with the same /ID and passwords and differ only in seed, 1 against 2.
    // The seed can reach the key only through the new /ID.
    Document x = open_text(plain_pdf("/ID [<AB> <CD>]"));
    Document y = open_text(plain_pdf("/ID [<AB> <CD>]"));
    ASSERT_TRUE(x.set_encryption(setup_for(a, "u", "o", 0, 1)));
    ASSERT_TRUE(y.set_encryption(setup_for(a, "u", "o", 0, 2)));
    EXPECT_NE(*x.trailer.get("ID"), Object(ab_cd));
    EXPECT_NE(*x.trailer.get("ID"), *y.trailer.get("ID"));
    EXPECT_NE(x.new_security->file_key(), y.new_security->file_key());
  }

  // The identifier is not a public function of the seed alone: it differs from the
  // SipHash of the seed bytes themselves.
  EncryptionSetup s = setup_for(Algorithm::Aes256, "u", "o");
  Document fresh = Document::new_empty();
  ASSERT_TRUE(fresh.set_encryption(s));
  // The message is an 8-byte little-endian 32, the seed, a zero byte, an 8-byte little-endian 9
  // and the label. Anyone who knew the seed could compute its hash, so the identifier must not
  // equal it.
  std::vector<std::uint8_t> msg(8, 0);
  msg[0] = 32;
  msg.insert(msg.end(), s.seed.begin(), s.seed.end());
  msg.push_back(0);
  msg.insert(msg.end(), {9, 0, 0, 0, 0, 0, 0, 0});
  msg.insert(msg.end(), folium_crypt::ID_LABEL.begin(), folium_crypt::ID_LABEL.end());
  std::uint64_t h = folium_crypt::siphash13(0, 0, msg);
  const std::string& got = fresh.trailer.get("ID")->as_array()->at(0).as_string()->bytes;
  std::uint64_t first = 0;
  // The first eight bytes are joined with the earliest one highest: 01 then 02 gives 0x0102.
  // Without the cast to an unsigned byte, a char of 0x80 or more could be sign-extended and
  // overwrite the higher bytes.
  for (int i = 0; i < 8; ++i) first = (first << 8) | static_cast<std::uint8_t>(got[i]);
  EXPECT_NE(first, h);
}

TEST(EncryptionSetup, UnfilledSeedIsDrawnFromTheSystem) {
  EncryptionSetup s = setup_for(Algorithm::Aes256, "u", "o");
  // A default seed counts as not filled in, so each set_encryption call must draw its own, even
  // from the same setup.
  s.seed = folium_crypt::Seed{};
  Document a = Document::new_empty();
  Document b = Document::new_empty();
  ASSERT_TRUE(a.set_encryption(s));
  ASSERT_TRUE(b.set_encryption(s));
  EXPECT_NE(a.new_security->file_key(), b.new_security->file_key());
  EXPECT_NE(*a.trailer.get("ID"), *b.trailer.get("ID"));
  // The two keys above would also differ if only the second document had drawn a seed. Comparing
  // with a key made directly from the setup covers the first one.
  EXPECT_NE(a.new_security->file_key(), folium_crypt::create(s, {}).file_key());
}

TEST(EncryptionSetup, DictionaryAndStateOfTheDocument) {
  Document doc = open_text(plain_pdf());
  EncryptionSetup s = setup_for(Algorithm::Aes128, "u", "o");
  s.encrypt_metadata = false;
  ASSERT_TRUE(doc.set_encryption(s));
  // The reference is kept because the second set_encryption call puts another one in the trailer,
  // and the old number is checked afterwards.
  auto first = doc.trailer.reference("Encrypt");
  ASSERT_TRUE(first);
  EXPECT_TRUE(doc.security_changed);
  EXPECT_EQ(doc.new_encrypt_num, first->num);
  EXPECT_FALSE(doc.security);  // reading is unaffected
  Out out;
  write_dict(*doc.get(first->num)->as_dict(), out);
  std::string d(out.begin(), out.end());
  // A result of 0 from rfind at position 0 means the text starts with this prefix. The check stops
  // at /O and resumes at /P, skipping the password strings between them. /Length is 128 bits here,
  // while the crypt filter counts the same key as 16 bytes.
  EXPECT_EQ(d.rfind("<</Filter /Standard/V 4/R 4/Length 128/O <", 0), 0u) << d;
  EXPECT_NE(d.find(">/P -3904/CF <</StdCF <</Type /CryptFilter/CFM /AESV2/Length 16/AuthEvent "
                   "/DocOpen>>>>/StmF /StdCF/StrF /StdCF/EncryptMetadata false>>"),
            std::string::npos)
      << d;

  // Setting encryption again frees the dictionary added before.
  ASSERT_TRUE(doc.set_encryption(setup_for(Algorithm::Aes256, "u", "o")));
  EXPECT_EQ(doc.slots.at(first->num).kind, document::Slot::Kind::Free);
  // The dictionary was added at generation 0. Freeing it raises the generation, so an old
  // reference cannot match a later object that reuses the number.
  EXPECT_EQ(doc.slots.at(first->num).gen, 1);
  Out out6;
  write_dict(*doc.get(doc.trailer.reference("Encrypt")->num)->as_dict(), out6);
  std::string d6(out6.begin(), out6.end());
  EXPECT_NE(d6.find("/CFM /AESV3/Length 32/"), std::string::npos) << d6;
  EXPECT_NE(d6.find("/StrF /StdCF/OE <"), std::string::npos) << d6;
  // The entry is written only when metadata stays unencrypted. This setup keeps the default, so it
  // is left out.
  EXPECT_EQ(d6.find("EncryptMetadata"), std::string::npos);

  doc.remove_encryption();
  EXPECT_FALSE(doc.new_security);
  EXPECT_FALSE(doc.new_encrypt_num);
  // The flag stays set although the document is again without encryption, as it was when opened.
  EXPECT_TRUE(doc.security_changed);
}

TEST(EncryptionSetup, Unlock) {
  const std::string file = encrypted(setup_for(Algorithm::Aes256, "u", "o", 4));
  Document plain = open_text(plain_pdf());
  // A document without encryption has nothing to unlock, so any password succeeds.
  EXPECT_TRUE(plain.unlock("anything"));

  Document owner = open_text(file, "o");
  auto before = owner.security;
  // The owner password has already lifted the restrictions, so even a wrong password succeeds here
  // and the handler stays the same.
  EXPECT_TRUE(owner.unlock("x"));
  EXPECT_EQ(owner.security, before);

  Document user = open_text(file, "u");
  ASSERT_TRUE(user.security->restricted());
  auto wrong = user.unlock("x");
  ASSERT_FALSE(wrong);
  EXPECT_EQ(wrong.error().message(), "the password is incorrect");
  // Unlocking asks for owner rights. The user password is valid for opening the file but adds
  // nothing, so it is refused as wrong.
  EXPECT_EQ(user.unlock("u").error().kind(), CosError::Kind::WrongPassword);
  // Failed attempts must leave the open document as it was, still readable with user rights, so
  // that a later try with the owner password can succeed.
  EXPECT_TRUE(user.security->restricted());
  ASSERT_TRUE(user.unlock("o"));
  EXPECT_FALSE(user.security->restricted());
}

}  // namespace
