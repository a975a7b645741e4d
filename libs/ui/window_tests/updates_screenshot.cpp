// Draws the update dialog, the notices, the logo and a wrapped Hebrew label in a real
// OpenGL window in both themes, writes PNGs next to the build and checks a few pixels.
// Run under a virtual display.
#include <GLFW/glfw3.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <stb/stb_image_write.h>

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "folium/ui/fonts.hpp"
#include "folium/ui/icons.hpp"
#include "folium/ui/theme.hpp"
#include "folium/ui/logo.hpp"
#include "folium/ui/modal.hpp"
#include "folium/ui/toast.hpp"
#include "folium/ui/updates.hpp"
#include "folium/ui/widgets_wrapped.hpp"

namespace {

using loom_ui::gui::Color;

constexpr int kWidth = 900;
constexpr int kHeight = 600;

class GlTextures final : public loom_ui::gui::TextureBackend {
 public:
  void* upload(const loom_ui::gui::Image& image) override {
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 image.rgba.data());
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(tex));
  }
  void free(void* handle) override {
    auto tex = static_cast<GLuint>(reinterpret_cast<std::uintptr_t>(handle));
    glDeleteTextures(1, &tex);
  }
};

struct Pixels {
  std::vector<unsigned char> rgba;
  Color at(int x, int y) const {
    const unsigned char* p = &rgba[(static_cast<std::size_t>(y) * kWidth + x) * 4];
    return {p[0], p[1], p[2], 255};
  }
};

bool near(Color a, Color b, int tolerance = 3) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

int failures = 0;
void check(bool ok, const std::string& what) {
  std::printf("%s: %s\n", ok ? "ok" : "FAIL", what.c_str());
  if (!ok) ++failures;
}

}  // namespace

// The update dialog offering a newer release over a page with the logo and a Hebrew
// label, with a progress notice and a toast above it, in both themes.
int main(int argc, char** argv) {
  std::string out_dir = argc > 1 ? argv[1] : ".";
  if (!glfwInit()) {
    std::fprintf(stderr, "no display\n");
    return 2;
  }
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
  glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
  glfwWindowHint(GLFW_RESIZABLE, GLFW_FALSE);
  GLFWwindow* window = glfwCreateWindow(kWidth, kHeight, "update dialog screenshot", nullptr, nullptr);
  if (window == nullptr) {
    std::fprintf(stderr, "no OpenGL 3.3 window\n");
    return 2;
  }
  glfwMakeContextCurrent(window);
  ImGuiContext* imgui = ImGui::CreateContext();
  ImGui::SetCurrentContext(imgui);
  ImGui::GetIO().IniFilename = nullptr;
  ImGui_ImplOpenGL3_Init("#version 330 core");
  GlTextures textures;
  {
    loom_ui::gui::Context ctx(imgui);
    ctx.textures().set_backend(&textures);
    folium_ui::icons::install_decoder(ctx);

    for (bool dark : {false, true}) {
      folium_ui::theme::apply(ctx, dark);
      const auto tokens = folium_ui::theme::Tokens::get(ctx);
      folium_ui::updates::UpdateFields app;
      app.show_updates = true;
      app.updates = folium_ui::updates::Done{folium_ui::updates::Release{"v1.0.0", "https://example/releases/tag/v1.0.0"}};
      folium_ui::widgets::NoticeFields notices;
      notices.notification = "Saved \"report.pdf\"";
      notices.progress = folium_ui::widgets::Progress{"Optimising pages", 0.42f, true};
      Pixels pixels;
      for (int frame = 0; frame < 3; ++frame) {
        if (folium_ui::theme::prepare_fonts(ctx, 1.0f)) {
          ImGui_ImplOpenGL3_DestroyFontsTexture();
          ImGui_ImplOpenGL3_CreateFontsTexture();
        }
        ImGui_ImplOpenGL3_NewFrame();
        ctx.begin_frame(10 + frame * 0.5, {kWidth, kHeight}, 1.0f);
        auto root = ctx.root();
        root.painter().rect_filled(root.rect(), tokens.canvas);
        folium_ui::widgets::easelry_mark(root, {20, 20}, 96);
        folium_ui::widgets::section_title(root, {140, 20}, "Document tools");
        loom_ui::gui::Ui column = root.child("column", {140, 50, 300, 200});
        folium_ui::widgets::wrapped_text(column, {140, 50},
                                         "\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd \u05d6\u05d4\u05d5 "
                                         "\u05de\u05e9\u05e4\u05d8 \u05d0\u05e8\u05d5\u05da \u05d1\u05e2\u05d1\u05e8\u05d9\u05ea",
                                         {"proportional", 14}, tokens.text, false);
        folium_ui::updates::dialog(app, root);
        folium_ui::widgets::progress_notice(ctx, *notices.progress, tokens);
        folium_ui::widgets::toast(notices, ctx);
        ImDrawData* data = ctx.end_frame();
        glViewport(0, 0, kWidth, kHeight);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        ImGui_ImplOpenGL3_RenderDrawData(data);
        ctx.textures().end_frame();
      }
      std::vector<unsigned char> rows(static_cast<std::size_t>(kWidth) * kHeight * 4);
      glPixelStorei(GL_PACK_ALIGNMENT, 1);
      glReadBuffer(GL_BACK);
      glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
      pixels.rgba.resize(rows.size());
      std::size_t stride = static_cast<std::size_t>(kWidth) * 4;
      for (int y = 0; y < kHeight; ++y) {
        std::copy_n(rows.data() + static_cast<std::size_t>(kHeight - 1 - y) * stride, stride,
                    pixels.rgba.data() + static_cast<std::size_t>(y) * stride);
      }
      glfwSwapBuffers(window);
      std::string name = out_dir + (dark ? "/updates-dark.png" : "/updates-light.png");
      stbi_write_png(name.c_str(), kWidth, kHeight, 4, pixels.rgba.data(), static_cast<int>(stride));
      std::printf("wrote %s\n", name.c_str());

      std::string theme = dark ? "dark" : "light";
      // The backdrop darkens the canvas: black at alpha 100 over it.
      Color dimmed = folium_ui::theme::mix(tokens.canvas, {0, 0, 0, 255}, 100.0f / 255.0f);
      check(near(pixels.at(880, 20), dimmed, 3), theme + " backdrop dims the canvas");
      auto frame = folium_ui::widgets::modal_frame_rect(ctx, loom_ui::gui::derive_id(0, "modal:updates"));
      check(near(pixels.at(static_cast<int>(frame.x0) + 6, static_cast<int>(frame.y1) - 6), tokens.raised, 2),
            theme + " dialog frame is the raised colour");
      Color toast_fill = folium_ui::widgets::notice_fill(tokens);
      int toast_pixels = 0;
      for (int y = 380; y < 600; ++y) {
        for (int x = 250; x < 650; ++x) toast_pixels += near(pixels.at(x, y), toast_fill, 2) ? 1 : 0;
      }
      check(toast_pixels > 2000, theme + " notices in the inverted fill (" + std::to_string(toast_pixels) + " pixels)");
    }
    ctx.textures().clear();
  }
  ImGui_ImplOpenGL3_Shutdown();
  ImGui::DestroyContext(imgui);
  glfwDestroyWindow(window);
  glfwTerminate();
  return failures == 0 ? 0 : 1;
}
