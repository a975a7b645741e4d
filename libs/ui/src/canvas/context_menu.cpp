// The page's context menu: its open state, its frame beside the pointer, and the section
// that stands for it drawn inside, closed by a choice, by Escape or by a click outside.

#include "folium/ui/canvas/context_menu.hpp"

#include <algorithm>
#include <optional>

#include "folium/ui/doc_view.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/look/presses.hpp"
#include "folium/ui/look/widgets.hpp"
#include "look/gui_names.hpp"

namespace folium_ui::canvas {

namespace {

constexpr float kMenuInset = 4;

struct PageMenu {
  bool open = false;
  Vec2 at;
  std::uint64_t opened = 0;
  std::uint64_t drawn = 0;
  // The rows' height of the last frame; none before the first.
  std::optional<float> height;
  std::vector<Rect> covered;
};

// The tab's menu; one that was not drawn in the last frame (another tab came to the
// front, the document area was not shown) is closed.
PageMenu& page_menu_of(Context& ctx, const DocView& view) {
  auto& menu = ctx.memory<PageMenu>(loom_ui::gui::derive_id(view.doc.value, "page-context-menu"));
  if (menu.open && menu.drawn + 1 < ctx.frame_number()) menu.open = false;
  return menu;
}

}  // namespace

bool page_menu_open(Context& ctx, const DocView& view) { return page_menu_of(ctx, view).open; }

void page_context_menu(Context& ctx, const std::vector<MenuSection>& sections, DocView& view,
                       const folium_engine::Document& doc, bool opened, const MenuRights& rights) {
  PageMenu& menu = page_menu_of(ctx, view);
  if (opened) {
    menu.open = true;
    menu.at = ctx.mouse();
    menu.opened = ctx.frame_number();
  }
  if (!menu.open) return;
  menu.drawn = ctx.frame_number();
  if (view.inactive) {
    menu.open = false;
    return;
  }
  const auto section = std::find_if(sections.begin(), sections.end(), [&](const MenuSection& s) {
    return s.applies && s.applies(view);
  });
  if (section == sections.end()) {
    menu.open = false;
    return;
  }
  const Rect all = ctx.content_rect();
  const float w = section->width + 2 * kMenuInset;
  const float h = menu.height.value_or(section->row * 2) + 2 * kMenuInset;
  const float x = std::max(all.x0, std::min(menu.at.x, all.x1 - w));
  const float y = std::max(all.y0, std::min(menu.at.y, all.y1 - h));
  const Rect frame{x, y, x + w, y + h};
  Ui layer = widgets::popup_layer(ctx, theme::Tokens::get(ctx), "page-context-menu", frame);
  (void)layer.interact("page-menu-frame", frame, loom_ui::gui::Role::Group, "",
                       {false, false, false});
  Ui rows = layer.child(view.doc.value, {frame.x0 + kMenuInset, frame.y0 + kMenuInset,
                                         frame.x1 - kMenuInset, frame.y1 - kMenuInset});
  const MenuRows result = section->draw(rows, view, doc, rights);
  menu.height = result.height;
  bool close = result.close || ctx.consume_key(loom_ui::gui::Key::Escape);
  if (ctx.frame_number() != menu.opened && widgets::pressed_outside(ctx, [&](Vec2 pointer) {
        return frame.contains(pointer) || std::ranges::any_of(result.covered, [&](const Rect& r) {
                 return r.contains(pointer);
               });
      }))
    close = true;
  if (close) menu.open = false;
}

}  // namespace folium_ui::canvas
