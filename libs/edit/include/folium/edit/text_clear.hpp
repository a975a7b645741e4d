#pragma once
// Preparing a paragraph for editing: taking its text off the page for the preview drawn under
// the text being typed, and the operators that make an invisible paragraph visible again.

#include <cstddef>
#include <expected>
#include <span>
#include <vector>

#include "folium/content/content.hpp"
#include "folium/content/matrix.hpp"
#include "folium/cos/document.hpp"
#include "folium/edit/error.hpp"
#include "folium/edit/text.hpp"

namespace folium_edit::text {

// Replaces every show operator of paragraph `block` of `page` (and of lines drawn over it)
// with a TJ that moves the pen just as far, so later text stays where it was. Meant for a
// throw-away copy: on an error the document may be partly changed.
std::expected<void, EditError> clear_block(Document& doc, std::size_t page, std::size_t block);

// The operators that make an invisible paragraph visible when it is rewritten: nothing for a
// visible one, fill rendering alone without a cover colour (`style.extra`), else cover
// rectangles under its lines first. `matrix` maps the space they are written in to user space.
std::expected<std::vector<Op>, EditError> reveal_ops(const TextBlock& block, std::span<const TextLine> lines,
                                                     std::size_t count, const BlockStyle& style,
                                                     const Matrix& matrix);

}  // namespace folium_edit::text
