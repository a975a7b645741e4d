// Whether documents' JavaScript runs.

#include <nlohmann/json.hpp>

#include "folium/engine/session.hpp"
#include "folium/ui/scripts/settings.hpp"
#include "folium/ui/shared/settings_registry.hpp"

namespace folium_ui::settings {

namespace {

using nlohmann::json;

void read_javascript(folium_engine::Session& session, const Saved& s) {
  // The saved value says scripts are on and the session's flag says they are off, hence the
  // negation. A missing or non-boolean value leaves the session unchanged.
  if (auto v = read::boolean(s.member("javascript"))) session.javascript_off = !*v;
}

constexpr Key kScriptKeys[] = {
    {.key = "javascript", .fresh = "true", .read_session = read_javascript},
};

}  // namespace

std::span<const Key> script_keys() { return kScriptKeys; }

// Both callbacks keep a reference to the session, so it must outlive their use by the registry.
void bind_scripts(Registry& r, folium_engine::Session& session) {
  r.bind(
      "javascript", [&session] { return json(!session.javascript_off); },
      [&session](const Saved& s) { read_javascript(session, s); });
}

}  // namespace folium_ui::settings
