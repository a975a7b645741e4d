#pragma once
// The comment section of the page's context menu: with a comment under the secondary
// click, editing its text, replying, its status and colour (submenus), its checkmark,
// copying its text, deleting it, its properties and making its look the default; on an
// empty spot, a sticky note there and the comments panel. Changes leave the section as an
// action for the document area; the section never changes the document itself.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "folium/engine/edit.hpp"
#include "folium/render/inspect/doc_info.hpp"
#include "folium/ui/comments/geometry.hpp"
#include "folium/ui/forward.hpp"
#include "folium/ui/look/menu_parts.hpp"
#include "loom/ui/gui/context.hpp"

namespace folium_ui::comments {

struct CommentView;

// What the page's comment context menu hands to the document area.
struct CanvasAction {
  struct Apply {
    folium_engine::Edit edit;
  };
  struct ShowPanel {};
  struct Properties {
    std::size_t page = 0;
    std::size_t index = 0;
  };
  std::variant<Apply, ShowPanel, Properties> value;
};

// The selected comment the section acts on: the first record with its page and index
// that is not a reply; none sends the section to the page entries.
const folium_render::inspect::Annotation* menu_target(
    const std::vector<folium_render::inspect::Annotation>& annotations,
    std::optional<std::pair<std::uint64_t, std::uint64_t>> selected);

// Whether the comment's latest Marked or Unmarked reply says Marked.
bool checkmarked(const std::vector<folium_render::inspect::Annotation>& annotations,
                 const folium_render::inspect::Annotation& comment);

struct MenuInput {
  const std::vector<folium_render::inspect::Annotation>* annotations = nullptr;
  std::string_view author;
  bool can_annotate = false;
  std::function<void(const std::string&)> copy_text;
};

struct MenuResult {
  bool close = false;        // an entry acted
  float height = 0;          // of the rows drawn
  std::vector<loom_ui::gui::Rect> covered;  // the open submenu's frame
};

// Draws the section's rows down `ui`'s rectangle; a chosen entry's action replaces the
// one in `slot`. `tools` is the tab's record of the comment tools (the secondary click's
// place, the requests the section leaves).
MenuResult context_menu(loom_ui::gui::Ui& ui, canvas::DocView& view, CommentView& tools,
                        const MenuInput& in, std::optional<CanvasAction>& slot);

}  // namespace folium_ui::comments
