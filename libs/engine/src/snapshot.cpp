// A read-only view of one open document, taken from the session.

#include "folium/engine/snapshot.hpp"

#include "folium/engine/session.hpp"

namespace folium_engine {

// Copies one session document into a snapshot and gives a document back from it. The store is
// cloned when taken and again at each read, so neither later edits in the session nor changes by a
// reader reach it. Without an editor the snapshot has no store, and reading parses the bytes with
// the kept password.
std::expected<folium_cos::document::Document, folium_cos::CosError> Snapshot::read() const {
  if (store) return store->clone();
  return folium_cos::document::Document::open_with_stream_limit(
      bytes, password, folium_cos::document::FULL_DECODE_LIMIT);
}

std::expected<Snapshot, EditError> Session::snapshot(DocId id) const {
  const Document* doc = get(id);
  if (!doc) return std::unexpected(EditError::no_such_document());
  Snapshot out;
  out.id = id;
  out.name = doc->name;
  // Exactly one branch runs: a null store goes with the edit error that signing later reports.
  if (doc->editor)
    out.store = std::make_shared<const folium_cos::document::Document>(doc->editor->store.clone());
  else
    out.edit_error = doc->edit_error;
  out.bytes = doc->bytes;
  out.summary = std::make_shared<const folium_render::inspect::DocInfo>(doc->info);
  out.password = doc->password;
  out.refused = doc->render.refused;
  out.parts_pending = doc->later_parts.pending();
  out.taken_at = now();
  out.signing_date = signing_date();
  return out;
}

}  // namespace folium_engine
