// Moving through a document in an OpenGL window: a three-page file whose pages are
// white, grey and black; End shows the black page in the middle of the window and Home
// the white one again. Then the find bar, the quick bar and the notice bands are drawn
// and written as PNGs next to the build for a person to look at. Run under a virtual
// display.

#include <GLFW/glfw3.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "folium/testing/pdf_writer.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/documents/opener.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/documents/family.hpp"
#include "gl_rig.hpp"
#include "folium/ui/canvas/tools.hpp"

namespace {

using window_rig::check;

constexpr int kWidth = 1280;
constexpr int kHeight = 860;

std::string three_pages() {
  std::vector<std::string> objects{
      "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [9 0 R] >> >>",
      "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>"};
  for (int i = 0; i < 3; ++i)
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents " +
                      std::to_string(6 + i) + " 0 R" + (i == 0 ? " /Annots [9 0 R]" : "") + " >>");
  for (const char* grey : {"1", "0.5", "0"}) {
    const std::string content = std::string(grey) + " g 0 0 612 792 re f";
    objects.push_back(folium_testing::stream_object(content));
  }
  objects.push_back(
      "<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /Rect [100 100 300 130] /P 3 0 R >>");
  return folium_testing::write_pdf(objects);
}

bool grey_level(window_rig::Color c, int level) {
  return window_rig::near(c,
                          {static_cast<std::uint8_t>(level), static_cast<std::uint8_t>(level),
                           static_cast<std::uint8_t>(level), 255},
                          6);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string out_dir = argc > 1 ? argv[1] : ".";
  const std::string pdf_path = out_dir + "/navigate-three-pages.pdf";
  {
    std::ofstream out(pdf_path, std::ios::binary);
    out << three_pages();
  }
  window_rig::Window rig(kWidth, kHeight, "navigate window");
  if (!rig.ok()) return 2;
  window_rig::GlTextures textures;
  {
    loom_ui::gui::Context ctx(rig.imgui());
    ctx.textures().set_backend(&textures);
    auto app = folium_ui::FoliumApp::create();
    app->prefs.language = "en";
    opener_of(*app).open_path(pdf_path);
    check(app->active_document().has_value(), "the document opened in a tab");
    if (!app->active_document()) return 1;
    double now = 0;
    auto frame = [&](window_rig::Pixels* read) {
      window_rig::loop_frame(rig, ctx, *app, now, read);
    };
    auto& view = app->tabs[*app->active_document()]->view;
    // A loaded machine renders slowly: wait on the wall clock, not on a frame count.
    const auto settle = [&](auto done) {
      const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      while (!done()) {
        if (std::chrono::steady_clock::now() >= give_up) return false;
        frame(nullptr);
        glfwWaitEventsTimeout(0.01);
      }
      return true;
    };
    const auto shown = [&](std::uint64_t page) {
      const auto it = view.render.textures.find(page);
      return it != view.render.textures.end() && it->second.key == view.render.scale_key && !view.scrolling.scroll_to;
    };
    // What the view holds, for a log that says why a picture did not show.
    const auto describe = [&] {
      std::printf("page %llu, %zu pictures, %zu requests handed over, %zu errors%s\n",
                  static_cast<unsigned long long>(view.page), view.render.textures.size(),
                  view.render.queue.size(), view.render.render_errors.size(),
                  view.scrolling.scroll_to ? ", a scroll pending" : "");
      for (const auto& [p, tex] : view.render.textures)
        std::printf("  page %llu: %d x %d, key %llu (wanted %llu)\n",
                    static_cast<unsigned long long>(p), tex.width, tex.height,
                    static_cast<unsigned long long>(tex.key),
                    static_cast<unsigned long long>(view.render.scale_key));
    };
    const auto key = [&](loom_ui::gui::Key k) {
      ctx.input().push({loom_ui::gui::InputEvent::Kind::Key, {}, 0, true, {}, k, 0});
      frame(nullptr);
    };
    if (!settle([&] { return shown(0); })) describe();
    check(shown(0), "the first page's picture arrived");
    // Pages rendered: the middle of the pages area shows the current page.
    const auto middle = [&](window_rig::Pixels& p) {
      const auto& r = view.drawn.viewport;
      return p.at(static_cast<int>((r.x0 + r.x1) / 2), static_cast<int>((r.y0 + r.y1) / 2));
    };
    key(loom_ui::gui::Key::End);
    if (!settle([&] { return shown(2); })) describe();
    check(shown(2), "the last page's picture arrived");
    for (int i = 0; i < 5; ++i) frame(nullptr);
    window_rig::Pixels pixels;
    frame(&pixels);
    window_rig::write_png(out_dir + "/navigate-end.png", pixels);
    check(view.page == 2, "End goes to the last page");
    check(grey_level(middle(pixels), 0), "End shows the black page in the middle");
    key(loom_ui::gui::Key::Home);
    if (!settle([&] { return shown(0); })) describe();
    check(shown(0), "the first page's picture is shown again");
    for (int i = 0; i < 5; ++i) frame(nullptr);
    frame(&pixels);
    window_rig::write_png(out_dir + "/navigate-home.png", pixels);
    check(view.page == 0, "Home goes to the first page");
    check(grey_level(middle(pixels), 255), "Home shows the white page in the middle");

    // The bars, for looking at: the find bar with a query, the quick bar and the bands.
    view.open_find(false);
    view.find->query = "needle";
    for (int i = 0; i < 5; ++i) frame(nullptr);
    frame(&pixels);
    window_rig::write_png(out_dir + "/navigate-find-bar.png", pixels);
    check(ctx.registry().find(loom_ui::gui::Role::TextField, "Find text").has_value(),
          "the find bar's query box is drawn");
    check(ctx.registry().find(loom_ui::gui::Role::Button, "Select (V)").has_value(),
          "the quick bar is drawn");
    check(ctx.registry().find(loom_ui::gui::Role::Button, "Highlight fields").has_value(),
          "the form-field band is drawn");
    tools_of(*app).quick_tool = folium_ui::canvas::QuickTool::of(folium_ui::canvas::FillTool::Text);
    view.find.reset();
    document_files_of(*app).tab_notices()[view.doc].file_changed = true;
    for (int i = 0; i < 5; ++i) frame(nullptr);
    frame(&pixels);
    window_rig::write_png(out_dir + "/navigate-file-changed.png", pixels);
    check(ctx.registry().find(loom_ui::gui::Role::Button, "Reload").has_value(),
          "the file-changed band is drawn");
    ctx.textures().clear();
  }
  return window_rig::exit_code();
}
