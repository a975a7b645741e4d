#pragma once
// What the composition root does once for the dialog host.

namespace folium_ui {
class FoliumApp;
}  // namespace folium_ui

namespace folium_ui::dialogs {

// Binds the dialogs every family object of `app` draws itself, and the application's own
// Preferences, once they all exist.
void bind_dialogs(FoliumApp& app);

}  // namespace folium_ui::dialogs
