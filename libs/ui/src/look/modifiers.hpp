#pragma once
// The modifier keys as the bits of the held-modifier mask that a shortcut is matched on,
// named once here so that every screen tests the same bits.

#include "loom/ui/gui/keys.hpp"

namespace folium_ui::modifiers {

inline constexpr unsigned kShift = static_cast<unsigned>(loom_ui::gui::Modifier::Shift);
inline constexpr unsigned kControl = static_cast<unsigned>(loom_ui::gui::Modifier::Control);
inline constexpr unsigned kAlt = static_cast<unsigned>(loom_ui::gui::Modifier::Alt);
inline constexpr unsigned kSuper = static_cast<unsigned>(loom_ui::gui::Modifier::Super);

}  // namespace folium_ui::modifiers
