// Every family's keys, in the order they are read back.

#include "folium/ui/app/settings.hpp"

#include "folium/ui/actions/action_wizard.hpp"
#include "folium/ui/canvas/settings.hpp"
#include "folium/ui/combine/workspace.hpp"
#include "folium/ui/comments/settings.hpp"
#include "folium/ui/documents/family.hpp"
#include "folium/ui/fill_sign/family.hpp"
#include "folium/ui/home/family.hpp"
#include "folium/ui/panels/dock.hpp"
#include "folium/ui/scripts/settings.hpp"
#include "folium/ui/sign/family.hpp"

namespace folium_ui::settings {

const Registry& registered() {
  // The order is the order of reading back; where two families' keys touch the same
  // state, the one read first comes first.
  static const Registry registry = [] {
    Registry r;
    for (std::span<const Key> keys : {panel_keys(), combine_keys(), home_keys(), document_keys(),
                                      look_keys(), canvas_keys(), language_keys(), fill_sign_keys(),
                                      comment_keys(), signing_keys(), action_keys(), script_keys()})
      r.add(keys);
    return r;
  }();
  return registry;
}

}  // namespace folium_ui::settings
