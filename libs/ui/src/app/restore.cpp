// Reading the settings text back: every setting of the application's registry reads its
// key, in the order of registration. A text that is not JSON changes nothing; keys nobody
// registered are ignored.

#include <nlohmann/json.hpp>

#include "folium/ui/app.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/app/settings.hpp"

namespace folium_ui {

void FoliumApp::restore(std::string_view text) {
  using nlohmann::json;
  const auto& registry = settings_registry(*this);
  // The members read from the text itself are left out of the tree.
  const json::parser_callback_t skip_own_text = [&registry](int depth, json::parse_event_t event,
                                                            json& parsed) {
    if (depth != 1 || event != json::parse_event_t::key || !parsed.is_string()) return true;
    const settings::Setting* s = registry.find(parsed.get_ref<const std::string&>());
    return s == nullptr || !s->from_text;
  };
  json root = json::parse(text.begin(), text.end(), skip_own_text, false);
  if (root.is_discarded()) return;
  // Anything but an object: every key counts as missing.
  static const json kEmpty = json::object();
  const settings::Saved saved(root.is_object() ? root : kEmpty, text);
  for (const auto& s : registry.all())
    if (s.read) s.read(saved);
}

void settings::restore_session(folium_engine::Session& session, std::string_view text) {
  using nlohmann::json;
  const json root = json::parse(text.begin(), text.end(), nullptr, false);
  if (root.is_discarded()) return;
  static const json kEmpty = json::object();
  const Saved saved(root.is_object() ? root : kEmpty, text);
  for (const auto& s : registered().all())
    if (s.read_session) s.read_session(session, saved);
}

}  // namespace folium_ui
