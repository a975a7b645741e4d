// Draws the canvas and a primary pill in a real OpenGL window in both themes, reads the
// frame back, writes it as a PNG next to the build and checks its pixels. Exits 0 when
// every check holds. Run under a virtual display.
#include <string>

#include "folium/ui/look/fonts.hpp"
#include "folium/ui/look/icons.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/look/widgets.hpp"
#include "gl_rig.hpp"

namespace {

using loom_ui::gui::Color;
using window_rig::check;
using window_rig::near;

constexpr int kWidth = 320;
constexpr int kHeight = 120;
constexpr loom_ui::gui::Vec2 kPill{40, 40};

}  // namespace

int main(int argc, char** argv) {
  std::string out_dir = argc > 1 ? argv[1] : ".";
  window_rig::Window window(kWidth, kHeight, "theme screenshot");
  if (!window.ok()) return 2;
  return window_rig::in_both_themes(window, [&](loom_ui::gui::Context& ctx, bool dark,
                                                const folium_ui::theme::Tokens& tokens) {
    const window_rig::Pixels pixels = window_rig::picture(window, ctx, 2, 0, 0.1, [&] {
      auto root = ctx.root();
      root.painter().rect_filled(root.rect(), tokens.canvas);
      folium_ui::widgets::pill_button(root, kPill, "Open file", true);
      folium_ui::widgets::icon_pill(root, {150, 39}, "folder-open", "Browse", false);
      folium_ui::icons::button(root, {260, 40}, "zoom-in", 28, false, "Zoom in");
    });
    window_rig::write_png(out_dir + (dark ? "/screenshot-dark.png" : "/screenshot-light.png"),
                          pixels);

    std::string theme = dark ? "dark" : "light";
    check(near(pixels.at(5, 5), tokens.canvas, 1), theme + " canvas is the canvas token");
    // The pill's column one radius in runs in the accent colour from its top row to its
    // bottom row (the text may cross it in between).
    int column = static_cast<int>(kPill.x) + 14;
    int first = -1, last = -1;
    for (int y = 0; y < kHeight; ++y) {
      if (!near(pixels.at(column, y), tokens.accent)) continue;
      if (first < 0) first = y;
      last = y;
    }
    check(first == static_cast<int>(kPill.y) && last - first + 1 == 28,
          theme + " primary pill is 28 pt high in the accent colour (rows " +
              std::to_string(first) + ".." + std::to_string(last) + ")");
    int white = 0;
    for (int y = static_cast<int>(kPill.y); y < static_cast<int>(kPill.y) + 28; ++y) {
      for (int x = static_cast<int>(kPill.x) + 13; x < static_cast<int>(kPill.x) + 60; ++x) {
        Color c = pixels.at(x, y);
        white += c.r > 230 && c.g > 230 && c.b > 230 ? 1 : 0;
      }
    }
    check(white > 20, theme + " pill text is white (" + std::to_string(white) + " pixels)");
    // The icons are drawn in their tints: the icon pill's in `text`, the button's in `icon`.
    auto inked = [&](int x0, int y0, int x1, int y1, Color ink) {
      int n = 0;
      for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) n += near(pixels.at(x, y), ink, 40) ? 1 : 0;
      }
      return n;
    };
    check(inked(162, 46, 178, 62, tokens.text) > 10, theme + " icon pill shows its folder icon");
    check(inked(267, 47, 281, 61, tokens.icon) > 10, theme + " icon button shows its magnifier");
  });
}
