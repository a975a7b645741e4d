// The system store's identities, from a private NSS database that the test fills with
// certutil and pk12util in a home folder of its own.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "folium/cos/document.hpp"
#include "folium/sign/pdf.hpp"
#include "folium/sign/windows.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/testing/nss_identity.hpp"
#include "folium/testing/tools.hpp"

namespace {

namespace keys = folium_sign::keys;
namespace windows = folium_sign::windows;
namespace x509 = folium_sign::x509;
using folium_testing::run_tool;

// HOME pointed elsewhere for one test, and put back.
class HomeAt {
 public:
  explicit HomeAt(const std::string& home) {
    // Copied into a string before setenv runs, because the pointer getenv returns may no longer
    // hold the old value afterwards.
    if (const char* old = std::getenv("HOME")) old_ = old;
    setenv("HOME", home.c_str(), 1);
  }
  ~HomeAt() {
    // A HOME that was not set at construction is removed again, since an empty value and an absent
    // one are different things to the programs started later.
    if (old_) {
      setenv("HOME", old_->c_str(), 1);
    } else {
      unsetenv("HOME");
    }
  }
  // A copy would restore HOME a second time when it is destroyed, perhaps over a value set in
  // between.
  HomeAt(const HomeAt&) = delete;
  HomeAt& operator=(const HomeAt&) = delete;

 private:
  // Empty when HOME was not set at construction.
  std::optional<std::string> old_;
};

// Four people are put into one database so that each meets a different path: an RSA key, a P-256
// key, a curve the library refuses, and a certificate without its key. The store is then read
// through list and find, and openssl checks the signatures against the certificates it made
// itself.
TEST(SystemStore, ListsFindsAndSignsFromARealDatabase) {
  FOLIUM_REQUIRE_TOOL("openssl");
  FOLIUM_REQUIRE_TOOL("certutil");
  FOLIUM_REQUIRE_TOOL("pk12util");
  folium_testing::TempDir home;
  const std::string db = "sql:" + (home / ".pki/nssdb").string();
  // certutil does not create the folder of a new database, so it has to exist before -N runs.
  std::filesystem::create_directories(home / ".pki/nssdb");
  // EXPECT is used because an ASSERT needs a function that returns void. The failure text reads
  // argv[0] and argv[1], so a command has at least two words.
  const auto run = [](const std::vector<std::string>& argv) {
    auto r = run_tool(argv);
    EXPECT_EQ(r.exit_code, 0) << argv[0] << " " << argv[1] << ": " << r.out << r.err;
    return r;
  };
  run({"certutil", "-N", "-d", db, "--empty-password"});
  const auto path = [&](const std::string& f) { return (home / f).string(); };
  const std::vector<std::pair<std::string, std::vector<std::string>>> people = {
      {"Alice", {"-newkey", "rsa:2048"}},
      {"Bob", {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256"}},
      {"Carol", {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-521"}},
      {"Dave", {"-newkey", "rsa:2048"}},
  };
  // openssl makes the key and a self-signed certificate in one call. With -nodes the key file has
  // no passphrase, so the export below can read it without a prompt.
  for (const auto& [name, key] : people) {
    std::vector<std::string> argv = {"openssl", "req",
                                     "-x509",   "-nodes",
                                     "-keyout", path(name + ".key"),
                                     "-out",    path(name + ".pem"),
                                     "-subj",   "/CN=" + name,
                                     "-days",   "30"};
    argv.insert(argv.end(), key.begin(), key.end());
    run(argv);
    if (name == "Dave") {
      // A certificate alone, as another person's would be.
      run({"certutil", "-A", "-d", db, "-n", name, "-t", ",,", "-i", path(name + ".pem")});
      // Skipping the import keeps Dave's private key out of the database.
      continue;
    }
    // pk12util takes a private key only inside a PKCS #12 bundle, so the pair is packed first, and
    // -name gives it the nickname it has in the store. In the import after it, -W is the bundle's
    // password and -K the database's, empty as it was created.
    run({"openssl", "pkcs12", "-export", "-in", path(name + ".pem"), "-inkey", path(name + ".key"),
         "-passout", "pass:pw", "-name", name, "-out", path(name + ".p12")});
    run({"pk12util", "-i", path(name + ".p12"), "-d", db, "-W", "pw", "-K", ""});
  }
  // Reads a person's certificate back from the PEM file, by value, so the result outlives the
  // loaded list. Neither the file nor the parse is checked, so the name must be one of those in
  // `people`.
  const auto cert = [&](const std::string& name) {
    return x509::load_certificates(
               folium_testing::bytes_of(folium_testing::read_file(path(name + ".pem"))))
        ->front();
  };

  // Declared after `home` and so destroyed before it: HOME is put back while the folder object
  // still exists.
  HomeAt at(home.path().string());
  auto listing = windows::list();
  ASSERT_TRUE(listing) << listing.error().message();
  std::vector<std::string> usable;
  // Usable identities are expected to have a name, which is dereferenced here unchecked. The names
  // are then sorted so that the comparison does not depend on the order of the listing.
  for (const auto& id : listing->ids) usable.push_back(*id.name);
  std::sort(usable.begin(), usable.end());
  EXPECT_EQ(usable, (std::vector<std::string>{"Alice", "Bob"}));
  ASSERT_EQ(listing->unusable.size(), 2u);
  for (const auto& u : listing->unusable) {
    SCOPED_TRACE(u.name);
    EXPECT_EQ(u.fingerprint.size(), 95u);
    // Both reasons are texts for the user; no_private_key is what lets a caller tell a bare
    // certificate from a key of an unsupported kind without reading them.
    if (u.name == "Dave") {
      EXPECT_EQ(u.reason, "it has no private key in the store");
      EXPECT_TRUE(u.no_private_key);
    } else {
      EXPECT_EQ(u.name, "Carol");
      EXPECT_EQ(u.reason,
                "its ECDSA P-521 key can't sign through Folium yet (RSA, P-256 and P-384 only)");
      EXPECT_FALSE(u.no_private_key);
    }
  }

  // Found by reference and by common name; a reference is 72 characters of lower-case hex.
  const auto alice = cert("Alice");
  // Computed from the certificate alone, so the reference for a PEM file must match what find
  // derives from the store's copy.
  const std::string ref = windows::reference(alice);
  // The prefix "windows:" takes 8 characters, which leaves 64 for the hex digits.
  EXPECT_EQ(ref.size(), 72u);
  EXPECT_EQ(ref.substr(0, 8), "windows:");
  auto by_ref = windows::find(ref);
  ASSERT_TRUE(by_ref) << by_ref.error().message();
  EXPECT_EQ(by_ref->certificate.der, alice.der);
  EXPECT_TRUE(by_ref->chain.empty());  // self-signed: the root is left out
  // The same prefix followed by a common name instead of hex digits.
  auto by_name = windows::find("windows:Bob");
  ASSERT_TRUE(by_name) << by_name.error().message();
  EXPECT_EQ(by_name->certificate.der, cert("Bob").der);
  std::string upper = ref;
  // The prefix is raised along with the digits, and find then matches nothing, so references are
  // case sensitive. The cast to unsigned char is needed because toupper is undefined for negative
  // values.
  for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(windows::find(upper).error().message(),
            "no Windows certificate store identity " + upper);
  // Dave's certificate is in the store, yet find answers as it would for an unknown reference,
  // since without a private key it is no identity.
  const std::string dave = windows::reference(cert("Dave"));
  EXPECT_EQ(windows::find(dave).error().message(), "no Windows certificate store identity " + dave);

  // Their signatures, checked by openssl.
  const std::string message = "a document's signed attributes\n";
  folium_testing::write_file(home / "message", message);
  // Pointers to the two found identities, an RSA key and a P-256 key, so both signature kinds go
  // through the same checks.
  for (auto* id : {&*by_ref, &*by_name}) {
    SCOPED_TRACE(*id->name);
    auto refused = id->key.sign(keys::DigestAlg::Sha1, folium_testing::bytes_of(message));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(), "not supported: SHA-1 for new signatures");
    for (const auto& [alg, flag] : {std::pair{keys::DigestAlg::Sha256, "-sha256"},
                                    std::pair{keys::DigestAlg::Sha512, "-sha512"}}) {
      // The key is given the message and not its digest: openssl hashes the message file itself
      // when it verifies, so the two agree only if sign hashes once with the same algorithm.
      auto signature = id->key.sign(alg, folium_testing::bytes_of(message));
      ASSERT_TRUE(signature) << signature.error().message();
      folium_testing::write_file(home / "sig", std::string(signature->begin(), signature->end()));
      // The public key comes from the PEM file that openssl wrote, found by the identity's name,
      // so the check does not lean on anything the store returned except that name.
      run({"openssl", "x509", "-in", path(*id->name + ".pem"), "-pubkey", "-noout", "-out",
           path("pub.pem")});
      run({"openssl", "dgst", flag, "-verify", path("pub.pem"), "-signature", path("sig"),
           path("message")});
    }
  }
}

// A database whose key is behind a password: the key lists as usable, and a signing asks
// once. The right password signs (pdfsig and openssl judge the signed file), a wrong one is
// the token's refusal, Cancel ends the signing with nothing signed, and without a way to ask
// the key cannot be opened.
TEST(SystemStore, AProtectedTokenAsksForItsPasswordOnce) {
  FOLIUM_REQUIRE_TOOL("openssl");
  FOLIUM_REQUIRE_TOOL("certutil");
  FOLIUM_REQUIRE_TOOL("pk12util");
  folium_testing::TempDir home;
  const auto cert = x509::load_certificates(folium_testing::bytes_of(
                        folium_testing::locked_nss_identity(home, "Locked Signer", "token-pw-1")))
                        ->front();
  // The reference is needed before any lookup and does not require the token to be opened.
  const std::string ref = windows::reference(cert);

  HomeAt at(home.path().string());
  auto listing = windows::list();
  ASSERT_TRUE(listing) << listing.error().message();
  // list was given no way to ask for a password, so a locked key has to be recognised as usable
  // without opening it.
  ASSERT_EQ(listing->ids.size(), 1u) << "a key behind a password is usable";
  EXPECT_TRUE(listing->unusable.empty());

  struct Case {
    const char* what;
    bool asks;                           // whether the key is given a way to ask
    std::optional<std::string> answer;   // none: the user cancels
    // None means that the signing must succeed.
    std::optional<folium_sign::SignError::Kind> refusal;
  };
  const Case cases[] = {
      {"the right password", true, "token-pw-1", std::nullopt},
      {"a wrong password", true, "not-it", folium_sign::SignError::Kind::WrongPassword},
      {"cancelled", true, std::nullopt, folium_sign::SignError::Kind::SigningCancelled},
      {"no way to ask", false, std::nullopt, folium_sign::SignError::Kind::WindowsKeyClosed},
  };
  const std::string blank = folium_testing::blank_pdf();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // One entry for each time the password is asked for.
    std::vector<std::string> tokens;
    // Left empty in the fourth case, which is how find is told that there is no one to ask.
    windows::TokenPassword ask;
    if (c.asks)
      ask = [&](const std::string& token) {
        tokens.push_back(token);
        return c.answer;
      };
    // find succeeds in all four cases, a wrong password and a missing callback included; the
    // refusal comes out of pdf::sign. The callback holds references to `tokens` and `c`, which
    // both outlive `id`.
    auto id = windows::find(ref, ask);
    ASSERT_TRUE(id) << id.error().message();
    // Opened anew for each case, so that every signing starts from the same unsigned bytes.
    auto doc = folium_cos::document::Document::open(
        folium_cos::bytes::make_buffer(folium_testing::bytes_of(blank)));
    ASSERT_TRUE(doc);
    folium_sign::pdf::SignOptions o;
    o.date = "";
    auto signed_bytes = folium_sign::pdf::sign(*doc, *id, o);
    // The wrong password also counts one, so a refusal must not lead to a second question within
    // the same signing.
    EXPECT_EQ(tokens.size(), c.asks ? 1u : 0u) << "asked once per signing";
    if (c.asks) {
      ASSERT_FALSE(tokens.empty());
      EXPECT_FALSE(tokens.front().empty()) << "the token is named";
    }
    if (c.refusal) {
      ASSERT_FALSE(signed_bytes);
      EXPECT_EQ(signed_bytes.error().kind(), *c.refusal) << signed_bytes.error().message();
      continue;
    }
    ASSERT_TRUE(signed_bytes) << signed_bytes.error().message();
    const std::string file(signed_bytes->begin(), signed_bytes->end());
    folium_testing::write_file(home / "signed.pdf", file);
    // pdfsig is optional here. With -nocert it leaves the certificate's trust aside, which a
    // self-made certificate could not pass, and judges the signature alone.
    if (folium_testing::have_tool("pdfsig")) {
      auto said = run_tool({"pdfsig", "-nocert", (home / "signed.pdf").string()});
      EXPECT_NE(said.out.find("Signature Validation: Signature is Valid."), std::string::npos)
          << said.out << said.err;
    }
  }
}

TEST(SystemStore, DescribedFailures) {
  folium_testing::TempDir empty;
  {
    // HOME names a folder without a database. That has to be an error and not an empty listing,
    // and the inner block puts HOME back before the table, which needs no store.
    HomeAt at(empty.path().string());
    auto listing = windows::list();
    ASSERT_FALSE(listing);
    EXPECT_EQ(listing.error().message(),
              "the Windows Current User Personal store couldn't be opened: its key provider isn't "
              "available to CNG (a legacy CryptoAPI-only provider, or its driver isn't installed) "
              "(Windows error 0x8009001E)");
  }
  using E = windows::StoreError;
  struct Case {
    E error;
    std::string text;
  };
  // A code with a known meaning gives its text followed by the number in parentheses. An unknown
  // one, such as 2, gives just the number, padded to eight hex digits: 0x00000002. The last two
  // rows are errors of another kind, and their text has no number at all.
  const Case cases[] = {
      {E::of(0x80090016),
       "the key is missing from its key store (deleted, or imported under another Windows account) "
       "(Windows error 0x80090016)"},
      {E::of(0x80090010), "access to the key was denied (Windows error 0x80090010)"},
      {E::of(0x8009002E), "the key needs a prompt to open (Windows error 0x8009002E)"},
      {E::of(0x80090029),
       "its key provider doesn't support the operation (Windows error 0x80090029)"},
      {E::of(0x80090030), "the smart card or token isn't available (Windows error 0x80090030)"},
      {E::of(0x80090036), "the request was cancelled (Windows error 0x80090036)"},
      {E::of(0x8009200B), "the certificate has no private key (Windows error 0x8009200B)"},
      {E::of(0x8010000C), "the smart card isn't available (Windows error 0x8010000C)"},
      {E::of(2), "Windows error 0x00000002"},
      {{E::Kind::InvalidHashLength, 0}, "Invalid hash length"},
      {{E::Kind::UnsupportedGroup, 0}, "Unsupported key algorithm group"},
  };
  for (const auto& k : cases) EXPECT_EQ(windows::describe(k.error), k.text);
}

}  // namespace
