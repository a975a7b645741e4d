// The line editor on screen: the box laid over the source block with its fill, outline,
// caret and keys, the closing rules, and the tool panel's controls that restyle it.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <tuple>
#include <utility>

#include "folium/engine/edit.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/shared/format_panel.hpp"
#include "folium/ui/shared/file_reading.hpp"
#include "folium/ui/shared/installed_fonts.hpp"
#include "folium/ui/edit_text/family.hpp"
#include "folium/ui/edit_text/line_editor.hpp"
#include "folium/ui/i18n/describe.hpp"
#include "folium/ui/i18n/edit_label.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/fields.hpp"
#include "folium/ui/look/fonts.hpp"
#include "folium/ui/look/icons.hpp"
#include "folium/ui/look/line_edit.hpp"
#include "folium/ui/look/presses.hpp"
#include "folium/ui/look/widgets.hpp"
#include "folium/ui/shared/panel_parts.hpp"
#include "folium/ui/i18n/system_reasons.hpp"
#include "look/modifiers.hpp"
#include "folium/ui/look/regional.hpp"

namespace folium_ui {
namespace edit_text_ui {

namespace gui = loom_ui::gui;
namespace rich = loom_ui::gui::rich;
namespace E = folium_engine;

namespace {

// `fill_colour` weighs `kDarkFill` by this luminance, so the two have to be changed together.
constexpr double kDarkLuminance = 0.019382;
using modifiers::kControl;

// Undoes the sRGB curve, because luminance is a weighted sum of linear light, not of the stored
// bytes. Byte 0 gives 0 and byte 255 gives 1.
double linear(std::uint8_t byte) {
  const double c = byte / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// Takes Escape with whatever modifiers are held and consumes it, so that the same press does not
// also close something else later in the frame.
bool escape_pressed(gui::Context& ctx) {
  bool found = false;
  for (const auto& k : ctx.frame_input().keys)
    if (k.key == gui::Key::Escape && !k.consumed) found = true;
  if (found) (void)ctx.count_and_consume(gui::Key::Escape, ctx.frame_input().mods);
  return found;
}

// Answers to both Enter keys, with other modifiers allowed beside Ctrl, and consumes them so that
// the press which applies the text is not taken for a line break as well.
bool ctrl_enter_pressed(gui::Context& ctx) {
  bool found = false;
  for (const auto& k : ctx.frame_input().keys)
    if ((k.key == gui::Key::Enter || k.key == gui::Key::KeypadEnter) && (k.mods & kControl) != 0 && !k.consumed)
      found = true;
  if (found) {
    (void)ctx.consume_key_logical(gui::Key::Enter, kControl);
    (void)ctx.consume_key_logical(gui::Key::KeypadEnter, kControl);
  }
  return found;
}

// The document fonts the chooser offers, and the (document, state, page) they were read for.
struct FontChoices {
  // Unset until the first reading, so the first frame always reads the list. The pairs in `fonts`
  // hold the resource name and the name shown.
  std::optional<std::tuple<std::uint64_t, std::uint64_t, std::size_t>> key;
  std::vector<std::pair<std::string, std::string>> fonts;
};

// Brings a byte index to the start of the character it falls in, and an index past the end to the
// end. In "é" the index 1 goes back to 0. Cutting or inserting at an unadjusted index could split
// a character.
std::size_t clamp_to_char(const std::string& s, std::size_t i) {
  i = std::min(i, s.size());
  while (i > 0 && i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;
  return i;
}

}  // namespace

gui::Color text_colour(const TextContent& format) {
  const auto byte = [](double v) {
    const double k = std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0;
    return static_cast<std::uint8_t>(std::lround(k * 255));
  };
  return {byte(format.color[0]), byte(format.color[1]), byte(format.color[2]), 255};
}

// Relative luminance as used for contrast ratios, from 0 for black to 1 for white; green weighs
// most. Alpha is not counted.
double luminance(gui::Color c) {
  return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

// Picks white or the dark fill, whichever contrasts more with the text; a tie goes to white. Black
// text has a contrast of 21 with white and about 1.4 with the dark fill, so it gets white. White
// text has 1 and about 15, so it gets the dark fill.
gui::Color fill_colour(gui::Color text) {
  const double l = luminance(text);
  const double white = 1.05 / (l + 0.05);
  const double grey = (std::max(l, kDarkLuminance) + 0.05) / (std::min(l, kDarkLuminance) + 0.05);
  return grey > white ? kDarkFill : gui::Color{255, 255, 255, 255};
}

// With the page showing through there is no fill to judge by, so the caret goes with the text:
// black for dark text, white for light text. Otherwise it contrasts with the fill.
gui::Color caret_colour(gui::Color text, gui::Color fill, bool transparent) {
  constexpr gui::Color black{0, 0, 0, 255};
  constexpr gui::Color white{255, 255, 255, 255};
  if (transparent) return luminance(text) < 0.5 ? black : white;
  // The weights add up to 1000, so a white fill gives 255000, and the limit below lies just above
  // half of that. Integers keep the comparison free of rounding.
  const int brightness = 299 * fill.r + 587 * fill.g + 114 * fill.b;
  return brightness >= 127501 ? black : white;
}

// Screen pixels per page unit, taken from the block's width on both sides: a block 200 units wide
// shown 300 pixels wide gives 1.5. The result is never below 0.01 nor infinite, since the layout
// divides by it.
float block_scale(const LineEditor& editor) {
  const float user = std::abs(editor.block_box[2] - editor.block_box[0]);
  const float s = editor.screen_box.width() / std::max(user, 0.01f);
  return std::isfinite(s) ? std::max(s, 0.01f) : 0.01f;
}

// Brings the editor's screen values up to date with the current zoom and scroll. It has to run
// before `line_overlay` in a frame, which draws at `screen_box` and takes the returned scale as
// its input.
float place_editor(LineEditor& editor, const canvas::PageXform& xform,
                   const std::vector<folium_render::inspect::PageInfo>& pages) {
  const auto& b = editor.block_box;
  editor.screen_box = xform.user_rect(pages, editor.page, {b[0], b[1], b[2], b[3]});
  editor.wrap_width = editor.screen_box.width();
  const float scale = block_scale(editor);
  // A font size that is not finite counts as 12. At scale 1.5 a size of 12 is shown at 18 pixels,
  // and the limits match those of the sections in `editor_job`.
  editor.display_size =
      std::clamp(scale * static_cast<float>(std::isfinite(editor.format.font_size) ? editor.format.font_size : 12),
                 1.0f, 300.0f);
  return scale;
}

// Gives the width the text is wrapped at. It is the block's own width, except for a changed single
// row, which grows with its letters towards the page's right edge before it wraps.
float overlay_width(gui::Context& ctx, const LineEditor& editor, float scale, float page_right) {
  const bool single = editor.source && editor.source->first.rows.size() == 1;
  if (single && !editor.multi_line && editor.text.find('\n') == std::string::npos && editor.has_changes()) {
    // The infinite width keeps the row in one piece, so the galley's width is what the letters
    // need.
    const auto galley =
        editor_galley(ctx, editor, editor.text, scale, std::numeric_limits<float>::infinity());
    const float natural = galley->rect.width();
    // Leaves 36 page units free at the page's right edge but never offers less than the source
    // box. With the edge at 800, the box starting at 200 and scale 1.5, the row may grow to 800 -
    // 200 - 54 = 546 pixels.
    const float room = std::max(page_right - editor.screen_box.x0 - 36 * scale, editor.screen_box.width());
    // The lower bound by text size leaves room for the caret when the text has been emptied.
    return std::min(std::max(natural, 0.4f * editor.display_size), room);
  }
  return std::max(editor.screen_box.width(), 1.0f);
}

// Runs one frame of the editor: lays out the text, takes presses and keys, updates the selection
// and focus, decides whether to close, then paints. It never closes the editor itself; the
// returned action is meant for `close_editor`.
OverlayAction line_overlay(gui::Context& ctx, LineEditor& editor, const OverlayInput& in) {
  const float width = overlay_width(ctx, editor, in.scale, in.page_right);
  // Presses are matched against the text as it was laid out at the start of the frame, while
  // `editor` changes under the keys below. The copy also shows afterwards whether a new layout is
  // needed for painting.
  const LineEditor snapshot = editor.clone();
  const auto galley = editor_galley(ctx, snapshot, snapshot.text, in.scale, width);
  const Rect& sb = editor.screen_box;
  // Half a pixel over the line would come from rounding alone, so 1.5 pixels are allowed.
  // Unchanged text never counts as overflowing, even where its layout is wider than the box.
  editor.overflows = editor.has_changes() && (galley->rect.x1 > sb.width() + 1.5f ||
                                              galley->rect.y1 > sb.height() + 1.5f);
  const gui::Vec2 origin{sb.x0, sb.y0};
  // The pressable box grows with the letters, so that text running past the source block can still
  // be clicked and dragged over.
  const Rect box{sb.x0, sb.y0, sb.x0 + std::max({width, galley->rect.x1, 1.0f}),
                 sb.y0 + std::max({sb.height(), galley->rect.y1, 1.0f})};
  // The layer reaches 4 pixels further than the box so that the outline, drawn 2 pixels outside
  // the text, is not cut off.
  gui::Ui area = ctx.layer_ui("edit-text-line", {box.x0 - 4, box.y0 - 4, box.x1 + 4, box.y1 + 4});
  gui::WidgetFlags flags;
  flags.focusable = true;
  const gui::Response r = area.interact("text", box, gui::Role::TextField, std::string(i18n::t("Edit text")),
                                        {true, true, true}, flags, editor.text);
  // Taking the keyboard back ends what a press on the panel held open.
  if (r.has_focus && !editor.had_focus) editor.press_outside = false;
  // A press reported as outside keeps the editor open although it loses the keyboard; the next
  // primary press without that report ends this, and losing the focus closes the editor again.
  if (in.pressed_outside)
    editor.press_outside = true;
  else if (widgets::primary_pressed(ctx))
    editor.press_outside = false;
  const std::string before = editor.text;
  if (r.value_set) editor.text = r.value_set->substr(0, folium_edit::text::MAX_EDITED_TEXT);
  OverlayAction action = OverlayAction::None;
  widgets::LineCaret& caret = widgets::line_caret(ctx, r.id, editor.text);
  if (r.has_focus) {
    // The closing keys are looked at before the text takes its keys.
    if (escape_pressed(ctx)) action = OverlayAction::Discard;
    else if (ctrl_enter_pressed(ctx)) action = OverlayAction::Apply;
    if (r.clicked || r.drag_started) {
      // Positions in the galley count from the block's corner, so `origin` is taken off the mouse
      // position. Setting caret and anchor together clears an earlier selection.
      caret.caret = caret.anchor = clamp_to_char(
          editor.text, galley->byte_at({ctx.mouse().x - origin.x, ctx.mouse().y - origin.y}));
      caret.placed = true;
      if (r.double_clicked) {
        const auto [start, end] = widgets::word_at(editor.text, caret.caret);
        caret.anchor = start;
        caret.caret = end;
      }
    } else if (r.dragged) {
      // The anchor stays where the drag began, so moving the caret alone stretches the selection.
      caret.caret = clamp_to_char(editor.text,
                                  galley->byte_at({ctx.mouse().x - origin.x, ctx.mouse().y - origin.y}));
    }
    if (action == OverlayAction::None)
      (void)widgets::edit_lines(ctx, editor.text, caret, widgets::field_clipboard(ctx),
                                folium_edit::text::MAX_EDITED_TEXT);
  } else {
    // Escape also discards while another control, such as one on the panel, holds the keyboard.
    if (escape_pressed(ctx)) action = OverlayAction::Discard;
    // During a press outside the caret is not released, so the selection is still there when the
    // user comes back from the panel.
    if (!editor.press_outside) widgets::release_line(caret);
  }
  // Set after presses and keys, so that the look shown for the selection belongs to this frame's
  // selection and not the one before.
  if (caret.selecting()) editor.selection = ByteRange{caret.start(), caret.end()};
  else editor.selection.reset();
  editor.show_selection_look();
  if (editor.text != before) ctx.request_repaint();
  // The request is made once. Until the focus arrives `had_focus` stays false, so an editor still
  // waiting for it is not taken for one that lost it.
  if (editor.focus_pending) {
    ctx.request_focus(r.id);
    editor.focus_pending = false;
  }
  const bool lost = editor.had_focus && !r.has_focus;
  editor.had_focus = r.has_focus;
  // Clicking away applies the text, as Ctrl+Enter does. A press held by the panel or a switch in
  // progress is no reason to close, and Escape, already recorded as an action, is not overruled.
  if (action == OverlayAction::None && lost && !editor.press_outside && !in.switching)
    action = OverlayAction::Apply;
  // A switch may take the keyboard away, so it is asked for again in the next frame.
  if (in.switching) editor.focus_pending = true;

  // Painting: the fill unless the page shows through, the selection, the text, the caret
  // and the outline.
  const gui::Color text = text_colour(editor.format);
  const gui::Color fill = fill_colour(text);
  auto painter = area.painter();
  if (!in.transparent) painter.rect_filled({sb.x0 - 1, sb.y0 - 1, sb.x1 + 1, sb.y1 + 1}, fill);
  // When keys changed the text in this frame, the galley from the start no longer fits it;
  // painting with it would show the old letters and put the caret at the wrong place.
  const auto shown = editor.text == snapshot.text ? galley : editor_galley(ctx, editor, editor.text, in.scale, width);
  if (caret.selecting()) {
    const theme::Tokens tokens = theme::Tokens::get(ctx);
    for (const auto& row : shown->rows) {
      // Each row gets its own strip: the selection's ends are limited to the row's bytes, the
      // sides come from caret positions and the height from the row. A row that the selection only
      // touches gives an empty strip and is not painted.
      if (row.end < caret.start() || row.start > caret.end()) continue;
      const Rect a = shown->caret_rect(std::max(caret.start(), row.start));
      const Rect b = shown->caret_rect(std::min(caret.end(), row.end));
      if (b.x0 > a.x0)
        painter.rect_filled({origin.x + a.x0, origin.y + row.rect.y0, origin.x + b.x0, origin.y + row.rect.y1},
                            tokens.selection);
    }
  }
  rich::paint(painter, origin, *shown);
  if (r.has_focus) {
    const Rect c = shown->caret_rect(caret.caret);
    painter.line({origin.x + c.x0, origin.y + c.y0}, {origin.x + c.x0, origin.y + c.y1},
                 caret_colour(text, fill, in.transparent), 1.5f);
  }
  // The outline follows the letters rather than the source block, and widens to take in the
  // background area if one is given.
  Rect outline{origin.x + shown->rect.x0, origin.y + shown->rect.y0, origin.x + shown->rect.x1,
               origin.y + shown->rect.y1};
  if (in.background) {
    outline = {std::min(outline.x0, in.background->x0), std::min(outline.y0, in.background->y0),
               std::max(outline.x1, in.background->x1), std::max(outline.y1, in.background->y1)};
  }
  painter.rect_stroke({outline.x0 - 2, outline.y0 - 2, outline.x1 + 2, outline.y1 + 2}, kOutline, 1.5f);
  return action;
}

// Builds the edit that writes the block back, or nothing when there is nothing to write. The text
// is compared with what was last applied, not with the source, because the tool panel may already
// have written changes while the editor was open.
std::optional<E::Edit> closing_edit(const LineEditor& editor) {
  BlockStyle style = editor.style();
  if (editor.text == editor.applied_text && style == BlockStyle{}) return std::nullopt;
  E::Edit::RewriteBlock rewrite;
  rewrite.page = editor.page;
  rewrite.block = editor.block;
  rewrite.text = editor.text;
  rewrite.style = std::move(style);
  return E::Edit(std::move(rewrite));
}

// Closes on Apply and Discard alike; only Apply queues an edit, and `queued` stays untouched if
// nothing changed. The edit is built first because it reads the editor that `reset` destroys.
// Edits the panel has already applied are not taken back here.
void close_editor(std::optional<LineEditor>& editor, OverlayAction action, HeldEdit& queued) {
  if (action == OverlayAction::None || !editor) return;
  if (action == OverlayAction::Apply)
    if (auto edit = closing_edit(*editor)) queued = std::move(*edit);
  editor.reset();
}

// ---- The tool panel ----

std::string line_spacing_text(double spacing) {
  // Zero means that no spacing was chosen and the source's own row distance applies, so the
  // control shows its name instead of a number. A spacing of 1.5 is written as "1.50×" before
  // `decimals::shown` gets it.
  if (spacing == 0) return std::string(i18n::t("Line spacing"));
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f×", spacing);
  return folium_ui::decimals::shown(buf);
}

// Changes the given editor directly and returns whether anything differs, which `editor_sections`
// takes as the sign to rewrite the block.
bool extras_panel(panels::Column& col, const theme::Tokens& tokens, LineEditor& editor) {
  bool changed = false;
  if (icons::button(col.ui, {col.x0(), col.y}, "underline", 26, editor.underline, i18n::t("Underline"))
          .clicked) {
    editor.underline = !editor.underline;
    changed = true;
  }
  static constexpr double kSpacings[] = {1.0, 1.15, 1.5, 2.0};
  std::vector<widgets::ComboItem> items;
  // The items follow the order of `kSpacings`, which lets the callback use its index for both. A
  // spacing that is not in the list marks no item but still shows as the closed text.
  for (const double s : kSpacings) items.push_back({line_spacing_text(s), s == editor.line_spacing});
  (void)widgets::combo(col.ui, {col.x0() + 32, col.y}, 110, i18n::t("Line spacing"),
                       line_spacing_text(editor.line_spacing), items, [&](std::size_t i) {
                         // Choosing the current spacing again is not a change, so it causes no
                         // rewrite of the block.
                         if (editor.line_spacing != kSpacings[i]) changed = true;
                         editor.line_spacing = kSpacings[i];
                         return true;
                       });
  col.y += 32;
  const auto drag_row = [&](std::string_view label, double& value, double lo, double hi, double speed,
                            int decimals, std::string_view suffix) {
    (void)panels::label(col, label, theme::proportional(12), tokens.text_muted);
    const double was = value;
    const gui::Rect box{col.x0(), col.y, col.x0() + std::min(col.width(), 140.0f), col.y + 24};
    (void)widgets::drag_value(col.ui, box, label, value, lo, hi, speed, decimals, suffix);
    value = std::clamp(value, lo, hi);
    if (value != was) changed = true;
    col.y += 28;
  };
  // Character spacing is in points; the horizontal scale is a percentage, 100 being the natural
  // width.
  drag_row(i18n::t("Character spacing"), editor.char_spacing, -5.0, 50.0, 0.1, 1, " pt");
  drag_row(i18n::t("Horizontal scale"), editor.horizontal_scale, 10.0, 400.0, 1.0, 0, " %");
  return changed;
}

}  // namespace edit_text_ui

// Draws the panel for the open line editor and returns false, drawing nothing, when there is none.
// The controls work on a copy; a change is applied to the document at once, and the copy is stored
// back at the end.
bool TextEditing::editor_sections(panels::Column& col, const theme::Tokens& tokens) {
  using namespace edit_text_ui;
  namespace gui = loom_ui::gui;
  namespace E = folium_engine;
  const auto active = documents_.active();
  if (!active) return false;
  canvas::DocView* shown = documents_.view(*active);
  if (shown == nullptr) return false;
  canvas::DocView& view = *shown;
  EditView& edit = tabs_[view.doc];
  if (!edit.line_editor) return false;
  const auto* doc = documents_.document(view.doc);
  if (doc == nullptr) return false;
  LineEditor copy = edit.line_editor->clone();
  bool changed = false;
  // The font chooser: the source's own fonts, or one of the document's fonts for all. The
  // page's fonts are read again only when the document or the page changed.
  auto& listed = col.ui.ctx().memory<FontChoices>(gui::derive_id(col.ui.id(), "document-fonts"));
  // Adding 1 keeps an editor at state 0 apart from a document without an editor, which gets 0.
  const std::uint64_t revision = doc->editor ? doc->editor->state + 1 : 0;
  if (!listed.key || *listed.key != std::tuple{view.doc.value, revision, copy.page}) {
    listed.key = std::tuple{view.doc.value, revision, copy.page};
    listed.fonts.clear();
    for (const auto& f : doc->text_editor_fonts(copy.page))
      if (!f.resource.starts_with("FLApproved")) listed.fonts.emplace_back(f.resource, f.display_name);
  }
  // The empty key stands for keeping the source fonts. Items are built in the order of `choices`,
  // so the callback's index fits both lists.
  std::vector<std::pair<std::string, std::string>> choices{{"", std::string(i18n::t("Keep source fonts"))}};
  for (const auto& f : listed.fonts) choices.push_back(f);
  std::vector<widgets::ComboItem> items;
  std::string closed = choices.front().second;
  for (const auto& [key, label] : choices) {
    const bool on = copy.font_override ? *copy.font_override == key : key.empty();
    if (on) closed = label;
    items.push_back({label, on});
  }
  (void)widgets::combo(col.ui, {col.x0(), col.y}, std::min(col.width(), 220.0f), i18n::t("Document font"),
                       closed, items, [&](std::size_t i) {
                         // The empty key becomes no override, so picking "Keep source fonts" when
                         // none is set compares equal and causes no rewrite.
                         std::optional<std::string> chosen;
                         if (!choices[i].first.empty()) chosen = choices[i].first;
                         if (chosen != copy.font_override) changed = true;
                         copy.font_override = std::move(chosen);
                         return true;
                       });
  col.y += 30;
  // A font file for this page, picked or one of the installed fonts: it comes back through
  // `use_paths` and is loaded into the page once the editor's copy is written back.
  const pickers::PickFor for_page{pickers::PickPurpose::DocumentFont, copy.page};
  if (widgets::pill_button(col.ui, {col.x0(), col.y}, i18n::t("Load font…"), false).clicked) {
    pickers::DialogRequest request;
    request.filters = {{"TrueType / OpenType font", {"ttf", "otf"}}};
    dialogs_.pick(for_page, request, false);
  }
  col.y += 34;
  std::optional<std::vector<text_fonts::FontFile>> installed;
  {
    // The search runs as a job that shares this slot, so the list is copied under its mutex and
    // the lock is released before drawing goes on. An unset list means the search has not
    // finished.
    const auto slot = files::installed_font_files(jobs_.jobs(), &col.ui.ctx());
    std::lock_guard lock(slot->mutex);
    installed = slot->fonts;
  }
  std::vector<widgets::ComboItem> found;
  if (!installed)
    found.push_back({std::string(i18n::t("Finding document fonts…")), false});
  else if (installed->empty())
    found.push_back(
        {std::string(i18n::t("No openly licensed document fonts found. Load a font file.")),
         false});
  else
    for (const auto& f : *installed) found.push_back({f.family, false});
  std::optional<std::string> listed_path;
  (void)widgets::combo(col.ui, {col.x0(), col.y}, std::min(col.width(), 220.0f),
                       i18n::t("Installed fonts…"), i18n::t("Installed fonts…"), found,
                       [&](std::size_t i) {
                         // The lines telling that the search is running or found nothing are items
                         // too and can be picked; the test keeps them from being taken for a font
                         // file. The path is only noted here and used after the editor is stored.
                         if (installed && i < installed->size())
                           listed_path = (*installed)[i].path.string();
                         return true;
                       });
  col.y += 30;
  if (auto format = format_panel(col, tokens, copy.format)) {
    copy.format = *format;
    changed = true;
  }
  if (extras_panel(col, tokens, copy)) changed = true;
  if (changed) {
    E::Edit::RewriteBlock rewrite;
    rewrite.page = copy.page;
    rewrite.block = copy.block;
    rewrite.text = copy.text;
    rewrite.style = copy.style();
    // If the edit is refused, the copy still holds the change as not applied, so closing the
    // editor can try it again.
    if (documents_.apply(E::Edit(std::move(rewrite)))) {
      copy.applied();
      // The document is looked up again because applying the edit may have replaced what the
      // earlier pointer refers to.
      if (const auto* after = documents_.document(view.doc)) {
        const auto blocks = after->text_blocks(copy.page);
        // The rewrite may have changed how the page divides into blocks, so the index is checked
        // before it is used.
        if (copy.block < blocks.size()) {
          // Source lines and fonts are read anew, since the rewritten block can have other lines
          // and font resources; the layout would otherwise follow rows that are no longer on the
          // page.
          copy.refresh_source(blocks[copy.block], after->text_lines(copy.page));
          copy.source_fonts = install_source_fonts(col.ui.ctx(), *after, copy.page);
        }
      }
    }
  }
  edit.line_editor = std::move(copy);
  if (listed_path) {
    std::vector<std::string> paths{std::move(*listed_path)};
    dialogs_.use_paths(for_page, std::move(paths));
  }
  return true;
}

void TextEditing::object_hints(panels::Column& col, const theme::Tokens& tokens) {
  const auto active = documents_.active();
  if (!active) return;
  for (const auto& line : object_ui::hint_lines(tabs_[*active].objects))
    (void)panels::label(col, line, theme::proportional(12), tokens.text_muted);
}

// Reads the font file and applies it to the page as an edit. A file that cannot be read leaves the
// document unchanged and shows a notice, with the label taken from an empty edit of the same kind
// so that both carry the same name.
void TextEditing::load_font_file(std::size_t page, const std::string& path) {
  namespace E = folium_engine;
  // 16 shifted left by 20 is 16,777,216 bytes. The notice below states the limit as 16 MiB in
  // words, so the two have to change together.
  constexpr std::uint64_t kFontFileLimit = 16ull << 20;
  const E::Label label = E::Edit(E::Edit::LoadDocumentFont{}).label();
  auto read = files::read_bounded(path, kFontFileLimit);
  if (!read) {
    const std::string why = read.error().too_large()
                                ? std::string(i18n::t("the font file is larger than 16 MiB"))
                                : i18n::describe(read.error());
    notices_.notify("{label} failed: {e}", {{"label", i18n::edit_label(label)}, {"e", why}});
    return;
  }
  (void)documents_.apply(
      E::Edit::LoadDocumentFont{page, folium_cos::bytes::make_buffer(std::move(*read))});
}

}  // namespace folium_ui
