// The comment composer: its window, its keys and the edit a posted text becomes.

#include "folium/engine/edit.hpp"
#include "folium/ui/comments/composer.hpp"

#include <algorithm>
#include <string>

#include "folium/cos/utf8.hpp"
#include "folium/ui/comments/tools.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/i18n/bidi.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/fonts.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/look/widgets.hpp"
#include "folium/ui/look/widgets_wrapped.hpp"
#include "loom/ui/gui/shadow.hpp"
#include "look/gui_names.hpp"

namespace folium_ui::comments {

namespace {


constexpr float kComposerWidth = 260;
constexpr float kComposerMargin = 12;
// Counted in characters, not bytes. A character takes up to four bytes in UTF-8, which is where
// the factor 4 in composer_text comes from.
constexpr std::size_t kComposerMaxChars = 20000;

// The text without white space at its end (leading spaces and inner breaks stay).
std::string trimmed_end(std::string_view text) {
  // The trimmed view must point into the caller's text, because its offset there is computed by
  // subtracting the two data pointers. For "  ab \n" the offset is 2 and the trimmed size 2, so
  // the first 4 bytes, "  ab", are kept.
  const std::string_view both = folium_cos::utf8::trim_white_space(text);
  if (both.empty()) return {};
  const std::size_t end = static_cast<std::size_t>(both.data() - text.data()) + both.size();
  return std::string(text.substr(0, end));
}

folium_annot::AnnotStyle annot_style(const ToolStyle& s) {
  return folium_annot::AnnotStyle{s.color, s.opacity, s.width};
}

// Removes one code point, not one byte: UTF-8 continuation bytes have 10 as their top bits, so the
// loop steps back until it meets a byte that starts a character. For "é" (C3 A9) it passes A9 and
// cuts at C3. An accent stored as its own code point goes separately from its letter.
void drop_last_character(std::string& text) {
  if (text.empty()) return;
  std::size_t cut = text.size() - 1;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  text.resize(cut);
}

// Counts the bytes that start a character and skips continuation bytes, so "é" counts as 1
// although it takes two bytes.
std::size_t characters_in(std::string_view text) {
  std::size_t n = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// The multi-line text box: typing and Backspace while it has the focus, Enter a new line
// unless Ctrl is held (then it posts), a value set through the registry.
Response composer_text(Ui& ui, loom_ui::gui::Rect rect, Composer& composer, bool& post) {
  Context& ctx = ui.ctx();
  const std::string hint(i18n::t(composer_hint(composer.kind)));
  loom_ui::gui::WidgetFlags flags;
  flags.focusable = true;
  Ui cell = ui.child("composer-text", rect);
  Response r =
      cell.interact("field", rect, Role::TextField, hint, {true, false, true}, flags, composer.text);
  // The request is made once and then cleared; asking on each frame would pull the focus back
  // whenever the user moved it elsewhere.
  if (composer.focus) {
    ctx.request_focus(r.id);
    composer.focus = false;
  }
  if (r.value_set) composer.text = r.value_set->substr(0, kComposerMaxChars * 4);
  if (r.has_focus) {
    // Backspaces are applied before the characters are counted, so room they free in a full text
    // can be used by what is typed in the same frame.
    for (int n = ctx.count_and_consume(loom_ui::gui::Key::Backspace); n > 0; --n)
      drop_last_character(composer.text);
    std::size_t count = characters_in(composer.text);
    for (char32_t c : ctx.frame_input().text) {
      // Control characters are dropped here, as line breaks come from the Enter key below.
      // Surrogates and values above 0x10FFFF are dropped because they have no valid UTF-8 form.
      if (c < 0x20 || c == 0x7F || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) continue;
      if (count >= kComposerMaxChars) break;
      folium_cos::utf8::append_utf8(composer.text, c);
      ++count;
    }
    const unsigned ctrl = static_cast<unsigned>(loom_ui::gui::Modifier::Control);
    // Ctrl+Enter is asked for before the plain Enters are counted. It only raises the flag;
    // composer_panel decides whether the text may be posted.
    if (ctx.consume_key(loom_ui::gui::Key::Enter, ctrl) || ctx.consume_key(loom_ui::gui::Key::KeypadEnter, ctrl))
      post = true;
    // A line break counts as one character towards the limit. Enter presses beyond the limit are
    // consumed but add nothing.
    for (int n = ctx.count_and_consume(loom_ui::gui::Key::Enter) + ctx.count_and_consume(loom_ui::gui::Key::KeypadEnter);
         n > 0 && count < kComposerMaxChars; --n, ++count)
      composer.text.push_back('\n');
  }
  // The frame, the text or its hint, wrapped, and the caret after the last character.
  const theme::Tokens t = theme::Tokens::get(ctx);
  auto painter = cell.painter();
  painter.rect_filled(rect, t.field, 6);
  painter.rect_stroke(rect, r.has_focus ? t.focus : t.border, r.has_focus ? 2.0f : 1.0f, 6);
  const theme::FontId font{"proportional", 13};
  const float line_h = theme::text_size(ctx, font, "Ag").y;
  const bool empty = composer.text.empty();
  const auto lines = widgets::word_lines(ctx, empty ? std::string_view(hint) : composer.text, font,
                                         rect.width() - 16);
  float y = rect.y0 + 6;
  float last_w = 0;
  for (const auto& line : lines) {
    // There is no scrolling: lines that don't fit are left undrawn. The box made by composer_panel
    // is four lines plus 12 high, so the fourth line ends at 6 + 4 lines, within the limit of 4
    // lines + 10, and a fifth stops the loop.
    if (y + line_h > rect.y1 - 2) break;
    theme::paint_text(cell, {rect.x0 + 8, y}, font, empty ? t.text_faint : t.text, line);
    last_w = theme::text_size(ctx, font, line).x;
    y += line_h;
  }
  if (r.has_focus) {
    // After the loop y is one line below the last line drawn, so the caret goes back up by one.
    // With no text, the lines drawn are the hint's, and the caret stands at the start of the first
    // row instead of after them.
    const float cy = empty ? rect.y0 + 6 : y - line_h;
    const float cx = rect.x0 + 8 + (empty ? 0 : last_w) + 1;
    painter.line({cx, cy}, {cx, cy + line_h}, t.text, 1);
  }
  if (r.hovered) ctx.set_cursor(loom_ui::gui::Cursor::Text);
  return r;
}

}  // namespace

// Returns the English text; the callers here pass it through i18n::t when they show it. A new kind
// needs a case, or its title is empty.
std::string_view composer_title(Composer::Kind kind) {
  using K = Composer::Kind;
  switch (kind) {
    case K::Note:
      return i18n::en("Sticky note");
    case K::TextBox:
      return i18n::en("Text box");
    case K::Callout:
      return i18n::en("Callout");
    case K::Insert:
      return i18n::en("Inserted text");
    case K::Replace:
      return i18n::en("Replacement text");
    case K::EditText:
      return i18n::en("Edit comment");
  }
  return {};
}

std::string_view composer_hint(Composer::Kind kind) {
  using K = Composer::Kind;
  switch (kind) {
    case K::TextBox:
    case K::Callout:
      return i18n::en("Type text");
    case K::Insert:
      return i18n::en("Text to insert");
    case K::Replace:
      return i18n::en("Replacement text");
    case K::Note:
    case K::EditText:
      return i18n::en("Add a comment");
  }
  return {};
}

// An edited comment may be posted with no text, which empties its contents. The other kinds need
// at least one character that is not white space.
bool post_enabled(const Composer& composer) {
  return composer.kind == Composer::Kind::EditText ||
         !folium_cos::utf8::trim_white_space(composer.text).empty();
}

// Turns a finished composer into the edit to apply, without checking for empty text, which
// post_enabled does beforehand. Only Replace reads replace_quads, and only EditText reads the
// composer's index. Replace without quads gives no edit.
std::optional<folium_engine::Edit> composer_edit(
    Composer composer, const CommentPrefs& prefs,
    std::optional<std::vector<canvas::Quad>> replace_quads) {
  namespace s = folium_annot::shapes;
  using K = Composer::Kind;
  // Trimmed before the switch, so that trailing blank lines don't enter the size of a text box or
  // callout.
  std::string text = trimmed_end(composer.text);
  const auto page = static_cast<std::size_t>(composer.page);
  const UserPoint at{composer.anchor.first, composer.anchor.second};
  switch (composer.kind) {
    case K::Note:
      return new_comment(page, prefs, CommentTool::Note,
                         s::Note{folium_annot::NoteIcon::Comment, at}, std::move(text));
    case K::TextBox: {
      // Computed as a separate step because the text is moved into the edit on the next statement.
      // The 12 given here must match the font size stored in the shape, or the box would be
      // measured for other text than it shows.
      const auto rect = text_box_rect(at, text, 12);
      return new_comment(page, prefs, CommentTool::FreeText, s::TextBox{12, rect},
                         std::move(text));
    }
    case K::Callout: {
      const auto rect = text_box_rect(at, text, 10);
      const double tip_x = composer.tip.first;
      // The side of the box nearest the tip, or its middle when the tip lies between the sides.
      // The knee goes halfway from there to the tip: for a box from x 100 to 200, a tip at 40
      // gives edge 100 and knee 70, and a tip at 150 gives 150 for both.
      const double edge = tip_x < rect[0] ? rect[0] : tip_x > rect[2] ? rect[2]
                                                                       : (rect[0] + rect[2]) / 2;
      s::Callout callout;
      callout.ending = folium_annot::LineEnding::OpenArrow;
      callout.rect = rect;
      callout.knee = {(edge + tip_x) / 2, (rect[1] + rect[3]) / 2};
      callout.tip = {composer.tip.first, composer.tip.second};
      callout.font_size = 10;
      return new_comment(page, prefs, CommentTool::Callout, callout, std::move(text));
    }
    case K::Insert: {
      const double h = composer.height;
      // A square with sides of the composer's height, centred on the anchor's x and reaching up to
      // its y. With the anchor at (100, 500) and height 12 it is 94, 488, 106, 500.
      return new_comment(page, prefs, CommentTool::Caret,
                         s::Caret{{at[0] - h / 2, at[1] - h, at[0] + h / 2, at[1]}},
                         std::move(text));
    }
    case K::Replace: {
      if (!replace_quads || replace_quads->empty()) return std::nullopt;
      folium_engine::Edit::AddTextReplacement e;
      e.page = page;
      // Each quad's four corner points are flattened to eight numbers, with the corner order kept.
      for (const auto& q : *replace_quads)
        e.quads.push_back({q[0].first, q[0].second, q[1].first, q[1].second, q[2].first,
                           q[2].second, q[3].first, q[3].second});
      e.text = std::move(text);
      e.author = prefs.author;
      // One edit carries two looks: the struck-out text takes the Replace tool's style and the
      // inserted text the Caret tool's.
      e.strike_style = annot_style(style_for(prefs, CommentTool::Replace));
      e.insert_style = annot_style(style_for(prefs, CommentTool::Caret));
      return folium_engine::Edit{std::move(e)};
    }
    case K::EditText:
      return folium_engine::Edit{
          folium_engine::Edit::SetContents{page, static_cast<std::size_t>(composer.index),
                                           std::move(text)}};
  }
  return std::nullopt;
}

// Draws the window's content and reports what the user asked for. Besides the text and focus flag
// changed by the text box, it leaves the composer alone: closing it and building the edit are left
// to the caller. The used height goes to height unless that is null.
ComposerOutcome composer_panel(Ui& ui, loom_ui::gui::Vec2 at, Composer& composer,
                               const CommentPrefs& prefs, float* height) {
  Context& ctx = ui.ctx();
  const theme::Tokens t = theme::Tokens::get(ctx);
  ComposerOutcome out;
  float y = at.y;
  // Header: the author, then the title.
  const theme::FontId author_font = theme::semibold(13);
  const theme::FontId title_font{"proportional", 11.5f};
  const bidi::Shown author = bidi::visual_auto(prefs.author);
  const std::string title(i18n::t(composer_title(composer.kind)));
  const auto author_size = theme::text_size(ctx, author_font, author);
  const auto title_size = theme::text_size(ctx, title_font, title);
  const float row = std::max(author_size.y, title_size.y);
  // Only the author gives way when the header is too narrow. With a title 80 wide the name gets
  // 260 - 80 - 10 = 170, and the title, drawn 8 after it, still fits.
  const std::string shown_author =
      widgets::elide(ctx, author, author_font, kComposerWidth - title_size.x - 10);
  theme::paint_text(ui, {at.x, y + (row - author_size.y) / 2}, author_font, t.text, shown_author);
  const float title_x = at.x + theme::text_size(ctx, author_font, shown_author).x + 8;
  theme::paint_text(ui, {title_x, y + (row - title_size.y) / 2}, title_font, t.text_muted, title);
  y += row + 6;
  // The text box, four rows.
  const float line_h = theme::text_size(ctx, theme::FontId{"proportional", 13}, "Ag").y;
  // Four lines of text plus the 6 above and 6 below them that composer_text's layout expects.
  const loom_ui::gui::Rect box{at.x, y, at.x + kComposerWidth, y + 4 * line_h + 12};
  bool post_key = false;
  (void)composer_text(ui, box, composer, post_key);
  if (ctx.consume_key(loom_ui::gui::Key::Escape)) out.cancel = true;
  y = box.y1 + 8;
  // Post, then Cancel.
  const bool can_post = post_enabled(composer);
  {
    Ui post_ui = ui.child("composer-post", {at.x, y, at.x + kComposerWidth, y + 40});
    // Set on a child Ui of its own, so that disabling Post leaves Cancel usable.
    post_ui.set_enabled(can_post);
    const Response post = widgets::pill_button(post_ui, {at.x, y}, i18n::t("Post"), true);
    if (post.clicked && can_post) out.post = true;
    const float cancel_x = post.rect.x1 + 8;
    const Response cancel = widgets::pill_button(ui, {cancel_x, y}, i18n::t("Cancel"), false);
    if (cancel.clicked) out.cancel = true;
    y = std::max(post.rect.y1, cancel.rect.y1);
  }
  // Ctrl+Enter does not pass through the button, so the same condition is checked again. It was
  // worked out after the text box ran and thus includes this frame's typing.
  if (post_key && can_post) out.post = true;
  if (height != nullptr) *height = y - at.y;
  return out;
}

// Opens the composer for selected text, as a replacement or a note. The anchor comes from the last
// quad, or is 0, 0 without quads, and is taken before the quads are moved away. Only a replacement
// keeps the quads, for composer_edit to use when it is posted.
void compose_on_selection(CommentView& tools, std::uint64_t page, std::vector<canvas::Quad> quads,
                          bool replace) {
  const auto anchor = quads.empty() ? std::pair{0.0, 0.0} : canvas::composer_anchor(quads.back());
  tools.composer = Composer{replace ? Composer::Kind::Replace : Composer::Kind::Note, page, anchor, {}};
  if (replace) tools.replace_quads = std::move(quads);
}

// Runs once per frame while a composer is open: finds where its page was drawn, paints the window
// beside the anchor, then acts on the outcome. A cancel closes it; a post closes it and queues an
// edit on the view.
void show_composer(Context& ctx, canvas::DocView& view, CommentView& tools,
                   const std::vector<folium_render::inspect::PageInfo>& pages,
                   const CommentPrefs& prefs) {
  if (!tools.composer) return;
  const auto found =
      std::find_if(view.drawn.page_xforms.begin(), view.drawn.page_xforms.end(),
                   [&](const auto& entry) { return entry.first == tools.composer->page; });
  // Scrolled out of view: it stays open but is not drawn.
  if (found == view.drawn.page_xforms.end()) return;
  PageCx cx;
  cx.page = static_cast<std::size_t>(tools.composer->page);
  cx.xform = found->second;
  cx.pages = &pages;
  if (cx.page >= pages.size()) return;
  const Vec2 spot =
      cx.to_screen({tools.composer->anchor.first, tools.composer->anchor.second});
  const Vec2 at{spot.x + 12, spot.y};
  // The layer's identity names the document, so that each tab keeps its own window.
  const std::string name = "comment-composer#" + std::to_string(view.doc.value);
  const float outer = kComposerWidth + 2 * kComposerMargin;
  // The frame is painted before its content is laid out, so it uses the height measured on the
  // previous frame, kept per document. The minimum of 120 covers the first frame, when nothing has
  // been measured.
  auto& last_height = ctx.memory<float>(loom_ui::gui::derive_id(0x00c0'44e0'5e70ULL, view.doc.value));
  const float h = std::max(last_height, 120.0f) + 2 * kComposerMargin;
  // The layer is 24 larger than the frame on each side, leaving room for the shadow around it.
  Ui area = ctx.layer_ui(name.c_str(), {at.x - 24, at.y - 24, at.x + outer + 24, at.y + h + 24});
  const theme::Tokens t = theme::Tokens::get(ctx);
  const loom_ui::gui::Rect frame{at.x, at.y, at.x + outer, at.y + h};
  loom_ui::gui::paint_shadow(ctx, area.painter(), frame, t.shadow, 16);
  widgets::paint_popup_frame(area, t, frame);
  (void)area.interact("comment-composer", frame, Role::Group, std::string(i18n::t(composer_title(tools.composer->kind))),
                      {false, false, false});
  float used = 0;
  const ComposerOutcome outcome = composer_panel(
      area, {at.x + kComposerMargin, at.y + kComposerMargin}, *tools.composer, prefs, &used);
  last_height = used;
  // Checked first, so a cancel wins if a post arrives in the same frame.
  if (outcome.cancel) {
    tools.composer.reset();
    ctx.surrender_focus();
    return;
  }
  if (!outcome.post) return;
  // Moved out before the reset, which destroys the composer held in tools.
  Composer posted = std::move(*tools.composer);
  tools.composer.reset();
  ctx.surrender_focus();
  const bool creates = posted.kind != Composer::Kind::EditText;
  // The quads are taken out of tools, so they cannot be used for a second replacement. Other kinds
  // pass none and leave the stored ones untouched.
  auto quads = posted.kind == Composer::Kind::Replace ? std::exchange(tools.replace_quads, {})
                                                      : std::optional<std::vector<canvas::Quad>>{};
  if (auto edit = composer_edit(std::move(posted), prefs, std::move(quads))) {
    // Queued rather than applied here. If composer_edit gave nothing, the window is closed all the
    // same and no edit follows. Editing an existing comment does not set just_created.
    view.queued_edit = std::move(*edit);
    if (creates) tools.just_created = true;
  }
}

}  // namespace folium_ui::comments
