/*
 * Short makers for EditError values, so that operations need not spell out the alternative or wrap
 * its payload themselves.
 */
#pragma once
// The session errors this library's operations give, made in one place.

#include <optional>
#include <string>

#include "folium/engine/edit_error.hpp"

namespace folium_engine::errors {

inline EditError no_such_document() { return EditError::no_such_document(); }
inline EditError cannot_edit(const std::optional<Reason>& why) { return EditError::cannot_edit(why); }
// The reason is taken by value and moved on, so a caller can hand over a temporary without a copy.
inline EditError write_failed(Reason why) { return EditError::write_failed(std::move(why)); }
inline EditError reopen_failed(Reason why) { return EditError::reopen_failed(std::move(why)); }
inline EditError signed_needs_incremental() { return EditError::SignedNeedsIncremental{}; }
// Wraps the bare message in the library's own error type first.
inline EditError create(std::string message) {
  return EditError::Create{folium_create::CreateError(std::move(message))};
}

}  // namespace folium_engine::errors
