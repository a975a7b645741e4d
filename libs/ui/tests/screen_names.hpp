#pragma once
// The names the screen tests write without their namespace: the toolkit's harness and the
// registry it is read through, the application, its dialogs and the fake services a family
// is built from, an open document's id, an edit and a page's record. A test takes them in
// with `using namespace screen_test_names;`. `Rect` is not among them: several libraries
// name their own, and a test that takes one of those in as well would find two.

#include "folium/engine/doc_id.hpp"
#include "folium/ui/dialog.hpp"
#include "folium/ui/forward.hpp"
#include "loom/ui/gui/harness.hpp"
#include "loom/ui/gui/input.hpp"
#include "loom/ui/gui/registry.hpp"

// Named by the tests that use them, which include what defines them.
namespace folium_render::inspect {
struct PageInfo;
}  // namespace folium_render::inspect
namespace folium_ui::fakes {
struct FakeServices;
}  // namespace folium_ui::fakes

namespace screen_test_names {

using folium_engine::DocId;
using folium_engine::Edit;
using folium_render::inspect::PageInfo;
using folium_ui::Dialog;
using folium_ui::DialogId;
using folium_ui::FoliumApp;
using folium_ui::fakes::FakeServices;
using loom_ui::gui::ActionKind;
using loom_ui::gui::Harness;
using loom_ui::gui::InputEvent;
using loom_ui::gui::Role;
using loom_ui::gui::Ui;
using loom_ui::gui::Vec2;
using loom_ui::gui::WidgetNode;

}  // namespace screen_test_names
