// Signing a document from a snapshot of it.

#include "folium/engine/signing.hpp"

namespace folium_engine {

// Signs a document held in a snapshot by handing its store, the signer and the options to a
// replaceable signing function, and wraps the returned bytes in a buffer. A caller with no signing
// function of its own passes the one built here, which calls the signing library directly.
SignStore library_signing() {
  return [](const folium_cos::document::Document& store, const folium_sign::pkcs12::DigitalId& id,
            const folium_sign::pdf::SignOptions& options) {
    return folium_sign::pdf::sign_inner(store, id, options, nullptr);
  };
}

std::expected<folium_cos::bytes::Buffer, EditError> sign(const Snapshot& doc,
                                                         const folium_sign::pkcs12::DigitalId& signer,
                                                         folium_sign::pdf::SignOptions options,
                                                         const SignStore& with) {
  if (!doc.store) return std::unexpected(EditError::cannot_edit(doc.edit_error));
  // The options came by value, so filling in the snapshot's date leaves the caller's copy alone; a
  // date the caller set wins.
  if (options.date.empty()) options.date = doc.signing_date;
  auto signed_bytes = with(*doc.store, signer, options);
  if (!signed_bytes) return std::unexpected(EditError(std::move(signed_bytes.error())));
  return folium_cos::bytes::make_buffer(std::move(*signed_bytes));
}

}  // namespace folium_engine
