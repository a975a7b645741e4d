// The Search tab: the full-text search of the document over the view's find. The tab
// edits the query and the options, asks the view to search again when they change, and
// lists the results by page with their surrounding words; a click shows the match.

#include <algorithm>

#include "folium/cos/utf8.hpp"
#include "folium/render/text/page_text.hpp"
#include "folium/render/text/queries.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/fonts.hpp"
#include "folium/ui/look/presses.hpp"
#include "folium/ui/look/widgets.hpp"
#include "folium/ui/panels/panels.hpp"
#include "folium/ui/panels/search_options.hpp"

namespace folium_ui::panels {
namespace gui = loom_ui::gui;
using gui::Role;

namespace {

constexpr std::string_view kEllipsis = "\xE2\x80\xA6";
constexpr float kLineGap = 4;
// The match's highlight, premultiplied.
constexpr theme::Color kMatchFill{90, 76, 0, 90};

std::string count_text(std::size_t found) {
  // One has a message of its own; zero goes through the plural, as "0 instances".
  if (found == 1) return std::string(i18n::t("1 instance"));
  return i18n::fmt(i18n::t("{n} instances"), {{"n", std::to_string(found)}});
}

// The query field: a single line bound to the find's query, named by the tab's question.
float query_field(Column& col, const Tokens& tokens, canvas::Find& find, const std::string& name) {
  auto& ctx = col.ui.ctx();
  const theme::FontId font{"proportional", 13};
  // Grows with the font but stays at least 30 high. The height is returned, and the caller moves
  // the column down by it.
  const float h = std::max(30.0f, theme::text_size(ctx, font, "Ag").y + 12);
  const Rect box{col.x0(), col.y, col.x0() + col.width(), col.y + h};
  gui::WidgetFlags flags;
  flags.focusable = true;
  // No click sense: Enter and Space belong to the text, not to a button press.
  auto field = col.ui.interact("search-query", box, Role::TextField, name,
                               gui::Sense{false, false, true}, flags, find.query);
  // The request is cleared once served; otherwise the field would pull the focus back on every
  // frame.
  if (find.focus) {
    ctx.request_focus(field.id);
    find.focus = false;
  }
  // The field has no click sense, so a press over it has to ask for the focus here.
  if (widgets::primary_pressed(ctx) && field.hovered) ctx.request_focus(field.id);
  // A value handed back by the widget replaces the whole query, before this frame's typing is
  // added to it.
  if (field.value_set) find.query = *field.value_set;
  if (field.has_focus) {
    // Control characters and DEL are left out of the query; the rest is appended at the end, as
    // the field has no caret position.
    for (char32_t c : ctx.frame_input().text)
      if (c >= 0x20 && c != 0x7F) folium_cos::utf8::append_utf8(find.query, c);
    for (int n = ctx.count_and_consume(gui::Key::Backspace); n > 0 && !find.query.empty(); --n) {
      // Steps back over UTF-8 continuation bytes so that a whole code point goes at once: for "é",
      // bytes C3 A9, the cut moves from A9 to C3 and both are dropped. Cutting a single byte would
      // leave invalid text.
      std::size_t cut = find.query.size() - 1;
      while (cut > 0 && (static_cast<unsigned char>(find.query[cut]) & 0xC0) == 0x80) --cut;
      find.query.resize(cut);
    }
  }
  col.ui.painter().rect_filled(box, tokens.field, 4);
  col.ui.painter().rect_stroke(box, field.has_focus ? tokens.accent : tokens.border, 1, 4);
  const std::string hint(i18n::t("Search"));
  // The query is painted as text, never read as a format.
  widgets::row_text(col.ui, box.x0 + 10, (box.y0 + box.y1) / 2,
                    find.query.empty() ? hint : find.query, font,
                    find.query.empty() ? tokens.text_faint : tokens.text, box.width() - 20);
  return h;
}

// Paints the pieces of a result line from `x`, each cut to what is left of `right`; the
// first piece that has to be cut ends the line.
void paint_line(Ui& ui, const Tokens& tokens, const ResultLine& line, float x, float right,
                float cy) {
  auto& ctx = ui.ctx();
  const theme::FontId plain{"proportional", 12.5f};
  const theme::FontId bold = theme::semibold(12.5f);
  struct Piece {
    const std::string* text;
    const theme::FontId* font;
    theme::Color color;
    bool highlight;
  };
  // Listed in reading order, since x moves on by the width of each piece painted. The pieces point
  // into line and copy nothing.
  const Piece pieces[] = {{&line.before, &plain, tokens.text_muted, false},
                          {&line.match, &bold, tokens.text, true},
                          {&line.after, &plain, tokens.text_muted, false}};
  for (const Piece& piece : pieces) {
    const float room = right - x;
    if (room <= 0) return;
    const std::string shown = widgets::elide(ctx, *piece.text, *piece.font, room);
    const gui::Vec2 size = theme::text_size(ctx, *piece.font, shown);
    if (piece.highlight)
      ui.painter().rect_filled({x, cy - size.y / 2, x + size.x, cy + size.y / 2}, kMatchFill, 2);
    theme::paint_text(ui, {x, cy - size.y / 2}, *piece.font, piece.color, shown);
    x += size.x;
    // A text that came back changed was shortened; painting the next piece after it would join
    // words that do not follow each other.
    if (shown != *piece.text) return;
  }
}

}  // namespace

std::string search_status(std::string_view query, std::size_t found, std::uint64_t searched,
                          std::uint64_t pages) {
  // A blank query has no status; search_body then leaves an empty line of the same height, so the
  // results do not shift.
  if (canvas::blank_query(query)) return {};
  const std::string s = std::to_string(searched);
  const std::string p = std::to_string(pages);
  // While pages remain and nothing is found, the count is held back, as "0 instances" would read
  // like a final answer. With 3 found after 10 of 40 pages, both parts appear: "3 instances
  // (searching… 10 of 40 pages)".
  if (searched < pages && found == 0)
    return i18n::fmt(i18n::t("Searching\xE2\x80\xA6 {s} of {p} pages"), {{"s", s}, {"p", p}});
  std::string out = count_text(found);
  if (searched < pages)
    out += i18n::fmt(i18n::t(" (searching\xE2\x80\xA6 {s} of {p} pages)"), {{"s", s}, {"p", p}});
  return out;
}

ResultLine result_line(const folium_render::text::PageText& text, std::size_t start,
                       std::size_t end) {
  // Positions count glyphs, and every glyph holds whole characters: the context is never
  // cut inside one.
  const std::size_t n = text.size();
  // start is limited first because std::clamp needs its lower bound not to exceed the upper. On a
  // page of 50 glyphs, a match from 60 to 70 becomes 50 to 50, an empty match rather than a read
  // past the end.
  start = std::min(start, n);
  end = std::clamp(end, start, n);
  // The test comes before the subtraction, since these are unsigned and a match near the start of
  // the page would wrap round.
  const std::size_t from = start > kSearchContext ? start - kSearchContext : 0;
  const std::size_t to = std::min(end + kSearchContext, n);
  using folium_render::text::text_of;
  ResultLine line;
  // The joining spaces are added after the whitespace is normalised, so they are there whatever
  // the context ends with. The ellipsis is put in even where the context reaches the page's edge.
  line.before = std::string(kEllipsis) + search::normalise_whitespace(text_of(text, from, start)) + " ";
  line.match = search::normalise_whitespace(text_of(text, start, end));
  line.after = " " + search::normalise_whitespace(text_of(text, end, to)) + std::string(kEllipsis);
  return line;
}

void search_body(Column& col, const Tokens& tokens, const folium_render::inspect::DocInfo& info,
                 canvas::DocView& view) {
  // Chosen without a find (from the View menu, a saved layout, an option): the tab starts
  // one, as "Advanced search…" does, rather than stay blank.
  if (!view.find) view.open_find(true);
  auto& ctx = col.ui.ctx();
  theme::Style restyled = theme::style(ctx);
  for (theme::WidgetVisuals* w :
       {&restyled.visuals.noninteractive, &restyled.visuals.inactive, &restyled.visuals.hovered,
        &restyled.visuals.active, &restyled.visuals.open}) {
    w->rounding = 4;
    w->bg_stroke = theme::Stroke{1, tokens.border};
  }
  restyled.visuals.selection_stroke = theme::Stroke{1.5f, tokens.accent};
  // A named object, alive until the function returns, so the results below are drawn under it as
  // well as the options row.
  theme::ScopedStyle scope(ctx, restyled);

  canvas::Find& find = *view.find;
  find.in_panel = true;
  const std::string question(i18n::t("What word or phrase would you like to search for?"));
  label(col, question, theme::FontId{"proportional", 13}, tokens.text);
  col.space(6);
  col.y += query_field(col, tokens, find, question);
  col.space(8);
  // The row works on a copy that is written back before the query is compared, so a new search
  // sees the new options. last_query travels along: if the row changes it, the comparison below
  // starts a search even though the query is the same.
  search::SearchOptions options{find.whole_words, find.match_case, find.last_query};
  Ui row = col.ui.child("search-options", {col.x0(), col.y, col.x0() + col.width(), col.y + 30});
  col.y += search::search_options_row(row, restyled, options);
  find.whole_words = options.whole_words;
  find.match_case = options.case_sensitive;
  find.last_query = std::move(options.last_query);

  if (find.query != find.last_query) view.rerun_find();
  // rerun_find may leave no find, and the reference taken above must not be used then.
  if (!view.find) return;
  col.space(6);
  // Pages whose text could not be read count as searched; without them the total would stay short
  // and the status would say "searching" for good.
  const std::uint64_t searched = view.render.text_layers.size() + view.render.text_failed.size();
  const std::string status =
      search_status(find.query, find.matches.size(), searched, info.pages.size());
  const theme::FontId status_font = theme::semibold(12.5f);
  const float status_h = theme::text_size(ctx, status_font, "Ag").y;
  if (!status.empty()) label(col, status, status_font, tokens.text);
  else col.space(status_h);
  col.space(4);

  const float line_h = theme::text_size(ctx, theme::FontId{"proportional", 12.5f}, "Ag").y + 8;
  const theme::FontId heading_font{"proportional", 12};
  const float heading_h = theme::text_size(ctx, heading_font, "Ag").y;
  const Rect clip = col.ui.clip();
  const std::string tip(i18n::t("Go to this result"));
  std::optional<std::size_t> clicked;
  // Limits the rows, not the count: the status above still gives the full number of matches.
  const std::size_t shown = std::min(find.matches.size(), kSearchLines);
  for (std::size_t i = 0; i < shown; ++i) {
    const canvas::FindMatch& m = find.matches[i];
    // A heading starts wherever the page differs from the previous match's, which gives one per
    // page as long as matches of a page stand together. Pages count from zero, so page 0 is shown
    // as 1.
    if (i == 0 || m.page != find.matches[i - 1].page) {
      col.space(kLineGap);
      const Rect head{col.x0(), col.y, col.x0() + col.width(), col.y + heading_h};
      col.y = head.y1;
      if (head.y1 >= clip.y0 && head.y0 <= clip.y1) {
        const std::string text =
            i18n::fmt(i18n::t("Page {label}"), {{"label", std::to_string(m.page + 1)}});
        theme::paint_text(col.ui, {head.x0, head.y0}, heading_font, tokens.text_muted, text);
        col.ui.interact(("search-page:" + std::to_string(m.page)).c_str(), head, Role::Label,
                        text, gui::Sense{false, false, false});
      }
    }
    const folium_render::text::PageText* text = view.text_layer(m.page);
    // Without a text layer there are no words to show, so the match takes up no height.
    if (text == nullptr) continue;
    const Rect rect{col.x0(), col.y, col.x0() + col.width(), col.y + line_h};
    // The column moves on before the visibility test, so rows out of sight keep their place and
    // the list keeps its full height.
    col.y = rect.y1;
    // Lines out of sight are only counted: two thousand of them stay cheap to draw.
    if (rect.y1 < clip.y0 || rect.y0 > clip.y1) continue;
    const ResultLine line = result_line(*text, m.start, m.end);
    // The id comes from the match's place in the list, since the same words may be found many
    // times on one page.
    Ui ui = col.ui.child(static_cast<std::uint64_t>(i) + 1, rect);
    gui::WidgetFlags flags;
    flags.selected = find.current == i;
    flags.focusable = true;
    const auto resp = ui.interact("search-result", rect, Role::Button,
                                  line.before + line.match + line.after, {}, flags);
    const auto [h, p] = theme::Press::track(ctx, resp);
    theme::Press::wash(h, p, ui, rect, 6, flags.selected);
    paint_line(ui, tokens, line, rect.x0 + 6, rect.x1 - 6, (rect.y0 + rect.y1) / 2 + p);
    if (resp.hovered) ctx.set_cursor(gui::Cursor::PointingHand);
    widgets::hover_text(ui, resp, tip);
    // Acted on after the loop, because showing a match works on the view while m still refers into
    // its list.
    if (resp.clicked) clicked = i;
  }
  if (clicked && view.find && *clicked < view.find->matches.size()) {
    // The match is made current before the view is asked to flash it, and its index is checked
    // again against the list as it stands now.
    view.find->current = *clicked;
    view.flash_match(view.find->matches[*clicked].page);
  }
}

}  // namespace folium_ui::panels
