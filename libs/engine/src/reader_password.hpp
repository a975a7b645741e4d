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

}  // namespace folium_engine
