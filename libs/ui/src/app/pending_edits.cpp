// The edit a tab's view queued while drawing, applied at the start of the next frame.

#include "folium/ui/app.hpp"

namespace folium_ui {

bool FoliumApp::process_pending_edits() {
  const auto tab = active_document();
  if (!tab || *tab >= doc_views.size()) return true;
  auto& view = doc_views[*tab];
  if (!view.pending_edit) return true;
  folium_engine::Edit edit = std::move(*view.pending_edit);
  view.pending_edit.reset();
  // A refusal reaches the notification through the edit path.
  apply_edit(std::move(edit));
  return true;
}

}  // namespace folium_ui
