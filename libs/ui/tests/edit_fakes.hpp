#pragma once
// The session of a screen test: its edits run against the real libraries, with the
// session's stand-ins for what a test cannot reach (signing, drawn appearances, signature
// lists).

#include "folium/engine/edit.hpp"
#include "folium/engine/fakes/fakes.hpp"
#include "folium/engine/session.hpp"

namespace folium_ui::testing {

inline void install_edit_fakes(folium_engine::Session& session) {
  session.features = folium_engine::fakes::features();
}

}  // namespace folium_ui::testing
