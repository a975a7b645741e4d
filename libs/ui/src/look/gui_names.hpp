#pragma once
// The toolkit's everyday names, short, for every screen: each draws into a `Ui` within a
// `Rect`, asks for a `Response` and records a `Role` under an `Id`.

#include "loom/ui/gui/context.hpp"

namespace folium_ui {

using loom_ui::gui::Context;
using loom_ui::gui::Id;
using loom_ui::gui::Rect;
using loom_ui::gui::Response;
using loom_ui::gui::Role;
using loom_ui::gui::Ui;
using loom_ui::gui::Vec2;

}  // namespace folium_ui
