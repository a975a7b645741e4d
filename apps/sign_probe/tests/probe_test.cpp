// The probe answers as openssl does about certificates openssl makes and signatures openssl
// signs.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "folium/testing/hex.hpp"
#include "folium/testing/tools.hpp"

namespace {

using folium_testing::run_tool;
using folium_testing::unhex;
using Bytes = std::vector<unsigned char>;

// Splits at each newline. A final newline closes the last line and adds no empty one, so "a\nb\n"
// gives {"a", "b"} and empty text gives no lines. An empty line in the middle is kept, which lets
// the tests rely on line numbers.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at < text.size()) {
    const auto end = text.find('\n', at);
    // Without a further newline `end` is npos; substr cuts the oversized count down to the rest of
    // the text.
    out.push_back(text.substr(at, end - at));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return out;
}

TEST(SignProbe, CertAndVerifyAnswerAsOpensslDoes) {
  FOLIUM_REQUIRE_TOOL("openssl");
  folium_testing::TempDir dir;
  const auto key = (dir / "k.pem").string();
  const auto cert = (dir / "c.pem").string();
  ASSERT_EQ(run_tool({"openssl", "req", "-x509", "-nodes", "-newkey", "rsa:2048", "-keyout", key,
                      "-out", cert, "-subj", "/O=Probe/CN=Probe Signer", "-days", "10", "-addext",
                      "basicConstraints=critical,CA:TRUE"})
                .exit_code,
            0);
  auto shown = run_tool({SIGN_PROBE_EXE, "cert", cert});
  ASSERT_EQ(shown.exit_code, 0) << shown.err;
  const auto out = lines(shown.out);
  ASSERT_EQ(out.size(), 6u) << shown.out;
  auto serial = run_tool({"openssl", "x509", "-in", cert, "-noout", "-serial"});
  // The probe writes every octet of the encoding; openssl leaves out the 00 that DER puts
  // before a serial whose first octet has its high bit set (a random serial does, now and
  // then).
  std::string octets = out[0];
  // The digits are compared as characters, where '8', '9' and the letters all sort at or above
  // '8'. So "00A1" becomes "A1", while "007F" stays whole.
  if (octets.size() > 2 && octets.starts_with("00") && octets[2] >= '8') octets.erase(0, 2);
  EXPECT_EQ("serial=" + octets + "\n", serial.out) << out[0];
  EXPECT_EQ(out[1], "O=Probe, CN=Probe Signer");
  // The certificate is self-signed, so its subject and issuer are the same name.
  EXPECT_EQ(out[2], out[1]);
  EXPECT_EQ(out[3], "RSA 2048-bit");
  EXPECT_NE(out[4].find(" UTC - "), std::string::npos);
  EXPECT_EQ(out[5], "true");

  const auto message = (dir / "m").string();
  const auto sig = (dir / "s").string();
  folium_testing::write_file(message, "probe message");
  ASSERT_EQ(run_tool({"openssl", "dgst", "-sha384", "-sign", key, "-sigopt",
                      "rsa_padding_mode:pss", "-out", sig, message})
                .exit_code,
            0);
  auto good = run_tool({SIGN_PROBE_EXE, "verify", cert, message, sig, "pss", "sha384"});
  EXPECT_EQ(good.exit_code, 0) << good.err;
  EXPECT_EQ(good.out, "true\n");
  // openssl checks the same signature with the same padding, taking the private key file so that
  // no public key has to be extracted first.
  auto judged = run_tool({"openssl", "dgst", "-sha384", "-prverify", key, "-sigopt",
                          "rsa_padding_mode:pss", "-signature", sig, message});
  EXPECT_EQ(judged.exit_code, 0);
  // The signature is good but made with PSS, so reading it as PKCS #1 must give "false". That is
  // an answer on standard output, unlike the failures below, which exit with 1.
  auto wrong = run_tool({SIGN_PROBE_EXE, "verify", cert, message, sig, "pkcs1", "sha384"});
  EXPECT_EQ(wrong.out, "false\n");

  auto missing = run_tool({SIGN_PROBE_EXE, "cert", (dir / "none").string()});
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_NE(missing.err.find("cannot read"), std::string::npos);
  auto usage = run_tool({SIGN_PROBE_EXE, "verify", cert});
  EXPECT_EQ(usage.exit_code, 1);
}

// The parts build on each other: p256.p12 from the first loop is opened again with a wrong
// password, then imported into the NSS database and used to judge the store's signature.
TEST(SignProbe, NewIdsOpenAndTheStoreSigns) {
  FOLIUM_REQUIRE_TOOL("openssl");
  folium_testing::TempDir dir;
  const auto path = [&](const std::string& f) { return (dir / f).string(); };

  // New identities, read back by openssl and by the probe.
  struct Kind {
    std::string kind;
    std::string key;
  };
  for (const Kind& k : {Kind{"p256", "ECDSA P-256"}, Kind{"rsa2048", "RSA 2048-bit"}}) {
    SCOPED_TRACE(k.kind);
    const std::string file = path(k.kind + ".p12");
    // The name is given with blanks around it; the listing below expects "Ana Example", so they
    // must be trimmed on the way in.
    auto made = run_tool({SIGN_PROBE_EXE, "newid", file, "secret1", "  Ana Example ", k.kind});
    ASSERT_EQ(made.exit_code, 0) << made.err;
    EXPECT_EQ(run_tool({"openssl", "pkcs12", "-in", file, "-nodes", "-passin", "pass:secret1",
                        "-out", path("out.pem")})
                  .exit_code,
              0);
    auto opened = run_tool({SIGN_PROBE_EXE, "p12", file, "secret1"});
    ASSERT_EQ(opened.exit_code, 0) << opened.err;
    EXPECT_EQ(lines(opened.out),
              (std::vector<std::string>{"Ana Example", k.key, "0", "Ana Example"}));
  }
  auto wrong = run_tool({SIGN_PROBE_EXE, "p12", path("p256.p12"), "secret2"});
  EXPECT_EQ(wrong.exit_code, 1);
  EXPECT_EQ(wrong.err, "the password is incorrect\n");
  auto unknown = run_tool({SIGN_PROBE_EXE, "newid", path("x.p12"), "secret1", "X", "rsa1024"});
  EXPECT_EQ(unknown.exit_code, 1);

  // Without a database the store says so.
  const std::vector<std::string> no_db = {"HOME=" + path("nobody")};
  // HOME names a directory that the test doesn't create, so there is no database to find and the
  // user's own is left out of it.
  auto missing = run_tool({SIGN_PROBE_EXE, "store"}, {}, no_db);
  EXPECT_EQ(missing.exit_code, 1);
  // rfind with position 0 matches only at the start, so this checks the prefix and leaves the
  // reason after the colon open.
  EXPECT_EQ(missing.err.rfind("the Windows Current User Personal store couldn't be opened: ", 0),
            0u)
      << missing.err;

  // The skip comes this late so that everything above still runs on a machine with openssl alone.
  if (!folium_testing::have_tool("certutil") || !folium_testing::have_tool("pk12util"))
    GTEST_SKIP() << "certutil and pk12util are not installed";
  // Our file imported into a private NSS database, then signing through the store.
  const std::string db = "sql:" + path("home/.pki/nssdb");
  // The database sits at .pki/nssdb under the directory later passed as HOME, which is how the
  // probe is led to it.
  std::filesystem::create_directories(dir / "home/.pki/nssdb");
  ASSERT_EQ(run_tool({"certutil", "-N", "-d", db, "--empty-password"}).exit_code, 0);
  // -W is the password of the .p12 file and -K that of the database, empty as it was created.
  auto imported =
      run_tool({"pk12util", "-i", path("p256.p12"), "-d", db, "-W", "secret1", "-K", ""});
  ASSERT_EQ(imported.exit_code, 0) << imported.out << imported.err;
  const std::vector<std::string> home = {"HOME=" + path("home")};
  auto listed = run_tool({SIGN_PROBE_EXE, "store"}, {}, home);
  ASSERT_EQ(listed.exit_code, 0) << listed.err;
  const auto entries = lines(listed.out);
  ASSERT_EQ(entries.size(), 1u) << listed.out;
  // An entry is a 72-character reference, a blank and the name. Eight of the 72 are the prefix
  // "windows:", which leaves 64 for the rest.
  EXPECT_EQ(entries[0].substr(72), " Ana Example");
  const std::string reference = entries[0].substr(0, 72);
  EXPECT_EQ(reference.substr(0, 8), "windows:");

  folium_testing::write_file(path("doc"), "a document to sign");
  auto signed_hex = run_tool({SIGN_PROBE_EXE, "store-sign", reference, path("doc")}, {}, home);
  ASSERT_EQ(signed_hex.exit_code, 0) << signed_hex.err;
  // The probe prints the signature in hex, but openssl reads raw octets from its signature file.
  // at(0) throws on empty output instead of reading past the end.
  const Bytes signature = unhex(lines(signed_hex.out).at(0));
  folium_testing::write_file(path("sig"), std::string(signature.begin(), signature.end()));
  // The public key is taken from the .p12 file, not from the database, so the check proves that
  // the store signed with the imported identity's key.
  ASSERT_EQ(run_tool({"openssl", "pkcs12", "-in", path("p256.p12"), "-nokeys", "-passin",
                      "pass:secret1", "-out", path("cert.pem")})
                .exit_code,
            0);
  ASSERT_EQ(run_tool({"openssl", "x509", "-in", path("cert.pem"), "-pubkey", "-noout", "-out",
                      path("pub.pem")})
                .exit_code,
            0);
  auto verified = run_tool({"openssl", "dgst", "-sha256", "-verify", path("pub.pem"), "-signature",
                            path("sig"), path("doc")});
  EXPECT_EQ(verified.exit_code, 0) << verified.out << verified.err;
}

}  // namespace
