// The optimizer's dialog and its space audit: the four tabs with the image rows, the discard
// boxes and the clean-up switches, OK starting a run with the options, and the audit's
// striped table, measured at once and left with OK for the same tab.

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "folium/engine/document.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/shared/dialog_parts.hpp"
#include "folium/ui/shared/dialog_registry.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/fields.hpp"
#include "folium/ui/look/fonts.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/look/widgets.hpp"
#include "folium/ui/look/widgets_wrapped.hpp"
#include "folium/ui/optimize/optimize_ui.hpp"
#include "folium/ui/look/regional.hpp"
#include "look/gui_names.hpp"

namespace folium_ui::optimize_ui {

using folium_redact::sanitize::Hidden;

namespace {

// The categories' labels as the table shows them, in category order, marked for the
// catalogues.
constexpr std::array<const char*, folium_optimize::audit::kCategories> kCategoryLabels{
    i18n::en("Images"),
    i18n::en("Content Streams"),
    i18n::en("Fonts"),
    i18n::en("X Object Forms"),
    i18n::en("Structure Info"),
    i18n::en("Bookmarks"),
    i18n::en("Thumbnails"),
    i18n::en("Comments"),
    i18n::en("Forms"),
    i18n::en("Named Destinations"),
    i18n::en("Color Spaces"),
    i18n::en("Shadings"),
    i18n::en("Patterns (graphics objects)"),
    i18n::en("Extended Graphics States"),
    i18n::en("Embedded Files"),
    i18n::en("Document Overhead"),
};

}  // namespace

// Returns the English label, which the caller passes through t(). A category beyond the table
// gives an empty label instead of reading past its end. The table follows the enum's order, so a
// new category needs its label at the same position.
std::string_view category_label(folium_optimize::audit::SpaceCategory category) {
  const auto at = static_cast<std::size_t>(category);
  return at < kCategoryLabels.size() ? kCategoryLabels[at] : std::string_view();
}

// Makes the table's rows and gives the sum back through `total`. The sum takes a pass of its own
// because each percentage needs it: 750 and 250 bytes give a total of 1000, then 75.00% and
// 25.00%.
std::vector<AuditRow> audit_rows(const std::vector<folium_optimize::audit::SpaceUse>& uses,
                                 std::uint64_t& total) {
  total = 0;
  for (const auto& use : uses) total += use.bytes;
  std::vector<AuditRow> rows;
  for (const auto& use : uses) {
    // Empty categories get no row. This also protects the division below: when every use is 0 the
    // total is 0 too, and no row reaches it.
    if (use.bytes == 0) continue;
    char percent[32];
    std::snprintf(percent, sizeof percent, "%.2f%%",
                  100.0 * static_cast<double>(use.bytes) / static_cast<double>(total));
    rows.push_back({category_label(use.category), std::to_string(use.bytes), folium_ui::decimals::shown(percent)});
  }
  return rows;
}

// A box counts as ticked when all of its kinds are in `hidden`; having some of them is not enough.
bool box_ticked(const DiscardBox& box, const std::vector<Hidden>& hidden) {
  // all_of() is true for an empty list, so without this test a box bound to nothing would show as
  // ticked.
  if (box.kinds.empty()) return false;
  return std::ranges::all_of(box.kinds, [&](Hidden k) { return std::ranges::find(hidden, k) != hidden.end(); });
}

// The counterpart of box_ticked(): it passes every kind of the box on with the same state, so the
// box reads back as it was set.
void tick_box(std::vector<Hidden>& hidden, const DiscardBox& box, bool ticked) {
  for (Hidden kind : box.kinds) tick_hidden(hidden, kind, ticked);
}

}  // namespace folium_ui::optimize_ui

namespace folium_ui {

namespace {

namespace ou = optimize_ui;
using folium_optimize::Compression;
using folium_redact::sanitize::Hidden;
using i18n::t;

// Height of a row of boxes or fields, and the least height of the tab strip.
constexpr float kRow = 28;

// One line of text the registry lists as a label, at `at`.
void label_at(Ui& ui, loom_ui::gui::Vec2 at, std::string_view text, const theme::FontId& font,
              theme::Color color) {
  (void)widgets::wrapped_text(ui, at, text, font, color, true);
}

// The boxes by meaning, each bound to the kind of hidden information it discards.
const ou::DiscardBox& box(std::size_t which) {
  // tab_page() picks these by position, so inserting or reordering one means changing the numbers
  // there as well. Built once, on first use.
  static const std::array<ou::DiscardBox, 9> boxes{{
      {i18n::en("Discard document information and metadata"), {Hidden::Metadata}},
      {i18n::en("Discard all object data (file attachments)"), {Hidden::Attachments}},
      {i18n::en("Discard all comments, forms and multimedia"), {Hidden::Comments}},
      {i18n::en("Flatten form fields"), {Hidden::FormFields}},
      {i18n::en("Discard hidden text"), {Hidden::HiddenText}},
      {i18n::en("Discard hidden layer content"), {Hidden::HiddenLayers}},
      {i18n::en("Discard bookmarks"), {Hidden::Bookmarks}},
      {i18n::en("Discard all links, actions and JavaScript"), {Hidden::Actions}},
      {i18n::en("Discard private data of other applications"), {Hidden::PrivateData}},
  }};
  // The index is not checked; callers pass 0 to 8.
  return boxes[which];
}

// Draws one box and moves `y` below it. The tick is not stored anywhere: it is worked out from
// `hidden` on each draw, so boxes sharing a kind could not drift apart.
void discard_box(Ui& ui, float x, float& y, std::vector<Hidden>& hidden, std::size_t which) {
  const ou::DiscardBox& b = box(which);
  bool ticked = ou::box_ticked(b, hidden);
  const bool was = ticked;
  (void)widgets::toggle(ui, {x, y}, !b.kinds.empty(), widgets::CheckBox{&ticked, std::string(t(b.label))});
  // `hidden` is touched only when the tick changed. A box that is partly covered shows as
  // unticked, and writing that back on every draw would remove the kinds it does have.
  if (ticked != was && !b.kinds.empty()) ou::tick_box(hidden, b, ticked);
  y += kRow;
}

// Unlike discard_box(), the check box is bound directly to the option, so there is nothing to copy
// back.
void switch_row(Ui& ui, float x, float& y, bool& value, std::string_view label) {
  (void)widgets::toggle(ui, {x, y}, true, widgets::CheckBox{&value, std::string(label)});
  y += kRow;
}

// The rows of one kind of picture: downsampling with its target and threshold, then the
// compression and, for JPEG, its quality.
void image_row(Ui& parent, float x, float& y, ou::ImageOptions& image, const char* salt,
               std::string_view title) {
  auto& ctx = parent.ctx();
  const theme::Tokens tokens = theme::Tokens::get(ctx);
  const theme::FontId font = dialogs::body_font(ctx);
  // The salt separates the colour rows from the grayscale rows, which hold the same controls with
  // the same labels and would otherwise share ids.
  Ui ui = parent.child(salt, parent.rect());
  label_at(ui, {x, y}, title, theme::semibold(13), tokens.text);
  y += 22;
  const Rect toggle = widgets::toggle(ui, {x, y}, true,
                                      widgets::CheckBox{&image.downsample, std::string(t("Bicubic downsampling to"))})
                          .rect;
  {
    // Both numbers go under one child, so one call greys them out together while downsampling is
    // off. Their values are kept.
    Ui values = ui.child("values", ui.rect());
    values.set_enabled(image.downsample);
    float vx = toggle.x1 + 8;
    (void)widgets::drag_value(values, {vx, y, vx + 90, y + 24}, t("Bicubic downsampling to"),
                              image.target_ppi, 9, 2400, 1, 0, " ppi");
    // 90 for the field and 8 for the gap.
    vx += 98;
    const std::string_view above = t("for images above");
    label_at(values, {vx, y + 5}, above, font, tokens.text_muted);
    vx += widgets::text_width(ctx, above, font) + 8;
    (void)widgets::drag_value(values, {vx, y, vx + 90, y + 24}, t("for images above"),
                              image.threshold_ppi, 9, 2400, 1, 0, " ppi");
  }
  // Called after both fields have been drawn, so it works on the values as edited in this frame.
  ou::keep_threshold(image);
  y += kRow + 2;
  const std::string_view compression = t("Compression");
  label_at(ui, {x, y + 5}, compression, font, tokens.text_muted);
  float cx = x + widgets::text_width(ctx, compression, font) + 8;
  // The list below is built in this order, so the index the combo reports leads straight back to
  // the kind.
  constexpr std::array<std::pair<Compression::Kind, std::string_view>, 3> kinds{{
      {Compression::Kind::Jpeg, "JPEG"},
      {Compression::Kind::Zip, i18n::en("ZIP")},
      {Compression::Kind::Retain, i18n::en("Retain existing")},
  }};
  std::vector<widgets::ComboItem> items;
  // Filled in the loop with the label of the current kind, for the closed drop-down.
  std::string shown;
  for (const auto& [kind, name] : kinds) {
    // "JPEG" is a name, the same in every language.
    const std::string label(kind == Compression::Kind::Jpeg ? name : t(name));
    items.push_back({label, image.compression == kind});
    if (image.compression == kind) shown = label;
  }
  const auto combo = widgets::combo(ui, {cx, y}, 150, compression, shown, items, [&](std::size_t i) {
    // Goes through choose_compression() instead of assigning the kind here, so a change of kind
    // has one place to happen.
    if (i < kinds.size()) ou::choose_compression(image, kinds[i].first);
    return true;
  });
  // Tested after the combo has been drawn, so a kind picked during that call already decides
  // whether the quality is shown.
  if (image.compression == Compression::Kind::Jpeg) {
    cx = combo.rect.x1 + 16;
    const std::string_view quality = t("Quality");
    label_at(ui, {cx, y + 5}, quality, font, tokens.text_muted);
    cx += widgets::text_width(ctx, quality, font) + 8;
    // An item is marked only when its quality matches exactly, while the closed box shows the
    // nearest preset. A quality between two presets therefore has a label but no marked item, and
    // it is kept until the user picks one.
    std::vector<widgets::ComboItem> presets;
    for (const auto& preset : ou::kQualityPresets)
      presets.push_back({std::string(t(preset.label)), preset.quality == image.quality});
    (void)widgets::combo(ui, {cx, y}, 130, quality, t(ou::nearest_preset(image.quality).label), presets,
                         [&](std::size_t i) {
                           if (i < std::size(ou::kQualityPresets)) image.quality = ou::kQualityPresets[i].quality;
                           return true;
                         });
  }
  y += kRow + 8;
}

// Draws the page of the selected tab and leaves `y` below it, which is where body() puts the
// buttons. The options are edited in place.
void tab_page(Ui& ui, float x, float& y, ou::OptimizeOptions& o) {
  switch (o.tab) {
    case 0: {
      image_row(ui, x, y, o.color, "color", t("Color Images"));
      image_row(ui, x, y, o.gray, "gray", t("Grayscale Images"));
      // The column starts at the current `y` and its end is copied back afterwards; without that
      // the buttons would be drawn over the note.
      dialogs::Column note{ui, y};
      (void)note.text(t("Each image is measured where pages draw it; an image is replaced only if the result is smaller."),
                      dialogs::body_font(ui.ctx()), theme::Tokens::get(ui.ctx()).text_muted);
      y = note.y;
      break;
    }
    case 1:
      // The numbers are positions in box(). Here 7 is links, actions and JavaScript, and below 6,
      // 3 and 5 are bookmarks, form fields and hidden layers.
      discard_box(ui, x, y, o.hidden, 7);
      switch_row(ui, x, y, o.discard_alternates, t("Discard alternate images"));
      switch_row(ui, x, y, o.discard_thumbnails, t("Discard embedded page thumbnails"));
      switch_row(ui, x, y, o.discard_tags, t("Discard document tags"));
      switch_row(ui, x, y, o.discard_print_settings, t("Discard embedded print settings"));
      for (std::size_t which : {6u, 3u, 5u}) discard_box(ui, x, y, o.hidden, which);
      break;
    case 2:
      // Comments, metadata, attachments, private data and hidden text. Together with the four of
      // the tab before, each of the nine boxes appears exactly once.
      for (std::size_t which : {2u, 0u, 1u, 8u, 4u}) discard_box(ui, x, y, o.hidden, which);
      break;
    // Takes tab 3 and any higher number, so an unexpected value still shows a page.
    default: {
      switch_row(ui, x, y, o.flate_unencoded, t("Use Flate to encode streams that are not encoded"));
      switch_row(ui, x, y, o.remove_invalid_links, t("Remove invalid links and bookmarks"));
      switch_row(ui, x, y, o.remove_unreferenced_dests, t("Remove unreferenced named destinations"));
      // These two always happen: shown ticked, and never switched off.
      for (std::string_view always : {t("Compress document structure (object streams)"),
                                      t("Remove unused objects and merge identical ones")}) {
        // A fresh `true` for each draw, with the toggle disabled: the box has no option behind it,
        // and nothing reads the value afterwards.
        bool on = true;
        (void)widgets::toggle(ui, {x, y}, false, widgets::CheckBox{&on, std::string(always)});
        y += kRow;
      }
      break;
    }
  }
}

}  // namespace

// Measures the active document and keeps the result in `audited`, which audit_body() reads. The
// old result is cleared first, so with no document the table is empty instead of showing another
// file's numbers.
void OptimizeRuns::audit() {
  audited.clear();
  const auto id = documents_.active();
  const folium_engine::Document* document = id ? documents_.document(*id) : nullptr;
  if (document != nullptr) audited = document->audit_space();
}

// Draws the tabs, the selected page, the audit button and the buttons, and returns the height.
// `options` belongs to the object, not to the dialog, so the tab and the settings are still there
// after a visit to the audit.
float OptimizeRuns::body(Ui& ui, dialogs::DialogOutcome& outcome) {
  auto& ctx = ui.ctx();
  const theme::Tokens tokens = theme::Tokens::get(ctx);
  dialogs::Column col{ui, ui.rect().y0};
  col.title(t("PDF Optimizer"));
  col.space(-2);
  float tx = col.x();
  float tabs_bottom = col.y + kRow;
  for (std::size_t i = 0; i < std::size(ou::kTabs); ++i) {
    const auto r = widgets::mode_tab(ui, {tx, col.y}, t(ou::kTabs[i]), options.tab == i, loom_ui::gui::Role::Tab);
    // The page is drawn further down in the same call, so a click shows the new tab's contents at
    // once.
    if (r.clicked) options.tab = static_cast<std::uint8_t>(i);
    tx = r.rect.x1 + 4;
    // Follows the tallest tab, with one row height as the minimum.
    tabs_bottom = std::max(tabs_bottom, r.rect.y1);
  }
  // The separator goes below the selected tab's mark.
  col.y = tabs_bottom + 4;
  ui.painter().rect_filled({col.x(), col.y, ui.rect().x1, col.y + 1}, tokens.border);
  col.space(7);
  Ui page = ui.child("optimize-page", ui.rect());
  // `col.y` is passed by reference, so the column goes on below whatever the tab has drawn.
  tab_page(page, col.x(), col.y, options);
  col.space(12);
  const float row_y = col.y;
  {
    const std::string_view audit_label = t("Audit space usage…");
    // The cell is as wide as the button becomes with the translated label, measured in the font
    // size used here for it.
    const float w = widgets::pill_size(theme::text_size(ctx, theme::medium(12.5f), audit_label).x).x;
    Ui cell = ui.child("optimize-audit", Rect{col.x(), row_y, col.x() + w, row_y + 30});
    if (widgets::pill_button(cell, {col.x(), row_y + 1}, audit_label, false).clicked) options.audit_requested = true;
  }
  const float height = col.confirm_or_cancel(
      outcome, dialogs::Stage::AfterClose,
      [this](dialogs::StepContext&) {
        // Runs after the dialog has closed and reads the options at that moment. The kinds to
        // discard travel separately from the settings.
        start(ou::Origin::Dialog, ou::settings_of(options), options.hidden);
      },
      {t("OK"), true});
  // Handled after the buttons so that it has the last word on `outcome`.
  if (options.audit_requested) {
    // Measured here, at once: the table afterwards only reads what was kept.
    options.audit_requested = false;
    // Has to come before the audit dialog is shown, since audit_body() draws from `audited` and
    // does no measuring.
    audit();
    outcome.dialog = Dialog{"AuditSpace"};
    outcome.close = false;
    // Drops steps queued in this frame, so moving to the audit can't start an optimizing run as
    // well.
    outcome.steps.clear();
  }
  return height;
}

// Draws the table from `audited` and returns the height used. Rows and column widths are worked
// out afresh on each draw, so they follow the language and the fonts.
float OptimizeRuns::audit_body(Ui& ui, dialogs::DialogOutcome& outcome) {
  auto& ctx = ui.ctx();
  const theme::Tokens tokens = theme::Tokens::get(ctx);
  const theme::FontId font = dialogs::body_font(ctx);
  const theme::FontId strong = theme::semibold(13);
  dialogs::Column col{ui, ui.rect().y0};
  col.title(t("Space Audit"));
  std::uint64_t total = 0;
  const std::vector<ou::AuditRow> rows = ou::audit_rows(audited, total);
  // Three columns, 24 points apart: the labels, then the two numbers at their columns' right.
  const std::string_view head[3] = {t("Description"), t("Bytes"), t("Percentage")};
  // The label column has to fit the heading, the longest category and the word for the total. The
  // first and last are measured in the bolder font they are drawn in.
  float label_w = widgets::text_width(ctx, head[0], strong);
  for (const auto& row : rows) label_w = std::max(label_w, widgets::text_width(ctx, t(row.label), font));
  label_w = std::max(label_w, widgets::text_width(ctx, t("Total"), strong));
  // The number columns are 90 wide and described by their right edges. With labels 180 wide, bytes
  // end at 294 from the left and percentages at 408.
  const float bytes_right = col.x() + label_w + 24 + 90;
  const float percent_right = bytes_right + 24 + 90;
  constexpr float kLine = 22;
  // Two lines more than there are rows, for the heading and the total.
  Ui grid = ui.child("space-audit", Rect{col.x(), col.y, percent_right, col.y + kLine * (rows.size() + 2)});
  std::size_t line = 0;
  auto paint_row = [&](std::string_view a, std::string_view b, std::string_view c, const theme::FontId& f,
                       theme::Color color) {
    const float y = col.y + kLine * static_cast<float>(line);
    if (line % 2 == 1) grid.painter().rect_filled({col.x() - 4, y, percent_right + 4, y + kLine}, tokens.sunken, 3);
    // Each cell its own: the same number may stand in two rows.
    const auto cell = [&](std::uint64_t column, float left, float right, std::string_view text) {
      Ui at = grid.child(line * 3 + column + 1, Rect{left, y, right + 4, y + kLine});
      label_at(at, {left, y + 3}, text, f, color);
    };
    cell(0, col.x(), col.x() + label_w, a);
    // Aligned right by starting one text width before the column's edge. The width must be
    // measured in `f`, the font the line is drawn with, or the bold lines would miss the edge.
    cell(1, bytes_right - widgets::text_width(ctx, b, f), bytes_right, b);
    cell(2, percent_right - widgets::text_width(ctx, c, f), percent_right, c);
    ++line;
  };
  paint_row(head[0], head[1], head[2], strong, tokens.text_muted);
  for (const auto& row : rows) paint_row(t(row.label), row.bytes, row.percent, font, tokens.text);
  paint_row(t("Total"), std::to_string(total), "100.00%", strong, tokens.text);
  // `line` now counts what was painted, heading and total included, so the button lands below the
  // table.
  col.y += kLine * static_cast<float>(line) + 12;
  // Leads back to the optimizer, also when the audit was opened by its own command.
  if (col.buttons({{t("OK"), true}})) outcome.dialog = Dialog{"Optimize"};
  return col.y - ui.rect().y0;
}

// Both dialogs are drawn by the same object, which is how the audit measured from one gets into
// the other.
void OptimizeRuns::bind_dialogs(dialogs::DialogBindings& bindings) {
  bindings.bind("Optimize", dialogs::drawn_by(*this, &OptimizeRuns::body));
  bindings.bind("AuditSpace", dialogs::drawn_by(*this, &OptimizeRuns::audit_body));
}

}  // namespace folium_ui

namespace folium_ui::dialogs {

// The names must match those in bind_dialogs(), in the commands that open the dialogs, and in the
// two bodies, which send the user from one to the other.
void register_optimize_dialogs(DialogRegistry& r) {
  r.add("Optimize", bound(520));
  r.add("AuditSpace", bound(520));
}

}  // namespace folium_ui::dialogs
