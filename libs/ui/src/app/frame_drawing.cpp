// Which regions the window has this frame, their order, sizes and frames: the full-screen
// document, the tab strip, mode bar, right rail, inspector, bottom bar and central area,
// then the overlays. Each region's content belongs to its own screen; those not built
// yet are empty here.

#include <algorithm>
#include <string>
#include <vector>

#include "folium/ui/app/family_entries.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/app/records.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/panels/dock.hpp"
#include "folium/ui/panels/docking.hpp"
#include "folium/ui/fiscal/viewer.hpp"
#include "folium/ui/combine/workspace.hpp"
#include "folium/ui/combine/page.hpp"
#include "folium/ui/home/family.hpp"
#include "folium/ui/home/home.hpp"
#include "folium/ui/canvas/render.hpp"
#include "folium/ui/chrome/chrome.hpp"
#include "folium/ui/canvas/document_area.hpp"
#include "folium/ui/dialogs/dialogs.hpp"
#include "folium/ui/chrome/palette.hpp"
#include "folium/ui/panels/panels.hpp"
#include "loom/ui/gui/imgui_windows.hpp"
#include "folium/ui/documents/opener.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/fonts.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/look/widgets_wrapped.hpp"
#include "loom/ui/gui/context.hpp"
#include "look/gui_names.hpp"
#include "folium/ui/chrome/family.hpp"

namespace folium_ui {

namespace {

using loom_ui::gui::Color;

constexpr float kTabStrip = 38;
constexpr float kModeBar = 48;
constexpr float kRail = 48;
constexpr float kBottomBar = 30;
constexpr float kInspectorMin = 260;
constexpr float kInspectorMax = 520;
constexpr float kSplitterGrip = 6;
constexpr Color kFullScreenLight{0x20, 0x20, 0x20, 0xFF};

// One region: recorded in the registry under its name, filled, and with its border.
Ui region(Ui& root, const char* name, Rect r, std::optional<Color> fill,
          std::optional<std::pair<Color, Rect>> border = std::nullopt) {
  root.interact(name, r, Role::Group, name, loom_ui::gui::Sense{false, false, false});
  auto painter = root.painter();
  if (fill) painter.rect_filled(r, *fill);
  if (border) painter.rect_filled(border->second, border->first);
  return root.child(name, r);
}

// While the files of the start (or of File > Open) are read on jobs and no document is
// shown yet, the central area says which, in place of the home screen.
void opening_notice(Ui& ui, const std::vector<std::string>& names, const theme::Tokens& tokens) {
  const auto font = theme::proportional(15);
  const Rect r = ui.rect();
  float y = r.y0 + std::max(0.0f, (r.y1 - r.y0) / 2 - 12 * static_cast<float>(names.size()));
  for (const auto& name : names) {
    const std::string line = i18n::fmt(i18n::t("Opening {name}\u2026"), {{"name", name}});
    const float w = widgets::text_width(ui.ctx(), line, font);
    const float x = std::max(r.x0 + 12, r.x0 + (r.x1 - r.x0 - w) / 2);
    y = widgets::wrapped_text(ui, {x, y}, line, font, tokens.text_muted, true).rect.y1 + 6;
  }
}

}  // namespace

void FoliumApp::draw_regions(loom_ui::gui::Context& c, loom_ui::gui::Ui& root) {
  const auto tokens = theme::Tokens::get(c);
  const Rect area = c.content_rect();
  const auto document = active_document();
  begin_render_frame(*this);

  if (chrome_of(*this).state().full_screen && document) {
    auto page_area =
        region(root, "Document area", area, tokens.dark ? tokens.sunken : kFullScreenLight);
    canvas::document_area(*this, *document, page_area);
    // What the pages asked for while drawn is applied before the dialogs see the document.
    (void)process_pending_edits();
    // Full screen over a document leaves the palette out with the rest of the chrome.
    dialogs::show(*this, c);
    return;
  }

  Rect rest = area;
  // 1. Tab strip and 2. mode bar across the whole width.
  const Rect strip{rest.x0, rest.y0, rest.x1, std::min(rest.y1, rest.y0 + kTabStrip)};
  auto strip_ui = region(root, "Tab strip", strip, tokens.canvas);
  chrome::tab_strip(strip_ui, *this);
  rest.y0 = strip.y1;
  const Rect bar{rest.x0, rest.y0, rest.x1, std::min(rest.y1, rest.y0 + kModeBar)};
  auto bar_ui = region(root, "Mode bar", bar, tokens.panel,
                       std::pair{tokens.border, Rect{bar.x0, bar.y1 - 1, bar.x1, bar.y1}});
  chrome::mode_bar(bar_ui, *this);
  rest.y0 = bar.y1;

  // 3. The right rail, for a document tab whose document is open. The tab strip may
  // have closed the tab this frame.
  if (document && *document < tabs.size() && session.get(tabs[*document]->view.doc) != nullptr) {
    const Rect rail{std::max(rest.x0, rest.x1 - kRail), rest.y0, rest.x1, rest.y1};
    auto rail_ui = region(root, "Right rail", rail, tokens.panel,
                          std::pair{tokens.border, Rect{rail.x0, rail.y0, rail.x0 + 1, rail.y1}});
    chrome::right_rail(rail_ui, *this);
    rest.x1 = rail.x0;
  }
  // 4. The inspector, in Read mode with a page chosen; its width is kept when dragged.
  docking::DockState& dock = dock_of(*this).state();
  float& inspector_width = dock.inspector_width;
  if (mode == Mode::Read && dock.right) {
    inspector_width = std::clamp(inspector_width, kInspectorMin, kInspectorMax);
    const Rect grip{rest.x1 - inspector_width - kSplitterGrip / 2, rest.y0,
                    rest.x1 - inspector_width + kSplitterGrip / 2, rest.y1};
    // The toolkit starts a drag only from a press the widget takes, so the edge senses
    // presses as well as drags.
    auto drag = root.interact("inspector-splitter", grip, Role::Splitter, "Inspector width",
                              loom_ui::gui::Sense{true, true, false});
    if (drag.dragged)
      inspector_width =
          std::clamp(inspector_width - drag.drag_delta.x, kInspectorMin, kInspectorMax);
    const Rect inspector{std::max(rest.x0, rest.x1 - inspector_width), rest.y0, rest.x1, rest.y1};
    (void)region(
        root, "Inspector", inspector, std::nullopt,
        std::pair{tokens.border, Rect{inspector.x0, inspector.y0, inspector.x0 + 1, inspector.y1}});
    rest.x1 = inspector.x0;
  }
  // 5. The bottom bar across what is left, with the maker's link.
  const Rect bottom{rest.x0, std::max(rest.y0, rest.y1 - kBottomBar), rest.x1, rest.y1};
  auto bottom_ui =
      region(root, "Bottom bar", bottom, tokens.raised,
             std::pair{tokens.border_strong, Rect{bottom.x0, bottom.y0, bottom.x1, bottom.y0 + 1}});
  maker_link(bottom_ui, tokens.text_muted);
  rest.y1 = bottom.y0;

  // 6. The central area: in Read mode the document, the combine workspace or home;
  // otherwise the dock workspace.
  auto central = region(root, "Central area", rest, tokens.sunken);
  const std::vector<std::string> opening = document ? std::vector<std::string>() : opener_of(*this).opening();
  const bool home_shown = !document && !combine_of(*this).showing() && opening.empty();
  if (mode != Mode::Read) {
    docking::Bodies bodies;
    bodies.document = [this, &tokens, document, home_shown, &opening](Ui& body) {
      body.painter().rect_filled(body.rect(), tokens.sunken);
      if (document) canvas::document_area(*this, *document, body);
      if (combine_of(*this).showing()) combine_of(*this).page(body);
      if (home_shown) home_of(*this).show(body);
      if (!document && !combine_of(*this).showing() && !opening.empty())
        opening_notice(body, opening, tokens);
    };
    bodies.tools = [this, &tokens](Ui& body) { panels::left_panel(*this, body, tokens); };
    bodies.inspector = [this](Ui& body) { panels::right_panel(*this, body); };
    dock_of(*this).show(central, bodies);
  } else if (document) {
    canvas::document_area(*this, *document, central);
  } else if (combine_of(*this).showing()) {
    combine_of(*this).page(central);
  } else if (home_shown) {
    home_of(*this).show(central);
  } else if (!opening.empty()) {
    opening_notice(central, opening, tokens);
  }

  // What the panels and pages asked for while drawn is applied in this same frame.
  (void)process_pending_edits();
  // The fiscal XML viewer takes the central area while it is open, below the menu, the
  // mode bar and the tab strip (whose toggle closes it); the palette and the dialogs then
  // open over it.
  std::uint8_t action = xml_viewer::kNoAction;
  if (fiscal_of(*this).viewer_open &&
      loom_ui::gui::pinned_window(std::string(xml_viewer::kWindowTitle), rest, [&] {
        action = xml_viewer::show_xml_viewer(fiscal_of(*this).state, c, {&fiscal_of(*this).tree, shell.copy_text});
      })) {
    if (action == xml_viewer::kOpenAnother) fiscal_of(*this).open_dialog();
    if (action == xml_viewer::kShowPrintLayout) fiscal_of(*this).viewer_open = false;
  }
  // The palette (drawn by its own screen), then the dialogs.
  palette::window(*this, c);
  dialogs::show(*this, c);
}

}  // namespace folium_ui
