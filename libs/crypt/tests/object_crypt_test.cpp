// Per-object keys, crypt-method choice and string/stream encryption.
#include <gtest/gtest.h>

#include "folium/crypt/security_handler.hpp"
#include "hex.hpp"
#include "qpdf_fixture.hpp"

using namespace folium_crypt;
using crypt_test::bytes;

namespace {

TEST(ObjectCrypt, ObjectKeySizes) {
  Bytes k5(5, 1), k16(16, 2), k32(32, 3);
  EXPECT_EQ(SecurityHandler::object_key(k5, Method::Rc4, 7, 0).size(), 10u);
  EXPECT_EQ(SecurityHandler::object_key(k16, Method::Rc4, 7, 0).size(), 16u);
  EXPECT_EQ(SecurityHandler::object_key(k16, Method::AesV2, 7, 0).size(), 16u);
  EXPECT_EQ(SecurityHandler::object_key(k32, Method::AesV3, 7, 0), k32);
  // The salt of AES-128 and the object's number and generation change the key.
  EXPECT_NE(SecurityHandler::object_key(k16, Method::Rc4, 7, 0),
            SecurityHandler::object_key(k16, Method::AesV2, 7, 0));
  EXPECT_NE(SecurityHandler::object_key(k16, Method::Rc4, 7, 0),
            SecurityHandler::object_key(k16, Method::Rc4, 8, 0));
  EXPECT_NE(SecurityHandler::object_key(k16, Method::Rc4, 7, 0),
            SecurityHandler::object_key(k16, Method::Rc4, 7, 1));
  // Only the low 3 bytes of the number count.
  EXPECT_EQ(SecurityHandler::object_key(k16, Method::Rc4, 7, 0),
            SecurityHandler::object_key(k16, Method::Rc4, 0x01000007, 0));
}

SecurityHandler handler_with(std::int64_t version,
                             std::vector<std::pair<std::string, Method>> filters, std::string stmf,
                             std::string strf, std::string eff) {
  EncryptDict d;
  d.version = version;
  d.crypt_filters = std::move(filters);
  d.stream_filter = std::move(stmf);
  d.string_filter = std::move(strf);
  d.file_filter = std::move(eff);
  return SecurityHandler(d, Bytes(16, 5), std::nullopt, false);
}

TEST(ObjectCrypt, MethodChoice) {
  auto v2 = handler_with(2, {{"StdCF", Method::AesV2}}, "StdCF", "StdCF", "");
  auto v4 =
      handler_with(4, {{"StdCF", Method::AesV2}, {"Other", Method::Rc4}, {"StdCF", Method::AesV3}},
                   "Missing", "StdCF", "Other");
  auto v4_no_eff = handler_with(4, {{"StdCF", Method::AesV2}}, "StdCF", "Identity", "");
  struct Case {
    const char* name;
    const SecurityHandler* h;
    CryptTarget target;
    Method expected;
  };
  const Case cases[] = {
      {"below version 4 everything is RC4", &v2, CryptTarget::named("Identity"), Method::Rc4},
      {"below version 4, strings", &v2, CryptTarget::string(), Method::Rc4},
      {"/StmF missing from /CF", &v4, CryptTarget::stream(), Method::Identity},
      {"strings follow /StrF, first entry wins", &v4, CryptTarget::string(), Method::AesV2},
      {"/EFF for embedded files", &v4, CryptTarget::embedded_file(), Method::Rc4},
      {"no /EFF: /StmF", &v4_no_eff, CryptTarget::embedded_file(), Method::AesV2},
      {"/StrF Identity", &v4_no_eff, CryptTarget::string(), Method::Identity},
      {"named filter", &v4, CryptTarget::named("Other"), Method::Rc4},
      {"named Identity", &v4, CryptTarget::named("Identity"), Method::Identity},
      {"named but empty", &v4, CryptTarget::named(""), Method::Identity},
      {"named but unknown", &v4, CryptTarget::named("Nope"), Method::Identity},
  };
  for (const Case& c : cases) EXPECT_EQ(c.h->method(c.target), c.expected) << c.name;
}

TEST(ObjectCrypt, ContentLeftUnencryptedOnlyWhenStringsAndStreamsAreIdentity) {
  const auto dict = [](std::int64_t version, std::string stmf, std::string strf, std::string eff) {
    EncryptDict d;
    d.version = version;
    d.crypt_filters = {{"StdCF", Method::AesV2}, {"None", Method::Identity}};
    d.stream_filter = std::move(stmf);
    d.string_filter = std::move(strf);
    d.file_filter = std::move(eff);
    return d;
  };
  struct Case {
    const char* name;
    EncryptDict dict;
    bool unencrypted;
  };
  const Case cases[] = {
      {"embedded files only", dict(4, "Identity", "Identity", "StdCF"), true},
      {"embedded files only, version 5", dict(5, "Identity", "Identity", "StdCF"), true},
      {"a filter with no cipher counts as identity", dict(4, "None", "Identity", "StdCF"), true},
      {"a filter missing from /CF counts as identity", dict(4, "Missing", "Identity", "StdCF"),
       true},
      {"streams encrypted", dict(4, "StdCF", "Identity", "StdCF"), false},
      {"strings encrypted", dict(4, "Identity", "StdCF", ""), false},
      {"below version 4 everything is RC4", dict(2, "Identity", "Identity", ""), false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(leaves_content_unencrypted(c.dict), c.unencrypted) << c.name;
}

TEST(ObjectCrypt, AHandlerWithoutKeyLeavesEveryBodyAsStored) {
  EncryptDict d;
  d.version = 4;
  d.revision = 4;
  d.crypt_filters = {{"StdCF", Method::AesV2}};
  d.file_filter = "StdCF";
  const SecurityHandler h = SecurityHandler::without_key(d);
  EXPECT_FALSE(h.has_key());
  EXPECT_TRUE(h.restricted());
  const Bytes data = bytes("sealed bytes of an embedded file");
  EXPECT_EQ(h.decrypt_stream(CryptTarget::embedded_file(), 6, 0, data), data);
  EXPECT_EQ(h.encrypt_stream(CryptTarget::embedded_file(), 6, 0, data), data);
  EXPECT_EQ(h.decrypt_string(6, 0, data), data);
  EXPECT_EQ(h.encrypt_string(6, 0, data), data);
  EXPECT_EQ(h.method(CryptTarget::embedded_file()), Method::AesV2);
}

TEST(ObjectCrypt, ApplyRules) {
  Bytes key16(16, 9), key32(32, 9);
  Bytes text = bytes("Hello, world");
  for (auto [method, key] : {std::pair{Method::AesV2, key16}, {Method::AesV3, key32}}) {
    // An empty string becomes the IV and one block of padding.
    Bytes empty = SecurityHandler::apply(key, method, 3, 0, {}, true);
    EXPECT_EQ(empty.size(), 32u);
    EXPECT_TRUE(SecurityHandler::apply(key, method, 3, 0, empty, false).empty());
    // Deterministic per object and plaintext; different for another object.
    Bytes a = SecurityHandler::apply(key, method, 3, 0, text, true);
    EXPECT_EQ(a, SecurityHandler::apply(key, method, 3, 0, text, true));
    EXPECT_NE(a, SecurityHandler::apply(key, method, 4, 0, text, true));
    EXPECT_EQ(a.size(), 32u);
    EXPECT_EQ(SecurityHandler::apply(key, method, 3, 0, a, false), text);
    // Too short to hold an IV: nothing. A wrong key: garbage, never an error.
    EXPECT_TRUE(SecurityHandler::apply(key, method, 3, 0, Bytes(15, 1), false).empty());
    EXPECT_FALSE(SecurityHandler::apply(Bytes(32, 1), method, 3, 0, a, false) == text);
  }
  EXPECT_EQ(SecurityHandler::apply(key16, Method::Identity, 3, 0, text, true), text);
  Bytes rc4 = SecurityHandler::apply(key16, Method::Rc4, 3, 0, text, true);
  EXPECT_EQ(rc4.size(), text.size());
  EXPECT_NE(rc4, text);
  EXPECT_EQ(SecurityHandler::apply(key16, Method::Rc4, 3, 0, rc4, false), text);
}

// qpdf reads back a content stream that we encrypted in place of its own.
TEST(ObjectCryptQpdf, QpdfDecryptsWhatWeEncrypt) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  const std::vector<std::vector<std::string>> levels = {{"u", "o", "40"},
                                                        {"u", "o", "128", "--use-aes=n"},
                                                        {"u", "o", "128", "--use-aes=y"},
                                                        {"u", "o", "256", "--force-R5"},
                                                        {"u", "o", "256"}};
  std::string replacement = crypt_test::CONTENT;
  std::reverse(replacement.begin(), replacement.end());  // same length, other bytes
  for (const auto& args : levels) {
    SCOPED_TRACE(args[2] + (args.size() > 3 ? " " + args[3] : ""));
    auto e = crypt_test::encrypt_with_qpdf(args, "u");
    auto h = SecurityHandler::open(e.dict, e.id, "u");
    ASSERT_TRUE(h);
    Bytes ours = h->encrypt_stream(CryptTarget::stream(), e.content_number, 0, bytes(replacement));
    ASSERT_EQ(ours.size(), e.content_length);  // the same length keeps every offset valid
    Bytes raw = crypt_test::raw_content(e);
    std::size_t at = e.file.find(std::string(raw.begin(), raw.end()));
    ASSERT_NE(at, std::string::npos);
    std::string patched = e.file;
    patched.replace(at, ours.size(), std::string(ours.begin(), ours.end()));

    folium_testing::TempDir dir;
    folium_testing::write_file(dir / "p.pdf", patched);
    auto shown =
        crypt_test::qpdf({"--password=u", "--show-object=" + std::to_string(e.content_number),
                          "--filtered-stream-data", (dir / "p.pdf").string()});
    EXPECT_EQ(shown.exit_code, 0) << shown.err;
    EXPECT_EQ(shown.out, replacement);
  }
}

TEST(SecurityHandlerQpdf, RecoveredUserPasswordLosesOnlyThePadding) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  const std::string full(32, 'k');
  for (const std::string& user : {std::string("ab("), full, std::string("x")}) {
    SCOPED_TRACE(user);
    auto e = crypt_test::encrypt_with_qpdf({user, "owner", "128", "--use-aes=y"}, user);
    auto h = SecurityHandler::open(e.dict, e.id, "owner");
    ASSERT_TRUE(h);
    EXPECT_FALSE(h->restricted());
    EXPECT_EQ(h->recovered_user_password(), bytes(user));
  }
}

}  // namespace
