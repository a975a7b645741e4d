// The view documents open with: the mode, the page layout, the zoom and whether form
// fields are highlighted.

#include <nlohmann/json.hpp>

#include "folium/ui/app.hpp"
#include "folium/ui/app/records.hpp"
#include "folium/ui/app/settings.hpp"

namespace folium_ui::settings {

namespace {

using nlohmann::json;

std::string_view layout_name(const canvas::ViewDefaults& v) {
  if (v.two_up) return v.continuous ? "two-up" : "two-page";
  return v.continuous ? "continuous" : "single";
}

constexpr Setting kCanvasSettings[] = {
    {.key = "default_mode",
     .fresh = R"("all")",
     .write = [](const FoliumApp& a) { return json(std::string(a.prefs.default_mode.name())); },
     .read =
         [](FoliumApp& a, const Saved& s) {
           if (auto n = read::enum_name(s.member("default_mode")))
             if (auto v = Mode::parse(*n)) a.prefs.default_mode = *v;
         }},
    {.key = "default_layout",
     .fresh = R"("continuous")",
     .write = [](const FoliumApp& a) { return json(std::string(layout_name(a.view_defaults))); },
     .read =
         [](FoliumApp& a, const Saved& s) {
           if (auto text = read::string(s.member("default_layout")))
             if (auto flags = canvas::parse_display_token(*text)) {
               a.view_defaults.two_up = flags->first;
               a.view_defaults.continuous = flags->second;
             }
         }},
    {.key = "highlight_fields",
     .fresh = "false",
     .write = [](const FoliumApp& a) { return json(a.view_defaults.highlight_fields); },
     .read =
         [](FoliumApp& a, const Saved& s) {
           if (auto v = read::boolean(s.member("highlight_fields")))
             a.view_defaults.highlight_fields = *v;
         }},
    {.key = "default_zoom",
     .fresh = R"("fit-width")",
     .write = [](const FoliumApp& a) { return json(a.view_defaults.zoom_name()); },
     .read =
         [](FoliumApp& a, const Saved& s) {
           if (auto text = read::string(s.member("default_zoom")))
             if (auto v = a.view_defaults.with_zoom(*text)) a.view_defaults = *v;
         }},
};

}  // namespace

void register_canvas(Registry& registry) { registry.add(kCanvasSettings); }

}  // namespace folium_ui::settings
