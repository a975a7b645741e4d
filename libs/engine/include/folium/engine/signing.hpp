#pragma once
// Signing a document from a snapshot: the bytes of the document signed as one incremental
// update. Nothing here touches a session, so it may run on any thread; the session takes the
// signed bytes in once they are written (`Session::mark_signed`).

#include <cstdint>
#include <expected>
#include <functional>
#include <vector>

#include "folium/cos/bytes.hpp"
#include "folium/cos/document.hpp"
#include "folium/engine/edit_error.hpp"
#include "folium/engine/sign_store.hpp"
#include "folium/engine/snapshot.hpp"
#include "folium/sign/error.hpp"
#include "folium/sign/pdf.hpp"

namespace folium_engine {


// The signing library's signing of a store, without a timestamp authority.
SignStore library_signing();

// The bytes of the snapshot's document signed with `signer` by `with`, dated when the snapshot
// was taken unless `options.date` says otherwise. A document that cannot be edited is refused.
std::expected<folium_cos::bytes::Buffer, EditError> sign(const Snapshot& doc,
                                                         const folium_sign::pkcs12::DigitalId& signer,
                                                         folium_sign::pdf::SignOptions options,
                                                         const SignStore& with = library_signing());

}  // namespace folium_engine
