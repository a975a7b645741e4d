#pragma once
// The readers the session runs over a document's bytes and store: its summary, its links and
// its signatures. An open leaves some of them for later; before each the session asks the
// gate of its faults (faults.hpp), where tests hold a read back, count it or make it fail.

#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "folium/annot/links.hpp"
#include "folium/cos/bytes.hpp"
#include "folium/cos/document.hpp"
#include "folium/engine/read_gate.hpp"
#include "folium/render/inspect/doc_info.hpp"
#include "folium/render/inspect/inspect.hpp"
#include "folium/render/inspect/open_error.hpp"
#include "folium/sign/pdf.hpp"

namespace folium_engine {


// The summary of the bytes; the store, when given, was opened from those very bytes, and the
// objects its page walks read are taken instead of being parsed again. With a reading to set,
// the font list may be left for it.
std::expected<folium_render::inspect::DocInfo, folium_render::OpenError> inspect_summary(
    const folium_cos::bytes::Buffer& bytes, const std::optional<std::string>& password,
    const folium_cos::document::Document* store, folium_render::inspect::FontsReading* later);

// The same, also leaving a plain file's comments, links and attachments to the reading it
// sets, for an open that leaves its page reads for later.
std::expected<folium_render::inspect::DocInfo, folium_render::OpenError> inspect_leaving_parts(
    const folium_cos::bytes::Buffer& bytes, const std::optional<std::string>& password,
    const folium_cos::document::Document* store, folium_render::inspect::FontsReading* later,
    folium_render::inspect::PartsReading* parts);

// The summary of bytes that differ from those of a known summary only in the geometry of
// some pages; nothing when it cannot be made that way.
std::optional<folium_render::inspect::DocInfo> reinspect_pages(
    const folium_cos::bytes::Buffer& bytes, const std::optional<std::string>& password,
    const folium_render::inspect::DocInfo& previous,
    const std::vector<folium_render::inspect::ChangedPage>& changed);

// The links of the store's pages.
std::vector<folium_annot::links::LinkItem> read_links(const folium_cos::document::Document& store);

// Every signature and document time-stamp with its verdict; a signature that names no time
// of its own is judged now.
std::vector<folium_sign::pdf::SignatureInfo> read_signatures(
    const folium_cos::document::Document& store, const folium_cos::bytes::Buffer& bytes,
    const folium_sign::pdf::TrustStore& trust, folium_sign::pdf::DigestCache& digests);

}  // namespace folium_engine
