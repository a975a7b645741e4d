// The test the tab's title loop asks of each candidate title.

#include "folium/ui/chrome/view.hpp"
#include "folium/ui/i18n/bidi.hpp"
#include "folium/ui/look/fonts.hpp"

namespace folium_ui::chrome {

bool tab_title_fits(loom_ui::gui::Context& ctx, const theme::FontId& font, float available,
                    std::string_view title) {
  // Measured in display order, as the tab paints it.
  const bidi::Shown shown = bidi::visual(title);
  return theme::text_size(ctx, font, shown.view()).x <= available;
}

}  // namespace folium_ui::chrome
