// Drops files on a window as a file manager does over X11's drag-and-drop protocol (XDND,
// version 5): it offers a URI list, moves over the window's middle, drops, hands the list
// over when the window asks for it and waits for the window to say it has finished.
//
//   quire_drop_probe WINDOW_ID PATH...
//
// Exits 0 once the window accepted the drop and finished, 1 when it refused it or did not
// answer within 10 s, 2 on bad arguments or without a display.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "../src/x11_messages.hpp"

namespace {

// A path as a file URI: the characters URIs keep as they are, the rest percent-encoded.
std::string file_uri(const std::string& path) {
  static const char* hex = "0123456789ABCDEF";
  std::string out = "file://";
  for (const unsigned char c : path) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                       (c >= '0' && c <= '9') || c == '/' || c == '-' || c == '_' || c == '.' ||
                       c == '~';
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

struct Atoms {
  Atom aware, enter, position, status, drop, finished, selection, copy, uri_list;
  explicit Atoms(Display* d)
      : aware(XInternAtom(d, "XdndAware", False)),
        enter(XInternAtom(d, "XdndEnter", False)),
        position(XInternAtom(d, "XdndPosition", False)),
        status(XInternAtom(d, "XdndStatus", False)),
        drop(XInternAtom(d, "XdndDrop", False)),
        finished(XInternAtom(d, "XdndFinished", False)),
        selection(XInternAtom(d, "XdndSelection", False)),
        copy(XInternAtom(d, "XdndActionCopy", False)),
        uri_list(XInternAtom(d, "text/uri-list", False)) {}
};

void send(Display* d, Window target, Atom type, long l0, long l1, long l2, long l3, long l4) {
  XEvent e = folium::x11::client_message(d, target, type, {l0, l1, l2, l3, l4});
  XSendEvent(d, target, False, NoEventMask, &e);
  XFlush(d);
}

// The next event within the deadline; false when none came.
bool next_event(Display* d, XEvent& e, std::chrono::steady_clock::time_point deadline) {
  while (XPending(d) == 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd fd{ConnectionNumber(d), POLLIN, 0};
    poll(&fd, 1, static_cast<int>(std::min<long long>(left.count(), 100)));
  }
  XNextEvent(d, &e);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: quire_drop_probe WINDOW_ID PATH...\n");
    return 2;
  }
  Display* d = XOpenDisplay(nullptr);
  if (d == nullptr) {
    std::fprintf(stderr, "no display\n");
    return 2;
  }
  const Window target = std::strtoul(argv[1], nullptr, 0);
  const Atoms atoms(d);
  std::string list;
  for (int i = 2; i < argc; ++i) list += file_uri(argv[i]) + "\r\n";

  const Window source = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
  XSetSelectionOwner(d, atoms.selection, source, CurrentTime);
  XWindowAttributes attributes{};
  XGetWindowAttributes(d, target, &attributes);
  int x = 0, y = 0;
  Window child = 0;
  XTranslateCoordinates(d, target, DefaultRootWindow(d), attributes.width / 2,
                        attributes.height / 2, &x, &y, &child);

  const long src = static_cast<long>(source);
  send(d, target, atoms.enter, src, 5L << 24, static_cast<long>(atoms.uri_list), 0, 0);
  send(d, target, atoms.position, src, 0, (static_cast<long>(x) << 16) | y, CurrentTime,
       static_cast<long>(atoms.copy));

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  bool dropped = false;
  XEvent e{};
  while (next_event(d, e, deadline)) {
    if (e.type == ClientMessage && e.xclient.message_type == atoms.status && !dropped) {
      if ((e.xclient.data.l[1] & 1) == 0) {
        std::fprintf(stderr, "the window refused the drop\n");
        return 1;
      }
      send(d, target, atoms.drop, src, 0, CurrentTime, 0, 0);
      dropped = true;
    } else if (e.type == SelectionRequest) {
      // The window asks for the list: it goes into the property it named.
      const XSelectionRequestEvent& r = e.xselectionrequest;
      XEvent reply = folium::x11::selection_reply(r);
      if (r.target == atoms.uri_list && r.property != None) {
        XChangeProperty(d, r.requestor, r.property, atoms.uri_list, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(list.data()),
                        static_cast<int>(list.size()));
        reply.xselection.property = r.property;
      }
      XSendEvent(d, r.requestor, False, NoEventMask, &reply);
      XFlush(d);
    } else if (e.type == ClientMessage && e.xclient.message_type == atoms.finished) {
      XCloseDisplay(d);
      return 0;
    }
  }
  std::fprintf(stderr, dropped ? "the window did not finish the drop\n"
                               : "the window did not answer the drag\n");
  return 1;
}
