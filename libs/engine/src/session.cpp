// The session as a whole: documents by identifier, closing, recovery snapshots, the
// warning-list rule, the render worker rule, render pools, blank documents.

#include "folium/engine/session.hpp"
#include "folium/engine/session_steps.hpp"

#include "folium/create/create.hpp"
#include "folium/create/images.hpp"
#include "folium/engine/sources.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "errors.hpp"
#include "gated_reads.hpp"
#include "reader_password.hpp"

namespace folium_engine {

// One processor is left free where there is more than one, and the count is capped at seven: 2
// gives 1, 4 gives 3, 8 and 16 both give 7.
std::size_t render_workers(unsigned processors) {
  // Zero means the count is unknown; working_pool also passes it when no processors function is
  // set.
  if (processors == 0) return 3;
  // Without this case the formula below would give a single processor no workers.
  if (processors == 1) return 1;
  return std::min<std::size_t>(processors, 8) - 1;
}

void note_warnings(std::vector<folium_render::inspect::DocWarning>& list,
                   const std::vector<folium_render::inspect::DocWarning>& more) {
  for (const auto& text : more) {
    if (std::find(list.begin(), list.end(), text) != list.end()) continue;
    // A full list takes nothing more, but one already longer than the limit is not cut down.
    if (list.size() >= MAX_WARNINGS) continue;
    list.push_back(text);
  }
}

SharedSignatures signatures_of(const Store& store, const Buffer& bytes,
                               const folium_sign::pdf::TrustStore& trust,
                               folium_sign::pdf::DigestCache& digests, const Faults& faults) {
  return std::make_shared<const std::vector<folium_sign::pdf::SignatureInfo>>(
      gated::signatures(faults.read_gate, store, bytes, trust, digests));
}

Session::Session()
    : trusted(std::make_shared<const folium_sign::pdf::TrustStore>()),
      faults(Faults::defaults()) {}

// Though const, this may finish the reads of the document it finds, so a lookup can take time. The
// pointer holds until close removes the document; opening others does not move it.
const Document* Session::get(DocId id) const {
  for (const std::unique_ptr<Document>& doc : documents_)
    if (doc->id == id) {
      // What the open held back is read now, for whoever looks: the document is the
      // session's own, held without const.
      if (doc->reads_on_first_need && doc->reads_pending()) await_reads(*doc);
      return doc.get();
    }
  return nullptr;
}

Document* Session::get_mut(DocId id) {
  return const_cast<Document*>(std::as_const(*this).get(id));
}

// Walks the list itself rather than calling get, which could set off held-back reads just to count
// pages.
std::optional<std::size_t> page_count(const Session& session, DocId id) {
  for (const Document& doc : session.documents())
    if (doc.id == id) return doc.info.pages.size();
  return std::nullopt;
}

// Destroys the document, so pointers obtained from get end here; an unknown identifier changes
// nothing.
void Session::close(DocId id) {
  std::erase_if(documents_, [&](const std::unique_ptr<Document>& doc) { return doc->id == id; });
}

std::vector<RecoverySnapshot> Session::autosave_snapshots() {
  std::vector<RecoverySnapshot> out;
  for (Document& doc : documents()) {
    if (!doc.modified || doc.generation == doc.autosaved_generation) continue;
    // A form whose layout is owed holds the pages laid out before over its new data: its copy
    // waits for the new pages.
    if (doc.relayout_owed) continue;
    // Each generation is handed out once: after a snapshot at generation 6, the document is passed
    // over until an edit makes it 7. A document skipped above keeps its old mark and is tried
    // again on the next call.
    doc.autosaved_generation = doc.generation;
    const bool encrypted =
        doc.info.encrypted || (doc.editor && doc.editor->store.security != nullptr);
    out.push_back(RecoverySnapshot{doc.name, doc.path, doc.bytes, doc.id, encrypted});
  }
  return out;
}

void Session::mark_recovered(DocId id, std::optional<std::string> path) {
  Document* doc = get_mut(id);
  if (!doc) return;
  doc->path = std::move(path);
  doc->modified = true;
  // The recovered bytes are in no file yet.
  if (doc->editor) doc->editor->saved.reset();
  doc->generation += 1;
  // Matching the generation just raised keeps the next autosave from copying the recovered content
  // again, while modified stays set.
  doc->autosaved_generation = doc->generation;
}

// Swaps the pool for an empty one without workers, then points both byte fields at the store's
// source. Pages can be drawn again only once a working pool is back, as show_released provides.
void Session::release_working(Document& doc) const {
  if (!doc.editor) return;
  doc.pool = folium_render::raster::RenderPool::with_mode(folium_cos::bytes::make_buffer({}), 0,
                                                          doc.render, true);
  doc.display_bytes = doc.editor->store.source();
  doc.bytes = doc.editor->store.source();
}

// The render settings changed here reach a pool only when it is built, so this has to come before
// working_pool; an existing pool is not touched.
void detail::adopt_keys(Document& doc) {
  if (!doc.editor) return;
  const auto open = reader_password(&doc.editor->store, doc.editor->keys.open);
  doc.password = open;
  doc.render.password = open ? std::make_shared<const std::string>(*open) : nullptr;
  doc.render.refused = rewrite_when_refused(open);
}

folium_render::raster::RenderPool Session::working_pool(const Document& doc) const {
  const std::size_t workers = render_workers(faults.processors ? faults.processors() : 0);
  return folium_render::raster::RenderPool::with_mode(doc.display_bytes, workers, doc.render,
                                                      false);
}

void Session::show_released(Document& doc) const { doc.pool = working_pool(doc); }

}  // namespace folium_engine
