#pragma once
// The page's context menu: a secondary click on a page opens it at the pointer, and while
// it is open the section of the family that stands for it is drawn every frame (the
// comments' rows, or the selected form fields' while a form is prepared); the section
// carries out what a chosen entry asks.

#include <functional>
#include <vector>

#include "folium/engine/document.hpp"
#include "folium/ui/look/theme.hpp"
#include "loom/ui/gui/context.hpp"

namespace folium_ui::canvas {

struct DocView;

// What the rows of a section drew this frame: their height, whether an entry acted (the
// menu closes) and the rectangles its open submenus cover (a click there stays inside).
struct MenuRows {
  float height = 0;
  bool close = false;
  std::vector<loom_ui::gui::Rect> covered;
};

// What the document lets the menu's entries change: its comments, its content.
struct MenuRights {
  bool annotate = false;
  bool modify = false;
};

// A family's section of the page menu, installed by the composition root.
struct MenuSection {
  // Whether the section stands for the whole menu now; the first one that does is drawn.
  std::function<bool(const DocView& view)> applies;
  // Draws the rows into `rows` and carries out what a chosen entry asks.
  std::function<MenuRows(loom_ui::gui::Ui& rows, DocView& view, const folium_engine::Document& doc,
                         const MenuRights& rights)>
      draw;
  // The width of its rows, and the height of one (the menu is at least that tall).
  float width = 230;
  float row = 24;
};

// `opened` says the surface took a secondary click on a page this frame; `rights` what the
// document takes changes of.
void page_context_menu(loom_ui::gui::Context& ctx, const std::vector<MenuSection>& sections,
                       DocView& view, const folium_engine::Document& doc, bool opened,
                       const MenuRights& rights);
// Whether the tab's page menu is open (its keys are then its own).
bool page_menu_open(loom_ui::gui::Context& ctx, const DocView& view);

}  // namespace folium_ui::canvas
