// The machine's Japanese face for Type3 glyphs when the build carries none: Noto Sans CJK JP
// Regular, as the fonts library finds it and cuts it out of its font collection, held while
// the glyphs are made.

#include "folium/edit/text_type3.hpp"
#include "folium/fonts/machine_faces.hpp"

namespace folium_edit::text {

std::optional<folium_fonts::loom::LoomFont> system_japanese_face() {
  return folium_fonts::machine::face("Jpan");
}

}  // namespace folium_edit::text
