// The document view's commands: the page layout and fit, find, the page tools of
// selection, snapshot and marquee zoom, and the quick bar's commenting tools.

#include "folium/ui/canvas/family.hpp"

#include <cstdint>
#include <vector>

#include "folium/ui/command_registry.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/canvas/fit_visible.hpp"
#include "folium/ui/canvas/quick_tool.hpp"

namespace folium_ui {

namespace {

void scroll_view_to_its_page(canvas::DocView& view) { view.scrolling.scroll_target = view.page; }

}  // namespace

std::span<const ViewCommands::Entry> ViewCommands::entries() {
  static const std::vector<Entry> kTable = [] {
    std::vector<Entry> table;
    // Each commenting tool of the quick bar's table is chosen by its command; placing the
    // comment is then the page's.
    for (auto t = std::uint8_t{0}; t <= static_cast<std::uint8_t>(canvas::CommentTool::Eraser); ++t)
      table.push_back({canvas::tool_info(static_cast<canvas::CommentTool>(t)).command,
                       &ViewCommands::comment_tool});
    table.insert(table.end(), {
                                  {"view.layout.single", &ViewCommands::single},
                                  {"view.layout.two_up", &ViewCommands::two_up},
                                  {"view.continuous", &ViewCommands::continuous},
                                  {"view.layout.cover", &ViewCommands::cover},
                                  {"view.fit_width_scrolling", &ViewCommands::fit_width_scrolling},
                                  {"view.fit_one_page", &ViewCommands::fit_one_page},
                                  {"view.marquee_zoom", &ViewCommands::marquee_zoom},
                                  {"view.fit_visible", &ViewCommands::fit_visible},
                                  {"edit.find", &ViewCommands::find},
                                  {"edit.advanced_search", &ViewCommands::advanced_search},
                                  {"edit.column_select", &ViewCommands::column_select},
                                  {"edit.snapshot", &ViewCommands::snapshot},
                              });
    return table;
  }();
  return kTable;
}

bool ViewCommands::run(std::string_view id, canvas::DocView* view) {
  return run_family_command(*this, entries(), id, id, view);
}

void ViewCommands::comment_tool(std::string_view id, canvas::DocView*) {
  (void)workspace_.start_quick_tool(id);
}

void ViewCommands::single(std::string_view, canvas::DocView* v) {
  if (!v || v->layout != canvas::PageLayout::TwoUp) return;
  v->layout = canvas::PageLayout::Single;
  scroll_view_to_its_page(*v);
}

void ViewCommands::two_up(std::string_view, canvas::DocView* v) {
  if (!v || v->layout == canvas::PageLayout::TwoUp) return;
  v->layout = canvas::PageLayout::TwoUp;
  scroll_view_to_its_page(*v);
}

void ViewCommands::continuous(std::string_view, canvas::DocView* v) {
  if (!v) return;
  v->continuous = !v->continuous;
  scroll_view_to_its_page(*v);
}

void ViewCommands::cover(std::string_view, canvas::DocView* v) {
  if (!v) return;
  v->first_page_alone = !v->first_page_alone;
  scroll_view_to_its_page(*v);
}

void ViewCommands::fit_width_scrolling(std::string_view, canvas::DocView* v) {
  if (!v) return;
  v->layout = canvas::PageLayout::Single;
  v->continuous = true;
  v->fit = canvas::Fit::Width;
  scroll_view_to_its_page(*v);
}

void ViewCommands::fit_one_page(std::string_view, canvas::DocView* v) {
  if (!v) return;
  v->layout = canvas::PageLayout::Single;
  v->continuous = false;
  v->fit = canvas::Fit::Page;
  scroll_view_to_its_page(*v);
}

void ViewCommands::marquee_zoom(std::string_view, canvas::DocView*) {
  workspace_.set_page_tool(PageTool::MarqueeZoom);
}

void ViewCommands::fit_visible(std::string_view, canvas::DocView* v) {
  if (!v) return;
  if (auto fitted = canvas::fit_visible(documents_.document(v->doc), *v); !fitted)
    notices_.notify("Couldn't fit the visible content: {e}", {{"e", fitted.error()}});
}

void ViewCommands::find(std::string_view, canvas::DocView* v) {
  if (v) v->open_find(false);
}

void ViewCommands::advanced_search(std::string_view, canvas::DocView* v) {
  if (!v) return;
  v->open_find(true);
  workspace_.show_panel(RightPanel::Search);
}

void ViewCommands::column_select(std::string_view, canvas::DocView*) {
  workspace_.set_page_tool(PageTool::ColumnSelect);
}

void ViewCommands::snapshot(std::string_view, canvas::DocView*) {
  workspace_.set_page_tool(PageTool::Snapshot);
  notices_.notify("Drag a rectangle around the area to copy");
}

void ViewCommands::register_commands(CommandRegistry& r) {
  add_family_commands(r, *this, entries());
}

}  // namespace folium_ui
