// Draws the update dialog, the notices, the logo and a wrapped Hebrew label in a real
// OpenGL window in both themes, writes PNGs next to the build and checks a few pixels.
// Run under a virtual display.
#include <string>

#include "folium/ui/look/fonts.hpp"
#include "folium/ui/look/icons.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/look/logo.hpp"
#include "folium/ui/look/modal.hpp"
#include "folium/ui/look/toast.hpp"
#include "folium/ui/updates/updates.hpp"
#include "folium/ui/look/widgets_wrapped.hpp"
#include "gl_rig.hpp"

namespace {

using loom_ui::gui::Color;
using window_rig::check;
using window_rig::near;

constexpr int kWidth = 900;
constexpr int kHeight = 600;

}  // namespace

// The update dialog offering a newer release over a page with the logo and a Hebrew
// label, with a progress notice and a toast above it, in both themes.
int main(int argc, char** argv) {
  std::string out_dir = argc > 1 ? argv[1] : ".";
  window_rig::Window window(kWidth, kHeight, "update dialog screenshot");
  if (!window.ok()) return 2;
  return window_rig::in_both_themes(window, [&](loom_ui::gui::Context& ctx, bool dark,
                                                const folium_ui::theme::Tokens& tokens) {
    folium_ui::updates::UpdateFields app;
    app.show_updates = true;
    app.updates = folium_ui::updates::Done{
        folium_ui::updates::Release{"v1.0.0", "https://example/releases/tag/v1.0.0"}};
    folium_ui::widgets::NoticeFields notices;
    notices.notification = "Saved \"report.pdf\"";
    notices.progress = folium_ui::widgets::Progress{"Optimising pages", 0.42f, true};
    const window_rig::Pixels pixels = window_rig::picture(window, ctx, 3, 10, 0.5, [&] {
      auto root = ctx.root();
      root.painter().rect_filled(root.rect(), tokens.canvas);
      folium_ui::widgets::easelry_mark(root, {20, 20}, 96);
      folium_ui::widgets::section_title(root, {140, 20}, "Document tools");
      loom_ui::gui::Ui column = root.child("column", {140, 50, 300, 200});
      folium_ui::widgets::wrapped_text(
          column, {140, 50},
          "\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd \u05d6\u05d4\u05d5 "
          "\u05de\u05e9\u05e4\u05d8 \u05d0\u05e8\u05d5\u05da "
          "\u05d1\u05e2\u05d1\u05e8\u05d9\u05ea",
          {"proportional", 14}, tokens.text, false);
      folium_ui::updates::dialog(app, root);
      folium_ui::widgets::progress_notice(ctx, *notices.progress, tokens);
      folium_ui::widgets::toast(notices, ctx);
    });
    window_rig::write_png(out_dir + (dark ? "/updates-dark.png" : "/updates-light.png"), pixels);

    std::string theme = dark ? "dark" : "light";
    // The backdrop darkens the canvas: black at alpha 100 over it.
    Color dimmed = folium_ui::theme::mix(tokens.canvas, {0, 0, 0, 255}, 100.0f / 255.0f);
    check(near(pixels.at(880, 20), dimmed, 3), theme + " backdrop dims the canvas");
    auto frame =
        folium_ui::widgets::modal_frame_rect(ctx, loom_ui::gui::derive_id(0, "modal:updates"));
    check(near(pixels.at(static_cast<int>(frame.x0) + 6, static_cast<int>(frame.y1) - 6),
               tokens.raised, 2),
          theme + " dialog frame is the raised colour");
    Color toast_fill = folium_ui::widgets::notice_fill(tokens);
    int toast_pixels = 0;
    for (int y = 380; y < 600; ++y) {
      for (int x = 250; x < 650; ++x) toast_pixels += near(pixels.at(x, y), toast_fill, 2) ? 1 : 0;
    }
    check(toast_pixels > 2000,
          theme + " notices in the inverted fill (" + std::to_string(toast_pixels) + " pixels)");
  });
}
