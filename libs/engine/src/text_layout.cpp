// The standard layout of the engine's text reports.

#include "folium/engine/text_layout.hpp"

#include <utility>

namespace folium_engine {

LaidOutText lay_out_text(const std::string& text, const TextPageSetup& page) {
  auto made =
      folium_create::from_text_escaped(page.title, text, page.width, page.height, page.font_size);
  if (!made) return std::unexpected(made.error());
  return std::move(made->first);
}

}  // namespace folium_engine
