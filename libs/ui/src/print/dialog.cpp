// The Print dialog: the options column (printer, copies, pages, sizing, what prints), the
// preview of the sheet the choices make, and the button row. Every control writes into
// the application's draft; the settings and the sheets are made again every frame.

#include "folium/ui/print/dialog.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "folium/ui/shared/dialog_parts.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/shared/dialog_services.hpp"
#include "folium/ui/look/logo.hpp"
#include "folium/ui/i18n/describe.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/fields.hpp"
#include "folium/ui/look/fonts.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/look/widgets.hpp"
#include "folium/ui/look/widgets_wrapped.hpp"
#include "folium/ui/print/family.hpp"
#include "folium/ui/print/preview.hpp"
#include "look/gui_names.hpp"
#include "folium/ui/look/regional.hpp"

namespace folium_ui::print_ui {

namespace {

namespace fp = folium_print;
using dialogs::DialogOutcome;
using i18n::fmt;
using i18n::t;

// The dialog steps from row to row by this height plus a gap, and label centres its text in it, so
// a control of another height needs its own spacing.
constexpr float kRow = 30;
constexpr float kRowGap = 8;
constexpr float kCellGap = 10;

// Makes an owned string where a combo item, a pair or a check box stores one.
std::string s(std::string_view v) { return std::string(v); }

// A combo box over (value, label) pairs bound to `bound`: the closed text is the current
// value's label; a click on another value's label sets it. True when it changed.
template <class T>
bool combo(Ui& ui, Vec2 at, float width, const char* salt, std::string_view name,
           const std::vector<std::pair<T, std::string>>& pairs, T& bound) {
  std::vector<widgets::ComboItem> items;
  // Stays empty when the bound value matches none of the pairs. A value of 3 against the choices
  // 2, 4, 6, 9 and 16 shows a blank box with nothing marked until one is picked.
  std::string closed;
  for (const auto& [value, label] : pairs) {
    items.push_back({label, value == bound});
    if (value == bound) closed = label;
  }
  bool changed = false;
  Ui cell = ui.child(salt, ui.rect());
  (void)widgets::combo(cell, at, width, name, closed, items, [&](std::size_t i) {
    // Picking the value already set leaves it alone and does not count as a change, so callers
    // that act on the result do no needless work.
    if (i < pairs.size() && !(pairs[i].first == bound)) {
      bound = pairs[i].first;
      changed = true;
    }
    return true;
  });
  return changed;
}

// A label centred on a row; gives its right edge.
float label(Ui& ui, const char* salt, float x, float y, std::string_view text, theme::Color color) {
  auto& ctx = ui.ctx();
  const auto font = dialogs::body_font(ctx);
  // The row is centred by the height of "Ag" and not of the text itself, so labels line up
  // whatever letters they contain.
  const float line = theme::text_size(ctx, font, "Ag").y;
  Ui cell = ui.child(widgets::Salt("print-label", salt).c_str(), ui.rect());
  return widgets::wrapped_text(cell, {x, y + (kRow - line) / 2}, text, font, color, false).rect.x1;
}

// A wrapped note across the column; gives its bottom.
float note(Ui& ui, const char* salt, float x, float y, float width, std::string_view text,
           theme::Color color) {
  Ui cell = ui.child(widgets::Salt("print-note", salt).c_str(), Rect{x, y, x + width, ui.rect().y1});
  return widgets::wrapped_text(cell, {x, y}, text, dialogs::small_font(ui.ctx()), color, false).rect.y1;
}

// The toggle writes through the pointer by itself, so callers may drop the result, which only
// tells whether it was clicked.
bool check(Ui& ui, Vec2 at, bool& value, std::string_view text, bool enabled = true) {
  return widgets::toggle(ui, at, enabled, widgets::CheckBox{&value, s(text)}).clicked;
}

// A check box or radio's width with its label.
float toggle_width(Ui& ui, std::string_view text) {
  // check does not hand back its rectangle, so a caller that puts another control on the same row
  // uses this to find where the first one ends. The 26 covers the box and its gap.
  return 26 + widgets::text_width(ui.ctx(), text, dialogs::body_font(ui.ctx()));
}

// Returns the x for the next button, 12 past this one's right edge, which lets a row be laid out
// by feeding each result into the next call. The changed flag is only ever raised here, so one
// flag can serve a whole group.
template <class T>
float radio(Ui& ui, Vec2 at, T& current, const T& value, std::string_view text, bool& changed) {
  const auto r = widgets::radio_value(ui, {at.x, at.y + 5}, current, value, text);
  changed = changed || r.changed;
  return r.rect.x1 + 12;
}

// ---- The options column ----

struct ColumnInput {
  // The sections write the user's choices through this reference, so a change made high in the
  // column is already seen by the sections below it in the same frame.
  PrintDraft& d;
  const theme::Tokens& tokens;
  const std::vector<fp::PageSize>& sizes;
  PrintFamily& printing;
};

// Lays out the printer, copies, two-sided and paper rows with their controls on one left edge, and
// returns the y for whatever follows.
float printer_grid(Ui& ui, float x, float y, ColumnInput& in) {
  PrintDraft& d = in.d;
  auto& ctx = ui.ctx();
  const auto font = dialogs::body_font(ctx);
  float lw = 0;
  // The controls start after the widest translated label, so they line up in every language: with
  // a widest label of 60 they begin at x + 70.
  for (const char* l : {i18n::en("Printer:"), i18n::en("Copies:"), i18n::en("Two-sided:"), i18n::en("Paper:")})
    lw = std::max(lw, widgets::text_width(ctx, t(l), font));
  const float cx = x + lw + kCellGap;

  // The printer.
  (void)label(ui, "printer", x, y, t("Printer:"), in.tokens.text);
  // Kept so that the code after the list can tell a real change of printer from picking the same
  // one again.
  const std::optional<std::string> before = d.printer;
  {
    std::vector<widgets::ComboItem> items;
    if (d.printers_loading) items.push_back({s(t("Looking for printers\u2026")), false});
    for (const auto& p : d.printers) {
      const std::string shown = printer_label(p.name);
      items.push_back({p.is_default ? fmt(t("{name} (default)"), {{"name", shown}}) : shown,
                       d.printer && *d.printer == p.name});
    }
    // An empty printer stands for saving as PDF throughout the dialog. This entry comes after all
    // the printers, and the index arithmetic in the callback depends on that.
    items.push_back({s(t("Save as PDF")), !d.printer});
    const std::size_t first_printer = d.printers_loading ? 1 : 0;
    // The closed text comes from the stored name and not from the list, so a chosen printer is
    // still shown while the list is loading.
    const std::string closed = d.printer ? printer_label(*d.printer) : s(t("Save as PDF"));
    Ui cell = ui.child("print-printer", ui.rect());
    (void)widgets::combo(cell, {cx, y}, 260, t("Printer:"), closed, items, [&](std::size_t i) {
      if (i < first_printer) return false;  // the "Looking for printers…" line is not a choice
      // While loading, two printers give four lines: 0 is the waiting line, 1 and 2 are the
      // printers, 3 is the PDF entry. Index 3 becomes 2, which is past the printers, and so clears
      // the choice.
      const std::size_t p = i - first_printer;
      if (p < d.printers.size())
        d.printer = d.printers[p].name;
      else
        d.printer.reset();
      return true;
    });
    Ui props = ui.child("print-properties", ui.rect());
    // Saving as PDF has no driver, so the button is greyed out without a printer.
    props.set_enabled(d.printer.has_value());
    const auto r = widgets::pill_button(props, {cx + 268, y}, t("Properties\u2026"), false);
    widgets::hover_text(props, r,
                        t("Opens the printer driver's preferences. They are saved for every print "
                          "from this computer; the copies, two-sided, grayscale and paper chosen "
                          "here still apply."));
    if (r.clicked && d.printer) in.printing.request_driver_options(*d.printer);
  }
  // A different choice is marked as chosen, and the error and the open properties panel are
  // dropped because they belonged to the previous printer. Picking the same printer again keeps
  // both.
  if (d.printer != before) {
    d.printer_chosen = true;
    d.preferences_error.reset();
    d.show_properties = false;
  }
  y += kRow + kRowGap;

  // Copies.
  (void)label(ui, "copies", x, y, t("Copies:"), in.tokens.text);
  {
    // The field edits an int while the draft holds an unsigned count, so a copy clamped to 1 to
    // 999 is edited and written back only after a change.
    int copies = static_cast<int>(std::clamp<std::uint32_t>(d.copies, 1, 999));
    Ui cell = ui.child("print-copies", ui.rect());
    if (widgets::number_field(cell, {cx, y, cx + 70, y + kRow}, t("Copies:"), copies, 1, 999, "").changed)
      d.copies = static_cast<std::uint32_t>(copies);
    float bx = cx + 82;
    (void)check(ui, {bx, y + 5}, d.collate, t("Collate"));
    bx += toggle_width(ui, t("Collate")) + 12;
    (void)check(ui, {bx, y + 5}, d.grayscale, t("Print in grayscale"));
  }
  y += kRow + kRowGap;

  // Two-sided.
  (void)label(ui, "two-sided", x, y, t("Two-sided:"), in.tokens.text);
  (void)combo<loom_print::Duplex>(ui, {cx, y}, 160, "print-two-sided", t("Two-sided:"),
                                  {{loom_print::Duplex::Off, s(t("Off"))},
                                   {loom_print::Duplex::LongEdge, s(t("Flip on long edge"))},
                                   {loom_print::Duplex::ShortEdge, s(t("Flip on short edge"))}},
                                  d.two_sided);
  y += kRow + kRowGap;

  // Paper: the names as they are.
  (void)label(ui, "paper", x, y, t("Paper:"), in.tokens.text);
  {
    std::vector<std::pair<std::size_t, std::string>> papers;
    for (std::size_t i = 0; i < fp::PAPERS.size(); ++i) papers.emplace_back(i, s(fp::PAPERS[i].label));
    // A stored index beyond the table shows the last paper. The draft's own index is replaced only
    // when another paper is picked.
    std::size_t paper = std::min(d.paper, fp::PAPERS.size() - 1);
    if (combo<std::size_t>(ui, {cx, y}, 260, "print-paper", t("Paper:"), papers, paper)) d.paper = paper;
  }
  y += kRow + kRowGap;
  return y;
}

// Draws the page choice, the range field and the subset and order options, and returns the y below
// them. Its height varies, since the row for selected pages comes and goes with the selection.
float pages_section(Ui& ui, float x, float y, float width, ColumnInput& in) {
  PrintDraft& d = in.d;
  const std::uint64_t count = in.sizes.size();
  y = widgets::section_title(ui, {x, y + 6}, i18n::en("Pages to Print"));
  bool changed = false;
  float rx = x;
  rx = radio(ui, {rx, y}, d.page_choice, PageChoice::All, t("All"), changed);
  rx = radio(ui, {rx, y}, d.page_choice, PageChoice::Current, t("Current page"), changed);
  rx = radio(ui, {rx, y}, d.page_choice, PageChoice::Range, t("Pages"), changed);
  {
    Ui cell = ui.child("print-range", ui.rect());
    // The field is greyed out for the other choices, but its text stays in the draft and is there
    // again when the range is chosen. The hint spans the whole document, such as "1-12" for twelve
    // pages.
    cell.set_enabled(d.page_choice == PageChoice::Range);
    const std::string hint = "1-" + std::to_string(count);
    (void)widgets::text_field(cell, {rx, y, rx + 110, y + kRow}, hint, d.range_text, 200);
  }
  y += kRow + 4;
  // This row exists only when pages are selected, and its text carries their number, as in
  // "Selected pages (3)".
  if (!d.selected_pages.empty()) {
    const std::string text = s(t("Selected pages")) + " (" + std::to_string(d.selected_pages.size()) + ")";
    (void)radio(ui, {x, y}, d.page_choice, PageChoice::Selected, text, changed);
    y += kRow + 4;
  }
  float mx = label(ui, "more", x, y, t("More options:"), in.tokens.text) + 8;
  (void)combo<fp::PageSubset>(ui, {mx, y}, 150, "print-subset", t("More options:"),
                              {{fp::PageSubset::All, s(t("All pages in range"))},
                               {fp::PageSubset::Odd, s(t("Odd pages only"))},
                               {fp::PageSubset::Even, s(t("Even pages only"))}},
                              d.subset);
  (void)check(ui, {mx + 162, y + 5}, d.reverse, t("Reverse pages"));
  (void)width;
  return y + kRow + 6;
}

float sizing_section(Ui& ui, float x, float y, float width, ColumnInput& in) {
  PrintDraft& d = in.d;
  y = widgets::section_title(ui, {x, y}, i18n::en("Page Sizing & Handling"));
  {
    float tx = x;
    constexpr std::array<std::pair<LayoutTab, const char*>, 4> kTabs{{
        {LayoutTab::Size, i18n::en("Size")},
        {LayoutTab::Poster, i18n::en("Poster")},
        {LayoutTab::Multiple, i18n::en("Multiple")},
        {LayoutTab::Booklet, i18n::en("Booklet")},
    }};
    for (const auto& [tab, name] : kTabs) {
      const auto r = widgets::mode_tab(ui, {tx, y}, t(name), d.layout_tab == tab, loom_ui::gui::Role::Tab);
      if (r.clicked) {
        d.layout_tab = tab;
        // Another layout makes a different set of sheets, so the preview starts again at the first
        // one.
        d.preview_sheet = 0;
      }
      tx = r.rect.x1 + 4;
    }
  }
  y += kRow + 4;
  bool changed = false;
  // The tab is read after the tab row has handled its clicks, so a newly picked tab shows its
  // controls in the same frame. Each case moves y by its own height, and the orientation row
  // follows from there.
  switch (d.layout_tab) {
    case LayoutTab::Size: {
      float rx = x;
      rx = radio(ui, {rx, y}, d.size_mode, fp::SizeMode::Fit, t("Fit"), changed);
      rx = radio(ui, {rx, y}, d.size_mode, fp::SizeMode::ActualSize, t("Actual size"), changed);
      (void)radio(ui, {rx, y}, d.size_mode, fp::SizeMode::Shrink, t("Shrink oversized pages"), changed);
      y += kRow + 4;
      // The custom scale has a row of its own, but its radio shares size_mode with the three
      // above, so choosing it releases them. The percentage can be edited only while it is chosen.
      const float cx = radio(ui, {x, y}, d.size_mode, fp::SizeMode::Custom, t("Custom scale:"), changed);
      Ui cell = ui.child("print-custom", ui.rect());
      cell.set_enabled(d.size_mode == fp::SizeMode::Custom);
      (void)widgets::drag_value(cell, {cx, y, cx + 100, y + kRow}, t("Custom scale:"), d.custom_percent,
                                1, 1000, 1, 0, " %");
      y += kRow + 4;
      break;
    }
    case LayoutTab::Poster: {
      float px = label(ui, "tile", x, y, t("Tile scale:"), in.tokens.text) + 8;
      Ui tile = ui.child("print-tile", ui.rect());
      (void)widgets::drag_value(tile, {px, y, px + 90, y + kRow}, t("Tile scale:"), d.tile_percent, 10,
                                1000, 1, 0, " %");
      px = label(ui, "overlap", px + 102, y, t("Overlap:"), in.tokens.text) + 8;
      // The overlap is held in points whatever unit the sizes are shown in, and its upper limit of
      // 144 is two inches.
      Ui overlap = ui.child("print-overlap", ui.rect());
      (void)widgets::drag_value(overlap, {px, y, px + 80, y + kRow}, t("Overlap:"), d.overlap, 0, 144, 1,
                                0, " pt");
      (void)check(ui, {px + 92, y + 5}, d.cut_marks, t("Cut marks"));
      y += kRow + 4;
      break;
    }
    case LayoutTab::Multiple: {
      float mx = label(ui, "per-sheet", x, y, t("Pages per sheet:"), in.tokens.text) + 8;
      (void)combo<std::uint64_t>(ui, {mx, y}, 60, "print-per-sheet", t("Pages per sheet:"),
                                 {{2, "2"}, {4, "4"}, {6, "6"}, {9, "9"}, {16, "16"}}, d.pages_per_sheet);
      mx = label(ui, "order", mx + 72, y, t("Page order:"), in.tokens.text) + 8;
      (void)combo<fp::PageOrder>(ui, {mx, y}, 150, "print-order", t("Page order:"),
                                 {{fp::PageOrder::Horizontal, s(t("Horizontal"))},
                                  {fp::PageOrder::HorizontalReversed, s(t("Horizontal reversed"))},
                                  {fp::PageOrder::Vertical, s(t("Vertical"))},
                                  {fp::PageOrder::VerticalReversed, s(t("Vertical reversed"))},
                                  {fp::PageOrder::CutAndStack, s(t("Cut and stack"))}},
                                 d.page_order);
      y += kRow + 4;
      (void)check(ui, {x, y + 5}, d.page_border, t("Print page border"));
      (void)check(ui, {x + toggle_width(ui, t("Print page border")) + 16, y + 5}, d.auto_rotate,
                  t("Auto-rotate pages"));
      y += kRow + 4;
      // The cutting instructions appear only for this order, and their wrapped height plus 4
      // pushes the orientation row down.
      if (d.page_order == fp::PageOrder::CutAndStack)
        y = note(ui, "stack", x, y, width,
                 t("Print single-sided. Keep the sheets in order, cut at the marks, then stack the "
                   "piles left to right, top to bottom."),
                 in.tokens.text_muted) +
            4;
      break;
    }
    case LayoutTab::Booklet: {
      float bx = label(ui, "subset", x, y, t("Booklet subset:"), in.tokens.text) + 8;
      (void)combo<fp::BookletSubset>(ui, {bx, y}, 130, "print-booklet", t("Booklet subset:"),
                                     {{fp::BookletSubset::Both, s(t("Both sides"))},
                                      {fp::BookletSubset::FrontOnly, s(t("Front side only"))},
                                      {fp::BookletSubset::BackOnly, s(t("Back side only"))}},
                                     d.booklet_subset);
      bx = label(ui, "binding", bx + 142, y, t("Binding:"), in.tokens.text) + 8;
      (void)combo<fp::Binding>(ui, {bx, y}, 80, "print-binding", t("Binding:"),
                               {{fp::Binding::Left, s(t("Left"))}, {fp::Binding::Right, s(t("Right"))}},
                               d.binding);
      y += kRow + 4;
      break;
    }
  }
  y += 6;
  // Drawn outside the switch, so the orientation is offered with every layout tab.
  float ox = label(ui, "orientation", x, y, t("Orientation:"), in.tokens.text) + 8;
  ox = radio(ui, {ox, y}, d.orientation, fp::Orientation::Auto, t("Auto portrait/landscape"), changed);
  ox = radio(ui, {ox, y}, d.orientation, fp::Orientation::Portrait, t("Portrait"), changed);
  (void)radio(ui, {ox, y}, d.orientation, fp::Orientation::Landscape, t("Landscape"), changed);
  return y + kRow + 6;
}

// Draws the whole left column from top to bottom. Each part returns the y where the next begins,
// so notes and panels that come and go move everything below them. The bottom returned here is
// compared with the preview's in body to find the dialog's height.
float options_column(Ui& ui, float x, float y, ColumnInput& in) {
  PrintDraft& d = in.d;
  const float width = kColumnWidth;
  y = printer_grid(ui, x, y, in);

  if (d.printer) {
    const auto it = std::find_if(d.printers.begin(), d.printers.end(),
                                 [&](const loom_print::Printer& p) { return p.name == *d.printer; });
    // The chosen printer may be absent from the list, for example while printers are still being
    // looked for; the note is then left out, as nothing is known about the driver.
    if (it != d.printers.end() && it->two_sided == false)
      y = note(ui, "two-sided-note", x, y, width,
               t("This printer's driver doesn't take two-sided settings from other programs, so its "
                 "own setting applies. Change it in Properties\u2026"),
               in.tokens.text_muted) +
          6;
  }
  // The message is cleared by printer_grid when another printer is chosen.
  if (d.preferences_error)
    y = note(ui, "preferences-error", x, y, width,
             fmt(t("Couldn't open the printer's preferences: {e}"),
                 {{"e", i18n::describe(*d.preferences_error)}}),
             in.tokens.text_muted) +
        6;
  // The panel needs both the wish to show it and the options themselves, so a request whose answer
  // has not come yet draws nothing.
  if (d.show_properties && d.driver_options) y = driver_options_panel(ui, d, x, y, width) + 6;

  // Without a page at the current index, as in a document with no pages, the row is left out.
  if (d.current_page < in.sizes.size()) {
    const auto [w, h] = in.sizes[d.current_page];
    const float right = label(ui, "page-size", x, y,
                              fmt(t("PDF page: {size}"), {{"size", size_text(w, h, d.units)}}),
                              in.tokens.text);
    const auto match = fp::matching_paper(w, h);
    Ui cell = ui.child("print-match", ui.rect());
    // The button stays visible but greyed out when no paper in the table matches the page's size.
    cell.set_enabled(match.has_value());
    if (widgets::pill_button(cell, {right + 10, y}, t("Match page at 100%"), false).clicked && match) {
      // Full size on matching paper depends on all of these choices, so they are set together. The
      // sizing controls below and the sheets made later follow in this frame; the paper box above
      // was already drawn and follows in the next.
      d.paper = *match;
      d.layout_tab = LayoutTab::Size;
      d.size_mode = fp::SizeMode::ActualSize;
      d.orientation = fp::Orientation::Auto;
      d.preview_sheet = 0;
    }
    y += kRow + kRowGap;
  }
  y = pages_section(ui, x, y, width, in);
  y = sizing_section(ui, x, y + 6, width, in);
  y = widgets::section_title(ui, {x, y}, i18n::en("Comments & Forms"));
  (void)combo<fp::Content>(ui, {x, y}, 220, "print-content", t("Comments & Forms"),
                           {{fp::Content::Document, s(t("Document"))},
                            {fp::Content::DocumentAndMarkups, s(t("Document and markups"))},
                            {fp::Content::DocumentAndStamps, s(t("Document and stamps"))},
                            {fp::Content::FormFieldsOnly, s(t("Form fields only"))}},
                           d.content);
  return y + kRow;
}

// ---- The preview column ----

Vec2 to_screen(const fp::Transform& m, double x, double y, float left, float bottom, float scale) {
  // Applies the matrix first and then turns y over, because sheet coordinates grow upwards and
  // screen coordinates downwards. With the identity matrix, left 100, bottom 500 and scale 0.5,
  // the point (10, 20) lands at (105, 490).
  const double sx = m[0] * x + m[2] * y + m[4];
  const double sy = m[1] * x + m[3] * y + m[5];
  return {left + static_cast<float>(sx) * scale, bottom - static_cast<float>(sy) * scale};
}

// Draws the sheet, its row of stepping buttons and the notes below, and returns the bottom. The
// sheet number is the one thing it changes; the draft is only read.
float preview_column(Ui& ui, float x, float y, const PrintDraft& draft, const Frame& frame,
                     const theme::Tokens& tokens, const PageImages& images, std::uint64_t& sheet) {
  auto& ctx = ui.ctx();
  const Rect area{x, y, x + kPreviewWidth, y + kPreviewHeight};
  Ui preview = ui.child("print-preview", area);
  // The registry reads how many of the sheet's pages are drawn from their images, so a
  // script can tell a finished preview from its placeholders.
  std::size_t drawn = 0;
  std::size_t placed = 0;
  // The two counts become the area's value, "2/4" when two of four placed pages have images.
  // Failed settings or a missing sheet give "0/0".
  if (frame.settings && sheet < frame.sheets.size())
    for (const auto& pl : frame.sheets[sheet].placements) {
      ++placed;
      if (images && images(pl.page)) ++drawn;
    }
  (void)preview.interact("area", area, loom_ui::gui::Role::Group, s(t("Preview")), {false, false, false},
                         {}, std::to_string(drawn) + "/" + std::to_string(placed));
  auto painter = preview.painter();
  painter.rect_filled(area, tokens.sunken, 6);
  // Settings that could not be made show their error in place of a sheet. Good settings without a
  // sheet leave the plain background, and the row below then reads "No sheets".
  if (!frame.settings) {
    (void)note(preview, "message", area.x0 + 16, area.y0 + 16, kPreviewWidth - 32,
               frame.settings.error().shown(), tokens.text_muted);
  } else if (sheet < frame.sheets.size()) {
    const fp::Sheet& sh = frame.sheets[sheet];
    const float scale = sheet_scale(sh);
    const float w = static_cast<float>(sh.width) * scale;
    const float h = static_cast<float>(sh.height) * scale;
    // The room left over on each axis is halved, which centres the sheet. Its bottom edge,
    // page.y1, is the origin from which to_screen measures upwards.
    const Rect page{area.x0 + (kPreviewWidth - w) / 2, area.y0 + (kPreviewHeight - h) / 2,
                    area.x0 + (kPreviewWidth + w) / 2, area.y0 + (kPreviewHeight + h) / 2};
    painter.rect_filled(page, theme::kWhite);
    painter.rect_stroke(page, tokens.border, 1);
    // A placed page can be larger than the sheet, so drawing is limited to the paper. Intersecting
    // with the clip already in force keeps it inside the dialog as well.
    auto clipped = painter.with_clip(page.intersect(painter.clip()));
    // Borders and marks are already in sheet coordinates, so this matrix leaves them in place
    // while they use the same scaling and turning over of y as the pages.
    const fp::Transform identity{1, 0, 0, 1, 0, 0};
    const std::uint8_t tint = draft.grayscale ? kGrayscaleTint : 255;
    for (const auto& pl : sh.placements) {
      const auto& c = pl.clip;
      // The clip rectangle is in page coordinates, and each corner goes through the placement's
      // matrix separately, so turned pages come out right. The order runs round the rectangle and
      // must match the list of texture points below, or the image would be twisted.
      const std::array<Vec2, 4> corners{to_screen(pl.matrix, c[0], c[1], page.x0, page.y1, scale),
                                        to_screen(pl.matrix, c[2], c[1], page.x0, page.y1, scale),
                                        to_screen(pl.matrix, c[2], c[3], page.x0, page.y1, scale),
                                        to_screen(pl.matrix, c[0], c[3], page.x0, page.y1, scale)};
      const std::optional<void*> image = images ? images(pl.page) : std::nullopt;
      // A page without an image, or without a known size to map it by, falls through to the
      // numbered placeholder.
      if (image && pl.page < frame.page_sizes.size()) {
        const auto [pw, ph] = frame.page_sizes[pl.page];
        // Turns a page point into a fraction of the image, with v turned over because image rows
        // run downwards. On a page of 600 by 800 the point (150, 200) gives (0.25, 0.75). A clip
        // smaller than the page therefore shows just that part of it.
        const auto uv = [&](double px, double py) {
          return Vec2{static_cast<float>(px / pw), static_cast<float>(1 - py / ph)};
        };
        clipped.image_quad(*image, corners, {uv(c[0], c[1]), uv(c[2], c[1]), uv(c[2], c[3]), uv(c[0], c[3])},
                           theme::Color{tint, tint, tint, 255});
      } else {
        clipped.convex_filled(corners, theme::Color{245, 245, 245, 255});
        clipped.polyline(corners, theme::Color{180, 180, 180, 255}, 0.5f, true);
        // Placements count pages from 0, and the number shown counts from 1.
        const std::string number = std::to_string(pl.page + 1);
        theme::FontId font = dialogs::body_font(ctx);
        font.size = 11;
        const Vec2 size = theme::text_size(ctx, font, number);
        // The average of the four corners is the centre of the placed area even when the page is
        // turned.
        const Vec2 mid{(corners[0].x + corners[1].x + corners[2].x + corners[3].x) / 4,
                       (corners[0].y + corners[1].y + corners[2].y + corners[3].y) / 4};
        Ui label_ui = preview.child(pl.page, page);
        theme::paint_text(label_ui, {mid.x - size.x / 2, mid.y - size.y / 2}, font,
                          theme::Color{120, 120, 120, 255}, number);
      }
    }
    for (const auto& b : sh.borders) {
      const std::array<Vec2, 4> corners{to_screen(identity, b[0], b[1], page.x0, page.y1, scale),
                                        to_screen(identity, b[2], b[1], page.x0, page.y1, scale),
                                        to_screen(identity, b[2], b[3], page.x0, page.y1, scale),
                                        to_screen(identity, b[0], b[3], page.x0, page.y1, scale)};
      clipped.polyline(corners, theme::Color{0, 0, 0, 255}, 0.6f, true);
    }
    for (const auto& m : sh.marks)
      clipped.line(to_screen(identity, m[0], m[1], page.x0, page.y1, scale),
                   to_screen(identity, m[2], m[3], page.x0, page.y1, scale), theme::Color{0, 0, 0, 255},
                   0.6f);
  }

  // The sheet row.
  float ry = area.y1 + 8;
  const std::size_t count = frame.sheets.size();
  {
    Ui prev = ui.child("print-previous-sheet", ui.rect());
    prev.set_enabled(sheet > 0);
    const auto r = widgets::pill_button(prev, {x, ry}, "\u2039", false);
    widgets::hover_text(prev, r, t("Previous sheet"));
    if (r.clicked && sheet > 0) --sheet;
  }
  {
    Ui next = ui.child("print-next-sheet", ui.rect());
    // Written as an addition because the count is unsigned: with no sheets, count - 1 would wrap
    // round and enable the button.
    next.set_enabled(sheet + 1 < count);
    // The arrow button is aligned to the preview's right edge, so its width is worked out before
    // it is placed.
    const float nx = x + kPreviewWidth - widgets::pill_size(widgets::text_width(ctx, "\u203a", dialogs::body_font(ctx))).x;
    const auto r = widgets::pill_button(next, {nx, ry}, "\u203a", false);
    widgets::hover_text(next, r, t("Next sheet"));
    if (r.clicked && sheet + 1 < count) ++sheet;
  }
  // The buttons have already acted, so the number shows the new sheet at once, while the drawing
  // above changes in the next frame.
  const std::string shown =
      count > 0 ? fmt(t("Sheet {s} of {n}"), {{"s", std::to_string(sheet + 1)}, {"n", std::to_string(count)}})
                : s(t("No sheets"));
  const float sw = widgets::text_width(ctx, shown, dialogs::body_font(ctx));
  (void)label(ui, "sheet-count", x + (kPreviewWidth - sw) / 2, ry, shown, tokens.text);
  ry += kRow + 4;

  if (sheet < count) {
    const fp::Sheet& sh = frame.sheets[sheet];
    ry = note(ui, "sheet-size", x, ry, kPreviewWidth, size_text(sh.width, sh.height, draft.units),
              tokens.text_muted) +
         4;
    // Only the Size layout gets a scale note, taken from the first placement to stand for the
    // sheet. A sheet without placements has no matrix to read.
    if (draft.layout_tab == LayoutTab::Size && !sh.placements.empty()) {
      const auto& m = sh.placements.front().matrix;
      // The length of the matrix's first column is the scale even on a turned page: m[0] = 0 and
      // m[1] = 0.5 give 50 percent, where m[0] alone would give 0.
      const double percent = 100 * std::hypot(m[0], m[1]);
      char buf[32];
      std::snprintf(buf, sizeof buf, "%.2f", percent);
      ry = note(ui, "pdf-scale", x, ry, kPreviewWidth, fmt(t("PDF scale: {scale}%"), {{"scale", folium_ui::decimals::shown(buf)}}),
                tokens.text_muted) +
           4;
      ry = note(ui, "paper-differs", x, ry, kPreviewWidth,
                t("Printer paper and scaling may differ. Check driver settings."), tokens.text_muted) +
           4;
      // The small tolerance keeps rounding in the matrix from raising the note: 100.005 stays
      // quiet and 97 shows it.
      if (std::abs(percent - 100) > 0.01)
        ry = note(ui, "scale-changes", x, ry, kPreviewWidth,
                  t("Drawing scale changes. Use Actual size for full-scale plans."), tokens.text_muted) +
             4;
    }
  }
  return ry;
}

}  // namespace

float sheet_scale(const fp::Sheet& sheet) {
  // Written with negated comparisons so that a NaN size gives 0 too, and no division by zero
  // follows.
  if (!(sheet.width > 0) || !(sheet.height > 0)) return 0;
  // The smaller ratio wins, so the sheet fits on both axes: ratios of 0.5 across and 0.7 down give
  // 0.5.
  return static_cast<float>(std::min(kSheetRoomWidth / sheet.width, kSheetRoomHeight / sheet.height));
}

// Turns the draft into settings and the settings into sheets, and also corrects the draft's sheet
// number. It has to run after the controls have been drawn and before the preview.
Frame frame_of(PrintDraft& draft, std::vector<fp::PageSize> page_sizes,
               const std::vector<std::string>& labels) {
  // Values in braces are evaluated from left to right, so the page count is read before the sizes
  // are moved into the frame. Moving the sizes to an earlier member would break that.
  Frame f{draft.settings(page_sizes.size(), labels), {}, std::move(page_sizes)};
  // Failed settings stay in the frame so the preview can show their error. A failed layout just
  // leaves the sheets empty.
  if (f.settings)
    if (auto sheets = fp::layout(f.page_sizes, *f.settings)) f.sheets = std::move(*sheets);
  // Choices can shrink the set of sheets under the preview: number 9 with four sheets left becomes
  // 3. The empty case is handled first because size() - 1 would wrap.
  draft.preview_sheet = f.sheets.empty() ? 0 : std::min<std::uint64_t>(draft.preview_sheet, f.sheets.size() - 1);
  return f;
}

float driver_options_panel(Ui& ui, PrintDraft& d, float x, float y, float width) {
  if (!d.driver_options) return y;
  auto& ctx = ui.ctx();
  const theme::Tokens tokens = theme::Tokens::get(ctx);
  Ui panel = ui.child("print-driver-options", Rect{x, y, x + width, ui.rect().y1});
  // Kept for the frame, which is drawn last because its height is known only after the contents.
  const float top = y;
  float py = y + 10;
  const float px = x + 10;
  const float inner = width - 20;
  (void)label(panel, "properties-title", px, py, t("Printer properties"), tokens.text);
  {
    // Both buttons are placed from the right edge, so their translated widths are needed first.
    const float done_w = widgets::pill_size(widgets::text_width(ctx, t("Done"), dialogs::body_font(ctx))).x;
    const float reset_w =
        widgets::pill_size(widgets::text_width(ctx, t("Reset to printer defaults"), dialogs::body_font(ctx))).x;
    // Clearing the stored choices makes each row below fall back to the driver's default in the
    // same frame.
    if (widgets::pill_button(panel, {px + inner - done_w - reset_w - 8, py}, t("Reset to printer defaults"), false)
            .clicked)
      d.driver_settings.clear();
    // Only hides the panel; the choices made in it stay in the draft.
    if (widgets::pill_button(panel, {px + inner - done_w, py}, t("Done"), true).clicked) d.show_properties = false;
  }
  py += kRow + 6;
  const auto& options = d.driver_options->second;
  if (options.empty()) {
    py = note(panel, "no-options", px, py, inner, t("This printer offers no settings of its own."),
              tokens.text_muted) +
         4;
  } else {
    py = dialogs::scroll_area(panel, "print-driver-list", py, std::max(64.0f, 240.0f), [&](Ui& area, float top_y) {
      float oy = top_y;
      for (std::size_t i = 0; i < options.size(); ++i) {
        const auto& o = options[i];
        const auto it = d.driver_settings.find(o.name);
        // The draft stores only the options that were changed, so an option without an entry shows
        // the driver's default.
        std::string current = it != d.driver_settings.end() ? it->second : o.default_choice;
        std::vector<std::pair<std::string, std::string>> pairs;
        // The driver's choices are shown exactly as it names them, without translation.
        for (const auto& c : o.choices) pairs.emplace_back(c, c);
        // The rows reuse the same salts, and a child keyed by the option's index keeps their ids
        // apart.
        Ui row = area.child(i, area.rect());
        (void)label(row, "option", px, oy, o.label.empty() ? o.name : o.label, tokens.text);
        // An entry is written only when a different choice is picked. Going back to the default by
        // hand therefore stores it as an entry, unlike the reset button.
        if (combo<std::string>(row, {px + inner / 2, oy}, inner / 2 - 4, "option-combo", o.label, pairs, current))
          d.driver_settings[o.name] = current;
        oy += kRow + 4;
      }
      // The scroll area is given the height of the content, not its bottom edge.
      return oy - top_y;
    });
  }
  const Rect frame{x, top, x + width, py + 10};
  auto painter = ui.painter();
  painter.rect_stroke(frame, tokens.border, 1, 6);
  return frame.y1;
}

}  // namespace folium_ui::print_ui

namespace folium_ui {

using namespace print_ui;

// Draws one frame of the dialog and returns its height; closing and printing are reported through
// the outcome. The order matters: the options column changes the draft, frame_of makes the sheets
// from it, and the preview then shows them.
float PrintFamily::body(Ui& ui, DialogOutcome& outcome) {
  auto& ctx = ui.ctx();
  const theme::Tokens tokens = theme::Tokens::get(ctx);
  PrintDraft& d = draft();
  const auto id = documents_.active();
  canvas::DocView* view = id ? documents_.view(*id) : nullptr;
  const folium_engine::Document* doc = view ? documents_.document(view->doc) : nullptr;
  // Without an active document, its view or the document behind it there is nothing to print, so
  // the dialog closes itself.
  if (doc == nullptr) {
    outcome.close = true;
    return 0;
  }
  std::vector<fp::PageSize> sizes;
  std::vector<std::string> labels;
  sizes.reserve(doc->info.pages.size());
  labels.reserve(doc->info.pages.size());
  // Sizes and labels are filled together, so one page index is valid in both.
  for (const auto& p : doc->info.pages) {
    sizes.emplace_back(p.size[0], p.size[1]);
    labels.push_back(p.label);
  }
  const float x = ui.rect().x0;
  const float y = ui.rect().y0;
  dialogs::Column col{ui, y};
  col.title(t("Print"));

  ColumnInput in{d, tokens, sizes, *this};
  const float left_bottom = options_column(ui, x, col.y, in);

  // The choices of this frame make the sheets the preview shows.
  Frame frame = frame_of(d, sizes, labels);
  previewed_.insert(view->doc);
  // Images are asked for by sheet number, which frame_of has just brought into range, so this call
  // has to come after it.
  const PageImages images =
      preview_images(*view, workspace_.max_texture_side(), frame, d.preview_sheet, 1.0f);
  // The preview reads the draft and changes the sheet number. A separate copy keeps the draft
  // steady while it is drawn, and the result is stored afterwards for the next frame.
  std::uint64_t sheet = d.preview_sheet;
  const float right_bottom =
      preview_column(ui, x + kColumnWidth + kColumnGap, col.y, d, frame, tokens, images, sheet);
  d.preview_sheet = sheet;

  // The taller column decides where the buttons go.
  col.y = std::max(left_bottom, right_bottom) + 12;
  // Printing needs valid settings and at least one sheet. The flag greys out the primary button
  // and is tested again when a click arrives.
  const bool ready = frame.settings.has_value() && !frame.sheets.empty();
  const std::string primary = s(d.printer ? t("Print") : t("Save as PDF"));
  if (auto c = col.buttons({{primary, true, 8, ready}, {t("Cancel"), false}})) {
    // Index 0 is the primary button and adds the print step before the dialog is told to close.
    // Cancel only closes it.
    if (*c == 0 && ready) outcome.then(dialogs::Stage::WhileOpen, dialogs::print_step());
    outcome.close = true;
  }
  return col.y - y;
}

}  // namespace folium_ui
