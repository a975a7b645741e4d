// The two X11 events the program and its X11 probes build by hand: a 32-bit client
// message (window manager hints, drag-and-drop) and the answer to a selection request.
// Header only, so the probes, which link nothing but Xlib, can share it.

#pragma once

#include <X11/Xlib.h>

#include <array>

namespace folium::x11 {

// A client message of five 32-bit values about `window`, ready for XSendEvent.
inline XEvent client_message(Display* display, Window window, Atom type,
                             const std::array<long, 5>& values) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.display = display;
  event.xclient.window = window;
  event.xclient.message_type = type;
  event.xclient.format = 32;
  for (std::size_t i = 0; i < values.size(); ++i) event.xclient.data.l[i] = values[i];
  return event;
}

// The answer to `request`, a refusal (no property) until the owner stores the data and
// names the property it went into.
inline XEvent selection_reply(const XSelectionRequestEvent& request) {
  XEvent reply{};
  reply.xselection.type = SelectionNotify;
  reply.xselection.display = request.display;
  reply.xselection.requestor = request.requestor;
  reply.xselection.selection = request.selection;
  reply.xselection.target = request.target;
  reply.xselection.time = request.time;
  reply.xselection.property = None;
  return reply;
}

}  // namespace folium::x11
