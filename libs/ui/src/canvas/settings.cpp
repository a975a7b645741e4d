// The view documents open with: the mode, the page layout, the zoom and whether form
// fields are highlighted.

#include <nlohmann/json.hpp>

#include "folium/ui/app/services.hpp"
#include "folium/ui/app/settings.hpp"
#include "folium/ui/canvas/view_defaults.hpp"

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
     .write =
         [](const FoliumApp& a) {
           return json(std::string(preferences_of(a).default_mode.name()));
         },
     .read =
         [](FoliumApp& a, const Saved& s) {
           if (auto n = read::enum_name(s.member("default_mode")))
             if (auto v = Mode::parse(*n)) preferences_of(a).default_mode = *v;
         }},
    {.key = "default_layout",
     .fresh = R"("continuous")",
     .write =
         [](const FoliumApp& a) {
           return json(std::string(layout_name(canvas::view_defaults_of(a))));
         },
     .read =
         [](FoliumApp& a, const Saved& s) {
           if (auto text = read::string(s.member("default_layout")))
             if (auto flags = canvas::parse_display_token(*text)) {
               canvas::view_defaults_of(a).two_up = flags->first;
               canvas::view_defaults_of(a).continuous = flags->second;
             }
         }},
    {.key = "highlight_fields",
     .fresh = "false",
     .write = [](const FoliumApp& a) { return json(canvas::view_defaults_of(a).highlight_fields); },
     .read =
         [](FoliumApp& a, const Saved& s) {
           if (auto v = read::boolean(s.member("highlight_fields")))
             canvas::view_defaults_of(a).highlight_fields = *v;
         }},
    {.key = "default_zoom",
     .fresh = R"("fit-width")",
     .write = [](const FoliumApp& a) { return json(canvas::view_defaults_of(a).zoom_name()); },
     .read =
         [](FoliumApp& a, const Saved& s) {
           if (auto text = read::string(s.member("default_zoom")))
             if (auto v = canvas::view_defaults_of(a).with_zoom(*text))
               canvas::view_defaults_of(a) = *v;
         }},
};

}  // namespace

void register_canvas(Registry& registry) { registry.add(kCanvasSettings); }

}  // namespace folium_ui::settings
