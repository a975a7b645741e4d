#pragma once
// What the tools panel and the inspector ask of the window beyond the narrow services: the
// panels' flags, the active tab's view, and the sections other families draw into them
// (the stamp palette, measuring, the content being edited, the saved signatures). The
// composition root implements it over its own state (app/panels_host.cpp) and hands it to
// the panels each frame, so that the panels never reach the application object.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "folium/engine/doc_id.hpp"
#include "folium/ui/app/services.hpp"
#include "folium/ui/panels/panels.hpp"

namespace folium_ui::panels {

class PanelsHost {
 public:
  virtual ~PanelsHost() = default;

  virtual services::Services& services() = 0;
  // The active document tab, none on the home tab, and the view of a tab by its place;
  // null past the last tab.
  virtual std::optional<std::size_t> active_tab() const = 0;
  virtual canvas::DocView* tab_view(std::size_t tab) = 0;
  // The active tab's view as the Pages tab's hooks reach it in later frames; null on the
  // home tab.
  virtual std::function<canvas::DocView*()> active_view_source() = 0;

  // ---- The tools panel ----
  virtual LeftPanel& left_panel() = 0;
  virtual bool& left_dock_open() = 0;
  // Brings the tools' panel to the front once the workspace is drawn.
  virtual void reveal_tools_panel() = 0;
  virtual bool& all_tools_expanded() = 0;
  virtual Mode& mode() = 0;
  // Previewing a form as people filling it in see it, and the quick bar back to its
  // selection tool.
  virtual bool& form_preview() = 0;
  virtual void drop_quick_tool() = 0;
  // The sections of other families in a group's page: each from `top` (or into `ui`),
  // giving the y below what it drew where the page goes on below it.
  virtual float stamp_palette(Ui& ui, float top, const Tokens& tokens) = 0;
  virtual void measure_panel(Ui& ui) = 0;
  virtual void edit_sections(Column& col, const Tokens& tokens) = 0;
  virtual std::optional<std::string> signature_entries(Ui& ui, float y, const Tokens& tokens,
                                                       float* bottom) = 0;
  // Whether running the command does its work today (it is built and its screen complete),
  // which is what a tool row's "Ready" promises.
  virtual bool command_does_work(std::string_view id) const = 0;

  // ---- The inspector ----
  // The tab the inspector shows; none while it is closed.
  virtual std::optional<RightPanel> right_panel() const = 0;
  // Closes the inspector as its close button does (in Read mode the mode's own panel too).
  virtual void close_inspector() = 0;
  virtual InspectorState& inspector() = 0;
  // Whether a dialog or the command palette lies over the window.
  virtual bool overlay_open() const = 0;
  // The tabs other families draw: each draws into the inspector's body and gives what it
  // asks of the view and the document in `nav` and `edit`.
  // The Comments tab's controls on the header row, leftwards from `right` (moved past
  // them), `button` drawing one header button there; a command they ask for.
  virtual std::optional<std::string> comments_header(
      Ui& ui, float& right, float cy, const folium_render::inspect::DocInfo& info,
      canvas::DocView& view, bool hidden,
      const std::function<loom_ui::gui::Response(std::string_view icon, std::string_view tip)>&
          button) = 0;
  // The Comments tab's cards, scrolled by `scroll` in a body `height` high; `editable` says
  // whether comments may be added and changed.
  virtual void comments_tab(Column& body, const Tokens& tokens,
                            const folium_render::inspect::DocInfo& info, canvas::DocView& view,
                            bool editable, float* scroll, float height,
                            std::optional<NavAction>& nav,
                            std::optional<folium_engine::Edit>& edit) = 0;
  // The Fields and Signatures tabs; each may leave a step for after the frame's outcome is
  // carried out (the field's properties opened, a signature's request carried out).
  virtual std::function<void()> fields_tab(Column& body, const Tokens& tokens,
                                           const folium_render::inspect::DocInfo& info,
                                           canvas::DocView& view, std::optional<NavAction>& nav,
                                           std::optional<folium_engine::Edit>& edit) = 0;
  virtual std::function<void()> signatures_tab(Column& body, const Tokens& tokens,
                                               canvas::DocView& view) = 0;
  // The Accessibility tab for the view's document, which may leave its click for after the
  // frame.
  virtual std::function<void()> accessibility_tab(Column& body, const Tokens& tokens,
                                                  canvas::DocView& view) {
    (void)body;
    (void)tokens;
    (void)view;
    return {};
  }
  // The Tags tab for the view's document: the edit of a saved draft and a page to show.
  virtual void tags_tab(Column& body, const Tokens& tokens, canvas::DocView& view,
                        std::optional<NavAction>& nav, std::optional<folium_engine::Edit>& edit) {
    (void)body;
    (void)tokens;
    (void)view;
    (void)nav;
    (void)edit;
  }
  // The Compare tab, which may leave its choice for after the frame, and the count its
  // header shows for the view's document (none without a comparison of it).
  virtual std::function<void()> compare_tab(Column& body, const Tokens& tokens,
                                            canvas::DocView& view) {
    (void)body;
    (void)tokens;
    (void)view;
    return {};
  }
  virtual std::optional<std::uint64_t> compare_count(const canvas::DocView& view) const {
    (void)view;
    return std::nullopt;
  }
  // Puts text on the clipboard, where the window has one.
  virtual void copy_text(const std::string& text) = 0;
  // Turns a layer on or off in the renderer (no edit, no undo step); true when it changed.
  virtual bool set_layer_visible(folium_engine::DocId id, std::size_t index, bool visible) = 0;
};

// The tools panel, the inspector and their outcome, over the window's side of them.
void left_panel(PanelsHost& host, Ui& ui, const Tokens& tokens);
void all_tools(PanelsHost& host, Column& col, const Tokens& tokens);
void tool_detail(PanelsHost& host, Ui& ui, const Tokens& tokens,
                 const folium_engine::catalog::ToolGroup& group);
void right_panel(PanelsHost& host, Ui& ui);
void apply_outcome(PanelsHost& host, Outcome outcome);
void bookmark_action(PanelsHost& host, const BmAction& action);

}  // namespace folium_ui::panels
