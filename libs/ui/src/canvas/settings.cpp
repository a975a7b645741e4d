// The view documents open with: the mode, the page layout, the zoom and whether form
// fields are highlighted.

#include <nlohmann/json.hpp>

#include "folium/ui/app/services.hpp"
#include "folium/ui/canvas/settings.hpp"
#include "folium/ui/shared/settings_registry.hpp"
#include "folium/ui/view_defaults.hpp"

namespace folium_ui::settings {

namespace {

using nlohmann::json;

// The two flags make four names, which the default_layout binding writes out and later reads back
// through parse_display_token, so both sides must agree on the spelling.
std::string_view layout_name(const canvas::ViewDefaults& v) {
  if (v.two_up) return v.continuous ? "two-up" : "two-page";
  return v.continuous ? "continuous" : "single";
}

// The fresh values are JSON text, which is why the strings carry their own quotes. Each key must
// match the name bound in bind_canvas.
constexpr Key kCanvasKeys[] = {
    {.key = "default_mode", .fresh = R"("all")"},
    {.key = "default_layout", .fresh = R"("continuous")"},
    {.key = "highlight_fields", .fresh = "false"},
    {.key = "default_zoom", .fresh = R"("fit-width")"},
};

}  // namespace

std::span<const Key> canvas_keys() { return kCanvasKeys; }

// The callbacks hold defaults by reference, so it must outlive the registry's use of them.
void bind_canvas(Registry& r, Preferences& prefs, canvas::ViewDefaults& defaults) {
  bind_named(r, "default_mode", prefs.default_mode);
  r.bind(
      "default_layout", [&defaults] { return json(std::string(layout_name(defaults))); },
      [&defaults](const Saved& s) {
        // A value that is not read as a string, or a token that does not parse, leaves both flags
        // unchanged.
        if (auto text = read::string(s.member("default_layout")))
          if (auto flags = canvas::parse_display_token(*text)) {
            defaults.two_up = flags->first;
            defaults.continuous = flags->second;
          }
      });
  bind_flag(r, "highlight_fields", defaults.highlight_fields);
  r.bind(
      "default_zoom", [&defaults] { return json(defaults.zoom_name()); },
      [&defaults](const Saved& s) {
        // with_zoom yields a whole ViewDefaults or nothing, so an unaccepted name keeps the
        // current zoom.
        if (auto text = read::string(s.member("default_zoom")))
          if (auto v = defaults.with_zoom(*text)) defaults = *v;
      });
}

}  // namespace folium_ui::settings
