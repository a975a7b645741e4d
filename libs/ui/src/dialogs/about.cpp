// The About dialog (product, version, maker and credits, with the Contributors and
// Models pages) and the keyboard-shortcuts dialog.

#include <cstdint>
#include <string>

#include "dialogs/parts.hpp"
#include "folium/ui/command_table.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/dialogs/credits.hpp"
#include "folium/ui/dialogs/dialogs.hpp"
#include "folium/ui/look/logo.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/widgets.hpp"
#include "folium/ui/look/widgets_wrapped.hpp"
#include "folium/ui/version.hpp"
#include "look/gui_names.hpp"

#ifndef FOLIUM_COMPANY_LINE
#define FOLIUM_COMPANY_LINE ""
#endif
#ifndef FOLIUM_DESCRIPTION_PT
#define FOLIUM_DESCRIPTION_PT ""
#endif
#ifndef FOLIUM_VIEWER_NOTE_PT
#define FOLIUM_VIEWER_NOTE_PT ""
#endif

namespace folium_ui::dialogs {

using i18n::fmt;
using i18n::key_name;
using i18n::t;

namespace {

// The page About shows, kept in the toolkit's memory for the rest of the run.
struct AboutPage {
  // Indexes the names in draw_about and selects the case of its switch, so a new page needs a
  // change in both and in the loop's bound.
  std::uint8_t page = 0;  // 0 About, 1 Contributors, 2 Models
};
constexpr loom_ui::gui::Id kAboutPageId = 0x6162'6f75'7470'6167ULL;

// The key is appended as given, so a caller with a named key passes it through key_name first.
// ctrl_plus("G", true) gives "Ctrl+Shift+G" with English key names.
std::string ctrl_plus(std::string_view key, bool shift = false) {
  std::string out(key_name("Ctrl"));
  out += "+";
  if (shift) {
    out += key_name("Shift");
    out += "+";
  }
  out += key;
  return out;
}

std::string shortcut_label(const folium_ui::commands::Shortcut& s) {
  std::string out;
  // Command and control share one label, so a shortcut with both flags still shows a single Ctrl.
  // Command, shift and S give "Ctrl+Shift+S"; a key without modifiers stands alone, with no plus
  // sign.
  if (s.command || s.control) out += key_name("Ctrl");
  if (s.shift) {
    if (!out.empty()) out += "+";
    out += key_name("Shift");
  }
  if (!out.empty()) out += "+";
  out += key_name(s.key);
  return out;
}

}  // namespace

// Lists the command table's shortcuts first, in table order, then the keys added by hand below.
// The hand-written rows aren't derived from the table, so a change of those keys has to be
// repeated here.
std::vector<std::pair<std::string, std::string>> shortcut_rows() {
  std::vector<std::pair<std::string, std::string>> rows;
  // Three bytes in UTF-8. The loop below cuts by this size, so a whole character goes at a time.
  constexpr std::string_view kEllipsis = "\u2026";
  for (const auto& spec : folium_ui::commands::table()) {
    if (!spec.shortcut) continue;
    // The ellipsis is cut after translation, so that a translated label loses its own too: "Open…"
    // is listed as "Open".
    std::string label(t(spec.label));
    while (label.ends_with(kEllipsis)) label.resize(label.size() - kEllipsis.size());
    rows.emplace_back(shortcut_label(*spec.shortcut), std::move(label));
  }
  const std::string minus = "\u2212";
  const auto pair = [](std::string a, std::string b) { return a + " / " + b; };
  // Translates the action but takes the keys as finished text.
  const auto add = [&rows](std::string keys, std::string_view action) {
    rows.emplace_back(std::move(keys), std::string(t(action)));
  };
  add(pair(ctrl_plus("G"), ctrl_plus("G", true)), i18n::en("Next / previous match"));
  add(ctrl_plus("C"), i18n::en("Copy selected text"));
  add(std::string(t("Double-click")), i18n::en("Select a word"));
  add(std::string(key_name("Esc")), i18n::en("Clear selection / close find"));
  add(ctrl_plus("1"), i18n::en("Actual size"));
  add(ctrl_plus("0"), i18n::en("Zoom to page level"));
  add(ctrl_plus("2"), i18n::en("Fit to width"));
  // Bypasses add because this text is already translated and has its {key} filled in; add would
  // send the finished sentence through t again.
  rows.emplace_back(
      pair(ctrl_plus("+"), ctrl_plus(minus)),
      fmt(t("Zoom in / out (also pinch or {key}-scroll)"), {{"key", key_name("Ctrl")}}));
  // Ctrl+Shift with the main + and - keys is how a US keyboard types Ctrl++ and Ctrl+-, so
  // those zoom; the view turns with the keypad's own keys.
  add(pair(ctrl_plus("Num +", true), ctrl_plus("Num " + minus, true)), i18n::en("Rotate view"));
  add(pair(std::string(key_name("Home")), std::string(key_name("End"))),
      i18n::en("First / last page"));
  add("\u2190 / \u2192, " + pair(ctrl_plus("\u2190"), ctrl_plus("\u2192")),
      i18n::en("Previous / next page"));
  add(std::string(t("V")), i18n::en("Select (V)"));
  add(std::string(t("H / Space (hold)")), "Hand (H)");
  add(std::string(key_name("Delete")), i18n::en("Delete selected pages (Organize)"));
  add(ctrl_plus("A"), i18n::en("Select all pages (Organize)"));
  add(pair(ctrl_plus(key_name("Tab")), ctrl_plus(key_name("Tab"), true)) + ", " +
          pair(ctrl_plus(key_name("Page Down")), ctrl_plus(key_name("Page Up"))),
      i18n::en("Next / previous tab"));
  add(ctrl_plus("Q"), i18n::en("Quit"));
  return rows;
}

float draw_about(Ui& ui, Host& host, DialogOutcome& outcome) {
  auto& ctx = ui.ctx();
  const theme::Tokens tokens = theme::Tokens::get(ctx);
  // A reference into the toolkit's memory: a click below writes straight to it, and the page is
  // still chosen at the next draw.
  auto& page = ctx.memory<AboutPage>(kAboutPageId);
  Column col{ui, ui.rect().y0};
  {
    float x = col.x();
    const char* names[] = {i18n::en("About"), i18n::en("Contributors"), i18n::en("Models")};
    float height = 0;
    for (std::uint8_t i = 0; i < 3; ++i) {
      Ui cell = ui.child(static_cast<std::uint64_t>(i + 1), ui.rect());
      // The highlight is decided before the click is known. On a click the body below already
      // shows the new page in this pass, while the highlight follows at the next draw.
      auto r = widgets::mode_tab(cell, {x, col.y}, t(names[i]), page.page == i);
      if (r.clicked) page.page = i;
      x = r.rect.x1 + 4;
      height = std::max(height, r.rect.height());
    }
    col.y += height + 4;
  }
  ui.painter().line({col.x(), col.y}, {col.x() + col.width(), col.y}, tokens.border, 1);
  col.space(8);
  switch (page.page) {
    case 1: {
      const auto open = [&host](const std::string& address) {
        // The host may leave open_url unset; a click on a name then does nothing.
        if (host.operations.open_url) host.operations.open_url(address);
      };
      col.y = credits::contributors_ui(ui, col.y, credits::contributors(), credits::commit_total(),
                                       open);
      col.space(6);
      break;
    }
    case 2:
      col.y = credits::models_ui(ui, col.y, credits::models(), credits::commit_total());
      col.space(6);
      break;
    default: {
      const float top = col.y;
      widgets::easelry_mark(ui, {col.x(), top}, 40);
      // The text starts 52 to the right: the mark's 40 and a gap of 12.
      Ui side = ui.child("product", Rect{col.x() + 52, top, ui.rect().x1, ui.rect().y1});
      Column right{side, top};
      right.text("Quire", theme::semibold(20), tokens.text);
      right.text(fmt(t("Version {v}"), {{"v", kProgramVersion}}), body_font(ctx),
                 tokens.text);
      // Goes on below the taller of mark and text. With top at 100 and the text ending at 128, the
      // next line starts from 140.
      col.y = std::max(top + 40, right.y);
      col.space(6);
      col.text(FOLIUM_COMPANY_LINE, theme::medium(13), tokens.text);
      col.text(FOLIUM_DESCRIPTION_PT, body_font(ctx), tokens.text);
      const std::string credits =
          std::string("MuPDF \u00b7 Dear ImGui \u00b7 Lucide \u00b7 ") + FOLIUM_VIEWER_NOTE_PT;
      col.text(credits, small_font(ctx), tokens.text_muted);
      break;
    }
  }
  // The footer gives back a y position; the caller gets the height from the top of the region.
  return dialog_footer(ui, col.y, host, outcome) - ui.rect().y0;
}

float draw_shortcuts(Ui& ui, Host& host, DialogOutcome& outcome) {
  auto& ctx = ui.ctx();
  const theme::Tokens tokens = theme::Tokens::get(ctx);
  Column col{ui, ui.rect().y0};
  col.title(t("Keyboard shortcuts"));
  const auto rows = shortcut_rows();
  const theme::FontId mono{"monospace", 12.5f};
  float keys_width = 0;
  for (const auto& [keys, action] : rows)
    keys_width = std::max(keys_width, widgets::text_width(ctx, keys, mono));
  // Long key texts take at most half the width and wrap inside it, which leaves room for the
  // actions.
  keys_width = std::min(keys_width, col.width() * 0.5f);
  // The rows scroll inside at most 460 points.
  struct Scroll {
    // Both values outlive the draw. The content height is known only after the rows are laid out,
    // so the view's height and the scroll limit use the one measured last time.
    float offset = 0;
    float content = 0;
  };
  auto& scroll = ctx.memory<Scroll>(loom_ui::gui::derive_id(ui.id(), "shortcuts-scroll"));
  // Nothing is measured at the first draw, so the full 460 stands in. Later a content of 300 gives
  // a view of 300, and one of 900 a view of 460.
  const float height = scroll.content > 0 ? std::min(scroll.content, 460.0f) : 460.0f;
  const Rect area{col.x(), col.y, ui.rect().x1, col.y + height};
  Ui grid = ui.child("shortcuts", area);
  if (area.contains(ctx.mouse())) scroll.offset -= ctx.wheel_points().y;
  // Clamped on each draw, not just after a wheel turn, because the content can shrink. A content
  // of 900 in a view of 460 allows offsets from 0 to 440.
  scroll.offset = std::clamp(scroll.offset, 0.0f, std::max(0.0f, scroll.content - height));
  float y = area.y0 - scroll.offset;
  const float action_x = area.x0 + keys_width + 24;
  // Rows outside the view are laid out as well, since the content height is taken from where the
  // last one ends.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    Ui row = grid.child(static_cast<std::uint64_t>(i + 1), area);
    Ui keys_ui = row.child("keys", Rect{area.x0, y, action_x - 24, area.y1});
    Ui action_ui = row.child("action", Rect{action_x, y, area.x1, area.y1});
    const auto k =
        widgets::wrapped_text(keys_ui, {area.x0, y}, rows[i].first, mono, tokens.text, true);
    const auto a = widgets::wrapped_text(action_ui, {action_x, y}, rows[i].second, body_font(ctx),
                                         tokens.text, false);
    y = std::max(k.rect.y1, a.rect.y1) + 6;
  }
  // Adding the offset back makes the height independent of the scroll position; otherwise each
  // scroll would count as a change and ask for another repaint.
  const float content = y + scroll.offset - area.y0;
  if (content != scroll.content) {
    scroll.content = content;
    ctx.request_repaint();
  }
  // Advances by the view's height, not the content's, so the footer stays put while the rows
  // scroll.
  col.y += height;
  return dialog_footer(ui, col.y, host, outcome) - ui.rect().y0;
}

}  // namespace folium_ui::dialogs
