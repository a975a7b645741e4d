// RFC 3161 requests written and responses and tokens read.

#include "folium/sign/timestamp.hpp"

#include <utility>

#include "folium/sign/cms.hpp"
#include "try_assign.hpp"

namespace folium_sign::timestamp {
namespace {

constexpr std::string_view kTstInfo = "1.2.840.113549.1.9.16.1.4";

}  // namespace

SignError bad(std::string_view message) {
  return SignError::malformed("RFC 3161: " + std::string(message));
}

// Refuses an imprint whose length does not fit the algorithm, so that a query made here can be
// encoded without checking it again.
std::expected<TimestampQuery, SignError> TimestampQuery::make(DigestAlg digest_alg,
                                                              Bytes imprint) {
  // Empty input is hashed only to learn the algorithm's output length; an algorithm that cannot be
  // computed fails here too.
  TRY_ASSIGN(empty, keys::digest(digest_alg, {keys::View{}}));
  if (empty->size() != imprint.size())
    return std::unexpected(
        SignError::malformed("RFC 3161 imprint length does not match its digest algorithm"));
  TimestampQuery q;
  q.digest_alg = digest_alg;
  q.imprint = std::move(imprint);
  return q;
}

std::expected<Bytes, SignError> TimestampQuery::encode() const {
  // The order of the fields is fixed by the standard: version 1, imprint, then policy, nonce and
  // certReq where they are given.
  std::vector<der::Encoded> fields = {
      der::uint(Bytes{1}),
      der::seq({der::algorithm(keys::digest_oid(digest_alg)), der::tlv(0x04, imprint)}),
  };
  if (policy) {
    TRY_ASSIGN(oid, der::try_oid(*policy));
    fields.push_back(std::move(*oid));
  }
  if (nonce) {
    Bytes be(8);
    // Writes the nonce big-endian: 0x0102 puts 01 in be[6] and 02 in be[7].
    for (int i = 0; i < 8; ++i) be[7 - i] = static_cast<std::uint8_t>(*nonce >> (8 * i));
    fields.push_back(der::uint(be));
  }
  // A BOOLEAN that is true. False is the default, and DER leaves defaults out.
  if (cert_req) fields.push_back({0x01, 0x01, 0xFF});
  return der::seq(fields);
}

// Reads the status first, then lets parse_token check the token, and last compares the imprint
// with the request, so that a sound token for other data is refused.
std::expected<TimestampToken, SignError> parse_response(der::Bytes response,
                                                        const TimestampQuery& request) {
  if (response.empty() || response.size() > kMaxResponse)
    return std::unexpected(bad("response is empty or exceeds the 4 MiB limit"));
  TRY_ASSIGN(element, der::Tlv::only(response, false));
  TRY_ASSIGN(resp, element->expect(0x30, "TimeStampResp"));
  TRY_ASSIGN(parts, resp->children());
  if (parts->empty()) return std::unexpected(bad("missing status"));
  TRY_ASSIGN(status_info, parts->front().children());
  if (status_info->empty()) return std::unexpected(bad("missing status value"));
  TRY_ASSIGN(status, status_info->front().u64());
  // Status 0 (granted) and 1 (granted with modifications) both come with a token; higher values
  // are refusals.
  if (*status > 1)
    return std::unexpected(bad("TSA rejected the request (status " + std::to_string(*status) + ")"));
  if (parts->size() < 2) return std::unexpected(bad("granted response has no time-stamp token"));
  TRY_ASSIGN(token, parse_token((*parts)[1].raw));
  if (token->imprint_alg != request.digest_alg || token->imprint != request.imprint)
    return std::unexpected(bad("message imprint does not match the requested digest"));
  return std::move(*token);
}

// Reads TSTInfo by position: policy at 1, imprint at 2, serial at 3, time at 4, with the field
// count checked before each index is used. The signature is checked with a certificate the token
// itself carries; whether that authority is trusted is left to the caller.
std::expected<TimestampToken, SignError> parse_token(der::Bytes token) {
  if (token.empty() || token.size() > kMaxToken)
    return std::unexpected(bad("token is empty or exceeds the 2 MiB limit"));
  TRY_ASSIGN(sd, cms::SignedData::parse(token));
  if (!sd->signer.content_type || *sd->signer.content_type != kTstInfo)
    return std::unexpected(bad("token content is not TSTInfo"));
  if (!sd->content) return std::unexpected(bad("token has no TSTInfo content"));
  TRY_ASSIGN(element, der::Tlv::only(*sd->content, false));
  TRY_ASSIGN(tst, element->expect(0x30, "TSTInfo"));
  TRY_ASSIGN(fields, tst->children());
  const auto& f = *fields;
  TimestampToken out;
  if (f.size() < 2) return std::unexpected(bad("TSTInfo has no policy"));
  TRY_ASSIGN(policy, f[1].oid());
  out.policy = std::move(*policy);
  if (f.size() == 2) return std::unexpected(bad("TSTInfo has no message imprint"));
  TRY_ASSIGN(imprint, f[2].children());
  if (imprint->empty()) return std::unexpected(bad("message imprint has no algorithm"));
  TRY_ASSIGN(alg, imprint->front().children());
  if (alg->empty()) return std::unexpected(bad("message imprint has no digest algorithm"));
  TRY_ASSIGN(alg_oid, alg->front().oid());
  const auto imprint_alg = keys::digest_from_oid(*alg_oid);
  if (!imprint_alg) return std::unexpected(bad("unsupported imprint digest algorithm"));
  out.imprint_alg = *imprint_alg;
  if (imprint->size() < 2) return std::unexpected(bad("message imprint has no digest"));
  TRY_ASSIGN(hashed, (*imprint)[1].expect(0x04, "message imprint digest"));
  out.imprint.assign(hashed->contents.begin(), hashed->contents.end());
  if (f.size() < 4) return std::unexpected(bad("TSTInfo has no serial number"));
  out.serial.assign(f[3].contents.begin(), f[3].contents.end());
  // DER puts a zero byte before a number whose top bit is set, so 00 9A is kept as 9A. A serial of
  // a single 00 stays as it is.
  if (out.serial.size() >= 2 && out.serial[0] == 0) out.serial.erase(out.serial.begin());
  if (f.size() == 4) return std::unexpected(bad("TSTInfo has no generation time"));
  TRY_ASSIGN(time, f[4].time());
  out.gen_time = *time;
  TRY_ASSIGN(content_digest, keys::digest(sd->signer.digest, {*sd->content}));
  // The signed attributes name a digest of the content. Without this comparison the signature
  // would say nothing about the fields read above.
  if (!sd->signer.message_digest || *sd->signer.message_digest != *content_digest)
    return std::unexpected(bad("token signed message digest does not match TSTInfo"));
  const x509::Certificate* tsa = sd->signer_certificate();
  if (!tsa) return std::unexpected(bad("TSA certificate is missing"));
  TRY_ASSIGN(verified, sd->verify_signature(tsa->public_key, *content_digest));
  if (!*verified) return std::unexpected(bad("TSA signature is invalid"));
  // The token's bytes are kept because signer_certificate parses them again.
  out.der.assign(token.begin(), token.end());
  return out;
}

// A token that cannot be parsed gives an empty list, not an error.
std::vector<x509::Certificate> token_certs(der::Bytes token) {
  auto sd = cms::SignedData::parse(token);
  if (!sd) return {};
  return std::move(sd->certificates);
}

// Parses the kept bytes anew at each call. The certificate is returned by value because the parsed
// token ends with this function.
std::optional<x509::Certificate> TimestampToken::signer_certificate() const {
  auto sd = cms::SignedData::parse(der);
  if (!sd) return std::nullopt;
  const x509::Certificate* c = sd->signer_certificate();
  if (!c) return std::nullopt;
  return *c;
}

}  // namespace folium_sign::timestamp
