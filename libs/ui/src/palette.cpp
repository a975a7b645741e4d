/*
 * Shows a search popup over the application's commands and tools and runs the entry picked. Each
 * frame, window folds the query, has candidates score and sort the matches, moves the highlight,
 * and lets content draw the field and rows and edit the query text. The rows are built before that
 * edit, so a typed character changes the list in the next frame. The query lives in the
 * application, while the highlight and the last drawn box stay in context memory. A pick is only
 * recorded while drawing and carried out once the popup is finished.
 */
#include "folium/ui/palette.hpp"

#include <algorithm>

#include "folium/engine/catalog.hpp"
#include "folium/engine/commands.hpp"
#include "folium/render/text/search.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/command_labels.hpp"
#include "folium/ui/fonts.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/menus.hpp"
#include "folium/ui/theme.hpp"
#include "folium/ui/widgets.hpp"
#include "i18n/utf8.hpp"

namespace folium_ui::palette {

namespace {

using loom_ui::gui::Id;
using loom_ui::gui::Rect;
using loom_ui::gui::Role;

// The window system's key codes.
constexpr loom_ui::gui::Key kEscape = 256, kEnter = 257, kBackspace = 259, kDown = 264, kUp = 265;

constexpr float kWidth = 560;
constexpr float kMargin = 10;
constexpr float kFieldHeight = 36;
constexpr float kRowHeight = 32;
constexpr float kTop = 96;

constexpr Id kRectId = 0x7a1e77e0'0000'0001ULL;
constexpr Id kSelectionId = 0x7a1e77e0'0000'0002ULL;

// The box as last drawn, against which window tests the next mouse press; while it is empty, no
// press closes the palette.
struct LastRect {
  std::optional<Rect> rect;
};
// "palette_selected" with the query "palette_selected_query" it was stored for.
struct Selection {
  std::size_t index = 0;
  std::string query;
};

bool blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Lets score compare whole characters instead of UTF-8 bytes. The loop relies on next moving i
// forward.
std::u32string code_points(std::string_view s) {
  std::u32string out;
  std::size_t i = 0;
  while (i < s.size()) out.push_back(i18n::utf8::next(s, i));
  return out;
}

// Adds a penalty to a match and passes "no match" through; lower scores rank higher.
std::optional<std::uint32_t> scored(std::optional<std::uint32_t> s, std::uint32_t plus) {
  if (!s) return std::nullopt;
  return *s + plus;
}

}  // namespace

// Blanks inside the query stay. A query of blanks alone becomes empty, and an empty query matches
// every entry.
std::string normalize(std::string_view query) {
  while (!query.empty() && blank(query.front())) query.remove_prefix(1);
  while (!query.empty() && blank(query.back())) query.remove_suffix(1);
  return folium_render::text::fold_case(query);
}

// Lower is better and nullopt means no match. The query must already be folded by normalize, as
// only the text is folded here. In "Open file", "file" scores 5, its byte offset, and "opfl"
// scores 100 as scattered letters.
std::optional<std::uint32_t> score(std::string_view text, std::string_view query) {
  if (query.empty()) return 0;
  const std::string folded = folium_render::text::fold_case(text);
  if (const auto at = folded.find(query); at != std::string::npos)
    return static_cast<std::uint32_t>(at);
  // In a right-to-left language the words of the query may appear in any order. Each must be
  // found, and the smallest offset is the score: "b a" in "a b" finds 2 and 0 and gives 0. If a
  // word is missing, the scattered-letter test below still gets its turn.
  if (i18n::current()->rtl && std::any_of(query.begin(), query.end(), blank)) {
    std::optional<std::uint32_t> best;
    bool all = true;
    std::size_t i = 0;
    while (i < query.size() && all) {
      while (i < query.size() && blank(query[i])) ++i;
      std::size_t end = i;
      while (end < query.size() && !blank(query[end])) ++end;
      if (end > i) {
        const auto at = folded.find(query.substr(i, end - i));
        if (at == std::string::npos)
          all = false;
        else
          best = std::min(best.value_or(UINT32_MAX), static_cast<std::uint32_t>(at));
      }
      i = end;
    }
    if (all && best) return best;
  }
  // Walks the text once and advances k at each wanted character in order, so other characters may
  // lie between them. Blanks in the query must be matched as well.
  const std::u32string want = code_points(query);
  const std::u32string have = code_points(folded);
  std::size_t k = 0;
  for (char32_t c : have)
    if (k < want.size() && c == want[k]) ++k;
  if (k == want.size()) return 100;
  return std::nullopt;
}

// Gathers commands, tool groups and the groups' items, in that order, which also settles ties
// after the sort. The limit applies to the three together.
std::vector<Candidate> candidates(const FoliumApp& app, std::string_view query, std::size_t limit) {
  using folium_engine::catalog::ToolStatus;
  std::vector<Candidate> out;
  const auto tab = app.active_document();
  const std::optional<folium_engine::DocId> doc =
      tab ? std::optional(app.doc_views[*tab].doc) : std::nullopt;
  loom_ui::gui::Context* ctx = app.ctx;
  for (const auto& spec : folium_engine::commands::COMMANDS) {
    const std::string english = folium_engine::commands::current_label(spec, app.session, doc);
    std::string label = i18n::command_label(english);
    // The translated label is tried first, then the English one, then the id with 50 added. The
    // first that matches sets the score, so the English words and ids stay searchable in any
    // language.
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
    hit.enabled = commands::can_run(app, spec);
    out.emplace_back(std::move(hit), *s);
  }
  for (const auto& group : folium_engine::catalog::TOOL_GROUPS) {
    const std::string name(i18n::t(group.title));
    auto s = score(name, query);
    if (!s) s = score(group.title, query);
    if (s) {
      // A group hit has no command, so picking it only selects the tool; an item hit further down
      // carries both.
      Hit hit{name,         std::string(i18n::t("Tool")),
              group.icon,   std::string(group.id),
              std::nullopt, group.status.kind == ToolStatus::Kind::Available};
      out.emplace_back(std::move(hit), *s);
    }
    for (const auto& section : group.sections)
      for (const auto& item : section.tools) {
        // Items that are also commands are offered once, as commands.
        if (folium_engine::commands::command(item.command) != nullptr) continue;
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
        // The extra 1 puts a group ahead of its items when both match at the same offset.
        out.emplace_back(std::move(hit), *si + 1);
      }
  }
  // Orders by score, then enabled before disabled, and the stable sort keeps the gathering order
  // for equals: score 5 enabled, 5 disabled, 6 enabled.
  std::stable_sort(out.begin(), out.end(), [](const Candidate& a, const Candidate& b) {
    return std::pair(a.second, !a.first.enabled) < std::pair(b.second, !b.first.enabled);
  });
  // Cutting after the sort keeps the best matches rather than the first ones gathered.
  if (out.size() > limit) out.resize(limit);
  return out;
}

// Edits the query in place and reports a pick through choice, where the first one recorded wins.
void content(loom_ui::gui::Ui& ui, std::string& query, const std::vector<Candidate>& rows,
             std::size_t selected, Choice& choice) {
  auto& ctx = ui.ctx();
  const theme::Style& style = theme::style(ctx);
  const theme::FontId font = style.text_styles.at(theme::TextStyle::Body);
  const Rect area = ui.rect();
  const Rect field{area.x0, area.y0, area.x1, area.y0 + kFieldHeight};
  const std::string hint(i18n::t("Search tools and commands\xE2\x80\xA6"));
  loom_ui::gui::WidgetFlags flags;
  flags.focusable = true;
  auto search = ui.interact("palette-search", field, Role::TextField, hint, {true, false, true},
                            flags, query);
  // The field keeps the keyboard focus while the palette is open.
  ctx.request_focus(search.id);
  if (search.value_set) query = *search.value_set;
  // Control characters and DEL are dropped, so only printable input reaches the query. All text of
  // the frame is added before its Backspaces are applied.
  for (char32_t c : ctx.frame_input().text)
    if (c >= 0x20 && c != 0x7F) i18n::utf8::append(query, c);
  for (int n = ctx.count_and_consume(kBackspace); n > 0 && !query.empty(); --n) {
    // Steps back over continuation bytes to the lead byte, so one Backspace removes both bytes of
    // "é". The loop condition guarantees a non-empty query, so size() - 1 cannot wrap.
    std::size_t cut = query.size() - 1;
    while (cut > 0 && (static_cast<unsigned char>(query[cut]) & 0xC0) == 0x80) --cut;
    query.resize(cut);
  }
  const bool enter = ctx.consume_key(kEnter);
  ui.painter().rect_filled(field, style.visuals.extreme_bg, 6);
  widgets::row_text(
      ui, field.x0 + 10, (field.y0 + field.y1) / 2, query.empty() ? hint : query, font,
      query.empty() ? theme::Tokens::get(ctx).text_faint : theme::Tokens::get(ctx).text,
      field.width() - 20);

  float y = field.y1 + 6;
  if (rows.empty()) {
    widgets::row_text(ui, area.x0 + 10, y + kRowHeight / 2,
                      std::string(i18n::t("No matching tools")), font,
                      theme::Tokens::get(ctx).text_muted, area.width() - 20);
  }
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Hit& hit = rows[i].first;
    const Rect r{area.x0, y, area.x1, y + kRowHeight};
    y += kRowHeight;
    auto row_ui = ui.child(static_cast<std::uint64_t>(i + 1), r);
    loom_ui::gui::WidgetFlags row_flags;
    row_flags.selected = i == selected;
    row_flags.disabled = !hit.enabled;
    auto row = row_ui.interact("palette-row", r, Role::MenuItem, hit.label, {true, false, false},
                               row_flags, hit.detail);
    if (i == selected || row.hovered) row_ui.painter().rect_filled(r, style.visuals.faint_bg, 6);
    const auto tokens = theme::Tokens::get(ctx);
    widgets::row_text(row_ui, r.x0 + 10, (r.y0 + r.y1) / 2, hit.label, font,
                      hit.enabled ? tokens.text : tokens.text_faint, r.width() * 0.65f);
    const float detail_w = theme::text_size(ctx, font, hit.detail).x;
    widgets::row_text(row_ui, r.x1 - 10 - detail_w, (r.y0 + r.y1) / 2, hit.detail, font,
                      tokens.text_muted, r.width() * 0.3f);
    if (row.clicked && !choice.picked) choice = {hit.tool, hit.command, true};
  }
  // Tested after the rows, so a click in the same frame takes precedence. The bounds test makes
  // Enter do nothing on an empty list.
  if (enter && selected < rows.size() && !choice.picked)
    choice = {rows[selected].first.tool, rows[selected].first.command, true};
}

void window(FoliumApp& app, loom_ui::gui::Context& ctx) {
  if (!app.palette_open) return;
  if (ctx.consume_key(kEscape)) {
    app.palette_open = false;
    return;
  }
  // Only this copy is trimmed and folded; the field goes on showing the text as typed.
  const std::string query = normalize(app.palette_query);
  const std::vector<Candidate> rows = candidates(app, query);

  Selection& sel = ctx.memory<Selection>(kSelectionId);
  // The highlight lasts while the normalized query is the same and returns to the first row when
  // it changes. A trailing blank therefore does not move it.
  std::size_t index = sel.query == query ? sel.index : 0;
  const std::size_t last = rows.empty() ? 0 : rows.size() - 1;
  // The list can be shorter than when the index was stored, so it is clamped before the arrow keys
  // move it. They stop at both ends without wrapping.
  index = std::min(index, last);
  if (ctx.consume_key(kDown))
    index = std::min(index + 1, last);
  else if (ctx.consume_key(kUp))
    index = index == 0 ? 0 : index - 1;
  sel = {index, query};

  // This frame's box is not laid out yet, so a press is tested against the one drawn last.
  LastRect& last_rect = ctx.memory<LastRect>(kRectId);
  if (last_rect.rect) {
    const auto& input = ctx.frame_input();
    const bool pressed = std::any_of(input.button_changes.begin(), input.button_changes.end(),
                                     [](const auto& c) { return c.first == 0 && c.second; });
    if (pressed && !last_rect.rect->contains(input.mouse)) {
      app.palette_open = false;
      app.palette_query.clear();
      last_rect.rect.reset();
      return;
    }
  }

  const Rect window_area = ctx.content_rect();
  const float width = kWidth + 2 * kMargin;
  // An empty list still takes one row, for the "No matching tools" text.
  const float rows_height =
      rows.empty() ? kRowHeight : kRowHeight * static_cast<float>(rows.size());
  // Must match the layout in content: field, gap of 6, then rows. Three rows give 36 + 6 + 96 + 20
  // = 158.
  const float height = kFieldHeight + 6 + rows_height + 2 * kMargin;
  const float cx = (window_area.x0 + window_area.x1) / 2;
  const Rect box{cx - width / 2, window_area.y0 + kTop, cx + width / 2,
                 window_area.y0 + kTop + height};
  auto layer = ctx.layer_ui("palette", box);
  const theme::Style& style = theme::style(ctx);
  const auto& shadow = style.visuals.popup_shadow;
  if (shadow.color.a != 0) {
    const Rect s{box.x0 + shadow.offset.x - shadow.spread, box.y0 + shadow.offset.y - shadow.spread,
                 box.x1 + shadow.offset.x + shadow.spread,
                 box.y1 + shadow.offset.y + shadow.spread};
    layer.painter().rect_filled(s, shadow.color, 12);
  }
  layer.painter().rect_filled(box, style.visuals.window_fill, 12);
  if (!style.visuals.window_stroke.empty())
    layer.painter().rect_stroke(box, style.visuals.window_stroke.color,
                                style.visuals.window_stroke.width, 12);
  auto inner = layer.child(
      "palette-content", {box.x0 + kMargin, box.y0 + kMargin, box.x1 - kMargin, box.y1 - kMargin});
  Choice choice;
  content(inner, app.palette_query, rows, index, choice);
  last_rect.rect = box;

  // The palette is closed and its query cleared before anything runs, so a command that changes
  // either has the last word. The tool is selected before its command runs.
  if (choice.picked) {
    app.palette_open = false;
    app.palette_query.clear();
    if (choice.tool) app.select_tool(*choice.tool);
    if (choice.command) app.run_command(*choice.command);
  }
}

}  // namespace folium_ui::palette
