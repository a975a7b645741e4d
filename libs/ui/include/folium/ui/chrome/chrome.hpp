#pragma once
// The window's frame around the document: the tab strip that is also the title bar (Home,
// the document tabs, Open and the tool group) and the mode bar below it (Menu, the mode
// tabs, the quick actions and the field that opens the palette). The family that draws
// them is chrome/family.hpp; the calls below that take the application reach its one and
// are defined by the composition root.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "folium/engine/doc_id.hpp"
#include "folium/engine/document.hpp"
#include "folium/ui/shared/right_panel.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/forward.hpp"
#include "folium/ui/look/theme.hpp"
#include "loom/ui/gui/context.hpp"

namespace folium_ui::chrome {

// Heights of the two bands.
inline constexpr float kStripHeight = 38;
inline constexpr float kModeBarHeight = 48;
// A tab's width cap when the row is tight, and the step of the scroll arrows.
inline constexpr float kTabCap = 180;
inline constexpr float kScrollStep = 184;

// The name as a tab shows it: whole up to 28 characters, else 27 and "…".
std::string tab_name(std::string_view name);

// How the tabs share the row this frame.
struct TabFit {
  bool scrolling = false;
  // The width the row may take (less the arrows' room when scrolling).
  float space = 0;
  bool squeezed = false;
  float cap = 0;
};
// `space` is the room left for tabs; `widths` the tabs' natural widths in order.
TabFit fit_tabs(float space, const std::vector<float>& widths);

// The scroll record of the tab row: its offset and the largest offset it can take.
struct TabScroll {
  float offset = 0;
  float max_offset = 0;
};
// What the strip saw last frame; a difference brings the active tab into view.
struct StripSnapshot {
  std::optional<std::size_t> active;
  std::size_t tabs = 0;
  bool combine_active = false;
  friend bool operator==(const StripSnapshot&, const StripSnapshot&) = default;
};
// The offsets the arrows ask for.
float scroll_left_target(const TabScroll& s);
float scroll_right_target(const TabScroll& s);

// The width a tab wants for `name`: its shortened label in visual order, plus 64.
float tab_natural_width(loom_ui::gui::Context& ctx, std::string_view name);
// The label a squeezed tab shows within `cap`: characters dropped from the end, "…" added.
std::string squeezed_label(loom_ui::gui::Context& ctx, std::string_view label, float cap);

// One tab's inputs.
struct TabInput {
  std::string_view icon;
  std::string_view name;
  std::optional<std::string> second_line;
  bool modified = false;
  bool active = false;
  std::size_t index = 0;
  bool squeezed = false;
  float cap = 0;
};
// The tooltip of a tab: the name (and its second line), or "{name} — unsaved changes".
std::string tab_tooltip(const TabInput& in);
// Draws one tab with its left edge at x inside `row`; a click on its close mark writes the
// index into `close_request`. `salt` keeps two tabs of one name apart.
loom_ui::gui::Response tab(loom_ui::gui::Ui& row, std::uint64_t salt, float x, const TabInput& in,
                           std::optional<std::size_t>& close_request);

// What the strip does after its tabs are drawn; one per frame.
struct TabAction {
  enum Kind { None, Close, Reopen, Reveal };
  Kind kind = None;
  folium_engine::DocId doc;
};

// The theme button's icon, label and the command its click runs, by preference.
struct ThemeStep {
  std::string_view icon;
  std::string_view label;
  std::string_view command;
};
ThemeStep theme_step(theme::ThemePreference preference);
// The labels of the fiscal XML toggle, never translated.
inline constexpr std::string_view kXmlShow = "Dados XML";
inline constexpr std::string_view kXmlClose = "Fechar XML";
inline constexpr std::string_view kXmlTip = "Alternar entre Layout de Impressão e Dados XML";

// The tooltip template with "{key}" filled with the command's shortcut text.
std::string command_tip(std::string_view templ, std::string_view id);

// The right rail's width, and whether a document has content of a toggle's kind.
inline constexpr float kRailWidth = 48;
struct RailDots {
  bool comments = false, bookmarks = false, fields = false, layers = false, attachments = false,
       signatures = false;
};
RailDots rail_dots(const folium_engine::Document& doc);
// Whether a toggle paints its dot: never while selected, never for thumbnails and tags.
bool dot_shown(RightPanel tab, const RailDots& dots, bool selected);
// "125%" for a zoom factor of 1.25.
std::string zoom_text(float zoom);

// The Menu popup is open: its keys (Escape, the arrows) are its own, not the document's.
bool main_menu_open(loom_ui::gui::Context& ctx);

// The Menu popup's content in `region`: the titles File, Edit, Pages, View and Help, each
// opening its body beside it; `heading` colours the View body's section headings. The
// popup is at least this wide; its size for the titles in the current language.
inline constexpr float kMainMenuMinWidth = 230;
float main_menu_width(loom_ui::gui::Context& ctx);
float main_menu_height();

}  // namespace folium_ui::chrome
