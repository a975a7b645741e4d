#pragma once
// Removing, from the pages' XObject resources, the images and forms that no stream of the
// document names. All or nothing: when any reachable stream cannot be searched with
// certainty, nothing is removed. The objects themselves are left for a full rewrite, which
// keeps only what the trailer reaches, to drop.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>

#include "folium/cos/document.hpp"
#include "folium/optimize/optimize.hpp"

namespace folium_optimize::unused {

// How a referrer uses an object: as a picture (Mask, SMask, Image, Thumb or an XObject
// dictionary's value), as an XObject dictionary, or otherwise.
enum class Use : std::uint8_t { Graphic, XObjects, Other };

// More decoded bytes than this in all and the search gives up.
inline constexpr std::uint64_t MAX_TOTAL_DECODED = std::uint64_t{1} << 31;
// The progress callback is asked each time this many more bytes were decoded.
inline constexpr std::uint64_t PROGRESS_STEP = std::uint64_t{64} << 20;

// The number of XObject entries removed.
std::expected<std::size_t, OptimizeError> remove_unused(folium_cos::document::Document& doc,
                                                        std::span<const folium_cos::object::ObjRef> pages,
                                                        const Progress& progress);

}  // namespace folium_optimize::unused
