#pragma once
// What a dialog body's declaration names, without the dialog host's header: a body draws for
// the application and writes what it decided into the frame's outcome. Headers of screens
// that only declare bodies include this and stay clear of the host's dependencies.

namespace folium_ui {
class FoliumApp;
namespace dialogs {
struct DialogOutcome;
}
}  // namespace folium_ui
