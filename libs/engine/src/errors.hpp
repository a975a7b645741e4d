#pragma once
// The session errors this library's operations give, made in one place.

#include <string>

#include "folium/engine/pending.hpp"

namespace folium_engine::errors {

inline EditError of(EditError::Kind kind, std::string text = {}) {
  return EditError{kind, std::move(text)};
}
inline EditError no_such_document() { return of(EditError::Kind::NoSuchDocument); }
inline EditError cannot_edit(std::string why) { return of(EditError::Kind::CannotEdit, std::move(why)); }
inline EditError write_failed(std::string why) { return of(EditError::Kind::WriteFailed, std::move(why)); }
inline EditError reopen_failed(std::string why) { return of(EditError::Kind::ReopenFailed, std::move(why)); }
inline EditError signed_needs_incremental() { return of(EditError::Kind::SignedNeedsIncremental); }
inline EditError sign(std::string message) { return of(EditError::Kind::Sign, std::move(message)); }
inline EditError create(std::string message) { return of(EditError::Kind::Create, std::move(message)); }

}  // namespace folium_engine::errors
