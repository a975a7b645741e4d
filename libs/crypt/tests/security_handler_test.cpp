// Opening the standard security handler, judged by qpdf on files qpdf encrypted.
#include <gtest/gtest.h>

#include "folium/crypt/security_handler.hpp"
#include "hex.hpp"
#include "qpdf_fixture.hpp"

using namespace folium_crypt;
using crypt_test::bytes;
using crypt_test::hex;

namespace {

// One way of encrypting the test file, with what must come out of it: the /R value the dictionary
// has to carry and the method SecurityHandler has to report for streams.
struct Level {
  const char* name;
  // The first three are the user password, the owner password and the key length in bits, in the
  // order qpdf expects them; the options follow.
  std::vector<std::string> args;  // between --encrypt and "--"
  std::int64_t revision;
  Method content_method;
};

// Other tests pick rows by index (1 for R3 RC4, 4 and 5 for the AES-256 pair), so a new row
// belongs at the end. Each row restricts printing, which keeps /P from granting everything; the
// tests that patch /P to -4 need that difference.
const Level LEVELS[] = {
    {"R2 RC4-40", {"u", "o", "40", "--print=n"}, 2, Method::Rc4},
    {"R3 RC4-128", {"u", "o", "128", "--use-aes=n", "--print=none"}, 3, Method::Rc4},
    {"R4 RC4-128", {"u", "o", "128", "--use-aes=n", "--force-V4", "--print=none"}, 4, Method::Rc4},
    {"R4 AES-128", {"u", "o", "128", "--use-aes=y", "--print=none"}, 4, Method::AesV2},
    {"R5 AES-256", {"u", "o", "256", "--force-R5", "--print=none"}, 5, Method::AesV3},
    {"R6 AES-256", {"u", "o", "256", "--print=none"}, 6, Method::AesV3},
};

// Turns success and failure into one comparable string, so a single EXPECT_EQ checks both the
// outcome and the wording. An open that should have failed shows up as "opened" in the test
// output.
std::string message_of(const std::expected<SecurityHandler, CryptError>& r) {
  return r ? std::string("opened") : r.error().message();
}

// Opens each file once by its user and once by its owner password and compares both file keys with
// the ones qpdf reports, so a mistake in our own derivation cannot confirm itself.
TEST(SecurityHandlerQpdf, EveryRevisionAgreesWithQpdf) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  for (const Level& level : LEVELS) {
    SCOPED_TRACE(level.name);
    crypt_test::Encrypted e = crypt_test::encrypt_with_qpdf(level.args, "u");
    // Checked first because the key sizes and the password recovery below are chosen by
    // level.revision; a file of another revision would make those expectations meaningless.
    ASSERT_EQ(e.dict.revision, level.revision);

    auto user = SecurityHandler::open(e.dict, e.id, "u");
    ASSERT_TRUE(user) << message_of(user);
    EXPECT_TRUE(user->restricted());
    EXPECT_EQ(hex(user->file_key()), crypt_test::qpdf_key(e, "u").key);
    EXPECT_EQ(user->permissions(), e.dict.permissions);
    // Nothing is recovered here: the handler was opened with the user password itself, and
    // recovery belongs to the owner path.
    EXPECT_FALSE(user->recovered_user_password());
    EXPECT_TRUE(user->repairs().empty());

    auto owner = SecurityHandler::open(e.dict, e.id, "o");
    ASSERT_TRUE(owner) << message_of(owner);
    EXPECT_FALSE(owner->restricted());
    crypt_test::QpdfKey qkey = crypt_test::qpdf_key(e, "o");
    // Confirms that qpdf also took "o" as the owner password, so the two keys compared next were
    // reached by the same route.
    EXPECT_TRUE(qkey.owner);
    EXPECT_EQ(hex(owner->file_key()), qkey.key);
    // Sizes are in bytes: 256 bits give 32 for R5 and R6, 40 bits give 5 for R2, and 128 bits give
    // 16 for R3 and R4.
    EXPECT_EQ(owner->file_key().size(), level.revision >= 5 ? 32u : level.revision == 2 ? 5u : 16u);
    // Up to R4, /O is the user password encrypted under a key made from the owner password, so the
    // owner can get it back, here without its padding. R5 and R6 store only hashes, which leaves
    // nothing to recover.
    if (level.revision <= 4) {
      EXPECT_EQ(owner->recovered_user_password(), bytes("u"));
    } else {
      EXPECT_FALSE(owner->recovered_user_password());
    }

    EXPECT_EQ(message_of(SecurityHandler::open(e.dict, e.id, "x")), "the password is incorrect");
    // Opening without a password is no special error: it fails like a wrong one, because this
    // file's user password is "u".
    EXPECT_EQ(message_of(SecurityHandler::open(e.dict, e.id, std::nullopt)),
              "the password is incorrect");

    // Unlocking accepts only the owner password.
    EXPECT_TRUE(user->authenticate_owner(e.id, "o"));
    // "u" has just opened this very file, yet it must not lift the restrictions.
    EXPECT_EQ(message_of(user->authenticate_owner(e.id, "u")), "the password is incorrect");
    EXPECT_EQ(message_of(user->authenticate_owner(e.id, "x")), "the password is incorrect");

    // The page content qpdf encrypted decrypts with our per-object key.
    EXPECT_EQ(user->method(CryptTarget::stream()), level.content_method);
    // The bytes as they stand in the file, still encrypted. Up to R4 the object number and
    // generation 0 go into the key for this stream, so e.content_number has to be the number of
    // the object these bytes came from.
    Bytes raw = crypt_test::raw_content(e);
    ASSERT_FALSE(raw.empty());
    // Without this check, a file that qpdf left unencrypted could let the comparison below pass
    // for a handler that does nothing.
    EXPECT_NE(raw, bytes(crypt_test::CONTENT));
    EXPECT_EQ(user->decrypt_stream(CryptTarget::stream(), e.content_number, 0, raw),
              bytes(crypt_test::CONTENT));

    // Only the revision differs from a dictionary that opens with "u", so the refusal must come
    // from the revision and not from the password.
    EncryptDict future = e.dict;
    future.revision = 7;
    EXPECT_EQ(message_of(SecurityHandler::open(future, e.id, "u")),
              "unsupported security handler: revision 7");
  }
}

// Covers std::nullopt, which stands for opening a file before anyone has typed a password, on
// files where that is enough.
TEST(SecurityHandlerQpdf, EmptyPasswords) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  {
    SCOPED_TRACE("R3, empty user password");
    auto e = crypt_test::encrypt_with_qpdf({"", "o", "128", "--use-aes=n"}, "");
    auto none = SecurityHandler::open(e.dict, e.id, std::nullopt);
    ASSERT_TRUE(none);
    // The match was with the user password, so access without a password stays restricted although
    // it succeeded.
    EXPECT_TRUE(none->restricted());
    auto owner = SecurityHandler::open(e.dict, e.id, "o");
    ASSERT_TRUE(owner);
    EXPECT_FALSE(owner->restricted());
    // A recovered password of no bytes is a present value and differs from the absent one that a
    // user-password open gives. Code that tests only for emptiness would mix up the two.
    EXPECT_EQ(owner->recovered_user_password(), Bytes());
    // Only the password given is tried: a wrong one fails although the empty one works.
    EXPECT_EQ(message_of(SecurityHandler::open(e.dict, e.id, "x")), "the password is incorrect");
  }
  {
    SCOPED_TRACE("R3, both empty: the owner check comes first");
    auto e = crypt_test::encrypt_with_qpdf({"", "", "128", "--use-aes=n"}, "");
    auto none = SecurityHandler::open(e.dict, e.id, std::nullopt);
    ASSERT_TRUE(none);
    // The same password satisfies both checks here. Trying the user check first would open the
    // file as restricted and withhold rights the owner password gives.
    EXPECT_FALSE(none->restricted());
  }
  {
    SCOPED_TRACE("R6, empty user password");
    auto e = crypt_test::encrypt_with_qpdf({"", "o", "256"}, "");
    auto none = SecurityHandler::open(e.dict, e.id, std::nullopt);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->restricted());
    // An R6 file key is not computed from the password but unwrapped from /UE with it, so
    // agreement with qpdf shows that the unwrapping worked too.
    EXPECT_EQ(hex(none->file_key()), crypt_test::qpdf_key(e, "").key);
  }
}

TEST(SecurityHandlerQpdf, PasswordWithoutPdfDocBytesFallsBackToUtf8) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  // qpdf hashes such a password as its UTF-8 bytes; the first candidate ("a") fails.
  auto e =
      crypt_test::encrypt_with_qpdf({"a\xE4\xB8\xAD", "o", "128", "--use-aes=n"}, "a\xE4\xB8\xAD");
  // The second character has no PDFDocEncoding byte. Dropping it leaves "a", which does not match,
  // and the handler must then go on to the password's UTF-8 bytes.
  auto h = SecurityHandler::open(e.dict, e.id, "a\xE4\xB8\xAD");
  ASSERT_TRUE(h) << message_of(h);
  EXPECT_TRUE(h->restricted());
  EXPECT_EQ(hex(h->file_key()), crypt_test::qpdf_key(e, "a\xE4\xB8\xAD").key);
  // Shows that the file was really locked with the whole password. If "a" opened it, the success
  // above would say nothing about the second candidate.
  EXPECT_FALSE(SecurityHandler::open(e.dict, e.id, "a"));
}

TEST(SecurityHandlerQpdf, MetadataFlag) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  {
    SCOPED_TRACE("cleartext metadata");
    auto e = crypt_test::encrypt_with_qpdf({"u", "o", "128", "--use-aes=y", "--cleartext-metadata"},
                                           "u");
    // For R4 this flag goes into the key derivation. Checking that it arrived as false makes sure
    // the key comparison below runs through that branch.
    EXPECT_FALSE(e.dict.encrypt_metadata);
    auto h = SecurityHandler::open(e.dict, e.id, "u");
    ASSERT_TRUE(h) << message_of(h);
    EXPECT_EQ(hex(h->file_key()), crypt_test::qpdf_key(e, "u").key);
  }
  {
    SCOPED_TRACE("/U computed as if metadata were encrypted");
    auto e = crypt_test::encrypt_with_qpdf({"u", "o", "128", "--use-aes=y"}, "u");
    // Only the flag changes; /U stays as qpdf computed it with the flag true. The dictionary now
    // contradicts its own /U, and open has to find the key that still matches.
    EncryptDict dict = e.dict;
    dict.encrypt_metadata = false;
    auto h = SecurityHandler::open(dict, e.id, "u");
    ASSERT_TRUE(h) << message_of(h);
    EXPECT_TRUE(h->restricted());
    // The key must be the one that verified against /U, not the one the patched flag would lead
    // to, or the content would decrypt to garbage.
    EXPECT_EQ(hex(h->file_key()), crypt_test::qpdf_key(e, "u").key);
  }
}

TEST(SecurityHandlerQpdf, Aes256PasswordsAreSaslPrepared) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  auto e = crypt_test::encrypt_with_qpdf({"IX", "o", "256"}, "IX");
  // U+2168 ROMAN NUMERAL NINE normalises to "IX"; a soft hyphen maps to nothing.
  for (const char* typed : {"IX", "\xE2\x85\xA8", "I\xC2\xADX"}) {
    auto h = SecurityHandler::open(e.dict, e.id, typed);
    ASSERT_TRUE(h) << typed;
    EXPECT_TRUE(h->restricted());
  }
  // SASLprep does not fold case, so a password in other letter case stays a different password.
  EXPECT_FALSE(SecurityHandler::open(e.dict, e.id, "ix"));
}

TEST(SecurityHandlerQpdf, PermsDisagreeingWithPKeepsTheStricterSet) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  // These two rows are R5 and R6, the revisions that carry a /Perms entry.
  for (const Level& level : {LEVELS[4], LEVELS[5]}) {
    SCOPED_TRACE(level.name);
    auto e = crypt_test::encrypt_with_qpdf(level.args, "u");
    const std::int32_t sealed = e.dict.permissions;  // what qpdf sealed into /Perms
    // -4 has all bits set but the lowest two. If qpdf had sealed that value, the first case below
    // would contain no disagreement and no repair would be reported.
    ASSERT_NE(sealed, -4);

    struct Case {
      const char* name;
      std::int32_t p;
      std::int32_t expected;
    };
    // Each expected value is the bitwise AND of /P and the sealed value. With /P at -4, the AND
    // gives back sealed; with bit 0x20 cleared in /P, it stays cleared. In the third case each
    // side clears bits the other has set, so the result equals neither input.
    const Case cases[] = {
        {"/P widened to everything", -4, sealed},
        {"/P narrowed below /Perms", sealed & ~0x20, sealed & ~0x20},
        {"/P and /Perms each deny something", static_cast<std::int32_t>(0xFFFFF0FC),
         sealed & static_cast<std::int32_t>(0xFFFFF0FC)},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      EncryptDict patched = e.dict;
      patched.permissions = c.p;
      // Both passwords must lead to the same reduced set; opening as owner does not bring back the
      // wider /P.
      for (const char* pw : {"u", "o"}) {
        auto h = SecurityHandler::open(patched, e.id, pw);
        ASSERT_TRUE(h) << message_of(h);
        EXPECT_EQ(h->permissions(), c.expected);
        EXPECT_EQ(h->encrypt_dict().permissions, c.p);  // the dictionary is kept as read
        // ASSERT rather than EXPECT, because the next line indexes the first repair.
        ASSERT_EQ(h->repairs().size(), 1u);
        EXPECT_EQ(h->repairs()[0],
                  "the permissions in /P disagree with the encrypted /Perms entry; only the "
                  "permissions both grant "
                  "apply");
      }
    }

    EncryptDict missing = e.dict;
    // Without /Perms there is nothing to compare /P with, so /P applies alone and the file still
    // opens, with a note in repairs().
    missing.perms.clear();
    auto h = SecurityHandler::open(missing, e.id, "u");
    ASSERT_TRUE(h);
    EXPECT_EQ(h->permissions(), sealed);
    EXPECT_EQ(
        h->repairs(),
        std::vector<std::string>{
            "the encryption dictionary has no readable /Perms entry; the permissions in /P apply"});

    EncryptDict garbled = e.dict;
    // One changed bit in an AES block scrambles the whole decrypted block, so this counts as an
    // entry that does not decrypt and not as one that disagrees with /P.
    garbled.perms[10] ^= 0x01;
    h = SecurityHandler::open(garbled, e.id, "u");
    ASSERT_TRUE(h);
    EXPECT_EQ(h->permissions(), sealed);
    EXPECT_EQ(h->repairs(), std::vector<std::string>{
                                "the /Perms entry of the encryption dictionary does not decrypt "
                                "with the file key; the permissions in /P apply"});
  }
}

TEST(SecurityHandlerQpdf, EditedPOfRc4FileNoLongerAuthenticates) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  // For RC4 and AES-128 files /P is hashed into the key, so an edited /P fails the checks.
  auto e = crypt_test::encrypt_with_qpdf(LEVELS[1].args, "u");
  EncryptDict patched = e.dict;
  // The file was made with --print=none, so -4 is a real change, while /O and /U still belong to
  // the old value.
  patched.permissions = -4;
  EXPECT_EQ(message_of(SecurityHandler::open(patched, e.id, "u")), "the password is incorrect");
  // The owner password still decrypts /O to the user password, but the key made from it now
  // includes the edited /P and no longer matches /U.
  EXPECT_EQ(message_of(SecurityHandler::open(patched, e.id, "o")), "the password is incorrect");
}

TEST(SecurityHandlerQpdf, MalformedAes256Values) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  auto e = crypt_test::encrypt_with_qpdf(LEVELS[5].args, "u");
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas in the table must not capture anything.
    void (*patch)(EncryptDict&);
    const char* password;
    const char* message;
  };
  // The rows also pin the order of the checks. The lengths of /O and /U come before any password,
  // so "x" with /U missing is malformed. /OE and /UE count only once a password has matched, so
  // "x" with a short /UE is merely incorrect. A missing /Filter is accepted, and a byte that is
  // not UTF-8 is shown as U+FFFD.
  const Case cases[] = {
      {"/U of 40 bytes", [](EncryptDict& d) { d.user_value.resize(40); }, "u",
       "malformed encryption dictionary: /O and /U must be 48 bytes for R5/R6"},
      {"/O of 47 bytes", [](EncryptDict& d) { d.owner_value.resize(47); }, "o",
       "malformed encryption dictionary: /O and /U must be 48 bytes for R5/R6"},
      {"/U missing", [](EncryptDict& d) { d.user_value.clear(); }, "x",
       "malformed encryption dictionary: /O and /U must be 48 bytes for R5/R6"},
      {"short /UE with the user password", [](EncryptDict& d) { d.user_key.resize(31); }, "u",
       "malformed encryption dictionary: /OE or /UE must be 32 bytes"},
      {"missing /OE with the owner password", [](EncryptDict& d) { d.owner_key.clear(); }, "o",
       "malformed encryption dictionary: /OE or /UE must be 32 bytes"},
      {"short /UE with a wrong password", [](EncryptDict& d) { d.user_key.resize(31); }, "x",
       "the password is incorrect"},
      {"no /Filter", [](EncryptDict& d) { d.filter.clear(); }, "u", "opened"},
      {"/Filter /Foo", [](EncryptDict& d) { d.filter = "Foo"; }, "u",
       "unsupported security handler: /Filter /Foo"},
      {"/Filter with bad UTF-8", [](EncryptDict& d) { d.filter = "A\xFF"; }, "u",
       "unsupported security handler: /Filter /A\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    // A fresh copy for each case, so that one patch does not carry over into the next.
    EncryptDict d = e.dict;
    c.patch(d);
    EXPECT_EQ(message_of(SecurityHandler::open(d, e.id, c.password)), c.message) << c.name;
  }
}

// Dictionaries nobody wrote: every one must give its error, never a crash.
TEST(SecurityHandler, MalformedDictionariesGiveTheirErrors) {
  struct Case {
    const char* name;
    EncryptDict dict;
    const char* message;
  };
  // Builds a dictionary from the revision, the key length in bits and the byte sizes of /O and /U.
  // with(3, 128, 32, 15) gives R3 with version 2 and a /U one byte short of 16.
  auto with = [](std::int64_t r, std::int64_t length, std::size_t o, std::size_t u) {
    EncryptDict d;
    d.filter = "Standard";
    d.revision = r;
    d.version = r >= 5 ? 5 : r == 4 ? 4 : 2;
    d.length = length;
    d.owner_value.assign(o, 0x41);
    d.user_value.assign(u, 0x42);
    // Both wrapped keys get their proper 32 bytes, so their length is never the reason for an
    // error in these rows.
    d.owner_key.assign(32, 0x43);
    d.user_key.assign(32, 0x44);
    return d;
  };
  // Up to R4, short values and absurd lengths end as a wrong password; from R5 on, /O or /U under
  // 48 bytes is malformed. Values longer than 48 bytes pass that check, as the row with 100000
  // shows.
  const Case cases[] = {
      {"all defaults", EncryptDict{}, "unsupported security handler: revision 0"},
      {"revision 1", with(1, 40, 32, 32), "unsupported security handler: revision 1"},
      {"revision -3", with(-3, 40, 32, 32), "unsupported security handler: revision -3"},
      {"revision 7", with(7, 256, 48, 48), "unsupported security handler: revision 7"},
      {"R2 empty /O and /U", with(2, 40, 0, 0), "the password is incorrect"},
      {"R3 short /U", with(3, 128, 32, 15), "the password is incorrect"},
      {"R3 short /O", with(3, 128, 3, 32), "the password is incorrect"},
      {"R3 length 44", with(3, 44, 32, 32), "the password is incorrect"},
      {"R3 length 7", with(3, 7, 32, 32), "the password is incorrect"},
      {"R4 huge length", with(4, std::int64_t{1} << 62, 32, 32), "the password is incorrect"},
      {"R4 negative length", with(4, -1024, 32, 32), "the password is incorrect"},
      {"R5 short /O", with(5, 256, 32, 48),
       "malformed encryption dictionary: /O and /U must be 48 bytes for R5/R6"},
      {"R6 48-byte values", with(6, 256, 48, 48), "the password is incorrect"},
      {"R6 huge values", with(6, 256, 100000, 100000), "the password is incorrect"},
  };
  for (const Case& c : cases) {
    for (std::optional<std::string> pw :
         {std::optional<std::string>(), std::optional<std::string>("pw")}) {
      EXPECT_EQ(message_of(SecurityHandler::open(c.dict, crypt_test::bytes("id"), pw)), c.message)
          << c.name;
    }
  }
  // The result is in bytes: 44 bits round down to 40, hence 5. Huge lengths stop at 16, negative
  // ones at 5, and R2 gives 5 whatever /Length says.
  EXPECT_EQ(key_length_r4(3, 44), 5u);
  EXPECT_EQ(key_length_r4(3, std::int64_t{1} << 62), 16u);
  EXPECT_EQ(key_length_r4(4, -5), 5u);
  EXPECT_EQ(key_length_r4(2, 128), 5u);
}

TEST(SecurityHandlerQpdf, KeyLengthIsClampedAndRoundedDown) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  // A 128-bit file whose /Length reads 130 or 2^40 still opens: the length is clamped.
  auto e = crypt_test::encrypt_with_qpdf(LEVELS[1].args, "u");
  // 130 / 8 is 16.25 and 135 / 8 is 16.875; both must end at 16 bytes, as must the huge value. One
  // byte more or less would change the key, and the password would no longer match.
  for (std::int64_t length : {std::int64_t{130}, std::int64_t{1} << 40, std::int64_t{135}}) {
    EncryptDict d = e.dict;
    d.length = length;
    auto h = SecurityHandler::open(d, e.id, "u");
    ASSERT_TRUE(h) << length;
    EXPECT_EQ(hex(h->file_key()), crypt_test::qpdf_key(e, "u").key);
  }
}

TEST(CryptError, Messages) {
  EXPECT_EQ(CryptError::wrong_password().message(), "the password is incorrect");
  EXPECT_EQ(CryptError::unsupported("revision 9").message(),
            "unsupported security handler: revision 9");
  EXPECT_EQ(CryptError::malformed("x").message(), "malformed encryption dictionary: x");
}

}  // namespace

// Key material that happens to read as text comes back from qpdf as "u:" text; the
// fixture has to recover the very bytes, or a random salt now and then breaks a check.
TEST(QpdfFixture, TextStringsGiveBackTheFilesBytes) {
  // `stored` is what the file holds and must come back exactly; `text` is all that qpdf's JSON
  // leaves of it.
  struct Case {
    const char* name;
    Bytes stored;
    const char* text;  // as qpdf's JSON shows it
  };
  const Case cases[] = {
      {"PDFDocEncoding", {0x41, 0x8D, 0x99, 0xC2}, "A\u201C\u017D\u00C2"},
      {"UTF-16BE", {0xFE, 0xFF, 0x4E, 0x2D, 0xD8, 0x3D, 0xDE, 0x00}, "\u4E2D\U0001F600"},
      {"UTF-16LE", {0xFF, 0xFE, 0x2D, 0x4E}, "\u4E2D"},
      {"UTF-8", {0xEF, 0xBB, 0xBF, 0x61}, "a"},
      // qpdf drops a lone surrogate and the last byte of an odd length: the text alone
      // cannot give the bytes back, the file's own string after the key does.
      {"UTF-16BE with a lone surrogate", {0xFE, 0xFF, 0xD8, 0x3D, 0x00, 0x41}, "A"},
      {"UTF-16LE of odd length", {0xFF, 0xFE, 0x41, 0x00, 0xAA}, "A"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The strings beside /O hold a different byte, so a lookup that stops at /U or /OE gives 00
    // and fails.
    std::string file = "/U <00> /O <" + hex(c.stored) + "> /OE <00> /P -4";
    EXPECT_EQ(hex(crypt_test::bytes_of_text(c.text, file, "/O")), hex(c.stored));
  }
}
