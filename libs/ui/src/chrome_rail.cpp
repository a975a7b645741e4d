// The rail along the window's right edge while a document tab is in front: the inspector
// toggles from the top, with a dot for content of their kind, and from the bottom the
// view's controls with the Page display button, whose menu leaves one command that runs
// after the whole rail is drawn.

#include <algorithm>
#include <array>
#include <cmath>

#include "folium/ui/app.hpp"
#include "folium/ui/chrome.hpp"
#include "folium/ui/chrome_hooks.hpp"
#include "folium/ui/fonts.hpp"
#include "folium/ui/icons.hpp"
#include "folium/ui/widgets.hpp"

namespace folium_ui::chrome {

using loom_ui::gui::derive_id;
using loom_ui::gui::Rect;
using loom_ui::gui::Response;
using loom_ui::gui::Ui;
using loom_ui::gui::Vec2;

namespace {

constexpr float kToggle = 34;
constexpr float kMenuWidth = 220;
constexpr float kMenuRow = 26;

struct Toggle {
  RightPanel tab;
  std::string_view label;
  std::string_view icon;
};
// Array order is the order down the rail.
constexpr std::array<Toggle, 9> kToggles{{
    {RightPanel::Comments, "Comments", "message-square-text"},
    {RightPanel::Bookmarks, "Bookmarks", "bookmark"},
    {RightPanel::Pages, "Page thumbnails", "files"},
    {RightPanel::Fields, "Form fields", "text-cursor-input"},
    {RightPanel::Layers, "Layers", "layers"},
    {RightPanel::Attachments, "Attachments", "paperclip"},
    {RightPanel::Signatures, "Signatures", "signature"},
    {RightPanel::Accessibility, "Accessibility Checker", "accessibility"},
    {RightPanel::Tags, "Tags", "tag"},
}};

// `anchor` keeps the button's rectangle from the click, which places the menu on later frames.
// `opened_frame` exempts that frame from the test that closes the menu on an outside press.
struct ViewMenuOpen {
  bool open = false;
  Rect anchor;
  std::uint64_t opened_frame = 0;
};

}  // namespace

// Reads the document afresh on each call, so the dots follow edits without any cached state.
// Panels without a field here have no dot.
RailDots rail_dots(const folium_engine::Document& doc) {
  RailDots d;
  d.comments = !doc.info.annotations.empty();
  d.bookmarks = !doc.info.outline.empty();
  d.fields = !doc.info.fields.empty();
  d.layers = !doc.info.layers.empty();
  d.attachments = !doc.info.attachments.empty();
  d.signatures = doc.is_signed();
  return d;
}

// A selected toggle shows no dot, whatever the document holds. Tabs not listed fall to the default
// and show none either, so a new kind of dot needs a field in `RailDots` and a case here.
bool dot_shown(RightPanel tab, const RailDots& dots, bool selected) {
  if (selected) return false;
  switch (tab) {
    case RightPanel::Comments:
      return dots.comments;
    case RightPanel::Bookmarks:
      return dots.bookmarks;
    case RightPanel::Fields:
      return dots.fields;
    case RightPanel::Layers:
      return dots.layers;
    case RightPanel::Attachments:
      return dots.attachments;
    case RightPanel::Signatures:
      return dots.signatures;
    default:
      return false;
  }
}

// Draws the rows and handles a click in one of two ways: an entry with a command returns its id
// for the caller to run later, while one without changes `view` at once. Both set `close`; it is
// never set to false here, so the caller must initialise it.
std::optional<std::string_view> view_menu(Ui& popup, canvas::DocView& view, bool& close) {
  struct Entry {
    std::string_view label;
    std::string_view command;
  };
  // An empty label marks a separator. Adding or removing entries also means updating the counts in
  // `view_menu_height`.
  constexpr std::array<Entry, 9> entries{{{"Fit to width scrolling", "view.fit_width_scrolling"},
                                          {"Fit one full page", "view.fit_one_page"},
                                          {"", ""},
                                          {"Actual size", ""},
                                          {"Zoom to page level", ""},
                                          {"Fit visible", "view.fit_visible"},
                                          {"", ""},
                                          {"Read mode", "view.read_mode"},
                                          {"Full screen mode", "view.full_screen"}}};
  std::optional<std::string_view> result;
  float y = popup.rect().y0 + 4;
  const auto t = theme::Tokens::get(popup.ctx());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const auto& e = entries[i];
    if (e.label.empty()) {
      popup.painter().line({popup.rect().x0 + 6, y + 4}, {popup.rect().x1 - 6, y + 4}, t.border);
      y += 9;
      continue;
    }
    Ui row = popup.child(static_cast<std::uint64_t>(i + 1),
                         {popup.rect().x0 + 4, y, popup.rect().x1 - 4, y + kMenuRow});
    y += kMenuRow;
    if (!widgets::menu_item(row, row.rect(), i18n::t(e.label), "").clicked) continue;
    close = true;
    if (!e.command.empty()) {
      result = e.command;
    } else if (e.label == "Actual size") {
      // Zooms about the middle of the viewport, so 800 by 600 gives the point 400, 300. Before
      // layout has given the view a size, the point is 0, 0.
      const bool laid_out = view.viewport_width > 0 && view.viewport_height > 0;
      view.zoom_at(1.0f, laid_out ? view.viewport_width / 2 : 0,
                   laid_out ? view.viewport_height / 2 : 0);
    } else {
      // Any entry with neither a command nor the "Actual size" label lands here. Setting the
      // scroll target to the current page keeps that page in sight when the fit changes.
      view.fit = canvas::Fit::Page;
      view.scroll_target = view.page;
    }
  }
  return result;
}

// Seven rows and two separators with 4 of padding at each end: 8 + 182 + 18 = 208. The separator
// height of 9 must match the step in `view_menu`.
float view_menu_height() { return 8 + 7 * kMenuRow + 2 * 9; }

// Rounds to the nearest whole percent, so 0.666 reads 67%, where plain truncation would give 66%.
std::string zoom_text(float zoom) {
  return std::to_string(static_cast<long>(std::lround(zoom * 100))) + "%";
}

// Draws nothing unless a document tab is active and the session still has its document.
void right_rail(Ui& ui, FoliumApp& app) {
  const auto index = app.active_document();
  if (!index) return;
  const auto* doc = app.session.get(app.doc_views[*index].doc);
  if (!doc) return;
  auto& ctx = ui.ctx();
  const auto t = theme::Tokens::get(ctx);
  const Rect area = ui.rect();
  ui.painter().rect_filled(area, t.surface);
  ui.painter().line({area.x0 + 0.5f, area.y0}, {area.x0 + 0.5f, area.y1}, t.border, 1);
  const RailDots dots = rail_dots(*doc);
  const bool checker = hooks().checker_shown(app, doc->id);

  float y = area.y0 + 8;
  const float x = area.x0 + (area.width() - kToggle) / 2;
  // Two levels of optional tell apart three cases: outer empty means no click, inner empty means
  // the selected toggle was clicked again, and a value names the panel to choose.
  std::optional<std::optional<RightPanel>> choice;
  for (const auto& toggle : kToggles) {
    // Skipping before `y` advances leaves no gap where the toggle would be.
    if (toggle.tab == RightPanel::Accessibility && !checker) continue;
    // Outside Read mode a docked panel counts as selected only while the inspector is on screen.
    // If it is hidden, the toggle looks unselected, may show its dot, and a click chooses the
    // panel again instead of clearing it.
    const bool selected = app.docking_right && *app.docking_right == toggle.tab &&
                          (app.mode == Mode::Read || hooks().inspector_on_screen(app));
    Response r = icons::button(ui, {x, y}, toggle.icon, kToggle, selected, i18n::t(toggle.label));
    if (dot_shown(toggle.tab, dots, selected)) {
      ui.painter().draw_list()->AddCircleFilled({r.rect.x1 - 8, r.rect.y0 + 8}, 3,
                                                loom_ui::gui::to_straight(t.accent));
    }
    if (r.clicked) choice = selected ? std::nullopt : std::optional(toggle.tab);
    y += kToggle + 4;
  }

  // From the bottom upwards: the zoom label, then Page display; the pending command runs
  // once the rail is drawn.
  auto& view = app.doc_views[*index];
  std::optional<std::string_view> pending;
  // `by` is the top of the next item up. With a rail bottom of 600 the label's 16-high box starts
  // at 576 and the 28-high button at 546.
  float by = area.y1 - 8;
  const std::string zoom = zoom_text(view.zoom);
  const theme::FontId label_font = theme::medium(11);
  const Vec2 zs = theme::text_size(ctx, label_font, zoom);
  by -= 16;
  theme::paint_text(ui, {area.x0 + (area.width() - zs.x) / 2, by + (16 - zs.y) / 2}, label_font,
                    t.text_muted, zoom);
  by -= 2 + 28;
  // Every layout other than `Single` gets the two-page icon and tip.
  const bool two = view.layout != canvas::PageLayout::Single;
  const std::string tip =
      i18n::fmt(i18n::t("Page display: {layout}"),
                {{"layout", two ? i18n::t("Two-page view") : i18n::t("Single page")}});
  Response display = icons::button(ui, {area.x0 + (area.width() - 28) / 2, by},
                                   two ? "columns-2" : "file-text", 28, false, tip);
  auto& menu = ctx.memory<ViewMenuOpen>(derive_id(ui.id(), "view-menu"));
  if (display.clicked) {
    menu.open = !menu.open;
    menu.anchor = display.rect;
    menu.opened_frame = ctx.frame_number();
  }
  if (menu.open) {
    const float h = view_menu_height();
    // The menu sits left of the button with their bottoms aligned: a button bottom of 574 puts the
    // top at 574 - 208 = 366. The top is held at 0, so near the window's top the menu extends
    // below the button instead.
    const Rect frame{menu.anchor.x0 - kMenuWidth - 6, std::max(0.0f, menu.anchor.y1 - h),
                     menu.anchor.x0 - 6, std::max(0.0f, menu.anchor.y1 - h) + h};
    Ui layer = ctx.layer_ui("rail-view-menu", frame);
    ctx.raise_layer(layer.id());
    layer.painter().rect_filled(frame, t.raised, 8);
    layer.painter().rect_stroke(frame, t.border, 1, 8);
    bool close = false;
    if (auto id = view_menu(layer, view, close)) pending = id;
    if (close) menu.open = false;
    // A press of any mouse button outside both rectangles closes the menu. The button's own
    // rectangle is left out because its click already toggles `open`; closing on the press as well
    // could make that click open the menu again.
    if (ctx.frame_number() != menu.opened_frame) {
      for (auto [b, down] : ctx.frame_input().button_changes)
        if (down && !frame.contains(ctx.mouse()) && !menu.anchor.contains(ctx.mouse()))
          menu.open = false;
    }
  }
  // Both actions wait until `doc` and `view` are no longer used, since a command may change the
  // tab list they were taken from. The panel choice is applied before the command.
  if (choice) app.choose_right_panel(*choice);
  if (pending) app.execute(*pending);
}

}  // namespace folium_ui::chrome
