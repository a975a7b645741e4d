// Catching the X server's refusals around requests that may race the window's size.

#include "x11_errors.hpp"

#include <X11/Xlib.h>

#include <atomic>

namespace folium {

namespace {

std::atomic<bool> g_refused{false};
// The serial of the first request whose refusal is caught, and the handler in place before,
// which gets the errors of the requests made before it.
unsigned long g_first = 0;
XErrorHandler g_before = nullptr;

int note_refusal(Display* display, XErrorEvent* error) {
  // Serials wrap; an error whose serial lies less than half the range before the first
  // caught request belongs to an earlier request.
  const auto since = static_cast<long>(error->serial - g_first);
  if (since >= 0 || g_before == nullptr) {
    g_refused = true;
    return 0;
  }
  return g_before(display, error);
}

}  // namespace

bool x11_without_fatal_errors(_XDisplay* display, const std::function<void()>& requests) {
  if (display == nullptr) {
    requests();
    return true;
  }
  // One round trip: the errors of earlier requests that arrive meanwhile are told apart by
  // their serials and go to the handler that was in place when those requests were made.
  g_refused = false;
  g_first = NextRequest(display);
  g_before = XSetErrorHandler(note_refusal);
  requests();
  // Requests that ended waiting for a reply (the rasteriser's own round trip after a copy
  // through shared memory) have had every error of theirs read meanwhile: the round trip is
  // made only while some are still unanswered.
  if (LastKnownRequestProcessed(display) + 1 < NextRequest(display)) XSync(display, False);
  XSetErrorHandler(g_before);
  g_before = nullptr;
  return !g_refused;
}

}  // namespace folium
