#pragma once
// The one place that turns GLFW's key codes into the toolkit's keys.

#include "loom/ui/gui/keys.hpp"

namespace folium {

// The toolkit's key for a GLFW key code; Unknown for codes the toolkit has no key for.
loom_ui::gui::Key key_from_glfw(int code);

}  // namespace folium
