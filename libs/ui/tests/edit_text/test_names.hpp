#pragma once
// The names the tests of "Edit text & images" write without their namespace: edits, the
// application, a page's record, rectangles and points, and the test window. A test takes
// them in with `using namespace edit_text_test_names;`.

#include "folium/engine/edit.hpp"
#include "folium/render/inspect/page_info.hpp"
#include "folium/ui/forward.hpp"
#include "loom/ui/gui/types.hpp"
#include "../ui_harness.hpp"

namespace edit_text_test_names {

using folium_engine::Edit;
using folium_render::inspect::PageInfo;
using folium_ui::FoliumApp;
using folium_ui::Rect;
using folium_ui::testing::Harness;
using loom_ui::gui::Vec2;

}  // namespace edit_text_test_names
