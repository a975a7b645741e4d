#pragma once
// A user's NSS certificate database made with the NSS and OpenSSL tools, for the tests of
// signing with a key whose token is behind a password.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "folium/testing/tools.hpp"

namespace folium_testing {

// Makes `home`/.pki/nssdb with the token password `token_password` and imports one
// self-signed RSA identity for the common name `name`; returns its certificate as PEM
// text. Each tool's failure is a test failure. Callers skip first when openssl, certutil or
// pk12util is missing.
inline std::string locked_nss_identity(const TempDir& home, const std::string& name,
                                       const std::string& token_password) {
  const std::string db = "sql:" + (home / ".pki/nssdb").string();
  std::filesystem::create_directories(home / ".pki/nssdb");
  const auto path = [&](const std::string& f) { return (home / f).string(); };
  const auto run = [](const std::vector<std::string>& argv) {
    const auto r = run_tool(argv);
    EXPECT_EQ(r.exit_code, 0) << argv[0] << " " << argv[1] << ": " << r.out << r.err;
  };
  write_file(home / "db-password", token_password + "\n");
  run({"certutil", "-N", "-d", db, "-f", path("db-password")});
  run({"openssl", "req", "-x509", "-nodes", "-newkey", "rsa:2048", "-keyout", path("k.pem"), "-out",
       path("c.pem"), "-subj", "/CN=" + name, "-days", "30"});
  run({"openssl", "pkcs12", "-export", "-in", path("c.pem"), "-inkey", path("k.pem"), "-passout",
       "pass:pw", "-name", name, "-out", path("id.p12")});
  run({"pk12util", "-i", path("id.p12"), "-d", db, "-W", "pw", "-K", token_password});
  return read_file(path("c.pem"));
}

}  // namespace folium_testing
