// CMS SignedData built as PDF signatures carry it (detached, CAdES attributes) and read
// back leniently.

#include "folium/sign/cms.hpp"

#include <algorithm>
#include <utility>

#include "try_assign.hpp"

namespace folium_sign::cms {
namespace {

// Builds and reads the CMS messages that carry a PDF signature. New messages are assembled bottom
// up from encoded pieces: attributes are signed first, then wrapped in a signer, then in
// SignedData, and a timestamp token can be appended afterwards without touching the signed bytes.
// Reading goes the other way: the container is peeled down to its first signer, whose fields are
// copied into owned buffers. Finding the signer's certificate and checking the signature then work
// on that parsed state, so parsing has to succeed first. Oddities that are tolerated leave notes
// instead of errors.
constexpr std::string_view kSignedData = "1.2.840.113549.1.7.2";
constexpr std::string_view kData = "1.2.840.113549.1.7.1";
constexpr std::string_view kContentType = "1.2.840.113549.1.9.3";
constexpr std::string_view kMessageDigest = "1.2.840.113549.1.9.4";
constexpr std::string_view kSigningTime = "1.2.840.113549.1.9.5";
constexpr std::string_view kSigningCertificate = "1.2.840.113549.1.9.16.2.12";
constexpr std::string_view kSigningCertificateV2 = "1.2.840.113549.1.9.16.2.47";
constexpr std::string_view kTimestampToken = "1.2.840.113549.1.9.16.2.14";

SignError fault(std::string_view what) { return der::bad("CMS: " + std::string(what)); }

// Copies the whole element, header included. A Tlv only views the buffer it was read from, so
// whatever must outlive that buffer goes through here.
der::Encoded raw(const der::Tlv& t) { return der::Encoded(t.raw.begin(), t.raw.end()); }

// The digest identifier of a new signature: SHA-384 when asked, SHA-256 otherwise.
der::Encoded digest_identifier(DigestAlg digest) {
  return der::algorithm(digest == DigestAlg::Sha384 ? "2.16.840.1.101.3.4.2.2"
                                                    : "2.16.840.1.101.3.4.2.1");
}

// The ContentInfo's SignedData element.
std::expected<der::Tlv, SignError> signed_data_of(const der::Tlv& info) {
  // Two wrappers are peeled: the ContentInfo sequence with exactly an OID and a value, then the
  // explicit [0] tag around the value. The result still views the caller's buffer and keeps the
  // outer element's BER or DER mode, so nested reads stay as lenient as the first one.
  TRY_ASSIGN(outer, info.expect(0x30, "ContentInfo"));
  TRY_ASSIGN(parts, outer->children());
  if (parts->size() != 2) return std::unexpected(fault("ContentInfo"));
  auto type = (*parts)[0].oid();
  if (!type || *type != kSignedData) return std::unexpected(fault("not SignedData"));
  TRY_ASSIGN(content, (*parts)[1].expect(0xA0, "content"));
  return der::Tlv::only(content->contents, info.ber);
}

// Serial octets compared with one leading zero dropped from a side of two or more.
View serial_core(View serial) {
  // The size test keeps a serial of a single 00 from becoming empty. With it, 00 8F and 8F compare
  // equal, which covers a sign octet present on one side only.
  if (serial.size() >= 2 && serial[0] == 0) return serial.subspan(1);
  return serial;
}

// The first value of an attribute's SET, if it can be read.
std::optional<der::Tlv> first_value(const std::vector<der::Tlv>& attribute) {
  // An attribute is a sequence of an OID and a SET of values, so the values sit at index 1. A
  // missing or empty SET gives nullopt, and the callers decide whether that matters.
  if (attribute.size() < 2) return std::nullopt;
  auto values = attribute[1].children();
  if (!values || values->empty()) return std::nullopt;
  return values->front();
}

void add_once(keys::Notes& notes, std::string_view note) {
  if (std::ranges::find(notes, note) == notes.end()) notes.push_back(note);
}

}  // namespace

// The value must already be a complete encoded element; it becomes the sole member of the
// attribute's SET.
der::Encoded attribute(std::string_view oid, der::Bytes value) {
  return der::seq({der::oid(oid), der::set_of({der::Encoded(value.begin(), value.end())})});
}

// Makes a detached signature: the document's bytes are not included, only their digest as a signed
// attribute. The digest goes in as given, so the caller must have computed it with the algorithm
// that ends up named here, SHA-384 when asked for and SHA-256 for every other value.
std::expected<Bytes, SignError> build(const keys::PrivateKey& key,
                                      const x509::Certificate& certificate,
                                      std::span<const x509::Certificate> chain, DigestAlg digest,
                                      View document_digest) {
  // The certificate is hashed with SHA-256 whatever digest the signature uses. SHA-256 is the
  // default of the signing-certificate-v2 attribute, which is why no hash algorithm is written
  // next to the hash below.
  TRY_ASSIGN(cert_hash, keys::digest(DigestAlg::Sha256, {certificate.der}));
  const der::Encoded issuer(certificate.issuer.der.begin(), certificate.issuer.der.end());
  const der::Encoded serial = der::uint(certificate.serial);
  // The issuer appears here as a GeneralNames list, hence the 0xA4 directoryName tag and the extra
  // sequence. The signer's own identifier further down uses the bare issuer name instead.
  const der::Encoded cert_id =
      der::seq({der::tlv(0x04, *cert_hash), der::seq({der::seq({der::tlv(0xA4, issuer)}), serial})});
  const der::Encoded signing_certificate = der::seq({der::seq({cert_id})});
  // set_of sorts the attributes by their encoding, so the order written here does not matter. The
  // bytes that come out are exactly those that get signed.
  const der::Encoded attrs = der::set_of({
      attribute(kContentType, der::oid(kData)),
      attribute(kMessageDigest, der::tlv(0x04, document_digest)),
      attribute(kSigningCertificateV2, signing_certificate),
  });
  TRY_ASSIGN(signature, key.sign(digest == DigestAlg::Sha384 ? DigestAlg::Sha384 : DigestAlg::Sha256,
                                 attrs));
  der::Encoded signed_attrs = attrs;
  // The signature covers the attributes under the SET tag 0x31, while the message stores them
  // under the implicit tag [0]. Only the first octet differs, so it is changed on a copy after
  // signing; changing it before would sign bytes that a verifier does not rebuild.
  signed_attrs[0] = 0xA0;
  const der::Encoded digest_id = digest_identifier(digest);
  const der::Encoded signer_info = der::seq({
      der::uint(Bytes{1}),
      der::seq({issuer, serial}),
      digest_id,
      signed_attrs,
      key.signature_algorithm(digest == DigestAlg::Sha384 ? DigestAlg::Sha384 : DigestAlg::Sha256),
      der::tlv(0x04, *signature),
  });
  der::Encoded certs = certificate.der;
  // The signing certificate goes first. A chain that also contains it, judged by identical DER,
  // does not add it a second time.
  for (const auto& c : chain)
    if (c.der != certificate.der) certs.insert(certs.end(), c.der.begin(), c.der.end());
  // The inner sequence names the data type but has no content element after it, and that absence
  // is what makes the signature detached.
  const der::Encoded signed_data = der::seq({
      der::uint(Bytes{1}),
      der::set_of({digest_id}),
      der::seq({der::oid(kData)}),
      der::tlv(0xA0, certs),
      der::set_of({signer_info}),
  });
  return der::seq({der::oid(kSignedData), der::tlv(0xA0, signed_data)});
}

// Adds the token as an unsigned attribute of the first signer. Existing elements are copied as raw
// bytes, because encoding the signed attributes anew could change what the signature covers. The
// input must be DER: an indefinite length is refused, while bytes after the outer element are
// ignored.
std::expected<Bytes, SignError> attach_timestamp_token(der::Bytes cms, der::Bytes token) {
  TRY_ASSIGN(read, der::Tlv::read(cms, false));
  TRY_ASSIGN(signed_data, signed_data_of(read->first));
  TRY_ASSIGN(fields, signed_data->children());
  std::optional<std::size_t> at;
  // The search runs from the end because the digest algorithms near the front are also a SET with
  // tag 0x31; the signer set is the last one.
  for (std::size_t i = fields->size(); i-- > 0;) {
    if ((*fields)[i].tag == 0x31) {
      at = i;
      break;
    }
  }
  if (!at) return std::unexpected(fault("no signerInfos"));
  TRY_ASSIGN(signers, (*fields)[*at].children());
  if (signers->empty()) return std::unexpected(fault("no signer"));
  TRY_ASSIGN(parts, signers->front().children());
  // Six is the count for a signer with signed attributes: version, identifier, digest algorithm,
  // attributes, signature algorithm and signature. The token's attribute follows them as a seventh
  // part.
  if (parts->size() < 6) return std::unexpected(fault("malformed signerInfo"));
  std::vector<der::Encoded> signer;
  signer.reserve(parts->size() + 1);
  for (const auto& p : *parts) signer.push_back(raw(p));
  signer.push_back(der::tlv(
      0xA1, der::seq({der::oid(kTimestampToken),
                      der::set_of({der::Encoded(token.begin(), token.end())})})));
  const der::Encoded set = der::set_of({der::seq(signer)});
  // Reading the new set back turns it into a Tlv, so both arms of the loop below copy through the
  // same helper. The result views the local buffer, which has to stay alive until that loop is
  // done.
  TRY_ASSIGN(check, der::Tlv::only(set, false));
  std::vector<der::Encoded> out;
  out.reserve(fields->size());
  for (std::size_t i = 0; i < fields->size(); ++i)
    out.push_back(i == *at ? raw(*check) : raw((*fields)[i]));
  return der::seq({der::oid(kSignedData), der::tlv(0xA0, der::seq(out))});
}

// Walks the signer's parts by position. The size is tested again before each part is used, so a
// short element yields an error naming the first piece that is missing.
std::expected<SignerInfo, SignError> parse_signer(const der::Tlv& element) {
  TRY_ASSIGN(parts, element.children());
  const auto& p = *parts;
  SignerInfo info;
  if (p.size() < 2) return std::unexpected(fault("sid"));
  if (p[1].tag == 0x30) {
    TRY_ASSIGN(ias, p[1].children());
    if (ias->size() != 2) return std::unexpected(fault("issuerAndSerialNumber"));
    info.sid = IssuerAndSerial{raw((*ias)[0]),
                               Bytes((*ias)[1].contents.begin(), (*ias)[1].contents.end())};
  } else {
    // A first tag other than a sequence is read as the implicitly tagged key identifier, whose
    // contents are the identifier itself.
    info.sid = SubjectKeyIdentifier{Bytes(p[1].contents.begin(), p[1].contents.end())};
  }
  if (p.size() < 3) return std::unexpected(fault("digestAlgorithm"));
  TRY_ASSIGN(digest_parts, p[2].children());
  if (digest_parts->empty()) return std::unexpected(fault("digestAlgorithm"));
  TRY_ASSIGN(digest_oid, digest_parts->front().oid());
  const auto digest = keys::digest_from_oid(*digest_oid);
  if (!digest)
    return std::unexpected(SignError::unsupported("digest " + folium_feature::data(*digest_oid)));
  info.digest = *digest;
  if (p.size() < 4) return std::unexpected(fault("signatureAlgorithm"));
  std::size_t algorithm_at = 3;
  if (p[3].tag == 0xA0) {
    const auto& attrs = p[3];
    // Verification needs the attributes as a SET. With an indefinite length they are wrapped anew
    // with a definite one, since the end-of-contents octets are not part of the signed form.
    // Otherwise only the tag octet is replaced, which keeps the length octets as the signer wrote
    // them.
    if (attrs.raw.size() >= 2 && attrs.raw[1] == 0x80) {
      info.signed_attributes = der::tlv(0x31, attrs.contents);
    } else {
      Bytes set = raw(attrs);
      set[0] = 0x31;
      info.signed_attributes = std::move(set);
    }
    TRY_ASSIGN(list, attrs.children());
    for (const auto& a : *list) {
      TRY_ASSIGN(fields, a.children());
      if (fields->empty()) continue;
      auto oid = fields->front().oid();
      if (!oid) continue;
      const auto value = first_value(*fields);
      // Just the presence of either version of this attribute is recorded; its hash is not
      // compared here.
      if (*oid == kSigningCertificateV2 || *oid == kSigningCertificate) {
        info.has_signing_certificate = true;
      } else if (*oid == kMessageDigest && value) {
        info.message_digest = Bytes(value->contents.begin(), value->contents.end());
      } else if (*oid == kContentType && value) {
        auto text = value->oid();
        info.content_type = text ? std::optional(*text) : std::nullopt;
      } else if (*oid == kSigningTime && value) {
        auto time = value->time();
        info.signing_time = time ? std::optional(*time) : std::nullopt;
      }
    }
    // Signed attributes are optional and push the remaining parts back by one: the signature
    // algorithm is at index 3 without them and at 4 with them.
    algorithm_at = 4;
    if (p.size() < 5) return std::unexpected(fault("signatureAlgorithm"));
  }
  TRY_ASSIGN(algorithm, keys::signature_algorithm(p[algorithm_at]));
  info.signature_algorithm = *algorithm;
  if (p.size() <= algorithm_at + 1) return std::unexpected(fault("signature"));
  TRY_ASSIGN(signature, p[algorithm_at + 1].join("signature"));
  info.signature = std::move(*signature);
  // Whatever follows the signature is optional, and only the unsigned attributes, tag 0xA1, are
  // looked at. The flag is set even when the token's value cannot be read, so a caller can tell a
  // broken timestamp from none.
  for (std::size_t i = algorithm_at + 2; i < p.size(); ++i) {
    if (p[i].tag != 0xA1) continue;
    TRY_ASSIGN(list, p[i].children());
    for (const auto& a : *list) {
      TRY_ASSIGN(fields, a.children());
      if (fields->empty()) continue;
      auto oid = fields->front().oid();
      if (!oid || *oid != kTimestampToken) continue;
      info.has_timestamp_attribute = true;
      const auto value = first_value(*fields);
      info.timestamp_token = value ? std::optional(raw(*value)) : std::nullopt;
    }
  }
  return info;
}

// Reads in BER mode and ignores what follows the outer element, such as the zero padding commonly
// found after a signature in a PDF. Only the first signer is parsed.
std::expected<SignedData, SignError> SignedData::parse(der::Bytes bytes) {
  TRY_ASSIGN(read, der::Tlv::read(bytes, true));
  SignedData out;
  const auto& info = read->first;
  if (info.raw.size() >= 2 && info.raw[1] == 0x80) out.notes.push_back(kBerNote);
  TRY_ASSIGN(signed_data, signed_data_of(info));
  TRY_ASSIGN(fields, signed_data->children());
  if (fields->size() < 3) return std::unexpected(fault("encapContentInfo"));
  TRY_ASSIGN(encap, (*fields)[2].children());
  // Content is present only when the signature encloses it. For a detached signature this is
  // skipped and the content stays unset.
  if (encap->size() >= 2 && (*encap)[1].tag == 0xA0) {
    TRY_ASSIGN(inner, der::Tlv::only((*encap)[1].contents, info.ber));
    if (inner->tag != 0x04) out.notes.push_back(kSegmentedNote);
    TRY_ASSIGN(content, inner->join("eContent"));
    out.content = std::move(*content);
  }
  std::optional<der::Tlv> signer_set;
  // Starting at 3 passes over the version, the digest algorithms and the content info; the second
  // of these has the same tag as the signer set.
  for (std::size_t i = 3; i < fields->size(); ++i) {
    const auto& f = (*fields)[i];
    if (f.tag == 0x31) {
      signer_set = f;
    } else if (f.tag == 0xA0) {
      TRY_ASSIGN(certs, f.children());
      for (const auto& c : *certs) {
        if (c.tag != 0x30) continue;
        // A certificate that fails to parse is left out instead of failing the whole message, so a
        // damaged extra certificate does not block the signer's own.
        auto parsed = x509::Certificate::parse(c.raw);
        if (parsed) out.certificates.push_back(std::move(*parsed));
      }
    }
  }
  if (!signer_set) return std::unexpected(fault("no signerInfos"));
  TRY_ASSIGN(signers, signer_set->children());
  if (signers->empty()) return std::unexpected(fault("no signer"));
  TRY_ASSIGN(signer, parse_signer(signers->front()));
  out.signer = std::move(*signer);
  return out;
}

// Returns the first embedded certificate matching the signer's identifier, or null. The pointer
// goes into this object's own list and lasts only as long as that list is unchanged.
const x509::Certificate* SignedData::signer_certificate() const {
  if (const auto* ski = std::get_if<SubjectKeyIdentifier>(&signer.sid)) {
    for (const auto& c : certificates)
      if (c.extensions.subject_key_id && *c.extensions.subject_key_id == ski->id) return &c;
    return nullptr;
  }
  const auto& ias = std::get<IssuerAndSerial>(signer.sid);
  const View want = serial_core(ias.serial);
  for (const auto& c : certificates) {
    if (c.issuer.der != ias.issuer) continue;
    const View have = serial_core(c.serial);
    if (std::ranges::equal(have, want)) return &c;
  }
  return nullptr;
}

// With signed attributes the signature is checked over them and content_digest is not used, so a
// true result then speaks for the attributes alone. Without them content_digest is what was
// signed. False means that no candidate digest matched; errors are returned separately.
keys::Verdict SignedData::verify_signature_noting(const keys::PublicKey& key, View content_digest,
                                                  keys::Notes& notes) const {
  const auto& [scheme, named] = signer.signature_algorithm;
  if (scheme.kind == keys::Scheme::Kind::Ed25519) {
    // Ed25519 signs the message itself and not a prior hash. Without signed attributes that
    // message would be the content, of which only a digest is at hand here.
    if (!signer.signed_attributes)
      return std::unexpected(
          SignError::unsupported("Ed25519 signature without signed attributes"));
    return key.verify_message(scheme, *signer.signed_attributes, signer.signature);
  }
  // The digest named by the signature algorithm is tried first, then the signer's digest algorithm
  // if it differs. When SHA-256 is named and the signer says SHA-1, both are tried in that order.
  std::vector<DigestAlg> candidates = {named.value_or(signer.digest)};
  if (candidates.front() != signer.digest) candidates.push_back(signer.digest);
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const DigestAlg candidate = candidates[i];
    Bytes value;
    if (signer.signed_attributes) {
      TRY_ASSIGN(hash, keys::digest(candidate, {*signer.signed_attributes}));
      value = std::move(*hash);
    } else {
      value.assign(content_digest.begin(), content_digest.end());
    }
    // Notes of each attempt are collected apart and passed on only if it succeeds, so a failed
    // candidate leaves no trace.
    keys::Notes attempt;
    TRY_ASSIGN(verdict, key.verify_noting(scheme, candidate, value, signer.signature, attempt));
    if (!*verdict) continue;
    notes.insert(notes.end(), attempt.begin(), attempt.end());
    // Both digests are looked at because either can be the weak one; when they are the same,
    // add_once keeps the note from appearing twice.
    for (const DigestAlg alg : {signer.digest, candidate}) {
      if (alg == DigestAlg::Sha1) add_once(notes, kSha1Note);
      if (alg == DigestAlg::Ripemd160) add_once(notes, kRipemdNote);
    }
    if (i != 0) notes.push_back(kDifferentHashesNote);
    return true;
  }
  return false;
}

keys::Verdict SignedData::verify_signature(const keys::PublicKey& key, View content_digest) const {
  keys::Notes discarded;
  return verify_signature_noting(key, content_digest, discarded);
}

}  // namespace folium_sign::cms
