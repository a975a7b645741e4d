// The clipboard's picture over X11: the selection CLIPBOARD converted to "image/png" onto a
// hidden window's property, read at once or, for a large picture, piece by piece (INCR);
// and holding the selection with a picture of our own, or a picture's file as a file list,
// its path and its bytes, answered at once or in pieces.

#include "x11_clipboard.hpp"

#include "x11_messages.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>

#include "folium/codec/png.hpp"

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

// What the owner offers: each target with its bytes, beside TARGETS and TIMESTAMP.
struct Offered {
  Atom target;
  Atom type;
  std::vector<std::uint8_t> bytes;
};

// One answer sent in pieces (INCR): the requestor deletes the property to ask for the next,
// and an empty piece ends it.
struct Transfer {
  Window requestor;
  Atom property;
  Atom type;
  const std::vector<std::uint8_t>* bytes;
  std::size_t sent = 0;
};

struct Owner {
  Display* d;
  Window window;
  Time taken;
  std::vector<Offered> offered;
  std::size_t chunk;
  std::vector<Transfer> transfers;
};

void answer(Owner& owner, const XSelectionRequestEvent& request) {
  Display* d = owner.d;
  const Atom targets = XInternAtom(d, "TARGETS", False);
  const Atom timestamp = XInternAtom(d, "TIMESTAMP", False);
  const Atom incr = XInternAtom(d, "INCR", False);
  XEvent notify = x11::selection_reply(request);
  XSelectionEvent& reply = notify.xselection;
  // Old clients name no property: the target's name stands for it.
  const Atom property = request.property == None ? request.target : request.property;
  if (request.target == targets) {
    std::vector<Atom> list{targets, timestamp};
    for (const Offered& o : owner.offered) list.push_back(o.target);
    XChangeProperty(d, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(list.data()), static_cast<int>(list.size()));
    reply.property = property;
  } else if (request.target == timestamp) {
    long when = static_cast<long>(owner.taken);
    XChangeProperty(d, request.requestor, property, XA_INTEGER, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&when), 1);
    reply.property = property;
  } else {
    for (const Offered& o : owner.offered) {
      if (o.target != request.target) continue;
      if (o.bytes.size() <= owner.chunk) {
        XChangeProperty(d, request.requestor, property, o.type, 8, PropModeReplace, o.bytes.data(),
                        static_cast<int>(o.bytes.size()));
      } else {
        // Too large for one request: announce the size and send pieces as the requestor
        // deletes each one.
        long size = static_cast<long>(std::min<std::size_t>(o.bytes.size(), LONG_MAX));
        XSelectInput(d, request.requestor, PropertyChangeMask);
        XChangeProperty(d, request.requestor, property, incr, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&size), 1);
        owner.transfers.push_back({request.requestor, property, o.type, &o.bytes, 0});
      }
      reply.property = property;
      break;
    }
  }
  XSendEvent(d, request.requestor, False, NoEventMask, &notify);
  XFlush(d);
}

// The next piece of the transfer whose property the requestor just deleted.
void next_piece(Owner& owner, const XPropertyEvent& event) {
  if (event.state != PropertyDelete) return;
  for (auto it = owner.transfers.begin(); it != owner.transfers.end(); ++it) {
    if (it->requestor != event.window || it->property != event.atom) continue;
    const std::size_t left = it->bytes->size() - it->sent;
    const std::size_t n = std::min(left, owner.chunk);
    XChangeProperty(owner.d, it->requestor, it->property, it->type, 8, PropModeReplace,
                    it->bytes->data() + it->sent, static_cast<int>(n));
    it->sent += n;
    // The empty piece that ends the transfer has gone: the requestor is left alone.
    if (n == 0) {
      XSelectInput(owner.d, it->requestor, NoEventMask);
      owner.transfers.erase(it);
    }
    XFlush(owner.d);
    return;
  }
}

// A requestor that went away mid-answer gives an error on the owner's own connection, which
// is no reason to end the program; errors on any other connection go where they went.
XErrorHandler g_previous_handler = nullptr;
int owner_errors(Display* d, XErrorEvent* error) {
  if (d != glfwGetX11Display() || g_previous_handler == nullptr) return 0;
  return g_previous_handler(d, error);
}
void install_owner_errors() {
  static std::once_flag once;
  std::call_once(once, [] { g_previous_handler = XSetErrorHandler(owner_errors); });
}

// Answers the requests for the clipboard until another owner takes it or the service
// stops, then lets go of the window and the connection.
void serve_selection(Owner owner, const folium_engine::jobs::Token& token, const StopPipe& stop) {
  Display* d = owner.d;
  while (!token.stop_requested()) {
    if (XPending(d) == 0) {
      pollfd fds[2] = {{ConnectionNumber(d), POLLIN, 0}, {stop.fds[0], POLLIN, 0}};
      if (::poll(fds, 2, -1) < 0 && errno != EINTR) break;
      if (fds[1].revents != 0 || (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) break;
      continue;
    }
    XEvent event{};
    XNextEvent(d, &event);
    if (event.type == SelectionClear && event.xselectionclear.window == owner.window) break;
    if (event.type == SelectionRequest) answer(owner, event.xselectionrequest);
    if (event.type == PropertyNotify) next_piece(owner, event.xproperty);
  }
  XDestroyWindow(d, owner.window);
  XCloseDisplay(d);
}

// "file://" and the path with every byte other than an unreserved character or "/"
// percent-encoded.
std::string file_uri(std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = "file://";
  for (const char ch : path) {
    const auto c = static_cast<unsigned char>(ch);
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
    if (plain) {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

}  // namespace

std::string clipboard_file_uri(std::string_view path) { return file_uri(path); }

std::expected<void, folium_ui::ClipboardError> x11_offer_clipboard(folium_engine::jobs::Jobs& jobs,
                                                                   ClipboardOffer offer) {
  const char* name = std::getenv("DISPLAY");
  if (name == nullptr || *name == '\0')
    return std::unexpected(ClipboardError::of(offer.path ? ClipboardErrorKind::FilesNotHere
                                                         : ClipboardErrorKind::NoDisplay));
  if (offer.bytes.size() > static_cast<std::size_t>(INT_MAX))
    return std::unexpected(ClipboardError::of(ClipboardErrorKind::TooLarge));
  Display* d = XOpenDisplay(nullptr);
  if (d == nullptr) return std::unexpected(ClipboardError::display_unreachable(name));
  install_owner_errors();
  // Answers larger than one plain request of the server go in pieces of about that size.
  const auto request_words = static_cast<std::size_t>(XMaxRequestSize(d));
  const std::size_t chunk = std::max<std::size_t>(request_words * 4, 8192) - 4096;
  const Atom clipboard = XInternAtom(d, "CLIPBOARD", False);
  Owner owner{d, XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0), CurrentTime, {},
              chunk, {}};
  // The time the clipboard is taken at, from a property change of our own window.
  XSelectInput(d, owner.window, PropertyChangeMask);
  const Atom stamp = XInternAtom(d, "QUIRE_TIMESTAMP", False);
  XChangeProperty(d, owner.window, stamp, XA_STRING, 8, PropModeAppend, nullptr, 0);
  XEvent event{};
  XWindowEvent(d, owner.window, PropertyChangeMask, &event);
  owner.taken = event.xproperty.time;
  XSelectInput(d, owner.window, NoEventMask);

  const Atom picture = XInternAtom(d, offer.media_type.c_str(), False);
  if (offer.path) {
    const std::string uri = file_uri(*offer.path);
    owner.offered.push_back({XInternAtom(d, "text/uri-list", False),
                             XInternAtom(d, "text/uri-list", False), bytes_of(uri + "\r\n")});
    owner.offered.push_back({XInternAtom(d, "x-special/gnome-copied-files", False),
                             XInternAtom(d, "x-special/gnome-copied-files", False),
                             bytes_of("copy\n" + uri)});
    owner.offered.push_back({XInternAtom(d, "UTF8_STRING", False),
                             XInternAtom(d, "UTF8_STRING", False), bytes_of(*offer.path)});
  }
  owner.offered.push_back({picture, picture, std::move(offer.bytes)});

  XSetSelectionOwner(d, clipboard, owner.window, owner.taken);
  if (XGetSelectionOwner(d, clipboard) != owner.window) {
    XDestroyWindow(d, owner.window);
    XCloseDisplay(d);
    return std::unexpected(ClipboardError::of(ClipboardErrorKind::NotTaken));
  }
  XFlush(d);
  auto stop = std::make_shared<const StopPipe>();
  auto held = std::make_shared<Owner>(std::move(owner));
  const Window window = held->window;
  // Without its stop pipe the server could not be woken to end: it does not start.
  const bool served =
      stop->fds[0] >= 0 &&
      jobs.service(
              "folium-clip",
              [held, stop](const folium_engine::jobs::Token& token) {
                serve_selection(std::move(*held), token, *stop);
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
  // Marked sRGB, as other programs reading the clipboard expect of a picture with no profile.
  auto png = folium_codec::encode_png(rgba, width, height, 4, {6, true, true});
  if (!png) return std::nullopt;
  return std::move(*png);
}

std::optional<folium_ui::create_ui::ClipContent::Image> decode_clipboard_png(
    std::span<const std::uint8_t> bytes) {
  auto png = folium_codec::decode_png_rgba(bytes, kClipboardPixelLimit);
  if (!png) return std::nullopt;
  folium_ui::create_ui::ClipContent::Image out;
  out.width = png->width;
  out.height = png->height;
  out.rgba = std::move(png->samples);
  return out;
}

}  // namespace folium
