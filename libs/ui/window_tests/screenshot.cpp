// Draws the canvas and a primary pill in a real OpenGL window in both themes, reads the
// frame back, writes it as a PNG next to the build and checks its pixels. Exits 0 when
// every check holds. Run under a virtual display.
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
#include "folium/ui/widgets.hpp"

namespace {

using loom_ui::gui::Color;

constexpr int kWidth = 320;
constexpr int kHeight = 120;
constexpr loom_ui::gui::Vec2 kPill{40, 40};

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
  GLFWwindow* window = glfwCreateWindow(kWidth, kHeight, "theme screenshot", nullptr, nullptr);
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
      Pixels pixels;
      // Two frames: the first asks for the fonts it measures with, the second has them.
      for (int frame = 0; frame < 2; ++frame) {
        if (folium_ui::theme::prepare_fonts(ctx, 1.0f)) {
          ImGui_ImplOpenGL3_DestroyFontsTexture();
          ImGui_ImplOpenGL3_CreateFontsTexture();
        }
        ImGui_ImplOpenGL3_NewFrame();
        ctx.begin_frame(frame * 0.1, {kWidth, kHeight}, 1.0f);
        auto root = ctx.root();
        root.painter().rect_filled(root.rect(), tokens.canvas);
        folium_ui::widgets::pill_button(root, kPill, "Open file", true);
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
      std::string name = out_dir + (dark ? "/screenshot-dark.png" : "/screenshot-light.png");
      stbi_write_png(name.c_str(), kWidth, kHeight, 4, pixels.rgba.data(), static_cast<int>(stride));
      std::printf("wrote %s\n", name.c_str());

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
            theme + " primary pill is 28 pt high in the accent colour (rows " + std::to_string(first) + ".." +
                std::to_string(last) + ")");
      int white = 0;
      for (int y = static_cast<int>(kPill.y); y < static_cast<int>(kPill.y) + 28; ++y) {
        for (int x = static_cast<int>(kPill.x) + 13; x < static_cast<int>(kPill.x) + 60; ++x) {
          Color c = pixels.at(x, y);
          white += c.r > 230 && c.g > 230 && c.b > 230 ? 1 : 0;
        }
      }
      check(white > 20, theme + " pill text is white (" + std::to_string(white) + " pixels)");
    }
    ctx.textures().clear();
  }
  ImGui_ImplOpenGL3_Shutdown();
  ImGui::DestroyContext(imgui);
  glfwDestroyWindow(window);
  glfwTerminate();
  return failures == 0 ? 0 : 1;
}
