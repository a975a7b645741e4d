/*
 * Visits the edit and reads its type's static traits to tell what it changes on screen, deciding
 * at compile time which optional fields are filled.
 */
#include "folium/engine/edit_effects.hpp"

#include <type_traits>

namespace folium_engine {

EditEffects effects_of(const Edit& edit, std::uint64_t pages) {
  return edit.visit([pages](const auto& e) {
    using T = std::decay_t<decltype(e)>;
    EditEffects out;
    out.redraw = T::traits.redraw;
    if constexpr (T::traits.redraw == Redraw::Page) out.page = page_of_type(e);
    if constexpr (requires { T::placed_pages(e, pages); })
      out.placed_pages = T::placed_pages(e, pages);
    out.comments = T::traits.comments;
    // This is an address, not a copy, so it holds only while the comment referred to lives.
    if constexpr (T::traits.comments == CommentChange::Added)
      out.added_comment = &T::added_comment(e);
    if constexpr (T::traits.loads_font) out.font_page = e.page;
    return out;
  });
}

}  // namespace folium_engine
