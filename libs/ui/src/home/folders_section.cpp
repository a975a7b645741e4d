// The pinned-folders block of the home screen: a card per folder with its newest PDF
// files. Nothing clicked changes the state while the cards are drawn; the requests are
// carried out after the last one.

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>

#include "folium/ui/home/folder_records.hpp"
#include "folium/ui/home/pinned.hpp"
#include "folium/ui/home/folders.hpp"
#include "folium/ui/i18n/bidi.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/fonts.hpp"
#include "folium/ui/look/icons.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/look/widgets.hpp"
#include "folium/ui/look/widgets_wrapped.hpp"
#include "look/gui_names.hpp"

namespace folium_ui::folders_ui {

namespace {

using i18n::fmt;
using i18n::t;

constexpr float kRow = 38;
constexpr float kHeader = 30;
constexpr theme::Color kFileRed = theme::rgb(0xE03E3E);

using theme::proportional;

// What the user asked for in this frame.
struct Requests {
  bool pick = false;
  // Each slot holds the path of the folder or file that was clicked. A kind has one slot, so a
  // later click of the same kind in the frame would replace an earlier one.
  std::optional<std::string> unpin, toggle, open;
};

// One line of text that a script reads as a label.
float label(Ui& ui, float x, float y, std::string_view text, const theme::FontId& font,
            theme::Color colour) {
  // The bottom edge of the wrapped text is returned, so a caller can put the next block under it
  // however many lines the text took.
  return widgets::wrapped_text(ui, {x, y}, text, font, colour, true).rect.y1;
}

// A ghost button whose accessible name says which folder it is for.
Response named_ghost(Ui& ui, const char* salt, Vec2 at, std::string_view icon,
                     std::string_view text, const std::string& name) {
  const theme::Tokens tk = theme::Tokens::get(ui.ctx());
  const theme::FontId font = theme::medium(13);
  const Vec2 size = widgets::ghost_size(theme::text_size(ui.ctx(), font, text).x, kHeader);
  const Rect r{at.x, at.y, at.x + size.x, at.y + size.y};
  // The widget is registered under the full name while the short text is what gets painted.
  // Several buttons that all read "Unpin" can so be told apart by their accessible names.
  Response resp = ui.interact(salt, r, Role::Button, name);
  const auto [h, p] = theme::Press::track(ui.ctx(), resp);
  const theme::Color fill = widgets::ghost_fill(tk, h, p);
  if (fill.a != 0) ui.painter().rect_filled(r, fill, 6);
  // With kHeader at 30 the icon's box runs from 6 to 24 below the top, an 18-unit square centred
  // in the height.
  icons::paint(ui, Rect{r.x0 + 6, r.y0 + (kHeader - 18) / 2, r.x0 + 24, r.y0 + (kHeader + 18) / 2}, icon,
               17, tk.icon);
  const Vec2 ts = theme::text_size(ui.ctx(), font, text);
  theme::paint_text(ui, {r.x0 + 30, r.y0 + (kHeader - ts.y) / 2}, font, tk.text, text);
  if (resp.hovered) ui.ctx().set_cursor(loom_ui::gui::Cursor::PointingHand);
  return resp;
}

// Puts the age before the size. The size stands alone when the file has no modification time or
// the age comes back empty, so the separating dot never appears without something on both sides.
std::string detail_text(const FolderFile& file) {
  const std::string size = size_text(file.size);
  if (!file.modified) return size;
  const std::string age = combine_ui::ago(*file.modified);
  return age.empty() ? size : age + "  \u00b7  " + size;
}

// Draws one file as a clickable row and returns the y at which the next row starts. A click only
// notes the path in the requests.
float file_row(Ui& ui, float y, const FolderFile& file, const theme::Tokens& tk, Requests& asked) {
  const float x0 = ui.rect().x0, x1 = ui.rect().x1;
  const Rect row{x0, y, x1, y + kRow};
  // The file's path names the child area, which sets the rows apart although each registers its
  // widget as "file".
  Ui cell = ui.child(file.path.c_str(), row);
  loom_ui::gui::WidgetFlags flags;
  flags.clickable = true;
  flags.focusable = true;
  const Response r = cell.interact("file", row, Role::Button, file.name, {}, flags);
  if (r.hovered) {
    cell.painter().rect_filled(row, tk.hover, 8);
    cell.ctx().set_cursor(loom_ui::gui::Cursor::PointingHand);
  }
  icons::paint(cell, Rect{x0 + 32, y + 9, x0 + 52, y + 29}, "file-text", 18, kFileRed);
  const std::string detail = detail_text(file);
  const theme::FontId detail_font = proportional(12);
  const Vec2 ds = theme::text_size(cell.ctx(), detail_font, detail);
  // The detail is placed first, against the right edge, because the name gets what is left. In a
  // row from 0 to 500 with a detail 100 wide, the detail starts at 388 and the name, which starts
  // at 62, has 388 - 16 - 62 = 310. A narrow window gives the name 0, not a negative width.
  const float detail_x = x1 - 12 - ds.x;
  theme::paint_text(cell, {detail_x, y + (kRow - ds.y) / 2}, detail_font, tk.text_muted, detail);
  const bidi::Shown name = bidi::visual(file.name);
  widgets::row_text(cell, x0 + 62, y + 19, name.view(), theme::medium(13), tk.text,
                    std::max(0.0f, (detail_x - 16) - (x0 + 62)));
  widgets::hover_text(cell, r, file.path);
  if (r.clicked) asked.open = file.path;
  return y + kRow;
}

// Draws a folder's heading, then either one message or its file rows and a footer, and returns the
// bottom of what it drew. Each part moves y down, so the order of the steps is the layout.
float card(Ui& ui, float y, const folders_ui::PinnedFolders& pins, const std::string& path,
           const theme::Tokens& tk, const std::optional<std::string>& home, Requests& asked) {
  const float x0 = ui.rect().x0, x1 = ui.rect().x1;
  const std::string name = folder_name(path);
  y += 6;
  // The "head:" and "body:" prefixes keep apart the two child areas that are both named by this
  // path.
  Ui head = ui.child(("head:" + path).c_str(), Rect{x0, y, x1, y + kHeader});
  icons::paint(head, Rect{x0, y + 4, x0 + 22, y + 26}, "folder", 20, tk.icon);
  const bidi::Shown shown_name = bidi::visual(name);
  const theme::FontId name_font = theme::semibold(14);
  // The name is measured in the visual form that is drawn, since the location text starts right
  // after it.
  const float name_w = theme::text_size(ui.ctx(), name_font, shown_name.view()).x;
  Ui name_ui = head.child("name", Rect{x0 + 28, y, x0 + 28 + name_w + 1, y + kHeader});
  const Response nr = widgets::wrapped_text(
      name_ui, {x0 + 28, y + (kHeader - theme::text_size(ui.ctx(), name_font, "Ag").y) / 2},
      shown_name.view(), name_font, tk.text, true);
  widgets::hover_text(name_ui, nr, path);
  const float loc_x = x0 + 28 + name_w + 4;
  // Shown may borrow its text: the line must outlive it.
  const std::string where = location_in(path, home);
  const bidi::Shown location = bidi::visual(where);
  const theme::FontId loc_font = proportional(12);
  // The location leaves 110 units on the right, where the unpin button sits. With x0 = 0, x1 = 600
  // and a name 100 wide it starts at 132 and gets 600 - 132 - 110 = 358; a very long name brings
  // it down to 0.
  const float loc_w = std::max(0.0f, (x1 - loc_x) - 110);
  Ui loc_ui = head.child("where", Rect{loc_x, y, loc_x + loc_w, y + kHeader});
  const Response lr = widgets::wrapped_text(
      loc_ui, {loc_x, y + (kHeader - theme::text_size(ui.ctx(), loc_font, "Ag").y) / 2},
      location.view(), loc_font, tk.text_faint, true);
  widgets::hover_text(loc_ui, lr, path);
  const std::string unpin(t("Unpin"));
  // Measured with the same font and height as in named_ghost, so that the button drawn there ends
  // exactly at x1.
  const float unpin_w = widgets::ghost_size(theme::text_size(ui.ctx(), theme::medium(13), unpin).x, kHeader).x;
  if (named_ghost(head, "unpin", {x1 - unpin_w, y}, "x", unpin,
                  fmt(t("Unpin {folder}"), {{"folder", name}}))
          .clicked)
    asked.unpin = path;
  y += kHeader + 2;

  // A listing is matched to its folder by path. The test for a missing one must come first,
  // because the later branches read through the iterator.
  const auto listing = std::ranges::find(pins.listings, path, &FolderListing::folder);
  const char* empty = nullptr;
  if (listing == pins.listings.end()) {
    empty = i18n::en("Looking for PDFs\u2026");
  } else if (listing->unavailable) {
    empty = i18n::en("This folder isn't available right now. It may have moved, or its drive or "
                     "cloud sync is offline.");
  } else if (listing->files.empty()) {
    empty = i18n::en("No PDFs in this folder yet");
  }
  Ui body = ui.child(("body:" + path).c_str(), Rect{x0, y, x1, ui.rect().y1});
  // Past this return the listing exists, is available and has at least one file, which the code
  // below relies on.
  if (empty != nullptr) return label(body, x0, y, t(empty), proportional(13), tk.text_muted);

  const bool expanded = std::ranges::find(pins.expanded, path) != pins.expanded.end();
  const std::size_t count = listing->files.size();
  // A collapsed card shows at most 8 rows. With 12 files it shows 8, hidden is 4 and the link
  // reads "Show 4 more"; expanded, it shows all 12, hidden is 0 and the link reads "Show less".
  const std::size_t shown = expanded ? count : std::min<std::size_t>(8, count);
  for (std::size_t i = 0; i < shown; ++i) y = file_row(body, y, listing->files[i], tk, asked);
  const std::size_t hidden = count > shown ? count - shown : 0;
  // The folder can hold more PDFs than the listing carries, and total counts them all.
  const bool more = listing->total > count;
  // The footer appears when rows are hidden, or when an expanded card has rows to fold away or a
  // total to mention. An expanded card with 8 files or fewer gets at most the note about the
  // total, without a link.
  if (count > shown || (expanded && (count >= 9 || more))) {
    float x = x0 + 30;
    if (hidden > 0 || count > 8) {
      const std::string link = expanded ? std::string(t("Show less"))
                                        : fmt(t("Show {n} more"), {{"n", std::to_string(hidden)}});
      const theme::FontId font = proportional(13);
      const Vec2 size = theme::text_size(ui.ctx(), font, link);
      Ui link_ui = body.child("more", Rect{x, y + 4, x + size.x, y + 4 + size.y});
      const Response r = link_ui.interact("link", link_ui.rect(), Role::Link, link);
      const theme::Color colour = theme::style(ui.ctx()).visuals.hyperlink;
      widgets::row_text(link_ui, x, y + 4 + size.y / 2, link, font, colour, size.x + 1);
      if (r.hovered) ui.ctx().set_cursor(loom_ui::gui::Cursor::PointingHand);
      if (r.clicked) asked.toggle = path;
      // The note about the total goes to the right of the link; without a link it starts at the
      // indent itself.
      x += size.x + 12;
    }
    // The footer takes at least 26 units, and more when the note wraps onto further lines.
    float bottom = y + 26;
    if (expanded && more)
      bottom = std::max(bottom, label(body, x, y + 4,
                                      fmt(t("The newest {n} of {total} PDFs"),
                                          {{"n", std::to_string(count)},
                                           {"total", std::to_string(listing->total)}}),
                                      proportional(13), tk.text_muted));
    y = bottom;
  }
  return y;
}

}  // namespace

float section(Ui& ui, float top, folium_ui::PinnedFolders& pinned,
              services::Documents& documents) {
  // Runs before anything is drawn, so the cards below show the state as this refresh leaves it.
  pinned.refresh(ui.ctx().time());
  const theme::Tokens tk = theme::Tokens::get(ui.ctx());
  const float x0 = ui.rect().x0, x1 = ui.rect().x1;
  Requests asked;
  float y = top;
  {
    Ui head = ui.child("pinned-head", Rect{x0, y, x1, y + kHeader});
    const std::string pin(t("Pin a folder\u2026"));
    const float w = widgets::ghost_size(theme::text_size(ui.ctx(), theme::medium(13), pin).x, kHeader).x;
    // The heading ends before the button: a right-to-left heading is set against its
    // area's right edge, where the button is.
    Ui heading = head.child("pinned-heading", Rect{x0, y, std::max(x0, x1 - w - 8), y + kHeader});
    label(heading, x0, y + 4, t("Folders"), theme::semibold(17), tk.text);
    if (widgets::ghost_button_sized(head, {x1 - w, y}, "folder-plus", pin, kHeader).clicked)
      asked.pick = true;
    y += kHeader + 4;
  }
  if (pinned.state.folders.empty()) {
    Ui note = ui.child("pinned-none", Rect{x0, y, x1, ui.rect().y1});
    y = label(note, x0, y,
              t("Pin a folder to list its newest PDFs here, such as where your scanner or a "
                "synced cloud drive saves them."),
              proportional(13), tk.text_muted);
  } else {
    // The variable may be unset, and a string must not be built from a null pointer, so that case
    // becomes an empty optional.
    const char* home_env = std::getenv("HOME");
    const std::optional<std::string> home =
        home_env != nullptr ? std::optional<std::string>(home_env) : std::nullopt;
    // A copy: the cards are drawn from this frame's list whatever the clicks ask.
    const std::vector<std::string> folders = pinned.state.folders;
    for (const auto& path : folders) y = card(ui, y, pinned.state, path, tk, home, asked);
  }
  if (asked.pick) pinned.pin_dialog();
  if (asked.unpin) pinned.unpin(*asked.unpin);
  if (asked.toggle) {
    // A toggle flips membership: a path found in the list is taken out, which collapses its card,
    // and one not found is added.
    auto& expanded = pinned.state.expanded;
    if (const auto it = std::ranges::find(expanded, *asked.toggle); it != expanded.end())
      expanded.erase(it);
    else
      expanded.push_back(*asked.toggle);
  }
  // A file open in a tab already: that tab comes to the front.
  if (asked.open) documents.open_file(*asked.open, services::Documents::When::Now);
  // This is the height as drawn; the requests just carried out show from the next frame on.
  return y;
}

}  // namespace folium_ui::folders_ui
