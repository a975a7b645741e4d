// The window's state as one JSON object for a control client: every member is always
// there (optional facts are null), members in byte order, single-precision measures
// widened to double and anything not finite written as null.

#include <cmath>

#include <nlohmann/json.hpp>
#include "folium/engine/session.hpp"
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

json active_view_json(const ViewFacts& view) {
  // Starts as null and becomes an object at the first member assigned. The json type sorts names
  // itself, so the order of these statements doesn't affect the output.
  json out;
  out["auto_scrolling"] = view.auto_scrolling;
  out["comment_composer_open"] = view.comment_composer_open;
  out["doc"] = view.doc;
  out["find_open"] = view.find_open;
  out["fit"] = view.fit;
  out["grid_zoom"] = measure(view.grid_zoom);
  out["layout"] = view.two_up ? "TwoUp" : "Single";
  out["organize"] = view.organize;
  // Pages are counted from 0 inside and from 1 for the client, so stored page 0 is sent as 1. The
  // same shift applies wherever this function writes a page, and a new page member needs it too.
  out["page"] = view.page + 1;
  json errors = json::array();
  for (const auto& [page, error] : view.page_errors)
    errors.push_back(json{{"error", error}, {"page", page + 1}});
  out["page_errors"] = std::move(errors);
  json on_screen = json::array();
  for (const auto& [page, r] : view.pages_on_screen)
    on_screen.push_back(json{{"page", page + 1}, {"rect", rect_json(r)}});
  out["pages_on_screen"] = std::move(on_screen);
  const RasterFacts& memory = view.raster;
  out["raster_memory"] = json{{"page_bytes", memory.page_bytes},
                              {"page_count", memory.page_count},
                              {"pending_requests", memory.pending_requests},
                              {"thumbnail_bytes", memory.thumbnail_bytes},
                              {"thumbnail_count", memory.thumbnail_count},
                              {"thumbnail_demand", memory.thumbnail_demand},
                              {"tile_bytes", memory.tile_bytes},
                              {"tile_count", memory.tile_count}};
  // The pair holds the page first and the comment's index second, both from 0: (2, 0) is sent as
  // page 3, index 1.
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
json combine_json(const CombineFacts& combine) {
  json out;
  out["expanded"] = combine.expanded;
  out["files"] = combine.files;
  // Only the page is shifted to count from 1; file goes out unchanged.
  if (combine.preview)
    out["preview"] = json{{"file", combine.preview->file},
                          {"page", combine.preview->page + 1},
                          {"render", combine.preview->render}};
  else
    out["preview"] = nullptr;
  // Positions are sent as stored, without the shift that pages get, so a client must not treat
  // them like page numbers.
  json selected = json::array();
  for (const std::size_t at : combine.selected) selected.push_back(at);
  out["selected"] = std::move(selected);
  out["showing"] = combine.showing;
  out["thumbnails"] = combine.thumbnails;
  out["view"] = combine.list_view ? "list" : "grid";
  out["zoom"] = measure(combine.zoom);
  return out;
}

}  // namespace

// Totals for the whole window, where raster_memory in the state covers the active view alone. The
// context is needed only for its texture count.
json Host::memory(loom_ui::gui::Context& ctx) const {
  std::uint64_t documents = 0, undo_steps = 0;
  for (const auto& doc : window_.session().documents()) {
    ++documents;
    // A document without an editor still counts as a document but adds no steps. Undone steps
    // count as well, since the redo stack holds them: 3 to undo and 2 to redo make 5.
    if (doc.editor) undo_steps += doc.editor->undo.size() + doc.editor->redo.size();
  }
  std::uint64_t image_count = 0, image_bytes = 0;
  // Kept in a local because its size is reported below as the number of tabs.
  const std::vector<RasterFacts> tabs = window_.tab_images();
  for (const RasterFacts& m : tabs) {
    // Pages, tiles and thumbnails are added together over the tabs, so one tab with 2 pages, 10
    // tiles and 5 thumbnails gives 17. Pending requests and thumbnail demand are left out of the
    // sum.
    image_count += m.page_count + m.tile_count + m.thumbnail_count;
    image_bytes += m.page_bytes + m.tile_bytes + m.thumbnail_bytes;
  }
  return json{{"documents", documents},
              {"image_bytes", image_bytes},
              {"images", image_count},
              {"render_pools", folium_render::raster::live_pools()},
              {"tabs", tabs.size()},
              {"textures", ctx.textures().size()},
              {"undo_steps", undo_steps}};
}

json Host::state() const {
  // Fetched once, so that the members below all describe the same set of facts. The reference to
  // active_tab points into this local and must not outlive it.
  const WindowFacts facts = window_.facts();
  const auto& active = facts.active_tab;
  json out;
  // Both branches of this and the similar choices are wrapped in json because a conditional
  // expression needs one common type; a bare nullptr next to an object would not compile.
  out["active"] = facts.active ? active_view_json(*facts.active) : json(nullptr);
  out["close_prompt"] = facts.close_prompt;
  out["combine"] = combine_json(facts.combine);
  out["default_mode"] = facts.default_mode;
  out["dialog"] = facts.dialog ? json(*facts.dialog) : json(nullptr);
  out["docking"] = facts.docking;
  json documents = json::array();
  // The active flag tests that there is an active tab before reading it, so with none each
  // document is sent as inactive.
  for (const DocumentFacts& doc : facts.documents)
    documents.push_back(json{{"active", active && *active == doc.tab},
                             {"dirty", doc.dirty},
                             {"doc", doc.doc},
                             {"laying_out", doc.laying_out},
                             {"name", doc.name},
                             {"pages", doc.pages},
                             {"path", doc.path ? json(*doc.path) : json(nullptr)},
                             {"tab", doc.tab}});
  out["documents"] = std::move(documents);
  // Derived from the active tab and not stored, so home is true exactly when no tab is active.
  out["home"] = !active.has_value();
  out["language"] = facts.language;
  out["left_panel"] = facts.left_panel ? json(*facts.left_panel) : json(nullptr);
  out["mode"] = facts.mode;
  out["notice"] = facts.notice ? json(*facts.notice) : json(nullptr);
  out["palette_open"] = facts.palette_open;
  out["password_prompt"] = facts.password_prompt;
  // The whole object is null while nothing is in progress, and a fraction that isn't finite is
  // null inside it.
  out["progress"] = facts.progress ? json{{"fraction", measure(facts.progress->fraction)},
                                          {"label", facts.progress->text}}
                                   : json(nullptr);
  out["quick_tool"] = facts.quick_tool;
  out["right_panel"] = facts.right_panel ? json(*facts.right_panel) : json(nullptr);
  // The theme in effect, as opposed to the preference below: with a dark window and the preference
  // left to the system, the client sees "Dark" here and "System" there.
  out["theme"] = facts.dark ? "Dark" : "Light";
  out["theme_preference"] = facts.theme_preference == Theme::System ? "System"
                            : facts.theme_preference == Theme::Dark ? "Dark"
                                                                    : "Light";
  out["tools_side"] = facts.tools_on_right ? "right" : "left";
  return out;
}

}  // namespace folium_ui::control
