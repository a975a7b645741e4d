#include <imgui.h>
#include <imgui_impl_opengl3.h>

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>

#include "loom/ui/gui/gl_textures.hpp"
#include "renderer.hpp"
#include "renderer_choice.hpp"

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
    if (capture != nullptr && w > 0 && h > 0) *capture = loom_ui::gui::gl::read_back(w, h);
  }

  void present() override { glfwSwapBuffers(window_); }

  // The OpenGL back end names no adapter; only a software rasteriser is told, since its
  // textures are in this process's memory.
  RendererFacts facts() const override {
    RendererFacts f;
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (name != nullptr && gl_device_type(name) == DeviceType::Cpu) f.device_type = "Cpu";
    return f;
  }

  // Page images come premultiplied; the draw list resets the blend after them.
  loom_ui::gui::DrawCallback premultiplied_blend() const override {
    return [](const ImDrawList*, const ImDrawCmd*) {
      glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    };
  }

  void* upload(const loom_ui::gui::Image& image) override {
    return loom_ui::gui::gl::upload_texture(image);
  }
  void free(void* handle) override { loom_ui::gui::gl::free_texture(handle); }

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
