#include "folium/ui/app/family_entries.hpp"
#include "folium/ui/app/control_window.hpp"

#include <tuple>

#include "folium/engine/session.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/options.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/comments/state.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/canvas/routing.hpp"
#include "folium/ui/chrome/menus.hpp"
#include "folium/ui/combine/workspace.hpp"
#include "folium/ui/control/channel.hpp"
#include "folium/ui/documents/closing.hpp"
#include "folium/ui/documents/closing_flow.hpp"
#include "folium/ui/documents/opener.hpp"
#include "folium/ui/documents/opening.hpp"
#include "folium/ui/documents/recovery_service.hpp"
#include "folium/ui/pages/page_operations.hpp"
#include "folium/ui/panels/docking.hpp"
#include "folium/ui/panels/dock.hpp"
#include "folium/ui/canvas/tools.hpp"
#include "folium/ui/chrome/family.hpp"
#include "folium/ui/documents/family.hpp"

namespace folium_ui {

namespace {

std::string control_fit_name(const std::optional<canvas::Fit>& fit) {
  if (!fit) return "None";
  switch (*fit) {
    case canvas::Fit::Width:
      return "Width";
    case canvas::Fit::Page:
      return "Page";
    case canvas::Fit::Height:
      return "Height";
  }
  return "None";
}


// What the control channel reports of a tab's view, with the comment composer from the
// comments family's record of the tab and the card scale from the page grid's.
control::ViewFacts control_view_facts(const canvas::DocView& view,
                                      const comments::CommentView* comment_tools,
                                      const PageCommands::PageTab* pages) {
  control::ViewFacts out;
  out.auto_scrolling = view.autoscrolling;
  out.comment_composer_open = comment_tools != nullptr && comment_tools->composer.has_value();
  out.doc = view.doc.value;
  out.find_open = view.find.has_value();
  out.fit = control_fit_name(view.fit);
  out.grid_zoom = pages != nullptr ? pages->grid.grid_zoom : canvas::OrganizeView{}.grid_zoom;
  out.two_up = view.layout == canvas::PageLayout::TwoUp;
  out.organize = view.organize_grid;
  out.page = view.page;
  out.page_errors = view.page_errors();
  out.pages_on_screen = view.drawn.page_rects;
  out.raster = view.raster_memory();
  out.selected_comment = view.selected_comment;
  out.selected_pages = view.selected_pages;
  out.viewport = view.drawn.viewport;
  out.zoom = view.zoom;
  return out;
}

control::CombineFacts control_combine_facts(const CombineWorkspace& combine) {
  control::CombineFacts out;
  for (const std::size_t at : combine.expanded())
    if (at < combine.files.size()) out.expanded.push_back(combine.files[at].name);
  for (const auto& file : combine.files) out.files.push_back(file.name);
  if (const auto preview = combine.preview())
    out.preview = control::CombineFacts::Preview{std::get<0>(*preview), std::get<1>(*preview),
                                                 combine_grid::debug_text(std::get<2>(*preview))};
  out.selected = combine.selection();
  out.showing = combine.showing();
  for (const auto& state : combine.thumbnails())
    out.thumbnails.push_back(combine_grid::debug_text(state));
  out.list_view = combine.view;
  out.zoom = combine.zoom;
  return out;
}

std::string control_quick_tool(const FoliumApp& app) {
  // The quick bar's choice names the Fill & Sign, field and stamp tools; the pointer and
  // page tool choices name the rest.
  if (tools_of(app).quick_tool.kind != canvas::QuickTool::Kind::Select)
    return canvas::quick_tool_name(tools_of(app).quick_tool);
  return canvas::quick_tool_name(canvas::quick_tool_of(app));
}

}  // namespace

std::optional<control::Control>& ControlWindow::channel() { return control_of(app_).channel; }

std::vector<control::Shot> ControlWindow::take_screenshots() {
  std::vector<control::Shot> shots;
  for (auto& shot : control_of(app_).screenshot_events) shots.push_back(std::move(shot));
  control_of(app_).screenshot_events.clear();
  return shots;
}

void ControlWindow::ask_screenshot(std::uint64_t number) {
  control_of(app_).screenshot_requests.push_back(number);
}

bool ControlWindow::opening() const {
  return opener_of(app_).any_opening() || app_.session.any_reads_pending();
}

control::WindowFacts ControlWindow::facts() const {
  const FoliumApp& app = app_;
  control::WindowFacts out;
  out.active_tab = app.active_document();
  if (out.active_tab) {
    const canvas::DocView& view = app.tabs[*out.active_tab]->view;
    out.active = control_view_facts(view, comment_tools_of(app_).find(view.doc),
                                    pages_of(app_).tabs().find(view.doc));
  }
  out.close_prompt = closing_of(app).pending_close.has_value();
  out.combine = control_combine_facts(combine_of(app));
  out.default_mode = std::string(app.prefs.default_mode.name());
  if (app.dialog) out.dialog = app.dialog->text();
  out.docking = docking::to_json(dock_of(app).state().workspace);
  for (std::size_t tab = 0; tab < app.tabs.size(); ++tab) {
    const auto* doc = app.session.get(app.tabs[tab]->view.doc);
    if (doc == nullptr) continue;
    out.documents.push_back({doc->modified, doc->id.value, doc->name, doc->info.pages.size(),
                             doc->path, tab, doc->layout_owed || doc->relayout_owed});
  }
  out.language = app.prefs.language;
  if (dock_of(app).state().tools_panel_visible) out.left_panel = dock_of(app).state().left_panel.text();
  out.mode = std::string(state_text(app.mode));
  out.notice = app.notice.text;
  out.palette_open = chrome_of(app).state().palette_open;
  out.password_prompt = document_files_of(app).passwords().password_prompt.has_value();
  out.progress = app.notice.progress;
  out.quick_tool = control_quick_tool(app);
  if (dock_of(app).state().right) out.right_panel = std::string(state_text(*dock_of(app).state().right));
  out.dark = app.dark;
  out.theme_preference = app.prefs.theme;
  out.tools_on_right = dock_of(app).state().workspace.tools_on_right();
  return out;
}

const folium_engine::Session& ControlWindow::session() const { return app_.session; }

std::vector<control::RasterFacts> ControlWindow::tab_images() const {
  std::vector<control::RasterFacts> out;
  for (const auto& tab : app_.tabs) out.push_back(tab->view.raster_memory());
  return out;
}

std::expected<void, std::string> ControlWindow::set_option(std::string_view name,
                                                           std::string_view value) {
  return options::set_option(app_, name, value);
}

std::size_t ControlWindow::tab_count() const { return app_.tabs.size(); }

std::optional<std::size_t> ControlWindow::tab_of_file(const std::string& path) const {
  return opener_of(app_).tab_of_file(path);
}

void ControlWindow::open_path(const std::string& path) { opener_of(app_).open_path(path); }

bool ControlWindow::password_prompt() const { return document_files_of(app_).passwords().password_prompt.has_value(); }

std::optional<std::string> ControlWindow::notice() const { return app_.notice.text; }

bool ControlWindow::has_unsaved_work(std::size_t tab) const { return app_.has_unsaved_work(tab); }

void ControlWindow::ask_before_closing_window() {
  closing_of(app_).pending_close = closing::PendingClose::window();
}

void ControlWindow::close_window() {
  document_files_of(app_).recovery().shutdown();
  closing_of(app_).closing_confirmed = true;
  if (closing_of(app_).close_window) closing_of(app_).close_window();
}

bool ControlWindow::can_run(const folium_ui::commands::CommandSpec& spec) const {
  return commands::can_run(app_, spec);
}

void ControlWindow::execute(std::string_view id) { (void)app_.execute(id); }

std::expected<nlohmann::json, std::string> ControlWindow::dock(bool reset,
                                                               const nlohmann::json& params) {
  return docking::command(app_, reset, params);
}

void ControlWindow::set_window_size(float width, float height) {
  if (app_.shell.set_window_size) app_.shell.set_window_size(width, height);
}

}  // namespace folium_ui
