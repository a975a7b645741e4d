#pragma once
// The small types FoliumApp's members are made of: the progress notice, the theme
// preference, the page tool and the file dialog request.

#include <cstdint>
#include <string>

#include "folium/ui/documents/pick_request.hpp"
#include "folium/ui/look/theme_names.hpp"

namespace folium_ui {

// The progress notice's record.
struct ProgressText {
  std::string text;
  float fraction = 0;
  bool cancel_offered = false;
};

using Theme = theme::ThemePreference;

// The page tool that takes pointer input on the page surface.
enum class PageTool : std::uint8_t {
  None,
  ColumnSelect,
  Snapshot,
  MarqueeZoom,
  Select,
  Hand,
  Crop,
  Link,
  Redact,
  AddText,
  EditText,
  EnhanceCamera,
  Sign,
  Certify
};

// A native file dialog as asked for (the broker's request).
using FileDialogRequest = pickers::DialogRequest;

}  // namespace folium_ui
