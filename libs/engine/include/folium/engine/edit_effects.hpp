#pragma once
// What an applied edit changed that those who show the document follow, beyond what the
// session's refresh recomputes: which pages look different, where the pages it moved now
// stand, the comment it added or removed, and the page whose fonts grew. Read from each
// edit type's traits, so a reader never switches on the edit's type.

#include <cstdint>
#include <optional>
#include <vector>

#include "folium/engine/edit.hpp"

namespace folium_engine {

struct EditEffects {
  Redraw redraw = Redraw::Document;
  std::optional<std::uint64_t> page;  // with Redraw::Page: the page that changed
  // The pages the edit put in place, when it adds, moves or removes pages (empty when
  // they are gone); none when the page set keeps its order.
  std::optional<std::vector<std::uint64_t>> placed_pages;
  CommentChange comments = CommentChange::None;
  const folium_annot::NewAnnotation* added_comment = nullptr;  // with CommentChange::Added
  std::optional<std::uint64_t> font_page;  // a font was added to this page's resources
};

// The effects of `edit`, applied, on a document that has `pages` pages afterwards. A batch
// says nothing of its own: any page may have changed. `edit` must outlive the result.
EditEffects effects_of(const Edit& edit, std::uint64_t pages);

}  // namespace folium_engine
