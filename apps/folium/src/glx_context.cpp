#include "glx_context.hpp"

#include <GL/glx.h>
#include <GLFW/glfw3.h>

// GLFW's native access, declared as its own native header does (which also wants the
// RandR headers).
extern "C" {
Display* glfwGetX11Display(void);
Window glfwGetX11Window(GLFWwindow* window);
}
#include <GL/glxext.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>
#include <vector>

#include "x11_errors.hpp"

namespace folium {

namespace {

bool listed(const char* extensions, std::string_view name) {
  if (extensions == nullptr || name.empty()) return false;
  const std::string_view all(extensions);
  for (std::size_t at = all.find(name); at != std::string_view::npos;
       at = all.find(name, at + 1)) {
    const bool starts = at == 0 || all[at - 1] == ' ';
    const std::size_t end = at + name.size();
    if (starts && (end == all.size() || all[end] == ' ')) return true;
  }
  return false;
}

int attribute(Display* display, GLXFBConfig config, int name) {
  int value = 0;
  if (glXGetFBConfigAttrib(display, config, name, &value) != Success) return -1;
  return value;
}

// The configurations that draw in double-buffered 8-bit RGB in a visual of the screen's
// depth (`visual`: of that visual alone), those with the fewest buffers beside the colour
// first (no depth, stencil, samples or accumulation where there is such a configuration: the
// interface draws in two dimensions, and a software rasteriser keeps every buffer in this
// process's memory), slow ones last.
std::vector<GLXFBConfig> configs_that_draw(Display* display, int screen, VisualID visual = 0) {
  const int wanted[] = {GLX_X_RENDERABLE, True,
                        GLX_DRAWABLE_TYPE, GLX_WINDOW_BIT,
                        GLX_RENDER_TYPE, GLX_RGBA_BIT,
                        GLX_X_VISUAL_TYPE, GLX_TRUE_COLOR,
                        GLX_DOUBLEBUFFER, True,
                        GLX_STEREO, False,
                        GLX_RED_SIZE, 8,
                        GLX_GREEN_SIZE, 8,
                        GLX_BLUE_SIZE, 8,
                        None};
  int count = 0;
  GLXFBConfig* configs = glXChooseFBConfig(display, screen, wanted, &count);
  std::vector<std::pair<long, GLXFBConfig>> found;
  for (int i = 0; configs != nullptr && i < count; ++i) {
    const int id = attribute(display, configs[i], GLX_VISUAL_ID);
    if (id <= 0 || (visual != 0 && id != static_cast<int>(visual))) continue;
    // Exactly 8 bits a colour channel, with alpha as GLFW asks for it: a deeper
    // configuration would draw the same pixels at more cost.
    if (attribute(display, configs[i], GLX_RED_SIZE) != 8 ||
        attribute(display, configs[i], GLX_GREEN_SIZE) != 8 ||
        attribute(display, configs[i], GLX_BLUE_SIZE) != 8)
      continue;
    const int alpha = attribute(display, configs[i], GLX_ALPHA_SIZE);
    const int d = attribute(display, configs[i], GLX_DEPTH_SIZE);
    const int s = attribute(display, configs[i], GLX_STENCIL_SIZE);
    const int samples = attribute(display, configs[i], GLX_SAMPLES);
    const int accum = attribute(display, configs[i], GLX_ACCUM_RED_SIZE);
    const int caveat = attribute(display, configs[i], GLX_CONFIG_CAVEAT);
    if (alpha < 0 || d < 0 || s < 0 || samples < 0 || accum < 0) continue;
    const long cost = (caveat == GLX_SLOW_CONFIG ? 1L << 40 : 0) + (long{samples} << 24) +
                      (long{accum} << 16) + (long{d + s} << 8) + (alpha == 8 ? 0 : 1);
    found.push_back({cost, configs[i]});
  }
  if (configs != nullptr) XFree(configs);
  std::stable_sort(found.begin(), found.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<GLXFBConfig> out;
  for (const auto& [cost, config] : found) out.push_back(config);
  return out;
}

// The visual of `config` where it has the screen's depth (a deeper one would make the window
// translucent under a compositor), or null.
Visual* visual_of(Display* display, int screen, GLXFBConfig config) {
  XVisualInfo* info = glXGetVisualFromFBConfig(display, config);
  if (info == nullptr) return nullptr;
  Visual* visual = info->depth == DefaultDepth(display, screen) ? info->visual : nullptr;
  XFree(info);
  return visual;
}

}  // namespace

std::expected<std::unique_ptr<GlxContext>, std::string> GlxContext::make(
    const std::function<GLFWwindow*()>& create, GLFWwindow*& window) {
  window = nullptr;
  Display* display = glfwGetX11Display();
  if (display == nullptr) return std::unexpected(std::string("no X display"));
  const int screen = DefaultScreen(display);
  int major = 0, minor = 0;
  if (!glXQueryVersion(display, &major, &minor) || major < 1 || (major == 1 && minor < 3))
    return std::unexpected(std::string("GLX 1.3 is not available"));
  const char* extensions = glXQueryExtensionsString(display, screen);
  if (!listed(extensions, "GLX_ARB_create_context") ||
      !listed(extensions, "GLX_ARB_create_context_profile"))
    return std::unexpected(std::string("the driver makes no core profile context"));
  const auto create_context = reinterpret_cast<PFNGLXCREATECONTEXTATTRIBSARBPROC>(
      glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXCreateContextAttribsARB")));
  if (create_context == nullptr)
    return std::unexpected(std::string("the driver makes no core profile context"));

  // GLFW makes a window without a client API in the screen's default visual, read from the
  // display's record of the screen: the record names the chosen visual while it does, with
  // the display locked against the other threads that might read it meanwhile.
  GLXFBConfig chosen = nullptr;
  Visual* visual = nullptr;
  for (GLXFBConfig c : configs_that_draw(display, screen)) {
    if ((visual = visual_of(display, screen, c)) != nullptr) {
      chosen = c;
      break;
    }
  }
  Screen* record = ScreenOfDisplay(display, screen);
  Visual* const default_visual = record->root_visual;
  XLockDisplay(display);
  if (visual != nullptr) record->root_visual = visual;
  window = create();
  record->root_visual = default_visual;
  XUnlockDisplay(display);
  if (window == nullptr) return std::unexpected(std::string("the window could not be made"));
  const Window x_window = glfwGetX11Window(window);
  XWindowAttributes attributes;
  if (x_window == 0 || XGetWindowAttributes(display, x_window, &attributes) == 0 ||
      attributes.visual == nullptr)
    return std::unexpected(std::string("the window's visual is unknown"));
  // A window made in another visual than the one chosen takes a configuration of its own.
  if (chosen == nullptr || attributes.visual != visual) {
    const auto own = configs_that_draw(display, screen, XVisualIDFromVisual(attributes.visual));
    if (own.empty())
      return std::unexpected(std::string("the window's visual has no double-buffered RGB configuration"));
    chosen = own.front();
  }

  std::unique_ptr<GlxContext> made(new GlxContext());
  made->display_ = display;
  made->screen_ = screen;
  const int context_attributes[] = {GLX_CONTEXT_MAJOR_VERSION_ARB, 3,
                                    GLX_CONTEXT_MINOR_VERSION_ARB, 3,
                                    GLX_CONTEXT_PROFILE_MASK_ARB, GLX_CONTEXT_CORE_PROFILE_BIT_ARB,
                                    GLX_CONTEXT_FLAGS_ARB, GLX_CONTEXT_FORWARD_COMPATIBLE_BIT_ARB,
                                    None};
  GLXContext context = nullptr;
  GLXWindow drawable = 0;
  const bool accepted = x11_without_fatal_errors(display, [&] {
    context = create_context(display, chosen, nullptr, True, context_attributes);
    if (context != nullptr) drawable = glXCreateWindow(display, chosen, x_window, nullptr);
    XSync(display, False);
  });
  if (!accepted || context == nullptr || drawable == 0) {
    if (drawable != 0) glXDestroyWindow(display, drawable);
    if (context != nullptr) glXDestroyContext(display, context);
    return std::unexpected(std::string("the driver made no OpenGL 3.3 core context"));
  }
  made->context_ = context;
  made->drawable_ = drawable;
  if (!glXMakeContextCurrent(display, drawable, drawable, context))
    return std::unexpected(std::string("the OpenGL context could not be made current"));
  return made;
}

GlxContext::~GlxContext() {
  if (display_ == nullptr) return;
  if (glXGetCurrentContext() == static_cast<GLXContext>(context_))
    glXMakeContextCurrent(display_, None, None, nullptr);
  if (drawable_ != 0) glXDestroyWindow(display_, drawable_);
  if (context_ != nullptr) glXDestroyContext(display_, static_cast<GLXContext>(context_));
}

void GlxContext::swap() const { glXSwapBuffers(display_, drawable_); }

void GlxContext::set_swap_interval(int interval) const {
  // As GLFW sets it for its own contexts: the extension that names the drawable first.
  if (has_extension("GLX_EXT_swap_control")) {
    if (auto set = reinterpret_cast<PFNGLXSWAPINTERVALEXTPROC>(proc_address("glXSwapIntervalEXT")))
      set(display_, drawable_, interval);
  } else if (has_extension("GLX_MESA_swap_control")) {
    if (auto set = reinterpret_cast<PFNGLXSWAPINTERVALMESAPROC>(proc_address("glXSwapIntervalMESA")))
      set(static_cast<unsigned>(interval));
  } else if (has_extension("GLX_SGI_swap_control") && interval > 0) {
    if (auto set = reinterpret_cast<PFNGLXSWAPINTERVALSGIPROC>(proc_address("glXSwapIntervalSGI")))
      set(interval);
  }
}

bool GlxContext::has_extension(std::string_view name) const {
  return listed(glXQueryExtensionsString(display_, screen_), name);
}

void* GlxContext::proc_address(const char* name) const {
  return reinterpret_cast<void*>(glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name)));
}

}  // namespace folium
