// The clipboard's picture over X11: the selection CLIPBOARD converted to "image/png" onto a
// hidden window's property, read at once or, for a large picture, piece by piece (INCR);
// and holding the selection with a picture of our own.

#include "x11_clipboard.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <png.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <system_error>

extern "C" {
Display* glfwGetX11Display(void);
}

namespace folium {
namespace {

std::atomic<unsigned long> g_own_owner{None};

struct DisplayCloser {
  void operator()(Display* d) const { XCloseDisplay(d); }
};

using Clock = std::chrono::steady_clock;
using folium_ui::ClipboardError;
using folium_ui::ClipboardErrorKind;

// The next event of `type` for `window`, or false once the deadline has passed.
bool wait_for(Display* d, Window window, int type, Clock::time_point deadline, XEvent& out) {
  for (;;) {
    while (XPending(d) > 0) {
      XNextEvent(d, &out);
      if (out.type == type && out.xany.window == window) return true;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    pollfd fd{ConnectionNumber(d), POLLIN, 0};
    if (poll(&fd, 1, static_cast<int>(left.count())) < 0) return false;
  }
}

// The whole property, deleted as it is read; its type through `type`.
std::optional<std::vector<std::uint8_t>> take_property(Display* d, Window window, Atom property,
                                                       Atom& type) {
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(d, window, property, 0, LONG_MAX / 4, True, AnyPropertyType, &type,
                         &format, &count, &after, &data) != Success)
    return std::nullopt;
  std::unique_ptr<unsigned char, int (*)(void*)> held(data, XFree);
  if (type == None) return std::nullopt;
  // Pieces of 8-bit data are bytes; an INCR announcement carries a 32-bit size, which is
  // only a hint and not needed here.
  if (format != 8) return std::vector<std::uint8_t>{};
  return std::vector<std::uint8_t>(data, data + count);
}

}  // namespace

void remember_own_clipboard_owner() {
  Display* d = glfwGetX11Display();
  if (!d) return;
  const Window owner = XGetSelectionOwner(d, XInternAtom(d, "CLIPBOARD", False));
  if (owner != None) g_own_owner = owner;
}

std::optional<std::vector<std::uint8_t>> x11_clipboard_png(std::chrono::milliseconds wait) {
  std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
  if (!display) return std::nullopt;
  Display* d = display.get();
  const Atom clipboard = XInternAtom(d, "CLIPBOARD", False);
  const Atom png = XInternAtom(d, "image/png", False);
  const Atom incr = XInternAtom(d, "INCR", False);
  const Atom property = XInternAtom(d, "QUIRE_CLIPBOARD", False);
  const Window owner = XGetSelectionOwner(d, clipboard);
  if (owner == None || owner == g_own_owner.load()) return std::nullopt;

  const Window window = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
  XSelectInput(d, window, PropertyChangeMask);
  XConvertSelection(d, clipboard, png, property, window, CurrentTime);
  XFlush(d);
  const auto deadline = Clock::now() + wait;
  std::optional<std::vector<std::uint8_t>> out;
  XEvent event{};
  if (wait_for(d, window, SelectionNotify, deadline, event) &&
      event.xselection.property != None) {
    Atom type = None;
    auto first = take_property(d, window, property, type);
    if (first && type == incr) {
      // The owner sends the picture in pieces, each as a new value of the property, and
      // ends with an empty one.
      std::vector<std::uint8_t> whole;
      bool complete = false;
      while (!complete && wait_for(d, window, PropertyNotify, deadline, event)) {
        if (event.xproperty.atom != property || event.xproperty.state != PropertyNewValue)
          continue;
        auto piece = take_property(d, window, property, type);
        if (!piece) break;
        if (piece->empty()) {
          complete = true;
          break;
        }
        if (whole.size() + piece->size() > kClipboardPngLimit) break;
        whole.insert(whole.end(), piece->begin(), piece->end());
      }
      if (complete && !whole.empty()) out = std::move(whole);
    } else if (first && type == png && !first->empty() && first->size() <= kClipboardPngLimit) {
      out = std::move(first);
    }
  }
  XDestroyWindow(d, window);
  return out;
}

namespace {

// The pipe that wakes a selection server to stop: the jobs service writes to it when it
// shuts down, and the server's wait on its connection also watches it.
struct StopPipe {
  int fds[2] = {-1, -1};
  StopPipe() {
    if (::pipe2(fds, O_CLOEXEC) != 0) fds[0] = fds[1] = -1;
  }
  ~StopPipe() {
    for (const int fd : fds)
      if (fd >= 0) ::close(fd);
  }
  StopPipe(const StopPipe&) = delete;
  StopPipe& operator=(const StopPipe&) = delete;
  void wake() const {
    const char byte = 's';
    ssize_t ignored = ::write(fds[1], &byte, 1);
    (void)ignored;
  }
};

// Answers the requests for the clipboard until another owner takes it or the service
// stops, then lets go of the window and the connection.
void serve_selection(Display* d, Window window, Atom type, const std::vector<std::uint8_t>& bytes,
                     const folium_engine::jobs::Token& token, const StopPipe& stop) {
  const Atom targets = XInternAtom(d, "TARGETS", False);
  while (!token.stop_requested()) {
    if (XPending(d) == 0) {
      pollfd fds[2] = {{ConnectionNumber(d), POLLIN, 0}, {stop.fds[0], POLLIN, 0}};
      if (::poll(fds, 2, -1) < 0 && errno != EINTR) break;
      if (fds[1].revents != 0 || (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) break;
      continue;
    }
    XEvent event{};
    XNextEvent(d, &event);
    if (event.type == SelectionClear) break;
    if (event.type != SelectionRequest) continue;
    const XSelectionRequestEvent& request = event.xselectionrequest;
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.display = request.display;
    reply.requestor = request.requestor;
    reply.selection = request.selection;
    reply.target = request.target;
    reply.time = request.time;
    reply.property = None;
    // Old clients name no property: the target's name stands for it.
    const Atom property = request.property == None ? request.target : request.property;
    if (request.target == targets) {
      Atom offered[] = {targets, type};
      XChangeProperty(d, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<unsigned char*>(offered), 2);
      reply.property = property;
    } else if (request.target == type) {
      XChangeProperty(d, request.requestor, property, type, 8, PropModeReplace, bytes.data(),
                      static_cast<int>(bytes.size()));
      reply.property = property;
    }
    XSendEvent(d, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
    XFlush(d);
  }
  XDestroyWindow(d, window);
  XCloseDisplay(d);
}

}  // namespace

std::expected<void, folium_ui::ClipboardError> x11_offer_clipboard(
    folium_engine::jobs::Jobs& jobs, std::vector<std::uint8_t> bytes, const std::string& media_type) {
  const char* name = std::getenv("DISPLAY");
  if (name == nullptr || *name == '\0')
    return std::unexpected(ClipboardError::of(ClipboardErrorKind::NoDisplay));
  Display* d = XOpenDisplay(nullptr);
  if (d == nullptr) return std::unexpected(ClipboardError::display_unreachable(name));
  // One property change carries the whole picture; beyond the server's request size the
  // picture is refused rather than cut.
  long request_words = XExtendedMaxRequestSize(d);
  if (request_words == 0) request_words = XMaxRequestSize(d);
  const std::size_t most = static_cast<std::size_t>(request_words) * 4 - 4096;
  if (bytes.size() > most || bytes.size() > static_cast<std::size_t>(INT_MAX)) {
    XCloseDisplay(d);
    return std::unexpected(ClipboardError::of(ClipboardErrorKind::TooLarge));
  }
  const Atom clipboard = XInternAtom(d, "CLIPBOARD", False);
  const Atom type = XInternAtom(d, media_type.c_str(), False);
  const Window window = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
  XSetSelectionOwner(d, clipboard, window, CurrentTime);
  if (XGetSelectionOwner(d, clipboard) != window) {
    XDestroyWindow(d, window);
    XCloseDisplay(d);
    return std::unexpected(ClipboardError::of(ClipboardErrorKind::NotTaken));
  }
  XFlush(d);
  auto stop = std::make_shared<const StopPipe>();
  auto held = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
  // Without its stop pipe the server could not be woken to end: it does not start.
  const bool served =
      stop->fds[0] >= 0 &&
      jobs.service(
              "clipboard-selection",
              [d, window, type, held, stop](const folium_engine::jobs::Token& token) {
                serve_selection(d, window, type, *held, token, *stop);
              },
              [stop] { stop->wake(); })
          .has_value();
  if (!served) {
    XDestroyWindow(d, window);
    XCloseDisplay(d);
    return std::unexpected(ClipboardError::of(ClipboardErrorKind::NotServed));
  }
  return {};
}

std::optional<std::vector<std::uint8_t>> encode_clipboard_png(std::uint32_t width,
                                                              std::uint32_t height,
                                                              std::span<const std::uint8_t> rgba) {
  if (width == 0 || height == 0 || rgba.size() != std::size_t{width} * height * 4)
    return std::nullopt;
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = height;
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr))
    return std::nullopt;
  std::vector<std::uint8_t> out(size);
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr))
    return std::nullopt;
  out.resize(size);
  return out;
}

std::optional<folium_ui::create_ui::ClipContent::Image> decode_clipboard_png(
    std::span<const std::uint8_t> bytes) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return std::nullopt;
  image.format = PNG_FORMAT_RGBA;
  const std::uint64_t size = std::uint64_t{image.width} * image.height * 4;
  if (image.width == 0 || image.height == 0 || size > kClipboardPixelLimit) {
    png_image_free(&image);
    return std::nullopt;
  }
  folium_ui::create_ui::ClipContent::Image out;
  out.width = image.width;
  out.height = image.height;
  out.rgba.resize(static_cast<std::size_t>(size));
  if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) {
    png_image_free(&image);
    return std::nullopt;
  }
  return out;
}

}  // namespace folium
