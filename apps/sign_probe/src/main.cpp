// quire_sign_probe: what the signing library reads of a certificate and what it says of a
// signature, for developers comparing it with openssl.
//
//   quire_sign_probe cert FILE
//   quire_sign_probe verify CERT MESSAGE SIGNATURE SCHEME DIGEST
//   quire_sign_probe p12 FILE PASSWORD
//   quire_sign_probe newid OUT PASSWORD NAME rsa2048|rsa3072|rsa4096|p256
//   quire_sign_probe store
//   quire_sign_probe store-sign REFERENCE FILE
//   quire_sign_probe sign IN OUT P12 PASSWORD [--page N --rect X1,Y1,X2,Y2] [--field NAME]
//                    [--certify LEVEL] [--reason TEXT] [--location TEXT] [--tsa URL]
//                    [--password PW]
//   quire_sign_probe save IN OUT
//   quire_sign_probe list FILE [--trust CERT]...
//
// `sign` opens IN as the program does and signs it through the session (with --tsa through
// the signing library and the HTTP time-stamp transport), on page N (from 1) in the given
// rectangle or invisibly, opening a protected IN with the document password PW; `save` changes the document's title and saves it incrementally,
// the work a signing is measured against; `list` opens FILE as the program does, trusts the
// given certificates and prints each signature field's name, a tab and its verdict ("valid",
// "unknown", "invalid" or "unsigned"), then each detail on its own line after two spaces.
//
// SCHEME is pkcs1, pss (any salt length, MGF1 with DIGEST), ecdsa or ed25519; DIGEST a digest
// name such as sha256 or SHA-512/256 (ignored by ed25519, which signs the message).

#include <algorithm>
#include <cctype>
#include <chrono>
#include <expected>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <filesystem>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "folium/cos/utf8.hpp"
#include "folium/engine/edit.hpp"
#include "folium/engine/session.hpp"
#include "folium/engine/signing.hpp"
#include "folium/sign/pdf.hpp"
#include "folium/sign/key_kinds.hpp"
#include "folium/sign/keys.hpp"
#include "folium/sign/pkcs12.hpp"
#include "folium/sign/windows.hpp"
#include "folium/sign/x509.hpp"
#include "folium/probe/probe.hpp"
#include "folium/probe/session.hpp"

namespace {

namespace keys = folium_sign::keys;
namespace x509 = folium_sign::x509;

using folium_probe::fail;
using folium_probe::read_bytes;
using folium_probe::write_out;

// A digest name folded for comparison: lower case, without "-" and "/".
std::string folded(std::string_view name) {
  std::string out;
  // "SHA-512/256" and "sha512256" both fold to "sha512256". The cast to unsigned char is needed
  // because tolower is undefined for negative char values.
  for (char c : name)
    if (c != '-' && c != '/') out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Folds both sides, so "sha256", "SHA-256" and "Sha/256" name the same digest. The first match in
// kDigests wins; an unknown name gives nothing, and the caller words the message.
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
  // Only the first certificate of the file is used, whatever follows it; front() relies on a
  // successful load giving at least one.
  return certs->front();
}

// Prints six lines in a fixed order: serial, subject, issuer, public key, validity, and whether it
// is a CA. A comparison by line depends on that order.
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

// Takes the five words after the command's name in usage order; the command table lets in exactly
// five, so they are indexed unchecked. The exit status tells only whether the check could be made:
// a signature that does not match prints "false" and still exits with 0.
int verify(const std::vector<std::string>& args) {
  auto c = certificate(args[0]);
  if (!c) return fail(c.error());
  auto message = read_bytes(args[1]);
  if (!message) return fail("cannot read " + args[1]);
  auto signature = read_bytes(args[2]);
  if (!signature) return fail("cannot read " + args[2]);
  const std::string& scheme_name = args[3];
  // Looked up before the scheme is considered, so an ed25519 call must also give a known digest
  // name, though its value is then not used.
  auto alg = digest_named(args[4]);
  if (!alg) return fail("unknown digest " + args[4]);
  keys::Notes notes;
  // Two answers in one: an error means that the check could not be carried out, while the bool
  // inside says whether the signature matches.
  keys::Verdict verdict;
  if (scheme_name == "ed25519") {
    // Ed25519 works on the message itself, so nothing is hashed here and notes stays empty.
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
    // The other schemes verify a digest, so the message is hashed once here, and the same
    // algorithm is named again to the verification.
    auto digest = keys::digest(*alg, {*message});
    if (!digest) return fail(digest.error().message());
    verdict = c->public_key.verify_noting(scheme, *alg, *digest, *signature, notes);
  }
  if (!verdict) return fail(verdict.error().message());
  std::cout << (*verdict ? "true" : "false") << "\n";
  // Notes come after the answer, one to a line, so the first line of output is the verdict with or
  // without them.
  for (const auto note : notes) std::cout << note << "\n";
  return 0;
}

// Two lower-case digits per byte, high half first: 0x3f gives '3' from 0x3f >> 4 and 'f' from 0x3f
// & 15. Empty input gives an empty string.
std::string hex(const std::vector<std::uint8_t>& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (auto b : bytes) {
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

int p12(const std::string& path, const std::string& password) {
  auto bytes = read_bytes(path);
  if (!bytes) return fail("cannot read " + path);
  auto id = folium_sign::pkcs12::open(*bytes, password);
  if (!id) return fail(id.error().message());
  // Four lines: subject, public key, number of certificates in the chain, and the ID's name. An ID
  // without a name still prints its line, left empty, so the count of lines holds.
  std::cout << id->certificate.subject.display_name() << "\n"
            << id->key.public_key.describe() << "\n"
            << id->chain.size() << "\n"
            << id->name.value_or("") << "\n";
  return 0;
}

// A new self-signed digital ID, made as the digital-ID dialog makes one.
int newid(const std::vector<std::string>& args) {
  const std::string& out = args[0];
  const std::string& password = args[1];
  const std::string& name = args[2];
  const std::string& kind = args[3];
  auto key = keys::generate_key(kind);
  if (!key) return fail(key.error().message());
  const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
  const auto subject = x509::Name::build(name, "", "", "", "");
  std::vector<std::uint8_t> seconds(8);
  // Stores the time big-endian: i = 0 puts the lowest byte in seconds[7], i = 7 the highest in
  // seconds[0]. A time of 0x65000001 becomes 00 00 00 00 65 00 00 01.
  for (int i = 0; i < 8; ++i)
    seconds[7 - i] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(now) >> (8 * i));
  const std::vector<std::uint8_t> name_bytes(name.begin(), name.end());
  auto serial = keys::digest(keys::DigestAlg::Sha256, {name_bytes, seconds});
  if (!serial) return fail(serial.error().message());
  // The serial is the first 8 bytes of the SHA-256 taken over name and time. The same name gets
  // another serial in a later second, but two runs with one name within the same second get the
  // same one.
  serial->resize(8);
  auto cert = x509::Certificate::self_signed(subject, *key, folium_sign::der::Time::from_unix(now),
                                             5, *serial);
  if (!cert) return fail(cert.error().message());
  // The ID's own name is trimmed of white space, while the subject and the serial above were given
  // the name as typed.
  folium_sign::pkcs12::DigitalId id{
      *key, *cert, {}, std::string(folium_cos::utf8::trim_white_space(name))};
  auto bytes = folium_sign::pkcs12::write(id, password);
  if (!bytes) return fail(bytes.error().message());
  return write_out(out, *bytes);
}

// A usable ID's line begins with the reference that store-sign takes, an unusable one's with the
// word "unusable" and ends with the reason. Unusable entries are not a failure, and an empty
// listing prints nothing; both exit with 0.
int store() {
  auto listing = folium_sign::windows::list();
  if (!listing) return fail(listing.error().message());
  for (const auto& id : listing->ids)
    std::cout << folium_sign::windows::reference(id.certificate) << " " << id.name.value_or("")
              << "\n";
  for (const auto& u : listing->unusable)
    std::cout << "unusable " << u.name << ": " << u.reason << "\n";
  return 0;
}

// Signs the file at `path` with the ID that `reference` names, as printed by store. The signature
// goes out as hex text, whereas verify reads its SIGNATURE file as raw bytes, so it has to be
// turned back into binary before verify can take it.
int store_sign(const std::string& reference, const std::string& path) {
  auto bytes = read_bytes(path);
  if (!bytes) return fail("cannot read " + path);
  auto id = folium_sign::windows::find(reference);
  if (!id) return fail(id.error().message());
  auto signature = id->key.sign(keys::DigestAlg::Sha256, *bytes);
  if (!signature) return fail(signature.error().message());
  std::cout << hex(*signature) << "\n";
  return 0;
}

// Reads exactly four comma-separated numbers, or gives nothing. The order of the corners is not
// looked at here.
std::optional<std::array<double, 4>> rect_of(const std::string& text) {
  std::array<double, 4> out{};
  std::size_t at = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    const auto comma = text.find(',', at);
    // A comma must be missing at the fourth part and only there. "1,2,3" stops at i = 2, where
    // none is found; "1,2,3,4,5" stops at i = 3, where one still is.
    if ((comma == std::string::npos) != (i == 3)) return std::nullopt;
    try {
      std::size_t used = 0;
      // With no comma left the length is npos, which makes substr take the rest of the text.
      const std::string part = text.substr(at, comma == std::string::npos ? comma : comma - at);
      out[i] = std::stod(part, &used);
      // stod stops at the first character it can't use: for "10pt" it uses 2 of 4, and the part is
      // refused rather than read as 10.
      if (used != part.size()) return std::nullopt;
    } catch (...) {
      // stod throws on a part with no number, such as the empty one in "1,,3,4", and on a value
      // out of range; both count as a malformed rectangle.
      return std::nullopt;
    }
    // After the fourth part npos + 1 wraps to 0, but the loop ends before `at` is read again.
    at = comma + 1;
  }
  return out;
}

std::optional<unsigned long> number_of(const std::string& text) {
  // Nine digits at most keep the value at or below 999999999, which fits a 32-bit unsigned long,
  // so stoul can't throw. Allowing only digits matters too: stoul would accept "-1" and wrap it to
  // a huge number.
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  return std::stoul(text);
}

// All options are checked before any file is read, and the digital ID is opened before the
// document, so a mistyped option or wrong ID password ends the run early. Signing then goes one of
// two ways, depending on --tsa; OUT is written only after signing succeeded.
int sign(const std::vector<std::string>& args) {
  if (args.size() < 4) return fail("usage: quire_sign_probe sign IN OUT P12 PASSWORD [options]");
  folium_sign::pdf::SignOptions options;
  std::optional<std::string> tsa;
  std::optional<std::string> password;
  // Each option takes one value, so the loop steps by pairs from the fifth word. An option given
  // twice keeps its last value, and a last option without a value is reported by name.
  for (std::size_t i = 4; i < args.size(); i += 2) {
    if (i + 1 >= args.size()) return fail(args[i] + " needs a value");
    const std::string& key = args[i];
    const std::string& value = args[i + 1];
    if (key == "--page") {
      const auto n = number_of(value);
      if (!n || *n == 0) return fail("--page takes a page number from 1");
      // The command line counts pages from 1, the signing options from 0: --page 3 is stored as 2.
      // Zero was refused above, since it would wrap. Whether the document has that page is not
      // checked here.
      options.page = *n - 1;
    } else if (key == "--rect") {
      options.rect = rect_of(value);
      if (!options.rect) return fail("--rect takes X1,Y1,X2,Y2");
    } else if (key == "--field") {
      options.field = value;
    } else if (key == "--certify") {
      const auto n = number_of(value);
      // The limit is that of the uint8_t the level is narrowed to; without it 256 would quietly
      // become 0.
      if (!n || *n > 255) return fail("--certify takes a level from 0 to 255");
      options.certify = true;
      options.certify_level = static_cast<std::uint8_t>(*n);
    } else if (key == "--reason") {
      options.reason = value;
    } else if (key == "--location") {
      options.location = value;
    } else if (key == "--tsa") {
      tsa = value;
    } else if (key == "--password") {
      // Opens the document IN; the fourth word, args[3], opens the P12 file. The two are never
      // mixed.
      password = value;
    } else {
      return fail("unknown option " + key);
    }
  }
  auto p12_bytes = read_bytes(args[2]);
  if (!p12_bytes) return fail("cannot read " + args[2]);
  auto id = folium_sign::pkcs12::open(*p12_bytes, args[3]);
  if (!id) return fail(id.error().message());
  auto opened = folium_probe::open_in_session(args[0], std::move(password));
  if (!opened) return fail(opened.error());
  // A reference into the object that `opened` owns, so `opened` has to stay alive for as long as
  // the session or anything reached through it is used.
  auto& session = (*opened)->session;
  const folium_engine::DocId doc = (*opened)->id;
  // Without a time-stamp server the signing runs on a snapshot of the document through the engine.
  if (!tsa) {
    auto snapshot = session.snapshot(doc);
    if (!snapshot) return fail(snapshot.error().message());
    auto signed_bytes = folium_engine::sign(*snapshot, *id, options, session.faults.sign_inner);
    if (!signed_bytes) return fail(signed_bytes.error().message());
    return write_out(args[1], (*signed_bytes)->span());
  }
  const auto* document = session.get(doc);
  // The way with a time stamp reads the editor's store directly, so a document without an editor
  // is refused here instead of being dereferenced.
  if (!document || !document->editor) return fail("the document can't be edited");
  // Set here because this way calls the signing library without the engine in between; the branch
  // above hands the options over without setting a date.
  options.date = session.signing_date();
  const folium_sign::pdf::HttpTimestampTransport transport(*tsa);
  // The transport is passed by address and lives on this stack frame, so it must be declared
  // before the call and outlast it.
  auto signed_bytes =
      folium_sign::pdf::sign_inner(document->editor->store, *id, options, &transport);
  if (!signed_bytes) return fail(signed_bytes.error().message());
  return write_out(args[1], *signed_bytes);
}

int save(const std::string& in, const std::string& out) {
  auto opened = folium_probe::open_in_session(in);
  if (!opened) return fail(opened.error());
  auto& session = (*opened)->session;
  // The edit has to come before save_bytes, so that the save has a change to write. The title is a
  // fixed text, which keeps the work alike from run to run.
  if (auto r = session.apply((*opened)->id,
                             folium_engine::Edit::SetInfo{"Title", "Saved by the probe"});
      !r)
    return fail(r.error().message());
  auto saved = session.save_bytes((*opened)->id);
  if (!saved) return fail(saved.error().message());
  return write_out(out, (*saved)->span());
}

int list(const std::vector<std::string>& args) {
  std::vector<x509::Certificate> trusted;
  // The words after FILE must be pairs of --trust and a path. Certificates are loaded before FILE
  // is opened, so a bad one ends the run with nothing listed.
  for (std::size_t i = 1; i < args.size(); i += 2) {
    if (args[i] != "--trust" || i + 1 >= args.size()) return fail("usage: list FILE [--trust CERT]...");
    auto c = certificate(args[i + 1]);
    if (!c) return fail(c.error());
    trusted.push_back(std::move(*c));
  }
  auto opened = folium_probe::open_in_session(args[0]);
  if (!opened) return fail(opened.error());
  auto& session = (*opened)->session;
  // Done before the signature list is fetched, so that the verdicts printed can take the given
  // certificates into account.
  session.set_trusted_certificates(std::move(trusted));
  const auto* document = session.get((*opened)->id);
  // A missing list is a failure, but an empty one is not: it prints nothing and exits with 0.
  if (!document || !document->signatures) return fail("the document has no signature list");
  // Indexed by the record's verdict number, so the order of the words must follow that numbering.
  static constexpr const char* kVerdicts[] = {"valid", "unknown", "invalid"};
  for (const auto& record : *document->signatures) {
    // The verdict counts only for a signed field; others print "unsigned". The clamp to 2 keeps
    // the index inside the table, so a verdict of 3 or more prints as "invalid".
    std::cout << record.field_name << "\t"
              << (record.is_signed ? kVerdicts[std::min<std::uint8_t>(record.verdict, 2)]
                                   : "unsigned")
              << "\n";
    for (const auto& detail : record.details)
      std::cout << "  " << detail.said(folium_sign::pdf::in_english) << "\n";
  }
  return 0;
}

}  // namespace

// What the probe says when no command fits.
constexpr std::string_view kUsage =
    "usage: quire_sign_probe cert FILE\n"
    "       quire_sign_probe verify CERT MESSAGE SIGNATURE SCHEME DIGEST\n"
    "       quire_sign_probe p12 FILE PASSWORD\n"
    "       quire_sign_probe newid OUT PASSWORD NAME rsa2048|rsa3072|rsa4096|p256\n"
    "       quire_sign_probe store\n"
    "       quire_sign_probe store-sign REFERENCE FILE\n"
    "       quire_sign_probe sign IN OUT P12 PASSWORD [--page N --rect X1,Y1,X2,Y2] [--field "
    "NAME]\n"
    "                        [--certify LEVEL] [--reason TEXT] [--location TEXT] [--tsa URL]\n"
    "                        [--password PW]\n"
    "       quire_sign_probe save IN OUT\n"
    "       quire_sign_probe list FILE [--trust CERT]...";

int main(int argc, char** argv) {
  using folium_probe::kAnyCount;
  using folium_probe::Words;
  // The words after the command's name.
  const auto after = [](const Words& w) { return Words(w.begin() + 1, w.end()); };
  // The counts guard the handlers: run_command calls one only when its words fit, which makes
  // w[1], w[2] and the step past the name in `after` valid. Handlers given after(w) count from the
  // first word behind the name, the others from the name itself. sign and list have no upper
  // limit, because they read their options themselves.
  const folium_probe::Command commands[] = {
      {"cert", 1, 1, [](const Words& w) { return cert(w[1]); }},
      {"verify", 5, 5, [&](const Words& w) { return verify(after(w)); }},
      {"p12", 2, 2, [](const Words& w) { return p12(w[1], w[2]); }},
      {"newid", 4, 4, [&](const Words& w) { return newid(after(w)); }},
      {"store", 0, 0, [](const Words&) { return store(); }},
      {"store-sign", 2, 2, [](const Words& w) { return store_sign(w[1], w[2]); }},
      {"sign", 4, kAnyCount, [&](const Words& w) { return sign(after(w)); }},
      {"save", 2, 2, [](const Words& w) { return save(w[1], w[2]); }},
      {"list", 1, kAnyCount, [&](const Words& w) { return list(after(w)); }},
  };
  // No usage status is given, so a wrong command line exits with 1, the same as a failed run.
  return folium_probe::run_command(argc, argv, commands, kUsage);
}
