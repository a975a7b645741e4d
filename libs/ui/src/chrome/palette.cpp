/*
 * Ranks commands and tools against a typed query and shows them in a floating box. While it is
 * open, Chrome::palette normalizes the typed text, asks candidates for the ranked hits, moves the
 * selection and lets content draw them. Content also edits the typed text, so an edit changes the
 * hits one frame later. A lower score is a better match and nullopt is none. The pick comes back
 * in a Choice and is carried out after the drawing, while the selection and the last box live in
 * the context's memory between frames.
 */
#include "folium/ui/chrome/palette.hpp"

#include <unicode/uchar.h>

#include <algorithm>

#include "folium/cos/utf8.hpp"
#include "folium/engine/catalog.hpp"
#include "folium/ui/command_table.hpp"
#include "folium/render/text/search.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/i18n/command_labels.hpp"
#include "folium/ui/chrome/family.hpp"
#include "folium/ui/look/fonts.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/chrome/menus.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/look/icons.hpp"
#include "folium/ui/look/line_edit.hpp"
#include "folium/ui/look/presses.hpp"
#include "folium/ui/look/widgets.hpp"
#include "folium/ui/look/widgets_wrapped.hpp"
#include "i18n/utf8.hpp"
#include "look/gui_names.hpp"

namespace folium_ui::palette {

namespace {

// The width of the content. The box adds kMargin on both sides, which makes it 580 wide.
constexpr float kWidth = 560;
constexpr float kMargin = 10;
constexpr float kRadius = 12;
constexpr float kTop = 96;
// The query row: the search icon's square and the field's text size.
constexpr float kSearchIcon = 18;
constexpr float kQueryText = 15;
// The space around the separator under the query row.
constexpr float kSeparatorGap = 6;
// A row: its height, which is also where its label starts; the icon's square and size.
constexpr float kRowHeight = 36;
// The icon's square is centred in the row: 9 above, 18 for the square and 9 below make the 36 of
// kRowHeight.
constexpr float kIconLeft = 8, kIconTop = 9, kIconSquare = 18, kIconSize = 17;
constexpr std::uint8_t kRowRadius = 6;
constexpr float kLabelText = 13.5f, kDetailText = 12;
// The detail takes at most this share of the row and never more than the cap; it keeps a
// right margin and a gap to the label; only its first characters are considered.
constexpr float kDetailShare = 0.42f, kDetailCap = 220, kDetailRight = 10, kLabelGap = 24;
// Also bounds the work in detail_text, which measures one prefix after another.
constexpr std::size_t kDetailChars = 160;
constexpr float kAfterList = 2;

constexpr Id kRectId = 0x7a1e77e0'0000'0001ULL;
constexpr Id kSelectionId = 0x7a1e77e0'0000'0002ULL;

// The box as last drawn, empty until there is one. Chrome::palette tests presses against it before
// the new box is worked out.
struct LastRect {
  std::optional<Rect> rect;
};
// "palette_selected" with the query "palette_selected_query" it was stored for.
struct Selection {
  std::size_t index = 0;
  std::string query;
};

// Unicode's White_Space, not only ASCII blanks: an ideographic or no-break space separates
// words and is trimmed like a plain one.
bool white(char32_t c) { return u_isUWhiteSpace(static_cast<UChar32>(c)) != 0; }

// One element for each decoded character, so callers can compare or cut text without splitting a
// UTF-8 sequence.
std::u32string code_points(std::string_view s) {
  std::u32string out;
  std::size_t i = 0;
  while (i < s.size()) out.push_back(i18n::utf8::next(s, i));
  return out;
}

// The byte ranges of the runs of `s` that hold no white space, in order.
std::vector<std::pair<std::size_t, std::size_t>> words(std::string_view s) {
  constexpr std::size_t kNone = std::string_view::npos;
  std::vector<std::pair<std::size_t, std::size_t>> out;
  std::size_t start = kNone;
  std::size_t i = 0;
  while (i < s.size()) {
    // Taken before next moves i on, so a word ends at the first byte of the white space after it.
    // For "a  bc" the result is (0, 1) and (3, 5).
    const std::size_t at = i;
    const char32_t c = i18n::utf8::next(s, i);
    if (white(c)) {
      if (start != kNone) out.emplace_back(start, at);
      start = kNone;
    } else if (start == kNone) {
      start = at;
    }
  }
  if (start != kNone) out.emplace_back(start, s.size());
  return out;
}

// The detail as the row shows it within `max_width`: whole when it has at most 160
// characters and fits; else the longest prefix of its first 160 characters that fits
// with "…"; else "…" alone when that fits; else nothing.
std::string detail_text(loom_ui::gui::Context& ctx, std::string_view text,
                        const theme::FontId& font, float max_width) {
  const std::u32string chars = code_points(text);
  if (chars.size() <= kDetailChars && widgets::text_width(ctx, text, font) <= max_width)
    return std::string(text);
  std::size_t n = std::min(chars.size(), kDetailChars);
  // Built from code points, so the cut never falls inside a character's bytes.
  const auto prefix = [&](std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) folium_cos::utf8::append_utf8(out, chars[i]);
    return out + "\xE2\x80\xA6";
  };
  // Goes from the longest prefix down, so the first that fits is the longest. A text that is short
  // enough but too wide starts here at its full length plus the ellipsis.
  for (; n > 0; --n) {
    std::string shown = prefix(n);
    if (widgets::text_width(ctx, shown, font) <= max_width) return shown;
  }
  if (widgets::text_width(ctx, "\xE2\x80\xA6", font) <= max_width) return "\xE2\x80\xA6";
  return {};
}

// Adds a penalty to a match and passes "no match" on unchanged, so a weaker source never turns a
// miss into a hit.
std::optional<std::uint32_t> scored(std::optional<std::uint32_t> s, std::uint32_t plus) {
  if (!s) return std::nullopt;
  return *s + plus;
}

}  // namespace

// Trims both ends and folds case, but keeps the white space between words: "  Save  As " becomes
// "save  as". A query of blanks becomes empty, which score takes as matching everything.
std::string normalize(std::string_view query) {
  const auto kept = words(query);
  if (kept.empty()) return {};
  return folium_render::text::fold_case(
      query.substr(kept.front().first, kept.back().second - kept.front().first));
}

// The query must already be normalized, since just the text is folded here. On "Save As", "sa"
// scores 0 and "as" scores 5, the byte offset of the match in the folded text. "svs" is no
// substring, but its letters occur in that order, so it scores 100.
std::optional<std::uint32_t> score(std::string_view text, std::string_view query) {
  if (query.empty()) return 0;
  const std::string folded = folium_render::text::fold_case(text);
  if (const auto at = folded.find(query); at != std::string::npos)
    return static_cast<std::uint32_t>(at);
  const std::u32string want = code_points(query);
  // In a right-to-left language the words may occur in any order: each must be found, and the
  // earliest position is the score. With "as save" on "Save As" the positions are 5 and 0, so the
  // score is 0. If a word is missing, the letter-by-letter test below still gets its turn.
  if (i18n::current()->rtl && std::any_of(want.begin(), want.end(), white)) {
    std::optional<std::uint32_t> best;
    bool all = true;
    for (const auto& [from, to] : words(query)) {
      const auto at = folded.find(query.substr(from, to - from));
      if (at == std::string::npos) {
        all = false;
        break;
      }
      best = std::min(best.value_or(UINT32_MAX), static_cast<std::uint32_t>(at));
    }
    if (all && best) return best;
  }
  const std::u32string have = code_points(folded);
  // k counts the query's characters matched so far. It moves on by at most one for each character
  // of the text, so a doubled letter in the query needs two in the text.
  std::size_t k = 0;
  for (char32_t c : have)
    if (k < want.size() && c == want[k]) ++k;
  if (k == want.size()) return 100;
  return std::nullopt;
}

}  // namespace folium_ui::palette

namespace folium_ui::chrome {

using palette::Candidate;
using palette::Hit;

std::vector<Candidate> Chrome::candidates(std::string_view query, std::size_t limit) const {
  using folium_engine::catalog::ToolStatus;
  using palette::score;
  using palette::scored;
  std::vector<Candidate> out;
  const std::optional<folium_engine::DocId> doc = active_doc();
  // May be null. The shortcut's label is then taken from the shortcut itself, without a context.
  loom_ui::gui::Context* ctx = workspace_.gui();
  for (const auto& spec : folium_ui::commands::table()) {
    const std::string english = folium_ui::commands::current_label(spec, documents_.session(), doc);
    std::string label = i18n::command_label(english);
    // Tries the translated label, then the English one, then the id with 50 added. The first that
    // matches sets the score, so English names work in any language while ids rank behind equal
    // label matches.
    auto s = score(label, query);
    if (!s) s = score(english, query);
    if (!s) s = scored(score(spec.id, query), 50);
    if (!s) continue;
    Hit hit;
    hit.label = std::move(label);
    if (spec.shortcut && ctx != nullptr)
      hit.detail = commands::shortcut_label(*ctx, *spec.shortcut);
    else if (spec.shortcut)
      hit.detail = std::string(spec.shortcut->label(false));
    else
      hit.detail = std::string(spec.menu ? i18n::t(*spec.menu) : i18n::t("Command"));
    hit.icon = spec.icon;
    hit.command = std::string(spec.id);
    // Commands that cannot run are kept as hits. They are drawn fainter and sorted after enabled
    // ones of the same score.
    hit.enabled = can_run(spec);
    out.emplace_back(std::move(hit), *s);
  }
  for (const auto& group : folium_engine::catalog::TOOL_GROUPS) {
    const std::string name(i18n::t(group.title));
    auto s = score(name, query);
    if (!s) s = score(group.title, query);
    if (s) {
      // A group's hit has a tool and no command, so picking it just selects the tool. The hits for
      // the group's items below carry both.
      Hit hit{name,         std::string(i18n::t("Tool")),
              group.icon,   std::string(group.id),
              std::nullopt, group.status.kind == ToolStatus::Kind::Available};
      out.emplace_back(std::move(hit), *s);
    }
    for (const auto& section : group.sections)
      for (const auto& item : section.tools) {
        // Items that are also commands are offered once, as commands.
        if (folium_ui::commands::command(item.command) != nullptr) continue;
        const std::string label(i18n::t(item.label));
        auto si = score(label, query);
        if (!si) si = score(item.label, query);
        if (!si) si = scored(score(item.command, query), 50);
        if (!si) continue;
        Hit hit{label,
                name,
                item.icon,
                std::string(group.id),
                std::string(item.command),
                item.status.kind == ToolStatus::Kind::Available};
        // The added 1 puts an item behind a group or command that matches equally well: where both
        // match at 0, the group scores 0 and the item 1.
        out.emplace_back(std::move(hit), *si + 1);
      }
  }
  // The score comes first and enabled before disabled within it, so a disabled hit at 3 follows an
  // enabled one at 3 but precedes an enabled one at 4. Being stable, the sort leaves ties in the
  // order they were added: commands, then tools.
  std::stable_sort(out.begin(), out.end(), [](const Candidate& a, const Candidate& b) {
    return std::pair(a.second, !a.first.enabled) < std::pair(b.second, !b.first.enabled);
  });
  // Cut after sorting, so the hits dropped are the worst ones.
  if (out.size() > limit) out.resize(limit);
  return out;
}

}  // namespace folium_ui::chrome

namespace folium_ui::palette {

namespace {

// Used by both content and content_height, so the box and what is drawn in it agree. The tallest
// of the three decides, with 6 added.
float query_row_height(loom_ui::gui::Context& ctx) {
  const float line = theme::text_size(ctx, theme::FontId{"proportional", kQueryText}, "Ag").y;
  return std::max({theme::style(ctx).interact_min_height, kSearchIcon, line}) + 6;
}

float no_hits_height(loom_ui::gui::Context& ctx) {
  return theme::text_size(ctx, theme::style(ctx).text_styles.at(theme::TextStyle::Body), "Ag").y;
}

// The content's height for this many rows.
float content_height(loom_ui::gui::Context& ctx, std::size_t rows) {
  // The sum must follow the steps content takes down the box. Three rows give 108, and with 12
  // around the separator, 1 for its line and 2 after the list that is 123 plus the query row.
  const float list = rows == 0 ? no_hits_height(ctx) : kRowHeight * static_cast<float>(rows);
  return query_row_height(ctx) + 2 * kSeparatorGap + 1 + list + kAfterList;
}

}  // namespace

// Edits `query` in place and reports a pick through `choice`, which stays untouched if nothing is
// picked. `rows` were scored before this frame's edit.
void content(loom_ui::gui::Ui& ui, std::string& query, const widgets::Clipboard& clipboard,
             const std::vector<Candidate>& rows, std::size_t selected, Choice& choice) {
  auto& ctx = ui.ctx();
  const auto tokens = theme::Tokens::get(ctx);
  const Rect area = ui.rect();

  // The query row: the search icon and the field, which keeps the keyboard focus.
  const Rect field{area.x0, area.y0, area.x1, area.y0 + query_row_height(ctx)};
  const float mid = (field.y0 + field.y1) / 2;
  icons::paint(ui, {field.x0, mid - kSearchIcon / 2, field.x0 + kSearchIcon, mid + kSearchIcon / 2},
               "search", kSearchIcon, tokens.text_muted);
  const Rect text_box{field.x0 + kSearchIcon + 8, field.y0, field.x1, field.y1};
  const std::string hint(i18n::t("Search tools and commands\xE2\x80\xA6"));
  loom_ui::gui::WidgetFlags flags;
  flags.focusable = true;
  auto search = ui.interact("palette-search", text_box, Role::TextField, hint, {true, false, true},
                            flags, query);
  // Asked for in each frame the palette is drawn, so typing keeps going to the field after a click
  // on a row.
  ctx.request_focus(search.id);
  // A value set through the field's entry replaces the text before the caret is fetched, so caret
  // and editing both work on the new text.
  if (search.value_set) query = *search.value_set;
  widgets::LineCaret& caret = widgets::line_caret(ctx, search.id, query);
  (void)widgets::edit_line(ctx, query, caret, clipboard);
  // Taken here but acted on after the rows, once it is known whether one was clicked. It is
  // consumed even when there are no hits.
  const bool enter = ctx.consume_key(loom_ui::gui::Key::Enter);
  if (search.hovered) ctx.set_cursor(loom_ui::gui::Cursor::Text);
  const theme::FontId query_font{"proportional", kQueryText};
  // The caret stands before the hint and after typed text.
  const float text_x = text_box.x0 + 3;
  if (query.empty()) {
    widgets::row_text(ui, text_x, mid, hint, query_font, tokens.text_faint, text_box.x1 - text_x);
    ui.painter().line({text_box.x0 + 1, mid - kQueryText / 2 - 1},
                      {text_box.x0 + 1, mid + kQueryText / 2 + 1}, tokens.text, 1);
  } else {
    widgets::paint_line(ui, text_x, mid, query, caret, query_font, tokens.text, true,
                        text_box.x1 - text_x - 2);
  }

  float y = field.y1 + kSeparatorGap;
  ui.painter().line({area.x0, y + 0.5f}, {area.x1, y + 0.5f}, tokens.border, 1);
  y += 1 + kSeparatorGap;

  if (rows.empty()) {
    const theme::FontId font = theme::style(ctx).text_styles.at(theme::TextStyle::Body);
    widgets::row_text(ui, area.x0, y + no_hits_height(ctx) / 2,
                      std::string(i18n::t("No matching tools")), font, tokens.text_muted,
                      area.width());
  }
  const theme::FontId label_font{"proportional", kLabelText};
  const theme::FontId detail_font{"proportional", kDetailText};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Hit& hit = rows[i].first;
    const Rect r{area.x0, y, area.x1, y + kRowHeight};
    y += kRowHeight;
    auto row_ui = ui.child(static_cast<std::uint64_t>(i + 1), r);
    loom_ui::gui::WidgetFlags row_flags;
    row_flags.selected = i == selected;
    // Disabled hits stay clickable: what cannot run says so when it is run.
    auto row = row_ui.interact("palette-row", r, Role::Button, hit.label, {true, false, false},
                               row_flags, hit.detail);
    const auto [hover, press] = theme::Press::track(ctx, row);
    theme::Press::wash(hover, press, row_ui, r, kRowRadius, i == selected);
    // The press amount doubles as an offset: icon and texts sink with the press while the row's
    // background stays in place.
    const float p = press;
    icons::paint(row_ui,
                 {r.x0 + kIconLeft, r.y0 + kIconTop + p, r.x0 + kIconLeft + kIconSquare,
                  r.y0 + kIconTop + kIconSquare + p},
                 hit.icon, kIconSize, tokens.icon);
    const float row_mid = (r.y0 + r.y1) / 2 + p;
    // A row 560 wide would allow 235.2, so the cap of 220 applies. One 400 wide allows 168.
    const float detail_max = std::min(std::max(kDetailShare * r.width(), 0.0f), kDetailCap);
    float detail_width = 0;
    if (detail_max > 0) {
      const std::string shown = detail_text(ctx, hit.detail, detail_font, detail_max);
      if (!shown.empty()) {
        detail_width = widgets::text_width(ctx, shown, detail_font);
        widgets::row_text(row_ui, r.x1 - kDetailRight - detail_width, row_mid, shown, detail_font,
                          tokens.text_faint, detail_width + 1);
      }
    }
    // The label gets what the detail leaves. In a row 560 wide that is 500 without a detail and
    // 440 beside one 60 wide.
    widgets::paint_left(row_ui, {r.x0 + kRowHeight, row_mid}, hit.label, label_font,
                        hit.enabled ? tokens.text : tokens.text_faint,
                        std::max(r.width() - kRowHeight - detail_width - kLabelGap, 0.0f));
    if (row.hovered) ctx.set_cursor(loom_ui::gui::Cursor::PointingHand);
    // A click drawn later in the frame wins over Enter.
    if (row.clicked) choice = {hit.tool, hit.command, true};
  }
  // The bounds check makes Enter do nothing on an empty list, where `selected` is 0.
  if (enter && selected < rows.size() && !choice.picked)
    choice = {rows[selected].first.tool, rows[selected].first.command, true};
}


}  // namespace folium_ui::palette

namespace folium_ui::chrome {

void Chrome::palette(loom_ui::gui::Context& ctx) {
  using namespace palette;
  bool& open = state_.palette_open;
  std::string& typed = state_.palette_query;
  if (!open) return;
  // Consumed before content runs, so the line editor does not get the key. Unlike a press outside
  // or a pick, Escape leaves the typed text as it is.
  if (ctx.consume_key(loom_ui::gui::Key::Escape)) {
    open = false;
    return;
  }
  const std::string query = normalize(typed);
  const std::vector<Candidate> rows = candidates(query);

  Selection& sel = ctx.memory<Selection>(kSelectionId);
  // The stored row counts only for the query it was chosen under, so a changed query starts at the
  // top again. The comparison uses normalized text, so a trailing space does not move the
  // selection.
  std::size_t index = sel.query == query ? sel.index : 0;
  const std::size_t last = rows.empty() ? 0 : rows.size() - 1;
  // The same query can yield fewer hits than before: index 4 with three rows left becomes 2. With
  // no rows it is 0.
  index = std::min(index, last);
  // The arrows stop at the ends instead of wrapping, and are taken before content so that the line
  // editor does not see them.
  if (ctx.consume_key(loom_ui::gui::Key::Down))
    index = std::min(index + 1, last);
  else if (ctx.consume_key(loom_ui::gui::Key::Up))
    index = index == 0 ? 0 : index - 1;
  sel = {index, query};

  LastRect& last_rect = ctx.memory<LastRect>(kRectId);
  if (last_rect.rect) {
    // Tested against the previous box, because this one's height is not known yet. Without a
    // previous box no press counts as outside.
    if (widgets::primary_pressed(ctx) && !last_rect.rect->contains(ctx.mouse())) {
      open = false;
      typed.clear();
      last_rect.rect.reset();
      return;
    }
  }

  const Rect window_area = ctx.content_rect();
  const float width = kWidth + 2 * kMargin;
  const float height = content_height(ctx, rows.size()) + 2 * kMargin;
  const float cx = (window_area.x0 + window_area.x1) / 2;
  const Rect box{cx - width / 2, window_area.y0 + kTop, cx + width / 2,
                 window_area.y0 + kTop + height};
  auto layer = ctx.layer_ui("palette", box);
  const theme::Style& style = theme::style(ctx);
  const auto& shadow = style.visuals.popup_shadow;
  // The shadow is the box moved by the offset and grown by the spread on each side. It is painted
  // first, so the box covers its middle.
  if (shadow.color.a != 0) {
    const Rect s{box.x0 + shadow.offset.x - shadow.spread, box.y0 + shadow.offset.y - shadow.spread,
                 box.x1 + shadow.offset.x + shadow.spread,
                 box.y1 + shadow.offset.y + shadow.spread};
    layer.painter().rect_filled(s, shadow.color, kRadius);
  }
  layer.painter().rect_filled(box, style.visuals.window_fill, kRadius);
  if (!style.visuals.window_stroke.empty())
    layer.painter().rect_stroke(box, style.visuals.window_stroke.color,
                                style.visuals.window_stroke.width, kRadius);
  auto inner = layer.child(
      "palette-content", {box.x0 + kMargin, box.y0 + kMargin, box.x1 - kMargin, box.y1 - kMargin});
  Choice choice;
  // Gets the raw typed text and not the normalized query, so blanks and capitals stay as the user
  // typed them.
  content(inner, typed, host_.clipboard(), rows, index, choice);
  last_rect.rect = box;

  if (choice.picked) {
    // Closed and cleared before anything runs, so a command that opens the palette again is not
    // undone here.
    open = false;
    typed.clear();
    // The tool comes first: an item's hit has both, and its command then runs with its group
    // already selected.
    if (choice.tool) workspace_.select_tool(*choice.tool);
    if (choice.command) workspace_.run_command(*choice.command);
  }
}

}  // namespace folium_ui::chrome
