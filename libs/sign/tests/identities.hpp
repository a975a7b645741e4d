#pragma once
// Signing identities for the tests: keys made here or by openssl, each with a self-signed
// certificate for signing documents.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "folium/sign/der.hpp"
#include "folium/sign/keys.hpp"
#include "folium/sign/pkcs12.hpp"
#include "folium/sign/x509.hpp"
#include "folium/testing/hex.hpp"
#include "folium/testing/tools.hpp"

namespace signing_tests {

namespace der = folium_sign::der;
namespace keys = folium_sign::keys;
namespace x509 = folium_sign::x509;
using keys::Bytes;

inline Bytes bytes_of(std::string_view s) { return Bytes(s.begin(), s.end()); }

inline std::string text_of(const Bytes& b) { return std::string(b.begin(), b.end()); }

using folium_testing::hex;

enum class KeyKind : std::uint8_t { Rsa, P256, P384 };

// A key of `kind`; P-384 keys come from openssl, which the caller must have checked for.
inline std::optional<keys::PrivateKey> make_key(KeyKind kind) {
  if (kind == KeyKind::Rsa) {
    auto k = keys::PrivateKey::generate_rsa(2048);
    return k ? std::optional(*k) : std::nullopt;
  }
  if (kind == KeyKind::P256) {
    auto k = keys::PrivateKey::generate_p256();
    return k ? std::optional(*k) : std::nullopt;
  }
  auto pem = folium_testing::run_tool(
      {"openssl", "genpkey", "-algorithm", "EC", "-pkeyopt", "ec_paramgen_curve:P-384"});
  auto der_key = folium_testing::run_tool({"openssl", "pkcs8", "-topk8", "-nocrypt", "-outform", "DER"},
                                          pem.out);
  if (der_key.exit_code != 0) return std::nullopt;
  auto k = keys::PrivateKey::from_pkcs8(bytes_of(der_key.out));
  return k ? std::optional(*k) : std::nullopt;
}

// An identity named `name` with a self-signed certificate of serial `serial`.
inline std::optional<folium_sign::pkcs12::DigitalId> make_id(KeyKind kind,
                                                            std::string_view name = "Test Signer",
                                                            Bytes serial = {0x01, 0x23}) {
  auto key = make_key(kind);
  if (!key) return std::nullopt;
  auto cert = x509::Certificate::self_signed(x509::Name::build(name, "", "Example", "", "BR"), *key,
                                             der::Time::from_unix(1700000000), 5, serial);
  if (!cert) return std::nullopt;
  return folium_sign::pkcs12::DigitalId{*key, *cert, {}, std::string(name)};
}

// The certificate as PEM in `path`, for openssl.
inline void write_pem(const std::filesystem::path& path, const x509::Certificate& c) {
  folium_testing::write_file(path, x509::to_pem(c));
}

}  // namespace signing_tests

namespace signing_tests {

// What a signed file's last signature dictionary says of its byte ranges and Contents.
struct SignedFile {
  std::vector<std::uint64_t> range;  // the four ByteRange numbers
  std::string contents_hex;          // between "<" and ">"
  Bytes signed_bytes;                // the two ranges joined
  Bytes cms;                         // Contents without its trailing zero bytes' effect

  static std::optional<SignedFile> read(const std::string& file) {
    const auto at = file.rfind("/ByteRange [");
    if (at == std::string::npos) return std::nullopt;
    SignedFile out;
    std::size_t pos = at + 12;
    for (int i = 0; i < 4; ++i) {
      while (pos < file.size() && file[pos] == ' ') ++pos;
      std::size_t used = 0;
      out.range.push_back(std::stoull(file.substr(pos, 20), &used));
      pos += used;
    }
    const std::uint64_t start = out.range[1];
    const std::uint64_t end = out.range[2];
    if (end > file.size() || file[start] != '<' || file[end - 1] != '>') return std::nullopt;
    out.contents_hex = file.substr(start + 1, end - start - 2);
    out.signed_bytes = bytes_of(file.substr(0, start) + file.substr(end));
    for (std::size_t i = 0; i + 1 < out.contents_hex.size(); i += 2)
      out.cms.push_back(
          static_cast<std::uint8_t>(std::stoi(out.contents_hex.substr(i, 2), nullptr, 16)));
    return out;
  }
};

}  // namespace signing_tests
