// The custom stamps on screen: the palette's Custom section, the making of a stamp from a
// picked file (the size checks, the Create Custom Stamp dialog and its confirm step), and
// arming a stamp as the page tool.

#include "folium/ui/comments/stamps_ui.hpp"

#include <filesystem>

#include "folium/ui/shared/dialog_parts.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/comments/custom_stamps.hpp"
#include "folium/ui/comments/family.hpp"
#include "folium/ui/dialog_outcome.hpp"
#include "folium/ui/look/logo.hpp"
#include "folium/ui/shared/file_reading.hpp"
#include "folium/ui/i18n/describe.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/fields.hpp"
#include "folium/ui/look/fonts.hpp"
#include "folium/ui/look/widgets.hpp"
#include "folium/ui/look/widgets_wrapped.hpp"
#include "folium/ui/shared/panel_parts.hpp"
#include "folium/ui/i18n/system_reasons.hpp"

namespace folium_ui {

namespace stamps_ui {
namespace gui = loom_ui::gui;
using gui::Rect;
using gui::Ui;

namespace {

constexpr float kButtonHeight = 28;
constexpr std::size_t kFieldChars = 200;

}  // namespace

}  // namespace stamps_ui

// A custom stamp is identified by its position in custom_, so a change that shifts positions must
// also drop or update the armed tool.
bool CustomStamps::armed(std::size_t index) const {
  const canvas::QuickTool* tool = workspace_.armed();
  return tool != nullptr && tool->is(canvas::QuickTool::Kind::CustomStamp) &&
         tool->index == index;
}

// Draws one heading per category, in the sorted order categories() returns, and goes through the
// whole list under each to pick out its stamps. So k is always a position in custom_, the index
// that arming and deletion need, and not a position within the category. Returns the bottom of the
// create button.
float CustomStamps::palette_section(loom_ui::gui::Ui& ui, float top, theme::Color heading_colour) {
  using namespace stamps_ui;
  namespace gui = loom_ui::gui;
  using gui::Rect;
  using gui::Ui;
  auto& ctx = ui.ctx();
  const theme::Tokens tokens = theme::Tokens::get(ctx);
  const float x0 = ui.rect().x0;
  const float width = ui.rect().width();
  float y = widgets::section_title(ui, {x0, top}, i18n::en("Custom"));
  // The erase waits until both loops are done, because `stamp` refers into custom_ and the loops
  // are still walking it.
  std::optional<std::size_t> deletion;
  const theme::FontId heading_font = theme::proportional(12);
  const theme::FontId name_font = theme::proportional(13);
  for (const std::string& category : categories(custom_)) {
    // Measured on a fixed sample with a tall letter and a descender, so the heading's height does
    // not depend on the letters in the category.
    const float line = theme::text_size(ctx, heading_font, "Ag").y;
    {
      Ui heading = ui.child(widgets::Salt("stamp-category", category).c_str(), ui.rect());
      theme::paint_text(heading, {x0, y + 2}, heading_font, heading_colour,
                        widgets::left_text(ctx, category, heading_font, width));
      // Passes the full category even when the painted heading was shortened to fit.
      heading.interact("heading", {x0, y, x0 + width, y + line + 4}, gui::Role::Label, category,
                       gui::Sense{false, false, false});
    }
    y += line + 4;
    for (std::size_t k = 0; k < custom_.size(); ++k) {
      const CustomStamp& stamp = custom_[k];
      if (stamp.category != category) continue;
      const Rect row{x0, y, x0 + width, y + kButtonHeight};
      const bool selected = armed(k);
      gui::WidgetFlags flags;
      flags.selected = selected;
      flags.toggled = selected;
      flags.clickable = true;
      // The id comes from the list position, so stamps with equal names in one category still get
      // separate widgets and menus.
      Ui cell = ui.child(static_cast<std::uint64_t>(0xc5'7a30'0000ULL + k), ui.rect());
      const auto r = cell.interact("custom-stamp", row, gui::Role::Button, stamp.name, {}, flags);
      if (selected || r.hovered)
        cell.painter().rect_filled(row, selected ? tokens.accent_tint : tokens.hover, 4);
      widgets::row_text(cell, row.x0 + 8, (row.y0 + row.y1) / 2, stamp.name, name_font,
                        selected ? tokens.accent_text : tokens.text, row.width() - 16);
      if (r.hovered) ctx.set_cursor(gui::Cursor::PointingHand);
      if (r.clicked) arm_custom(k);
      // The button's menu, opened by a secondary click.
      bool& open = ctx.memory<bool>(gui::derive_id(r.id, "menu"));
      // Kept between frames under the button's id, so the menu stays where the secondary click
      // happened while the mouse moves on.
      gui::Vec2& at = ctx.memory<gui::Vec2>(gui::derive_id(r.id, "menu-at"));
      if (r.secondary_clicked) {
        open = true;
        at = ctx.mouse();
      }
      if (open) {
        const panels::RowMenuEntry entries[] = {{i18n::t("Delete stamp"), true}};
        if (panels::row_menu(ctx, tokens, "custom-stamp-menu-" + std::to_string(k), at, entries,
                             open, r.secondary_clicked))
          deletion = k;
      }
      y = row.y1;
    }
  }
  if (deletion) {
    custom_.erase(custom_.begin() + static_cast<std::ptrdiff_t>(*deletion));
    // Erasing moves every later stamp down by one. With three stamps and index 2 armed, deleting
    // the first would leave the tool pointing past the end, so the page tool goes back to
    // selecting.
    workspace_.choose_select();
  }
  y += 4;
  const auto create = widgets::pill_button(ui, {x0, y}, i18n::t("Create custom stamp…"), false);
  widgets::hover_text(ui, create, i18n::t("From a PDF page or an image"));
  if (create.clicked) pick_file();
  return create.rect.y1;
}

// Draws the dialog from draft_, which start_custom() must have filled. The fields edit the draft
// in place, and custom_ stays unchanged until create_custom() runs on confirmation.
float CustomStamps::create_body(loom_ui::gui::Ui& ui, dialogs::DialogOutcome& outcome) {
  using namespace stamps_ui;
  namespace gui = loom_ui::gui;
  using gui::Rect;
  using gui::Ui;
  using i18n::t;
  auto& ctx = ui.ctx();
  const theme::Tokens tokens = theme::Tokens::get(ctx);
  StampDraft& draft = draft_;
  const std::vector<std::string> known = categories(custom_);
  dialogs::Column col{ui, ui.rect().y0};
  col.title(t("Create Custom Stamp"));
  col.text(i18n::fmt(t("From {file}"), {{"file", draft.file}}), dialogs::body_font(ctx),
           tokens.text_muted);
  col.space(8);
  // The "stamp-create" grid: labels in the first column, fields 10 points right of the
  // widest label, rows 8 points apart.
  constexpr float kRow = 30, kField = 200, kDrop = 24, kAcross = 10, kDown = 8;
  const theme::FontId font = dialogs::body_font(ctx);
  const std::string category_label(t("Category:")), name_label(t("Name:"));
  // Taken from the translated labels, so the fields line up in every language.
  const float label_w = std::max(widgets::text_width(ctx, category_label, font),
                                 widgets::text_width(ctx, name_label, font));
  const float field_x = col.x() + label_w + kAcross;
  const float line = theme::text_size(ctx, font, "Ag").y;
  const auto row_label = [&](const char* salt, const std::string& text) {
    Ui cell = ui.child(salt, ui.rect());
    theme::paint_text(cell, {col.x(), col.y + (kRow - line) / 2}, font, tokens.text, text);
    cell.interact("label", {col.x(), col.y, col.x() + label_w, col.y + kRow}, gui::Role::Label,
                  text, gui::Sense{false, false, false});
  };
  row_label("stamp-create-category-label", category_label);
  {
    Ui grid = ui.child("stamp-create", ui.rect());
    const Rect field{field_x, col.y, field_x + kField, col.y + kRow};
    const auto r = widgets::text_field(grid, field, category_label, draft.category, kFieldChars);
    // The hint shows only while the field is empty and unfocused. It is painted after the field,
    // so it lies on top.
    if (draft.category.empty() && !r.has_focus)
      theme::paint_text(grid, {field.x0 + 8, col.y + (kRow - line) / 2}, font, tokens.text_faint,
                        t("e.g. My stamps"));
    // Offers the categories already in use. With no stamps yet there is nothing to choose, so only
    // the text field appears.
    if (!known.empty()) {
      std::vector<widgets::ComboItem> items;
      for (const auto& c : known) items.push_back({c, c == draft.category});
      (void)widgets::combo(grid, {field.x1 + 4, col.y}, kDrop, t("Category:"), "", items,
                           [&](std::size_t i) {
                             // The items were built from `known` in the same order, so the chosen
                             // index applies to it directly. The choice replaces whatever was
                             // typed.
                             draft.category = known[i];
                             return true;
                           });
    }
  }
  col.y += kRow + kDown;
  row_label("stamp-create-name-label", name_label);
  {
    Ui grid = ui.child("stamp-create-name", ui.rect());
    (void)widgets::text_field(grid, {field_x, col.y, field_x + kField, col.y + kRow}, name_label,
                              draft.name, kFieldChars);
  }
  col.y += kRow;
  col.space(12);
  // Judged on trimmed text, as create_custom() stores it, so a name of spaces alone does not
  // enable OK.
  const bool ready = !trimmed(draft.category).empty() && !trimmed(draft.name).empty();
  return col.confirm_or_cancel(outcome, dialogs::Stage::AfterClose,
                               [this](dialogs::StepContext&) { create_custom(); },
                               {t("OK"), true, 8, ready});
}

// ---- The application's part ----

namespace {

// Shown by both start_custom() and create_custom(). The figure is written into the text, so it
// must follow any change to kMaxAllStampBytes.
constexpr std::string_view kNoRoom =
    i18n::en("There is no room for another custom stamp (at most 32 MB in all); delete one first");

}  // namespace

void CustomStamps::arm(folium_annot::StampKind kind) {
  canvas::QuickTool tool;
  tool.kind = canvas::QuickTool::Kind::Stamp;
  tool.sub = std::string(kind.name());
  workspace_.arm(tool);
}

// The index must be a valid position in custom_; the tool keeps the number, not the stamp.
void CustomStamps::arm_custom(std::size_t index) {
  canvas::QuickTool tool;
  tool.kind = canvas::QuickTool::Kind::CustomStamp;
  tool.index = static_cast<std::uint32_t>(index);
  workspace_.arm(tool);
}

// Passes the single-stamp limit on to the reading step, so an oversized file comes back as a
// failure instead of as bytes. The callback holds `this`, so this object must still exist when it
// runs.
void CustomStamps::pick_file() {
  pickers::DialogRequest request;
  request.title = i18n::t("Select a file for the stamp");
  request.filters = {{std::string(i18n::t("PDF or image")),
                      {"pdf", "png", "jpg", "jpeg", "tif", "tiff", "gif", "bmp", "jp2", "j2k",
                       "jpx"}}};
  (void)dialogs_.ask_and_read(
      request, std::nullopt, stamps_ui::kMaxStampBytes,
      [this](std::string path, std::expected<std::vector<std::uint8_t>, files::ReadFailure> bytes) {
        // The name goes into notices and later into the JSON settings, which need valid UTF-8,
        // while a file name on disk may hold other bytes.
        std::string file = files::valid_utf8(std::filesystem::path(path).filename().string());
        if (!bytes) {
          if (bytes.error().too_large())
            notices_.notify("{file} is too large for a stamp (at most {n} MB)",
                            {{"file", file}, {"n", "4"}});
          else
            notices_.notify("Couldn't read {name}: {e}",
                            {{"name", files::valid_utf8(path)}, {"e", i18n::describe(bytes.error())}});
          return;
        }
        start_custom(std::move(file), std::move(*bytes));
      });
}

// Checks the limits, then prepares the draft and opens the dialog. Nothing is added to custom_
// here.
void CustomStamps::start_custom(std::string file, std::vector<std::uint8_t> bytes) {
  // Tested here as well as in the reading step, so the limit holds however the bytes arrive.
  if (bytes.size() > stamps_ui::kMaxStampBytes) {
    notices_.notify("{file} is too large for a stamp (at most {n} MB)", {{"file", file}, {"n", "4"}});
    return;
  }
  // Counts raw bytes, not their longer Base64 form. A sum exactly at the limit is accepted.
  if (stamps_ui::stored_bytes(custom_) + bytes.size() > stamps_ui::kMaxAllStampBytes) {
    notices_.notify(kNoRoom);
    return;
  }
  stamps_ui::StampDraft draft;
  // Must come before `file` is moved below. "seal.v2.png" proposes "seal.v2", while ".png"
  // proposes an empty name, which keeps OK disabled until one is typed.
  draft.name = stamps_ui::proposed_name(file);
  // Suggests the category of the last stamp in the list, so several stamps for one category can be
  // added in a row.
  draft.category = custom_.empty() ? std::string("My stamps") : custom_.back().category;
  draft.file = std::move(file);
  draft.data = folium_cos::bytes::make_buffer(std::move(bytes));
  // Set before the dialog opens, because create_body() draws from draft_.
  draft_ = std::move(draft);
  dialogs_.open("CreateStamp");
}

void CustomStamps::create_custom() {
  // Takes the draft out and leaves an empty one, so draft_ does not hold on to the file's bytes
  // whether or not the stamp is added.
  stamps_ui::StampDraft draft = std::exchange(draft_, stamps_ui::StampDraft{});
  // Tested again because the list may have changed since start_custom(). The settings reader skips
  // stamps that would pass this total, so a stamp added beyond it could be lost on the next load.
  if (stamps_ui::stored_bytes(custom_) + (draft.data ? draft.data->size() : 0) >
      stamps_ui::kMaxAllStampBytes) {
    notices_.notify(kNoRoom);
    return;
  }
  // Appended at the end, so the positions of the existing stamps stay valid.
  custom_.push_back(stamps_ui::CustomStamp{stamps_ui::trimmed(draft.category),
                                                 stamps_ui::trimmed(draft.name), draft.file, 0,
                                                 std::move(draft.data)});
  // The new stamp is the last element, and it becomes the page tool at once, ready to place.
  arm_custom(custom_.size() - 1);
}

}  // namespace folium_ui
