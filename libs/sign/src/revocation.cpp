// OCSP responses and CRLs: strict DER readers and the one question each answers.

#include "folium/sign/revocation.hpp"

#include <algorithm>
#include <string>

namespace folium_sign::revocation {

namespace {

using der::Tlv;

Bytes owned(der::Bytes b) { return Bytes(b.begin(), b.end()); }

// Serials from certificates, CertIDs and CRL entries all pass through here before they are
// compared, so a sign-padding zero byte can't make equal serials differ: 00 8F becomes 8F. The
// size test keeps the serial 00 from turning into an empty string.
Bytes serial_of(der::Bytes b) {
  if (b.size() >= 2 && b[0] == 0) b = b.subspan(1);
  return owned(b);
}

// Reads one element and insists that it fills the input. Tlv::read returns the element together
// with the bytes after it, and any leftover is an error here.
std::expected<Tlv, SignError> whole(der::Bytes bytes) {
  auto read = Tlv::read(bytes, false);
  if (!read) return std::unexpected(read.error());
  if (!read->second.empty()) return std::unexpected(der::bad("trailing bytes after DER element"));
  return read->first;
}

// A small non-negative number: 1 to 9 contents bytes, the first below 0x80.
std::expected<std::uint64_t, SignError> small(const Tlv& t) {
  if (t.contents.empty() || t.contents.size() > 9 || t.contents[0] >= 0x80)
    return std::unexpected(der::bad("invalid ENUMERATED"));
  std::uint64_t v = 0;
  // Big-endian accumulation: contents 01 02 give (1 << 8) | 2 = 258.
  for (auto b : t.contents) v = (v << 8) | b;
  return v;
}

// Both ends of the window are inclusive, so a time equal to this_update or next_update still
// counts as current. Without next_update there is no upper limit.
bool current(const der::Time& time, const der::Time& this_update,
             const std::optional<der::Time>& next_update) {
  if (time < this_update) return false;
  return !next_update || !(*next_update < time);
}

// A failed digest gives nullopt, which compares unequal to every key hash, so callers can use ==
// directly and a failure simply means no match.
std::optional<Bytes> sha1(der::Bytes b) {
  auto d = keys::digest(keys::DigestAlg::Sha1, {b});
  if (!d) return std::nullopt;
  return *d;
}

// Declares `var` in the enclosing scope and returns the error from the enclosing function on
// failure; the value is then reached as *var. It expands to two statements, so it can't be the
// unbraced body of an if or a loop, and each name must be new in its scope.
#define TRY(var, expr)                                   \
  auto var = (expr);                                     \
  if (!var) return std::unexpected(var.error())

// Decodes one certificate's answer by position: CertID, certStatus, thisUpdate, then an optional
// nextUpdate. Elements after those are not looked at.
std::expected<SingleResponse, SignError> single(const Tlv& element) {
  TRY(parts, element.children());
  if (parts->empty()) return std::unexpected(bad("SingleResponse"));
  SingleResponse out;
  TRY(id, (*parts)[0].children());
  if (id->size() != 4) return std::unexpected(bad("CertID"));
  TRY(alg, (*id)[0].children());
  if (alg->empty()) return std::unexpected(bad("CertID"));
  TRY(oid, (*alg)[0].oid());
  // The responder chooses this hash, so it is stored with the entry: OcspResponse::check has to
  // recompute the issuer hashes with the same algorithm to compare them.
  const auto hash = keys::digest_from_oid(*oid);
  if (!hash) return std::unexpected(bad("unsupported CertID hash"));
  out.cert_id.hash = *hash;
  out.cert_id.issuer_name_hash = owned((*id)[1].contents);
  out.cert_id.issuer_key_hash = owned((*id)[2].contents);
  out.cert_id.serial = serial_of((*id)[3].contents);
  if (parts->size() < 2) return std::unexpected(bad("certStatus"));
  const Tlv& status = (*parts)[1];
  // The choice is carried by the context tag alone. 0x80 and 0x82 are primitive tags 0 and 2; 0xA1
  // is tag 1 in constructed form, because a revoked status has the revocation time nested inside.
  if (status.tag == 0x80) {
    out.status = SingleResponse::CertStatus::Good;
  } else if (status.tag == 0x82) {
    out.status = SingleResponse::CertStatus::Unknown;
  } else if (status.tag == 0xA1) {
    out.status = SingleResponse::CertStatus::Revoked;
    // Only the first inner element, the time, is used; an optional reason may follow it, which is
    // why this isn't whole().
    TRY(inner, Tlv::read(status.contents, false));
    TRY(when, inner->first.time());
    out.revocation_time = *when;
  } else {
    return std::unexpected(bad("certStatus"));
  }
  if (parts->size() < 3) return std::unexpected(bad("SingleResponse"));
  TRY(this_update, (*parts)[2].time());
  out.this_update = *this_update;
  if (parts->size() > 3 && (*parts)[3].tag == 0xA0) {
    TRY(inner, whole((*parts)[3].contents));
    TRY(next, inner->time());
    out.next_update = *next;
  }
  return out;
}

}  // namespace

SignError bad(std::string_view message) {
  return SignError::malformed("revocation: " + std::string(message));
}

namespace {

// The elements of the one SEQUENCE (`name`) that `bytes` holds, within the size every
// revocation reader keeps to; `what` names the input when it is empty or larger.
std::expected<std::vector<der::Tlv>, SignError> outer_sequence(der::Bytes bytes,
                                                              std::string_view what,
                                                              std::string_view name) {
  // The size is checked before any decoding, so oversized input costs no parsing work.
  if (bytes.empty() || bytes.size() > kMaxInput)
    return std::unexpected(bad(std::string(what) + " is empty or exceeds the 2 MiB limit"));
  TRY(top, whole(bytes));
  TRY(outer, top->expect(0x30, name));
  return outer->children();
}

}  // namespace

// Parsing only establishes structure. No signature, responder identity or date is judged until
// check() runs, so the fields of a parsed response are still unverified claims.
std::expected<OcspResponse, SignError> OcspResponse::parse(der::Bytes bytes) {
  TRY(children, outer_sequence(bytes, "OCSP response", "OCSPResponse"));
  if (children->empty()) return std::unexpected(bad("missing responseStatus"));
  TRY(status_tlv, (*children)[0].expect(0x0A, "responseStatus"));
  TRY(status, small(*status_tlv));
  if (*status != 0)
    return std::unexpected(bad("responder reported an error (status " + std::to_string(*status) + ")"));
  if (children->size() < 2) return std::unexpected(bad("successful response has no responseBytes"));
  TRY(wrapped, (*children)[1].expect(0xA0, "responseBytes"));
  TRY(response_bytes, Tlv::only(wrapped->contents, false));
  TRY(rb, response_bytes->children());
  if (rb->size() != 2) return std::unexpected(bad("responseBytes"));
  TRY(type, (*rb)[0].oid());
  if (*type != "1.3.6.1.5.5.7.48.1.1") return std::unexpected(bad("unsupported response type"));
  // The response is DER nested inside an octet string, so the string's contents are parsed again
  // as an element of their own.
  TRY(basic_any, Tlv::only((*rb)[1].contents, false));
  TRY(basic, basic_any->expect(0x30, "BasicOCSPResponse"));
  TRY(parts, basic->children());
  if (parts->size() < 3) return std::unexpected(bad("BasicOCSPResponse"));
  OcspResponse out;
  // raw, not contents: the signature covers the complete encoding including tag and length, so
  // these bytes must be kept exactly as received.
  out.tbs = owned((*parts)[0].raw);
  out.signature_algorithm = owned((*parts)[1].raw);
  TRY(sig, (*parts)[2].expect(0x03, "signature"));
  TRY(bits, sig->bits());
  out.signature = owned(*bits);
  // Certificates are optional. The first one that parses is kept, and one that doesn't parse is
  // passed over without failing the response.
  for (std::size_t i = 3; i < parts->size(); ++i) {
    if ((*parts)[i].tag != 0xA0) continue;
    TRY(holders, (*parts)[i].children());
    for (const Tlv& holder : *holders) {
      TRY(certs, holder.children());
      for (const Tlv& c : *certs)
        if (!out.certificate && c.tag == 0x30)
          if (auto cert = x509::Certificate::parse(c.raw)) out.certificate = std::move(*cert);
    }
  }
  TRY(data, (*parts)[0].children());
  std::size_t at = 0;
  // The version is optional and tagged [0]. Skipping it shifts every later position by one, hence
  // the running index instead of fixed ones.
  if (at < data->size() && (*data)[at].tag == 0xA0) ++at;
  if (at >= data->size()) return std::unexpected(bad("ResponseData"));
  const Tlv& rid = (*data)[at++];
  if (rid.tag == 0xA1) {
    // Tag [1] wraps a complete Name, so its contents can be compared byte for byte with a
    // certificate's subject.der. The key form below needs one more unwrapping to reach the hash.
    out.responder = ByName{owned(rid.contents)};
  } else if (rid.tag == 0xA2) {
    TRY(inner, Tlv::only(rid.contents, false));
    TRY(key, inner->expect(0x04, "byKey responderID"));
    out.responder = ByKey{owned(key->contents)};
  } else {
    return std::unexpected(bad("responderID"));
  }
  if (at >= data->size()) return std::unexpected(bad("ResponseData"));
  TRY(produced, (*data)[at++].time());
  if (at >= data->size()) return std::unexpected(bad("ResponseData"));
  TRY(list, (*data)[at].children());
  for (const Tlv& entry : *list) {
    // One malformed entry rejects the whole response, even if it concerns another certificate.
    TRY(one, single(entry));
    out.responses.push_back(std::move(*one));
  }
  return out;
}

// Picks the responder's certificate, verifies the signature with it, then looks for the entry
// about this certificate. Every failure yields the same default status, so callers can't tell a
// bad signature from a missing entry.
RevocationStatus OcspResponse::check(const x509::Certificate& certificate,
                                     const x509::Certificate& issuer, const der::Time& time) const {
  const RevocationStatus none{};
  const x509::Certificate* responder_cert = nullptr;
  bool delegated = false;
  if (const auto* by_key = std::get_if<ByKey>(&responder)) {
    // The issuer is tried first; the embedded certificate is considered only when the issuer
    // doesn't match the responder ID, and then counts as delegated.
    if (sha1(issuer.public_key.key_bits()) == by_key->key_hash) {
      responder_cert = &issuer;
    } else if (this->certificate &&
               sha1(this->certificate->public_key.key_bits()) == by_key->key_hash) {
      responder_cert = &*this->certificate;
      delegated = true;
    }
  } else if (const auto* by_name = std::get_if<ByName>(&responder)) {
    if (by_name->name == issuer.subject.der) {
      responder_cert = &issuer;
    } else if (this->certificate && this->certificate->subject.der == by_name->name) {
      responder_cert = &*this->certificate;
      delegated = true;
    }
  }
  if (!responder_cert) return none;
  if (delegated) {
    // The embedded certificate came with the response itself, so matching the responder ID proves
    // nothing yet. It must name the issuer, be signed by it, and list the OCSP signing purpose; a
    // missing extended key usage is a refusal.
    const auto& eku = responder_cert->extensions.extended_key_usage;
    if (responder_cert->issuer.der != issuer.subject.der || !responder_cert->signed_by(issuer) ||
        !eku || std::ranges::find(*eku, "1.3.6.1.5.5.7.3.9") == eku->end())
      return none;
  }
  if (!verify_signature(tbs, signature_algorithm, signature, *responder_cert)) return none;
  const Bytes serial = serial_of(certificate.serial);
  for (const SingleResponse& entry : responses) {
    // Computed per entry because each CertID may name a different hash. Name hash, key hash and
    // serial must all agree, since serials are unique only within one issuer.
    const auto name_hash = keys::digest(entry.cert_id.hash, {std::span(certificate.issuer.der)});
    const auto key_bits = issuer.public_key.key_bits();
    const auto key_hash = keys::digest(entry.cert_id.hash, {std::span(key_bits)});
    if (!name_hash || !key_hash || *name_hash != entry.cert_id.issuer_name_hash ||
        *key_hash != entry.cert_id.issuer_key_hash || serial_of(entry.cert_id.serial) != serial)
      continue;
    // The first matching entry decides. If it is out of date the search ends, and later entries
    // for the same certificate are not consulted.
    if (!current(time, entry.this_update, entry.next_update)) return none;
    if (entry.status == SingleResponse::CertStatus::Good) return {Status::Good, {}};
    if (entry.status == SingleResponse::CertStatus::Revoked)
      return {Status::Revoked, entry.revocation_time};
    return none;
  }
  return none;
}

std::expected<CertificateList, SignError> CertificateList::parse(der::Bytes bytes) {
  TRY(parts, outer_sequence(bytes, "CRL", "CertificateList"));
  if (parts->size() != 3) return std::unexpected(bad("CertificateList"));
  TRY(tbs_parts, (*parts)[0].children());
  if (tbs_parts->empty()) return std::unexpected(bad("tbsCertList"));
  // The version INTEGER is optional. With it the order is version, signature, issuer, so the
  // issuer is at 2; without it, at 1.
  std::size_t at = (*tbs_parts)[0].tag == 0x02 ? 2 : 1;
  if (at >= tbs_parts->size()) return std::unexpected(bad("tbsCertList"));
  CertificateList out;
  out.issuer = owned((*tbs_parts)[at++].raw);
  if (at >= tbs_parts->size()) return std::unexpected(bad("tbsCertList"));
  TRY(this_update, (*tbs_parts)[at++].time());
  out.this_update = *this_update;
  // nextUpdate is optional and recognised by its tag, UTCTime (0x17) or GeneralizedTime (0x18).
  // Otherwise the index stays put and the same element is tested as the revoked list.
  if (at < tbs_parts->size() && ((*tbs_parts)[at].tag == 0x17 || (*tbs_parts)[at].tag == 0x18)) {
    TRY(next, (*tbs_parts)[at++].time());
    out.next_update = *next;
  }
  if (at < tbs_parts->size() && (*tbs_parts)[at].tag == 0x30) {
    TRY(entries, (*tbs_parts)[at].children());
    for (const Tlv& entry : *entries) {
      TRY(fields, entry.children());
      if (fields->empty()) return std::unexpected(bad("revoked entry"));
      if (fields->size() < 2) return std::unexpected(bad("revoked entry"));
      TRY(when, (*fields)[1].time());
      // Serials are normalised on storing, so check() can compare them directly.
      out.revoked.emplace_back(serial_of((*fields)[0].contents), *when);
    }
  }
  out.tbs = owned((*parts)[0].raw);
  out.signature_algorithm = owned((*parts)[1].raw);
  TRY(bits, (*parts)[2].bits());
  out.signature = owned(*bits);
  return out;
}

// The order matters: a serial missing from the list means Good only after issuer, signature and
// dates have been accepted.
RevocationStatus CertificateList::check(const x509::Certificate& certificate,
                                        const x509::Certificate& issuer_cert,
                                        const der::Time& time) const {
  const RevocationStatus none{};
  // The list must come from the given issuer, and the certificate must name that same issuer;
  // otherwise its serial could match an unrelated certificate's.
  if (issuer != issuer_cert.subject.der || issuer != certificate.issuer.der) return none;
  if (!verify_signature(tbs, signature_algorithm, signature, issuer_cert)) return none;
  if (!current(time, this_update, next_update)) return none;
  const Bytes serial = serial_of(certificate.serial);
  for (const auto& [listed, when] : revoked)
    if (listed == serial) return {Status::Revoked, when};
  return {Status::Good, {}};
}

// Shared by both check() methods. Unreadable algorithms, failed digests and verification errors
// all collapse to false, so callers see no reason for a refusal.
bool verify_signature(der::Bytes signed_bytes, der::Bytes algorithm, der::Bytes signature,
                      const x509::Certificate& signer) {
  auto element = whole(algorithm);
  if (!element) return false;
  auto alg = keys::signature_algorithm(*element);
  // The data is hashed here before verification, so an algorithm that comes without a separate
  // digest is refused.
  if (!alg || !alg->second) return false;
  auto digest = keys::digest(*alg->second, {signed_bytes});
  if (!digest) return false;
  keys::Notes notes;
  auto verdict = signer.public_key.verify_noting(alg->first, *alg->second, *digest, signature, notes);
  // True needs both a verification that ran and a positive result; testing `verdict` alone would
  // accept a signature that was checked and found wrong.
  return verdict && *verdict;
}

}  // namespace folium_sign::revocation
