// The credit pages of the About dialog: sorting and formatting of the contributor
// records, and the drawing of both pages.

#include "folium/ui/dialogs/credits.hpp"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstdio>

#include "dialogs/parts.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/fonts.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/look/widgets.hpp"
#include "folium/ui/look/widgets_wrapped.hpp"
#include "look/gui_names.hpp"

#ifndef FOLIUM_PROFILE_PREFIX
// The login is appended directly, so a replacement must bring its own trailing slash.
#define FOLIUM_PROFILE_PREFIX "https://github.com/"
#endif

namespace folium_ui::credits {

using i18n::fmt;
using i18n::t;
using dialogs::scroll_area;

namespace {

// The typographic minus sign, not the ASCII hyphen.
constexpr std::string_view kMinus = "\u2212";

// The entry names a key in the sort list and in the hover text of a column; the header is the
// shorter column title.
struct KeyText {
  std::string_view entry, header;
};
// The index is the sort key. The cases of compare, the range in descending_by_default and the cell
// order in table() follow the same numbering, so a key can be moved or inserted only in all of
// them together.
constexpr KeyText kKeyTexts[kKeys] = {
    {i18n::en("Name (A\u2013Z)"), i18n::en("Name")},
    {i18n::en("Merged PRs"), i18n::en("PRs")},
    {i18n::en("Commits"), i18n::en("Commits")},
    {i18n::en("Lines added"), "+LOC"},
    {i18n::en("Lines deleted"), "\u2212LOC"},
    {i18n::en("Line delta"), "\u0394LOC"},
    {i18n::en("Binary assets added"), "+Bin"},
    {i18n::en("Binary assets removed"), "\u2212Bin"},
    {i18n::en("First commit"), i18n::en("First")},
    {i18n::en("Last commit"), i18n::en("Last")},
};

std::string folded(std::string_view name) {
  while (name.starts_with('@')) name.remove_prefix(1);
  std::string out;
  icu::UnicodeString::fromUTF8(icu::StringPiece(name.data(), static_cast<int32_t>(name.size())))
      .toLower(icu::Locale::getRoot())
      .toUTF8String(out);
  return out;
}

std::strong_ordering time_order(std::string_view a, std::string_view b) {
  // false orders before true, so a present time comes before an empty one and two empty ones are
  // equal. Present times are compared as text, which matches their order in time only while they
  // share one format with the largest unit first.
  if (a.empty() || b.empty()) return a.empty() <=> b.empty();  // empty after present
  return a.compare(b) <=> 0;
}

// The difference of two unsigned 64-bit counts can need 65 bits with its sign, so it is taken in
// 128.
__int128 delta(const Contributor& c) {
  return static_cast<__int128>(c.added) - static_cast<__int128>(c.deleted);
}

// Counts start with the largest first; the name and the two dates start ascending.
bool descending_by_default(std::uint8_t key) { return key >= 1 && key <= 7; }

}  // namespace

// The remainder keeps the index inside the table whatever byte comes in: with ten keys, 12 reads
// entry 2.
std::string_view key_entry(std::uint8_t key) { return kKeyTexts[key % kKeys].entry; }
std::string_view key_header(std::uint8_t key) { return kKeyTexts[key % kKeys].header; }

std::string group(std::uint64_t n) {
  const std::string digits = std::to_string(n);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in where the number of digits left is a multiple of three: 1234567 gets one
    // before the 2 and one before the 5, giving "1,234,567". The test on i prevents a leading
    // comma in 123.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

std::string signed_group(__int128 v) {
  // Zero counts as positive and shows as "+0".
  if (v >= 0) return "+" + group(static_cast<std::uint64_t>(v));
  // The magnitude of any difference of two 64-bit counts fits 64 bits.
  const auto magnitude = static_cast<unsigned __int128>(-(v + 1)) + 1;
  return std::string(kMinus) + group(static_cast<std::uint64_t>(magnitude));
}

std::string date_part(std::string_view time) {
  // A missing time shows as an em dash. A time of the form YYYY-MM-DDThh:mm is cut to its first
  // ten bytes, and a text of ten bytes or fewer stays whole.
  if (time.empty()) return "\u2014";
  // The eleventh byte must begin a character: a cut never splits one.
  if (time.size() > 10 && (static_cast<unsigned char>(time[10]) & 0xC0) != 0x80)
    return std::string(time.substr(0, 10));
  return std::string(time);
}

// Names the contributor by login whichever name the list shows. The placeholders are named, so a
// translation can put them in another order.
std::string Contributor::summary() const {
  return fmt(t("@{login}: {prs} PRs, {commits} commits, +{added} / \u2212{deleted} lines (\u0394 "
               "{delta}), +{bin_added} / \u2212{bin_deleted} binary assets, {first} \u2013 {last}"),
             {{"login", std::string(login)},
              {"prs", group(prs)},
              {"commits", group(commits)},
              {"added", group(added)},
              {"deleted", group(deleted)},
              {"delta", signed_group(delta(*this))},
              {"bin_added", std::to_string(bin_added)},
              {"bin_deleted", std::to_string(bin_deleted)},
              {"first", date_part(first)},
              {"last", date_part(last)}});
}

// A record without the requested name falls back to "@login", not to the other kind of name, so
// the result is never missing.
std::string shown_name(const Contributor& c, Show show) {
  if (show == Show::DisplayName && c.display_name) return std::string(*c.display_name);
  if (show == Show::RealName && c.real_name) return std::string(*c.real_name);
  return "@" + std::string(c.login);
}

// Compares in ascending order; sorted() applies the direction. The show setting matters for key 0
// alone, where the visible name is what gets compared. An unknown key makes all records equal.
std::strong_ordering compare(const Contributor& a, const Contributor& b, Show show,
                             std::uint8_t key) {
  switch (key) {
    case 0:
      return folded(shown_name(a, show)).compare(folded(shown_name(b, show))) <=> 0;
    case 1:
      return a.prs <=> b.prs;
    case 2:
      return a.commits <=> b.commits;
    case 3:
      return a.added <=> b.added;
    case 4:
      return a.deleted <=> b.deleted;
    case 5:
      return delta(a) <=> delta(b);
    case 6:
      return a.bin_added <=> b.bin_added;
    case 7:
      return a.bin_deleted <=> b.bin_deleted;
    case 8:
      return time_order(a.first, b.first);
    case 9:
      return time_order(a.last, b.last);
    default:
      return std::strong_ordering::equal;
  }
}

// The result points into the given table, which must outlive it and must not be reallocated while
// the list is in use.
std::vector<const Contributor*> sorted(const View& view, std::span<const Contributor> table) {
  std::vector<const Contributor*> out;
  out.reserve(table.size());
  for (const auto& c : table) out.push_back(&c);
  std::stable_sort(out.begin(), out.end(), [&view](const Contributor* a, const Contributor* b) {
    auto first = compare(*a, *b, view.show, view.key);
    // Comparing 0 with the result swaps less and greater. Just the chosen key is reversed: two
    // contributors with 5 commits each stay in name order in both directions.
    if (!view.ascending) first = 0 <=> first;
    if (first != 0) return first < 0;
    if (const auto name = compare(*a, *b, view.show, 0); name != 0) return name < 0;
    // Decides between records whose shown names fold to the same text, so their order doesn't hang
    // on their place in the table.
    return a->login < b->login;
  });
  return out;
}

// A newly chosen key starts in its own default direction, not in the one last used: commits start
// descending, names ascending.
void choose_key(View& view, std::uint8_t key) {
  view.key = key % kKeys;
  view.ascending = !descending_by_default(view.key);
}

void click_header(View& view, std::uint8_t key) {
  // A second click on the active column only turns the order round.
  if (key % kKeys == view.key)
    view.ascending = !view.ascending;
  else
    choose_key(view, key);
}

std::string share(const ModelCredit& m, std::uint64_t total, std::span<const ModelCredit> table) {
  // The divisor is the largest of the total and the table's commit counts, so no listed model
  // exceeds 100%. With a total of 50 and a model at 80 commits, the divisor is 80 and that model
  // shows "100%".
  std::uint64_t d = total;
  for (const auto& r : table) d = std::max(d, r.commits);
  // With no commits at all the share is 0% instead of a division by zero. Rounding to whole
  // percent turns 1 of 1000 into "0%".
  const double percent = d == 0 ? 0.0 : static_cast<double>(m.commits) * 100.0 / double(d);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.0f%%", percent);
  return buf;
}

std::string profile_address(std::string_view login) {
  return std::string(FOLIUM_PROFILE_PREFIX) + std::string(login);
}

// ---- Drawing ----

namespace {

constexpr loom_ui::gui::Id kViewId = 0x6372'6564'6974'7376ULL;  // "creditsv"
// The height limit handed to the scroll areas of both credit pages.
constexpr float kScrollMax = 380;
constexpr float kRowGap = 4;

theme::FontId body(Context& ctx) {
  return theme::style(ctx).text_styles.at(theme::TextStyle::Body);
}

// One cell's text, elided to its width, known to the widget registry as a label.
void cell(Ui& ui, std::uint64_t salt, float x, float y, float width, float height,
          std::string_view text, const theme::FontId& font, theme::Color color) {
  // An empty text gets neither a child region nor a label.
  if (text.empty()) return;
  Ui c = ui.child(salt, Rect{x, y, x + width, y + height});
  c.interact("text", c.rect(), Role::Label, std::string(text), {false, false, false});
  // row_text is given the vertical middle of the line, not its top.
  widgets::row_text(c, x, y + height / 2, text, font, color, width);
}

// A left-to-right run of controls that wraps at the region's width.
struct Row {
  // The order of use is place, draw, advance. place() may move x and y to a new line, so the
  // position has to be read after it, and height holds the tallest control on the current line.
  Ui& ui;
  float x, y, height = 0;
  float left() const { return ui.rect().x0; }
  void place(float w, float h) {
    // A control wider than the region stays at the start of a line; without the first test it
    // would leave an empty line above itself.
    if (x > left() && x + w > ui.rect().x1) newline();
    height = std::max(height, h);
  }
  void advance(float w) { x += w + 6; }
  void newline() {
    x = left();
    // Uses the height of the finished line, so the reset has to come after it.
    y += height + kRowGap;
    height = 0;
  }
  float bottom() const { return y + height; }
};

void label(Row& row, std::string_view text, const theme::FontId& font, theme::Color color) {
  const Vec2 size = theme::text_size(row.ui.ctx(), font, text);
  // Text reserves a height of 28 and is centred at 14, whatever its font.
  row.place(size.x, 28);
  widgets::row_text(row.ui, row.x, row.y + 14, text, font, color, size.x + 1);
  row.advance(size.x);
}

// Draws one pill in the flow and tells whether it was clicked. The salt has to differ from those
// of the other children of the same region.
bool pill(Row& row, std::uint64_t salt, std::string_view text, bool selected) {
  const theme::FontId font = theme::medium(12.5f);
  const Vec2 size = widgets::pill_size(theme::text_size(row.ui.ctx(), font, text).x);
  row.place(size.x, size.y);
  Ui cell = row.ui.child(salt, Rect{row.x, row.y, row.x + size.x, row.y + size.y});
  const Response r = widgets::pill_button(cell, {row.x, row.y}, text, selected);
  row.advance(size.x);
  return r.clicked;
}

// A name that links to the contributor's profile, with the record's statistics as its
// hover text.
Response name_link(Ui& ui, std::uint64_t salt, Vec2 at, const Contributor& c, const View& view,
                   const std::function<void(const std::string&)>& open) {
  Context& ctx = ui.ctx();
  const theme::FontId font = body(ctx);
  const std::string name = shown_name(c, view.show);
  const Vec2 size = theme::text_size(ctx, font, name);
  Ui cell = ui.child(salt, Rect{at.x, at.y, at.x + size.x, at.y + size.y});
  Response r = cell.interact("link", cell.rect(), Role::Link, name);
  const theme::Color colour = theme::style(ctx).visuals.hyperlink;
  widgets::row_text(cell, at.x, at.y + size.y / 2, name, font, colour, size.x + 1);
  if (r.hovered) {
    cell.painter().line({at.x, at.y + size.y}, {at.x + size.x, at.y + size.y}, colour, 1);
    ctx.set_cursor(loom_ui::gui::Cursor::PointingHand);
  }
  widgets::hover_text(cell, r, c.summary());
  // The callback may be empty; the name then still shows its hover effects, but a click opens
  // nothing.
  if (r.clicked && open) open(profile_address(c.login));
  return r;
}

float table(Ui& ui, float top, const std::vector<const Contributor*>& list, View& view,
            const std::function<void(const std::string&)>& open) {
  Context& ctx = ui.ctx();
  const theme::Tokens tokens = theme::Tokens::get(ctx);
  const theme::FontId font = body(ctx);
  const theme::FontId strong = theme::semibold(12.5f);
  // "Ag" has both an ascender and a descender, so it measures a full text line; 6 is added as
  // padding.
  const float line = theme::text_size(ctx, font, "Ag").y + 6;
  // Column widths: the widest cell of each column.
  std::vector<std::vector<std::string>> cells;
  // The texts are built once, because the widths need all of them before the first cell can be
  // drawn. Their order is that of kKeyTexts.
  for (const Contributor* c : list) {
    cells.push_back({shown_name(*c, view.show), group(c->prs), group(c->commits), group(c->added),
                     group(c->deleted), signed_group(delta(*c)), group(c->bin_added),
                     group(c->bin_deleted), date_part(c->first), date_part(c->last)});
  }
  std::vector<std::string> headers;
  float widths[kKeys];
  for (std::uint8_t k = 0; k < kKeys; ++k) {
    // The arrow is part of the header text, so the active column is measured with it and isn't cut
    // short.
    std::string mark = k == view.key ? (view.ascending ? " \u25b2" : " \u25bc") : "";
    headers.push_back(std::string(t(key_header(k))) + mark);
    widths[k] = theme::text_size(ctx, strong, headers.back()).x;
    for (const auto& row : cells)
      widths[k] = std::max(widths[k], theme::text_size(ctx, font, row[k]).x);
    widths[k] += 12;
  }
  float y = top;
  float x = ui.rect().x0;
  for (std::uint8_t k = 0; k < kKeys; ++k) {
    // Headers use salts from 100 and rows from 1000, so the two ranges stay apart.
    Ui cell = ui.child(static_cast<std::uint64_t>(100 + k), Rect{x, y, x + widths[k], y + line});
    const Response r = cell.interact("header", cell.rect(), Role::Button, headers[k]);
    widgets::row_text(cell, x, y + line / 2, headers[k], strong, tokens.text, widths[k]);
    widgets::hover_text(cell, r, t(key_entry(k)));
    // The list was sorted before this call, so a click on a header shows its effect at the next
    // draw.
    if (r.clicked) click_header(view, k);
    x += widths[k];
  }
  y += line;
  for (std::size_t i = 0; i < list.size(); ++i) {
    // After the header loop x is the table's right edge, which lets the stripe behind every second
    // row span all columns.
    if (i % 2 == 1) ui.painter().rect_filled(Rect{ui.rect().x0, y, x, y + line}, tokens.sunken);
    float cx = ui.rect().x0;
    Ui row = ui.child(static_cast<std::uint64_t>(1000 + i), ui.rect());
    // The first column is drawn as a link. The 3 is half of the line's padding of 6, which centres
    // the name like the other cells.
    name_link(row, 1, {cx, y + 3}, *list[i], view, open);
    cx += widths[0];
    for (std::uint8_t k = 1; k < kKeys; ++k) {
      cell(row, 10 + k, cx, y, widths[k], line, cells[i][k], font, tokens.text);
      cx += widths[k];
    }
    y += line;
  }
  return y - top;
}

}  // namespace

float contributors_ui(Ui& ui, float y, std::span<const Contributor> records, std::uint64_t total,
                      const std::function<void(const std::string&)>& open) {
  Context& ctx = ui.ctx();
  const theme::Tokens tokens = theme::Tokens::get(ctx);
  // Works on a copy that is written back at the end. Changes made by the controls reach the
  // sorting below in the same pass; those made by the table's headers are stored for the next one.
  View view = ctx.memory<View>(kViewId);
  const theme::FontId font = body(ctx);

  // The controls.
  Row row{ui, ui.rect().x0, y};
  label(row, t("Show"), font, tokens.text_muted);
  // The index of a label is cast to Show, so the order here has to follow that enumeration.
  constexpr std::string_view kShows[] = {i18n::en("Username"), i18n::en("Display name"),
                                         i18n::en("Real name")};
  // The controls are children of one region: 1 to 3 here, 10 to 13 for the pills further on, and
  // from 20 for the sort list. A new control needs a free salt.
  for (std::uint8_t i = 0; i < 3; ++i)
    if (pill(row, 1 + i, t(kShows[i]), view.show == Show{i})) view.show = Show{i};
  label(row, "|", font, tokens.border);
  label(row, t("Sort"), font, tokens.text_muted);
  // Remembered apart from the view, under an id derived from it, so the list stays open from one
  // draw to the next.
  bool& list_open = ctx.memory<bool>(loom_ui::gui::derive_id(kViewId, "sort-open"));
  if (pill(row, 10, t(key_entry(view.key)), false)) list_open = !list_open;
  {
    const std::string arrow = view.ascending ? "\u25b2" : "\u25bc";
    const theme::FontId f = theme::medium(12.5f);
    const Vec2 size = widgets::pill_size(theme::text_size(ctx, f, arrow).x);
    row.place(size.x, size.y);
    Ui cell = ui.child(11, Rect{row.x, row.y, row.x + size.x, row.y + size.y});
    const Response r = widgets::pill_button(cell, {row.x, row.y}, arrow, false);
    widgets::hover_text(cell, r, t("Reverse the order"));
    if (r.clicked) view.ascending = !view.ascending;
    row.advance(size.x);
  }
  label(row, "|", font, tokens.border);
  if (pill(row, 12, t("Grab bag"), view.layout == Layout::GrabBag)) view.layout = Layout::GrabBag;
  if (pill(row, 13, t("Table"), view.layout == Layout::Table)) view.layout = Layout::Table;
  y = row.bottom() + 4;
  // Takes room in the layout instead of floating above it: each entry moves the summary and the
  // list down by 24, with 4 more at the end.
  if (list_open) {
    // The sort list, open under the controls.
    for (std::uint8_t k = 0; k < kKeys; ++k) {
      Ui cell = ui.child(static_cast<std::uint64_t>(20 + k),
                         Rect{ui.rect().x0, y, ui.rect().x0 + 240, y + 24});
      const Response r =
          widgets::menu_item(cell, cell.rect(), t(key_entry(k)), k == view.key ? "\u2713" : "");
      if (r.clicked) {
        choose_key(view, k);
        // The remaining entries are still drawn in this pass; the list is gone at the next one.
        list_open = false;
      }
      y += 24;
    }
    y += 4;
  }

  // The summary and the list.
  const Response line =
      widgets::wrapped_text(ui, {ui.rect().x0, y},
                            fmt(t("{n} contributors \u00b7 {c} commits"),
                                {{"n", std::to_string(records.size())}, {"c", group(total)}}),
                            font, tokens.text_muted, false);
  y = line.rect.y1 + 6;
  ui.painter().line({ui.rect().x0, y}, {ui.rect().x1, y}, tokens.border, 1);
  y += 6;
  // Sorted after the controls have been handled, so a new key, direction or name form shows at
  // once.
  const auto list = sorted(view, records);
  // The callback draws from the given top and returns the height of its content, not a position.
  y = scroll_area(ui, "contributors", y, kScrollMax, [&](Ui& area, float top) -> float {
    if (list.empty()) {
      const Response r = widgets::wrapped_text(area, {area.rect().x0, top},
                                               t("No contributor data was built into this copy."),
                                               font, tokens.text_muted, false);
      return r.rect.height();
    }
    if (view.layout == Layout::Table) return table(area, top, list, view, open);
    const float dot_w = theme::text_size(ctx, font, "\u00b7").x;
    const float lh = theme::text_size(ctx, font, "Ag").y;
    float x = area.rect().x0, ly = top;
    for (std::size_t i = 0; i < list.size(); ++i) {
      const float w = theme::text_size(ctx, font, shown_name(*list[i], view.show)).x;
      // Only the name is tested against the right edge, not the dot after it. In a region 150
      // wide, with names of 60 and a dot of 4, names start at 0 and 76; the third would start at
      // 152 and wraps.
      if (x > area.rect().x0 && x + w > area.rect().x1) {
        x = area.rect().x0;
        ly += lh + kRowGap;
      }
      name_link(area, 1 + i, {x, ly}, *list[i], view, open);
      x += w + 6;
      // The dot separates two names, so the last one gets none.
      if (i + 1 < list.size()) {
        widgets::row_text(area, x, ly + lh / 2, "\u00b7", font, tokens.text_faint, dot_w + 1);
        x += dot_w + 6;
      }
    }
    // The last line has not been added to ly yet, so its height is added here.
    return ly + lh - top;
  });
  ctx.memory<View>(kViewId) = view;
  return y;
}

// Draws the records in the order given; this page has no sorting and keeps no state of its own.
float models_ui(Ui& ui, float y, std::span<const ModelCredit> records, std::uint64_t total) {
  Context& ctx = ui.ctx();
  const theme::Tokens tokens = theme::Tokens::get(ctx);
  const theme::FontId font = body(ctx);
  const theme::FontId strong = theme::semibold(12.5f);
  return scroll_area(ui, "models", y, kScrollMax, [&](Ui& area, float top) -> float {
    constexpr std::string_view kHeads[] = {
        i18n::en("Company"),          i18n::en("Model"),
        i18n::en("Version"),          i18n::en("Commits"),
        i18n::en("% of all commits"), i18n::en("Lines +/\u2212")};
    std::vector<std::vector<std::string>> rows;
    // The order of the texts is that of kHeads, and the 6 in the array and the loops is their
    // number; a new column changes all of these.
    for (const auto& m : records)
      rows.push_back({std::string(m.company), std::string(m.model), std::string(m.version),
                      group(m.commits), share(m, total, records),
                      "+" + group(m.added) + " / " + std::string(kMinus) + group(m.deleted)});
    float widths[6];
    // A column is as wide as its widest text, header included, plus a gap of 12.
    for (int k = 0; k < 6; ++k) {
      widths[k] = theme::text_size(ctx, strong, t(kHeads[k])).x;
      for (const auto& r : rows)
        widths[k] = std::max(widths[k], theme::text_size(ctx, font, r[k]).x);
      widths[k] += 12;
    }
    const float line = theme::text_size(ctx, font, "Ag").y + 6;
    float ry = top, x = area.rect().x0;
    for (int k = 0; k < 6; ++k) {
      cell(area, 1 + k, x, ry, widths[k], line, t(kHeads[k]), strong, tokens.text);
      x += widths[k];
    }
    ry += line;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (i % 2 == 1)
        area.painter().rect_filled(Rect{area.rect().x0, ry, x, ry + line}, tokens.sunken);
      float cx = area.rect().x0;
      // Each record gets its own child region, so the cell salts 1 to 6 can repeat from row to row
      // and in the header.
      Ui row = area.child(static_cast<std::uint64_t>(1000 + i), area.rect());
      for (int k = 0; k < 6; ++k) {
        cell(row, 1 + k, cx, ry, widths[k], line, rows[i][k], font, tokens.text);
        cx += widths[k];
      }
      ry += line;
    }
    return ry - top;
  });
}

}  // namespace folium_ui::credits
