// Catching the X server's refusals around requests that may race the window's size.

#include "x11_errors.hpp"

#include <X11/Xlib.h>

#include <atomic>

namespace folium {

namespace {

std::atomic<bool> g_refused{false};

int note_refusal(Display*, XErrorEvent*) {
  g_refused = true;
  return 0;
}

}  // namespace

bool x11_without_fatal_errors(_XDisplay* display, const std::function<void()>& requests) {
  if (display == nullptr) {
    requests();
    return true;
  }
  // Errors of earlier requests reach the handler that was in place when they were made.
  XSync(display, False);
  g_refused = false;
  const XErrorHandler before = XSetErrorHandler(note_refusal);
  requests();
  XSync(display, False);
  XSetErrorHandler(before);
  return !g_refused;
}

}  // namespace folium
