// A control-channel screenshot of a real OpenGL window: the frame asks for it, the back
// buffer is read after drawing, delivered in the next frame and answered as a PNG of the
// window's size (and of a region cut from it), which is written next to the build.
// The File menu drawn from the command table is written beside them. Run under a
// virtual display.
#include <png.h>

#include <fstream>
#include <string>

#include "folium/ui/app/family_entries.hpp"
#include "folium/ui/app.hpp"
#include <mutex>
#include <nlohmann/json.hpp>
#include "folium/ui/control/channel.hpp"
#include "folium/ui/control/frames.hpp"
#include "folium/platform/base64.hpp"
#include "folium/ui/recent_file.hpp"
#include "folium/ui/chrome/menus.hpp"
#include "folium/ui/look/fonts.hpp"
#include "folium/ui/look/icons.hpp"
#include "folium/ui/look/theme.hpp"
#include "gl_rig.hpp"
#include "folium/ui/chrome/family.hpp"
#include "folium/ui/app/control_window.hpp"
#include "folium/ui/home/family.hpp"

namespace {

using window_rig::check;

constexpr int kWidth = 640;
constexpr int kHeight = 400;

}  // namespace

int main(int argc, char** argv) {
  std::string out_dir = argc > 1 ? argv[1] : ".";
  window_rig::Window window(kWidth, kHeight, "control screenshot");
  if (!window.ok()) return 2;
  return window_rig::in_context(window, [&](loom_ui::gui::Context& ctx) {
    auto app = folium_ui::FoliumApp::create();
    chrome_of(*app).state().palette_open = true;  // something to see in the picture
    control_of(*app).channel.emplace();
    std::vector<folium_ui::control::Outcome> plan = {
        folium_ui::control::TakeScreenshot{},
        folium_ui::control::TakeScreenshot{folium_ui::control::Region{100, 50, 300, 150}}};
    control_of(*app).channel->frames.handle = [&](folium_ui::control::Window&, loom_ui::gui::Context&,
                                      folium_ui::control::FrameShared&,
                                      const nlohmann::json& request) {
      return plan.at(request.at("i").get<std::size_t>());
    };
    std::vector<std::shared_ptr<folium_ui::control::ReplySlot>> replies;
    // The requests come once the window shows its interface (from the second frame on).
    const auto ask = [&] {
      for (std::size_t i = 0; i < plan.size(); ++i) {
        replies.push_back(std::make_shared<folium_ui::control::ReplySlot>());
        std::lock_guard lock(control_of(*app).channel->frames.shared->lock);
        control_of(*app).channel->frames.shared->requests.push_back({nlohmann::json{{"i", i}}, replies.back()});
      }
    };
    for (int frame = 0; frame < 8; ++frame) {
      if (frame == 3) ask();
      window_rig::draw_app_frame(window, ctx, 10 + frame * 0.1, *app);
      // The shell's part: after drawing, before the swap, the back buffer for each request.
      if (!control_of(*app).screenshot_requests.empty()) {
        const window_rig::Pixels pixels = window.read_back();
        for (auto number : control_of(*app).screenshot_requests)
          control_of(*app).screenshot_events.push_back(
              {number, {pixels.width, pixels.height, {pixels.rgba.begin(), pixels.rgba.end()}}});
        control_of(*app).screenshot_requests.clear();
      }
      glfwSwapBuffers(window.glfw());
    }
    const std::pair<int, int> sizes[] = {{kWidth, kHeight}, {200, 100}};
    for (std::size_t i = 0; i < replies.size(); ++i) {
      auto reply = replies[i]->wait(0);
      check(reply && *reply, "screenshot " + std::to_string(i) + " answered");
      if (!reply || !*reply) continue;
      const auto& answer = **reply;
      check(answer["width"] == sizes[i].first && answer["height"] == sizes[i].second,
            "screenshot " + std::to_string(i) + " has the asked size");
      const auto png = folium_platform::base64::decode(answer["png_base64"].get<std::string>());
      png_image image{};
      image.version = PNG_IMAGE_VERSION;
      const bool read = png && png_image_begin_read_from_memory(&image, png->data(), png->size());
      check(read && static_cast<int>(image.width) == sizes[i].first &&
                static_cast<int>(image.height) == sizes[i].second,
            "screenshot " + std::to_string(i) + " is a PNG of that size");
      png_image_free(&image);
      if (png) {
        const std::string name = out_dir + "/control-shot-" + std::to_string(i) + ".png";
        std::ofstream(name, std::ios::binary)
            .write(reinterpret_cast<const char*>(png->data()),
                   static_cast<std::streamsize>(png->size()));
        std::printf("wrote %s\n", name.c_str());
      }
    }
    // The File menu in a column, its recent submenu open beside it.
    chrome_of(*app).state().palette_open = false;
    home_of(*app).recent() = {{"report.pdf", "/home/ana/report.pdf", 3, 1},
                   {"notes.pdf", "/tmp/notes.pdf", 1, 1}};
    const auto tokens = folium_ui::theme::Tokens::get(ctx);
    std::size_t items = 0;
    for (int frame = 0; frame < 4; ++frame) {
      const bool fonts = folium_ui::theme::prepare_fonts(ctx, 1.0f);
      window_rig::draw_frame(window, ctx, 20 + frame * 0.1, fonts, [&] {
        auto root = ctx.root();
        root.painter().rect_filled(root.rect(), tokens.canvas);
        auto column = root.child("file-menu", {10, 10, 260, 390});
        column.painter().rect_filled(column.rect(), tokens.surface, 6);
        folium_ui::commands::MenuArea area(column);
        folium_ui::commands::registry_menu(*app, area, "File");
      });
      if (frame == 1)
        if (auto recent = ctx.registry().find(loom_ui::gui::Role::MenuItem,
                                              std::string(folium_ui::i18n::t("Open Recent"))))
          ctx.registry().queue({recent->id, loom_ui::gui::ActionKind::Click, {}});
      items = 0;
      for (const auto& n : ctx.registry().last_frame())
        items += n.role == loom_ui::gui::Role::MenuItem ? 1 : 0;
      if (frame == 3) window_rig::write_png(out_dir + "/file-menu.png", window.read_back());
      glfwSwapBuffers(window.glfw());
    }
    check(items == 29 + 3, "the File menu and its submenu (" + std::to_string(items) + " entries)");
  });
}
