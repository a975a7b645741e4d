#pragma once
// A page's content streams: the entries its /Contents lists, and their bytes joined under
// one bound for the whole page.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <vector>

#include "folium/cos/document.hpp"

namespace folium_model {

// The entries of a page's /Contents as the page lists them: the elements of its array (a
// reference to an array is followed), or the one entry itself, a reference kept as it
// stands (even one to a missing object). Nothing for a missing or null entry. The entries
// are not resolved: a writer can tell the streams apart by their references.
std::vector<folium_cos::object::Object> content_parts(const folium_cos::document::Document& doc,
                                                      const folium_cos::object::Object* contents);

// The decoded bytes of every stream among `content_parts`, each followed by a line feed,
// decoded strictly. `budget` bounds the whole page, not each stream, so that one large
// stream listed many times cannot decode past it: a part that does not fit, or one that
// fails to decode, is the error (CosError::Decode). Entries that are not streams are passed
// over, as viewers do.
std::expected<std::vector<std::uint8_t>, folium_cos::CosError> joined_content(
    const folium_cos::document::Document& doc, const folium_cos::object::Object* contents,
    std::size_t budget = folium_cos::object::MAX_DECODED);

}  // namespace folium_model
