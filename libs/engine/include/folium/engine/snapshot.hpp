#pragma once
// A shared, read-only view of one open document at one moment: what the features that only
// read a document (printing, signing, export, comparison, the comment summary, recognition)
// take instead of the session. Copying a snapshot shares everything it holds; later edits
// of the document never reach it, and it never changes the document: what a feature makes
// of it comes back through `Session::apply` or the signed-save step.

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "folium/cos/bytes.hpp"
#include "folium/cos/document.hpp"
#include "folium/cos/error.hpp"
#include "folium/engine/doc_id.hpp"
#include "folium/engine/edit_error.hpp"
#include "folium/render/inspect/doc_info.hpp"

namespace folium_engine {

struct Snapshot {
  DocId id;
  std::string name;
  // A copy of the working copy as it stood, with its unsaved changes; null for a document
  // that cannot be edited, whose bytes are then what the features read.
  std::shared_ptr<const folium_cos::document::Document> store;
  // Why the object layer could not read the document, when `store` is null.
  std::optional<Reason> edit_error;
  folium_cos::bytes::Buffer bytes;  // the document's current file bytes
  std::shared_ptr<const folium_render::inspect::DocInfo> summary;
  std::optional<std::string> password;  // the one the document was opened with
  // What the rasteriser reads instead of `bytes` when it refuses them (the pages' own
  // rewrite); empty when it never did.
  std::function<folium_cos::bytes::Buffer(const folium_cos::bytes::Buffer&)> refused;
  // Whether the summary's comments, links and attachments were still being read when the
  // snapshot was taken: what needs them reads them from `store` (or `read()`) instead of
  // waiting for the document's own reading.
  bool parts_pending = false;
  // The session's clock when the snapshot was taken (seconds since 1970): the date of a
  // file made from it. Nothing when the clock reads before 1970.
  std::optional<std::int64_t> taken_at;
  // The session's signing date when the snapshot was taken (`Session::signing_date`).
  std::string signing_date;

  // A store of its own to read or lay out: a copy of `store`, else the bytes read again
  // with the password.
  std::expected<folium_cos::document::Document, folium_cos::CosError> read() const;
};

}  // namespace folium_engine
