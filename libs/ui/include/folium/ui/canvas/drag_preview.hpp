#pragma once
// The tab's preview of a picture signature being dragged or resized: the page drawn once
// without the stamp, with the picture painted on top where the gesture puts it. The page
// surface prepares the layers; an applied edit decides whether the prepared preview is
// still the right one.

#include <cstdint>
#include <optional>
#include <string>

#include "folium/engine/edit.hpp"

namespace folium_ui::drag_preview {

// Which stamp a preview was made for: the document's change counter at the time, the
// page and the annotation's index on that page.
struct Key {
  std::uint64_t generation = 0;
  std::uint64_t page = 0;
  std::uint64_t index = 0;
  friend bool operator==(const Key&, const Key&) = default;
};

// The prepared preview: the names of the picture's and the background's textures.
struct Layers {
  std::string image = "signature-drag-image";
  std::string background = "signature-drag-background";
  friend bool operator==(const Layers&, const Layers&) = default;
};

struct Cache {
  std::optional<Key> key;
  std::optional<Layers> layers;
  // Keep painting the preview although no gesture runs (the moved stamp's page is being
  // drawn again).
  bool hold = false;
  bool ratio_known = false;
  float ratio = 1;
  friend bool operator==(const Cache&, const Cache&) = default;
};

// After an edit was applied: a move or resize of the very stamp the ready preview was made
// for keeps it, stamped with the document's new change counter and held; any other edit
// drops it, since the page under it may have changed.
void after_edit(Cache& cache, const folium_engine::Edit& edit, std::uint64_t generation);

}  // namespace folium_ui::drag_preview
