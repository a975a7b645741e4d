#pragma once
// A time-stamping authority made of openssl for the tests: its own certificate and key, and
// `openssl ts -reply` answering each request.

#include <filesystem>
#include <string>

#include "folium/sign/pdf.hpp"
#include "identities.hpp"

namespace signing_tests {

class OpensslTsa {
 public:
  // `digests`: the digests the authority accepts; a request for another is rejected (status 2).
  explicit OpensslTsa(std::string digests = "sha1, sha256, sha384") {
    const auto d = dir_.path().string();
    auto made = folium_testing::run_tool(
        {"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", d + "/tsa.key",
         "-out", d + "/tsa.crt", "-subj", "/CN=Test TSA", "-days", "10", "-addext",
         "extendedKeyUsage=critical,timeStamping"});
    folium_testing::write_file(dir_ / "serial", "01\n");
    folium_testing::write_file(
        dir_ / "tsa.cnf",
        "[ tsa ]\ndefault_tsa = tsa_config1\n[ tsa_config1 ]\ndir = " + d +
            "\nserial = $dir/serial\nsigner_cert = $dir/tsa.crt\ncerts = $dir/tsa.crt\n"
            "signer_key = $dir/tsa.key\nsigner_digest = sha256\ndefault_policy = 1.2.3.4.1\n"
            "digests = " + digests +
            "\naccuracy = secs:1\nordering = yes\ntsa_name = no\ness_cert_id_chain = no\n"
            "ess_cert_id_alg = sha256\n");
    ok_ = made.exit_code == 0;
  }
  bool ok() const { return ok_; }
  std::filesystem::path certificate() const { return dir_ / "tsa.crt"; }
  std::filesystem::path config() const { return dir_ / "tsa.cnf"; }

  // The response to `query`, or the token alone.
  Bytes reply(der::Bytes query, bool token_only = false) const {
    folium_testing::write_file(dir_ / "q.tsq", std::string(query.begin(), query.end()));
    std::vector<std::string> argv = {"openssl", "ts", "-reply", "-config", config().string(),
                                     "-queryfile", (dir_ / "q.tsq").string(), "-out",
                                     (dir_ / "r.tsr").string()};
    if (token_only) argv.push_back("-token_out");
    auto r = folium_testing::run_tool(argv);
    if (r.exit_code != 0) return {};
    return bytes_of(folium_testing::read_file(dir_ / "r.tsr"));
  }

 private:
  folium_testing::TempDir dir_;
  bool ok_ = false;
};

// A transport that hands every request to the authority, without a network.
class TsaTransport : public folium_sign::pdf::TimestampTransport {
 public:
  explicit TsaTransport(const OpensslTsa& tsa) : tsa_(tsa) {}
  std::expected<std::vector<std::uint8_t>, folium_sign::SignError> send(
      std::span<const std::uint8_t> request) const override {
    ++calls;
    return tsa_.reply(request);
  }
  mutable int calls = 0;

 private:
  const OpensslTsa& tsa_;
};

}  // namespace signing_tests
