// The document view's commands: the page layout and fit, find, the page tools of
// selection, snapshot and marquee zoom, and the quick bar's commenting tools.

#include "folium/ui/app.hpp"
#include "folium/ui/canvas/fit_visible.hpp"
#include "folium/ui/canvas/doc_view.hpp"
#include "folium/ui/canvas/quick_bar.hpp"
#include "folium/ui/canvas/quick_tool.hpp"
#include "folium/ui/app/command_registry.hpp"

namespace folium_ui {

namespace {

void scroll_view_to_its_page(canvas::DocView& view) { view.scroll_target = view.page; }

}  // namespace

void register_canvas_commands(CommandRegistry& r) {
  // Each commenting tool of the quick bar's table is chosen by its command; placing the
  // comment is then the page's.
  for (auto t = std::uint8_t{0}; t <= static_cast<std::uint8_t>(canvas::CommentTool::Eraser); ++t) {
    const std::string_view id = canvas::tool_info(static_cast<canvas::CommentTool>(t)).command;
    r.add(id, [id](FoliumApp& a, canvas::DocView*) { (void)canvas::start_quick_tool(a, id); });
  }
  r.add("view.layout.single", [](FoliumApp&, canvas::DocView* v) {
    if (!v || v->layout != canvas::PageLayout::TwoUp) return;
    v->layout = canvas::PageLayout::Single;
    scroll_view_to_its_page(*v);
  });
  r.add("view.layout.two_up", [](FoliumApp&, canvas::DocView* v) {
    if (!v || v->layout == canvas::PageLayout::TwoUp) return;
    v->layout = canvas::PageLayout::TwoUp;
    scroll_view_to_its_page(*v);
  });
  r.add("view.continuous", [](FoliumApp&, canvas::DocView* v) {
    if (!v) return;
    v->continuous = !v->continuous;
    scroll_view_to_its_page(*v);
  });
  r.add("view.layout.cover", [](FoliumApp&, canvas::DocView* v) {
    if (!v) return;
    v->first_page_alone = !v->first_page_alone;
    scroll_view_to_its_page(*v);
  });
  r.add("view.fit_width_scrolling", [](FoliumApp&, canvas::DocView* v) {
    if (!v) return;
    v->layout = canvas::PageLayout::Single;
    v->continuous = true;
    v->fit = canvas::Fit::Width;
    scroll_view_to_its_page(*v);
  });
  r.add("view.fit_one_page", [](FoliumApp&, canvas::DocView* v) {
    if (!v) return;
    v->layout = canvas::PageLayout::Single;
    v->continuous = false;
    v->fit = canvas::Fit::Page;
    scroll_view_to_its_page(*v);
  });
  r.add("view.marquee_zoom",
        [](FoliumApp& a, canvas::DocView*) { a.active_page_tool = PageTool::MarqueeZoom; });
  r.add("view.fit_visible", [](FoliumApp& a, canvas::DocView*) {
    const auto tab = a.active_document();
    if (!tab) return;
    if (auto fitted = canvas::fit_visible(a, *tab); !fitted)
      a.notify("Couldn't fit the visible content: {e}", {{"e", fitted.error()}});
  });
  r.add("edit.find", [](FoliumApp&, canvas::DocView* v) {
    if (v) v->open_find(false);
  });
  r.add("edit.advanced_search", [](FoliumApp& a, canvas::DocView* v) {
    if (!v) return;
    v->open_find(true);
    a.choose_right_panel(RightPanel::Search);
  });
  r.add("edit.column_select",
        [](FoliumApp& a, canvas::DocView*) { a.active_page_tool = PageTool::ColumnSelect; });
  r.add("edit.snapshot", [](FoliumApp& a, canvas::DocView*) {
    a.active_page_tool = PageTool::Snapshot;
    a.notify("Drag a rectangle around the area to copy");
  });
}

}  // namespace folium_ui
