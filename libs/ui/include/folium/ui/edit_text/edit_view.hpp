#pragma once
// What "Edit text & images" keeps for each tab: its pages' pictures and their menu, the
// text block being retyped in place with the page under it, the text blocks and the page
// objects selected together. The family holds one for each open tab (edit_text/family.hpp);
// the page steps reach it through the routing inputs.

#include <optional>

#include "folium/ui/edit_text/images.hpp"
#include "folium/ui/edit_text/line_editor.hpp"
#include "folium/ui/edit_text/objects.hpp"
#include "folium/ui/edit_text/text_background.hpp"
#include "folium/ui/edit_text/text_blocks.hpp"

namespace folium_ui::edit_text_ui {

struct EditView {
  // The pictures: each page's list, the selection, its menu and the request the menu left.
  ImagesView images;
  // The text block being retyped in place, when one is open.
  std::optional<LineEditor> line_editor;
  // The page under the open line editor without its paragraph, and the text's bounds.
  TextBackground text_background;
  // The text blocks: each page's list and the block being dragged.
  BlocksView text_blocks;
  // Page objects of one page selected together.
  object_ui::ObjectSelection objects;
};

}  // namespace folium_ui::edit_text_ui
