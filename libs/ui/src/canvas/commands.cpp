// The document view's commands: the page layout and fit, find, the page tools of
// selection, snapshot and marquee zoom, and the quick bar's commenting tools.

#include "folium/ui/canvas/family.hpp"

#include "folium/ui/command_registry.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/canvas/fit_visible.hpp"
#include "folium/ui/quick_tool.hpp"
#include "folium/ui/i18n/describe.hpp"

namespace folium_ui {

namespace {

void scroll_view_to_its_page(canvas::DocView& view) { view.scrolling.scroll_target = view.page; }

// One page across, fitted as `fit`, scrolling through the pages or one at a time.
void single_page_fit(canvas::DocView& view, bool continuous, canvas::Fit fit) {
  view.layout = canvas::PageLayout::Single;
  view.continuous = continuous;
  view.fit = fit;
  scroll_view_to_its_page(view);
}

// The cover page shows alone only while two pages stand side by side.
bool shows_two_pages(const canvas::DocView& view) {
  return view.layout == canvas::PageLayout::TwoUp;
}

}  // namespace

std::span<const ViewCommands::Entry> ViewCommands::entries() {
  // Each commenting tool of the quick bar is chosen by its command; placing the comment is
  // then the page's.
  static constexpr Entry kTable[] = {
      {{"comment.note", when::Annotate, "Add a sticky note", "sticky-note"},
       &ViewCommands::comment_tool},
      {{"comment.freetext", when::Annotate, "Add a text box", "type"}, &ViewCommands::comment_tool},
      {{"comment.highlight", when::Annotate, "Highlight text", "highlighter"},
       &ViewCommands::comment_tool},
      {{"comment.underline", when::Annotate, "Underline text", "underline"},
       &ViewCommands::comment_tool},
      {{"comment.strikeout", when::Annotate, "Strikethrough text", "strikethrough"},
       &ViewCommands::comment_tool},
      {{"comment.squiggly", when::Annotate, "Squiggly underline text", "spline"},
       &ViewCommands::comment_tool},
      {{"comment.ink", when::Annotate, "Draw freehand", "pencil"}, &ViewCommands::comment_tool},
      {{"comment.line", when::Annotate, "Draw a line", "minus"}, &ViewCommands::comment_tool},
      {{"comment.arrow", when::Annotate, "Draw an arrow", "move-right"},
       &ViewCommands::comment_tool},
      {{"comment.square", when::Annotate, "Draw a rectangle", "square"},
       &ViewCommands::comment_tool},
      {{"comment.circle", when::Annotate, "Draw an oval", "circle"}, &ViewCommands::comment_tool},
      {{"comment.polygon", when::Annotate, "Draw a polygon", "pentagon"},
       &ViewCommands::comment_tool},
      {{"comment.polyline", when::Annotate, "Draw connected lines", "spline"},
       &ViewCommands::comment_tool},
      {{"comment.cloud", when::Annotate, "Draw a cloud", "cloud"}, &ViewCommands::comment_tool},
      {{"comment.callout", when::Annotate, "Add a callout", "message-square-quote"},
       &ViewCommands::comment_tool},
      {{"comment.caret", when::Annotate, "Insert text", "text-cursor-input"},
       &ViewCommands::comment_tool},
      {{"comment.replace", when::Annotate, "Replace text", "replace"}, &ViewCommands::comment_tool},
      {{"comment.attach", when::Annotate, "Attach a file", "paperclip"},
       &ViewCommands::comment_tool},
      {{"comment.eraser", when::Annotate, "Erase drawings", "eraser"}, &ViewCommands::comment_tool},
      {{"view.layout.single", when::Document, "Single page", "file-text"}, &ViewCommands::single},
      {{"view.layout.two_up", when::Document, "Two-page view", "columns-2"}, &ViewCommands::two_up},
      {{"view.continuous", when::Document, "Continuous scrolling", "arrow-up-down"},
       &ViewCommands::continuous},
      {{"view.layout.cover", when::CoverPage, "Show cover page in two-page view", "bookmark",
        std::nullopt, std::nullopt, true, &shows_two_pages},
       &ViewCommands::cover},
      {{"view.fit_width_scrolling", when::Document, "Fit to width scrolling", "arrow-left-right"},
       &ViewCommands::fit_width_scrolling},
      {{"view.fit_one_page", when::Document, "Fit one full page", "maximize-2"},
       &ViewCommands::fit_one_page},
      {{"view.marquee_zoom", when::Document, "Marquee zoom", "zoom-in", "View"},
       &ViewCommands::marquee_zoom},
      {{"view.fit_visible", when::Document, "Fit visible", "scan", std::nullopt,
        commands::Shortcut{"3", true}},
       &ViewCommands::fit_visible},
      {{"edit.find", when::Document, "Find…", "search", "Edit", commands::Shortcut{"F", true}},
       &ViewCommands::find},
      {{"edit.advanced_search", when::Document, "Advanced search…", "search", "Edit",
        commands::Shortcut{"F", true, true}},
       &ViewCommands::advanced_search},
      {{"edit.column_select", when::Document, "Column select", "text-select", "Edit"},
       &ViewCommands::column_select},
      {{"edit.snapshot", when::Copy, "Take a snapshot", "camera", "Edit"}, &ViewCommands::snapshot},
  };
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
  if (v) single_page_fit(*v, true, canvas::Fit::Width);
}

void ViewCommands::fit_one_page(std::string_view, canvas::DocView* v) {
  if (v) single_page_fit(*v, false, canvas::Fit::Page);
}

void ViewCommands::marquee_zoom(std::string_view, canvas::DocView*) {
  workspace_.set_page_tool(PageTool::MarqueeZoom);
}

void ViewCommands::fit_visible(std::string_view, canvas::DocView* v) {
  if (!v) return;
  if (auto fitted = canvas::fit_visible(documents_.document(v->doc), *v); !fitted)
    notices_.notify("Couldn't fit the visible content: {e}", {{"e", i18n::describe(fitted.error())}});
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
