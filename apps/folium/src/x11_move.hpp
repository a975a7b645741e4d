#pragma once
// Moving the undecorated window from its title bar on X11.

struct GLFWwindow;

namespace folium {

// Hands the move to the window manager (the pointer's root position, button 1) when it
// announces that it can; false when it cannot or the window is not an X11 one, and the
// shell then follows the pointer itself.
bool x11_start_move(GLFWwindow* window);

}  // namespace folium
