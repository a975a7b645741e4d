// The probe answers as openssl does about certificates openssl makes and signatures openssl
// signs.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "folium/testing/tools.hpp"

namespace {

using folium_testing::run_tool;

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at < text.size()) {
    const auto end = text.find('\n', at);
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
  EXPECT_EQ("serial=" + out[0] + "\n", serial.out);
  EXPECT_EQ(out[1], "O=Probe, CN=Probe Signer");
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
  auto judged = run_tool({"openssl", "dgst", "-sha384", "-prverify", key, "-sigopt",
                          "rsa_padding_mode:pss", "-signature", sig, message});
  EXPECT_EQ(judged.exit_code, 0);
  auto wrong = run_tool({SIGN_PROBE_EXE, "verify", cert, message, sig, "pkcs1", "sha384"});
  EXPECT_EQ(wrong.out, "false\n");

  auto missing = run_tool({SIGN_PROBE_EXE, "cert", (dir / "none").string()});
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_NE(missing.err.find("cannot read"), std::string::npos);
  auto usage = run_tool({SIGN_PROBE_EXE, "verify", cert});
  EXPECT_EQ(usage.exit_code, 1);
}

}  // namespace
