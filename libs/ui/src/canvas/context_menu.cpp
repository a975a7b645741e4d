// The page's context menu: its open state, its frame beside the pointer, and the actions
// of its comment section carried out after it has been drawn.

#include "folium/ui/canvas/context_menu.hpp"

#include <algorithm>

#include "folium/ui/app.hpp"
#include "folium/ui/app/records.hpp"
#include "folium/ui/dialogs/dialogs.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/forms/field_drafts.hpp"
#include "folium/ui/forms/duplicate_field.hpp"
#include "folium/ui/canvas/doc_view.hpp"
#include "folium/ui/comments/context_menu.hpp"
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
  float height = comments::kMenuRow * 2;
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

void page_context_menu(FoliumApp& app, DocView& view, const folium_engine::Document& doc,
                       bool opened, bool may_annotate, bool may_modify) {
  auto& ctx = *app.ctx;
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
  const Rect all = ctx.content_rect();
  const float w = comments::kMenuWidth + 2 * kMenuInset;
  const float h = menu.height + 2 * kMenuInset;
  const float x = std::max(all.x0, std::min(menu.at.x, all.x1 - w));
  const float y = std::max(all.y0, std::min(menu.at.y, all.y1 - h));
  const Rect frame{x, y, x + w, y + h};
  Ui layer = widgets::popup_layer(ctx, theme::Tokens::get(ctx), "page-context-menu", frame);
  (void)layer.interact("page-menu-frame", frame, loom_ui::gui::Role::Group, "",
                       {false, false, false});
  Ui rows = layer.child(view.doc.value,
                        {frame.x0 + kMenuInset, frame.y0 + kMenuInset, frame.x1 - kMenuInset, frame.y1 - kMenuInset});
  // Preparing a form, the menu acts on the selected fields.
  prepare::PrepareView& preparing = prepare_view_of(app, view.doc);
  if (app.is_preparing() && preparing.primary) {
    static const prepare::Fields kNoFields;
    const prepare::MenuResult result = prepare::context_menu(
        rows, view, preparing, doc.fields ? *doc.fields : kNoFields, may_modify);
    menu.height = std::max(result.height, comments::kMenuRow);
    bool close = result.close || ctx.consume_key(loom_ui::gui::Key::Escape);
    if (ctx.frame_number() != menu.opened)
      for (auto [button, down] : ctx.frame_input().button_changes) {
        if (!down) continue;
        bool inside = frame.contains(ctx.mouse());
        for (const Rect& r : result.covered) inside = inside || r.contains(ctx.mouse());
        if (!inside) close = true;
      }
    if (close) menu.open = false;
    if (result.properties && preparing.primary)
      app.field_drafts->open(preparing.primary->name, preparing.primary->widget);
    if (result.duplicate) {
      if (auto* draft =
              dialogs::fresh_draft<dialogs::DuplicateDraft>(app, Dialog::DuplicateField)) {
        draft->name = *result.duplicate;
        draft->to = std::max<std::uint64_t>(doc.info.pages.size(), 1);
        app.dialog = Dialog{Dialog::DuplicateField};
      }
    }
    return;
  }
  comments::MenuInput in;
  in.annotations = &doc.info.annotations;
  in.author = app.comment_prefs.author;
  in.can_annotate = may_annotate;
  in.copy_text = app.shell.copy_text;
  std::optional<comments::CanvasAction> slot;
  comments::CommentView& tools = comment_tools_of(app, view.doc);
  const comments::MenuResult result = comments::context_menu(rows, view, tools, in, slot);
  menu.height = result.height;
  bool close = result.close || ctx.consume_key(loom_ui::gui::Key::Escape);
  if (ctx.frame_number() != menu.opened) {
    for (auto [button, down] : ctx.frame_input().button_changes) {
      if (!down) continue;
      const Vec2 m = ctx.mouse();
      bool inside = frame.contains(m);
      for (const Rect& r : result.covered) inside = inside || r.contains(m);
      if (!inside) close = true;
    }
  }
  if (close) menu.open = false;
  // What the section asked for.
  if (!slot) return;
  std::visit(
      [&](auto& action) {
        using A = std::decay_t<decltype(action)>;
        if constexpr (std::is_same_v<A, comments::CanvasAction::Apply>) {
          view.queued_edit = std::move(action.edit);
        } else if constexpr (std::is_same_v<A, comments::CanvasAction::ShowPanel>) {
          app.comments_panel_closed = false;
          app.choose_right_panel(RightPanel::Comments);
        } else {
          tools.props_request = std::pair<std::uint64_t, std::uint64_t>{action.page, action.index};
        }
      },
      slot->value);
}

}  // namespace folium_ui::canvas
