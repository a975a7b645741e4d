#include "glfw_shell.hpp"

#include <csignal>

#include <GLFW/glfw3.h>
#include <imgui.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <utility>

#include "app.hpp"
#include "x11_clipboard.hpp"
#include "app_logger.hpp"
#include "glfw_keys.hpp"
#include "folium/codec/png.hpp"
#include "folium/platform/atomic_file.hpp"
#include "folium/platform/log.hpp"
#include "folium/platform/signals.hpp"
#include "folium/platform/thread_name.hpp"
#include "folium/ui/documents/start_opens.hpp"
#include "folium/ui/i18n/languages.hpp"
#include "folium/ui/look/fonts.hpp"
#include <nlohmann/json.hpp>
#include "loom/ui/gui/cursor_images.hpp"
#include "loom/ui/gui/hidden_draws.hpp"
#include "motion_source.hpp"
#include "renderer.hpp"
#include "waker.hpp"
#include "x11_move.hpp"

namespace folium {

namespace fs = std::filesystem;
namespace log = folium_platform::log;
namespace gui = loom_ui::gui;

namespace {

// When the program's own code began to run (its libraries loaded), for the start-up
// timings below.
const auto g_program_start = std::chrono::steady_clock::now();

// Trace records of the first frame and of the first document page on the screen: the
// milliseconds since the program's code began and the monotonic clock's reading, so that
// a harness that noted the clock when it started the process reads the whole start.
void note_presented(bool page_shown) {
  static bool frame_noted = false;
  static bool page_noted = false;
  if (frame_noted && (page_noted || !page_shown)) return;
  const auto now = std::chrono::steady_clock::now();
  const auto since = [&](auto from) {
    return std::to_string(std::chrono::duration<double, std::milli>(now - from).count());
  };
  const std::string clock =
      std::to_string(std::chrono::duration<double>(now.time_since_epoch()).count());
  if (!frame_noted) {
    frame_noted = true;
    log::trace(kLogTarget, "first frame presented " + since(g_program_start) +
                               " ms after start (monotonic " + clock + " s)");
  }
  if (page_shown && !page_noted) {
    page_noted = true;
    log::trace(kLogTarget, "first page presented " + since(g_program_start) +
                               " ms after start (monotonic " + clock + " s)");
  }
}

GLFWwindow* g_running_window = nullptr;

std::mutex g_glfw_error_lock;
std::string g_glfw_error;

void on_glfw_error(int code, const char* text) {
  std::lock_guard lock(g_glfw_error_lock);
  g_glfw_error = std::string(text ? text : "unknown") + " (" + std::to_string(code) + ")";
}

std::string last_glfw_error() {
  std::lock_guard lock(g_glfw_error_lock);
  return g_glfw_error.empty() ? std::string("unknown error") : g_glfw_error;
}

// SIGTERM and SIGINT close the window as its close button does; with FOLIUM_TEST_SCREENSHOT
// set, SIGUSR1 asks for one more screenshot. Each turns into a flag and a wake of the loop.
std::unique_ptr<folium_platform::SignalWatch> watch_signals(std::shared_ptr<Waker> waker,
                                                            std::atomic<bool>& close_requested,
                                                            std::atomic<bool>* screenshot) {
  std::vector<int> signals = {SIGTERM, SIGINT};
  if (screenshot != nullptr) signals.push_back(SIGUSR1);
  auto watch = folium_platform::SignalWatch::start(
      std::move(signals), [waker = std::move(waker), &close_requested, screenshot](int signal) {
        if (signal == SIGUSR1) {
          *screenshot = true;
        } else {
          close_requested = true;
        }
        waker->wake();
      });
  if (!watch) {
    log::warn(kLogTarget, "signals are not watched: " + folium_platform::error_message(watch.error()));
    return nullptr;
  }
  return std::move(*watch);
}

unsigned mods_of(int glfw_mods) {
  unsigned m = 0;
  if (glfw_mods & GLFW_MOD_SHIFT) m |= static_cast<unsigned>(gui::Modifier::Shift);
  if (glfw_mods & GLFW_MOD_CONTROL) m |= static_cast<unsigned>(gui::Modifier::Control);
  if (glfw_mods & GLFW_MOD_ALT) m |= static_cast<unsigned>(gui::Modifier::Alt);
  if (glfw_mods & GLFW_MOD_SUPER) m |= static_cast<unsigned>(gui::Modifier::Super);
  return m;
}

// The modifiers held now (GLFW's wheel callback reports none).
unsigned held_mods(GLFWwindow* w) {
  const auto down = [w](int a, int b) {
    return glfwGetKey(w, a) == GLFW_PRESS || glfwGetKey(w, b) == GLFW_PRESS;
  };
  int m = 0;
  if (down(GLFW_KEY_LEFT_SHIFT, GLFW_KEY_RIGHT_SHIFT)) m |= GLFW_MOD_SHIFT;
  if (down(GLFW_KEY_LEFT_CONTROL, GLFW_KEY_RIGHT_CONTROL)) m |= GLFW_MOD_CONTROL;
  if (down(GLFW_KEY_LEFT_ALT, GLFW_KEY_RIGHT_ALT)) m |= GLFW_MOD_ALT;
  if (down(GLFW_KEY_LEFT_SUPER, GLFW_KEY_RIGHT_SUPER)) m |= GLFW_MOD_SUPER;
  return mods_of(m);
}

// What the window system's callbacks reach.
struct WindowState {
  gui::Context* ctx = nullptr;
  App* app = nullptr;
  std::vector<std::string> dropped;
  std::vector<gui::InputEvent> wheel;  // this frame's, until the hook has seen them
  float scale = 1;                     // pixels per point of the frames being drawn
  bool close_asked = false;
  // The window system lost what the window showed: the next frame shows all of it again,
  // not only what changed since the last.
  bool exposed = false;
  // The window's place before full screen, restored when it ends.
  int windowed[4] = {0, 0, 0, 0};
  // A move the shell follows itself (no window manager took it): where the pointer
  // grabbed the window, in window coordinates.
  bool moving = false;
  double grab_x = 0, grab_y = 0;
  // The window's size in screen coordinates and in pixels, as the window system last told
  // it: asking the X server each frame costs two round trips a frame.
  int size[2] = {0, 0};
  int pixels[2] = {0, 0};

  void push(gui::InputEvent e) {
    if (app) app->raw_input(e);
    ctx->input().push(e);
  }
};

WindowState* state_of(GLFWwindow* w) {
  return static_cast<WindowState*>(glfwGetWindowUserPointer(w));
}

void install_callbacks(GLFWwindow* window) {
  glfwSetCursorPosCallback(window, [](GLFWwindow* w, double x, double y) {
    auto* s = state_of(w);
    // GLFW reports screen coordinates; X11 has no framebuffer scale, so points are
    // screen coordinates divided by the pixels per point the frames are drawn at.
    s->push({.kind = gui::InputEvent::Kind::MouseMove,
             .pos = {static_cast<float>(x) / s->scale, static_cast<float>(y) / s->scale}});
  });
  glfwSetCursorEnterCallback(window, [](GLFWwindow* w, int entered) {
    if (!entered) state_of(w)->push({.kind = gui::InputEvent::Kind::MouseLeave});
  });
  glfwSetMouseButtonCallback(window, [](GLFWwindow* w, int button, int action, int mods) {
    state_of(w)->push({.kind = gui::InputEvent::Kind::MouseButton,
                       .button = button,
                       .down = action == GLFW_PRESS,
                       .mods = mods_of(mods)});
  });
  glfwSetScrollCallback(window, [](GLFWwindow* w, double dx, double dy) {
    // Held back for the application's per-frame hook, which may rescale them; the
    // frame they belong to is asked for now.
    auto* s = state_of(w);
    s->wheel.push_back({.kind = gui::InputEvent::Kind::Wheel,
                        .wheel = {static_cast<float>(dx), static_cast<float>(dy)},
                        .mods = held_mods(w)});
    s->ctx->request_repaint();
  });
  glfwSetKeyCallback(window, [](GLFWwindow* w, int key, int, int action, int mods) {
    if (action == GLFW_RELEASE) {
      // Every modifier key has a name, so the release of a key the toolkit cannot name
      // changes no modifier; it is dropped rather than passed on as a modifiers event
      // without a key, which is how the window losing focus reads.
      if (key_from_glfw(key) == gui::Key::Unknown) return;
      // X11 reports the modifiers as they were before the event, so the released
      // modifier key itself still shows as held.
      unsigned held = mods_of(mods);
      if (key == GLFW_KEY_LEFT_SHIFT || key == GLFW_KEY_RIGHT_SHIFT)
        held &= ~static_cast<unsigned>(gui::Modifier::Shift);
      if (key == GLFW_KEY_LEFT_CONTROL || key == GLFW_KEY_RIGHT_CONTROL)
        held &= ~static_cast<unsigned>(gui::Modifier::Control);
      if (key == GLFW_KEY_LEFT_ALT || key == GLFW_KEY_RIGHT_ALT)
        held &= ~static_cast<unsigned>(gui::Modifier::Alt);
      if (key == GLFW_KEY_LEFT_SUPER || key == GLFW_KEY_RIGHT_SUPER)
        held &= ~static_cast<unsigned>(gui::Modifier::Super);
      state_of(w)->push({.kind = gui::InputEvent::Kind::Modifiers, .key = key_from_glfw(key), .mods = held});
      return;
    }
    // The same on a press: the pressed modifier key is not yet among the held ones, so
    // Ctrl held for Ctrl+wheel would go unseen until the next key.
    unsigned held = mods_of(mods);
    if (key == GLFW_KEY_LEFT_SHIFT || key == GLFW_KEY_RIGHT_SHIFT)
      held |= static_cast<unsigned>(gui::Modifier::Shift);
    if (key == GLFW_KEY_LEFT_CONTROL || key == GLFW_KEY_RIGHT_CONTROL)
      held |= static_cast<unsigned>(gui::Modifier::Control);
    if (key == GLFW_KEY_LEFT_ALT || key == GLFW_KEY_RIGHT_ALT)
      held |= static_cast<unsigned>(gui::Modifier::Alt);
    if (key == GLFW_KEY_LEFT_SUPER || key == GLFW_KEY_RIGHT_SUPER)
      held |= static_cast<unsigned>(gui::Modifier::Super);
    state_of(w)->push({.kind = gui::InputEvent::Kind::Key,
                       .down = true,
                       .key = key_from_glfw(key),
                       .mods = held,
                       .repeat = action == GLFW_REPEAT});
  });
  glfwSetCharCallback(window, [](GLFWwindow* w, unsigned int c) {
    state_of(w)->push({.kind = gui::InputEvent::Kind::Text, .codepoint = static_cast<char32_t>(c)});
  });
  glfwSetWindowFocusCallback(window, [](GLFWwindow* w, int focused) {
    state_of(w)->push({.kind = gui::InputEvent::Kind::Focus, .down = focused != 0});
    // Keys let go in another window are never reported here.
    if (!focused) state_of(w)->push({.kind = gui::InputEvent::Kind::Modifiers, .mods = 0});
  });
  glfwSetDropCallback(window, [](GLFWwindow* w, int count, const char** paths) {
    auto* s = state_of(w);
    for (int i = 0; i < count; ++i) s->dropped.emplace_back(paths[i]);
    s->ctx->request_repaint();
  });
  glfwSetWindowCloseCallback(window, [](GLFWwindow* w) {
    // The application decides in its next frame whether the window closes.
    glfwSetWindowShouldClose(w, GLFW_FALSE);
    auto* s = state_of(w);
    s->close_asked = true;
    s->ctx->request_repaint();
  });
  glfwSetWindowRefreshCallback(window, [](GLFWwindow* w) {
    auto* s = state_of(w);
    s->exposed = true;
    s->ctx->request_repaint();
  });
  glfwGetWindowSize(window, &state_of(window)->size[0], &state_of(window)->size[1]);
  glfwGetFramebufferSize(window, &state_of(window)->pixels[0], &state_of(window)->pixels[1]);
  glfwSetWindowSizeCallback(window, [](GLFWwindow* w, int width, int height) {
    auto* s = state_of(w);
    s->size[0] = width;
    s->size[1] = height;
    s->ctx->request_repaint();
  });
  glfwSetFramebufferSizeCallback(window, [](GLFWwindow* w, int width, int height) {
    auto* s = state_of(w);
    s->pixels[0] = width;
    s->pixels[1] = height;
    s->ctx->request_repaint();
  });
}

void set_full_screen(GLFWwindow* window, WindowState& ws, bool on) {
  const bool now_full = glfwGetWindowMonitor(window) != nullptr;
  if (on == now_full) return;
  if (on) {
    GLFWmonitor* monitor = glfwGetPrimaryMonitor();
    const GLFWvidmode* mode = monitor ? glfwGetVideoMode(monitor) : nullptr;
    if (mode == nullptr) return;
    glfwGetWindowPos(window, &ws.windowed[0], &ws.windowed[1]);
    glfwGetWindowSize(window, &ws.windowed[2], &ws.windowed[3]);
    glfwSetWindowMonitor(window, monitor, 0, 0, mode->width, mode->height, mode->refreshRate);
  } else {
    glfwSetWindowMonitor(window, nullptr, ws.windowed[0], ws.windowed[1],
                         std::max(ws.windowed[2], 1), std::max(ws.windowed[3], 1), GLFW_DONT_CARE);
  }
  ws.ctx->request_repaint();
}

GLFWcursor* cursor_for(gui::Shape c, GLFWcursor* const* cache) {
  const int i = static_cast<int>(c);
  return i >= 0 && i < gui::kShapeCount ? cache[i] : nullptr;
}

// Test hook: FOLIUM_TEST_SCREENSHOT=<file> writes the first frame drawn half a second
// after the window opened as a PNG (FOLIUM_TEST_SCREENSHOT_AFTER=<seconds> waits longer).
double screenshot_after() {
  const char* v = std::getenv("FOLIUM_TEST_SCREENSHOT_AFTER");
  if (v == nullptr) return 0.5;
  char* end = nullptr;
  const double s = std::strtod(v, &end);
  return end != v && s >= 0.5 && s <= 60 ? s : 0.5;
}

// The pixels per point a frame is drawn at; the content scale when the application
// answers something unusable.
float drawing_scale(float wanted, float content_scale) {
  return std::isfinite(wanted) && wanted >= 0.1f && wanted <= 32 ? wanted : content_scale;
}

std::optional<fs::path> screenshot_path() {
  const char* v = std::getenv("FOLIUM_TEST_SCREENSHOT");
  if (v == nullptr || *v == '\0') return std::nullopt;
  return fs::path(v);
}

void write_screenshot(const fs::path& path, gui::Image image) {
  // The window's visual has no alpha: what the screen shows is opaque.
  for (std::size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
  const auto png = folium_codec::encode_png(image.rgba, static_cast<std::uint32_t>(image.width),
                                            static_cast<std::uint32_t>(image.height), 4,
                                            {.level = 1, .every_filter = false, .srgb = false});
  // A test reads the file as soon as it appears, so it must never see half of one.
  if (!png || !folium_platform::write_atomically(path, std::span<const std::uint8_t>(*png),
                                                 {.sync = false})) {
    log::warn(kLogTarget, "screenshot: cannot write " + path.string());
    return;
  }
  log::info(kLogTarget, "screenshot: " + path.string());
}

// The primary monitor's content scale, which the window is sized and drawn at.
float monitor_scale() {
  float scale = 1;
  if (GLFWmonitor* monitor = glfwGetPrimaryMonitor()) {
    float sx = 1, sy = 1;
    glfwGetMonitorContentScale(monitor, &sx, &sy);
    if (std::isfinite(sx) && sx > 0.25f && sx < 8) scale = sx;
  }
  return scale;
}

// The interface language the application will start in, as the preference names it: the
// command line's, else the stored one (an unknown name is the default language, as there).
std::string start_language(const StartupState& state) {
  std::string language;
  if (state.stored_settings) {
    const auto root = nlohmann::json::parse(*state.stored_settings, nullptr, false);
    if (root.is_object())
      if (const auto it = root.find("language"); it != root.end() && it->is_string())
        language = it->get<std::string>();
  }
  for (const auto& [name, value] : state.launch.options)
    if (name == "language" && folium_ui::i18n::normalize_pref(value)) language = value;
  return language == "auto" ? std::string() : language;
}

// The window, hidden until the application shows it, with the OpenGL context the program
// made for it (none for Vulkan, or where GLFW made it). Sizes are in points: screen
// coordinates times the content scale (X11 has no framebuffer scale of its own), which
// `scale` receives.
struct OpenedWindow {
  GLFWwindow* window = nullptr;
  std::unique_ptr<GlxContext> context;
};

void gl_context_hints() {
  glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_API);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
  glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
  glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
  // The interface draws in two dimensions with scissors and blending only: a depth and
  // stencil buffer (GLFW asks for 24 and 8 bits unless told) would be one more
  // window-sized buffer that nothing reads, in the process's own memory when the
  // rasteriser is software.
  glfwWindowHint(GLFW_DEPTH_BITS, 0);
  glfwWindowHint(GLFW_STENCIL_BITS, 0);
}

std::expected<OpenedWindow, ShellError> open_window(const NativeOptions& options, float& scale) {
  glfwDefaultWindowHints();
  glfwWindowHintString(GLFW_X11_CLASS_NAME, options.app_id.c_str());
  glfwWindowHintString(GLFW_X11_INSTANCE_NAME, options.app_id.c_str());
  glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
  // The tab strip is the title bar.
  glfwWindowHint(GLFW_DECORATED, GLFW_FALSE);
  if (options.use_gpu && !glfwVulkanSupported())
    return std::unexpected(ShellError{"Vulkan is not available", true});
  // Made without a client API: for OpenGL the context is the program's own (see
  // glx_context.hpp), made below, and GLFW's where that cannot be.
  glfwWindowHint(GLFW_CLIENT_API, GLFW_NO_API);

  scale = monitor_scale();
  const auto create = [&] {
    return glfwCreateWindow(static_cast<int>(std::lround(options.width * scale)),
                            static_cast<int>(std::lround(options.height * scale)),
                            options.title.c_str(), nullptr, nullptr);
  };
  OpenedWindow opened;
  if (options.use_gpu) {
    opened.window = create();
  } else if (auto own = GlxContext::make(create, opened.window)) {
    opened.context = std::move(*own);
  } else {
    log::info(kLogTarget, "the window's OpenGL context is GLFW's: " + own.error());
    if (opened.window != nullptr) glfwDestroyWindow(opened.window);
    gl_context_hints();
    opened.window = create();
  }
  GLFWwindow* window = opened.window;
  if (window == nullptr) {
    return std::unexpected(ShellError{"cannot open the window: " + last_glfw_error(), false});
  }
  glfwSetWindowSizeLimits(window, static_cast<int>(std::lround(options.min_width * scale)),
                          static_cast<int>(std::lround(options.min_height * scale)), GLFW_DONT_CARE,
                          GLFW_DONT_CARE);
  if (options.icon) {
    GLFWimage icon{options.icon->width, options.icon->height,
                   const_cast<unsigned char*>(options.icon->rgba.data())};
    glfwSetWindowIcon(window, 1, &icon);
  }
  return opened;
}

std::expected<std::unique_ptr<Renderer>, ShellError> make_renderer(
    GLFWwindow* window, const NativeOptions& options, std::unique_ptr<GlxContext> context) {
  if (options.use_gpu) return make_vulkan_renderer(window, options.gpu ? *options.gpu : GpuSetup{});
  return make_gl_renderer(window, std::move(context));
}

// One cursor per shape: the standard ones GLFW has, pictures for the others.
struct Cursors {
  GLFWcursor* shapes[gui::kShapeCount] = {};

  Cursors() {
    shapes[static_cast<int>(gui::Shape::PointingHand)] = glfwCreateStandardCursor(GLFW_HAND_CURSOR);
    shapes[static_cast<int>(gui::Shape::Text)] = glfwCreateStandardCursor(GLFW_IBEAM_CURSOR);
    shapes[static_cast<int>(gui::Shape::ResizeHorizontal)] =
        glfwCreateStandardCursor(GLFW_HRESIZE_CURSOR);
    shapes[static_cast<int>(gui::Shape::ResizeVertical)] =
        glfwCreateStandardCursor(GLFW_VRESIZE_CURSOR);
    shapes[static_cast<int>(gui::Shape::Crosshair)] =
        glfwCreateStandardCursor(GLFW_CROSSHAIR_CURSOR);
    for (int i = 0; i < gui::kShapeCount; ++i) {
      auto picture = gui::cursor_image(static_cast<gui::Shape>(i), 2);
      if (!picture) continue;
      GLFWimage image{picture->image.width, picture->image.height, picture->image.rgba.data()};
      shapes[i] = glfwCreateCursor(&image, picture->hot_x, picture->hot_y);
    }
  }
  void destroy() {
    for (GLFWcursor*& c : shapes) {
      if (c) glfwDestroyCursor(c);
      c = nullptr;
    }
  }
};

// Without a window manager the window follows the pointer until the button is up.
void follow_move(GLFWwindow* window, WindowState& ws) {
  if (!ws.moving) return;
  if (glfwGetMouseButton(window, GLFW_MOUSE_BUTTON_LEFT) != GLFW_PRESS) {
    ws.moving = false;
    return;
  }
  double cx = 0, cy = 0;
  int wx = 0, wy = 0;
  glfwGetCursorPos(window, &cx, &cy);
  glfwGetWindowPos(window, &wx, &wy);
  const int dx = static_cast<int>(std::lround(cx - ws.grab_x));
  const int dy = static_cast<int>(std::lround(cy - ws.grab_y));
  if (dx != 0 || dy != 0) glfwSetWindowPos(window, wx + dx, wy + dy);
}

// What the frames of the loop share: the window and its parts, and the screenshots
// asked for, taken and delivered from one frame to the next.
struct FrameLoop {
  GLFWwindow* window;
  WindowState& ws;
  gui::Context& ctx;
  App& app;
  Renderer& renderer;
  const gui::OpaqueTextures& opaque;
  Cursors& cursors;
  std::atomic<bool>& close_requested;
  std::atomic<bool>& shot_again;
  float scale;  // the content scale
  double opened;
  double shot_after;
  std::optional<fs::path> shot_path;
  std::optional<fs::path> shot = shot_path;
  bool shoot_next = false;
  std::vector<std::pair<std::uint64_t, gui::Image>> shots_taken;
  gui::Shape shown_cursor = gui::Shape::Arrow;
  // What each frame changed since the last, for a renderer that keeps its last frame.
  // Test hook: FOLIUM_TEST_WHOLE_FRAMES=1 draws every frame whole, straight to the window.
  gui::FrameDamage damage;
  bool whole_frames = std::getenv("FOLIUM_TEST_WHOLE_FRAMES") != nullptr;
  // No frame has been drawn yet.
  bool first_frame = true;
  // The renderer has been warmed up while the window waited for its fonts.
  bool warmed = false;
};

// Before the toolkit's frame: fonts, the pixels per point and the held-back wheel input.
// Answers the pixels per point the frame is drawn at.
float prepare_frame(FrameLoop& loop) {
  GLFWwindow* window = loop.window;
  WindowState& ws = loop.ws;
  gui::Context& ctx = loop.ctx;
  App& app = loop.app;
  // Fonts change outside a frame: asked for by the toolkit, or by the application's
  // own preparation (language, scale); either way the renderer uploads the atlas again.
  bool fonts_rebuilt = ctx.run_font_rebuild();
  if (app.before_frame(ctx, loop.scale)) fonts_rebuilt = true;
  if (fonts_rebuilt) loop.renderer.reload_fonts();
  // The interface size enlarges every point: the window holds fewer of them, each
  // drawn with more pixels. A pointer that did not move since the size changed is
  // placed again in the new points.
  const float ppp = drawing_scale(app.pixels_per_point(ctx, loop.scale), loop.scale);
  if (ppp != ws.scale) {
    ws.scale = ppp;
    double cx = 0, cy = 0;
    glfwGetCursorPos(window, &cx, &cy);
    if (glfwGetWindowAttrib(window, GLFW_HOVERED))
      ctx.input().push({.kind = gui::InputEvent::Kind::MouseMove,
                        .pos = {static_cast<float>(cx) / ppp, static_cast<float>(cy) / ppp}});
  }
  std::vector<gui::InputEvent> wheel = std::exchange(ws.wheel, {});
  app.raw_frame_input(ctx, wheel, !ws.dropped.empty());
  for (const auto& e : wheel) ctx.input().push(e);
  return ppp;
}

// What the application asked of the window in its frame.
void apply_window_requests(GLFWwindow* window, WindowState& ws, const Frame& frame, float ppp) {
  if (frame.title) glfwSetWindowTitle(window, frame.title->c_str());
  if (frame.clipboard) {
    glfwSetClipboardString(window, frame.clipboard->c_str());
    remember_own_clipboard_owner();
  }
  if (frame.full_screen) set_full_screen(window, ws, *frame.full_screen);
  // The window's size in screen coordinates is its size in points times the drawing
  // scale (the frame's size in points was read the same way).
  if (frame.inner_size)
    glfwSetWindowSize(window, static_cast<int>(std::lround((*frame.inner_size)[0] * ppp)),
                      static_cast<int>(std::lround((*frame.inner_size)[1] * ppp)));
  if (frame.start_move && !x11_start_move(window)) {
    ws.moving = true;
    glfwGetCursorPos(window, &ws.grab_x, &ws.grab_y);
  }
  if (frame.toggle_maximized) {
    if (glfwGetWindowAttrib(window, GLFW_MAXIMIZED))
      glfwRestoreWindow(window);
    else
      glfwMaximizeWindow(window);
  }
  if (frame.close) glfwSetWindowShouldClose(window, GLFW_TRUE);
}

// Ends the toolkit's frame, draws it (reading it back for the screenshots asked for),
// shows it and sets the pointer's shape. Answers whether it was shown: the window's first
// frame, when it draws nothing (the application's first only takes in the fonts), is not,
// since presenting it would hold back the first frame that shows anything by a whole
// presentation (the software rasteriser's first one is its slowest) and a frame period.
bool present_frame(FrameLoop& loop, const Frame& frame, double now, int fw, int fh) {
  auto& ctx = loop.ctx;
  ImDrawData* data = ctx.end_frame();
  const bool shot_due = loop.shot && (now - loop.opened >= loop.shot_after || loop.shoot_next);
  bool capture_now = shot_due || !frame.screenshot_requests.empty();
  const bool first = std::exchange(loop.first_frame, false);
  if (first && !capture_now && (data == nullptr || data->TotalVtxCount == 0)) {
    ctx.request_repaint();
    return false;
  }
  // A frame the application held back (its icons were made after it was laid out) is not
  // drawn: the next one, at once, has them. A screenshot due now is taken from that one.
  if (frame.held_back && frame.screenshot_requests.empty()) {
    ctx.request_repaint();
    return false;
  }
  std::optional<gui::Image> captured;
  if (data != nullptr) {
    const ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    // Opaque pages' pictures draw in the interface's blend: one kind of drawing fewer for a
    // software rasteriser to compile for the first frame.
    gui::drop_needless_blend_switches(*data, loop.opaque);
    gui::drop_hidden_triangles(*data, {atlas.TexID, atlas.TexUvWhitePixel}, &loop.opaque);
  }
  const auto clear = loop.app.clear_color();
  if (std::exchange(loop.ws.exposed, false)) loop.damage.forget();
  Repaint repaint;
  repaint.keep = !loop.whole_frames;
  if (data != nullptr && loop.renderer.keeps_frame() && !loop.whole_frames) {
    const ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    repaint = loop.damage.compare(*data, clear, loop.opaque.uploads(),
                                  {loop.opaque.premultiplied_blend(), loop.opaque.content_marks(),
                                   atlas.TexID, atlas.TexUvWhitePixel});
    gui::draw_boxes_from_cover(*data, {atlas.TexID, atlas.TexUvWhitePixel}, &loop.opaque, repaint);
  }
  loop.renderer.render(data, clear, fw, fh, repaint, capture_now ? &captured : nullptr);
  if (captured)
    for (auto number : frame.screenshot_requests) loop.shots_taken.emplace_back(number, *captured);
  if (!loop.shots_taken.empty()) ctx.request_repaint();
  if (captured && shot_due) {
    write_screenshot(*loop.shot, *captured);
    loop.shot.reset();
    loop.shoot_next = false;
  }
  loop.renderer.present();
  // What the renderer keeps for the next frames goes in a frame of its own once it is due,
  // not whenever the window wakes next.
  if (const auto due = loop.renderer.release_due())
    ctx.request_repaint_after(std::max(0.0, *due - glfwGetTime()));
  note_presented(frame.page_shown);
  if (loop.shot) ctx.request_repaint_after(std::max(0.0, loop.opened + loop.shot_after - now));
  if (gui::shown_shape(ctx) != loop.shown_cursor) {
    const bool was_hidden = loop.shown_cursor == gui::Shape::Hidden;
    loop.shown_cursor = gui::shown_shape(ctx);
    const bool hidden = loop.shown_cursor == gui::Shape::Hidden;
    if (hidden != was_hidden)
      glfwSetInputMode(loop.window, GLFW_CURSOR, hidden ? GLFW_CURSOR_HIDDEN : GLFW_CURSOR_NORMAL);
    glfwSetCursor(loop.window, cursor_for(loop.shown_cursor, loop.cursors.shapes));
  }
  return true;
}

// Answers whether the next frame waits a frame period: not after a frame that was not shown
// or a part of the renderer's warm-up.
bool run_frame(FrameLoop& loop, double now) {
  GLFWwindow* window = loop.window;
  WindowState& ws = loop.ws;
  gui::Context& ctx = loop.ctx;
  const float ppp = prepare_frame(loop);
  // The first frame's fonts may still be being built on their own thread: no frame is drawn
  // without them, and the loop looks again a frame period later.
  if (folium_ui::theme::first_fonts_awaited()) {
    // Meanwhile the renderer prepares what the first frame would prepare as it draws, a
    // part at a time, the loop looking at the fonts again between parts.
    ctx.request_repaint();
    if (!loop.warmed) {
      int fw = 0, fh = 0;
      glfwGetFramebufferSize(window, &fw, &fh);
      loop.warmed = !loop.renderer.warm_up(fw, fh);
      if (!loop.warmed) return false;
    }
    return true;
  }
  loop.renderer.new_frame();
  const int ww = ws.size[0], wh = ws.size[1], fw = ws.pixels[0], fh = ws.pixels[1];
  ctx.begin_frame(now, {static_cast<float>(ww) / ppp, static_cast<float>(wh) / ppp}, ppp);
  Frame frame{ctx, std::move(ws.dropped), std::nullopt};
  frame.screenshots = std::move(loop.shots_taken);
  ws.dropped.clear();
  frame.close_requested =
      std::exchange(ws.close_asked, false) || loop.close_requested.exchange(false);
  frame.close = frame.close_requested;
  loop.shots_taken.clear();
  loop.app.logic(frame);
  loop.app.ui(frame);
  apply_window_requests(window, ws, frame, ppp);
  return present_frame(loop, frame, now, fw, fh);
}

// The shortest time between the starts of two frames: the display's refresh period. A
// display that paces the swap (a GPU's vertical blank) already spaces frames so; a software
// rasteriser on a display without one (Xvfb, a remote X server) would otherwise draw an
// animation or a scroll as fast as the processors allow, frames nobody can see.
double frame_period() {
  GLFWmonitor* monitor = glfwGetPrimaryMonitor();
  const GLFWvidmode* mode = monitor ? glfwGetVideoMode(monitor) : nullptr;
  const int rate = mode && mode->refreshRate > 0 ? mode->refreshRate : 60;
  return 1.0 / std::clamp(rate, 30, 240);
}

// Input a frame could not take (a quick click spans two frames) is served by the next
// frame as soon as the frame period allows, not whenever the window system sends
// something again. `earliest` is when the next frame may start.
void wait_for_events(gui::Context& ctx, double next_save, double earliest) {
  const double now = glfwGetTime();
  double until = ctx.needs_frame(now) ? earliest - now
                                      : std::min(ctx.repaint_deadline(), next_save) - now;
  if (until > 0) {
    glfwWaitEventsTimeout(std::min(until, 3600.0));
  } else {
    glfwPollEvents();
  }
}

// The stored settings and the toolkit's memory, written now.
void save_state(Storage* storage, App& app) {
  if (!storage) return;
  app.save(*storage);
  if (app.persist_toolkit_memory()) {
    std::size_t size = 0;
    const char* ini = ImGui::SaveIniSettingsToMemory(&size);
    storage->set("imgui", std::string(ini, size));
  }
  if (auto saved = storage->save(); !saved) log::warn(kLogTarget, saved.error());
}

// Frames until the window closes: each when the toolkit needs one and the frame period
// allows, the settings saved every auto-save interval, and the events waited for between.
void run_frames(FrameLoop& loop, std::atomic<bool>& fonts_in, Storage* storage) {
  GLFWwindow* window = loop.window;
  gui::Context& ctx = loop.ctx;
  double next_save = loop.opened + loop.app.auto_save_interval();
  const double period = frame_period();
  double next_frame = 0;
  while (!glfwWindowShouldClose(window)) {
    follow_move(window, loop.ws);
    // A termination signal asks as the close button does, in a frame of its own.
    if (loop.close_requested) ctx.request_repaint();
    double now = glfwGetTime();
    if (loop.shot_path && loop.shot_again.exchange(false)) {
      loop.shot = loop.shot_path;
      loop.shoot_next = true;
      ctx.request_repaint();
    }
    if (fonts_in.exchange(false)) next_frame = 0;
    if (now >= next_frame && ctx.needs_frame(now))
      next_frame = run_frame(loop, now) ? now + period : 0;
    if (now >= next_save) {
      save_state(storage, loop.app);
      next_save = now + loop.app.auto_save_interval();
    }
    // The application closed the window in this frame: no waiting for the next one.
    if (glfwWindowShouldClose(window)) break;
    wait_for_events(ctx, next_save, next_frame);
  }
}

}  // namespace

std::expected<void, ShellError> run_window(NativeOptions options, StartupState state,
                                           const CreatorFactory& make_creator) {
  glfwSetErrorCallback(on_glfw_error);
  if (!glfwInit())
    return std::unexpected(ShellError{"cannot open the window: " + last_glfw_error(), false});
  struct Terminate {
    ~Terminate() { glfwTerminate(); }
  } terminate;
  // The fonts of the first frame are built while the window and its renderer are made.
  folium_ui::theme::build_first_fonts_ahead(start_language(state), monitor_scale());

  float scale = 1;
  auto opened_window = open_window(options, scale);
  if (!opened_window) return std::unexpected(opened_window.error());
  GLFWwindow* window = opened_window->window;
  // The window system holds the icon now; its pixels are not kept for the whole run.
  options.icon.reset();
  struct DestroyWindow {
    GLFWwindow* w;
    ~DestroyWindow() {
      g_running_window = nullptr;
      glfwDestroyWindow(w);
    }
  } destroy_window{window};
  g_running_window = window;

  ImGuiContext* imgui = ImGui::CreateContext();
  struct DestroyImGui {
    ImGuiContext* c;
    ~DestroyImGui() { ImGui::DestroyContext(c); }
  } destroy_imgui{imgui};
  // Before the context goes, the fonts' build ahead has ended (it has, but for a window that
  // failed at once).
  struct EndFontsAhead {
    ~EndFontsAhead() { folium_ui::theme::end_first_fonts_ahead(std::chrono::seconds(2)); }
  } end_fonts_ahead;
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // the toolkit's memory goes to the storage file
  io.BackendPlatformName = "quire_glfw";
  gui::map_imgui_keys(io);

  auto made = make_renderer(window, options, std::move(opened_window->context));
  if (!made) return std::unexpected(made.error());
  std::unique_ptr<Renderer> renderer = std::move(*made);
  // Outlives the toolkit's context, which frees its textures through it.
  gui::OpaqueTextures opaque(*renderer);

  auto waker = std::make_shared<Waker>();
  // The first fonts coming in end the wait for them at once: the first frame is not held
  // back until the next frame period.
  auto fonts_in = std::make_shared<std::atomic<bool>>(false);
  folium_ui::theme::when_first_fonts_ready([fonts_in, waker] {
    *fonts_in = true;
    waker->wake();
  });
  gui::Context ctx(imgui);
  ctx.textures().set_backend(&opaque);
  ctx.set_waker([waker] { waker->wake(); });
  if (auto dark = motion::system_prefers_dark())
    ctx.set_system_theme(*dark ? gui::Theme::Dark : gui::Theme::Light);

  // Read once at the start (`GlfwShell::run`); a window run on its own reads it here.
  std::shared_ptr<Storage> storage = state.storage;
  if (!storage && options.persistence_path) {
    storage = std::make_shared<Storage>(*options.persistence_path);
    storage->load();
  }

  WindowState ws;
  ws.ctx = &ctx;
  ws.scale = scale;
  glfwSetWindowUserPointer(window, &ws);
  install_callbacks(window);

  CreationContext creation{ctx, storage.get(), renderer->facts(), [window] {
                             glfwShowWindow(window);
                             glfwFocusWindow(window);
                           }};
  auto shared_inbox = state.server ? state.server->inbox() : nullptr;
  struct ForgetInboxWaker {
    std::shared_ptr<single_instance::Inbox> inbox;
    ~ForgetInboxWaker() {
      if (!inbox) return;
      std::lock_guard lock(inbox->lock);
      inbox->waker = nullptr;
    }
  } forget_inbox_waker{shared_inbox};
  struct ShutdownWaker {
    std::shared_ptr<Waker> w;
    ~ShutdownWaker() { w->shutdown(); }
  } shutdown_waker{waker};

  auto created = make_creator(state)(creation);
  if (!created) return std::unexpected(ShellError{created.error(), false});
  std::unique_ptr<App> app = std::move(*created);
  ws.app = app.get();
  if (storage && app->persist_toolkit_memory()) {
    if (auto ini = storage->get("imgui"))
      ImGui::LoadIniSettingsFromMemory(ini->data(), ini->size());
  }

  Cursors cursors;

  std::atomic<bool> close_requested = false;
  std::atomic<bool> shot_again = false;
  const auto shot_path = screenshot_path();
  const auto signals = watch_signals(waker, close_requested, shot_path ? &shot_again : nullptr);

  glfwShowWindow(window);
  double opened = glfwGetTime();
  FrameLoop loop{.window = window,
                 .ws = ws,
                 .ctx = ctx,
                 .app = *app,
                 .renderer = *renderer,
                 .opaque = opaque,
                 .cursors = cursors,
                 .close_requested = close_requested,
                 .shot_again = shot_again,
                 .scale = scale,
                 .opened = opened,
                 .shot_after = screenshot_after(),
                 .shot_path = shot_path};

  run_frames(loop, *fonts_in, storage.get());

  save_state(storage.get(), *app);
  app->on_exit();
  ws.app = nullptr;
  app.reset();
  ctx.textures().clear();
  cursors.destroy();
  renderer.reset();
  return {};
}

GLFWwindow* running_window() { return g_running_window; }

namespace {

class GlfwShell final : public WindowShell {
 public:
  explicit GlfwShell(CreatorFactory factory) : factory_(std::move(factory)) {}
  std::expected<void, ShellError> run(StartupState state) override {
    // The command line's files are read and opened while the window, its renderer and the
    // toolkit are made, with the session's settings from the stored ones.
    if (state.settings_folder) {
      state.storage = std::make_shared<Storage>(*state.settings_folder / kStorageFile);
      state.storage->load();
      state.stored_settings = state.storage->get("folium");
      if (!state.stored_settings) state.stored_settings = state.storage->get("stampwell");
    }
    if (!state.launch.create_images && !state.launch.paths.empty())
      state.start_opens =
          std::make_shared<folium_ui::StartOpens>(state.launch.paths, state.stored_settings,
                                                  folium_engine::jobs::Jobs::Starter(), true);
    const RendererChoice choice =
        starting_renderer(renderer_choice(std::getenv("FOLIUM_RENDERER")),
                          !enumerate_display_devices().empty(),
                          std::getenv("MESA_VK_DEVICE_SELECT") != nullptr);
    return run_with_fallback(choice, std::move(state),
                             [this](NativeOptions options, StartupState s) {
                               return run_window(std::move(options), std::move(s), factory_);
                             });
  }

 private:
  CreatorFactory factory_;
};

}  // namespace

std::unique_ptr<WindowShell> make_glfw_shell(CreatorFactory factory) {
  return std::make_unique<GlfwShell>(factory ? std::move(factory) : CreatorFactory(folium_creator));
}

}  // namespace folium
