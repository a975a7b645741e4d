// A hidden window with an OpenGL 3.3 core context for the renderer's tests that draw, the
// leak checker's pause around what the window system and the driver allocate, and the
// renderer made on such a window.

#pragma once

#include <GLFW/glfw3.h>

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>

#include <imgui.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "glx_context.hpp"
#include "renderer.hpp"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace folium::gl_test {

// Mesa keeps a few allocations of the window system and the driver to the end of the
// process: the leak checker leaves out what the window and its context allocate.
struct DriverAllocations {
#if defined(__SANITIZE_ADDRESS__)
  DriverAllocations() { __lsan_disable(); }
  ~DriverAllocations() { __lsan_enable(); }
#endif
};

// Made or not: where none can be made, `skip` says why (the test skips). With `exact_size`
// a window whose framebuffer is not of the size asked counts as none, for tests that compare
// pixels at fixed places. With `own_context` the window is made without a client API and
// the context is the program's own, as the window shell makes them (GLFW's otherwise).
// Closes the window and the window system when it goes.
class HiddenGlWindow {
 public:
  HiddenGlWindow(int width, int height, const char* title, bool exact_size,
                 bool own_context = false) {
    if (!glfwInit()) {
      skip_ = "no window system";
      return;
    }
    initialised_ = true;
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    glfwWindowHint(GLFW_RESIZABLE, GLFW_FALSE);
    const auto create = [&] { return glfwCreateWindow(width, height, title, nullptr, nullptr); };
    if (own_context) {
      glfwWindowHint(GLFW_CLIENT_API, GLFW_NO_API);
      auto made = GlxContext::make(create, window_);
      if (!made) {
        if (window_ != nullptr) glfwDestroyWindow(window_);
        window_ = nullptr;
        skip_ = "no context of the program's own: " + made.error();
        return;
      }
      context_ = std::move(*made);
    } else {
      glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_API);
      glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
      glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
      glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
      glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
      window_ = create();
    }
    if (window_ == nullptr) {
      skip_ = "no OpenGL 3.3 window";
      return;
    }
    int fb_w = 0, fb_h = 0;
    glfwGetFramebufferSize(window_, &fb_w, &fb_h);
    if (exact_size && (fb_w != width || fb_h != height))
      skip_ = "the window is not of the size asked";
  }
  ~HiddenGlWindow() {
    context_.reset();
    if (window_ != nullptr) glfwDestroyWindow(window_);
    if (initialised_) glfwTerminate();
  }
  HiddenGlWindow(const HiddenGlWindow&) = delete;
  HiddenGlWindow& operator=(const HiddenGlWindow&) = delete;

  GLFWwindow* get() const { return skip_.empty() ? window_ : nullptr; }
  const std::string& skip() const { return skip_; }
  // The program's own context, for the renderer to keep (it then goes with the renderer).
  std::unique_ptr<GlxContext> take_context() { return std::move(context_); }

 private:
  bool initialised_ = false;
  GLFWwindow* window_ = nullptr;
  std::unique_ptr<GlxContext> context_;
  std::string skip_;
};

// The OpenGL renderer on a hidden window, with a toolkit context of its own. Where no window
// can be made `skip` says why (the test skips); where the renderer fails `failure` says why
// and `renderer` is null. The leak checker is paused while the window, the driver and the
// renderer are made, until `end_pause` (a test whose first frames make the driver's own
// objects ends it after them), and again while they are let go.
class GlRendererRig {
 public:
  GlRendererRig(int width, int height, const char* title, bool exact_size,
                bool own_context = false)
      : pause_(std::make_unique<DriverAllocations>()),
        window_(width, height, title, exact_size, own_context) {
    if (window_.get() == nullptr) return;
    imgui_ = ImGui::CreateContext();
    auto made = make_gl_renderer(window_.get(), window_.take_context());
    if (made)
      renderer_ = std::move(*made);
    else
      failure_ = made.error().diagnostic;
  }
  ~GlRendererRig() {
    if (!pause_) pause_ = std::make_unique<DriverAllocations>();
    renderer_.reset();
    if (imgui_ != nullptr) ImGui::DestroyContext(imgui_);
  }
  GlRendererRig(const GlRendererRig&) = delete;
  GlRendererRig& operator=(const GlRendererRig&) = delete;

  const std::string& skip() const { return window_.skip(); }
  const std::string& failure() const { return failure_; }
  void end_pause() { pause_.reset(); }
  GLFWwindow* window() const { return window_.get(); }
  Renderer* renderer() const { return renderer_.get(); }

 private:
  // Declared first so that it goes last, after the window.
  std::unique_ptr<DriverAllocations> pause_;
  HiddenGlWindow window_;
  ImGuiContext* imgui_ = nullptr;
  std::unique_ptr<Renderer> renderer_;
  std::string failure_;
};

// What a texture holds, read back tightly packed: its four channels, or only its first
// (the font atlas's coverage).
// Whether `n` is a power of two, a side the renderer's textures never have.
inline bool power_of_two(int n) { return n > 0 && (n & (n - 1)) == 0; }

inline std::vector<std::uint8_t> texture_bytes(const void* handle, int width, int height,
                                               bool rgba) {
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(reinterpret_cast<std::uintptr_t>(handle)));
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  std::vector<std::uint8_t> out(static_cast<std::size_t>(width) * height * (rgba ? 4 : 1));
  glGetTexImage(GL_TEXTURE_2D, 0, rgba ? GL_RGBA : GL_RED, GL_UNSIGNED_BYTE, out.data());
  return out;
}

}  // namespace folium::gl_test
