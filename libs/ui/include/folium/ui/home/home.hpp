#pragma once
// The home screen: what the central area shows on the home tab. The product's header, the
// pinned folders, the recently opened files and the privacy note, in one scrolling
// column; clicks are carried out once the block they were made in has been drawn.

namespace loom_ui::gui {
class Ui;
}

namespace folium_ui {
class FoliumApp;
}

namespace folium_ui::home {

void show(loom_ui::gui::Ui& ui, FoliumApp& app);

}  // namespace folium_ui::home
