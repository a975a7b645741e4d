#pragma once
// An earlier revision of an open document, read from a snapshot of it and opened beside it.

#include <cstddef>
#include <expected>
#include <optional>
#include <string>

#include "folium/cos/bytes.hpp"
#include "folium/engine/doc_id.hpp"
#include "folium/engine/edit_error.hpp"

namespace folium_engine {

class Session;

// The file of revision `revision` (from 1) of document `id`: the name its document takes,
// "{name} (revision N).pdf", the document's bytes up to that revision's end, and the password
// the document was opened with.
struct RevisionFile {
  std::string name;
  folium_cos::bytes::Buffer bytes;
  std::optional<std::string> password;
};
std::expected<RevisionFile, EditError> revision_file(const Session& session, DocId id,
                                                     std::size_t revision);

// Opens revision `revision` (from 1) of document `id` as a new document of the session,
// named "{name} (revision N).pdf" and read with the document's password.
std::expected<DocId, EditError> open_revision(Session& session, DocId id, std::size_t revision);

}  // namespace folium_engine
