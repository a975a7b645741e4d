#pragma once
// Opening a file for a job that edits and saves it without showing it (the Action Wizard's
// runs, searchable copies), and whether a document is signed, read as such a job reads it.

#include <expected>
#include <optional>
#include <string>

#include "folium/engine/session.hpp"

namespace folium_engine {

// As `Session::open`, but the page reads are never made as a whole, even when the document
// is looked up; each step reads what it needs of them (`Document::job_reads`). A document
// whose open had to make them (an XFA form, one drawn from a rewrite) keeps them, as
// `Session::open` would.
std::expected<DocId, folium_render::OpenError> open_for_job(Session& session, std::string name,
                                                            Buffer bytes,
                                                            std::optional<std::string> password);

// Whether the document holds a signature: its signatures read now, over the store and bytes
// as they stand, for a document opened for a job; else those its page reads gave, waited for.
bool signed_now(const Session& session, Document& doc);
bool signed_now(Session& session, DocId id);

}  // namespace folium_engine
