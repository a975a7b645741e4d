#pragma once
// The user-interface side of added text boxes and pictures: the per-view state of the
// tools (the selected item, the box being typed), the check for characters the PDF text
// fonts cannot draw, turning a finished box into an edit, the picture changes of the
// Edit image section, the geometry of moving and resizing on the page, and the file
// dialogs that bring a picture in.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "folium/cos/bytes.hpp"
#include "folium/edit/added.hpp"
#include "folium/engine/doc_id.hpp"
#include "folium/ui/forward.hpp"

namespace folium_ui::content_ui {

using folium_edit::added::Added;
using folium_edit::added::TextContent;

// An item addressed by its page and its number among that page's items.
struct ItemRef {
  std::uint64_t page = 0;
  std::uint32_t index = 0;
  friend bool operator==(const ItemRef&, const ItemRef&) = default;
};

// The text box being typed: a new one, or an existing text item being retyped.
struct TextDraft {
  bool editing = false;
  std::uint32_t index = 0;
  std::string text;
  TextContent format;  // family, style, alignment, size and colour; its text and box unused
  std::uint64_t page = 0;
  std::array<double, 4> rect{};  // x0 y0 x1 y1 in the page's space, points
  bool focus = false;            // the editor takes the keyboard at its next frame
  friend bool operator==(const TextDraft&, const TextDraft&) = default;
};

// The last draft state examined for undrawable characters, and what was found.
struct UndrawableCache {
  struct Entry {
    TextContent key;
    std::optional<char32_t> found;
  };
  std::optional<Entry> last;
};

// The format of every new text box while the program runs: Helvetica 12, black, left.
TextContent default_format();

// Which edges a drag moves: the whole box, or one corner (left or right, bottom or top).
struct Handle {
  bool whole = true;
  bool left = false;
  bool bottom = false;
  friend bool operator==(const Handle&, const Handle&) = default;
};

// An item being moved or resized on the page: its box when the drag began, where the drag
// began and where the pointer is now, in the page's space.
struct ItemDrag {
  ItemRef item;
  Handle handle;
  std::array<double, 4> rect{};
  bool picture = false;
  std::pair<double, double> from{}, to{};
};

// The per-view state of the added-content tools.
struct ContentView {
  std::optional<ItemRef> selected;
  std::optional<ItemDrag> drag;
  // Adopted as `selected` at the next frame once the item exists.
  std::optional<ItemRef> select_next;
  std::optional<TextDraft> draft;
  mutable UndrawableCache undrawable_cache;
  // The format new boxes of this view start with; the format section changes it.
  TextContent format = default_format();

  // True when the draft holds a character nothing can draw: the box stays open and asks
  // for the keyboard again.
  bool hold_blocked();
  // Adopts `select_next` and drops a selection, a drag or a retyped draft whose item is
  // past the page's items.
  void revalidate(const std::vector<Added>& items);
};

// The first character of the draft that the added-content fonts cannot draw.
std::optional<char32_t> undrawable(const TextDraft& draft, UndrawableCache& cache);
// "The PDF text fonts can't draw “Δ” (U+0394). Choose supported text.", translated.
std::string undrawable_message(char32_t c);

// The items of one page with their numbers on it, in list order.
std::vector<std::pair<std::uint32_t, const Added*>> on_page(const std::vector<Added>& items,
                                                           std::uint64_t page);

// The edit a finished draft makes, or nothing: a new box adds text (and is selected at the
// next frame), an emptied item is deleted, a retyped one changes only its text.
std::optional<folium_engine::Edit> finish(ContentView& view, TextDraft draft,
                                          const std::vector<Added>& items);

// A new box where the add-text tool clicked: 200 points wide, its top-left corner at the
// point, one line of the format's size high.
TextDraft draft_at(std::uint64_t page, double x, double y, const TextContent& format);

// ---- The Edit image section ----

// The picture turned a quarter counter-clockwise (or clockwise) with its box turned about
// its centre.
folium_engine::Edit turned(ItemRef item, const Added& picture, bool clockwise);
folium_engine::Edit flipped(ItemRef item, const Added& picture, bool horizontal);
// The crop of the four fields (percent trimmed at left, bottom, right, top, 0 to 45);
// nothing when it is what the item has.
std::optional<folium_engine::Edit> cropped(ItemRef item, const Added& picture,
                                           std::array<double, 4> percent);
// The four crop fields of an item, each a whole percentage.
std::array<double, 4> crop_percent(const Added& picture);

// ---- On the page ----

// Corner handles reach this many screen units; item boxes are hit with this much slack.
inline constexpr double kHandleReach = 6;
inline constexpr double kHitSlack = 2;

// The topmost item of the page whose box, widened by the slack (in points), holds the
// point; items later in the list lie on top.
std::optional<std::uint32_t> hit(const std::vector<Added>& items, std::uint64_t page, double x,
                                 double y, double slack);
// The corner of `rect` within `reach` (in points) of the point.
std::optional<Handle> corner_at(const std::array<double, 4>& rect, double x, double y,
                                double reach);
// The growth factor of a picture whose w × h box grows by dx and dy: the larger of the
// two ratios, never below 0.05.
double picture_factor(double w, double h, double dx, double dy);
// The box after a drag by (dx, dy) in points: moved whole, or with the corner's two edges
// moved (a picture keeping its proportions), ordered low to high. A moved text box keeps
// its exact height.
std::array<double, 4> dragged(const std::array<double, 4>& rect, Handle handle, double dx,
                              double dy, bool picture);

// ---- Bringing pictures in ----

// Larger picture files are refused before they are read, so that undo steps stay bounded.
inline constexpr std::uint64_t kMaxPictureBytes = 64ull * 1024 * 1024;

}  // namespace folium_ui::content_ui
