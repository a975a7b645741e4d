#pragma once
// Runs the toolkit without a window: its own Dear ImGui context with a built font
// atlas, a fixed display size, input pushed as the window system would, and a texture
// backend that only counts. Tests drive screens through it and the registry.

#include <functional>
#include <memory>

#include "loom/ui/gui/context.hpp"

namespace loom_ui::gui {

class CountingTextures final : public TextureBackend {
 public:
  void* upload(const ImageView&) override {
    ++uploaded;
    return reinterpret_cast<void*>(++next_);
  }
  void free(void*) override { ++freed; }
  int uploaded = 0;
  int freed = 0;

 private:
  std::uintptr_t next_ = 0x1000;
};

class Harness {
 public:
  explicit Harness(Vec2 display = {800, 600});
  ~Harness();

  Context& ctx() { return *ctx_; }
  CountingTextures& backend() { return backend_; }

  // Draws one frame at input time `now`.
  void frame(double now, const std::function<void(Ui&)>& draw);
  // Draws a frame only when the context needs one; returns whether it drew.
  bool frame_if_needed(double now, const std::function<void(Ui&)>& draw);

  // Input as the window system reports it.
  void move(Vec2 p);
  void press(int button = 0);
  void release(int button = 0);
  void click(Vec2 p, int button = 0);
  void key(Key key, unsigned mods = 0);
  int frames() const { return frames_; }

 private:
  ImGuiContext* imgui_ = nullptr;
  std::unique_ptr<Context> ctx_;
  CountingTextures backend_;
  Vec2 display_;
  int frames_ = 0;
};

}  // namespace loom_ui::gui
