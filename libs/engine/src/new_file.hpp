#pragma once
// A new file written in full from a store that belongs to no document: what the features
// that make a file from a snapshot (a comparison report, a comment summary) and the session's
// own new files write.

#include <cstdint>
#include <expected>
#include <optional>

#include "folium/cos/bytes.hpp"
#include "folium/cos/document.hpp"
#include "folium/engine/edit_error.hpp"

namespace folium_engine {

// The bytes of `store` written in full, with `date` (seconds since 1970) as their
// modification date when there is one.
std::expected<folium_cos::bytes::Buffer, EditError> write_new_file(
    const folium_cos::document::Document& store, std::optional<std::int64_t> date);

}  // namespace folium_engine
