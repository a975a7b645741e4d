#pragma once
// Whether documents' JavaScript runs, kept between runs; the session reads it alone too.

#include <span>

#include "folium/ui/forward.hpp"

namespace folium_ui::settings {

std::span<const Key> script_keys();
// Binds the key to the session's switch.
void bind_scripts(Registry& registry, folium_engine::Session& session);

}  // namespace folium_ui::settings
