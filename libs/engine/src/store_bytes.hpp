#pragma once
// The bytes of an edited store, as saving and refreshing hand them out.

#include <expected>

#include "folium/cos/writer.hpp"
#include "folium/engine/session.hpp"

namespace folium_engine {

// True when the store holds anything the bytes it was read from do not.
inline bool holds_changes(const Store& store) {
  return !store.slots.empty() || store.security_changed || store.needs_full_rewrite;
}

// The store's changes appended to the bytes it was read from as an incremental update, or
// those bytes as they are when it holds none.
std::expected<Buffer, EditError> incremental_bytes(const Store& store,
                                                   const folium_cos::writer::WriteOptions& options);

// Whether the session reads the store otherwise than it is written: repaired when read, or
// with a page tree that other readers would read otherwise.
bool read_with_repairs(const Store& store);

// The store written whole, its page tree flat where other readers would read it otherwise
// than the session: what the first save of a repaired document writes.
std::expected<Buffer, EditError> repaired_bytes(const Store& store,
                                                const folium_cos::writer::WriteOptions& options);

}  // namespace folium_engine
