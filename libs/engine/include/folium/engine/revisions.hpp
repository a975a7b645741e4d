#pragma once
// An earlier revision of an open document, read from a snapshot of it and opened beside it.

#include <cstddef>
#include <expected>

#include "folium/engine/doc_id.hpp"
#include "folium/engine/edit_error.hpp"

namespace folium_engine {

class Session;

// Opens revision `revision` (from 1) of document `id` as a new document of the session,
// named "{name} (revision N).pdf" and read with the document's password.
std::expected<DocId, EditError> open_revision(Session& session, DocId id, std::size_t revision);

}  // namespace folium_engine
