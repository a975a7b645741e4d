#include <imgui.h>
#include <imgui_impl_opengl3.h>

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>

#include "renderer.hpp"

namespace folium {

namespace {

class GlRenderer final : public Renderer {
 public:
  explicit GlRenderer(GLFWwindow* window) : window_(window) {}
  ~GlRenderer() override { ImGui_ImplOpenGL3_Shutdown(); }

  bool init() { return ImGui_ImplOpenGL3_Init("#version 330 core"); }

  void new_frame() override {
    ImGui_ImplOpenGL3_NewFrame();
    started_ = true;
  }

  // Before the first frame the backend has no atlas yet and builds it from the new one.
  void reload_fonts() override {
    if (!started_) return;
    ImGui_ImplOpenGL3_DestroyFontsTexture();
    ImGui_ImplOpenGL3_CreateFontsTexture();
  }

  void render(ImDrawData* data, std::array<float, 4> clear, int w, int h,
              std::optional<loom_ui::gui::Image>* capture) override {
    glViewport(0, 0, w, h);
    glClearColor(clear[0], clear[1], clear[2], clear[3]);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL3_RenderDrawData(data);
    if (capture != nullptr && w > 0 && h > 0) {
      loom_ui::gui::Image image{w, h,
                                std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h * 4)};
      std::vector<std::uint8_t> rows(image.rgba.size());
      glPixelStorei(GL_PACK_ALIGNMENT, 1);
      glReadBuffer(GL_BACK);
      glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
      // OpenGL's rows run bottom to top.
      std::size_t stride = static_cast<std::size_t>(w) * 4;
      for (int y = 0; y < h; ++y) {
        std::copy_n(rows.data() + static_cast<std::size_t>(h - 1 - y) * stride, stride,
                    image.rgba.data() + static_cast<std::size_t>(y) * stride);
      }
      *capture = std::move(image);
    }
  }

  void present() override { glfwSwapBuffers(window_); }

  RendererFacts facts() const override { return {}; }

  // Page images come premultiplied; the draw list resets the blend after them.
  loom_ui::gui::DrawCallback premultiplied_blend() const override {
    return [](const ImDrawList*, const ImDrawCmd*) {
      glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    };
  }

  void* upload(const loom_ui::gui::Image& image) override {
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 image.rgba.data());
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(tex));
  }

  void free(void* handle) override {
    auto tex = static_cast<GLuint>(reinterpret_cast<std::uintptr_t>(handle));
    glDeleteTextures(1, &tex);
  }

 private:
  GLFWwindow* window_;
  bool started_ = false;
};

}  // namespace

std::expected<std::unique_ptr<Renderer>, ShellError> make_gl_renderer(GLFWwindow* window) {
  glfwMakeContextCurrent(window);
  glfwSwapInterval(1);
  auto r = std::make_unique<GlRenderer>(window);
  if (!r->init()) return std::unexpected(ShellError{"OpenGL 3.3 could not be set up", false});
  return r;
}

}  // namespace folium
