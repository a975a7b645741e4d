#pragma once
// The form of a password that readers other than the object layer are handed.

#include <folium/crypt/password.hpp>
#include <folium/crypt/security_handler.hpp>

#include <optional>
#include <string>

#include "folium/engine/session.hpp"

namespace folium_engine {

// `password` as the store's security handler authenticated it. AES-256 handlers (revisions
// 5 and 6) prepare a password with SASLprep before they hash it; the rasteriser and qpdf
// take the bytes they are given, so they are handed the prepared form, or a password that
// opened the object layer would fail everywhere else ("SªSL\u00ADprep" is "SaSLprep").
inline std::optional<std::string> reader_password(const Store* store,
                                                  const std::optional<std::string>& password) {
  if (!store || !password) return password;
  const auto& handler = store->output_handler();
  if (!handler || handler->encrypt_dict().revision < 5) return password;
  const folium_crypt::Bytes prepared = folium_crypt::sasl_password(*password);
  return std::string(prepared.begin(), prepared.end());
}

// Whether the empty password opens the store's file with full access (an AES-256 file
// whose owner password is empty): its encryption then keeps nothing from any reader. The
// rasteriser takes the empty password only as a user password, so such a file is drawn from
// a copy written in the clear, in memory only.
inline bool empty_password_owns(const Store& store) {
  const auto& handler = store.security;
  if (!handler || store.security_changed || !handler->has_key() || handler->restricted())
    return false;
  std::string id;
  if (const auto* ids = store.trailer.get("ID"); ids && ids->as_array() && !ids->as_array()->empty())
    if (const auto* first = ids->as_array()->front().as_string()) id = first->bytes;
  const auto opened = folium_crypt::SecurityHandler::open(
      handler->encrypt_dict(),
      folium_crypt::ByteView(reinterpret_cast<const std::uint8_t*>(id.data()), id.size()),
      std::string());
  return opened && !opened->restricted();
}

}  // namespace folium_engine
