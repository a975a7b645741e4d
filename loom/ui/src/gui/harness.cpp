/*
 * Drives a Context frame by frame without a window, at times the caller passes in rather than read
 * from a clock. The input methods push events to the context, and a frame runs the draw callback
 * between begin_frame and end_frame.
 */
#include "loom/ui/gui/harness.hpp"

#include <imgui.h>

namespace loom_ui::gui {

Harness::Harness(Vec2 display) : display_(display) {
  ImGuiContext* previous = ImGui::GetCurrentContext();
  imgui_ = ImGui::CreateContext();
  ImGui::SetCurrentContext(imgui_);
  ImGuiIO& io = ImGui::GetIO();
  // With no ini name, ImGui neither loads nor saves window settings on disk.
  io.IniFilename = nullptr;
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  // Asking for the pixels makes ImGui build the font atlas; the pixels themselves go unused.
  io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
  io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(1)));
  ctx_ = std::make_unique<Context>(imgui_);
  ctx_->textures().set_backend(&backend_);
  if (previous != nullptr) ImGui::SetCurrentContext(previous);
}

Harness::~Harness() {
  // The Context goes first, as it was built on imgui_.
  ctx_.reset();
  ImGui::DestroyContext(imgui_);
}

void Harness::frame(double now, const std::function<void(Ui&)>& draw) {
  ctx_->run_font_rebuild();  // the counting backend has no atlas to upload
  ctx_->begin_frame(now, display_);
  Ui root = ctx_->root();
  if (draw) draw(root);
  ctx_->end_frame();
  ++frames_;
}

bool Harness::frame_if_needed(double now, const std::function<void(Ui&)>& draw) {
  // A skipped frame leaves draw uncalled and frames_ unchanged.
  if (!ctx_->needs_frame(now)) return false;
  frame(now, draw);
  return true;
}

void Harness::move(Vec2 p) { ctx_->input().push({.kind = InputEvent::Kind::MouseMove, .pos = p}); }
void Harness::press(int button) {
  ctx_->input().push({.kind = InputEvent::Kind::MouseButton, .button = button, .down = true});
}
void Harness::release(int button) {
  ctx_->input().push({.kind = InputEvent::Kind::MouseButton, .button = button, .down = false});
}
void Harness::click(Vec2 p, int button) {
  move(p);
  press(button);
  release(button);
}
// Pushes the key going down only; no release follows.
void Harness::key(Key key, unsigned mods) {
  ctx_->input().push({.kind = InputEvent::Kind::Key, .down = true, .key = key, .mods = mods});
}

}  // namespace loom_ui::gui
