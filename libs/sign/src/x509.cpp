// Certificates: strict DER outside, lenient inside the extensions, so that unusual
// extensions never cost a certificate.

#include "folium/platform/base64.hpp"
#include "folium/sign/x509.hpp"

#include <algorithm>
#include <atomic>
#include <array>
#include <cstdio>

#include "folium/cos/utf8.hpp"

namespace folium_sign::x509 {
namespace {

// Reads X.509 certificates from DER or PEM, judges them for document signing, links them into
// chains and makes self-signed ones. Certificate::parse walks the fields in order, using
// Name::parse for the two names and Extensions::read for the extensions; what it stores is copied,
// so a certificate doesn't depend on its input. signing_problem() and build_chain_noted() then
// work from those stored fields, and signed_by() checks the signature over the kept tbs bytes.
// Certificate::self_signed encodes a new certificate and sends it back through parse. Names are
// matched by their DER bytes, not by their text.
SignError malformed(std::string_view text) { return SignError::malformed(std::string(text)); }

// der::Bytes is a view into someone else's buffer; this makes the owned copy that a Name or
// Certificate keeps.
Bytes copy(der::Bytes b) { return Bytes(b.begin(), b.end()); }

std::string uri_text(der::Bytes b) {
  return folium_cos::utf8::lossy_utf8(
      std::string_view(reinterpret_cast<const char*>(b.data()), b.size()));
}

// An extension listed here isn't reported as unknown when critical, even if Extensions::read
// doesn't decode it, as with 2.5.29.17.
constexpr std::array<std::string_view, 11> kUnderstood = {
    "2.5.29.14", "2.5.29.15", "2.5.29.17", "2.5.29.18",         "2.5.29.19",        "2.5.29.31",
    "2.5.29.32", "2.5.29.35", "2.5.29.37", "1.3.6.1.5.5.7.1.1", "1.3.6.1.5.5.7.1.3",
};

// An OID without a short label is returned as it came, so the result may point into the argument
// and must not outlive it.
std::string_view label(std::string_view oid) {
  if (oid == "2.5.4.3") return "CN";
  if (oid == "2.5.4.6") return "C";
  if (oid == "2.5.4.7") return "L";
  if (oid == "2.5.4.8") return "ST";
  if (oid == "2.5.4.10") return "O";
  if (oid == "2.5.4.11") return "OU";
  if (oid == "1.2.840.113549.1.9.1") return "E";
  return oid;
}

// A character's position is its 6-bit value: 'A' is 0, 'a' is 26, '0' is 52.
constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Four characters make 24 bits and so three bytes: "TWFu" gives "Man". White space and '=' are
// skipped, and the number of characters left over decides the tail; any other character fails the
// whole text.
std::expected<Bytes, SignError> base64(std::string_view text) {
  Bytes out;
  std::uint32_t acc = 0;
  int have = 0;
  for (const char c : text) {
    if (c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ' || c == '=') continue;
    const auto at = kAlphabet.find(c);
    if (at == std::string_view::npos) return std::unexpected(malformed("PEM base64"));
    acc = (acc << 6) | static_cast<std::uint32_t>(at);
    if (++have == 4) {
      out.push_back(static_cast<std::uint8_t>(acc >> 16));
      out.push_back(static_cast<std::uint8_t>(acc >> 8));
      out.push_back(static_cast<std::uint8_t>(acc));
      acc = 0;
      have = 0;
    }
  }
  // Two characters hold 12 bits, of which the top eight are the byte: "TQ==" gives 1232, and 1232
  // >> 4 is 77, 'M'.
  if (have == 2) out.push_back(static_cast<std::uint8_t>(acc >> 4));
  // Three characters hold 18 bits: two bytes, with the lowest two bits dropped.
  if (have == 3) {
    out.push_back(static_cast<std::uint8_t>(acc >> 10));
    out.push_back(static_cast<std::uint8_t>(acc >> 2));
  }
  return out;
}


// The URIs (tag 0x86) among GeneralNames, up to the first that cannot be read.
void uris_of(der::Bytes names, std::vector<std::string>& out) {
  while (!names.empty()) {
    auto r = der::Tlv::read(names, false);
    if (!r) return;
    if (r->first.tag == 0x86) out.push_back(uri_text(r->first.contents));
    names = r->second;
  }
}

}  // namespace

// Attributes of all the RDNs go into one flat list in encoded order, so the grouping survives only
// in the kept DER.
std::expected<Name, SignError> Name::parse(const der::Tlv& element) {
  auto seq = element.expect(0x30, "Name");
  if (!seq) return std::unexpected(seq.error());
  auto rdns = element.children();
  if (!rdns) return std::unexpected(rdns.error());
  Name name;
  for (const auto& rdn : *rdns) {
    auto pairs = rdn.children();
    if (!pairs) return std::unexpected(pairs.error());
    for (const auto& atv : *pairs) {
      auto parts = atv.children();
      if (!parts) return std::unexpected(parts.error());
      // A pair of another size is passed over, but an unreadable OID fails the name. A value that
      // can't be read as text is kept as an empty string.
      if (parts->size() != 2) continue;
      auto oid = (*parts)[0].oid();
      if (!oid) return std::unexpected(oid.error());
      name.attributes.emplace_back(*oid, (*parts)[1].text().value_or(""));
    }
  }
  // The exact bytes are what the chain code compares between issuer and subject; two encodings of
  // the same text count as different names.
  name.der = copy(element.raw);
  return name;
}

std::string Name::display() const {
  std::string out;
  for (const auto& [oid, value] : attributes) {
    if (!out.empty()) out += ", ";
    out += label(oid);
    out += '=';
    out += value;
  }
  return out;
}

namespace {
// With a repeated attribute the earliest wins. An attribute that is present but empty gives an
// empty string, not nullopt.
std::optional<std::string> first(const Name& n, std::string_view oid) {
  for (const auto& [o, v] : n.attributes)
    if (o == oid) return v;
  return std::nullopt;
}
}  // namespace

std::optional<std::string> Name::common_name() const { return first(*this, "2.5.4.3"); }
std::optional<std::string> Name::organization() const { return first(*this, "2.5.4.10"); }
std::optional<std::string> Name::email() const { return first(*this, "1.2.840.113549.1.9.1"); }

std::string Name::display_name() const {
  if (auto cn = common_name()) return *cn;
  if (auto o = organization()) return *o;
  // A person's certificate without either (as some national ones are) still names the
  // person: the given name and the surname, before the whole name with its identifiers.
  const auto first = [&](std::string_view oid) -> std::string {
    for (const auto& [id, value] : attributes)
      if (id == oid) return value;
    return {};
  };
  const std::string given = first("2.5.4.42");
  const std::string surname = first("2.5.4.4");
  // The space is added only when both parts exist, so a lone surname or given name comes out
  // without a stray blank.
  if (!given.empty() || !surname.empty())
    return given.empty() ? surname : surname.empty() ? given : given + " " + surname;
  return display();
}

// Presence is recorded before decoding, as it matters by itself: an unreadable key usage stays 0,
// which permits nothing, whereas an absent one sets no limit.
void Extensions::read(std::string_view oid, der::Bytes value) {
  if (oid == "2.5.29.19") basic_constraints = true;
  if (oid == "2.5.29.15") key_usage = 0;
  // The value must be one element with nothing after it; otherwise only the presence noted above
  // remains.
  auto r = der::Tlv::read(value, false);
  if (!r || !r->second.empty()) return;
  const der::Tlv& v = r->first;
  if (oid == "2.5.29.19") {
    const auto kids = v.children().value_or(std::vector<der::Tlv>{});
    // The CA flag counts when it is the first child and a BOOLEAN other than a single zero byte.
    // An empty sequence means it is not a CA.
    ca = !kids.empty() && kids[0].tag == 0x01 &&
         !(kids[0].contents.size() == 1 && kids[0].contents[0] == 0);
    path_len.reset();
    for (const auto& k : kids) {
      if (k.tag != 0x02) continue;
      const auto c = k.contents;
      std::uint64_t n = 0;
      // An empty, negative or longer than nine-byte integer stays 0, the strictest limit. Nine
      // bytes leave room for a leading zero before a 64-bit value; larger values saturate, and the
      // result is capped to 32 bits.
      if (!c.empty() && c.size() <= 9 && (c[0] & 0x80) == 0)
        for (auto b : c) n = (n > (UINT64_MAX >> 8)) ? UINT64_MAX : (n << 8) | b;
      path_len = static_cast<std::uint32_t>(std::min<std::uint64_t>(n, UINT32_MAX));
      break;
    }
  } else if (oid == "2.5.29.15") {
    const auto c = v.contents;
    std::uint16_t bits = 0;
    // DER numbers named bits from the top of the byte, and the masks in this code number them from
    // the bottom. 0x80 becomes 0x01, and 0x06, which is bits 5 and 6, becomes 0x60.
    const auto reversed = [](std::uint8_t b) {
      std::uint16_t out = 0;
      for (int i = 0; i < 8; ++i)
        if (b & (0x80 >> i)) out |= static_cast<std::uint16_t>(1u << i);
      return out;
    };
    // The first content byte of a BIT STRING counts the unused bits, so the flags start at the
    // second: bits 0 to 7 there, 8 to 15 in the third.
    if (c.size() >= 2) bits |= reversed(c[1]);
    if (c.size() >= 3) bits |= static_cast<std::uint16_t>(reversed(c[2]) << 8);
    key_usage = bits;
  } else if (oid == "2.5.29.14") {
    subject_key_id = copy(v.contents);
  } else if (oid == "2.5.29.35") {
    authority_key_id.reset();
    if (auto kids = v.children()) {
      for (const auto& k : *kids) {
        if (k.tag == 0x80) {
          authority_key_id = copy(k.contents);
          break;
        }
      }
    }
  } else if (oid == "2.5.29.37") {
    auto kids = v.children();
    if (!kids) {
      extended_key_usage.reset();
      return;
    }
    // A list with no readable purpose is still stored as present but empty. signing_problem()
    // refuses that, while an absent list sets no limit.
    std::vector<std::string> purposes;
    for (const auto& k : *kids)
      if (auto o = k.oid()) purposes.push_back(*o);
    extended_key_usage = std::move(purposes);
  } else if (oid == "2.5.29.31") {
    auto points = v.children();
    if (!points) return;
    for (const auto& point : *points) {
      auto parts = point.children();
      if (!parts) continue;
      for (const auto& part : *parts) {
        // The outer 0xA0 is the point's name and the inner one its full form, which holds the
        // GeneralNames. Points named in another way add no URL.
        if (part.tag != 0xA0) continue;
        auto inner = der::Tlv::only(part.contents, false);
        if (inner && inner->tag == 0xA0) uris_of(inner->contents, crl_urls);
        break;
      }
    }
  } else if (oid == "1.3.6.1.5.5.7.1.1") {
    auto descriptions = v.children();
    if (!descriptions) return;
    for (const auto& d : *descriptions) {
      auto parts = d.children();
      if (!parts || parts->size() < 2) continue;
      auto method = (*parts)[0].oid();
      if (method && *method == "1.3.6.1.5.5.7.48.1" && (*parts)[1].tag == 0x86)
        ocsp_urls.push_back(uri_text((*parts)[1].contents));
    }
  }
}

// Fields are taken by position with a cursor, and every step checks that one is left. A broken
// required field fails the certificate; trouble inside a single extension's value doesn't.
std::expected<Certificate, SignError> Certificate::parse(der::Bytes der) {
  auto outer = der::Tlv::only(der, false);
  if (!outer) return std::unexpected(outer.error());
  if (auto e = outer->expect(0x30, "Certificate"); !e) return std::unexpected(e.error());
  auto top = outer->children();
  if (!top) return std::unexpected(top.error());
  if (top->size() != 3) return std::unexpected(malformed("Certificate"));
  const der::Tlv& tbs = (*top)[0];
  auto fields = tbs.children();
  if (!fields) return std::unexpected(fields.error());
  Certificate cert;
  std::size_t at = 0;
  const auto& f = *fields;
  if (!f.empty() && f[0].tag == 0xA0) {
    auto inner = der::Tlv::only(f[0].contents, false);
    auto v = inner ? inner->u64() : std::expected<std::uint64_t, SignError>(std::unexpected(inner.error()));
    // The number is one less than the version's name, so 2 means v3. An unreadable version also
    // counts as 2, which makes build_chain_noted rely on the CA flag.
    cert.version = v ? *v : 2;
    at = 1;
  }
  if (at >= f.size()) return std::unexpected(malformed("serial"));
  if (auto s = f[at].expect(0x02, "serial"); !s) return std::unexpected(s.error());
  cert.serial = copy(f[at].contents);
  // This may step past the end; the check that follows catches it before anything is read.
  at += 2;  // the serial, and the inner signature algorithm unread
  if (at >= f.size()) return std::unexpected(malformed("issuer"));
  auto issuer = Name::parse(f[at++]);
  if (!issuer) return std::unexpected(issuer.error());
  if (at >= f.size()) return std::unexpected(malformed("validity"));
  auto validity = f[at++].children();
  if (!validity) return std::unexpected(validity.error());
  if (validity->size() != 2) return std::unexpected(malformed("validity"));
  if (at >= f.size()) return std::unexpected(malformed("subject"));
  auto subject = Name::parse(f[at++]);
  if (!subject) return std::unexpected(subject.error());
  if (at >= f.size()) return std::unexpected(malformed("public key"));
  auto key = keys::PublicKey::from_spki(f[at++]);
  if (!key) return std::unexpected(key.error());
  // Optional fields may sit between the key and the extensions, so anything not tagged 0xA3 is
  // stepped over.
  for (; at < f.size(); ++at) {
    if (f[at].tag != 0xA3) continue;
    auto list = der::Tlv::only(f[at].contents, false);
    if (!list) return std::unexpected(list.error());
    auto exts = list->children();
    if (!exts) return std::unexpected(exts.error());
    for (const auto& ext : *exts) {
      auto parts = ext.children();
      if (!parts) return std::unexpected(parts.error());
      if (parts->empty()) continue;
      auto oid = parts->front().oid();
      if (!oid) continue;
      // The critical flag is optional, so the value is second of two parts or third of three;
      // taking the last covers both.
      const der::Tlv& value = parts->back();
      if (value.tag != 0x04) continue;
      const bool critical = parts->size() == 3 && (*parts)[1].tag == 0x01 &&
                            !((*parts)[1].contents.size() == 1 && (*parts)[1].contents[0] == 0);
      // Recorded without refusing the certificate: it still parses, and signing_problem() reports
      // the OIDs later.
      if (critical && std::ranges::find(kUnderstood, *oid) == kUnderstood.end())
        cert.unknown_critical.push_back(*oid);
      cert.extensions.read(*oid, value.contents);
    }
  }
  auto signature = (*top)[2].bits();
  if (!signature) return std::unexpected(signature.error());
  auto not_before = (*validity)[0].time();
  if (!not_before) return std::unexpected(not_before.error());
  auto not_after = (*validity)[1].time();
  if (!not_after) return std::unexpected(not_after.error());
  cert.der = copy(outer->raw);
  // Kept byte for byte because the signature covers this exact encoding; encoding the fields again
  // could change it and break signed_by().
  cert.tbs = copy(tbs.raw);
  cert.signature_algorithm = copy((*top)[1].raw);
  cert.signature = copy(*signature);
  cert.issuer = *std::move(issuer);
  cert.subject = *std::move(subject);
  cert.not_before = *not_before;
  cert.not_after = *not_after;
  cert.public_key = *std::move(key);
  return cert;
}

// All bytes are printed, leading zeros too: 00 A1 gives "00A1".
std::string Certificate::serial_hex() const {
  std::string out;
  for (auto b : serial) {
    char buf[3];
    std::snprintf(buf, sizeof buf, "%02X", b);
    out += buf;
  }
  return out;
}

std::optional<Name> subject_of(der::Bytes der) {
  auto outer = der::Tlv::only(der, false);
  if (!outer || !outer->expect(0x30, "Certificate")) return std::nullopt;
  auto top = outer->children();
  if (!top || top->empty()) return std::nullopt;
  auto fields = top->front().children();
  if (!fields || fields->empty()) return std::nullopt;
  // Before the subject come serial, signature algorithm, issuer and validity, so it has index 4,
  // or 5 when the tagged version stands in front.
  const std::size_t at = fields->front().tag == 0xA0 ? 5 : 4;
  if (at >= fields->size()) return std::nullopt;
  auto name = Name::parse((*fields)[at]);
  if (!name) return std::nullopt;
  return *std::move(name);
}

// A first byte of 0x30 means a single DER certificate; anything else is searched for PEM blocks.
// It is all or nothing: one bad block fails the call, even after good ones.
std::expected<std::vector<Certificate>, SignError> load_certificates(der::Bytes bytes) {
  std::vector<Certificate> out;
  if (!bytes.empty() && bytes[0] == 0x30) {
    auto c = Certificate::parse(bytes);
    if (!c) return std::unexpected(c.error());
    out.push_back(*std::move(c));
    return out;
  }
  const std::string text = folium_cos::utf8::lossy_utf8(
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  // Set while inside a block. Text outside blocks and an END without a BEGIN are ignored, a second
  // BEGIN starts over, and a block left open adds nothing.
  std::optional<std::string> block;
  std::size_t start = 0;
  while (start < text.size()) {
    auto end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    // Trimming also removes the '\r' of Windows line endings, without which the marker lines
    // wouldn't match.
    const std::string_view line =
        folium_cos::utf8::trim_white_space(std::string_view(text).substr(start, end - start));
    start = end + 1;
    if (line == "-----BEGIN CERTIFICATE-----") {
      block.emplace();
    } else if (line == "-----END CERTIFICATE-----") {
      if (!block) continue;
      auto der = base64(*block);
      block.reset();
      if (!der) return std::unexpected(der.error());
      auto c = Certificate::parse(*der);
      if (!c) return std::unexpected(c.error());
      out.push_back(*std::move(c));
    } else if (block) {
      *block += line;
    }
  }
  if (out.empty()) return std::unexpected(malformed("no certificate found (expected DER or PEM)"));
  return out;
}

std::string to_pem(const Certificate& certificate) {
  const std::string body = folium_platform::base64::encode(certificate.der);
  std::string out = "-----BEGIN CERTIFICATE-----\n";
  // Lines of 64 characters, the last possibly shorter: a body of 100 gives 64 and 36.
  for (std::size_t i = 0; i < body.size(); i += 64) {
    out += body.substr(i, 64);
    out += '\n';
  }
  out += "-----END CERTIFICATE-----\n";
  return out;
}

// Both ends are inclusive.
bool Certificate::valid_at(const der::Time& time) const {
  return not_before <= time && time <= not_after;
}

// Checks the signature and nothing else: names, dates and the right to issue are for the caller.
// An algorithm that can't be read or verified gives false, the same as a wrong signature.
bool Certificate::signed_by(const Certificate& issuer) const {
  auto alg = der::Tlv::only(signature_algorithm, false);
  if (!alg) return false;
  auto scheme = keys::signature_algorithm(*alg);
  if (!scheme) return false;
  const auto& [kind, digest_alg] = *scheme;
  // Ed25519 signs the message itself, so it gets the whole tbs; the other schemes get its digest.
  if (kind.kind == keys::Scheme::Kind::Ed25519)
    return issuer.public_key.verify_message(kind, tbs, signature).value_or(false);
  if (!digest_alg) return false;
  auto digest = keys::digest(*digest_alg, {tbs});
  if (!digest) return false;
  keys::Notes discarded;
  return issuer.public_key.verify_noting(kind, *digest_alg, *digest, signature, discarded)
      .value_or(false);
}

// The name comparison comes first and spares the signature check when the names differ.
bool Certificate::is_self_signed() const { return issuer.der == subject.der && signed_by(*this); }

// Returns the first problem found, or nullopt. Absent key usage or extended key usage sets no
// limit.
std::optional<pdf::Detail> Certificate::signing_problem() const {
  const auto& e = extensions;
  // Bits 0 and 1 are the two signing uses, and either is enough. An encoded byte of 0x80 is stored
  // as 0x01 and passes; 0x06 is stored as 0x60 and is refused.
  if (e.key_usage && (*e.key_usage & 0x0003) == 0)
    return pdf::Detail::plain(
        "The signer's certificate does not allow digital signatures (its key usage has neither "
        "digital signature nor non-repudiation).");
  constexpr std::array<std::string_view, 6> kSigning = {
      "2.5.29.37.0",          "1.3.6.1.5.5.7.3.3",       "1.3.6.1.5.5.7.3.4",
      "1.3.6.1.5.5.7.3.36",   "1.2.840.113583.1.1.5",    "1.3.6.1.4.1.311.10.3.12"};
  // One listed purpose is enough, whatever others stand beside it.
  if (e.extended_key_usage &&
      std::ranges::none_of(*e.extended_key_usage, [&](const std::string& p) {
        return std::ranges::find(kSigning, p) != kSigning.end();
      }))
    return pdf::Detail::plain(
        "The signer's certificate is not issued for signing documents (its extended key usage "
        "has no document-signing purpose).");
  if (!unknown_critical.empty()) {
    std::string joined;
    for (const auto& oid : unknown_critical) joined += (joined.empty() ? "" : ", ") + oid;
    return pdf::Detail::of(
        "The signer's certificate has critical extensions Folium does not recognize ({}).",
        pdf::Detail::One{joined, false});
  }
  return std::nullopt;
}

namespace {
// Shared by all threads and never reset. Relaxed order is enough because the count guards no other
// data.
std::atomic<std::uint64_t> chain_checks{0};
// A signature check made while linking, counted.
bool counted_signed_by(const Certificate& subject, const Certificate& issuer) {
  chain_checks.fetch_add(1, std::memory_order_relaxed);
  return subject.signed_by(issuer);
}
}  // namespace

std::uint64_t chain_verifications() { return chain_checks.load(std::memory_order_relaxed); }

// The chain holds pointers to the signer and into the pool, so both must outlive it and the pool
// must not be resized meanwhile. It runs from the signer upwards and may stop early, with a note
// when a candidate was refused at the last step.
Chain build_chain_noted(const Certificate& signer, const std::vector<Certificate>& pool,
                        const std::optional<der::Time>& time) {
  // Counts the signer too, so at most nine issuers are added.
  constexpr std::size_t kMaxChain = 10;
  Chain chain;
  chain.certificates.push_back(&signer);
  // Whether each pool certificate signed itself, asked at most once for the whole build.
  std::vector<std::optional<bool>> self_signed(pool.size());
  const auto note = [](std::string_view text, const Certificate& candidate,
                       const Certificate& current) {
    return pdf::Detail::of(text, pdf::Detail::Two{candidate.subject.display_name(),
                                                  current.subject.display_name()});
  };
  while (chain.certificates.size() < kMaxChain) {
    const Certificate& current = *chain.certificates.back();
    if (current.issuer.der == current.subject.der) break;
    // Starts empty for every link, so a refusal passed over on the way to an accepted issuer
    // leaves no note. Among several refusals the last one stays.
    std::optional<pdf::Detail> refused;
    const Certificate* accepted = nullptr;
    for (std::size_t i = 0; i < pool.size() && accepted == nullptr; ++i) {
      const Certificate& candidate = pool[i];
      if (candidate.subject.der != current.issuer.der) continue;
      // Without this, two CAs that certified each other would be added in turn until the length
      // limit.
      if (std::ranges::any_of(chain.certificates,
                              [&](const Certificate* c) { return *c == candidate; }))
        continue;
      if (!counted_signed_by(current, candidate)) continue;
      bool ca = false;
      // Versions below 2 have no extensions to carry a CA flag. Such a certificate may issue only
      // if it is self-signed, which proves its holder made it but not that anyone vouches for it.
      if (candidate.version < 2 && !candidate.extensions.basic_constraints) {
        if (candidate.issuer.der == candidate.subject.der) {
          if (!self_signed[i]) self_signed[i] = counted_signed_by(candidate, candidate);
          ca = *self_signed[i];
        }
      } else {
        ca = candidate.extensions.ca;
      }
      // 0x0020 is bit 5, the right to sign certificates. Key usage can take the CA role away but
      // not grant it.
      if (ca && candidate.extensions.key_usage && (*candidate.extensions.key_usage & 0x0020) == 0)
        ca = false;
      if (!ca) {
        refused = note(
            "The certificate of {} is not a CA certificate that may issue certificates, so it is "
            "not used to vouch for {}.",
            candidate, current);
        continue;
      }
      // The size less one is the number of CAs already below the candidate. A limit of 0 passes
      // directly above the signer (0 < 0 is false) but fails above one intermediate (0 < 1).
      if (candidate.extensions.path_len &&
          *candidate.extensions.path_len < chain.certificates.size() - 1) {
        refused = note(
            "The certificate of {} does not allow this many CA certificates below it (path "
            "length), so it is not used to vouch for {}.",
            candidate, current);
        continue;
      }
      // Without a time, validity dates play no part in the choice.
      if (time && !candidate.valid_at(*time)) {
        refused = note(
            "The certificate of {} was not valid at the time of signing, so it is not used to "
            "vouch for {}.",
            candidate, current);
        continue;
      }
      accepted = &candidate;
    }
    if (accepted == nullptr) {
      chain.note = std::move(refused);
      break;
    }
    chain.certificates.push_back(accepted);
  }
  return chain;
}

// Builds the DER and the attribute list side by side in the same order: country, organization,
// unit, common name, email. Blank fields are left out of both.
Name Name::build(std::string_view common_name, std::string_view unit, std::string_view organization,
                 std::string_view email, std::string_view country) {
  Name name;
  std::vector<der::Encoded> rdns;
  const auto add = [&](std::string_view oid, std::uint8_t string_tag, std::string value) {
    rdns.push_back(der::set_of({der::seq(
        {der::oid(oid),
         der::tlv(string_tag, der::Bytes(reinterpret_cast<const std::uint8_t*>(value.data()),
                                         value.size()))})}));
    name.attributes.emplace_back(std::string(oid), std::move(value));
  };
  std::string c(folium_cos::utf8::trim_white_space(country));
  // Converts ASCII letters alone, so the result doesn't depend on the locale: "se" becomes "SE". A
  // code that isn't two bytes long is then left out.
  for (char& ch : c)
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  if (c.size() == 2) add("2.5.4.6", 0x13, c);
  const std::pair<std::string_view, std::string_view> utf8_fields[] = {
      {"2.5.4.10", organization}, {"2.5.4.11", unit}, {"2.5.4.3", common_name}};
  for (const auto& [oid, value] : utf8_fields) {
    const std::string_view trimmed = folium_cos::utf8::trim_white_space(value);
    if (!trimmed.empty()) add(oid, 0x0c, std::string(trimmed));
  }
  const std::string_view mail = folium_cos::utf8::trim_white_space(email);
  if (!mail.empty()) add("1.2.840.113549.1.9.1", 0x16, std::string(mail));
  name.der = der::seq(rdns);
  return name;
}

std::expected<Certificate, SignError> Certificate::self_signed(const Name& subject,
                                                               const keys::PrivateKey& key,
                                                               const der::Time& start,
                                                               std::uint32_t years,
                                                               der::Bytes serial) {
  // Matches the digest to the strength of a P-384 key; the other key types use SHA-256.
  const keys::DigestAlg digest = std::holds_alternative<keys::PublicKey::P384>(key.public_key.value)
                                     ? keys::DigestAlg::Sha384
                                     : keys::DigestAlg::Sha256;
  const Bytes algorithm = key.signature_algorithm(digest);
  const Bytes spki = key.public_key.spki();
  der::Time end = start;
  end.year += years;
  // February 29 of a common year does not exist: the last day of that February does.
  const bool leap = (end.year % 4 == 0 && end.year % 100 != 0) || end.year % 400 == 0;
  // The leap test uses the end year: 29 February plus one year ends on the 28th, while plus four
  // usually keeps the 29th.
  if (end.month == 2 && end.day == 29 && !leap) end.day = 28;
  auto key_id = keys::digest(keys::DigestAlg::Sha1, {der::Bytes(spki)});
  if (!key_id) return std::unexpected(key_id.error());
  // A BIT STRING with six unused bits and 0xC0, so bits 0 and 1 are set. Extensions::read turns
  // this into 0x0003, which signing_problem() accepts.
  const std::uint8_t usage[] = {0x03, 0x02, 0x06, 0xC0};
  const std::uint8_t critical[] = {0x01, 0x01, 0xFF};
  const Bytes extensions =
      der::seq({der::seq({der::oid("2.5.29.15"), Bytes(std::begin(critical), std::end(critical)),
                          der::tlv(0x04, usage)}),
                der::seq({der::oid("2.5.29.14"), der::tlv(0x04, der::tlv(0x04, *key_id))}),
                der::seq({der::oid("2.5.29.37"),
                          der::tlv(0x04, der::seq({der::oid("1.3.6.1.5.5.7.3.4"),
                                                   der::oid("1.2.840.113583.1.1.5")}))})});
  const std::uint8_t v3[] = {0x02};
  // The subject stands in the issuer's place too, as is_self_signed() expects. The algorithm is
  // repeated outside the signed part, so both copies come from the same bytes.
  const Bytes tbs = der::seq({der::tlv(0xa0, der::uint(v3)), der::uint(serial), algorithm,
                              subject.der, der::seq({start.encode(), end.encode()}), subject.der,
                              spki, der::tlv(0xa3, extensions)});
  auto signature = key.sign(digest, tbs);
  if (!signature) return std::unexpected(signature.error());
  const Bytes certificate = der::seq({tbs, algorithm, der::bit_string(*signature)});
  // Reading the new certificate back fills the fields the same way as for a loaded one, and an
  // encoding that parse can't read comes back as an error.
  return parse(certificate);
}

}  // namespace folium_sign::x509
