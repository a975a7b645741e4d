#include "folium/ui/canvas/drag_preview.hpp"

namespace folium_ui::drag_preview {

namespace {

// The page and index of a move or resize of one comment.
std::optional<std::pair<std::uint64_t, std::uint64_t>> moved_comment(
    const folium_engine::Edit& edit) {
  using E = folium_engine::Edit;
  if (const auto* m = edit.get_if<E::MoveAnnotation>()) return std::pair{m->page, m->index};
  if (const auto* r = edit.get_if<E::ResizeAnnotation>()) return std::pair{r->page, r->index};
  return std::nullopt;
}

}  // namespace

void after_edit(Cache& cache, const folium_engine::Edit& edit, std::uint64_t generation) {
  const auto moved = moved_comment(edit);
  if (moved && cache.key && cache.layers && cache.key->page == moved->first &&
      cache.key->index == moved->second) {
    cache.key->generation = generation;
    cache.hold = true;
    return;
  }
  cache.key.reset();
  cache.layers.reset();
  cache.ratio_known = false;
}

}  // namespace folium_ui::drag_preview
