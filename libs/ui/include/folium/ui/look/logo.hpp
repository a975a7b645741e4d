#pragma once
// The small upper-case heading of a group of controls, and the application's logo mark:
// a 256-pixel square RGBA PNG built into the program under "bytes://app_logo.png".

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "loom/ui/gui/context.hpp"

namespace folium_ui::widgets {

inline constexpr std::string_view kLogoAddress = "bytes://app_logo.png";
inline constexpr std::string_view kLogoAltText = "Quire";
inline constexpr int kLogoSide = 256;

// The logo's PNG bytes (made once, on first use).
const std::vector<std::uint8_t>& logo_png();
// Decodes PNG bytes and scales them to `width` × `height`; none when unreadable or the
// size is not within 1..4096.
std::optional<loom_ui::gui::Image> decode_png(const std::vector<std::uint8_t>& png, int width,
                                              int height);
// Registers the logo's decoder with the context's image loader.
void install_logo(loom_ui::gui::Context& ctx);

// The translated title in upper case (full case mapping).
std::string section_title_text(std::string_view english);
// 10 points of space, the title in "semibold" 10.5 with 0.6 points between letters in
// `text_faint`, 2 points of space; returns the bottom of what it took.
float section_title(loom_ui::gui::Ui& ui, loom_ui::gui::Vec2 at, std::string_view english);

// The logo as an image of side × side points with its alternative text.
loom_ui::gui::Response easelry_mark(loom_ui::gui::Ui& ui, loom_ui::gui::Vec2 at, float side);

}  // namespace folium_ui::widgets
