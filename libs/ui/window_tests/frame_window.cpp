// The window's regions in a real OpenGL window: the application's own frames, read back
// and checked by colour, row by row: tab strip 38, mode bar 48 with its border, right rail
// 48, inspector 330 in Read mode, bottom bar 30; then full screen in the light theme on
// #202020. Writes the frames as PNGs next to the build. Run under a virtual display.
#include <string>

#include "folium/testing/pdf_writer.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/documents/opener.hpp"
#include "folium/ui/look/fonts.hpp"
#include "folium/ui/look/icons.hpp"
#include "folium/ui/look/theme.hpp"
#include "gl_rig.hpp"
#include "folium/ui/panels/dock.hpp"
#include "folium/ui/chrome/family.hpp"

namespace {

using loom_ui::gui::Color;
using window_rig::check;
using window_rig::near;

constexpr int kWidth = 1024;
constexpr int kHeight = 640;

// The rows (or columns) along a line where the colour is `c`.
int run_of(const window_rig::Pixels& p, bool vertical, int fixed, int from, Color c) {
  int n = 0;
  for (int i = from; i < (vertical ? kHeight : kWidth); ++i) {
    const Color got = vertical ? p.at(fixed, i) : p.at(i, fixed);
    if (!near(got, c)) break;
    ++n;
  }
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string out_dir = argc > 1 ? argv[1] : ".";
  window_rig::Window window(kWidth, kHeight, "frame regions");
  if (!window.ok()) return 2;
  return window_rig::in_context(window, [&](loom_ui::gui::Context& ctx) {
    auto app = folium_ui::FoliumApp::create();
    (void)opener_of(*app).open_bytes_with_focus("Report.pdf", std::nullopt,
                                                folium_testing::blank_pdf_bytes(), true);
    app->mode = folium_ui::Mode::Read;
    dock_of(*app).state().right = folium_ui::RightPanel::Comments;
    double now = 0;
    const auto frames = [&](int n) {
      window_rig::Pixels pixels;
      for (int i = 0; i < n; ++i) {
        window_rig::draw_app_frame(window, ctx, now += 0.05, *app);
        pixels = window.read_back();
        glfwSwapBuffers(window.glfw());
      }
      return pixels;
    };

    const auto first = frames(1);
    window_rig::write_png(out_dir + "/frame-first.png", first);
    const auto tokens = folium_ui::theme::Tokens::get(ctx);
    check(!near(first.at(5, 5), tokens.canvas) || !near(first.at(5, 60), tokens.panel),
          "the first frame draws no chrome");

    const auto read = frames(3);
    window_rig::write_png(out_dir + "/frame-read.png", read);
    // Down a column the chrome leaves empty (right of Open and of the mode tabs): tab
    // strip, mode bar (its last row the border), central area.
    constexpr int kEmpty = 480;
    // The chrome paints the bands: the strip in the panel colour, the mode bar and the
    // rail in the surface colour.
    // The separator lines are drawn antialiased, so a band may lose a row to its line.
    const int strip_run = run_of(read, true, kEmpty, 0, tokens.panel);
    check(strip_run >= 36 && strip_run <= 38 && !near(read.at(kEmpty, 37), tokens.panel),
          "tab strip is 38 high with its separator row");
    const int bar_run = run_of(read, true, kEmpty, 38, tokens.surface);
    check(bar_run >= 46 && bar_run <= 48 && !near(read.at(kEmpty, 85), tokens.surface),
          "mode bar is 48 high with a border row");
    check(near(read.at(2, 300), tokens.sunken), "central area in the 4th token");
    check(run_of(read, true, 2, kHeight - 29, tokens.raised) == 29 &&
              near(read.at(2, kHeight - 30), tokens.border_strong),
          "bottom bar is 30 high in the 5th token below its border");
    // Along a row below the mode bar and between the rail's buttons: the rail is the last
    // 48 columns. This window is too low for all of the rail's controls at once, so the
    // rail scrolls and shows its thin position bar in its last 6 columns.
    int rail = 6;
    for (int x = kWidth - 7; x >= 0 && near(read.at(x, 500), tokens.surface); --x) ++rail;
    check(rail >= 45 && rail <= 47 && !near(read.at(kWidth - 48, 500), tokens.surface),
          "right rail is 48 wide with its border (" + std::to_string(rail) + ")");
    check(near(read.at(kWidth - 4, 200), tokens.border_strong),
          "the rail too low for its controls shows its position bar");
    check(near(read.at(kWidth - 48 - 330, 300), tokens.border) &&
              near(read.at(kWidth - 48 - 331, 300), tokens.sunken),
          "inspector is 330 wide left of the rail");

    chrome_of(*app).state().full_screen = true;
    const auto full = frames(2);
    window_rig::write_png(out_dir + "/frame-full-screen.png", full);
    const Color dark_grey{0x20, 0x20, 0x20, 0xFF};
    // The page sits in the middle; the ground around it reaches the window's edges.
    check(near(full.at(5, 5), dark_grey) && near(full.at(5, kHeight - 3), dark_grey) &&
              near(full.at(kWidth - 30, 5), dark_grey),
          "light full screen is #202020 to the edges");
    check(near(full.at(kWidth / 2, kHeight / 2), Color{0xFF, 0xFF, 0xFF, 0xFF}),
          "the page is drawn in the middle of the full screen");
  });
}
