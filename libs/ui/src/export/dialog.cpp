// The Export dialog of the three kinds (page images, page text, embedded pictures): its
// option rows, the pages and the Export button that starts the job once a folder is
// chosen.

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "folium/ui/shared/dialog_parts.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/look/slider.hpp"
#include "folium/ui/dialog_outcome.hpp"
#include "folium/ui/shared/dialog_registry.hpp"
#include "folium/ui/export/export_ui.hpp"
#include "folium/ui/export/family.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/fields.hpp"
#include "folium/ui/look/fonts.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/look/widgets.hpp"
#include "folium/ui/look/widgets_wrapped.hpp"
#include "look/gui_names.hpp"

namespace folium_ui::export_ui {

namespace {

using i18n::fmt;
using i18n::t;

// Indexed by the stored format number: 0 PNG, 1 JPEG, 2 TIFF. image_extension in job.cpp maps the
// same numbers to png, jpg and tif, so a change of order here has to be made there too.
constexpr const char* kFormatNames[] = {"PNG", "JPEG", "TIFF"};
constexpr float kRow = 30;
constexpr float kComboWidth = 200;

// The shortest decimal form of a number: 150, not 150.0.
std::string shortest(double value) {
  char buf[32];
  // to_chars writes no terminating zero, so the string is built from the range up to `end`.
  // Without a precision it picks the fewest digits that read back as the same double, which fit
  // well within 32 characters.
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  return ec == std::errc{} ? std::string(buf, end) : std::string("?");
}

}  // namespace

std::string resolution_label(double dpi) {
  return fmt(t("{dpi} pixels/inch"), {{"dpi", shortest(dpi)}});
}

// 0 stands for no lower limit and gets its own wording; other values take the singular or plural
// form by count, so 1 gives "1 pixel" and 64 gives "64 pixels".
std::string smallest_label(std::uint32_t pixels) {
  if (pixels == 0) return std::string(t("No limit"));
  return i18n::trn(i18n::current(), pixels, "{n} pixel", "{n} pixels");
}

void resolution_choices(Ui& ui, Vec2 at, double& dpi) {
  std::vector<widgets::ComboItem> items;
  // The exact comparison of doubles holds because a choice stores the table's own value. A dpi
  // from elsewhere ticks no row, yet the closed box still shows it. Rows stand in table order,
  // since the callback uses the row's index to look up the value.
  for (const double value : kResolutions) items.push_back({resolution_label(value), dpi == value});
  (void)widgets::combo(ui, at, kComboWidth, t("Resolution"), resolution_label(dpi), items,
                       [&](std::size_t i) {
                         dpi = kResolutions[i];
                         return true;
                       });
}

// The format's combo box: the names are the formats' own, in no language. JPEG chosen anew
// starts at its first quality; chosen again it keeps the one set.
void format_choices(Ui& ui, Vec2 at, std::uint8_t& format, std::uint8_t& quality) {
  std::vector<widgets::ComboItem> items;
  // A row's position is its format number, which the callback relies on when it casts the index
  // back. A stored number above 2 ticks no row and is shown as TIFF, the same fallback
  // image_extension takes.
  for (std::uint8_t f = 0; f < 3; ++f) items.push_back({kFormatNames[f], format == f});
  (void)widgets::combo(ui, at, kComboWidth, t("Format"), kFormatNames[std::min<std::uint8_t>(format, 2)],
                       items, [&](std::size_t i) {
                         const auto f = static_cast<std::uint8_t>(i);
                         // The test needs the old format, so it comes before the assignment below.
                         // Going from PNG to JPEG resets the quality, and so does JPEG to PNG and
                         // back; picking JPEG while it is already set leaves the quality alone.
                         if (f == 1 && format != 1) quality = kFirstJpegQuality;
                         format = f;
                         return true;
                       });
}

void smallest_choices(Ui& ui, Vec2 at, std::uint32_t& pixels) {
  std::vector<widgets::ComboItem> items;
  for (const std::uint32_t value : kSmallestSides) items.push_back({smallest_label(value), pixels == value});
  (void)widgets::combo(ui, at, kComboWidth, t("Exclude images smaller than"), smallest_label(pixels),
                       items, [&](std::size_t i) {
                         pixels = kSmallestSides[i];
                         return true;
                       });
}

bool export_button(Ui& ui, Vec2 at, bool enabled) {
  const std::string_view label = t("Export");
  // The body measures the same label in the same font to place this button against the right edge.
  // A change to the font or size here must be made there as well, or the button no longer ends at
  // that edge.
  const float w = widgets::pill_size(theme::text_size(ui.ctx(), theme::medium(12.5f), label).x).x;
  Ui cell = ui.child("export-button", Rect{at.x, at.y, at.x + w, at.y + kRow});
  cell.set_enabled(enabled);
  return widgets::pill_button(cell, {at.x, at.y + 1}, label, true).clicked && enabled;
}

namespace {

std::string_view title_of(export_ui::ExportPage kind) {
  switch (kind) {
    case export_ui::ExportPage::Text:
      return t("Export to Text");
    case export_ui::ExportPage::AllImages:
      return t("Export All Images");
    default: return t("Export to Image");
  }
}

}  // namespace

}  // namespace folium_ui::export_ui

namespace folium_ui {

using namespace export_ui;

// The body, top to bottom: the title, the rows of the kind and its note, the pages, then
// Export (only while the pages hold one) and Cancel.
float ExportFamily::body(Ui& ui, dialogs::DialogOutcome& outcome) {
  auto& ctx = ui.ctx();
  const theme::Tokens tokens = theme::Tokens::get(ctx);
  const theme::FontId font = dialogs::body_font(ctx);
  const auto kind = static_cast<export_ui::ExportPage>(outcome.dialog.page);
  ExportOptions& options = options_;
  const auto id = documents_.active();
  const canvas::DocView* view = id ? documents_.view(*id) : nullptr;
  const folium_engine::Document* doc = view ? documents_.document(*id) : nullptr;
  // Stays 0 when there is no active document, or its view or document can't be found; the body is
  // still laid out and nothing here dereferences a null document.
  const std::size_t count = doc != nullptr ? doc->info.pages.size() : 0;

  dialogs::Column col{ui, ui.rect().y0};
  col.text(title_of(kind), theme::semibold(18), tokens.text);
  col.space(8);
  const float value_x = col.x() + 200;
  // Draws at the column's current height without advancing it, so the control that follows lands
  // on the same row. The `col.space(kRow + 6)` after each pair moves past both. The child is named
  // from the label's text, which keeps the rows' labels apart.
  const auto label = [&](std::string_view text) {
    Ui cell = ui.child(widgets::Salt("export-label", text).c_str(), ui.rect());
    (void)widgets::wrapped_text(cell, {col.x(), col.y + 6}, text, font, tokens.text_muted, false);
  };
  if (kind == export_ui::ExportPage::Image) {
    label(t("Resolution"));
    resolution_choices(ui, {value_x, col.y}, options.dpi);
    col.space(kRow + 6);
    label(t("Format"));
    format_choices(ui, {value_x, col.y}, options.format, options.quality);
    col.space(kRow + 6);
    // Only JPEG has a quality row, so the body's height, returned at the end, depends on the
    // format chosen.
    if (options.format == 1) {
      label(t("Quality"));
      // A stored quality outside 10 to 100 is pulled into range before the slider sees it, and the
      // result is written back below. A stored 5 therefore becomes 10 merely by this row being
      // drawn.
      double quality = std::clamp<double>(options.quality, 10, 100);
      Ui cell = ui.child("export-quality", ui.rect());
      (void)widgets::slider(cell, Rect{value_x, col.y, value_x + 240, col.y + kRow - 4},
                             t("Quality"), quality, 10, 100, 1, 0, "");
      // Clamped again so that the cast can't leave the byte's range; the cast drops fractions, so
      // 85.9 is stored as 85.
      options.quality = static_cast<std::uint8_t>(std::clamp(quality, 10.0, 100.0));
      col.space(kRow + 6);
    }
    col.text(fmt(t("One {f} file per page, named after the document."),
                 {{"f", kFormatNames[std::min<std::uint8_t>(options.format, 2)]}}),
             dialogs::small_font(ctx), tokens.text_faint);
  } else if (kind == export_ui::ExportPage::AllImages) {
    label(t("Exclude images smaller than"));
    smallest_choices(ui, {value_x, col.y}, options.min_pixels);
    col.space(kRow + 6);
    col.text(t("Each image once, named after the document and page. JPEG images are saved "
               "unchanged; others as PNG."),
             dialogs::small_font(ctx), tokens.text_faint);
  } else {
    col.text(t("Plain text in reading order; pages are separated by form feeds."),
             dialogs::small_font(ctx), tokens.text_faint);
  }
  col.space(6);
  col.text(t("Pages"), theme::semibold(12.5f), tokens.text);
  col.space(4);
  {
    Ui range = ui.child("export-range", ui.rect());
    // The page chooser returns the height it took, which moves the column on by as much as it
    // needed.
    col.space(options.pages.ui(range, {col.x(), col.y}, count));
  }
  col.space(12);

  // Asked after the page chooser has run, with the same count it was given. An empty selection
  // disables Export, and `start` checks for one again.
  const bool any = !options.pages.pages(count).empty();
  const theme::FontId button_font = theme::medium(12.5f);
  const float export_w =
      widgets::pill_size(theme::text_size(ctx, button_font, t("Export")).x).x;
  const float cancel_w =
      widgets::pill_size(theme::text_size(ctx, button_font, t("Cancel")).x).x;
  // Laid out from the right edge inwards, which is why both widths are measured first. With the
  // edge at 700 and widths of 80 and 70, Export starts at 620 and Cancel at 620 - 8 - 70 = 542.
  const float export_x = ui.rect().x1 - export_w;
  const bool confirm = export_button(ui, {export_x, col.y}, any);
  bool cancel = false;
  {
    const float cancel_x = export_x - 8 - cancel_w;
    Ui cell = ui.child("export-cancel", Rect{cancel_x, col.y, cancel_x + cancel_w, col.y + kRow});
    cancel = widgets::pill_button(cell, {cancel_x, col.y + 1}, t("Cancel"), false).clicked;
  }
  col.space(kRow);
  // The export starts from the page the dialog was on when the frame began.
  if (confirm)
    outcome.then(dialogs::Stage::WhileOpen, [this](dialogs::StepContext& c) {
      // The step runs later than this drawing code, so it looks at the dialog it is handed instead
      // of the `kind` read above. If there is none, or it is another dialog, nothing starts.
      if (c.at_start && c.at_start->kind == DialogId{"Export"})
        start(static_cast<export_ui::ExportPage>(c.at_start->page));
    });
  // Export closes the dialog even when `start` then returns early, for example because the
  // document's permissions forbid it; that refusal is shown as a notice.
  outcome.close = confirm || cancel;
  return col.y - ui.rect().y0;
}

}  // namespace folium_ui

namespace folium_ui::dialogs {

namespace {

// The pages as the state report names them, in the order of `ExportPage`.
constexpr std::array<std::string_view, 3> kExportPages{"Image", "Text", "AllImages"};

}  // namespace

void register_export_dialogs(DialogRegistry& r) {
  // The array is indexed by the dialog's page number, which is the ExportPage value that
  // open_dialog stores, body casts back and the job keeps as its mode. Reordering one means
  // reordering all of them.
  r.add("Export", bound(720).with_pages(kExportPages));
}

}  // namespace folium_ui::dialogs

namespace folium_ui {

// The name must be the one registered above and used by open_dialog, since it is what ties the
// drawn body to the dialog.
void ExportFamily::bind_dialogs(dialogs::DialogBindings& bindings) {
  bindings.bind("Export", dialogs::drawn_by(*this, &ExportFamily::body));
}

}  // namespace folium_ui
