// The frame's stages whose operations are not built yet, one small function each, so
// that each can be replaced where its operation arrives: the answers neutral (no unsaved
// work, typing always committed), the rest doing nothing.

#include "folium/ui/app.hpp"
#include "folium/ui/ui_scale.hpp"

namespace folium_ui {

bool FoliumApp::has_unsaved_work(std::size_t) const { return false; }
void FoliumApp::resolve_close(loom_ui::gui::Context&, CloseChoice) {}
bool FoliumApp::process_pending_edits() { return true; }
void FoliumApp::poll_ocr() {}
void FoliumApp::poll_optimize() {}
void FoliumApp::poll_action() {}
void FoliumApp::complete_grid_drop() {}
void FoliumApp::take_dropped_files() {}
void FoliumApp::serve_control(loom_ui::gui::Context&) {}
void FoliumApp::take_picked_results() {}
void FoliumApp::copy_picked_image(std::size_t) {}

void FoliumApp::apply_motion(loom_ui::gui::Context& c) {
  motion.frame(c, animation_effects, c.time());
}

namespace canvas {
void shortcuts(FoliumApp&, loom_ui::gui::Context&, std::size_t) {}
void DocView::select_all() {}
}  // namespace canvas

namespace prepare {
void select_all(FoliumApp&, folium_engine::DocId) {}
}  // namespace prepare

namespace ui_scale {
void sync(loom_ui::gui::Context&, float factor, State& state) { state.applied = factor; }
}  // namespace ui_scale

}  // namespace folium_ui
