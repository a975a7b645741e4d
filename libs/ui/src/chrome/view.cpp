// The View menu and its submenus, the page display section, and the rail's view menu,
// panel toggles and document controls.

#include "folium/ui/look/line_edit.hpp"
#include "folium/ui/look/widgets_wrapped.hpp"
#include "folium/ui/chrome/view.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "folium/cos/utf8.hpp"
#include "folium/ui/command_table.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/chrome/chrome.hpp"
#include "folium/ui/i18n/command_labels.hpp"
#include "folium/ui/chrome/family.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/fonts.hpp"
#include "folium/ui/look/icons.hpp"
#include "folium/ui/look/presses.hpp"
#include "folium/ui/look/widgets.hpp"
#include "look/gui_names.hpp"

namespace folium_ui::chrome {

using folium_ui::commands::Shortcut;

namespace {

// Menus are built from small row helpers that take the next rectangle of a MenuArea, draw into it
// and return the click; the rail's controls are stacked upwards from the bottom of their area
// instead. A click either changes the DocView directly, as zoom, fit and rotation do, or yields a
// command id for the host to run. page_display_menu and rail_view_menu hand that id back, and
// rail_document_controls passes it on through `pending`, so the caller decides when it runs. Page
// numbers are zero-based throughout, except in the page box, which shows and reads them from one.
// Whether a submenu or the rail's menu is open is kept in the context's memory between frames.
constexpr float kSubmenuWidth = 240;
// These shortcuts only supply the text shown in menu rows and tooltips. The key presses are not
// handled through them, so a change here alters what is shown and not what a key does.
constexpr Shortcut kCtrl1{"1", true, false, false};
constexpr Shortcut kCtrl0{"0", true, false, false};
constexpr Shortcut kCtrl2{"2", true, false, false};
constexpr Shortcut kZoomIn{"+", true, false, false};
constexpr Shortcut kZoomOut{"\xE2\x88\x92", true, false, false};  // U+2212 MINUS SIGN
// The keypad's keys: Ctrl+Shift with the main + and - keys zooms (a US keyboard types
// Ctrl++ with Shift).
constexpr Shortcut kRotateCw{"Num +", true, true, false};
constexpr Shortcut kRotateCcw{"Num \xE2\x88\x92", true, true, false};
constexpr Shortcut kBack{"[", true, false, false};
constexpr Shortcut kForward{"]", true, false, false};

std::string key_text(loom_ui::gui::Context& ctx, const Shortcut& s) {
  return commands::shortcut_label(ctx, s);
}

// A menu row: the label, the shortcut weak at the right; disabled rows take no clicks.
// The registry shows it as a MenuItem whose value is the shortcut text.
Response row(commands::MenuArea& area, const char* salt, std::string_view label,
             const std::string& shortcut, bool enabled = true) {
  Ui& ui = area.ui();
  const Rect r = area.next_row();
  Ui item = ui.child(salt, r);
  // Has to come before interact(), which decides whether the row takes the click.
  item.set_enabled(enabled);
  auto& ctx = ui.ctx();
  const Response resp =
      item.interact("row", r, Role::MenuItem, std::string(label), {}, {}, shortcut);
  const theme::Style& style = theme::style(ctx);
  const theme::FontId font = style.text_styles.at(theme::TextStyle::Button);
  const auto tokens = theme::Tokens::get(ctx);
  if (resp.hovered && enabled) item.painter().rect_filled(r, tokens.hover, 4);
  const theme::Color text = enabled ? tokens.text : tokens.text_faint;
  const float pad = style.button_padding.x;
  const float mid = (r.y0 + r.y1) / 2;
  widgets::row_text(item, r.x0 + pad, mid, label, font, text, r.width() - 2 * pad);
  if (!shortcut.empty()) {
    // The shortcut is set flush right by its own width: in a row ending at 240 with padding 8, a
    // text 40 wide starts at 192.
    const float w = theme::text_size(ctx, font, shortcut).x;
    widgets::row_text(item, r.x1 - pad - w, mid, shortcut, font,
                      enabled ? tokens.text_muted : tokens.text_faint, w);
  }
  return resp;
}

// Registered as a label that takes no input. The text is also the child's salt, so headings within
// one menu should differ.
void heading(commands::MenuArea& area, std::string_view label, theme::Color muted) {
  Ui& ui = area.ui();
  const Rect r = area.next_heading();
  Ui item = ui.child(std::string(label).c_str(), r);
  (void)item.interact("heading", r, Role::Label, std::string(label),
                      loom_ui::gui::Sense{false, false, false});
  const theme::Style& style = theme::style(ui.ctx());
  widgets::row_text(item, r.x0 + style.button_padding.x, (r.y0 + r.y1) / 2, label,
                    style.text_styles.at(theme::TextStyle::Small), muted,
                    r.width() - 2 * style.button_padding.x);
}

void separator(commands::MenuArea& area) {
  const Rect r = area.next_gap();
  // The half puts the thin line on the middle of a whole unit instead of across the border of two:
  // a gap from 100 to 107 has its middle at 103.5, which rounds to 104 and gives 104.5.
  const float mid = std::round((r.y0 + r.y1) / 2) + 0.5f;
  area.ui().painter().line({r.x0 + 4, mid}, {r.x1 - 4, mid},
                           theme::Tokens::get(area.ui().ctx()).border);
}

// The widget shows the state it was given, and callers act on the returned click rather than on
// the widget.
Response toggle_row(commands::MenuArea& area, const char* salt, bool enabled,
                    widgets::Toggleable widget) {
  Ui& ui = area.ui();
  const Rect r = area.next_row();
  Ui item = ui.child(salt, r);
  const float pad = theme::style(ui.ctx()).button_padding.x;
  // Centred on a compact row, which is lower than the toggle.
  const float y = area.compact() ? r.y0 - (commands::MenuArea::kRowHeight - r.height()) / 2 : r.y0;
  return widgets::toggle(item, {r.x0 + pad, y}, enabled, std::move(widget), std::uint8_t{3});
}

// A submenu entry: the label with an arrow; the body opens beside the row while the
// pointer rests on it (or after a click) and closes with the menu.
template <class Body>
void submenu(commands::MenuArea& area, const char* salt, std::string_view label, float height,
             Body body) {
  Ui& ui = area.ui();
  auto& ctx = ui.ctx();
  const Rect r = area.next_row();
  Ui item = ui.child(salt, r);
  const Response resp = widgets::menu_item(item, r, label, {});
  // The marker is painted: the interface fonts have no right-pointing triangle.
  {
    const float right = r.x1 - theme::style(ctx).button_padding.x;
    const float mid = (r.y0 + r.y1) / 2;
    item.painter().with_clip(ctx.content_rect()).triangle_filled(
        {right - 6, mid - 4}, {right, mid}, {right - 6, mid + 4}, theme::Tokens::get(ctx).text_muted);
  }
  // Kept under the row's id, so the submenu stays open from frame to frame until nested_open or a
  // choice inside it says otherwise.
  bool& open = ctx.memory<bool>(resp.id);
  open = commands::nested_open(ctx, resp, area.inside_menu());
  auto& nested = commands::submenu_entries(ctx);
  // An index and not a reference, because a submenu drawn inside `body` appends to the same list
  // and could move its elements.
  const std::size_t nested_at = nested.size();
  // A closed submenu is recorded as well, with an empty range of rows.
  nested.push_back({resp.id, open, 0, 0});
  if (!open) return;
  // Beside the row, flipped to its left when the window ends first, and lifted so that it
  // ends above the window's bottom.
  const Rect content = ctx.content_rect();
  // The 8 is the margin of 4 above and below the rows, the same 4 by which `inner` is inset.
  const float box_height = height + 8;
  float x0 = r.x1;
  // With the window ending at 1000 and a row from 700 to 900, 900 + 240 does not fit, so the box
  // starts at 700 - 240 = 460. It never starts left of the content.
  if (x0 + kSubmenuWidth > content.x1) x0 = std::max(content.x0, r.x0 - kSubmenuWidth);
  // A box 148 high beside a row at 500, in content ending at 600, moves up to 452. When it is
  // taller than the content, the top edge wins.
  const float y0 = std::max(content.y0, std::min(r.y0, content.y1 - box_height));
  const Rect box{x0, y0, x0 + kSubmenuWidth, y0 + box_height};
  Ui layer = widgets::popup_layer(ctx, theme::Tokens::get(ctx), salt, box);
  Ui inner = layer.child("body", {box.x0 + 4, box.y0 + 4, box.x1 - 4, box.y1 - 4});
  commands::MenuArea sub(inner);
  // The registry's size before and after `body` brackets the entries the submenu adds, with
  // `rows_to` one past the last.
  nested[nested_at].rows_from = ctx.registry().building().size();
  body(sub);
  nested[nested_at].rows_to = ctx.registry().building().size();
  // A choice in the submenu closes the parent too, so the whole chain of menus goes away together.
  if (sub.closed()) {
    open = false;
    area.close();
  }
}

// An empty document is handled first because `page_count - 1` would wrap round to a huge number.
// With 10 pages, a target of 10 becomes 9.
std::uint64_t clamp_page(const canvas::DocView& view, std::uint64_t target) {
  return view.page_count == 0 ? 0 : std::min(target, view.page_count - 1);
}

}  // namespace

// Leaves the view as it is: a click yields the id of a command, and the caller has to run it.
std::optional<std::string_view> page_display_menu(commands::MenuArea& area,
                                                  const canvas::DocView& view) {
  const auto tokens = theme::Tokens::get(area.ui().ctx());
  const bool two = view.layout == canvas::PageLayout::TwoUp;
  std::optional<std::string_view> chosen;
  heading(area, i18n::t("Page display"), tokens.text_muted);
  if (toggle_row(area, "single", true,
                 widgets::RadioButton{!two, std::string(i18n::t("Single page"))})
          .clicked)
    chosen = "view.layout.single";
  if (toggle_row(area, "two-up", true,
                 widgets::RadioButton{two, std::string(i18n::t("Two-page view"))})
          .clicked)
    chosen = "view.layout.two_up";
  separator(area);
  // The check box gets a copy to work on, since the view is const here; the setting itself changes
  // through the command.
  bool continuous = view.continuous;
  if (toggle_row(area, "continuous", true,
                 widgets::CheckBox{&continuous, std::string(i18n::t("Continuous scrolling"))})
          .clicked)
    chosen = "view.continuous";
  bool cover = view.first_page_alone;
  // The cover page matters only with two pages side by side, so the row is disabled in single-page
  // layout and its click is checked against `two` as well.
  if (toggle_row(
          area, "cover", two,
          widgets::CheckBox{&cover, std::string(i18n::t("Show cover page in two-page view"))})
          .clicked &&
      two)
    chosen = "view.layout.cover";
  if (chosen) area.close();
  return chosen;
}

void Chrome::display_theme_menu(commands::MenuArea& area) {
  struct Entry {
    const char* salt;
    std::string_view label;
    std::string_view command;
    Theme value;
  };
  // Labels stay in English in this table and are translated as each row is drawn.
  constexpr std::array<Entry, 3> entries{{
      {"system", i18n::en("Use system setting"), "view.theme.system", Theme::System},
      {"light", i18n::en("Light gray"), "view.theme.light", Theme::Light},
      {"dark", i18n::en("Dark gray"), "view.theme.dark", Theme::Dark},
  }};
  // Runs after the loop, so the three choices are drawn from the same preference.
  std::optional<std::string_view> run;
  for (const auto& e : entries)
    if (toggle_row(area, e.salt, true,
                   widgets::RadioButton{preferences().theme == e.value, std::string(i18n::t(e.label))})
            .clicked)
      run = e.command;
  separator(area);
  if (row(area, "appearance", i18n::t("Appearance settings\xE2\x80\xA6"), {}).clicked) {
    dialogs_.show(Dialog{"Preferences"});
    area.close();
  }
  if (run) {
    (void)host_.execute(*run);
    area.close();
  }
}

void Chrome::side_panels_menu(commands::MenuArea& area) {
  constexpr std::array<std::pair<RightPanel::Value, std::string_view>, 11> panels{{
      {RightPanel::Comments, i18n::en("Comments")},
      {RightPanel::Bookmarks, i18n::en("Bookmarks")},
      {RightPanel::Pages, i18n::en("Pages")},
      {RightPanel::Fields, i18n::en("Fields")},
      {RightPanel::Layers, i18n::en("Layers")},
      {RightPanel::Attachments, i18n::en("Attachments")},
      {RightPanel::Signatures, i18n::en("Signatures")},
      {RightPanel::Accessibility, i18n::en("Accessibility Checker")},
      {RightPanel::Tags, i18n::en("Tags")},
      {RightPanel::Search, i18n::en("Search")},
      {RightPanel::Compare, i18n::en("Compare")},
  }};
  std::optional<RightPanel> chosen;
  const std::optional<RightPanel> right = host_.right_panel();
  for (const auto& [panel, label] : panels) {
    const bool selected = right && *right == panel;
    // The English label is the salt, so a row keeps its identity when the interface language
    // changes.
    if (toggle_row(area, std::string(label).c_str(), true,
                   widgets::RadioButton{selected, std::string(i18n::t(label))})
            .clicked)
      chosen = RightPanel(panel);
  }
  // Clicking the panel that is already shown asks for it again; the toggles on the rail ask for no
  // panel in that case.
  if (chosen) host_.choose_right_panel(*chosen);
}

void Chrome::view_menu(theme::Color muted, commands::MenuArea& area) {
  auto& ctx = area.ui().ctx();
  const auto doc = active_doc();
  // Without a document in front, the sections that work on a view are left out, and the registry's
  // entries and the two submenus remain.
  if (canvas::DocView* shown = doc ? documents_.view(*doc) : nullptr) {
    canvas::DocView& view = *shown;
    heading(area, i18n::t("Zoom"), muted);
    if (row(area, "actual", i18n::t("Actual size"), key_text(ctx, kCtrl1)).clicked)
      view.set_zoom(1.0f);
    if (row(area, "page-level", i18n::t("Zoom to page level"), key_text(ctx, kCtrl0)).clicked)
      view.fit = canvas::Fit::Page;
    if (row(area, "fit-width", i18n::t("Fit to width"), key_text(ctx, kCtrl2)).clicked)
      view.fit = canvas::Fit::Width;
    if (row(area, "fit-height", i18n::t("Fit to height"), {}).clicked) {
      view.fit = canvas::Fit::Height;
      // Changing the fit alters the page's size on screen, so the current page is made the scroll
      // target to keep it in view. The rotations below do the same.
      view.scrolling.scroll_target = view.page;
    }
    // This key text comes from the command table, so it follows the table. With no such command or
    // no shortcut the text is empty, and row() then draws none.
    const auto* fit_visible = folium_ui::commands::command("view.fit_visible");
    const std::string visible_key = fit_visible && fit_visible->shortcut
                                        ? key_text(ctx, *fit_visible->shortcut)
                                        : std::string{};
    if (row(area, "fit-visible", i18n::t("Fit visible"), visible_key).clicked) {
      // The menu closes before the command runs, and the return skips the remaining rows for this
      // frame, so none of them reads the view after the command.
      area.close();
      (void)host_.execute("view.fit_visible");
      return;
    }
    if (row(area, "zoom-in", i18n::t("Zoom in"), key_text(ctx, kZoomIn)).clicked)
      view.zoom_step(true);
    if (row(area, "zoom-out", i18n::t("Zoom out"), key_text(ctx, kZoomOut)).clicked)
      view.zoom_step(false);
    if (row(area, "rotate-cw", i18n::t("Rotate view clockwise"), key_text(ctx, kRotateCw))
            .clicked) {
      view.view_rotation = rotated(view.view_rotation, true);
      view.scrolling.scroll_target = view.page;
    }
    if (row(area, "rotate-ccw", i18n::t("Rotate view counterclockwise"), key_text(ctx, kRotateCcw))
            .clicked) {
      view.view_rotation = rotated(view.view_rotation, false);
      view.scrolling.scroll_target = view.page;
    }
    separator(area);
    heading(area, i18n::t("Page navigation"), muted);
    // With no earlier view in the history the row is disabled, and the next-view row follows the
    // forward list in the same way.
    if (row(area, "previous-view", i18n::t("Previous view"), key_text(ctx, kBack),
            !view.history.back.empty())
            .clicked)
      (void)view.view_history(false);
    if (row(area, "next-view", i18n::t("Next view"), key_text(ctx, kForward), !view.history.forward.empty())
            .clicked)
      (void)view.view_history(true);
    separator(area);
    if (auto id = page_display_menu(area, view)) (void)host_.execute(*id);
    separator(area);
  }
  registry_menu(area, "View");
  const float row_h = commands::MenuArea::kRowHeight;
  // The height is counted by hand for three themes, a separator and the settings row, so it needs
  // raising when an entry is added.
  submenu(area, "display-theme", i18n::t("Display theme"), 5 * row_h,
          [&](commands::MenuArea& sub) { display_theme_menu(sub); });
  // One row for each of the 11 entries in side_panels_menu; the two numbers must agree.
  submenu(area, "side-panels", i18n::t("Side panels"), 11 * row_h,
          [&](commands::MenuArea& sub) { side_panels_menu(sub); });
}

std::optional<std::string_view> rail_view_menu(commands::MenuArea& area, canvas::DocView& view) {
  std::optional<std::string_view> result;
  // Kept apart from `result` because the zoom rows act on the view at once and return no command,
  // yet must close the menu too.
  bool chosen = false;
  // Translates the label itself, so callers pass the English text.
  const auto command = [&](const char* salt, std::string_view label, std::string_view id) {
    if (row(area, salt, i18n::t(label), {}).clicked) {
      result = id;
      chosen = true;
    }
  };
  command("fit-width-scrolling", i18n::en("Fit to width scrolling"), "view.fit_width_scrolling");
  command("fit-one-page", i18n::en("Fit one full page"), "view.fit_one_page");
  separator(area);
  if (row(area, "actual", i18n::t("Actual size"), {}).clicked) {
    view.set_zoom(1.0f);
    chosen = true;
  }
  if (row(area, "page-level", i18n::t("Zoom to page level"), {}).clicked) {
    view.fit = canvas::Fit::Page;
    view.scrolling.scroll_target = view.page;
    chosen = true;
  }
  command("fit-visible", "Fit visible", "view.fit_visible");
  separator(area);
  if (auto id = page_display_menu(area, view)) {
    result = id;
    chosen = true;
  }
  separator(area);
  command("read-mode", i18n::en("Read mode"), "view.read_mode");
  command("full-screen", i18n::en("Full screen mode"), "view.full_screen");
  if (chosen) area.close();
  return result;
}

// The result may lie past the last page, so callers pass it through clamp_page.
std::uint64_t next_page_target(const canvas::DocView& view) {
  const std::uint64_t c = view.page;
  if (view.layout != canvas::PageLayout::TwoUp) return c + 1;
  // Without a cover, pairs start on even indexes. Clearing the lowest bit finds the start of the
  // current pair: from page 5 that is 4, and the next pair starts at 6.
  if (!view.first_page_alone) return (c & ~std::uint64_t{1}) + 2;
  if (c == 0) return 1;
  // With the cover alone on page 0, pairs start on odd indexes: 1 and 2, 3 and 4. From page 4 the
  // pair starts at 3, so the result is 5.
  const std::uint64_t s = (c % 2 == 1) ? c : c - 1;
  return s + 2;
}

std::uint64_t previous_page_target(const canvas::DocView& view) {
  const std::uint64_t c = view.page;
  if (view.layout != canvas::PageLayout::TwoUp) return c == 0 ? 0 : c - 1;
  // `s` becomes the start of the current pair, by the same pairing as in next_page_target. With a
  // cover, page 4 gives 3 and then 1, while page 2 gives 1 and so goes back to the cover at 0.
  std::uint64_t s = 0;
  if (!view.first_page_alone)
    s = c & ~std::uint64_t{1};
  else if (c != 0)
    s = (c % 2 == 1) ? c : c - 1;
  // Checked before subtracting, as the unsigned value would wrap below zero.
  return s >= 2 ? s - 2 : 0;
}

std::uint16_t rotated(std::uint16_t rotation, bool clockwise) {
  // A turn to the left is added as 270, which keeps the sum from going negative: 0 becomes 270,
  // and 270 turned clockwise is 360, which wraps to 0.
  return static_cast<std::uint16_t>((rotation % 360 + (clockwise ? 90 : 270)) % 360);
}

// Repeats the two steps by which rail_document_controls names the box, the field's id and then
// "page-box". right_rail compares it with the focused id to scroll the box into view, so both
// strings must match those used there.
loom_ui::gui::Id page_box_id() {
  return loom_ui::gui::derive_id(loom_ui::gui::derive_id(0, "rail-page-box"), "page-box");
}

std::optional<std::uint64_t> typed_page(std::string_view text,
                                        const std::vector<std::string>& labels,
                                        std::uint64_t page_count) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  if (text.empty()) return std::nullopt;
  // Labels are tried before numbers, and the first exact match wins. If the first page is labelled
  // "5", typing 5 goes to that page and not to the fifth one.
  for (std::size_t i = 0; i < labels.size() && i < page_count; ++i)
    if (labels[i] == text) return i;
  std::uint64_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    // Stops a long number before it can grow without limit. With 10 pages, "999" reaches 99 after
    // two digits and is turned down at the third.
    if (n > page_count) return std::nullopt;
    n = n * 10 + static_cast<std::uint64_t>(c - '0');
  }
  // Zero is refused because typed numbers start at one; the last page's number is still accepted.
  if (n == 0 || n > page_count) return std::nullopt;
  return n - 1;
}

namespace {

// The stack's measures: a gap of 2 after each control, the zoom readout's box and the
// further advance after it, the icon buttons' sizes.
constexpr float kControlGap = 2;
constexpr float kReadoutHeight = 16;
constexpr float kReadoutAdvance = 6;
constexpr float kBigIcon = 32;
constexpr float kStepIcon = 30;

// Shared by the height calculation and the drawing, so the count is measured as it is painted.
theme::FontId count_font() { return theme::medium(11); }

}  // namespace

// Must add up to what rail_document_controls stacks, since right_rail uses it to decide whether
// the rail scrolls. Five large icons take 170, the readout 24 and the two page steps 64; the count
// with its gap and the page box come on top. A control added there has to be added here.
float rail_controls_height(loom_ui::gui::Context& ctx, std::uint64_t page_count) {
  const float count = theme::text_size(ctx, count_font(), std::to_string(page_count)).y;
  return 5 * (kBigIcon + kControlGap) + (kReadoutHeight + kReadoutAdvance + kControlGap) +
         2 * (kStepIcon + kControlGap) + (count + kControlGap) + kRailPageBoxHeight;
}

void rail_document_controls(Ui& ui, canvas::DocView& view, const RailInputs& in,
                            std::optional<std::string_view>& pending) {
  auto& ctx = ui.ctx();
  const Rect area = ui.rect();
  // `y` is the top of the stack so far. Each control moves it up by its height and a gap, so the
  // order of the calls below runs from the bottom of the rail upwards.
  float y = area.y1;
  const auto centred = [&](float w) { return area.x0 + (area.width() - w) / 2; };
  // When the rail is too short and scrolls, a control the clip would cut is left out
  // for this frame rather than drawn in part.
  const Rect clip = ui.clip();
  const auto whole = [&](float top, float bottom) {
    // The slack of 0.01 keeps a control that just fits from vanishing through float rounding.
    return top >= clip.y0 - 0.01f && bottom <= clip.y1 + 0.01f;
  };
  const auto icon = [&](const char* name, float size, const std::string& tip) {
    // `y` moves even when the icon is left out, so the controls above it keep their places. The
    // caller then gets a default Response.
    y -= size;
    Response r;
    if (whole(y, y + size)) r = icons::button(ui, {centred(size), y}, name, size, false, tip);
    y -= kControlGap;
    return r;
  };
  const auto with_key = [&](std::string_view templ, const Shortcut& s) {
    return i18n::fmt(i18n::t(templ), {{"key", key_text(ctx, s)}});
  };
  if (icon("zoom-out", kBigIcon, with_key(i18n::en("Zoom out ({key})"), kZoomOut)).clicked)
    view.zoom_step(false);
  if (icon("zoom-in", kBigIcon, with_key(i18n::en("Zoom in ({key})"), kZoomIn)).clicked)
    view.zoom_step(true);
  const bool two = view.layout == canvas::PageLayout::TwoUp;
  const std::string display_tip =
      i18n::fmt(i18n::t("Page display: {layout}"),
                {{"layout", two ? i18n::t("Two-page view") : i18n::t("Single page")}});
  // Worked out before icon() moves `y`, and it must be the same top that icon() will use.
  const float display_top = y - kBigIcon;
  const bool display_shown = whole(display_top, display_top + kBigIcon);
  const Response display = icon(two ? "columns-2" : "file-text", kBigIcon, display_tip);
  struct MenuOpen {
    bool open = false;
    // The frame in which the button was last clicked, used below to leave the opening click out of
    // the outside test.
    std::uint64_t opened = 0;
  };
  auto& menu = ctx.memory<MenuOpen>(loom_ui::gui::derive_id(ui.id(), "rail-view-menu"));
  if (display.clicked) {
    menu.open = !menu.open;
    menu.opened = ctx.frame_number();
  }
  // A menu whose button has scrolled out of the rail has nothing to hang from.
  if (!display_shown) menu.open = false;
  if (menu.open) {
    // Sized by hand to hold the eleven rows, one heading and four separators of rail_view_menu.
    const float h = 8 + 14 * commands::MenuArea::kRowHeight;
    // The menu's bottom lines up with the button's, moved as needed to stay in the window: a menu
    // 400 high over a button ending at 380 would start at -20 and is set to 0. The inner max keeps
    // the upper bound from falling below the lower one, which std::clamp requires.
    const float top =
        std::clamp(display.rect.y1 - h, 0.0f, std::max(0.0f, ctx.content_rect().y1 - h));
    // Left of the rail, where it fits.
    const Rect box{display.rect.x0 - kRailMenuWidth - 10, top, display.rect.x0 - 10, top + h};
    Ui layer = widgets::popup_layer(ctx, theme::Tokens::get(ctx), "rail-view-menu", box);
    Ui inner = layer.child("body", {box.x0 + 4, box.y0 + 4, box.x1 - 4, box.y1 - 4});
    commands::MenuArea body(inner);
    // Only passed on here; right_rail runs the command after the rail is drawn.
    if (auto id = rail_view_menu(body, view)) pending = id;
    if (body.closed()) menu.open = false;
    // A press on the button does not count as outside. Otherwise the press would close the menu
    // and the click that follows would open it again.
    if (ctx.frame_number() != menu.opened &&
        widgets::pressed_outside(
            ctx, [&](Vec2 at) { return box.contains(at) || display.rect.contains(at); }))
      menu.open = false;
  }
  if (icon("rotate-cw", kBigIcon, with_key(i18n::en("Rotate view clockwise ({key})"), kRotateCw))
          .clicked) {
    view.view_rotation = rotated(view.view_rotation, true);
    view.scrolling.scroll_target = view.page;
  }
  // `fit` can be empty, when no fit mode is set; the button then chooses fit to width, as it does
  // from every mode but width itself.
  const bool width_fit = view.fit && *view.fit == canvas::Fit::Width;
  if (icon(width_fit ? "maximize" : "maximize-2", kBigIcon,
           std::string(i18n::t("Toggle fit page / fit width")))
          .clicked) {
    view.fit = width_fit ? canvas::Fit::Page : canvas::Fit::Width;
    view.scrolling.scroll_target = view.page;
  }
  // The zoom readout.
  {
    const std::string text = zoom_text(view.zoom);
    const theme::FontId font = theme::medium(11);
    // The extra advance ends up above the readout, between it and the page steps.
    y -= kReadoutHeight + kReadoutAdvance;
    const Vec2 s = theme::text_size(ctx, font, text);
    // A fixed width of 40 keeps the box in place while the number of digits changes.
    const Rect box{centred(40), y + kReadoutAdvance, centred(40) + 40,
                   y + kReadoutAdvance + kReadoutHeight};
    if (whole(box.y0, box.y1)) {
      theme::paint_text(ui, {box.x0 + (40 - s.x) / 2, box.y0 + (kReadoutHeight - s.y) / 2}, font,
                        in.secondary, text);
      (void)ui.interact("zoom-readout", box, Role::Label, text,
                        loom_ui::gui::Sense{false, false, false});
    }
    y -= kControlGap;
  }
  // Clamping makes the step stop at the end: with 10 pages in pairs and no cover, page 8 gives 10,
  // which becomes 9.
  if (icon("chevron-down", kStepIcon, std::string(i18n::t("Next page"))).clicked)
    view.go_to_page(clamp_page(view, next_page_target(view)));
  if (icon("chevron-up", kStepIcon, std::string(i18n::t("Previous page"))).clicked)
    view.go_to_page(clamp_page(view, previous_page_target(view)));
  // The page count.
  {
    const std::string text = std::to_string(in.page_count);
    const theme::FontId font = count_font();
    const Vec2 s = theme::text_size(ctx, font, text);
    y -= s.y;
    if (whole(y, y + s.y)) theme::paint_text(ui, {centred(s.x), y}, font, in.secondary, text);
    y -= kControlGap;
  }
  // The page box: a one-line field with a fixed identity.
  if (whole(y - kRailPageBoxHeight, y)) {
    const theme::FontId font = theme::medium(12);
    const float h = kRailPageBoxHeight;
    y -= h;
    const Rect box{centred(34), y, centred(34) + 34, y + h};
    // Built with an id of its own instead of as a child of the rail, so that page_box_id can name
    // the field without knowing the rail's id.
    Ui field(ctx, loom_ui::gui::derive_id(0, "rail-page-box"), box, ui.clip(), ui.layer());
    loom_ui::gui::WidgetFlags flags;
    flags.focusable = true;
    const Response r = field.interact(
        "page-box", box, Role::TextField,
        std::string(
            i18n::t("Current page — type a page number or label (such as iv) and press Enter")),
        {true, false, true}, flags, view.page_box_text);
    widgets::hover_text(
        field, r,
        i18n::t("Current page — type a page number or label (such as iv) and press Enter"));
    // A value set on the field as a whole replaces the text. Without focus it is committed below
    // as if Enter had been pressed.
    if (r.value_set) view.page_box_text = *r.value_set;
    bool commit = false;
    widgets::LineCaret& caret = widgets::line_caret(ctx, r.id, view.page_box_text);
    if (!r.has_focus) widgets::release_line(caret);
    if (r.has_focus) {
      (void)widgets::edit_line(ctx, view.page_box_text, caret, in.clipboard, 64);
      // Consuming the key keeps the same Enter from being taken again by a later consume_key in
      // this frame.
      if (ctx.consume_key(loom_ui::gui::Key::Enter) || ctx.consume_key(loom_ui::gui::Key::KeypadEnter)) {
        commit = true;
        ctx.surrender_focus();
      }
    } else if (r.value_set) {
      commit = true;
    }
    if (commit) {
      // A label is accepted too, but the box then shows the page's number: "iv" on the fourth page
      // goes to index 3 and leaves "4".
      if (auto target = typed_page(view.page_box_text, in.labels, in.page_count)) {
        view.go_to_page(*target);
        view.scrolling.scroll_target = *target;
        view.page_box_text = std::to_string(*target + 1);
      } else {
        // Text that names no page is dropped in favour of the current page's number, and the view
        // does not move.
        view.page_box_text = std::to_string(view.page + 1);
      }
    }
    ui.painter().rect_filled(box, in.field, 4);
    ui.painter().rect_stroke(box, in.border, 1, 4);
    // Centred while it fits, the text keeps its caret and selection.
    const float s = std::min(widgets::text_width(ctx, view.page_box_text, font), 30.0f);
    // The text counts as at most 30 wide in the box of 34: one of 10 starts 12 from the left edge,
    // and a longer one starts at 2 and is limited to 30.
    widgets::paint_line(ui, box.x0 + (34 - s) / 2, box.y0 + h / 2, view.page_box_text,
                        widgets::line_caret(ctx, r.id, view.page_box_text), font,
                        theme::Tokens::get(ctx).text, r.has_focus, 30);
  }
}

}  // namespace folium_ui::chrome
