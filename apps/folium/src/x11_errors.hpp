#pragma once
// X requests whose refusal the program survives.

#include <functional>

struct _XDisplay;

namespace folium {

// Runs `requests` on `display` with X errors caught instead of ending the process (Xlib's
// own handler exits on any error): true when the server refused none of them. Errors of
// requests made before go to the handler in place and are not counted.
bool x11_without_fatal_errors(_XDisplay* display, const std::function<void()>& requests);

}  // namespace folium
