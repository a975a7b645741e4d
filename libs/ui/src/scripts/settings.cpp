// Whether documents' JavaScript runs.

#include <nlohmann/json.hpp>

#include "folium/engine/session.hpp"
#include "folium/ui/app/settings.hpp"
#include "folium/ui/scripts/script_console.hpp"

namespace folium_ui::settings {

namespace {

using nlohmann::json;

void read_javascript(folium_engine::Session& session, const Saved& s) {
  if (auto v = read::boolean(s.member("javascript"))) session.javascript_off = !*v;
}

constexpr Setting kScriptSettings[] = {
    {.key = "javascript",
     .fresh = "true",
     .write = [](const FoliumApp& a) { return json(!scripts_off_of(a)); },
     .read =
         [](FoliumApp& a, const Saved& s) {
           if (auto v = read::boolean(s.member("javascript"))) set_scripts_off(a, !*v);
         },
     .read_session = read_javascript},
};

}  // namespace

void register_scripts(Registry& registry) { registry.add(kScriptSettings); }

}  // namespace folium_ui::settings
