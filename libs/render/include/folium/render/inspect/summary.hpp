#pragma once
// The sections of the structure summary that `Inspector::fill` runs besides its own
// annotation and font listings. Each reads from the catalog and writes its part of the
// summary; none fails, and each is bounded against hostile files.

#include <cstddef>
#include <cstdint>

#include "folium/render/inspect/doc_info.hpp"
#include "folium/render/inspect/inspector.hpp"

namespace folium_render::inspect {

// Limits of the page-label number tree and of the labels it makes.
inline constexpr std::uint64_t MAX_LABEL_TREE_DEPTH = 32;
inline constexpr std::uint64_t LABEL_TREE_BUDGET = 200'000;
inline constexpr std::size_t MAX_LABEL_BYTES = 1024;
// Outline items listed at most, and the deepest level listed (the top is level 0).
inline constexpr std::size_t MAX_OUTLINE_ITEMS = 10'000;
inline constexpr std::size_t MAX_OUTLINE_LEVELS = 33;
// Member references the radio-button groups of layers may hold in all.
inline constexpr std::size_t RADIO_GROUP_BUDGET = 4096;

// Replaces page labels by those of the /PageLabels number tree; trouble is reported in
// `warnings` (a damaged tree drops every label).
void read_page_labels(const Inspector& in, const structure::Dict& catalog, DocInfo& info);
// The bookmarks, with `outline_truncated` set when a limit cut them.
void read_outline(const Inspector& in, const structure::Dict& catalog, DocInfo& info);
// The fields of the AcroForm tree, then those of widgets the tree does not reach.
void read_fields(const Inspector& in, const structure::Dict& catalog, DocInfo& info);
// The optional-content groups with their default visibility, and their radio groups.
void read_layers(const Inspector& in, const structure::Dict& catalog, DocInfo& info);

}  // namespace folium_render::inspect
