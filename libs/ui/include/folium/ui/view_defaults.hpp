#pragma once
// The view a new document tab starts with (a reading preference), and the tokens the
// options name a display by. The canvas opens tabs with it; the preferences dialog and the
// settings change it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace folium_ui::canvas {

// The view new documents start with.
struct ViewDefaults {
  float zoom = 1.0f;
  std::uint8_t zoom_kind = 0;  // 0 fit-width, 1 fit-page, 2 fit-height, 3 percentage
  bool two_up = false;
  bool continuous = true;
  bool highlight_fields = false;

  // "fit-width", "fit-page" or the whole percentage followed by "%".
  std::string zoom_name() const;
  // "fit-width"/"fit-page" in any case, or a percentage 8 to 6400 with an optional "%".
  std::optional<ViewDefaults> with_zoom(std::string_view text) const;
  friend bool operator==(const ViewDefaults&, const ViewDefaults&) = default;
};
// (two pages side by side, continuous) for "single", "continuous", "two-page", "two-up"
// and "two-up-single", trimmed and in any ASCII case.
std::optional<std::pair<bool, bool>> parse_display_token(std::string_view text);

}  // namespace folium_ui::canvas
