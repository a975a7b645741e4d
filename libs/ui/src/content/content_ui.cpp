// Added text boxes and pictures on the screen: drafts and their check, finishing them into
// edits, the picture changes, the drag geometry and the picture file dialogs.

#include "folium/engine/edit.hpp"
#include "folium/ui/content/content_ui.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "folium/cos/utf8.hpp"
#include "folium/engine/session.hpp"
#include "folium/fonts/win_ansi.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/content/family.hpp"
#include "folium/ui/shared/file_reading.hpp"
#include "folium/ui/look/swatches.hpp"
#include "folium/ui/content/content_panels.hpp"
#include "folium/ui/content/on_page.hpp"
#include "folium/ui/look/logo.hpp"
#include "folium/ui/i18n/describe.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/fields.hpp"
#include "folium/ui/look/icons.hpp"
#include "folium/ui/look/widgets.hpp"
#include "folium/ui/look/widgets_wrapped.hpp"
#include "folium/ui/i18n/system_reasons.hpp"
#include "folium/ui/page_pointer.hpp"
#include "loom/ui/gui/cursor_images.hpp"

namespace folium_ui::content_ui {

namespace {

namespace E = folium_engine;
using folium_edit::added::Content;
using folium_edit::added::PictureContent;

// The text without trailing white space; leading white space stays.
std::string trimmed_end(std::string_view text) {
  // Needs trim_white_space to return a view into `text` itself: the end of the kept part is found
  // by subtracting the two data pointers. For "  ab  " the view starts at 2 with length 2, so the
  // first 4 bytes, "  ab", are kept.
  const std::string_view both = folium_cos::utf8::trim_white_space(text);
  if (both.empty()) return {};
  return std::string(text.substr(0, static_cast<std::size_t>(both.data() - text.data()) +
                                        both.size()));
}

// Takes a rectangle given by two opposite corners in either order and returns left, bottom, right,
// top: {200, 50, 100, 80} becomes {100, 50, 200, 80}. The geometry below relies on r[0] <= r[2]
// and r[1] <= r[3].
std::array<double, 4> ordered(const std::array<double, 4>& r) {
  return {std::min(r[0], r[2]), std::min(r[1], r[3]), std::max(r[0], r[2]),
          std::max(r[1], r[3])};
}

}  // namespace

TextContent default_format() {
  TextContent t;
  t.font_size = 12;
  return t;
}

// Looks for a character that can't be drawn in the text as finish() would store it, without
// trailing white space. The open editor asks on each frame it is drawn, so the last question and
// its answer are kept; a change of text, format or rectangle makes a new key and a new scan.
std::optional<char32_t> undrawable(const TextDraft& draft, UndrawableCache& cache) {
  TextContent key = draft.format;
  key.text = trimmed_end(draft.text);
  key.rect = draft.rect;
  // An entry whose `found` is empty is also an answer: that text was checked and can be drawn.
  if (cache.last && cache.last->key == key) return cache.last->found;
  const auto found = folium_edit::added::first_undrawable(key);
  cache.last = UndrawableCache::Entry{std::move(key), found};
  return found;
}

// Shows both the character and its code point, since some characters have no visible shape and
// could not be told from the quotes alone.
std::string undrawable_message(char32_t c) {
  std::string shown;
  folium_cos::utf8::append_utf8(shown, c);
  const std::string code = "U+" + folium_fonts::code_point_digits(c);
  return i18n::fmt("The PDF text fonts can't draw “{c}” ({code}). Choose supported text.",
                   {{"c", shown}, {"code", code}});
}

// Callers ask this before finish(), which does not check the characters itself. True means the
// draft must stay open; the focus flag then makes show_editor() give the box the keyboard again.
// Without a draft there is nothing to hold.
bool ContentView::hold_blocked() {
  if (!draft) return false;
  if (!undrawable(*draft, undrawable_cache)) return false;
  draft->focus = true;
  return true;
}

// Brings the stored references in line with the present items. They are positions within a page,
// so an edit or undo can leave them pointing past the end. An item that shrinks out of range is
// dropped, but a draft for a new box stays, because it refers to no item yet.
void ContentView::revalidate(const std::vector<Added>& items) {
  const auto count = [&](std::uint64_t page) { return on_page(items, page).size(); };
  // A pending selection waits here until its item exists. With two items on the page, finish()
  // asks for index 2; 2 < 2 fails until the edit lands and the count is 3. This comes before the
  // check of `selected`, so the promoted reference is checked too.
  if (select_next && select_next->index < count(select_next->page)) {
    selected = select_next;
    select_next.reset();
  }
  if (selected && selected->index >= count(selected->page)) selected.reset();
  if (drag && drag->item.index >= count(drag->item.page)) drag.reset();
  if (draft && draft->editing && draft->index >= count(draft->page)) draft.reset();
}

// Gives each item of the page its index, which counts only the items on that page, in list order.
// Items on pages 0, 1, 0 give page 0 the pairs (0, first) and (1, third). The pointers lead into
// `items` and hold only while that list is unchanged.
std::vector<std::pair<std::uint32_t, const Added*>> on_page(const std::vector<Added>& items,
                                                           std::uint64_t page) {
  std::vector<std::pair<std::uint32_t, const Added*>> out;
  for (const Added& item : items)
    if (item.page == page) out.emplace_back(static_cast<std::uint32_t>(out.size()), &item);
  return out;
}

// Turns a closed draft into at most one edit. A new box is added unless empty; a retyped item is
// deleted when emptied, left alone when its text is the same, and otherwise updated. `items` must
// be the list from before the edit, because the new item's index is taken from its length.
std::optional<E::Edit> finish(ContentView& view, TextDraft draft,
                              const std::vector<Added>& items) {
  const std::string text = trimmed_end(draft.text);
  const bool empty = text.empty();
  if (!draft.editing) {
    if (empty) return std::nullopt;
    // The item does not exist yet: its index is the present count, the place it takes when it is
    // added at the end. revalidate() selects it once it is there.
    view.select_next =
        ItemRef{draft.page, static_cast<std::uint32_t>(on_page(items, draft.page).size())};
    TextContent content = draft.format;
    content.text = text;
    content.rect = draft.rect;
    return E::Edit(E::Edit::AddText{static_cast<std::size_t>(draft.page), std::move(content)});
  }
  const E::AddedItem item{static_cast<std::size_t>(draft.page), draft.index};
  if (empty) return E::Edit(E::Edit::DeleteContent{item});
  const auto listed = on_page(items, draft.page);
  if (draft.index >= listed.size()) return std::nullopt;
  const auto* existing = std::get_if<TextContent>(&listed[draft.index].second->content.form);
  if (!existing || existing->text == text) return std::nullopt;
  // Starts from the item as it is now, not from the draft's format, so a format or position
  // changed while the box was open is kept and only the text is replaced.
  TextContent changed = *existing;
  changed.text = text;
  return E::Edit(E::Edit::UpdateContent{item, Content{std::move(changed)}});
}

// Page coordinates grow upwards, so the click becomes the top left corner and the box hangs below
// it, one line of 1.2 times the font size high and 200 wide. A click at (100, 700) with size 12
// gives {100, 685.6, 300, 700}.
TextDraft draft_at(std::uint64_t page, double x, double y, const TextContent& format) {
  TextDraft d;
  d.format = format;
  // The format may come from an existing item; its text and place must not leak into the new box.
  d.format.text.clear();
  d.format.rect = {};
  d.page = page;
  d.rect = {x, y - 1.2 * format.font_size, x + 200, y};
  d.focus = true;
  return d;
}

// Turns about the centre by swapping the half width and half height: {0, 0, 100, 40} becomes {30,
// -30, 70, 70}. The item must hold a picture, or std::get throws.
E::Edit turned(ItemRef item, const Added& picture, bool clockwise) {
  PictureContent p = std::get<PictureContent>(picture.content.form);
  const auto r = ordered(p.rect);
  const double cx = (r[0] + r[2]) / 2, cy = (r[1] + r[3]) / 2;
  const double hw = (r[3] - r[1]) / 2, hh = (r[2] - r[0]) / 2;
  p.rect = {cx - hw, cy - hh, cx + hw, cy + hh};
  // Quarter turns count counterclockwise, so a clockwise turn adds 3 instead of subtracting 1,
  // which keeps the sum from going below zero. From 0, clockwise gives 3, and a counterclockwise
  // turn then gives 4 % 4 = 0 again.
  p.quarter_turns = static_cast<std::uint8_t>((p.quarter_turns + (clockwise ? 3 : 1)) % 4);
  return E::Edit(E::Edit::UpdateContent{{static_cast<std::size_t>(item.page), item.index},
                                        Content{p}});
}

// Toggles one flag and leaves the rectangle, turns and crop alone, so the same flip twice restores
// the picture. Like turned(), it needs an item that holds a picture.
E::Edit flipped(ItemRef item, const Added& picture, bool horizontal) {
  PictureContent p = std::get<PictureContent>(picture.content.form);
  (horizontal ? p.flip_h : p.flip_v) = !(horizontal ? p.flip_h : p.flip_v);
  return E::Edit(E::Edit::UpdateContent{{static_cast<std::size_t>(item.page), item.index},
                                        Content{p}});
}

// Converts stored fractions to the whole percentages of the crop fields: 0.126 shows as 13. Each
// side stops at 45, so two opposite sides leave at least 10% of the picture. Values that are not
// finite are caught first, because std::clamp lets a NaN through.
std::array<double, 4> crop_percent(const Added& picture) {
  std::array<double, 4> out{};
  const auto& crop = std::get<PictureContent>(picture.content.form).crop;
  for (std::size_t i = 0; i < 4; ++i)
    out[i] = std::isfinite(crop[i]) ? std::round(std::clamp(crop[i] * 100, 0.0, 45.0)) : 0;
  return out;
}

// The way back from crop_percent(), with the same limits and rounding: a typed 12.5 is stored as
// 0.13.
std::optional<E::Edit> cropped(ItemRef item, const Added& picture, std::array<double, 4> percent) {
  PictureContent p = std::get<PictureContent>(picture.content.form);
  std::array<double, 4> crop{};
  for (std::size_t i = 0; i < 4; ++i)
    crop[i] = std::round(std::clamp(std::isfinite(percent[i]) ? percent[i] : 0.0, 0.0, 45.0)) / 100;
  // Comparing after rounding means that a change too small to reach the next whole percentage,
  // such as 12 to 12.4, makes no edit and no undo step.
  if (crop == p.crop) return std::nullopt;
  p.crop = crop;
  return E::Edit(E::Edit::UpdateContent{{static_cast<std::size_t>(item.page), item.index},
                                        Content{p}});
}

// Walks the page's items from last to first, so where items overlap the later one is picked.
// `slack` is in page units and widens the box on each side; page_step() and page_overlays() scale
// it from screen units.
std::optional<std::uint32_t> hit(const std::vector<Added>& items, std::uint64_t page, double x,
                                 double y, double slack) {
  const auto listed = on_page(items, page);
  for (auto it = listed.rbegin(); it != listed.rend(); ++it) {
    const auto r = ordered(it->second->rect);
    if (x >= r[0] - slack && x <= r[2] + slack && y >= r[1] - slack && y <= r[3] + slack)
      return it->first;
  }
  return std::nullopt;
}

// Tests a square around each corner, not a circle. When a box is so small that the squares
// overlap, the first match wins: left before right, and bottom before top.
std::optional<Handle> corner_at(const std::array<double, 4>& rect, double x, double y,
                                double reach) {
  const auto r = ordered(rect);
  for (const bool left : {true, false})
    for (const bool bottom : {true, false}) {
      const double cx = left ? r[0] : r[2], cy = bottom ? r[1] : r[3];
      if (std::fabs(x - cx) <= reach && std::fabs(y - cy) <= reach)
        return Handle{false, left, bottom};
    }
  return std::nullopt;
}

// One factor for both sides keeps a picture's proportions. The larger of the two wins: a 100 by 50
// picture grown by 10 and 20 gives 1.1 and 1.4, so 1.4. Pulling in only one side therefore does
// not shrink it. The floor of 0.05 keeps the size above zero, and a side without length counts as
// unchanged.
double picture_factor(double w, double h, double dx, double dy) {
  const double wide = w > 0 ? (w + dx) / w : 1;
  const double high = h > 0 ? (h + dy) / h : 1;
  return std::max(std::max(wide, high), 0.05);
}

// Computes the rectangle for a drag from its starting rectangle and the total movement.
// page_step() uses it for the final edit and page_overlays() for the preview, so both show the
// same result.
std::array<double, 4> dragged(const std::array<double, 4>& rect, Handle handle, double dx,
                              double dy, bool picture) {
  auto r = ordered(rect);
  if (handle.whole) {
    const double height = r[3] - r[1];
    r = {r[0] + dx, r[1] + dy, r[2] + dx, r[3] + dy};
    if (!picture) r[1] = r[3] - height;
    return r;
  }
  // The growth of the moved edges: moving the left edge left or the bottom edge down
  // makes the box larger.
  double grow_x = handle.left ? -dx : dx;
  // Growth is positive when the box gets larger, whichever corner is held, so the picture scaling
  // below needs no case for each corner.
  double grow_y = handle.bottom ? -dy : dy;
  if (picture) {
    const double w = r[2] - r[0], h = r[3] - r[1];
    // Replaces the two separate growths by one scaling: a 100 by 50 picture pulled by 10 and 20
    // scales by 1.4 and grows by 40 and 20. The corner opposite the handle stays where it is.
    const double s = picture_factor(w, h, grow_x, grow_y);
    grow_x = w * (s - 1);
    grow_y = h * (s - 1);
  }
  if (handle.left)
    r[0] -= grow_x;
  else
    r[2] += grow_x;
  if (handle.bottom)
    r[1] -= grow_y;
  else
    r[3] += grow_y;
  // A text box's corner may be dragged past the opposite one: a right edge at 100 moved by -130
  // ends at -30, and ordering turns that into a box from -30 to 0.
  return ordered(r);
}

}  // namespace folium_ui::content_ui

namespace folium_ui {

// Shared by the picture commands: asks for a file, reads it and hands its name and bytes to `use`.
// The callback runs after the dialog is answered, so whatever it needs must be captured by value.
// It is not called when reading fails.
void ContentTools::pick_image(std::string_view title, std::optional<folium_engine::DocId> target,
                              UsePicture use) {
  pickers::DialogRequest request;
  request.title = std::string(i18n::t(title));
  request.filters = {{std::string(i18n::t("Images")),
                      {"png", "jpg", "jpeg", "tif", "tiff", "gif", "bmp", "jp2", "j2k", "jpx"}}};
  // A refusal (another dialog open, no picker) is told by the broker's own notification;
  // an answer for a document that changed meanwhile is dropped by it.
  (void)dialogs_.ask_and_read(
      request, target, content_ui::kMaxPictureBytes,
      [this, use = std::move(use)](std::string path,
                                   std::expected<std::vector<std::uint8_t>, files::ReadFailure> bytes) {
        if (!bytes) {
          // The size limit is spelled out in this message, so it has to be changed together with
          // kMaxPictureBytes.
          const std::string why = bytes.error().too_large()
                                      ? std::string(i18n::t("the file is larger than 64 MiB"))
                                      : i18n::describe(bytes.error());
          notices_.notify("Couldn't read {name}: {e}", {{"name", files::valid_utf8(path)}, {"e", why}});
          return;
        }
        // Only the last part of the path goes on as the picture's name, made valid UTF-8 because a
        // file name may hold other bytes.
        const std::string name =
            files::valid_utf8(std::filesystem::path(path).filename().string());
        if (use) use(name, folium_cos::bytes::make_buffer(std::move(*bytes)));
      });
}

void ContentTools::add_image_dialog() {
  pick_image("Choose an image", documents_.active(),
             [this](std::string name, folium_cos::bytes::Buffer bytes) {
               add_image(std::move(name), std::move(bytes));
             });
}

// Adds the picture to the page the view is on and arranges for it to be selected. The active
// document is looked up again, since this runs after the dialog and the reading of the file.
void ContentTools::add_image(std::string name, folium_cos::bytes::Buffer bytes) {
  const auto id = documents_.active();
  if (!id) return;
  canvas::DocView* view = documents_.view(*id);
  if (view == nullptr) return;
  const std::uint64_t page = view->page;
  // Counted before the edit, because this count is the index the new picture gets at the end of
  // the page's list. revalidate() later turns it into the selection.
  std::uint32_t before = 0;
  if (const auto* doc = documents_.document(*id))
    before = static_cast<std::uint32_t>(content_ui::on_page(doc->added, page).size());
  folium_engine::Edit::AddImage edit{static_cast<std::size_t>(page), std::nullopt, std::move(name),
                         std::move(bytes)};
  // A refused edit leaves the selection and the chosen tool as they were.
  if (!documents_.apply(folium_engine::Edit(std::move(edit)))) return;
  // The edit may have replaced the views' records: the tab is looked up again.
  if (documents_.view(*id) != nullptr) tabs_[*id].select_next = content_ui::ItemRef{page, before};
  workspace_.select_tool("edit");
}

// The reference is captured by value: the selection may move on while the dialog is open, and the
// picture replaced is the one chosen when it opened.
void ContentTools::replace_image_dialog(content_ui::ItemRef item) {
  pick_image("Replace image", documents_.active(),
             [this, item](std::string name, folium_cos::bytes::Buffer bytes) {
               (void)documents_.apply(folium_engine::Edit(folium_engine::Edit::ReplaceAddedImage{
                   {static_cast<std::size_t>(item.page), item.index}, std::move(name),
                   std::move(bytes)}));
             });
}

// Here `index` goes into an EditImage edit, not into the list of added items, so it must not be
// mixed up with ItemRef::index.
void ContentTools::replace_page_image_dialog(std::uint64_t page, std::size_t index) {
  pick_image("Replace image", documents_.active(),
             [this, page, index](std::string name, folium_cos::bytes::Buffer bytes) {
               (void)documents_.apply(folium_engine::Edit(folium_engine::Edit::EditImage{
                   static_cast<std::size_t>(page), index,
                   folium_engine::ImageEdit::Replace{std::move(name), std::move(bytes)}}));
             });
}

// The field's name is moved into the callback, which outlives this call. The file's name is not
// needed, so that parameter stays unnamed.
void ContentTools::choose_field_image(std::string field) {
  pick_image("Select Icon", documents_.active(),
             [this, field = std::move(field)](std::string, folium_cos::bytes::Buffer bytes) {
               (void)documents_.apply(folium_engine::Edit(folium_engine::Edit::SetFieldImage{field, std::move(bytes)}));
             });
}

}  // namespace folium_ui

// ---- The tools panel's sections ----

namespace folium_ui::content_ui {

namespace {

namespace gui = loom_ui::gui;

// Moves the column on by 12 in all, with the line in the middle, so callers need no spacing of
// their own around it.
void separator(panels::Column& col, const theme::Tokens& tokens) {
  col.space(6);
  col.ui.painter().line({col.x0(), col.y}, {col.x0() + col.width(), col.y}, tokens.border);
  col.space(6);
}

}  // namespace

}  // namespace folium_ui::content_ui

namespace folium_ui {

// The Edit image section of a selected picture: its turns, flips, replacement and crop.
void ContentTools::image_section(panels::Column& col, const theme::Tokens& tokens,
                                 content_ui::ItemRef item, const content_ui::Added& picture) {
  using namespace content_ui;
  namespace gui = loom_ui::gui;
  col.y = widgets::section_title(col.ui, {col.x0(), col.y}, "Edit image");
  // The controls only note what was asked for; the edit is applied after the whole section is
  // drawn, so at most one edit comes out of a frame here.
  std::optional<E::Edit> update;
  bool replace = false;
  constexpr float kButton = 28;
  const struct {
    const char* icon;
    std::string_view hover;
  } buttons[] = {{"rotate-ccw", "Rotate counterclockwise"},
                 {"rotate-cw", "Rotate clockwise"},
                 {"flip-horizontal-2", "Flip horizontal"},
                 {"flip-vertical-2", "Flip vertical"},
                 {"replace", "Replace image"}};
  float x = col.x0();
  // The position in `buttons` decides the action: 0 and 1 turn, 2 and 3 flip, 4 replaces.
  // Reordering the table means changing the index tests below too.
  for (std::size_t i = 0; i < std::size(buttons); ++i) {
    if (!icons::button(col.ui, {x, col.y}, buttons[i].icon, kButton, false,
                       i18n::t(buttons[i].hover))
             .clicked) {
      x += kButton + 4;
      continue;
    }
    if (i < 2) update = turned(item, picture, i == 1);
    if (i == 2 || i == 3) update = flipped(item, picture, i == 2);
    if (i == 4) replace = true;
    x += kButton + 4;
  }
  col.y += kButton + 6;
  (void)panels::label(col, i18n::t("Crop (% trimmed from each side)"),
                      theme::proportional(12), tokens.text_muted);
  col.space(4);
  // The fields show whole percentages; a change counts once a drag ends or a typed value
  // lands, so that dragging makes one edit.
  const auto shown = crop_percent(picture);
  std::array<double, 4> fields = shown;
  bool committed = false;
  // The letters follow the order of the crop array: left, bottom, right, top. Index 1 is therefore
  // the bottom, not the top.
  const char* letters[] = {"L", "B", "R", "T"};
  const float cell = (col.width() - 12) / 4;
  for (std::size_t i = 0; i < 4; ++i) {
    const float left = col.x0() + static_cast<float>(i) * (cell + 4);
    theme::paint_text(col.ui, {left, col.y + 4}, theme::proportional(12), tokens.text_muted,
                      letters[i]);
    const gui::Rect box{left + 12, col.y, left + cell, col.y + 24};
    const auto response = widgets::drag_value(col.ui, box, letters[i], fields[i], 0, 45, 0.5, 0, "%");
    if (response.drag_stopped || (response.changed && !response.dragged)) committed = true;
  }
  col.y += 24 + 4;
  // cropped() returns nothing when the rounded values match the picture's, and an earlier `update`
  // from a button then stays.
  if (committed)
    if (auto edit = cropped(item, picture, fields)) update = std::move(edit);
  if (replace) replace_image_dialog(item);
  if (update) (void)documents_.apply(std::move(*update));
  separator(col, tokens);
}

}  // namespace folium_ui

namespace folium_ui::content_ui {

// When first_section() returns true it has the panel to itself, and the usual sections are
// skipped.
void edit_sections(ContentTools& tools, panels::Column& col, const theme::Tokens& tokens) {
  if (tools.first_section(col, tokens)) {
    separator(col, tokens);
    return;
  }
  tools.edit_sections(col, tokens);
}

}  // namespace folium_ui::content_ui

namespace folium_ui {

// Handles keys for the selected item only while no box is being typed: Backspace and Escape then
// belong to show_editor(). Without permission to modify, Delete and Backspace are not consumed
// here and remain for other handlers.
void ContentTools::keys(loom_ui::gui::Context& ctx, canvas::DocView& view, bool may_modify) {
  content_ui::ContentView& cv = tabs_[view.doc];
  if (!cv.selected || cv.draft) return;
  using loom_ui::gui::Key;
  if (may_modify &&
      (ctx.consume_key_logical(Key::Delete, 0) || ctx.consume_key_logical(Key::Backspace, 0))) {
    // The selection is cleared before the deletion is queued, because the later items move down:
    // after deleting item 1 of three, index 1 names the former item 2.
    const auto item = *std::exchange(cv.selected, {});
    cv.drag.reset();
    view.queued_edit = folium_engine::Edit{folium_engine::Edit::DeleteContent{
        {static_cast<std::size_t>(item.page), item.index}}};
  } else if (ctx.consume_key(Key::Escape)) {
    // Escape works in two steps: it first cancels a drag under way, and only without one does it
    // clear the selection.
    if (!std::exchange(cv.drag, std::nullopt)) cv.selected.reset();
  }
}

// Shows the section for what is selected: the picture controls, or the text format of the selected
// box. With nothing selected, the Add text tool gets its hint and the format for the next box.
void ContentTools::edit_sections(panels::Column& col, const theme::Tokens& tokens) {
  using namespace content_ui;
  const auto id = documents_.active();
  canvas::DocView* tab = id ? documents_.view(*id) : nullptr;
  const PageTool page_tool = workspace_.page_tool();
  if (tab != nullptr && page_tool == PageTool::EditText) {
    if (hints_) hints_(col, tokens);
    separator(col, tokens);
  }
  if (tab != nullptr) {
    canvas::DocView& view = *tab;
    const auto* doc = documents_.document(view.doc);
    if (doc != nullptr) {
      content_ui::ContentView& cv = tabs_[view.doc];
      // Must run before `selected` is read: it selects an item that has just been added and drops
      // references to items that are gone.
      cv.revalidate(doc->added);
      if (const auto selected = cv.selected) {
        const auto listed = on_page(doc->added, selected->page);
        if (selected->index < listed.size()) {
          // A copy, because `listed` points into the document's list, and an edit applied from the
          // panel may change that list while the item is still in use.
          const Added item = *listed[selected->index].second;
          if (item.picture) {
            image_section(col, tokens, *selected, item);
            return;
          }
          if (auto changed =
                  format_panel(col, tokens, std::get<TextContent>(item.content.form))) {
            // The changed format also becomes the one for new boxes. Text and rectangle belong to
            // this item alone and are cleared.
            cv.format = *changed;
            cv.format.text.clear();
            cv.format.rect = {};
            (void)documents_.apply(folium_engine::Edit(folium_engine::Edit::UpdateContent{
                {static_cast<std::size_t>(selected->page), selected->index},
                Content{*changed}}));
          }
          separator(col, tokens);
          return;
        }
      }
    }
  }
  if (page_tool != PageTool::AddText) return;
  (void)panels::label(col,
                      i18n::t("Click on the page to add text; each click starts a new box, and "
                              "✓ finishes. Drag items to move them, drag a corner to resize, "
                              "double-click text to edit it."),
                      theme::proportional(12), tokens.text_muted);
  col.space(4);
  if (tab != nullptr) {
    content_ui::ContentView& cv = tabs_[tab->doc];
    // No item is involved here, so no edit is made; the format is kept for the next box that
    // draft_at() opens.
    if (auto changed = format_panel(col, tokens, cv.format)) cv.format = *changed;
  }
  separator(col, tokens);
}

}  // namespace folium_ui

// ---- On the page ----

namespace folium_ui::content_ui {

namespace {

using canvas::known_point;
using canvas::on_rect;
using gui::Rect;
using gui::Vec2;

// The frame, hover and preview colours are one blue at falling opacity, so they should be changed
// together.
constexpr gui::Color kFrame{20, 115, 230, 255};
constexpr gui::Color kHover{20, 115, 230, 120};
constexpr gui::Color kPreview{20, 115, 230, 40};
constexpr gui::Color kWhite{255, 255, 255, 255};
constexpr gui::Color kWarning{190, 30, 30, 255};
// Counts UTF-8 bytes, not characters.
constexpr std::size_t kMaxDraftBytes = 64 * 1024;

// Points of the page's space per screen unit around `at`.
double points_per_unit(const canvas::PageXform& xf, const folium_render::inspect::PageInfo& info,
                       Vec2 at) {
  // Measures how far the page point moves for one unit on the screen, using both coordinates so
  // that a turned page works too. At double size this is 0.5, so a slack of 8 units is 4 points. A
  // zero or non-finite result becomes 1, which keeps the slack usable.
  const auto a = canvas::screen_to_user(xf, info, at);
  const auto b = canvas::screen_to_user(xf, info, {at.x + 1, at.y});
  const double d = std::hypot(b.first - a.first, b.second - a.second);
  return std::isfinite(d) && d > 0 ? d : 1;
}

bool acts(const canvas::RouteInput& in) {
  using K = canvas::QuickTool::Kind;
  // While `preparing` is set, the Select tool leaves added items alone, but the Add text tool
  // still works on them.
  return in.added != nullptr && in.pages != nullptr &&
         (in.tool.is(K::AddText) || (in.tool.is(K::Select) && !in.preparing));
}

Rect screen_rect(const canvas::PageTurn& turn, const std::vector<folium_render::inspect::PageInfo>& pages,
                 const std::array<double, 4>& r) {
  const auto o = ordered(r);
  return turn.xform.user_rect(pages, turn.page,
                              {static_cast<float>(o[0]), static_cast<float>(o[1]),
                               static_cast<float>(o[2]), static_cast<float>(o[3])});
}

// A retyping draft of a text item.
TextDraft retype(ItemRef ref, const TextContent& text) {
  // The format keeps only the style; the text and the place move to the draft's own fields, which
  // are the ones being edited and drawn.
  TextDraft d;
  d.editing = true;
  d.index = ref.index;
  d.text = text.text;
  d.format = text;
  d.format.text.clear();
  d.format.rect = {};
  d.page = ref.page;
  d.rect = ordered(text.rect);
  d.focus = true;
  return d;
}

}  // namespace

// Handles the pointer for one page and returns true when the added items take it. A running drag
// comes first, then the start of a drag, the cursor, double click and click. Changes to the
// document are queued on the view, not applied here, so `items` stays valid throughout.
bool page_step(gui::Ui& ui, const canvas::RouteInput& in, const canvas::PageTurn& turn,
               canvas::DocView& view) {
  if (!acts(in) || turn.page >= in.pages->size() || in.content_tools == nullptr) return false;
  ContentView& cv = *in.content_tools;
  const std::vector<Added>& items = *in.added;
  auto& ctx = ui.ctx();
  const auto& input = ctx.frame_input();
  const auto& r = *turn.response;
  const auto& info = (*in.pages)[turn.page];
  const std::uint64_t page = turn.page;
  const Vec2 pointer = input.mouse;
  const bool pointer_ok = input.mouse_known && known_point(pointer);
  const bool modify = in.permissions.may_modify;
  const bool add_tool = in.tool.is(canvas::QuickTool::Kind::AddText);

  // A drag under way follows the pointer until the button comes up, then moves the item.
  if (cv.drag && cv.drag->item.page == page) {
    // This comes before the test that the pointer is on the page, so a drag goes on outside it.
    // Without a known pointer the last position stays.
    if (pointer_ok) cv.drag->to = canvas::screen_to_user(turn.xform, info, pointer);
    // The button's state is checked as well as the response, so the drag also ends if the release
    // was not reported for this page.
    if (!r.drag_stopped && input.buttons[0]) return true;
    const ItemDrag d = *std::exchange(cv.drag, std::nullopt);
    const auto moved = dragged(d.rect, d.handle, d.to.first - d.from.first,
                               d.to.second - d.from.second, d.picture);
    const auto listed = on_page(items, page);
    // A drag that ends where it began makes no edit. The index and the permission are checked
    // again, since either may have changed since the press.
    if (modify && moved != ordered(d.rect) && d.item.index < listed.size()) {
      const auto changed = folium_edit::added::with_rect(listed[d.item.index].second->content,
                                                         moved[0], moved[1], moved[2], moved[3]);
      view.queued_edit = E::Edit(E::Edit::UpdateContent{
          {static_cast<std::size_t>(page), d.item.index}, changed});
    }
    return true;
  }
  if (!pointer_ok || !on_rect(turn.xform.rect, pointer)) return false;
  const double unit = points_per_unit(turn.xform, info, pointer);
  const auto at = canvas::screen_to_user(turn.xform, info, pointer);
  const auto listed = on_page(items, page);
  const auto selected_here = [&]() -> std::optional<ItemRef> {
    if (cv.selected && cv.selected->page == page && cv.selected->index < listed.size())
      return cv.selected;
    return std::nullopt;
  }();
  // Corners can be grabbed only on the selected item, which is also the one whose corner squares
  // page_overlays() draws.
  const auto corner = [&](std::pair<double, double> p) -> std::optional<Handle> {
    if (!selected_here || !modify) return std::nullopt;
    return corner_at(listed[selected_here->index].second->rect, p.first, p.second,
                     kHandleReach * unit);
  };
  const auto under = hit(items, page, at.first, at.second, kHitSlack * unit);

  if (r.drag_started && modify) {
    // A drag is recognised after the pointer has already moved, so the item is looked up where the
    // press began. The movement is measured from there too, and none of it is lost.
    const Vec2 start = ctx.drag() ? ctx.drag()->origin : pointer;
    if (known_point(start) && on_rect(turn.xform.rect, start)) {
      const auto from = canvas::screen_to_user(turn.xform, info, start);
      std::optional<ItemDrag> d;
      // Corners are tried first: their reach extends beyond the box, where another item could lie,
      // and inside the box a press would otherwise always move the whole item.
      if (const auto h = corner(from)) {
        d = ItemDrag{*selected_here, *h, {}, false, from, at};
      } else if (const auto i = hit(items, page, from.first, from.second, kHitSlack * unit)) {
        d = ItemDrag{ItemRef{page, *i}, Handle{}, {}, false, from, at};
      }
      if (d) {
        const Added& item = *listed[d->item.index].second;
        // The starting rectangle is kept for the whole drag, and each position is computed from
        // it, so rounding does not build up from frame to frame.
        d->rect = ordered(item.rect);
        d->picture = item.picture;
        cv.selected = d->item;
        cv.drag = d;
        return true;
      }
    }
  }
  // The cursor tells what a press would do.
  if (const auto h = corner(at))
    gui::set_shape(ctx, h->left == h->bottom ? gui::Shape::ResizeNesw : gui::Shape::ResizeNwse);
  else if (under && modify)
    gui::set_shape(ctx, gui::Shape::Move);
  else if (add_tool && modify)
    gui::set_shape(ctx, gui::Shape::Text);

  // A double click opens a text item for retyping. On a picture, or without permission to modify,
  // it opens nothing but is still taken, so that it does not reach the page below.
  if (r.double_clicked && under) {
    const Added& item = *listed[*under].second;
    if (const auto* text = std::get_if<TextContent>(&item.content.form); text && modify) {
      cv.selected = ItemRef{page, *under};
      cv.draft = retype(ItemRef{page, *under}, *text);
    }
    return true;
  }
  // Without a click, the pointer is still claimed over an item, or anywhere on the page where a
  // click would start a new box.
  if (!r.clicked) return under.has_value() || (add_tool && modify);
  // A click elsewhere finishes the box being typed, unless it holds what cannot be drawn.
  if (cv.draft) {
    if (cv.hold_blocked()) return true;
    // The draft is taken out before finish() runs, so the box is closed even when there is nothing
    // to store.
    if (auto edit = finish(cv, *std::exchange(cv.draft, std::nullopt), items))
      view.queued_edit = std::move(*edit);
  }
  // A click on an item selects it, even with the Add text tool; a new box starts only on a free
  // spot.
  if (under) {
    cv.selected = ItemRef{page, *under};
    return true;
  }
  cv.selected.reset();
  // With the Select tool the click has closed the draft and cleared the selection, but is passed
  // on to whatever else handles the page.
  if (!add_tool || !modify) return false;
  cv.draft = draft_at(page, at.first, at.second, cv.format);
  return true;
}

// Draws without changing any state, under the same conditions as page_step(), so marks appear only
// where the pointer acts on added items.
void page_overlays(gui::Ui& ui, const canvas::RouteInput& in, const canvas::PageTurn& turn,
                   std::optional<Vec2> pointer) {
  if (!acts(in) || turn.page >= in.pages->size() || in.content_tools == nullptr) return;
  const ContentView& cv = *in.content_tools;
  const auto listed = on_page(*in.added, turn.page);
  auto painter = ui.painter();
  const auto& info = (*in.pages)[turn.page];
  // The item under the pointer, unless it is the selected one.
  if (pointer && !cv.drag && known_point(*pointer) && on_rect(turn.xform.rect, *pointer)) {
    const auto at = canvas::screen_to_user(turn.xform, info, *pointer);
    const double unit = points_per_unit(turn.xform, info, *pointer);
    if (const auto i = hit(*in.added, turn.page, at.first, at.second, kHitSlack * unit))
      if (!(cv.selected && *cv.selected == ItemRef{turn.page, *i}))
        painter.rect_stroke(screen_rect(turn, *in.pages, listed[*i].second->rect), kHover, 1);
  }
  if (cv.drag && cv.drag->item.page == turn.page) {
    const ItemDrag& d = *cv.drag;
    const auto moved = dragged(d.rect, d.handle, d.to.first - d.from.first,
                               d.to.second - d.from.second, d.picture);
    const Rect box = screen_rect(turn, *in.pages, moved);
    painter.rect_filled(box, kPreview);
    painter.rect_stroke(box, kFrame, 1);
  }
  // The index is checked here as well, because an item may have gone since the selection was last
  // brought up to date.
  if (!cv.selected || cv.selected->page != turn.page || cv.selected->index >= listed.size())
    return;
  // While the selected item is being retyped, the editor's box stands in its place, and a frame
  // with corners around it would be in the way.
  if (cv.draft && cv.draft->editing && cv.draft->page == turn.page) return;
  const Rect box = screen_rect(turn, *in.pages, listed[cv.selected->index].second->rect);
  painter.rect_stroke(box, kFrame, 1.5f);
  // Without permission to modify, corners can't be dragged, so only the frame is shown.
  if (!in.permissions.may_modify) return;
  const float h = static_cast<float>(kHandleReach) / 2 + 1;
  for (const Vec2 c : {Vec2{box.x0, box.y0}, Vec2{box.x1, box.y0}, Vec2{box.x0, box.y1},
                       Vec2{box.x1, box.y1}}) {
    const Rect square{c.x - h, c.y - h, c.x + h, c.y + h};
    painter.rect_filled(square, kWhite);
    painter.rect_stroke(square, kFrame, 1);
  }
}

// The functions hold `cv` by reference and read it when called, so they give the current state but
// must not outlive it. Leaving clears only the selection; a draft stays open.
canvas::RouteInput::AddedItems added_items(ContentView& cv) {
  canvas::RouteInput::AddedItems items;
  items.selected = [&cv]() -> std::optional<std::pair<std::uint64_t, std::uint32_t>> {
    if (!cv.selected) return std::nullopt;
    return std::pair{cv.selected->page, cv.selected->index};
  };
  items.typing = [&cv] { return cv.draft.has_value(); };
  items.leave = [&cv] { cv.selected.reset(); };
  return items;
}

// Draws the open draft over its page and takes its keyboard input. The box is laid out in screen
// units and grows downwards with its lines, while draft.rect stays unchanged, so what is stored
// does not depend on the zoom.
void show_editor(gui::Context& ctx, canvas::DocView& view, ContentView& cv,
                 const std::vector<folium_render::inspect::PageInfo>& pages,
                 const std::vector<Added>& items) {
  if (!cv.draft) return;
  TextDraft& draft = *cv.draft;
  const auto found = std::find_if(view.drawn.page_xforms.begin(), view.drawn.page_xforms.end(),
                                  [&](const auto& entry) { return entry.first == draft.page; });
  // Scrolled out of view: it stays open but is not drawn.
  if (found == view.drawn.page_xforms.end() || draft.page >= pages.size()) return;
  canvas::PageTurn turn;
  turn.page = static_cast<std::size_t>(draft.page);
  turn.xform = found->second;
  const Rect page_box = screen_rect(turn, pages, draft.rect);
  const theme::Tokens t = theme::Tokens::get(ctx);
  const theme::FontId font{"proportional", 13};
  const float line_h = theme::text_size(ctx, font, "Ag").y;
  const std::string hint(i18n::t("Type text"));
  const float width = std::max(page_box.width(), 160.0f);
  const auto lines = widgets::word_lines(ctx, draft.text.empty() ? std::string_view(hint) : draft.text,
                                         font, width - 12);
  // At least one line high, plus 4 above and 4 below: three lines of 16 give 56.
  const float text_h = std::max<float>(1, static_cast<float>(lines.size())) * line_h + 8;
  const Rect box{page_box.x0, page_box.y0, page_box.x0 + width, page_box.y0 + text_h};
  const std::string name = "added-text-editor#" + std::to_string(view.doc.value);
  // The layer is larger than the box: the two buttons reach 60 units to its right, and the warning
  // needs room below. The document's number in the name keeps the editors of different tabs apart.
  gui::Ui area = ctx.layer_ui(name.c_str(), {box.x0 - 4, box.y0 - 4, box.x1 + 70, box.y1 + 48});
  gui::WidgetFlags flags;
  flags.focusable = true;
  gui::Ui cell = area.child("added-text", box);
  const gui::Response r = cell.interact("field", box, gui::Role::TextField, hint, {true, false, true},
                                        flags, draft.text);
  // The flag asks for focus once and is then cleared; left set, it would pull the keyboard back on
  // every frame.
  if (draft.focus) {
    ctx.request_focus(r.id);
    draft.focus = false;
  }
  if (r.value_set) draft.text = r.value_set->substr(0, kMaxDraftBytes);
  bool discard = false;
  if (r.has_focus) {
    for (int n = ctx.count_and_consume(gui::Key::Backspace); n > 0; --n)
      if (!draft.text.empty()) {
        // Removes a whole character: bytes of the form 10xxxxxx continue one, so the cut moves
        // back to its first byte. For "é", stored as C3 A9, it goes from A9 to C3 and both bytes
        // go.
        std::size_t cut = draft.text.size() - 1;
        while (cut > 0 && (static_cast<unsigned char>(draft.text[cut]) & 0xC0) == 0x80) --cut;
        draft.text.resize(cut);
      }
    for (char32_t c : ctx.frame_input().text) {
      // Skips control characters and values that are not valid code points, surrogates among them.
      // Line breaks come in through the Enter keys below.
      if (c < 0x20 || c == 0x7F || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) continue;
      // Leaves room for the longest UTF-8 form, 4 bytes, so the limit can't be passed by a
      // character of several bytes.
      if (draft.text.size() + 4 > kMaxDraftBytes) break;
      folium_cos::utf8::append_utf8(draft.text, c);
    }
    // Enter adds a line instead of finishing the box; that takes the check button or a click
    // elsewhere on a page.
    for (int n = ctx.count_and_consume(gui::Key::Enter) + ctx.count_and_consume(gui::Key::KeypadEnter);
         n > 0 && draft.text.size() < kMaxDraftBytes; --n)
      draft.text.push_back('\n');
  }
  // Works even when the box has lost the keyboard focus; keys() leaves Escape alone while a draft
  // is open.
  if (ctx.consume_key(gui::Key::Escape)) discard = true;
  auto painter = cell.painter();
  painter.rect_filled(box, t.field, 2);
  painter.rect_stroke(box, r.has_focus ? t.focus : kFrame, r.has_focus ? 2.0f : 1.0f, 2);
  float y = box.y0 + 4;
  for (const auto& line : lines) {
    theme::paint_text(cell, {box.x0 + 6, y}, font, draft.text.empty() ? t.text_faint : t.text, line);
    y += line_h;
  }
  // Done, then Discard, beside the box's top right corner.
  const bool done =
      icons::button(area, {box.x1 + 4, box.y0}, "check", 26, false, i18n::t("Done adding text"))
          .clicked;
  if (icons::button(area, {box.x1 + 34, box.y0}, "x", 26, false,
                    i18n::t("Discard this text (Esc)"))
          .clicked)
    discard = true;
  // What cannot be drawn keeps the box open and says why under it.
  const auto blocked = undrawable(draft, cv.undrawable_cache);
  if (blocked)
    theme::paint_text(area, {box.x0, box.y1 + 4}, theme::proportional(12), kWarning,
                      undrawable_message(*blocked));
  // Discarding comes before finishing, so it wins if both happen in one frame. A retyped item
  // keeps its old text, because no edit was queued.
  if (discard) {
    cv.draft.reset();
    ctx.surrender_focus();
    return;
  }
  if (!done) return;
  if (cv.hold_blocked()) return;
  // `draft` refers into cv.draft, so it must not be used after the reset; the content is moved out
  // first and handed to finish().
  TextDraft finished = std::move(*cv.draft);
  cv.draft.reset();
  ctx.surrender_focus();
  if (auto edit = finish(cv, std::move(finished), items)) view.queued_edit = std::move(*edit);
}

}  // namespace folium_ui::content_ui
