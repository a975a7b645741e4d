#pragma once
// The Set Page Boxes dialog's draft and what it hands over: the box chosen, the margins
// read from the reference page and typed in the chosen unit, the pages, and the edit OK
// applies.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "folium/engine/edit.hpp"
#include "folium/organize/boxes.hpp"
#include "folium/ui/forward.hpp"
#include "folium/ui/shared/page_range.hpp"
#include "folium/ui/look/display_prefs.hpp"

namespace folium_engine {
struct Document;
}

namespace folium_ui::pageboxes {

// The box kinds in the draft's numbering: 0 MediaBox, 1 CropBox, 2 BleedBox, 3 TrimBox,
// 4 ArtBox.
inline constexpr std::uint8_t kNothingRead = 255;

struct BoxesDraft {
  PageRange range;
  std::size_t cached_page = 0;               // the page the margins were read from
  std::uint8_t cached_box = kNothingRead;    // the box they were read for
  std::array<double, 4> margins{};           // left, bottom, right, top, in points
  std::array<std::string, 4> shown{};        // the margins as their fields show them
  units::Unit unit = units::Unit::Inches;
  std::uint8_t kind = 1;
  // The pages the draft applies to, of `count`, with `current` the view's current page.
  std::vector<std::size_t> pages(std::size_t current, std::size_t count) const {
    return range.pages(current, count);
  }
  friend bool operator==(const BoxesDraft&, const BoxesDraft&) = default;
};

// The page boxes of the document the dialog shows, read once for each of its changes:
// reading them walks every page, far too slow for each frame of a long document.
struct BoxesRead {
  std::uint64_t doc = 0;
  std::uint64_t generation = 0;
  bool held = false;
  std::uint64_t reads = 0;  // how often the boxes were read from a document
  std::vector<folium_organize::boxes::PageBoxes> boxes;
  // The boxes of `doc`, read again only when it is another document or has changed.
  const std::vector<folium_organize::boxes::PageBoxes>& of(const folium_engine::Document& doc);
};

// What the Set Page Boxes dialog keeps between openings: its draft and the boxes read.
struct BoxesDialog {
  BoxesDraft draft;
  BoxesRead read;
};

// The margins of box `kind` inside the media box of `boxes`: all 0 for the media box,
// else each side's inset, raised to 0 when negative and rounded to hundredths of a point.
std::array<double, 4> margins_of(const folium_organize::boxes::PageBoxes& boxes, std::uint8_t kind);

// Points in one `unit`.
double points_per(units::Unit unit);
// A margin in points as its field shows it in `unit`: at most two decimals, no zeros
// after the point.
std::string shown_margin(double points, units::Unit unit);
// A typed margin in `unit` as points; nothing for a text that is no number. A comma
// counts as the decimal point.
std::optional<double> typed_margin(std::string_view text, units::Unit unit);

// The set-page-box edit OK applies to the draft's pages of `count` (`current` the view's
// current page): the four margins when any is not zero or the box is the media box, else
// the box's removal; nothing when the draft selects no page.
std::optional<folium_engine::Edit> edit_of(const BoxesDraft& draft, std::size_t current,
                                           std::size_t count);

}  // namespace folium_ui::pageboxes

namespace folium_ui::dialogs {

struct Host;

// The Set Page Boxes dialog's body, and OK's edit of its draft on the active document.
float draw_page_boxes(loom_ui::gui::Ui& ui, Host& host, DialogOutcome& outcome);
void apply_page_boxes(Host& host);

}  // namespace folium_ui::dialogs
