// quire_sign_probe: what the signing library reads of a certificate and what it says of a
// signature, for developers comparing it with openssl.
//
//   quire_sign_probe cert FILE
//   quire_sign_probe verify CERT MESSAGE SIGNATURE SCHEME DIGEST
//
// SCHEME is pkcs1, pss (any salt length, MGF1 with DIGEST), ecdsa or ed25519; DIGEST a digest
// name such as sha256 or SHA-512/256 (ignored by ed25519, which signs the message).

#include <cctype>
#include <expected>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "folium/sign/keys.hpp"
#include "folium/sign/x509.hpp"

namespace {

namespace keys = folium_sign::keys;
namespace x509 = folium_sign::x509;

int fail(const std::string& message) {
  std::cerr << message << "\n";
  return 1;
}

std::optional<std::vector<std::uint8_t>> read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// A digest name folded for comparison: lower case, without "-" and "/".
std::string folded(std::string_view name) {
  std::string out;
  for (char c : name)
    if (c != '-' && c != '/') out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::optional<keys::DigestAlg> digest_named(std::string_view name) {
  for (auto alg : keys::kDigests)
    if (folded(keys::name(alg)) == folded(name)) return alg;
  return std::nullopt;
}

std::expected<x509::Certificate, std::string> certificate(const std::string& path) {
  auto bytes = read_bytes(path);
  if (!bytes) return std::unexpected("cannot read " + path);
  auto certs = x509::load_certificates(*bytes);
  if (!certs) return std::unexpected(certs.error().message());
  return certs->front();
}

int cert(const std::string& path) {
  auto c = certificate(path);
  if (!c) return fail(c.error());
  std::cout << c->serial_hex() << "\n"
            << c->subject.display() << "\n"
            << c->issuer.display() << "\n"
            << c->public_key.describe() << "\n"
            << c->not_before.display() << " - " << c->not_after.display() << "\n"
            << (c->extensions.ca ? "true" : "false") << "\n";
  return 0;
}

int verify(const std::vector<std::string>& args) {
  auto c = certificate(args[0]);
  if (!c) return fail(c.error());
  auto message = read_bytes(args[1]);
  if (!message) return fail("cannot read " + args[1]);
  auto signature = read_bytes(args[2]);
  if (!signature) return fail("cannot read " + args[2]);
  const std::string& scheme_name = args[3];
  auto alg = digest_named(args[4]);
  if (!alg) return fail("unknown digest " + args[4]);
  keys::Notes notes;
  keys::Verdict verdict;
  if (scheme_name == "ed25519") {
    verdict = c->public_key.verify_message(keys::Scheme::ed25519(), *message, *signature);
  } else {
    keys::Scheme scheme;
    if (scheme_name == "pkcs1") {
      scheme = keys::Scheme::rsa_pkcs1();
    } else if (scheme_name == "pss") {
      scheme = keys::Scheme::rsa_pss(std::nullopt, *alg);
    } else if (scheme_name == "ecdsa") {
      scheme = keys::Scheme::ecdsa();
    } else {
      return fail("unknown scheme " + scheme_name + " (pkcs1, pss, ecdsa or ed25519)");
    }
    auto digest = keys::digest(*alg, {*message});
    if (!digest) return fail(digest.error().message());
    verdict = c->public_key.verify_noting(scheme, *alg, *digest, *signature, notes);
  }
  if (!verdict) return fail(verdict.error().message());
  std::cout << (*verdict ? "true" : "false") << "\n";
  for (const auto note : notes) std::cout << note << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 2 && args[0] == "cert") return cert(args[1]);
  if (args.size() == 6 && args[0] == "verify")
    return verify(std::vector<std::string>(args.begin() + 1, args.end()));
  return fail(
      "usage: quire_sign_probe cert FILE\n"
      "       quire_sign_probe verify CERT MESSAGE SIGNATURE SCHEME DIGEST");
}
