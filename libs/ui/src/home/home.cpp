// The home screen: header, the XML viewer and recommended tools cards, pinned folders,
// Recent and the privacy note in one vertical scroll area, drawn anew every frame from the
// application's state.

#include "folium/ui/home/family.hpp"

#include <algorithm>
#include <optional>
#include <string>

#include "cards.hpp"
#include "folium/ui/home/folder_records.hpp"
#include "folium/ui/recent_file.hpp"
#include "folium/ui/look/logo.hpp"
#include "folium/ui/home/folders.hpp"
#include "folium/ui/home/home.hpp"
#include "folium/ui/home/pinned.hpp"
#include "folium/ui/i18n/bidi.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/fonts.hpp"
#include "folium/ui/look/icons.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/look/widgets.hpp"
#include "folium/ui/look/widgets_wrapped.hpp"
#include "look/gui_names.hpp"

namespace folium_ui::home {

namespace {

using i18n::fmt;
using i18n::t;

constexpr float kRecentRow = 46;
constexpr theme::Color kFileRed = theme::rgb(0xE03E3E);
constexpr loom_ui::gui::Id kScrollId = 0x686f'6d65'7363'726cULL;  // "homescrl"

using theme::proportional;

float label(Ui& ui, float x, float y, std::string_view text, const theme::FontId& font,
            theme::Color colour) {
  return widgets::wrapped_text(ui, {x, y}, text, font, colour, false).rect.y1;
}

// Sets the two text lines beside the 42-unit mark and returns the lower edge of whichever reaches
// further down.
float header(Ui& ui, float y, const theme::Tokens& tk) {
  const float x0 = ui.rect().x0;
  (void)widgets::easelry_mark(ui, {x0, y}, 42);
  // The product's name and its subtitle are the same in every language.
  const float name_h = theme::text_size(ui.ctx(), theme::semibold(24), "Quire").y;
  const float sub_h = theme::text_size(ui.ctx(), proportional(14), "Ag").y;
  // Centres both lines against the mark. Heights of 20 and 16 leave 6 units, so the text starts 3
  // below y; lines taller than the mark together start at y itself.
  const float top = y + std::max(0.0f, (42 - name_h - sub_h) / 2);
  Ui text = ui.child("home-header", Rect{x0 + 50, y, ui.rect().x1, y + 60});
  const float below = label(text, x0 + 50, top, "Quire", theme::semibold(24), tk.text);
  label(text, x0 + 50, below,
        "Visualizador e editor profissional de PDF e XML \u2014 Tessaly.", proportional(14),
        tk.text_muted);
  return std::max(y + 42, below + sub_h);
}

// The page count picks the singular or plural form for the current language before the number is
// filled in, so 1 gives "1 page" and 3 gives "3 pages".
std::string recent_detail(const RecentFile& file) {
  const std::string pages =
      fmt(i18n::trn(i18n::current(), file.pages, "{n} page", "{n} pages"),
          {{"n", std::to_string(file.pages)}});
  return pages + "  \u00b7  " + folders_ui::size_text(file.size);
}

// Filled while the rows are drawn and acted on by recent_block after its loop. Removing an entry
// sooner would change the vector that the loop is walking.
struct RecentRequests {
  std::optional<std::string> open, remove;
  bool clear = false;
};

// Draws one recent file with a remove button inside the row, and returns the y of the next row.
float recent_row(Ui& ui, float y, const RecentFile& file, const theme::Tokens& tk,
                 RecentRequests& asked) {
  const float x0 = ui.rect().x0, x1 = ui.rect().x1;
  const Rect row{x0, y, x1, y + kRecentRow};
  Ui cell = ui.child(("recent:" + file.path).c_str(), row);
  loom_ui::gui::WidgetFlags flags;
  flags.clickable = true;
  flags.focusable = true;
  const Response r = cell.interact("row", row, Role::Button, file.name, {}, flags);
  const auto [h, p] = theme::Press::track(cell.ctx(), r);
  const theme::Color wash = theme::Press::wash_color(tk, h, p, false);
  // While the tracked hover and press amounts are both still under 0.04, a hovered row gets the
  // plain hover colour, so it answers at once. After that the wash colour takes over, and it may
  // still be painted when the pointer has left.
  if (r.hovered && h < 0.04f && p < 0.04f)
    cell.painter().rect_filled(row, tk.hover, 8);
  else if (wash.a != 0)
    cell.painter().rect_filled(row, wash, 8);
  // The remove button: its own widget, which the press nudge does not move.
  const float cx = x1 - 26, cy = y + kRecentRow / 2;
  // A 28-unit square whose centre lies 26 from the right edge: in a row ending at 600 it runs from
  // 560 to 588.
  const Rect remove{cx - 14, cy - 14, cx + 14, cy + 14};
  const Response rm = cell.interact("remove", remove, Role::Button,
                                    fmt(t("Remove {name} from Recent"), {{"name", file.name}}), {}, flags);
  if (rm.hovered) cell.painter().rect_filled(remove, tk.pressed, 6);
  icons::paint(cell, Rect{remove.x0 + 6, remove.y0 + 6, remove.x1 - 6, remove.y1 - 6}, "x", 16, tk.icon);
  widgets::hover_text(cell, rm, t("Remove from Recent"));
  // Everything else moves down with the press.
  icons::paint(cell, Rect{x0 + 10, y + 11 + p, x0 + 34, y + 35 + p}, "file-text", 22, kFileRed);
  const std::string detail = recent_detail(file);
  const theme::FontId detail_font = proportional(12);
  const Vec2 ds = theme::text_size(cell.ctx(), detail_font, detail);
  // The detail ends 48 from the right edge and the remove button begins 40 from it, which leaves 8
  // units between them.
  const float detail_x = x1 - 48 - ds.x;
  theme::paint_text(cell, {detail_x, cy - ds.y / 2 + p}, detail_font, tk.text_muted, detail);
  // Name and path share this width. For a row from 0 to 600 and a detail 90 wide, detail_x is 462
  // and the width is 462 - 16 - 46 = 400.
  const float width = std::max(0.0f, (detail_x - 16) - (x0 + 46));
  const bidi::Shown name = bidi::visual(file.name);
  widgets::row_text(cell, x0 + 46, y + 15 + p, name.view(), theme::medium(13.5f), tk.text, width);
  const bidi::Shown path = bidi::visual(file.path);
  widgets::row_text(cell, x0 + 46, y + 32 + p, path.view(), proportional(11), tk.text_faint, width);
  if (r.hovered) cell.ctx().set_cursor(loom_ui::gui::Cursor::PointingHand);
  widgets::hover_text(cell, r, file.path);
  // Remove is tested first because its button lies within the row: one click must not both remove
  // the file and open it.
  if (rm.clicked) {
    asked.remove = file.path;
  } else if (r.clicked) {
    asked.open = file.path;
  }
  return y + kRecentRow;
}

}  // namespace

}  // namespace folium_ui::home

namespace folium_ui {

// Draws the heading and the rows, or a hint when there are none, then carries out the requests and
// returns the bottom of the block.
float HomeScreen::recent_block(Ui& ui, float y) {
  using namespace home;
  const theme::Tokens tk = theme::Tokens::get(ui.ctx());
  const float x0 = ui.rect().x0, x1 = ui.rect().x1;
  RecentRequests asked;
  {
    Ui head = ui.child("recent-head", Rect{x0, y, x1, y + 30});
    label(head, x0, y + 4, t("Recent"), theme::semibold(17), tk.text);
    // The clear button is offered only while there is something to clear.
    if (!recent_.empty()) {
      const std::string clear(t("Clear"));
      const float w =
          widgets::ghost_size(theme::text_size(ui.ctx(), theme::medium(13), clear).x, 30).x;
      const Response r = widgets::ghost_button_sized(head, {x1 - w, y}, "trash-2", clear, 30);
      widgets::hover_text(head, r, t("Clear Recent Files"));
      if (r.clicked) asked.clear = true;
    }
    y += 30 + 8;
  }
  Ui body = ui.child("recent-body", Rect{x0, y, x1, ui.rect().y1});
  if (recent_.empty()) {
    y = label(body, x0, y, t("Files you open in Folium appear here. Drop a PDF anywhere to open it."),
              proportional(13), tk.text_muted);
  } else {
    for (const auto& file : recent_) y = recent_row(body, y, file, tk, asked);
  }
  if (asked.open) documents_.open_file(*asked.open, services::Documents::When::AfterFrame);
  // The request holds its own copy of the path, so it stays valid while the entries of recent_ are
  // moved and erased.
  if (asked.remove)
    std::erase_if(recent_, [&](const RecentFile& f) { return f.path == *asked.remove; });
  // Clearing goes through the workspace's command, not through a direct change to recent_ here.
  if (asked.clear) workspace_.run_command("file.clear_recent");
  return y;
}

// Applies the wheel, clamps the offset, draws the blocks from top to bottom by passing y along,
// and stores the measured height for the next frame.
void HomeScreen::show(Ui& ui) {
  using namespace home;
  auto& ctx = ui.ctx();
  const theme::Tokens tk = theme::Tokens::get(ctx);
  // One vertical scroll area: the offset and the content's height of the last frame.
  struct Scroll {
    float offset = 0;
    float content = 0;
  };
  // The context keeps this under a fixed id, because the offset has to survive from one frame to
  // the next.
  auto& scroll = ctx.memory<Scroll>(kScrollId);
  const Rect area = ui.rect();
  const Vec2 mouse = ctx.mouse();
  const bool inside = mouse.x >= area.x0 && mouse.x < area.x1 && mouse.y >= area.y0 && mouse.y < area.y1;
  if (inside) scroll.offset -= ctx.wheel_points().y;
  // The limit comes from the height measured in the last frame: content of 1500 in an area 900
  // high allows offsets from 0 to 600. In the first frame the content is 0, so the offset is 0 as
  // well.
  scroll.offset = std::clamp(scroll.offset, 0.0f, std::max(0.0f, scroll.content - area.height()));
  // Both side margins are 36, and the right edge never falls left of the left one in a very narrow
  // window.
  const float x0 = area.x0 + 36, x1 = std::max(x0, area.x1 - 36);
  const float top = area.y0 + 28 - scroll.offset;
  // The column reaches below the visible area by the last content height, so blocks that are
  // scrolled out of view still lie within its rectangle.
  Ui column = ui.child("home", Rect{x0, top, x1, std::max(top, area.y1) + scroll.content});
  float y = header(column, top, tk) + 14;
  y = xml_card(column, y, dialogs_) + 22;
  y = tools_card(column, y, workspace_) + 26;
  y = folders_ui::section(column, y, pinned_, documents_) + 26;
  y = recent_block(column, y) + 20;
  y = widgets::section_title(column, {x0, y}, i18n::en("Privacy"));
  y = label(column, x0, y,
            t("Folium works offline. No telemetry, no account, and no cloud processing unless you "
              "add a provider."),
            proportional(13), tk.text_muted) +
      20;
  // Both y and top are shifted by the offset, so their difference does not depend on the scroll
  // position. If it is 1472, content is 1500; in an area 900 high the greatest offset is 600, and
  // y then falls at 28 - 600 + 1472 = 900, exactly the bottom edge.
  scroll.content = y + 28 - top;
}

// The table is static, so the returned span stays valid after the call.
std::span<const HomeScreen::Entry> HomeScreen::entries() {
  static constexpr Entry kEntries[] = {
      {{"file.pin_folder", when::Always, "Pin folder to Home…", "folder-plus", "File"},
       &HomeScreen::pin_folder}};
  return kEntries;
}

void HomeScreen::pin_folder() { pinned_.pin_dialog(); }

// Replaces the whole list. The vector is taken by value, so it can be filtered in place and then
// moved in; the files that still exist keep their order.
void HomeScreen::restore_recent(std::vector<RecentFile> files) {
  std::erase_if(files, [this](const RecentFile& f) { return !documents_.file_exists(f.path); });
  recent_ = std::move(files);
}

}  // namespace folium_ui
