#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_opengl3_boxes.h>

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "glx_context.hpp"
#include "loom/ui/gui/gl_textures.hpp"
#include "renderer.hpp"
#include "renderer_choice.hpp"
#include "x11_errors.hpp"

// GLFW's native access, declared as its own native header does, with Xlib's display and
// drawable by their plain types (Xlib's header defines macros such as None and Bool that
// the application's own names would meet).
struct _XDisplay;
extern "C" {
_XDisplay* glfwGetX11Display(void);
unsigned long glfwGetGLXWindow(GLFWwindow* window);
}

namespace folium {

namespace {

// glXCopySubBufferMESA: copies a rectangle of the back buffer to the window, leaving the
// back buffer as it was. (0, 0) is the lower-left pixel, as for glReadPixels.
using CopySubBuffer = void (*)(_XDisplay*, unsigned long, int, int, int, int);

// The marks around a scrolled layer draw nothing; the frame comparison reads them. Their
// bodies differ so that no linker folds them into one address.
std::uint64_t g_marks_seen[2] = {0, 0};
void content_begins(const ImDrawList*, const ImDrawCmd*) { ++g_marks_seen[0]; }
void content_ends(const ImDrawList*, const ImDrawCmd*) { ++g_marks_seen[1]; }

class GlRenderer final : public Renderer {
 public:
  GlRenderer(GLFWwindow* window, std::unique_ptr<GlxContext> own)
      : own_(std::move(own)), window_(window) {}

  bool init() {
    if (!ImGui_ImplOpenGL3_Init("#version 330 core")) return false;
    find_copy_present();
    return true;
  }

  void new_frame() override {
    ImGui_ImplOpenGL3_NewFrame();
    started_ = true;
    drop_old_spares();
  }

  // A software rasteriser compiles its drawing code for each kind of texture the first time
  // it draws with one, and every texture, the font atlas's too, is of one kind (sides that
  // are not powers of two, see upload_texture): the program is made and drawn with once,
  // with a texture of that kind, so that the first frame does not compile it while it is
  // presented. Nothing draws without a texture, so the warm-up does not either.
  bool warm_up(int w, int h) override {
    if (started_ || w <= 0 || h <= 0 || warmed_) return false;
    warmed_ = true;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    const std::vector<std::uint8_t> clear(3 * 3 * 4, 0);
    void* texture = loom_ui::gui::gl::upload_texture({3, 3, clear});
    ImGui_ImplOpenGL3_WarmUp(&texture, 1, w, h);
    loom_ui::gui::gl::free_texture(texture);
    return false;
  }

  // Before the first frame the backend has no atlas yet and builds it from the new one.
  void reload_fonts() override {
    if (!started_) return;
    ImGui_ImplOpenGL3_DestroyFontsTexture();
    ImGui_ImplOpenGL3_CreateFontsTexture();
    kept_valid_ = false;
  }

  void render(ImDrawData* data, std::array<float, 4> clear, int w, int h, const Repaint& repaint,
              std::optional<loom_ui::gui::Image>* capture) override {
    shown_.clear();
    // The rasteriser learns the window's size only after a swap, at the next drawing: a
    // copy from a back buffer of another size than the frame's would be refused by the X
    // server. A frame of a new size first swaps the back buffer (the last frame, whole)
    // and has the size read before drawing, and is itself swapped.
    // The window's first frame has no last frame to swap out: the size read before it draws
    // is the back buffer's, so that frame is drawn in the back buffer and copied to the
    // window like any later one, and the next frame draws only what changed over it.
    const bool first = frame_w_ == 0;
    const bool resized = copy_present_ && (w != frame_w_ || h != frame_h_);
    if (resized) {
      if (frame_w_ > 0) swap();
      read_window_size();
      frame_w_ = w;
      frame_h_ = h;
    }
    const bool in_back = !resized || first;
    const bool kept =
        repaint.keep && (copy_present_ ? in_back && draw_in_back(data, clear, w, h, repaint)
                                       : draw_kept(data, clear, w, h, repaint));
    if (!kept) {
      kept_valid_ = false;
      back_kept_ = false;
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      glViewport(0, 0, w, h);
      glClearColor(clear[0], clear[1], clear[2], clear[3]);
      glClear(GL_COLOR_BUFFER_BIT);
      ImGui_ImplOpenGL3_RenderDrawData(data);
    }
    if (capture != nullptr && w > 0 && h > 0) *capture = loom_ui::gui::gl::read_back(w, h);
  }

  bool keeps_frame() const override { return true; }

  loom_ui::gui::ContentMarks content_marks() const override {
    return {content_begins, content_ends};
  }

  // A frame kept in the back buffer shows by copying what changed to the window; any
  // other frame by the swap, which leaves the back buffer's pixels undefined.
  void present() override {
    if (!copy_present_ || !back_kept_) {
      swap();
      back_kept_ = false;
      // Read now, before the next frame reads the window's size, so that a frame of the
      // same size finds the back buffer of its size.
      if (copy_present_) read_window_size();
      return;
    }
    // A frame that changed nothing on the screen sends nothing: no copy, and none of the
    // two round trips to the X server that guard one.
    if (shown_.empty()) return;
    // The window may have changed size since the rasteriser last read it, after the frame's
    // own check; the server then refuses the copy, and the frame is swapped whole instead,
    // the next one drawn whole at the size read anew.
    const bool copied = x11_without_fatal_errors(display_, [&] {
      for (const PixelBox& b : shown_)
        copy_sub_buffer_(display_, drawable_, b.x0, height_ - b.y1, b.x1 - b.x0, b.y1 - b.y0);
    });
    shown_.clear();
    if (!copied) {
      swap();
      back_kept_ = false;
      read_window_size();
    }
  }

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

  // A software rasteriser allocates each new texture's storage afresh and fills it with
  // zeros before the pixels are copied in: for a page's picture (about 5 MB) that is most of
  // the upload, and the new memory is faulted in page by page. While pages scroll by, one
  // page's picture goes as the next one's comes, of the same size: the last large texture
  // freed is kept for a moment and filled with the next picture of its size.
  void* upload(const loom_ui::gui::ImageView& image) override {
    drop_old_spares();
    const bool large = image.width * image.height >= kSpareMinPixels;
    if (large && image.rgba.size() == static_cast<std::size_t>(image.width) * image.height * 4) {
      auto it = std::find_if(spares_.begin(), spares_.end(), [&](const Spare& s) {
        return s.width == image.width && s.height == image.height;
      });
      if (it != spares_.end()) {
        void* handle = it->handle;
        spares_.erase(it);
        loom_ui::gui::gl::fill_texture(handle, image);
        sizes_[handle] = {image.width, image.height};
        return handle;
      }
    }
    void* handle = loom_ui::gui::gl::upload_texture(image);
    if (handle != nullptr && large) sizes_[handle] = {image.width, image.height};
    return handle;
  }
  std::optional<double> release_due() const override {
    if (spares_.empty()) return std::nullopt;
    return spares_.front().freed + kSpareSeconds;
  }

  void free(void* handle) override {
    auto it = sizes_.find(handle);
    if (it == sizes_.end()) {
      loom_ui::gui::gl::free_texture(handle);
      return;
    }
    const auto [width, height] = it->second;
    sizes_.erase(it);
    if (spares_.size() >= kSpares) {
      loom_ui::gui::gl::free_texture(spares_.front().handle);
      spares_.erase(spares_.begin());
    }
    spares_.push_back({handle, width, height, glfwGetTime()});
  }

  ~GlRenderer() override;

 private:
  struct Spare {
    void* handle;
    int width, height;
    double freed;  // glfwGetTime() when it was freed
  };
  static constexpr std::size_t kSpares = 2;
  static constexpr int kSpareMinPixels = 256 * 256;
  static constexpr double kSpareSeconds = 1.0;

  // A spare not taken soon goes: a scroll takes it within a frame or two.
  void drop_old_spares() {
    const double now = glfwGetTime();
    std::erase_if(spares_, [&](const Spare& s) {
      if (now - s.freed < kSpareSeconds) return false;
      loom_ui::gui::gl::free_texture(s.handle);
      return true;
    });
  }

  // A colour texture and the framebuffer drawing into it.
  struct Target {
    GLuint texture = 0;
    GLuint framebuffer = 0;
  };

  static bool make_target(Target& t, int w, int h, GLint internal_format = GL_RGBA8) {
    glGenTextures(1, &t.texture);
    glBindTexture(GL_TEXTURE_2D, t.texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, internal_format, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &t.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.texture, 0);
    const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return ok;
  }

  static void drop_target(Target& t) {
    if (t.framebuffer != 0) glDeleteFramebuffers(1, &t.framebuffer);
    if (t.texture != 0) glDeleteTextures(1, &t.texture);
    t = {};
  }

  // The kept frame and the one it moves through, `w` × `h` each.
  bool targets_for(int w, int h) {
    if (w == width_ && h == height_ && kept_.framebuffer != 0) return true;
    drop_target(kept_);
    drop_target(moving_);
    width_ = height_ = 0;
    kept_valid_ = false;
    if (!make_target(kept_, w, h) || !make_target(moving_, w, h)) {
      drop_target(kept_);
      drop_target(moving_);
      return false;
    }
    width_ = w;
    height_ = h;
    return true;
  }

  // A box of rows counted from the top as OpenGL's rows, counted from the bottom.
  int gl_y(int top_y1) const { return height_ - top_y1; }

  // The clip rectangle whose scissor, as the toolkit's backend cuts it, is `box`: none when
  // the points cannot say those pixels exactly.
  static std::optional<ImVec4> clip_for(const PixelBox& box, ImVec2 off, ImVec2 scale) {
    const auto point = [](int pixel, float o, float s) -> std::optional<float> {
      const float want = static_cast<float>(pixel);
      float v = want / s + o;
      for (int step = 0; step < 8; ++step) {
        if ((v - o) * s == want) return v;
        v = std::nextafter(v, (v - o) * s < want ? INFINITY : -INFINITY);
      }
      return std::nullopt;
    };
    auto x0 = point(box.x0, off.x, scale.x), x1 = point(box.x1, off.x, scale.x);
    auto y0 = point(box.y0, off.y, scale.y), y1 = point(box.y1, off.y, scale.y);
    if (!x0 || !x1 || !y0 || !y1) return std::nullopt;
    return ImVec4{*x0, *y0, *x1, *y1};
  }

  // The backend's scissor of a clip rectangle, in rows from the top.
  static PixelBox scissor_of(const ImVec4& clip, ImVec2 off, ImVec2 scale, int fb_h) {
    const ImVec2 lo{(clip.x - off.x) * scale.x, (clip.y - off.y) * scale.y};
    const ImVec2 hi{(clip.z - off.x) * scale.x, (clip.w - off.y) * scale.y};
    if (hi.x <= lo.x || hi.y <= lo.y) return {};
    const int x = static_cast<int>(lo.x), width = static_cast<int>(hi.x - lo.x);
    const int y = static_cast<int>(static_cast<float>(fb_h) - hi.y);
    const int height = static_cast<int>(hi.y - lo.y);
    return {x, fb_h - y - height, x + width, fb_h - y};
  }

  // Whether the frame `data` holds is drawn at `w` × `h` pixels, the framebuffer's size.
  static bool drawn_at(const ImDrawData* data, int w, int h) {
    if (data == nullptr || w <= 0 || h <= 0) return false;
    return static_cast<int>(data->DisplaySize.x * data->FramebufferScale.x) == w &&
           static_cast<int>(data->DisplaySize.y * data->FramebufferScale.y) == h;
  }

  // Draws the frame into the kept target, whole or the boxes of `repaint` after moving the
  // scrolled pixels, then copies it to the window's back buffer. False when there is no
  // kept target (the frame is then drawn straight to the window).
  bool draw_kept(ImDrawData* data, std::array<float, 4> clear, int w, int h,
                 const Repaint& repaint) {
    if (!drawn_at(data, w, h) || !targets_for(w, h)) return false;
    glBindFramebuffer(GL_FRAMEBUFFER, kept_.framebuffer);
    glViewport(0, 0, w, h);
    glClearColor(clear[0], clear[1], clear[2], clear[3]);
    bool whole = repaint.whole || !kept_valid_ || !draw_boxes(data, repaint, kept_.framebuffer);

    if (whole) {
      glDisable(GL_SCISSOR_TEST);
      glClear(GL_COLOR_BUFFER_BIT);
      ImGui_ImplOpenGL3_RenderDrawData(data);
    }
    kept_valid_ = true;
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, kept_.framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return true;
  }

  // A box drawn again: where in the frame's commands its drawing starts, and whether its
  // pixels are cleared first (a scissored clear is one more pass over them; an opaque fill
  // that covers the box replaces them anyway).
  struct Pass {
    PixelBox box;
    std::size_t first = 0;
    bool clear = true;
  };

  static long area(const PixelBox& b) {
    return b.empty() ? 0 : static_cast<long>(b.x1 - b.x0) * (b.y1 - b.y0);
  }

  // The largest part of a joined box drawn from an earlier command than on its own.
  static constexpr long kRedrawnMost = 32 * 32;

  // The passes drawing `repaint`'s boxes. A software rasteriser pays for each pass over the
  // frame's commands (every draw call and texture switch once more), and as much for every
  // pixel it draws again: two boxes that make up their box together are drawn as that box
  // when both are drawn alike (the same first command, both cleared or neither), or when
  // the one drawn from a later command is small (the scroll bar's thumb inside its track);
  // the joined box starts at the earlier command (the commands after it draw under the other
  // box's cover, which then replaces them) and skips the clear only when both do. Boxes with
  // pixels between them are drawn apart: those pixels would be drawn again for nothing.
  static std::vector<Pass> passes_of(const Repaint& repaint) {
    std::vector<Pass> passes;
    for (std::size_t b = 0; b < repaint.boxes.size(); ++b) {
      const bool covered = b < repaint.covered.size() && repaint.covered[b];
      passes.push_back({repaint.boxes[b],
                        b < repaint.first_command.size() ? repaint.first_command[b] : 0,
                        !covered});
    }
    for (bool joined = true; joined;) {
      joined = false;
      for (std::size_t i = 0; i < passes.size() && !joined; ++i)
        for (std::size_t j = i + 1; j < passes.size() && !joined; ++j) {
          const Pass& a = passes[i];
          const Pass& b = passes[j];
          const PixelBox all = join(a.box, b.box);
          const long between = area(all) - area(a.box) - area(b.box) + area(meet(a.box, b.box));
          const bool alike = a.first == b.first && a.clear == b.clear;
          const long later = a.first > b.first || (a.first == b.first && !a.clear)
                                 ? area(a.box)
                                 : area(b.box);
          if (between != 0 || (!alike && later > kRedrawnMost)) continue;
          const Pass both{all, std::min(a.first, b.first), a.clear || b.clear};
          passes[i] = both;
          passes.erase(passes.begin() + static_cast<std::ptrdiff_t>(j));
          joined = true;
        }
    }
    return passes;
  }

  // The boxes of `repaint` over the kept frame; false (with nothing drawn) when a clip
  // rectangle cannot be cut to a box exactly.
  bool draw_boxes(ImDrawData* data, const Repaint& repaint, GLuint target) {
    const ImVec2 off = data->DisplayPos, scale = data->FramebufferScale;
    // Every command's clip for every box, worked out before anything is drawn.
    std::vector<ImVec4> original;
    for (int n = 0; n < data->CmdListsCount; ++n)
      for (const ImDrawCmd& cmd : data->CmdLists[n]->CmdBuffer) original.push_back(cmd.ClipRect);
    const std::vector<Pass> passes = passes_of(repaint);
    std::vector<std::vector<ImVec4>> clips;
    for (const Pass& pass : passes) {
      const PixelBox& box = pass.box;
      // The commands under an opaque picture or fill that covers the box draw nothing there.
      const std::size_t first = pass.first;
      std::vector<ImVec4>& cut = clips.emplace_back();
      for (const ImVec4& clip : original) {
        if (cut.size() < first) {
          cut.push_back({clip.x, clip.y, clip.x, clip.y});
          continue;
        }
        const PixelBox s = scissor_of(clip, off, scale, height_);
        const PixelBox part{std::max(s.x0, box.x0), std::max(s.y0, box.y0), std::min(s.x1, box.x1),
                            std::min(s.y1, box.y1)};
        if (part.empty()) {
          cut.push_back({clip.x, clip.y, clip.x, clip.y});
          continue;
        }
        auto exact = clip_for(part, off, scale);
        if (!exact || !(scissor_of(*exact, off, scale, height_) == part)) return false;
        cut.push_back(*exact);
      }
    }
    if (repaint.shift) {
      if (!ready_to_move(*repaint.shift)) return false;
      move_rows(*repaint.shift, target);
    }

    // Every list's vertices go to the rasteriser once for all the boxes.
    std::vector<ImGui_ImplOpenGL3_Box> boxes;
    boxes.reserve(passes.size());
    for (std::size_t b = 0; b < passes.size(); ++b) {
      const PixelBox& box = passes[b].box;
      boxes.push_back({box.x0, gl_y(box.y1), box.x1 - box.x0, box.y1 - box.y0, passes[b].clear,
                       clips[b].data()});
    }
    glEnable(GL_SCISSOR_TEST);
    ImGui_ImplOpenGL3_RenderDrawDataInBoxes(data, boxes.data(), static_cast<int>(boxes.size()));
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    return true;
  }

  // Drawing has the rasteriser read the window's size after a swap; the back buffer, whose
  // pixels a swap left undefined, is cleared for it (the next frame is drawn whole). Whole:
  // a clear cut by a scissor is drawn as a square by shaders of its own, which a software
  // rasteriser would compile for this alone (about 17 ms of a first start).
  static void read_window_size() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    glClear(GL_COLOR_BUFFER_BIT);
  }

  // With a software rasteriser the back buffer is in this process's memory, which only
  // this renderer draws into: kept there, a frame shows by copying the rectangles that
  // changed to the window, with neither a pass copying a kept target in nor a swap
  // sending every pixel to the X server. A GPU keeps the swap and its pacing.
  void find_copy_present() {
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (name == nullptr || gl_device_type(name) != DeviceType::Cpu) return;
    display_ = own_ ? own_->display() : glfwGetX11Display();
    drawable_ = own_ ? own_->drawable() : glfwGetGLXWindow(window_);
    constexpr const char* kCopy = "GLX_MESA_copy_sub_buffer";
    if (display_ == nullptr || drawable_ == 0 ||
        !(own_ ? own_->has_extension(kCopy) : glfwExtensionSupported(kCopy)))
      return;
    copy_sub_buffer_ = reinterpret_cast<CopySubBuffer>(
        own_ ? own_->proc_address("glXCopySubBufferMESA")
             : reinterpret_cast<void*>(glfwGetProcAddress("glXCopySubBufferMESA")));
    copy_present_ = copy_sub_buffer_ != nullptr;
  }

  // Draws the frame into the back buffer over the last one kept there, whole or the boxes
  // of `repaint` after moving the scrolled pixels, and notes what present() copies to the
  // window. False when the frame cannot be drawn so (it is then drawn whole and swapped).
  bool draw_in_back(ImDrawData* data, std::array<float, 4> clear, int w, int h,
                    const Repaint& repaint) {
    if (!drawn_at(data, w, h) || !moving_target_for(w, h)) return false;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, w, h);
    glClearColor(clear[0], clear[1], clear[2], clear[3]);
    const bool whole = repaint.whole || !back_kept_ || !draw_boxes(data, repaint, 0);
    glDisable(GL_SCISSOR_TEST);
    if (whole) {
      glClear(GL_COLOR_BUFFER_BIT);
      ImGui_ImplOpenGL3_RenderDrawData(data);
      shown_ = {PixelBox{0, 0, w, h}};
    } else {
      shown_ = shown_boxes(repaint, w, h);
    }
    back_kept_ = true;
    return true;
  }

  // What a frame drawn over the kept one changed: the moved area and the boxes drawn, as
  // at most a few rectangles (each is one copy to the X server).
  static std::vector<PixelBox> shown_boxes(const Repaint& repaint, int w, int h) {
    std::vector<PixelBox> out;
    if (repaint.shift) out.push_back(repaint.shift->area);
    for (const PixelBox& b : repaint.boxes)
      if (!repaint.shift || !inside(b, repaint.shift->area)) out.push_back(b);
    const PixelBox frame{0, 0, w, h};
    for (PixelBox& b : out) b = meet(b, frame);
    std::erase_if(out, [](const PixelBox& b) { return b.empty(); });
    constexpr std::size_t kMaxCopies = 4;
    join_beyond(out, kMaxCopies);
    return out;
  }

  static bool inside(const PixelBox& b, const PixelBox& a) {
    return b.x0 >= a.x0 && b.x1 <= a.x1 && b.y0 >= a.y0 && b.y1 <= a.y1;
  }

  // Whether rows can move through a target of the window's own pixels at `w` × `h`. The
  // target itself is made at the first scroll (a window-sized picture the rasteriser would
  // otherwise hold from the start); its format does not depend on its size, so a target of
  // one pixel tells now whether it keeps the window's pixels.
  bool moving_target_for(int w, int h) {
    if (w == width_ && h == height_ && rows_in_window_format_) return true;
    drop_target(kept_);
    drop_target(moving_);
    width_ = height_ = 0;
    back_kept_ = false;
    rows_in_window_format_ = false;
    Target probe;
    const bool keeps = make_target(probe, 1, 1, GL_RGBA) && holds_window_pixels(probe);
    drop_target(probe);
    if (!keeps) return false;
    rows_in_window_format_ = true;
    width_ = w;
    height_ = h;
    return true;
  }

  // The target the scrolled rows move through, made now if the first scroll is this one.
  bool moving_target_made() {
    if (moving_.framebuffer != 0) return true;
    if (make_target(moving_, width_, height_, GL_RGBA)) return true;
    drop_target(moving_);
    return false;
  }

  // Whether `t` keeps every bit of the window's pixels. Its format is left to the driver
  // (an unsized one), which then takes the window's own, so that the copies between the two
  // move bytes rather than converting each pixel in a drawing pass.
  static bool holds_window_pixels(const Target& t) {
    GLint target_bits[3] = {0, 0, 0}, window_bits[3] = {0, 0, 0};
    const GLenum sizes[3] = {GL_TEXTURE_RED_SIZE, GL_TEXTURE_GREEN_SIZE, GL_TEXTURE_BLUE_SIZE};
    const GLenum window_sizes[3] = {GL_FRAMEBUFFER_ATTACHMENT_RED_SIZE,
                                    GL_FRAMEBUFFER_ATTACHMENT_GREEN_SIZE,
                                    GL_FRAMEBUFFER_ATTACHMENT_BLUE_SIZE};
    glBindTexture(GL_TEXTURE_2D, t.texture);
    for (int i = 0; i < 3; ++i)
      glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, sizes[i], &target_bits[i]);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    for (int i = 0; i < 3; ++i)
      glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_BACK_LEFT, window_sizes[i],
                                            &window_bits[i]);
    for (int i = 0; i < 3; ++i)
      if (window_bits[i] <= 0 || target_bits[i] < window_bits[i]) return false;
    return true;
  }

  // The pixels of the shifted area in `target` (the kept frame, or the back buffer for 0)
  // move by its rows. A framebuffer's copy onto itself is undefined where the two overlap:
  // the rows move in runs of at most dy rows, each copied onto the rows beside it, starting
  // from the side they move to, so that each run is read before the next one writes over
  // it: one copy of the rows. A move of few rows would take many runs, each a copy of its
  // own; those rows move through the moving target instead. The boxes that stay are held
  // in a target of their own meanwhile and put back.
  void move_rows(const PixelShift& shift, GLuint target) {
    const PixelBox& a = shift.area;
    const int dy = shift.dy;
    const PixelBox from =
        dy > 0 ? PixelBox{a.x0, a.y0, a.x1, a.y1 - dy} : PixelBox{a.x0, a.y0 - dy, a.x1, a.y1};
    if (from.empty()) return;
    glDisable(GL_SCISSOR_TEST);
    hold_staying(shift.stay, target, true);
    if (in_runs(shift)) {
      glBindFramebuffer(GL_READ_FRAMEBUFFER, target);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target);
      const int step = std::abs(dy);
      for (int done = 0; done < from.y1 - from.y0; done += step) {
        const int rows = std::min(step, from.y1 - from.y0 - done);
        // Moving up, the top run first; moving down, the bottom one.
        const int y0 = dy < 0 ? from.y0 + done : from.y1 - done - rows;
        const PixelBox run{from.x0, y0, from.x1, y0 + rows};
        glBlitFramebuffer(run.x0, gl_y(run.y1), run.x1, gl_y(run.y0), run.x0, gl_y(run.y1 + dy),
                          run.x1, gl_y(run.y0 + dy), GL_COLOR_BUFFER_BIT, GL_NEAREST);
      }
    } else {
      via_moving_target(from, dy, target);
    }
    hold_staying(shift.stay, target, false);
    glBindFramebuffer(GL_FRAMEBUFFER, target);
  }

  static constexpr int kMostRuns = 32;
  static bool in_runs(const PixelShift& shift) {
    const int rows = shift.area.y1 - shift.area.y0 - std::abs(shift.dy);
    return shift.dy != 0 && (rows + std::abs(shift.dy) - 1) / std::abs(shift.dy) <= kMostRuns;
  }

  // The window's rows are stored top first, an off-screen target's bottom first: between the
  // back buffer and the moving target each copy turns the rows over, so that both are plain
  // copies of the stored rows (a copy keeping the rows' order between the two would be drawn
  // as a textured pass); the moving target then holds the rows upside down, which nothing
  // reads.
  void via_moving_target(const PixelBox& from, int dy, GLuint target) {
    const PixelBox to{from.x0, from.y0 + dy, from.x1, from.y1 + dy};
    const bool turned = target == 0;
    const int held_y0 = turned ? gl_y(from.y0) : gl_y(from.y1);
    const int held_y1 = turned ? gl_y(from.y1) : gl_y(from.y0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, moving_.framebuffer);
    glBlitFramebuffer(from.x0, gl_y(from.y1), from.x1, gl_y(from.y0), from.x0, held_y0, from.x1,
                      held_y1, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, moving_.framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target);
    glBlitFramebuffer(from.x0, held_y0, from.x1, held_y1, to.x0, gl_y(to.y1), to.x1, gl_y(to.y0),
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
  }

  // Whether the targets `shift` moves through can be had (made now when not yet).
  bool ready_to_move(const PixelShift& shift) {
    if (!in_runs(shift) && !moving_target_made()) return false;
    if (shift.stay.empty()) return true;
    int w = 0, h = 0;
    for (const PixelBox& b : shift.stay) {
      if (b.empty()) return false;
      w = std::max(w, b.x1 - b.x0);
      h += b.y1 - b.y0;
    }
    return staying_target_for(w, h);
  }

  // Copies the boxes of `target` that stay into the staying target, one above the other
  // (`out`), or back.
  void hold_staying(const std::vector<PixelBox>& stay, GLuint target, bool out) {
    if (stay.empty()) return;
    const bool turned = target == 0;
    glBindFramebuffer(out ? GL_READ_FRAMEBUFFER : GL_DRAW_FRAMEBUFFER, target);
    glBindFramebuffer(out ? GL_DRAW_FRAMEBUFFER : GL_READ_FRAMEBUFFER, staying_.framebuffer);
    int y = 0;
    for (const PixelBox& b : stay) {
      const int bw = b.x1 - b.x0, bh = b.y1 - b.y0;
      const int s0 = turned ? y + bh : y, s1 = turned ? y : y + bh;
      if (out)
        glBlitFramebuffer(b.x0, gl_y(b.y1), b.x1, gl_y(b.y0), 0, s0, bw, s1, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
      else
        glBlitFramebuffer(0, s0, bw, s1, b.x0, gl_y(b.y1), b.x1, gl_y(b.y0), GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
      y += bh;
    }
  }

  // The target the boxes that stay are held in, at least `w` × `h`, in the window's format.
  bool staying_target_for(int w, int h) {
    if (staying_.framebuffer != 0 && w <= staying_w_ && h <= staying_h_) return true;
    drop_target(staying_);
    staying_w_ = std::max(w, staying_w_);
    staying_h_ = std::max(h, staying_h_);
    if (make_target(staying_, staying_w_, staying_h_, GL_RGBA)) return true;
    drop_target(staying_);
    staying_w_ = staying_h_ = 0;
    return false;
  }

  void swap() {
    if (own_)
      own_->swap();
    else
      glfwSwapBuffers(window_);
  }

  // The context the program made for a window without one (GLFW's own otherwise); declared
  // first so that it goes after everything drawn with it.
  std::unique_ptr<GlxContext> own_;
  GLFWwindow* window_;
  bool started_ = false;
  bool warmed_ = false;  // by warm_up
  Target kept_;
  Target moving_;
  Target staying_;  // holds the boxes that stay during a move
  int staying_w_ = 0, staying_h_ = 0;
  int width_ = 0, height_ = 0;
  bool kept_valid_ = false;
  // Presenting by copies from a back buffer that keeps the last frame.
  bool copy_present_ = false;
  _XDisplay* display_ = nullptr;
  unsigned long drawable_ = 0;
  CopySubBuffer copy_sub_buffer_ = nullptr;
  bool back_kept_ = false;         // the back buffer holds the last frame drawn
  bool rows_in_window_format_ = false;  // a moving target would keep the window's pixels
  int frame_w_ = 0, frame_h_ = 0;  // the last frame's size
  std::vector<PixelBox> shown_;    // what present() copies to the window
  std::unordered_map<void*, std::pair<int, int>> sizes_;  // the large textures handed out
  std::vector<Spare> spares_;                              // freed, kept to be filled again
};

GlRenderer::~GlRenderer() {
  for (const Spare& s : spares_) loom_ui::gui::gl::free_texture(s.handle);
  drop_target(kept_);
  drop_target(moving_);
  drop_target(staying_);
  ImGui_ImplOpenGL3_Shutdown();
}

}  // namespace

std::expected<std::unique_ptr<Renderer>, ShellError> make_gl_renderer(
    GLFWwindow* window, std::unique_ptr<GlxContext> own) {
  if (own) {
    own->set_swap_interval(1);
  } else {
    glfwMakeContextCurrent(window);
    glfwSwapInterval(1);
  }
  auto r = std::make_unique<GlRenderer>(window, std::move(own));
  if (!r->init()) return std::unexpected(ShellError{"OpenGL 3.3 could not be set up", false});
  return r;
}

}  // namespace folium
