#pragma once
// The settings new redaction marks are made with (fill, overlay text or codes and its style),
// one record for the whole window that the Redaction Tool Properties dialog edits; the mark
// they make from a page and its quadrilaterals; and the closing row every redaction dialog
// shares.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "folium/engine/edit.hpp"
#include "folium/redact/overlay.hpp"
#include "folium/render/inspect/page_info.hpp"
#include "folium/ui/forward.hpp"

namespace folium_ui::dialogs {
struct Column;
}  // namespace folium_ui::dialogs

namespace folium_ui::redact_ui {

using Rgb = std::array<double, 3>;
// Eight user-space numbers: the upper-left, upper-right, lower-left and lower-right corners.
using Quad = std::array<double, 8>;

// How the overlay text is drawn, copied whole into each mark.
struct Style {
  // 0 or less: sized to fit the marked region.
  double font_size = 0;
  Rgb font_colour{1, 0, 0};
  // 0 left, 1 centre, 2 right.
  std::uint8_t align = 1;
  // 0 Helvetica, 1 Times Roman, 2 Courier.
  std::uint8_t font = 0;
  bool repeat = false;
  friend bool operator==(const Style&, const Style&) = default;
};

// Not kept in the settings: every start of the program begins with these defaults.
struct RedactPrefs {
  // None: "No colour".
  std::optional<Rgb> fill = Rgb{0, 0, 0};
  std::string custom_text;
  // The codes ticked, in the order they were ticked; each one of `code_set`'s.
  std::vector<std::string> codes;
  Style style;
  folium_redact::codes::CodeSet code_set = folium_redact::codes::CODE_SETS[0];
  bool use_overlay = false;
  bool use_codes = false;

  // The overlay text a new mark carries: none without overlay, the chosen codes in the
  // set's order, or the custom text.
  std::string overlay_text() const;
  // The edit that adds one redaction mark over `quads` (not empty) of page `page` (from 0).
  // It judges nothing: the annotation and redaction libraries do, when it is applied.
  folium_engine::Edit mark(std::size_t page, std::vector<Quad> quads, std::string author) const;
};

// Switching to `set` empties the ticked codes; choosing the current set keeps them.
void choose_code_set(RedactPrefs& prefs, const folium_redact::codes::CodeSet& set);
// Ticking a code puts it last (once); unticking removes it.
void tick_code(RedactPrefs& prefs, std::string_view code, bool ticked);

// Which pages Mark Page Range marks: the current page alone, or the pages from `from_page`
// to `to_page` (from 1). The command sets them each time it opens the dialog.
struct PageRange {
  bool current_page = true;
  int from_page = 1;
  int to_page = 1;
};

// The quad over the whole page box of `page`.
Quad page_quad(const folium_render::inspect::PageInfo& page);
// The edit that marks the pages `range` names (with `current` the current page, from 0) over
// their whole boxes: one page's mark alone, several pages' as one step "Mark pages for
// redaction"; none for an empty range.
std::optional<folium_engine::Edit> pages_edit(const RedactPrefs& prefs, const PageRange& range,
                                              std::size_t current,
                                              const std::vector<folium_render::inspect::PageInfo>& pages,
                                              const std::string& author);

// The redaction dialogs' closing row: `label` (translated here) as the primary pill, then
// "Cancel"; each flag is true in the frame its button was clicked.
struct Pressed {
  bool primary = false;
  bool cancel = false;
};
Pressed buttons(dialogs::Column& col, std::string_view label);

// The confirmation text of applying `n` marks, and the toast after.
std::string apply_text(std::size_t n);

}  // namespace folium_ui::redact_ui
