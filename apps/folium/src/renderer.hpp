#pragma once
// The two ways the window draws: OpenGL 3.3 (Dear ImGui's GL3 backend) and Vulkan. Both
// upload the toolkit's textures and may read back the frame they drew (a test hook).

#include <GLFW/glfw3.h>

#include <array>
#include <expected>
#include <memory>
#include <optional>

#include "app.hpp"
#include "glx_context.hpp"
#include "loom/ui/gui/frame_damage.hpp"
#include "loom/ui/gui/textures.hpp"
#include "renderer_choice.hpp"

struct ImDrawData;

namespace folium {

// The renderers draw what the toolkit's comparison of frames names.
using loom_ui::gui::join;
using loom_ui::gui::join_beyond;
using loom_ui::gui::meet;
using loom_ui::gui::PixelBox;
using loom_ui::gui::PixelShift;
using loom_ui::gui::Repaint;

class Renderer : public loom_ui::gui::TextureBackend {
 public:
  // Before the toolkit's frame (lazily builds the backend's objects).
  virtual void new_frame() = 0;
  // Clears to `clear` (premultiplied) and draws; `capture` reads the frame back. A renderer
  // that keeps its last frame draws only what `repaint` names over it.
  virtual void render(ImDrawData* data, std::array<float, 4> clear, int fb_width, int fb_height,
                      const Repaint& repaint, std::optional<loom_ui::gui::Image>* capture) = 0;
  // Whether it keeps its last frame (the frames are then compared to say what to draw).
  virtual bool keeps_frame() const { return false; }
  virtual void present() = 0;
  virtual RendererFacts facts() const = 0;
  // Uploads the font atlas again after it was rebuilt (outside a frame).
  virtual void reload_fonts() = 0;
  // Before the first frame, while the window waits for its fonts: prepares a part of what
  // the first frame would otherwise prepare as it draws, changing no pixel of the window.
  // Answers whether parts remain, for the next call.
  virtual bool warm_up(int /*fb_width*/, int /*fb_height*/) { return false; }
  // When (glfwGetTime()) a frame should come to let go of what the renderer keeps for the
  // frames that follow; none when it keeps nothing that way.
  virtual std::optional<double> release_due() const { return std::nullopt; }
};

// For a window created with an OpenGL 3.3 core context, or without one and `own`, the
// context made for it (current on this thread), which the renderer keeps.
std::expected<std::unique_ptr<Renderer>, ShellError> make_gl_renderer(
    GLFWwindow* window, std::unique_ptr<GlxContext> own = nullptr);
// For a window created without a client API. Failures are of the GPU kind.
std::expected<std::unique_ptr<Renderer>, ShellError> make_vulkan_renderer(GLFWwindow* window,
                                                                          const GpuSetup& setup);

}  // namespace folium
