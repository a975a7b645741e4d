// What the real-window test programs share: an OpenGL 3.3 window with a Dear ImGui
// context, texture uploads, reading the back buffer into top-to-bottom rows, writing it
// as a PNG, and the pass/fail tally the program's exit code comes from.
#pragma once

#include <GLFW/glfw3.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <stb/stb_image_write.h>

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "folium/ui/look/fonts.hpp"
#include "folium/ui/look/icons.hpp"
#include "folium/ui/look/theme.hpp"
#include "loom/ui/gui/context.hpp"
#include "loom/ui/gui/gl_textures.hpp"

namespace window_rig {

using loom_ui::gui::Color;

// A frame read back from the window, rows top to bottom, RGBA.
struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgba;
  Color at(int x, int y) const {
    const unsigned char* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
    return {p[0], p[1], p[2], 255};
  }
};

inline bool near(Color a, Color b, int tolerance = 3) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
         std::abs(a.b - b.b) <= tolerance;
}

inline int failures = 0;
inline void check(bool ok, const std::string& what) {
  std::printf("%s: %s\n", ok ? "ok" : "FAIL", what.c_str());
  if (!ok) ++failures;
}
inline int exit_code() { return failures == 0 ? 0 : 1; }

class GlTextures final : public loom_ui::gui::TextureBackend {
 public:
  void* upload(const loom_ui::gui::ImageView& image) override {
    return loom_ui::gui::gl::upload_texture(image);
  }
  void free(void* handle) override { loom_ui::gui::gl::free_texture(handle); }
};

// A fixed-size OpenGL 3.3 core window with its Dear ImGui context and renderer set up;
// `ok()` is false (and the reason printed) when there is no display or no such context.
class Window {
 public:
  Window(int width, int height, const char* title) : width_(width), height_(height) {
    if (!glfwInit()) {
      std::fprintf(stderr, "no display\n");
      return;
    }
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_RESIZABLE, GLFW_FALSE);
    window_ = glfwCreateWindow(width, height, title, nullptr, nullptr);
    if (window_ == nullptr) {
      std::fprintf(stderr, "no OpenGL 3.3 window\n");
      return;
    }
    glfwMakeContextCurrent(window_);
    imgui_ = ImGui::CreateContext();
    ImGui::SetCurrentContext(imgui_);
    ImGui::GetIO().IniFilename = nullptr;
    ImGui_ImplOpenGL3_Init("#version 330 core");
  }
  ~Window() {
    if (imgui_ != nullptr) {
      ImGui_ImplOpenGL3_Shutdown();
      ImGui::DestroyContext(imgui_);
    }
    if (window_ != nullptr) glfwDestroyWindow(window_);
    glfwTerminate();
  }
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  bool ok() const { return imgui_ != nullptr; }
  int width() const { return width_; }
  int height() const { return height_; }
  GLFWwindow* glfw() const { return window_; }
  ImGuiContext* imgui() const { return imgui_; }

  // Rebuilds the font atlas texture when the theme asked for new fonts this frame.
  static void refresh_fonts(bool changed) {
    if (!changed) return;
    ImGui_ImplOpenGL3_DestroyFontsTexture();
    ImGui_ImplOpenGL3_CreateFontsTexture();
  }

  // Clears the back buffer and draws the frame's draw data into it.
  void render(ImDrawData* data) const {
    glViewport(0, 0, width_, height_);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL3_RenderDrawData(data);
  }

  // The back buffer, rows top to bottom.
  Pixels read_back() const {
    loom_ui::gui::Image image = loom_ui::gui::gl::read_back(width_, height_);
    return {image.width, image.height, std::move(image.rgba)};
  }

 private:
  int width_;
  int height_;
  GLFWwindow* window_ = nullptr;
  ImGuiContext* imgui_ = nullptr;
};

// Draws one frame of `ctx` into the window's back buffer: the font atlas rebuilt when
// preparing the frame's fonts changed them (`fonts_changed`: the caller prepares them
// before the frame begins), the frame begun at `now`, `draw` run, its draw data rendered.
// The context's frame end also ends the texture registry's frame; ending it a second time
// would find no texture used and free every picture after each frame. The caller reads
// back and swaps.
template <class Draw>
void draw_frame(const Window& window, loom_ui::gui::Context& ctx, double now, bool fonts_changed,
                Draw&& draw) {
  Window::refresh_fonts(fonts_changed);
  ImGui_ImplOpenGL3_NewFrame();
  ctx.begin_frame(now, {static_cast<float>(window.width()), static_cast<float>(window.height())},
                  1.0f);
  draw();
  window.render(ctx.end_frame());
}

// The picture `frames` frames of `draw` make, the first at `start` and each `step` after the
// last, with the interface fonts prepared before each (the first frame asks for the fonts it
// measures with, a later one has them); read back, then shown.
template <class Draw>
Pixels picture(const Window& window, loom_ui::gui::Context& ctx, int frames, double start,
               double step, Draw&& draw) {
  for (int frame = 0; frame < frames; ++frame)
    draw_frame(window, ctx, start + frame * step, folium_ui::theme::prepare_fonts(ctx, 1.0f),
               draw);
  Pixels pixels = window.read_back();
  glfwSwapBuffers(window.glfw());
  return pixels;
}

// One frame of the whole application `app` at `now`: its logic, then its interface.
template <class App>
void draw_app_frame(const Window& window, loom_ui::gui::Context& ctx, double now, App& app) {
  draw_frame(window, ctx, now, app.prepare_frame(ctx, 1.0f), [&] {
    app.logic(ctx);
    app.ui(ctx);
  });
}

// One frame as the program's loop runs it: the events polled, the application drawn 16 ms
// after the last frame, read back into `read` when one is given, and shown.
template <class App>
void loop_frame(const Window& window, loom_ui::gui::Context& ctx, App& app, double& now,
                Pixels* read) {
  glfwPollEvents();
  now += 0.016;
  draw_app_frame(window, ctx, now, app);
  if (read != nullptr) *read = window.read_back();
  glfwSwapBuffers(window.glfw());
}

// Runs `body(ctx)` in an interface context over `window` that uploads its pictures as GL
// textures and decodes the icons, letting the textures go before the context does; gives
// the program's exit code.
template <class Body>
int in_context(const Window& window, Body&& body) {
  GlTextures textures;
  {
    loom_ui::gui::Context ctx(window.imgui());
    ctx.textures().set_backend(&textures);
    folium_ui::icons::install_decoder(ctx);
    body(ctx);
    ctx.textures().clear();
  }
  return exit_code();
}

// Runs `each(ctx, dark, tokens)` once in each theme, light first, in the context above.
template <class Each>
int in_both_themes(const Window& window, Each&& each) {
  return in_context(window, [&](loom_ui::gui::Context& ctx) {
    for (bool dark : {false, true}) {
      folium_ui::theme::apply(ctx, dark);
      const auto tokens = folium_ui::theme::Tokens::get(ctx);
      each(ctx, dark, tokens);
    }
  });
}

inline void write_png(const std::string& name, const Pixels& pixels) {
  stbi_write_png(name.c_str(), pixels.width, pixels.height, 4, pixels.rgba.data(),
                 pixels.width * 4);
  std::printf("wrote %s\n", name.c_str());
}

}  // namespace window_rig
