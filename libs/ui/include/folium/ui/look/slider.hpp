#pragma once
// The slider of a number in a range, as the comment tools' controls, the export options and
// the scan settings show it.

#include <string_view>

#include "loom/ui/gui/context.hpp"

namespace folium_ui::widgets {

// A slider over `value` in lo..hi on `rect`, its value written after the track with
// `decimals` and `suffix`: a drag or a press on the track sets it in whole steps, registry
// steps add or take one step, a typed number (its suffix may follow) replaces it clamped
// to the range. True when it reported a change.
bool slider(loom_ui::gui::Ui& ui, loom_ui::gui::Rect rect, std::string_view label, double& value,
            double lo, double hi, double step, int decimals, std::string_view suffix);

}  // namespace folium_ui::widgets
