// The settings text: one compact JSON object with every registered setting, members in
// byte order (the library's objects are ordered maps).

#include <nlohmann/json.hpp>

#include "folium/ui/app.hpp"
#include "folium/ui/app/settings.hpp"

namespace folium_ui {

std::string FoliumApp::persist() const {
  nlohmann::json out = nlohmann::json::object();
  for (const auto& s : settings_registry(*this).all())
    if (s.write) out[std::string(s.key)] = s.write();
  // Text that is not valid UTF-8 (a file name, say) is written with replacement
  // characters rather than failing the whole save.
  return out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace folium_ui
