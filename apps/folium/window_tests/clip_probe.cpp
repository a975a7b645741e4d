// Holds the X11 clipboard with a PNG picture, as an image viewer does after "Copy image":
// it answers TARGETS and "image/png" until another program takes the clipboard or the
// given seconds pass. Given a .txt file it holds that UTF-8 text instead, as an editor
// does after "Copy" (TARGETS, UTF8_STRING and "text/plain;charset=utf-8"). Prints "held"
// once the clipboard is its own.
//
//     quire_clip_probe PICTURE.png|TEXT.txt SECONDS

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../src/x11_messages.hpp"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: quire_clip_probe PICTURE.png|TEXT.txt SECONDS\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::vector<unsigned char> held_bytes((std::istreambuf_iterator<char>(in)),
                                       std::istreambuf_iterator<char>());
  // Small pictures only: the whole file goes in one property, without INCR.
  if (held_bytes.empty() || held_bytes.size() > 200000) {
    std::fprintf(stderr, "the file is empty or too large\n");
    return 2;
  }
  Display* d = XOpenDisplay(nullptr);
  if (!d) {
    std::fprintf(stderr, "no display\n");
    return 2;
  }
  const Atom clipboard = XInternAtom(d, "CLIPBOARD", False);
  const Atom targets = XInternAtom(d, "TARGETS", False);
  const std::string path = argv[1];
  const bool text = path.size() > 4 && path.compare(path.size() - 4, 4, ".txt") == 0;
  const Atom image_png = XInternAtom(d, "image/png", False);
  const Atom utf8_string = XInternAtom(d, "UTF8_STRING", False);
  const Atom text_plain = XInternAtom(d, "text/plain;charset=utf-8", False);
  const Window window = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
  XSetSelectionOwner(d, clipboard, window, CurrentTime);
  if (XGetSelectionOwner(d, clipboard) != window) {
    std::fprintf(stderr, "the clipboard could not be taken\n");
    return 1;
  }
  std::printf("held\n");
  std::fflush(stdout);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(std::atoi(argv[2]));
  while (std::chrono::steady_clock::now() < end) {
    if (XPending(d) == 0) {
      pollfd fd{ConnectionNumber(d), POLLIN, 0};
      poll(&fd, 1, 100);
      continue;
    }
    XEvent event;
    XNextEvent(d, &event);
    if (event.type == SelectionClear) break;
    if (event.type != SelectionRequest) continue;
    const XSelectionRequestEvent& request = event.xselectionrequest;
    XEvent answer = folium::x11::selection_reply(request);
    XSelectionEvent& reply = answer.xselection;
    reply.property = request.property != None ? request.property : request.target;
    if (request.target == targets) {
      const Atom pictures[] = {targets, image_png};
      const Atom texts[] = {targets, utf8_string, text_plain};
      XChangeProperty(d, request.requestor, reply.property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(text ? texts : pictures),
                      text ? 3 : 2);
    } else if (text && (request.target == utf8_string || request.target == text_plain)) {
      XChangeProperty(d, request.requestor, reply.property, request.target, 8, PropModeReplace,
                      held_bytes.data(), static_cast<int>(held_bytes.size()));
    } else if (!text && request.target == image_png) {
      XChangeProperty(d, request.requestor, reply.property, image_png, 8, PropModeReplace,
                      held_bytes.data(), static_cast<int>(held_bytes.size()));
    } else {
      reply.property = None;
    }
    XSendEvent(d, request.requestor, False, 0, &answer);
    XFlush(d);
  }
  XDestroyWindow(d, window);
  XCloseDisplay(d);
  return 0;
}
