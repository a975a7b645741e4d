// The window manager's move of a window without decorations: the extended window manager
// hints' move-resize message, sent to the root window, after the pointer grab our own
// press holds has been given up.

#include "x11_move.hpp"

#include "x11_messages.hpp"

#include <GLFW/glfw3.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

// GLFW's native access, declared as its own native header does (that header would also
// pull in the RandR extension's headers, which nothing here needs).
extern "C" {
Display* glfwGetX11Display(void);
Window glfwGetX11Window(GLFWwindow* window);
}

namespace folium {

namespace {

constexpr long kMove = 8;  // _NET_WM_MOVERESIZE_MOVE
constexpr long kButton = 1;
constexpr long kSourceApplication = 1;

bool supported(Display* display, Window root, Atom wanted) {
  Atom supported_atom = XInternAtom(display, "_NET_SUPPORTED", True);
  if (supported_atom == 0) return false;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, root, supported_atom, 0, 4096, False, XA_ATOM, &type, &format,
                         &count, &after, &data) != Success ||
      data == nullptr)
    return false;
  bool found = false;
  if (format == 32) {
    const auto* atoms = reinterpret_cast<const Atom*>(data);
    for (unsigned long i = 0; i < count && !found; ++i) found = atoms[i] == wanted;
  }
  XFree(data);
  return found;
}

}  // namespace

bool x11_start_move(GLFWwindow* window) {
  Display* display = glfwGetX11Display();
  if (display == nullptr) return false;
  const Window own = glfwGetX11Window(window);
  if (own == 0) return false;
  const Window root = DefaultRootWindow(display);
  const Atom move = XInternAtom(display, "_NET_WM_MOVERESIZE", False);
  if (!supported(display, root, move)) return false;
  Window root_back = 0, child = 0;
  int root_x = 0, root_y = 0, win_x = 0, win_y = 0;
  unsigned int mask = 0;
  if (!XQueryPointer(display, own, &root_back, &child, &root_x, &root_y, &win_x, &win_y, &mask))
    return false;
  XUngrabPointer(display, CurrentTime);
  XEvent event = x11::client_message(display, own, move,
                                     {root_x, root_y, kMove, kButton, kSourceApplication});
  XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
  XFlush(display);
  return true;
}

}  // namespace folium
