// The window's state as one JSON object for a control client: every member is always
// there (optional facts are null), members in byte order, single-precision measures
// widened to double and anything not finite written as null.

#include <cmath>

#include "folium/ui/app.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/documents/closing_flow.hpp"
#include <nlohmann/json.hpp>
#include <tuple>
#include "folium/engine/session.hpp"
#include "folium/ui/canvas/doc_view.hpp"
#include "folium/ui/documents/closing.hpp"
#include "folium/ui/documents/opening.hpp"
#include "folium/ui/panels/docking.hpp"
#include "folium/ui/combine/workspace.hpp"
#include "folium/ui/canvas/routing.hpp"
#include "folium/ui/control/host.hpp"
#include "folium/ui/control/wire.hpp"
#include "folium/render/raster/pool_state.hpp"
#include "loom/ui/gui/context.hpp"

namespace folium_ui::control {

namespace {

using nlohmann::json;

json rect_json(const loom_ui::gui::Rect& r) {
  return json::array({measure(r.x0), measure(r.y0), measure(r.x1), measure(r.y1)});
}

std::string_view view_fit_name(const std::optional<canvas::Fit>& fit) {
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

json active_view_json(const canvas::DocView& view) {
  json out;
  out["auto_scrolling"] = view.autoscrolling;
  out["comment_composer_open"] = view.composer.has_value();
  out["doc"] = view.doc.value;
  out["find_open"] = view.find.has_value();
  out["fit"] = view_fit_name(view.fit);
  out["grid_zoom"] = measure(view.grid_zoom);
  out["layout"] = view.layout == canvas::PageLayout::TwoUp ? "TwoUp" : "Single";
  out["organize"] = view.organize_grid;
  out["page"] = view.page + 1;
  json errors = json::array();
  for (const auto& [page, error] : view.page_errors())
    errors.push_back(json{{"error", error}, {"page", page + 1}});
  out["page_errors"] = std::move(errors);
  json on_screen = json::array();
  for (const auto& [page, r] : view.page_rects)
    on_screen.push_back(json{{"page", page + 1}, {"rect", rect_json(r)}});
  out["pages_on_screen"] = std::move(on_screen);
  const canvas::RasterMemory memory = view.raster_memory();
  out["raster_memory"] = json{{"page_bytes", memory.page_bytes},
                              {"page_count", memory.page_count},
                              {"pending_requests", memory.pending_requests},
                              {"thumbnail_bytes", memory.thumbnail_bytes},
                              {"thumbnail_count", memory.thumbnail_count},
                              {"thumbnail_demand", memory.thumbnail_demand},
                              {"tile_bytes", memory.tile_bytes},
                              {"tile_count", memory.tile_count}};
  out["selected_comment"] = view.selected_comment
                                ? json{{"index", view.selected_comment->second + 1},
                                       {"page", view.selected_comment->first + 1}}
                                : json(nullptr);
  json selected = json::array();
  for (const std::uint64_t page : view.selected_pages) selected.push_back(page + 1);
  out["selected_pages"] = std::move(selected);
  out["viewport"] = rect_json(view.viewport);
  // Rounded in single precision, as the zoom box shows it: 0.333 gives 33.
  out["zoom_percent"] = measure(std::round(view.zoom * 100.0f));
  return out;
}

// The combine workspace: its file names, the positions of its selected and expanded
// files, and its flags and settings.
json combine_json(const FoliumApp& app) {
  json out;
  json expanded = json::array();
  for (const std::size_t at : app.combine->expanded())
    if (at < app.combine->files.size()) expanded.push_back(app.combine->files[at].name);
  out["expanded"] = std::move(expanded);
  json files = json::array();
  for (const auto& file : app.combine->files) files.push_back(file.name);
  out["files"] = std::move(files);
  if (const auto preview = app.combine->preview())
    out["preview"] = json{{"file", std::get<0>(*preview)},
                          {"page", std::get<1>(*preview) + 1},
                          {"render", combine_grid::debug_text(std::get<2>(*preview))}};
  else
    out["preview"] = nullptr;
  json selected = json::array();
  for (const std::size_t at : app.combine->selection()) selected.push_back(at);
  out["selected"] = std::move(selected);
  out["showing"] = app.combine->showing();
  json thumbnails = json::array();
  for (const auto& state : app.combine->thumbnails()) thumbnails.push_back(combine_grid::debug_text(state));
  out["thumbnails"] = std::move(thumbnails);
  out["view"] = app.combine->view ? "list" : "grid";
  out["zoom"] = measure(app.combine->zoom);
  return out;
}

std::string quick_tool_text(const FoliumApp& app) {
  // The quick bar's choice names the Fill & Sign, field and stamp tools; the pointer and
  // page tool choices name the rest.
  if (app.quick_tool.kind != canvas::QuickTool::Kind::Select)
    return canvas::quick_tool_name(app.quick_tool);
  return canvas::quick_tool_name(canvas::quick_tool_of(app));
}

}  // namespace

json Host::memory(loom_ui::gui::Context& ctx) const {
  const FoliumApp& app = app_;
  std::uint64_t documents = 0, undo_steps = 0;
  for (const auto& doc : app.session.documents()) {
    ++documents;
    if (doc.editor) undo_steps += doc.editor->undo.size() + doc.editor->redo.size();
  }
  std::uint64_t image_count = 0, image_bytes = 0;
  for (const auto& tab : app.tabs) {
    const canvas::RasterMemory m = tab->view.raster_memory();
    image_count += m.page_count + m.tile_count + m.thumbnail_count;
    image_bytes += m.page_bytes + m.tile_bytes + m.thumbnail_bytes;
  }
  return json{{"documents", documents},
              {"image_bytes", image_bytes},
              {"images", image_count},
              {"render_pools", folium_render::raster::live_pools()},
              {"tabs", app.tabs.size()},
              {"textures", ctx.textures().size()},
              {"undo_steps", undo_steps}};
}

json Host::state() const {
  const FoliumApp& app = app_;
  const auto active = app.active_document();
  json out;
  out["active"] = active ? active_view_json(app.tabs[*active]->view) : json(nullptr);
  out["close_prompt"] = app.closing->pending_close.has_value();
  out["combine"] = combine_json(app);
  out["default_mode"] = std::string(app.prefs.default_mode.name());
  out["dialog"] = app.dialog ? json(app.dialog->text()) : json(nullptr);
  out["docking"] = docking::to_json(app.workspace);
  json documents = json::array();
  for (std::size_t tab = 0; tab < app.tabs.size(); ++tab) {
    const auto* doc = app.session.get(app.tabs[tab]->view.doc);
    if (doc == nullptr) continue;
    documents.push_back(json{{"active", active && *active == tab},
                             {"dirty", doc->modified},
                             {"doc", doc->id.value},
                             {"name", doc->name},
                             {"pages", doc->info.pages.size()},
                             {"path", doc->path ? json(*doc->path) : json(nullptr)},
                             {"tab", tab}});
  }
  out["documents"] = std::move(documents);
  out["home"] = !active.has_value();
  out["language"] = app.prefs.language;
  out["left_panel"] = app.tools_panel_visible ? json(app.left_panel.text()) : json(nullptr);
  out["mode"] = std::string(state_text(app.mode));
  out["notice"] = app.notification ? json(*app.notification) : json(nullptr);
  out["palette_open"] = app.palette_open;
  out["password_prompt"] = app.password_prompt.has_value();
  out["progress"] = app.progress_text ? json{{"fraction", measure(app.progress_text->fraction)},
                                             {"label", app.progress_text->text}}
                                      : json(nullptr);
  out["quick_tool"] = quick_tool_text(app);
  out["right_panel"] =
      app.docking_right ? json(std::string(state_text(*app.docking_right))) : json(nullptr);
  out["theme"] = app.dark ? "Dark" : "Light";
  out["theme_preference"] = app.prefs.theme == Theme::System ? "System"
                            : app.prefs.theme == Theme::Dark ? "Dark"
                                                             : "Light";
  out["tools_side"] = app.workspace.tools_on_right() ? "right" : "left";
  return out;
}

}  // namespace folium_ui::control
