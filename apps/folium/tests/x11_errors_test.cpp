// The X server's refusals around the presenting copies: the process survives them and the
// caller learns of them. Needs a display: run under one by its own display test.

#include <gtest/gtest.h>
#include <X11/Xlib.h>

#include <cstdlib>

#include "x11_errors.hpp"

namespace {

TEST(X11Errors, ARefusedRequestIsReportedAndTheProcessGoesOn) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display";
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) GTEST_SKIP() << "the display does not answer";
  const Window root = DefaultRootWindow(display);
  const Window window = XCreateSimpleWindow(display, root, 0, 0, 16, 16, 0, 0, 0);
  struct Case {
    const char* what;
    bool refused;
    bool answered;  // the requests end with a round trip of their own
  };
  for (const auto& [what, refused, answered] :
       {Case{"a window that is there", false, false}, Case{"a window that is not", true, false},
        Case{"the window again", false, false},
        Case{"a window that is not, then a round trip", true, true},
        Case{"the window, then a round trip", false, true}}) {
    SCOPED_TRACE(what);
    const Window target = refused ? window + 0x10000 : window;
    EXPECT_EQ(folium::x11_without_fatal_errors(display,
                                               [&] {
                                                 XMapWindow(display, target);
                                                 if (answered) XSync(display, False);
                                               }),
              !refused);
  }
  // The handler in place before is back: an error now would reach it.
  static int reached_mine = 0;
  XErrorHandler mine = [](Display*, XErrorEvent*) {
    ++reached_mine;
    return 0;
  };
  const XErrorHandler before = XSetErrorHandler(mine);
  EXPECT_TRUE(folium::x11_without_fatal_errors(display, [] {}));
  EXPECT_EQ(XSetErrorHandler(mine), mine);
  // A refusal of a request made before, still on its way, reaches the handler that was in
  // place when it was made and is not counted, whether or not the requests are refused.
  for (const bool refused : {false, true}) {
    SCOPED_TRACE(refused ? "refused too" : "not refused");
    reached_mine = 0;
    XMapWindow(display, window + 0x10000);
    const Window target = refused ? window + 0x10000 : window;
    EXPECT_EQ(folium::x11_without_fatal_errors(display, [&] { XMapWindow(display, target); }),
              !refused);
    EXPECT_EQ(reached_mine, 1);
    EXPECT_EQ(XSetErrorHandler(mine), mine);
  }
  XSetErrorHandler(before);
  XDestroyWindow(display, window);
  XCloseDisplay(display);
}

}  // namespace
