// The quick bar and its four menus. It keeps no state of its own beyond the menus' open
// flags: it reads the window's page tool and writes it back, directly for Select and
// Hand, through the command table for everything else.

#include "folium/ui/canvas/quick_bar.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/fonts.hpp"
#include "folium/ui/look/icons.hpp"
#include "folium/ui/look/popup_state.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/look/widgets.hpp"
#include "folium/ui/look/number_text.hpp"
#include "folium/ui/canvas/floating.hpp"
#include "look/gui_names.hpp"

namespace folium_ui::canvas {

namespace {

using Kind = QuickTool::Kind;

constexpr float kButton = 32;
constexpr float kSpacing = 2;
constexpr float kQuickMargin = 6;
constexpr float kInset = 14;
// Width of one menu row. The plain menu frame is this plus 8, so 188 points; the menu with
// signature entries widens to 248 plus 8, while its tool rows stay 180 wide.
constexpr float kRowW = 180;
constexpr float kQuickRowH = 28;

// A group's menu, placed beside the button that opens it.
using Menu = widgets::PopupState<Rect>;

// The menu's open flag, kept by the toolkit under the bar's id and the button's number.
Menu& menu_of(Context& ctx, int button) {
  // The button number is added to a fixed base, so buttons 0 to 2 (the comment groups) and 3 (Fill
  // & Sign) each get an entry of their own. A new menu needs a number not used here.
  return ctx.memory<Menu>(0x7175696b6d656e75ull + static_cast<std::uint64_t>(button));
}

// The menu mark over a group or Fill & Sign button.
void mark(Ui& ui, Rect r, theme::Color c) {
  // Clips to the whole content area instead of the given ui's own clip. The triangle has legs of 5
  // points and sits 4 points in from the lower right corner: on a 32-point button its corners are
  // (28, 28), (23, 28) and (28, 23).
  ui.painter().with_clip(ui.ctx().content_rect()).triangle_filled({r.x1 - 4, r.y1 - 4}, {r.x1 - 9, r.y1 - 4},
                                                          {r.x1 - 4, r.y1 - 9}, c);
}

// One menu row; true when it was chosen.
bool menu_row(Ui& ui, const theme::Tokens& tokens, Vec2 at, std::string_view icon,
              std::string_view label, bool current) {
  auto& ctx = ui.ctx();
  const Rect cell{at.x, at.y, at.x + kRowW, at.y + kQuickRowH};
  loom_ui::gui::WidgetFlags flags;
  flags.selected = current;
  // The id is built from the untranslated label and the icon, so changing the language does not
  // change which row this is.
  widgets::Salt salt("quick-row", label, icon);
  const std::string text(i18n::t(label));
  const Response resp = ui.interact(salt.c_str(), cell, Role::Button, text, {}, flags);
  auto [h, p] = theme::Press::track(ctx, resp);
  theme::Press::wash(h, p, ui, cell, 4, current);
  // While the pointer is down, icon, label and check mark all shift by one point; the cell that
  // takes the click stays put.
  const float y = cell.y0 + (resp.pointer_down ? 1.0f : 0.0f);
  icons::paint(ui, {cell.x0 + 8, y + 6, cell.x0 + 24, y + 22}, icon, 16, tokens.text);
  // Room left for the label. A current row gives up 28 points at the right: 180 - 34 - 28 = 118,
  // so the label ends at 152 and the check mark starts at 156. Other rows get 138.
  const float cut = std::max(0.0f, cell.width() - 34 - (current ? 28.0f : 8.0f));
  widgets::row_text(ui, cell.x0 + 34, (cell.y0 + cell.y1) / 2 + (resp.pointer_down ? 1.0f : 0.0f),
                    text, {"proportional", 13}, tokens.text, cut);
  if (current)
    icons::paint(ui, {cell.x1 - 24, y + 7, cell.x1 - 10, y + 21}, "check", 14, tokens.accent);
  if (resp.hovered) ctx.set_cursor(loom_ui::gui::Cursor::PointingHand);
  return resp.clicked;
}

// Draws an open menu beside its button; gives the command chosen.
std::optional<std::string> draw_menu(Context& ctx, const theme::Tokens& tokens, Menu& menu,
                                     int button, const QuickTool& tool,
                                     QuickBarHost* host = nullptr) {
  // Called every frame for every button; a closed menu costs nothing more than this test.
  if (!menu.open) return std::nullopt;
  std::size_t rows = 0;
  if (button < 3)
    rows = group_tools(static_cast<std::uint8_t>(button)).size();
  else
    rows = 6;
  // The Fill & Sign menu ends with the saved signature's and initials' entries.
  const bool entries = button == 3 && host != nullptr;
  // Height of the entries block plus a 6-point gap above it. The region made for the entries below
  // starts after the same gap and ends 4 points above the frame's bottom, which leaves exactly the
  // height the host reported. Change these numbers together.
  float extra = 0;
  if (entries) extra = 6 + host->fill_entries_height();
  const float width = entries ? 248 : kRowW;
  const Rect frame{menu.at.x1 + 6, menu.at.y0, menu.at.x1 + 6 + width + 8,
                   menu.at.y0 + kQuickRowH * static_cast<float>(rows) + 8 + extra};
  Ui layer = widgets::popup_layer(ctx, tokens, "quick-bar-menu", frame);
  (void)layer.interact("quick-menu-frame", frame, Role::Group, "", {false, false, false});
  std::optional<std::string> chosen;
  Vec2 at{frame.x0 + 4, frame.y0 + 4};
  if (button < 3) {
    for (CommentTool t : group_tools(static_cast<std::uint8_t>(button))) {
      const ToolInfo& info = tool_info(t);
      // The kind is compared as well as the tool, so no row is marked while the bar is on Select,
      // Hand or Fill & Sign.
      const bool current = tool.kind == Kind::Comment && tool.comment == t;
      if (menu_row(layer, tokens, at, info.icon, info.label, current)) chosen = std::string(info.command);
      at.y += kQuickRowH;
    }
  } else {
    // This list must keep six tools, the row count used for the frame's height above.
    for (FillTool t : {FillTool::Text, FillTool::Cross, FillTool::Check, FillTool::Dot,
                       FillTool::Line, FillTool::Date}) {
      const ToolInfo& info = tool_info(t);
      const bool current = tool.kind == Kind::FillSign && tool.fill == t;
      if (menu_row(layer, tokens, at, info.icon, info.label, current)) chosen = std::string(info.command);
      at.y += kQuickRowH;
    }
    if (entries) {
      Ui region = layer.child("signature-entries", {at.x, at.y + 6, at.x + width, frame.y1 - 4});
      if (auto picked = host->fill_entries(region, at.y + 6, tokens)) chosen = std::move(picked);
    }
  }
  if (chosen) menu.open = false;
  // A press on the menu's own button counts as inside. Otherwise the press would close the menu
  // and the click that follows would toggle it open again.
  menu.close_on_press_outside(
      ctx, [&](Vec2 pointer) { return frame.contains(pointer) || menu.at.contains(pointer); });
  // The settled test comes first, so until it holds the Escape key is not consumed here.
  if (menu.settled(ctx) && ctx.consume_key(loom_ui::gui::Key::Escape)) menu.open = false;
  return chosen;
}

// "%g" drops trailing zeros: 12.0 gives "12 pt" and 12.25 gives "12.25 pt".
std::string size_text(double points) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", points);
  return std::string(buf) + " pt";
}

}  // namespace

// Lays out, draws and handles the bar in one pass per frame. Pointer picks take effect at once;
// commands are gathered and run at the end.
void quick_bar(QuickBarHost& host, Context& ctx, const theme::Tokens& tokens, Rect area) {
  // The Select and Hand keys switch the pointer tool; the bar shows what they chose.
  host.follow_pointer();
  // Copied after the pointer keys are applied. The heights and the choice of sections rest on this
  // copy, so they agree for the whole frame even if a click below changes the tool.
  const QuickTool tool = host.tool();
  const bool sizes =
      tool.kind == Kind::FillSign && (tool.fill == FillTool::Text || tool.fill == FillTool::Date);
  const bool controls = tool.kind == Kind::Comment;
  // Must match the steps taken by next() below. Six buttons and five gaps make 202; the size label
  // and field add 44, giving 246, and the margins bring the frame to 258.
  float inner_h = 6 * kButton + 5 * kSpacing;
  if (sizes) inner_h += 2 * kSpacing + 16 + 24;
  if (controls) inner_h += kSpacing + 9 + kSpacing + host.controls_height(tool.comment);
  // The column is as wide as its widest item: the size label and field may outgrow the
  // buttons.
  const theme::FontId size_font{"proportional", 12};
  float inner_w = kButton;
  // The width is measured on a fixed sample, not the current size, so the bar does not change
  // width as the value is edited. The 6 matches the field's 3-point inset on both sides.
  if (sizes)
    inner_w = std::max({inner_w, theme::text_size(ctx, size_font, i18n::t("Font size:")).x,
                        theme::text_size(ctx, size_font, size_text(299.75)).x + 6});
  const Vec2 origin{area.x0 + kInset, area.y0 + kInset};
  const Rect frame{origin.x, origin.y, origin.x + inner_w + 2 * kQuickMargin,
                   origin.y + inner_h + 2 * kQuickMargin};
  Ui bar = ctx.layer_ui("quick-bar", {frame.x0, frame.y0, frame.x1, area.y1});
  bar_shadow(bar, frame, area, tokens.dark ? 100 : 28);
  bar.painter().rect_filled(frame, tokens.raised, 12);
  bar.painter().rect_stroke(frame, tokens.border, 1, 12);
  (void)bar.interact("quick-bar-frame", frame, Role::Group, "", {false, false, false});

  Vec2 at{origin.x + kQuickMargin, origin.y + kQuickMargin};
  const auto next = [&](float h) { at.y += h + kSpacing; };
  // A page tool of its own command (adding text, editing text and pictures, …) rides on the
  // Select pointer: while one is active neither button shows as selected, and either ends it.
  const bool own_tool = host.own_page_tool();
  if (icons::button(bar, at, "mouse-pointer-2", kButton, tool.kind == Kind::Select && !own_tool,
                    i18n::t("Select (V)"))
          .clicked)
    host.pick_pointer(false);
  next(kButton);
  // Asks the host again instead of using the copy, since the Select button above may have changed
  // the tool in this same frame.
  if (icons::button(bar, at, "hand", kButton, host.tool().kind == Kind::Hand && !own_tool,
                    i18n::t("Hand (H)"))
          .clicked)
    host.pick_pointer(true);
  next(kButton);
  std::optional<std::string> run;
  for (int g = 0; g < 3; ++g) {
    const CommentTool shown = host.group_tool(static_cast<std::uint8_t>(g));
    const ToolInfo& info = tool_info(shown);
    const bool selected =
        tool.kind == Kind::Comment && tool_info(tool.comment).group == static_cast<std::uint8_t>(g);
    Ui cell = bar.child(static_cast<std::uint64_t>(g + 1), bar.rect());
    const Response r = icons::button(cell, at, info.icon, kButton, selected, i18n::t(info.label));
    mark(cell, r.rect, selected ? tokens.accent : tokens.text_faint);
    Menu& menu = menu_of(ctx, g);
    // A first click picks the tool the group shows; a click on the group already in use toggles
    // its menu. A secondary click toggles the menu in either case.
    if (r.clicked && !selected)
      run = std::string(info.command);
    else if (r.clicked || r.secondary_clicked)
      menu.toggle_at(ctx, r.rect);
    // Drawn after the toggle, so a menu opened by this click appears in the same frame. A choice
    // from it replaces a command set earlier in the pass.
    if (auto chosen = draw_menu(ctx, tokens, menu, g, tool)) run = std::move(*chosen);
    next(kButton);
  }
  {
    const bool selected = tool.kind == Kind::FillSign;
    // Shows the active fill tool while selected and the general pen otherwise.
    const std::string_view icon = selected ? tool_info(tool.fill).icon : "pen-line";
    const Response r = icons::button(bar, at, icon, kButton, selected, i18n::t("Fill & Sign"));
    mark(bar, r.rect, selected ? tokens.accent : tokens.text_faint);
    Menu& menu = menu_of(ctx, 3);
    if (r.clicked && !selected)
      run = "sign.fill.text";
    else if (r.clicked || r.secondary_clicked)
      menu.toggle_at(ctx, r.rect);
    if (auto chosen = draw_menu(ctx, tokens, menu, 3, tool, &host)) run = std::move(*chosen);
    next(kButton);
  }
  if (sizes) {
    const theme::FontId& font = size_font;
    theme::paint_text(bar, {at.x, at.y}, font, tokens.text_muted, i18n::t("Font size:"));
    next(16);
    const Rect field{at.x, at.y, at.x + inner_w, at.y + 24};
    const std::string value = size_text(host.fill_text_size());
    const Response r =
        bar.interact("fill-text-size", field, Role::Slider, std::string(i18n::t("Font size:")),
                     {true, true, true}, {}, value);
    double v = host.fill_text_size();
    // Four points of drag change the size by 1: from 12, dragging 8 to the right gives 14. A typed
    // number then replaces that result, text that does not parse leaves it alone, and steps of
    // 0.25 are added last.
    if (r.dragged) v += static_cast<double>(r.drag_delta.x) * 0.25;
    if (r.value_set)
      if (const auto typed = number_text::typed_number(*r.value_set)) v = *typed;
    v += r.steps * 0.25;
    // The finite check comes before the clamp because std::clamp would pass a NaN through. The
    // size is written back every frame, and the text below reads it again to show the new value.
    if (std::isfinite(v)) host.set_fill_text_size(std::clamp(v, kMinFillText, kMaxFillText));
    bar.painter().rect_filled(field, tokens.field, 4);
    bar.painter().rect_stroke(field, tokens.border, 1, 4);
    widgets::row_text(bar, field.x0 + 3, (field.y0 + field.y1) / 2,
                      size_text(host.fill_text_size()), font, tokens.text, field.width() - 6);
    if (r.hovered) ctx.set_cursor(loom_ui::gui::Cursor::ResizeHorizontal);
    next(24);
  }
  if (controls) {
    const Rect sep{at.x, at.y, at.x + kButton, at.y + 9};
    bar.painter().line({sep.x0 + 6, sep.y0 + 4.5f}, {sep.x1 - 6, sep.y0 + 4.5f}, tokens.border, 1);
    next(9);
    // The region runs down to the bottom of the area, past the frame; the frame's height comes
    // from controls_height for the same tool, so the two host calls must agree.
    Ui inner = bar.child("comment-controls", {at.x, at.y, at.x + kButton, area.y1});
    host.controls(inner, at, tool.comment);
  }
  // Run last, after all drawing, so a command cannot change the tool halfway through the layout.
  // At most one runs per frame, the last one set.
  if (run) host.run(*run);
}

}  // namespace folium_ui::canvas
