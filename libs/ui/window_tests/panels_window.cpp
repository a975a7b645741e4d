// The application's workspace with its real panels in an OpenGL window: a document is
// opened, the inspector is chosen the way the right rail chooses it, and the frame is
// read back. The tools panel must sit 272 points wide on the left and the inspector 330
// points wide on the right, in the registry and on screen. Writes the frames as PNGs
// next to the build. Run under a virtual display.

#include <cstdio>
#include <filesystem>
#include <string>

#include "folium/ui/app.hpp"
#include "folium/ui/documents/opener.hpp"
#include "folium/ui/panels/panels.hpp"
#include "folium/ui/look/theme.hpp"
#include "gl_rig.hpp"

namespace {

constexpr float kRail = 48;

using loom_ui::gui::Role;
using window_rig::check;

constexpr int kWidth = 1280;
constexpr int kHeight = 860;
// The exit code CTest reads as a skipped test.
constexpr int kSkipped = 77;

}  // namespace

int main(int argc, char** argv) {
  const std::string out_dir = argc > 1 ? argv[1] : ".";
  const std::string pdf = argc > 2 ? argv[2] : "";
  // The document comes from the shared corpus, which a fresh clone does not have.
  if (!std::filesystem::exists(pdf)) {
    std::printf("skip: %s is not here\n", pdf.c_str());
    return kSkipped;
  }
  window_rig::Window rig(kWidth, kHeight, "panels window");
  if (!rig.ok()) return 2;
  {
    loom_ui::gui::Context ctx(rig.imgui());
    auto app = folium_ui::FoliumApp::create();
    app->prefs.language = "en";
    opener_of(*app).open_path(pdf);
    check(app->active_document().has_value(), "the document opened in a tab");
    double now = 0;
    auto frame = [&](window_rig::Pixels* read) {
      window_rig::loop_frame(rig, ctx, *app, now, read);
    };
    // The inspector closed, then chosen as the rail's toggle chooses it.
    app->choose_right_panel(std::nullopt);
    for (int i = 0; i < 3; ++i) frame(nullptr);
    auto& reg = ctx.registry();
    check(!reg.find(Role::Tab, "Inspector"), "no inspector before it is chosen");
    app->choose_right_panel(folium_ui::RightPanel::Pages);
    for (int i = 0; i < 3; ++i) frame(nullptr);
    window_rig::Pixels pixels;
    frame(&pixels);
    window_rig::write_png(out_dir + "/panels-window.png", pixels);

    auto inspector = reg.find(Role::Tab, "Inspector");
    auto export_row = reg.find(Role::Button, "Export a PDF");
    auto first_page = reg.find(Role::Button, "Page 1");
    check(inspector && export_row && first_page, "the tools list and the page cells are drawn");
    if (!inspector || !export_row || !first_page) return 1;
    // The right rail takes the last 48 points; the inspector is the 330 left of it.
    const float inspector_x = kWidth - kRail - 330;
    check(inspector->bounds.x0 == inspector_x, "the inspector starts 330 pt left of the rail");
    // The tools body is inset 14 on the left and 10 on the right of its 272 points.
    check(export_row->bounds.x0 == 14 && export_row->bounds.x1 == 272 - 10,
          "the tools rows span the 272-pt panel less its margins (" +
              std::to_string(export_row->bounds.x0) + " to " +
              std::to_string(export_row->bounds.x1) + ")");
    check(first_page->bounds.x0 > inspector_x && first_page->flags.focusable,
          "the page cells sit in the inspector");
    // On screen: the tools panel's surface ends near x 271; the inspector's surface starts
    // 330 pt left of the rail.
    const auto tokens = folium_ui::theme::Tokens::get(ctx);
    const int y = kHeight - 100;
    check(window_rig::near(pixels.at(200, y), tokens.surface, 2), "tools panel body on screen");
    check(window_rig::near(pixels.at(static_cast<int>(inspector_x) + 5, y), tokens.surface, 2),
          "inspector body on screen");
    check(!window_rig::near(pixels.at(static_cast<int>(inspector_x) - 6, y), tokens.surface, 2),
          "the document view lies left of the inspector");
    ctx.textures().clear();
  }
  return window_rig::exit_code();
}
