#pragma once
// The dialog host's door: the open-password and permissions prompts and the open modal
// dialog, drawn after the palette. The host itself is not built yet; until then the
// prompts stay pending and the keyboard answers the save-before-close question.

namespace loom_ui::gui {
class Context;
}

namespace folium_ui {
class FoliumApp;
namespace dialogs {
void show(FoliumApp& app, loom_ui::gui::Context& ctx);
}  // namespace dialogs
}  // namespace folium_ui
