#pragma once
// An OpenGL 3.3 core context of the program's own for an X window made without one.
//
// GLFW picks a window's framebuffer configuration by reading seventeen attributes of every
// configuration the X server lists, each read a walk of the driver's list (Xvfb lists 840:
// about 11 ms of every start). Here the driver is asked for the configurations that draw in
// double-buffered 8-bit RGB and a few attributes of those tell them apart; GLFW then makes
// the window without a context in the chosen configuration's visual.

#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

struct _XDisplay;
struct GLFWwindow;

namespace folium {

class GlxContext {
 public:
  // A window made by `create` (GLFW's, without a client API) in the visual of the
  // configuration chosen, in `window`, and a context for it, current on the calling thread.
  // The error says why there is none (no configuration draws so, the driver makes no 3.3
  // core context); a window made is then in `window` still, for the caller to destroy.
  static std::expected<std::unique_ptr<GlxContext>, std::string> make(
      const std::function<GLFWwindow*()>& create, GLFWwindow*& window);
  ~GlxContext();
  GlxContext(const GlxContext&) = delete;
  GlxContext& operator=(const GlxContext&) = delete;

  // Shows the back buffer (its pixels are undefined after).
  void swap() const;
  // Frames shown at most once every `interval` refreshes, where the driver can pace them.
  void set_swap_interval(int interval) const;
  bool has_extension(std::string_view name) const;
  // A GLX entry point by name, or null.
  void* proc_address(const char* name) const;

  _XDisplay* display() const { return display_; }
  // The GLX window the context draws to.
  unsigned long drawable() const { return drawable_; }

 private:
  GlxContext() = default;

  _XDisplay* display_ = nullptr;
  int screen_ = 0;
  unsigned long drawable_ = 0;
  void* context_ = nullptr;
};

}  // namespace folium
