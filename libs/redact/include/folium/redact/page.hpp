#pragma once
// One page's content taken apart into its streams, and one page redacted in place: the
// content pass that applying the marks runs for each page that has them.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include "folium/cos/document.hpp"
#include "folium/redact/error.hpp"
#include "folium/redact/interp.hpp"

namespace folium_redact {

// A page's content elements as the page lists them and, in the same order, their decoded
// bytes (null gives none); an element that is neither a stream nor null, or a stream that
// cannot be decoded, makes the page unreadable.
struct PageStreams {
  std::vector<folium_cos::object::Object> elements;
  std::vector<std::vector<std::uint8_t>> decoded;
};
std::expected<PageStreams, RedactError> page_streams(const folium_cos::document::Document& store,
                                                     const folium_cos::object::Dict& page,
                                                     std::size_t index);

// Takes what lies under `rects` out of page `index`'s content, leaving the marks: each
// changed stream becomes a new Flate stream (the old object stays, another page may share
// it), the page gets its new contents and resources directly, and its structure elements
// are cleaned. A page with vertical-writing text under a mark is refused.
std::expected<void, RedactError> redact_page(folium_cos::document::Document& store,
                                             std::size_t index, std::span<const Rect> rects,
                                             Tally& tally);
// The same, adding to `unlinked` the image and form XObjects the page no longer names
// because what they drew was under a mark.
std::expected<void, RedactError> redact_page(folium_cos::document::Document& store,
                                             std::size_t index, std::span<const Rect> rects,
                                             Tally& tally,
                                             std::vector<folium_cos::object::ObjRef>& unlinked);

// Takes the XObjects `unlinked` out of the resources of every page that names them without
// drawing them: resources several pages share are split, each such page getting its own
// copy, so that a picture taken off one page is reachable from no page and a full rewrite
// leaves it behind. A page that draws one keeps it.
std::expected<void, RedactError> detach_undrawn(
    folium_cos::document::Document& store,
    const std::vector<folium_cos::object::ObjRef>& unlinked);

}  // namespace folium_redact
