// The Fields tab: every form field grouped by the page that shows it and ordered by tab
// order. A click brings the field into view; while a form is prepared, rows select widgets
// together with the page, a double click or "Properties…" asks for the field's properties
// and two arrows move a placed field in its page's tab order.

#include <algorithm>
#include <limits>
#include <unordered_map>

#include "folium/engine/edit.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/fonts.hpp"
#include "folium/ui/look/icons.hpp"
#include "folium/ui/look/widgets.hpp"
#include "folium/ui/look/widgets_wrapped.hpp"
#include "folium/ui/forms/fields_tab.hpp"

namespace folium_ui::panels {
namespace gui = loom_ui::gui;
using folium_render::inspect::FieldKind;
using gui::Role;

namespace {

// The height is the same for each row, so the row loop can move the column past a row it doesn't
// paint.
constexpr float kFieldRowHeight = 30;
// The largest value there is, so taking the minimum with a real tab number replaces it, and a
// field without a known widget sorts last on its page.
constexpr std::size_t kNoTab = std::numeric_limits<std::size_t>::max();
constexpr theme::Color kKindColour{142, 78, 230, 255};
constexpr auto kFieldShift = static_cast<unsigned>(gui::Modifier::Shift);
constexpr auto kFieldControl = static_cast<unsigned>(gui::Modifier::Control);

// The word is kept untranslated here. field_row_tooltip passes it through i18n::t when the text is
// built, so it follows the language in use at that moment.
struct KindRow {
  std::string_view icon;
  const char* word;
};

// Indexed by the numeric value of FieldKind, so the entries must stay in the order of that enum.
// The last entry doubles as the fallback of kind_row and has to remain last.
constexpr KindRow kKinds[] = {
    {"text-cursor-input", i18n::en("Text")}, {"check-circle-2", i18n::en("CheckBox")},
    {"circle", i18n::en("Radio")},           {"square", i18n::en("PushButton")},
    {"chevron-down", i18n::en("Combo")},     {"list", i18n::en("List")},
    {"signature", i18n::en("Signature")},    {"square", i18n::en("Unknown")},
};

const KindRow& kind_row(FieldKind kind) {
  const auto k = static_cast<std::size_t>(kind);
  // A value beyond the table gets the last row. With eight entries, a kind of 9 gives index 7,
  // "Unknown", instead of reading past the array.
  return kKinds[k < std::size(kKinds) ? k : std::size(kKinds) - 1];
}

// The first form field of each full name.
std::unordered_map<std::string_view, const folium_forms::Field*> fields_by_name(
    const prepare::Fields& fields) {
  // Keys are views of the field names and values point into the vector passed in, so the map must
  // not outlive that vector or any change to it. Both callers build it anew and drop it when they
  // return.
  std::unordered_map<std::string_view, const folium_forms::Field*> out;
  out.reserve(fields.size());
  // try_emplace leaves an existing entry alone, which is what makes the first field win when a
  // name repeats.
  for (const auto& f : fields) out.try_emplace(f.name, &f);
  return out;
}

// The order of the rows, kept while the document and its fields stay as they were.
struct RowCache {
  std::uint64_t generation = 0;
  // Only compared with the address of the current DocInfo, never followed, so it may be stale
  // without harm.
  const void* info = nullptr;
  std::size_t listed = 0;
  std::size_t form = 0;
  // Without this flag a fresh cache could match a document whose generation is still 0 on part of
  // its zeroed key.
  bool filled = false;
  // Indexes into info.fields, valid only for the document state that the other members describe.
  std::vector<std::size_t> order;
};

// The code points of UTF-8 text: where each starts.
std::vector<std::size_t> char_starts(std::string_view s) {
  std::vector<std::size_t> out;
  // Continuation bytes have the form 10xxxxxx and are skipped. For "é", stored as C3 A9, C3 counts
  // as a start and A9 does not.
  for (std::size_t i = 0; i < s.size(); ++i)
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) out.push_back(i);
  return out;
}

}  // namespace

// Shortens by code points, not bytes, so a cut never lands inside a character. Up to 18 code
// points pass unchanged; a longer value keeps 17 and gains an ellipsis, which makes 18 again.
std::string field_row_value(std::string_view value) {
  const auto at = char_starts(value);
  if (at.size() <= 18) return std::string(value);
  // at[17] is the byte where the 18th code point starts, hence the length of the first 17. The
  // size check above guarantees that it exists.
  return std::string(value.substr(0, at[17])) + "\xe2\x80\xa6";
}

// Builds for example "Text field — Your surname", with the scripts note on a second line when the
// field has actions. The kind word is translated before it goes into the pattern, which is
// translated too.
std::string field_row_tooltip(const folium_render::inspect::Field& field) {
  std::string out =
      i18n::fmt(i18n::t("{kind} field"), {{"kind", i18n::t(kind_row(field.kind).word)}});
  if (field.tooltip) out += " \xe2\x80\x94 " + *field.tooltip;
  if (field.has_actions) {
    out += '\n';
    out += i18n::t("Has JavaScript actions (run in M6)");
  }
  return out;
}

// Returns a permutation of the indexes of info.fields and moves no field itself. The two lists are
// joined by field name, since the page comes from info and the tab numbers from the form's
// widgets.
std::vector<std::size_t> field_row_order(const folium_render::inspect::DocInfo& info,
                                         const prepare::Fields& fields) {
  const auto named = fields_by_name(fields);
  // Each field ranks by the lowest tab number among all its widgets: tabs 4 and 2 give 2. One with
  // no match in the form, or no widgets, stays at kNoTab.
  std::vector<std::size_t> tab(info.fields.size(), kNoTab);
  for (std::size_t i = 0; i < info.fields.size(); ++i)
    if (const auto it = named.find(info.fields[i].name); it != named.end())
      for (const auto& w : it->second->widgets) tab[i] = std::min(tab[i], w.tab);
  std::vector<std::size_t> order(info.fields.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Stable, so fields with the same page and rank, such as several at kNoTab, stay in document
  // order.
  std::ranges::stable_sort(order, [&](std::size_t a, std::size_t b) {
    const auto& pa = info.fields[a].page;
    const auto& pb = info.fields[b].page;
    if (pa != pb) return pa < pb;  // an absent page sorts first
    return tab[a] < tab[b];
  });
  return order;
}

namespace {

// While the form is prepared: the hints, then the selection bar with how many fields are
// selected and their properties; gives the field whose properties were asked for.
std::optional<prepare::WidgetKey> selection_bar(Column& col, const Tokens& tokens,
                                                const theme::FontId& small,
                                                prepare::PrepareView& view) {
  auto& ctx = col.ui.ctx();
  // Stays empty unless the properties button is pressed in this frame.
  std::optional<prepare::WidgetKey> request;
  for (const char* hint : {i18n::en("Tab order: move a field with its arrows."),
                           i18n::en("Shift- or Ctrl/Command-click to select several fields.")}) {
    const std::string_view text = i18n::t(hint);
    widgets::row_text(col.ui, col.x0(), col.y + 9, text, small, tokens.text_muted, col.width());
    col.y += 18;
  }
  // The selection bar: how many fields are selected and their properties.
  const std::size_t n = view.names().size();
  const std::string count = i18n::fmt(i18n::t("{n} selected"), {{"n", std::to_string(n)}});
  // At least 28, because the button below is centred as a box 28 high; a smaller row would give it
  // a negative offset.
  const float row_h = std::max(theme::style(ctx).interact_min_height, 28.0f);
  const float cy = col.y + row_h / 2;
  widgets::row_text(col.ui, col.x0(), cy, count, small, tokens.text, col.width() / 2);
  (void)col.ui.interact("fields-selected", {col.x0(), cy - 8, col.x0() + col.width() / 2, cy + 8},
                        Role::Label, count, gui::Sense{false, false, false});
  const std::string props(i18n::t("Properties\xe2\x80\xa6"));
  // Measured first so that the button can be placed with its right edge on the column's edge.
  const float pw = widgets::pill_size(widgets::text_width(ctx, props, theme::medium(13))).x;
  Ui bar = col.ui.child("fields-bar", {col.x0(), col.y, col.x0() + col.width(), col.y + row_h});
  // With nothing selected the button is drawn disabled, and the click test below checks the count
  // again.
  bar.set_enabled(n >= 1);
  const auto pressed = widgets::pill_button(
      bar, {col.x0() + col.width() - pw, col.y + (row_h - 28) / 2}, props, false);
  // Several fields may be selected, but the request names one widget, the primary one. Without a
  // primary the click gives no request.
  if (pressed.clicked && n >= 1 && view.primary) request = *view.primary;
  col.y += row_h + 4;
  return request;
}

// A placed field's arrows that move it earlier or later in the tab order.
void order_arrows(Ui& row, const Tokens& tokens, const gui::Rect& rect, const std::string& name,
                  std::optional<folium_engine::Edit>& edit) {
  auto& ctx = row.ctx();
  // The salt gives each of the two buttons its own id within the row; the rest is its look, place
  // and direction.
  struct Arrow {
    const char* salt;
    std::string_view icon;
    const char* tip;
    float x0;
    bool earlier;
  };
  // The arrows are 22 wide and start 55 and 31 from the right edge, so there is a gap of 2 between
  // them and 9 after the second. The value text of such a row ends 64 from the edge, clear of
  // both.
  for (const Arrow& a :
       {Arrow{"field-up", "chevron-up", i18n::en("Earlier in tab order"), rect.x1 - 55, true},
        Arrow{"field-down", "chevron-down", i18n::en("Later in tab order"), rect.x1 - 31,
              false}}) {
    const std::string tip(i18n::t(a.tip));
    const float top = (rect.y0 + rect.y1) / 2 - 11;
    const gui::Rect square{a.x0, top, a.x0 + 22, top + 22};
    // The label includes the field name, so the same arrow on different rows can be told apart by
    // its label.
    const auto ar = row.interact(a.salt, square, Role::Button, tip + ": " + name,
                                 gui::Sense{true, false, true});
    const auto [ah, ap] = theme::Press::track(ctx, ar);
    theme::Press::wash(ah, ap, row, square, 4, false);
    icons::paint(row, {square.x0 + 3, square.y0 + 3 + ap, square.x1 - 3, square.y1 - 3 + ap},
                 a.icon, 15, tokens.icon);
    if (ar.hovered) ctx.set_cursor(gui::Cursor::PointingHand);
    widgets::hover_text(row, ar, tip);
    // Only records the move. The field is identified by name, and the caller has to carry out the
    // edit.
    if (ar.clicked)
      edit = folium_engine::Edit{folium_engine::Edit::MoveInTabOrder{name, a.earlier}};
  }
}

}  // namespace

// Draws the tab for one frame and reports through three channels: the return value asks for a
// field's properties, navigation asks to reveal a field, and edit asks for a tab order move. The
// last two are written only on a click, so the caller's values otherwise stay as they were. The
// selection in view is changed directly.
std::optional<prepare::WidgetKey> fields(Column& col, const Tokens& tokens,
                                         const folium_render::inspect::DocInfo& info,
                                         const prepare::Fields& form_fields,
                                         std::uint64_t generation, bool preparing,
                                         prepare::PrepareView& view,
                                         std::optional<NavAction>& navigation,
                                         std::optional<folium_engine::Edit>& edit) {
  std::optional<prepare::WidgetKey> request;
  if (info.fields.empty()) {
    empty(col, tokens, "text-cursor-input", i18n::en("This document has no form fields."));
    return request;
  }
  auto& ctx = col.ui.ctx();
  const auto& input = ctx.frame_input();
  // Either modifier makes a click add to the selection instead of replacing it.
  const bool additive = (input.mods & (kFieldShift | kFieldControl)) != 0;

  // The row order is worked out again only when the document changed.
  RowCache& cache = ctx.memory<RowCache>(gui::derive_id(col.ui.id(), "field-rows"));
  // The field counts are compared besides the generation and the address, because the cached
  // indexes would be wrong for a list of another length.
  if (!cache.filled || cache.generation != generation || cache.info != &info ||
      cache.listed != info.fields.size() || cache.form != form_fields.size()) {
    cache.order = field_row_order(info, form_fields);
    cache.generation = generation;
    cache.info = &info;
    cache.listed = info.fields.size();
    cache.form = form_fields.size();
    cache.filled = true;
  }
  // Not kept in the cache, since it holds pointers into form_fields, which are only good for this
  // call.
  const auto named = fields_by_name(form_fields);

  const theme::FontId small = theme::style(ctx).text_styles.contains(theme::TextStyle::Small)
                                  ? theme::style(ctx).text_styles.at(theme::TextStyle::Small)
                                  : theme::FontId{"proportional", 12};
  // Drawn first, as it moves col.y down to where the groups begin. A double click on a row further
  // down can replace the request it gives.
  if (preparing) request = selection_bar(col, tokens, small, view);

  // The groups: each page that shows a field, the unplaced ones first.
  std::vector<std::optional<std::size_t>> groups;
  for (const auto& f : info.fields) groups.push_back(f.page);
  // std::unique drops only neighbouring duplicates, so the sort has to come first. Pages 2, none,
  // 0, 2 become none, 0, 2.
  std::ranges::sort(groups);
  groups.erase(std::unique(groups.begin(), groups.end()), groups.end());
  const theme::FontId name_font{"proportional", 13};
  const theme::FontId value_font{"proportional", 11.5f};
  const gui::Rect clip = col.ui.painter().clip();
  for (const auto& group : groups) {
    std::string header;
    // A page index past the end of info.pages is headed like a field with no page, which also
    // keeps the label lookup below in range.
    if (!group || *group >= info.pages.size())
      header = std::string(i18n::t("Unplaced"));
    else
      header = i18n::fmt(i18n::t("Page {label}"), {{"label", info.pages[*group].label}});
    col.space(4);
    widgets::row_text(col.ui, col.x0(), col.y + 10, header, theme::semibold(12.5f),
                      tokens.text_muted, col.width());
    // The child id is the page index plus one, leaving 0 for the group without a page, so the
    // headings don't share an id.
    const gui::Rect header_rect{col.x0(), col.y, col.x0() + col.width(), col.y + 20};
    (void)col.ui.child(group ? *group + 1 : 0, header_rect)
        .interact("field-group", header_rect, Role::Label, header, gui::Sense{false, false, false});
    col.y += 22;
    // The whole order is walked for each group and filtered by page, so rows keep their tab order
    // inside the group.
    for (const std::size_t index : cache.order) {
      const auto& f = info.fields[index];
      if (f.page != group) continue;
      const gui::Rect rect{col.x0(), col.y, col.x0() + col.width(), col.y + kFieldRowHeight};
      // Moved on before the visibility test, so hidden rows still take up their height and the
      // length of the content doesn't depend on the scroll position.
      col.y = rect.y1;
      if (rect.y1 < clip.y0 || rect.y0 > clip.y1) continue;  // out of sight
      // The row's key: the first widget of the field on this group's page.
      std::optional<prepare::WidgetKey> key;
      if (const auto it = named.find(f.name); it != named.end())
        for (std::size_t w = 0; w < it->second->widgets.size(); ++w)
          if (it->second->widgets[w].page == group) {
            // The index counts all widgets of the field, not just those on this page: if the first
            // one here is its third widget, w is 2.
            key = prepare::WidgetKey{f.name, w};
            break;
          }
      // A row without a key, one whose field has no widget on this page, is never shown as
      // selected.
      const bool selected = key && view.is_selected(*key);
      // Page and name are mixed into the id, so entries with the same name on different pages keep
      // separate press and focus state.
      Ui row = col.ui.child(std::hash<std::string>{}(f.name) ^ (group ? *group + 1 : 0), rect);
      gui::WidgetFlags flags;
      flags.selected = selected;
      flags.focusable = true;
      // The name is shown as the document writes it.
      const auto resp = row.interact("field-row", rect, Role::Button, f.name,
                                     gui::Sense{true, false, true}, flags);
      const auto [hover, press] = theme::Press::track(ctx, resp);
      theme::Press::wash(hover, press, row, rect, 6, selected);
      // The press offset moves icon, name and value down together while the row is held.
      const float d = press;
      icons::paint(row, {rect.x0 + 8, rect.y0 + 7 + d, rect.x0 + 24, rect.y0 + 23 + d},
                   kind_row(f.kind).icon, 15, kKindColour);
      // Shortened once, so the text measured for the layout is the text painted.
      const std::string value = f.value ? field_row_value(*f.value) : std::string();
      const float w = f.value ? widgets::text_width(ctx, value, value_font) : 0;
      const bool arrows = preparing && f.page.has_value();
      const float reserve = arrows ? 56 : 0;
      const float cy = (rect.y0 + rect.y1) / 2 + d;
      // The name gets what is left after the icon, value, arrows and gaps. In a row 300 wide with
      // a value of 50 and arrows that is 300 - 32 - 50 - 56 - 16 = 146; a very narrow row gives 0,
      // not a negative width.
      widgets::paint_left(row, {rect.x0 + 32, cy}, f.name, name_font, tokens.text,
                          std::max(rect.width() - 32 - w - reserve - 16, 0.0f));
      if (f.value) {
        const float right = rect.x1 - (arrows ? 64 : 8);
        const gui::Vec2 size = theme::text_size(ctx, value_font, value);
        theme::paint_text(row, {right - size.x, cy - size.y / 2}, value_font, tokens.text_muted,
                          value);
      }
      if (arrows) order_arrows(row, tokens, rect, f.name, edit);
      if (preparing && key) {
        // A double click on a row already selected leaves the selection alone, so a group of
        // fields stays selected while properties are requested. With a modifier held it counts as
        // a plain click instead.
        if (resp.double_clicked && !additive) {
          if (!selected) view.select(*key, false);
          request = *key;
        } else if (resp.clicked) {
          view.select(*key, additive);
        }
      }
      if (resp.hovered) ctx.set_cursor(gui::Cursor::PointingHand);
      widgets::hover_text(row, resp, field_row_tooltip(f));
      // Applies while preparing too, so one click can both select the widget and reveal it. A
      // field lacking a page or rectangle has nowhere to go.
      if (resp.clicked && f.page && f.rect)
        navigation = NavAction{NavAction::Reveal{*f.page, *f.rect}};
    }
  }
  return request;
}

}  // namespace folium_ui::panels
