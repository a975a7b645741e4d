// Signing and listing signatures: not written yet.

#include "folium/sign/pdf.hpp"

namespace folium_sign::pdf {

std::expected<std::vector<SignatureInfo>, SignError> list_signatures(
    const folium_cos::document::Document&, const folium_cos::bytes::Buffer&, const TrustStore&,
    DigestCache&) {
  return std::unexpected(SignError::not_built("listing signatures"));
}

std::expected<std::vector<std::uint8_t>, SignError> sign_inner(
    const folium_cos::document::Document&, const Signer&, const SignOptions&) {
  return std::unexpected(SignError::not_built("signing"));
}

}  // namespace folium_sign::pdf
