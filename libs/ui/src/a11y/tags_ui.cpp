// The Tags tab: the listing kept per document state, the drafts and their edits, the rows
// a search or the folding leaves, and the tab drawn over them.

#include "folium/ui/a11y/tags_ui.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "folium/engine/document.hpp"
#include "folium/render/text/search.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/code_editor.hpp"
#include "folium/ui/look/fields.hpp"
#include "folium/ui/look/fonts.hpp"
#include "folium/ui/look/icons.hpp"
#include "folium/ui/look/widgets.hpp"

namespace folium_ui::tags_ui {

namespace gui = loom_ui::gui;
using folium_a11y::tags::TagProperty;
using folium_engine::Edit;
using gui::Rect;
using gui::Role;

namespace {

// A tag's ancestors a search climbs through, the match itself counted.
constexpr std::size_t kClimb = 257;
constexpr float kRowHeight = 26;
constexpr float kRowGap = 4;
constexpr float kListHeight = 100;
constexpr float kFold = 18;

std::string text_of(const std::optional<std::string>& text) { return text.value_or(std::string()); }

// The property's edit when the draft's text differs from the tag's.
std::optional<Edit::SetTagProperty> property_edit(const TagInfo& tag, TagProperty property,
                                                  const std::string& drafted,
                                                  const std::optional<std::string>& held) {
  const auto byte = static_cast<std::uint8_t>(property);
  if (!drafted.empty()) {
    if (held && *held == drafted) return std::nullopt;
    return Edit::SetTagProperty{tag.id, byte, drafted};
  }
  if (!held) return std::nullopt;
  return Edit::SetTagProperty{tag.id, byte, std::nullopt};
}

}  // namespace

Draft Draft::from_tag(const TagInfo& tag) {
  return {tag.tag_type, text_of(tag.title), text_of(tag.actual_text), text_of(tag.alt),
          text_of(tag.lang)};
}

std::optional<Edit> Draft::edit(const TagInfo& tag) const { return edit(tag, from_tag(tag), true); }

std::optional<Edit> Draft::edit(const TagInfo& tag, const Draft& base) const {
  return edit(tag, base, false);
}

std::optional<Edit> Draft::edit(const TagInfo& tag, const Draft& base, bool every) const {
  std::vector<Edit> edits;
  // Only what the user changed is compared with the tag as it is now.
  const auto add = [&](TagProperty property, const std::string& drafted, const std::string& was,
                       const std::optional<std::string>& held) {
    if (!every && drafted == was) return;
    if (auto e = property_edit(tag, property, drafted, held)) edits.emplace_back(std::move(*e));
  };
  // The type is always held, so an emptied type always asks for its removal (and is refused).
  add(TagProperty::Type, tag_type, base.tag_type, std::optional<std::string>(tag.tag_type));
  add(TagProperty::Title, title, base.title, tag.title);
  add(TagProperty::ActualText, actual_text, base.actual_text, tag.actual_text);
  add(TagProperty::Alt, alt, base.alt, tag.alt);
  add(TagProperty::Lang, lang, base.lang, tag.lang);
  if (edits.empty()) return std::nullopt;
  if (edits.size() == 1) return std::move(edits.front());
  return folium_engine::batch_of("Change tag properties", std::move(edits));
}

Draft Draft::rebased(const Draft& base, const Draft& fresh) const {
  const auto pick = [](const std::string& mine, const std::string& was, const std::string& now) {
    return mine == was ? now : mine;
  };
  return {pick(tag_type, base.tag_type, fresh.tag_type), pick(title, base.title, fresh.title),
          pick(actual_text, base.actual_text, fresh.actual_text), pick(alt, base.alt, fresh.alt),
          pick(lang, base.lang, fresh.lang)};
}

void State::start_draft(const TagInfo& tag) {
  draft = Draft::from_tag(tag);
  base = draft;
}

Listing State::tags(const folium_engine::Document& document) {
  if (listed_ && listed_doc_ == document.id && listed_generation_ == document.generation)
    return listed_;
  // A new listing may take the place of the old one in memory: the rows are worked out anew.
  shown.reset();
  listed_ = std::make_shared<const std::vector<TagInfo>>(document.tags());
  listed_doc_ = document.id;
  listed_generation_ = document.generation;
  return listed_;
}

std::vector<std::size_t> rows(const std::vector<TagInfo>& tags, std::string_view query,
                              const std::set<ObjRef>& collapsed) {
  std::vector<std::size_t> out;
  if (query.empty()) {
    // A collapsed tag hides the tags after it that are deeper than it.
    std::optional<std::size_t> hiding_below;
    for (std::size_t i = 0; i < tags.size(); ++i) {
      if (hiding_below && tags[i].depth > *hiding_below) continue;
      hiding_below.reset();
      out.push_back(i);
      if (collapsed.contains(tags[i].id)) hiding_below = tags[i].depth;
    }
    return out;
  }
  const std::string folded = folium_render::text::fold_case(query);
  std::unordered_map<std::uint64_t, std::size_t> by_ref;
  by_ref.reserve(tags.size());
  const auto key = [](ObjRef r) { return (std::uint64_t{r.num} << 16) | r.gen; };
  for (std::size_t i = 0; i < tags.size(); ++i) by_ref.emplace(key(tags[i].id), i);
  std::vector<bool> marked(tags.size(), false);
  for (std::size_t i = 0; i < tags.size(); ++i) {
    const TagInfo& tag = tags[i];
    const bool hit =
        folium_render::text::fold_case(tag.tag_type).find(folded) != std::string::npos ||
        (tag.title && folium_render::text::fold_case(*tag.title).find(folded) != std::string::npos);
    if (!hit) continue;
    std::size_t at = i;
    for (std::size_t climbed = 0; climbed < kClimb && !marked[at]; ++climbed) {
      marked[at] = true;
      if (!tags[at].parent) break;
      const auto parent = by_ref.find(key(*tags[at].parent));
      if (parent == by_ref.end()) break;
      at = parent->second;
    }
  }
  for (std::size_t i = 0; i < tags.size(); ++i)
    if (marked[i]) out.push_back(i);
  return out;
}

float indent(std::size_t depth) { return 12.0f * static_cast<float>(std::min<std::size_t>(depth, 8)); }

namespace {

const TagInfo* find_tag(const std::vector<TagInfo>& tags, ObjRef id) {
  const auto it = std::ranges::find_if(tags, [&](const TagInfo& t) { return t.id == id; });
  return it == tags.end() ? nullptr : &*it;
}

bool unsaved(const State& state, const std::vector<TagInfo>& tags) {
  if (!state.selected) return false;
  const TagInfo* tag = find_tag(tags, *state.selected);
  return tag != nullptr && state.draft.edit(*tag, state.base).has_value();
}

}  // namespace

Selected select(State& state, folium_engine::DocId doc, const std::vector<TagInfo>& tags,
                ObjRef tag) {
  const TagInfo* chosen = find_tag(tags, tag);
  if (chosen == nullptr) return Selected::Missing;
  const bool same = state.doc == doc;
  if (same && unsaved(state, tags)) {
    if (state.selected != tag) return Selected::Unsaved;
    // The tag being edited: it is shown with its draft kept, so nothing typed is lost.
    state.query.clear();
    state.reveal = true;
    return Selected::Done;
  }
  if (!same) state.collapsed.clear();
  state.doc = doc;
  state.selected = tag;
  state.start_draft(*chosen);
  state.query.clear();
  state.reveal = true;
  return Selected::Done;
}

void field(panels::Column& col, std::string_view label, std::string& text, bool multi_line) {
  gui::Context& ctx = col.ui.ctx();
  const theme::Tokens tokens = theme::Tokens::get(ctx);
  const theme::FontId font = theme::proportional(12.5f);
  panels::label(col, label, font, tokens.text_muted);
  col.space(2);
  // A tag's text has no length limit of the field's own: the edit refuses one too long.
  constexpr std::size_t kUnlimited = std::size_t{1} << 30;
  const float right = col.x0() + col.width();
  if (multi_line) {
    const float h = widgets::code_editor_height(ctx, 2, true);
    const std::string salt = "tag-field-" + std::string(label);
    // The label above names the field; no hint repeats it inside.
    (void)widgets::code_editor(col.ui, Rect{col.x0(), col.y, right, col.y + h}, salt.c_str(), "",
                               text, kUnlimited, widgets::field_clipboard(ctx),
                               widgets::EditorLook{label, true});
    col.space(h + 6);
    return;
  }
  const float h = theme::text_size(ctx, font, "Ag").y + 12;
  (void)widgets::text_field(col.ui, Rect{col.x0(), col.y, right, col.y + h}, label, text, kUnlimited);
  col.space(h + 6);
}

bool may_modify(const folium_engine::Document& document) {
  if (!document.editor) return false;
  const auto summary = document.security_summary();
  if (!summary || summary->full_access) return true;
  constexpr std::uint32_t kModify = 1u << 3;
  return (summary->permissions & kModify) != 0;
}

namespace {

// What one frame of the tab shares while it draws.
struct Frame {
  panels::Column& col;
  const theme::Tokens& tokens;
  State& state;
  const std::vector<TagInfo>& tags;
  bool dirty = false;
  TabOut out;
};

std::string row_text(const TagInfo& tag) {
  const std::string& name = tag.title && !tag.title->empty() ? *tag.title : tag.tag_type;
  return name + " \u00b7 " + std::to_string(tag.id.num);
}

// A tag has children when the next listed tag is deeper than it.
bool has_children(const std::vector<TagInfo>& tags, std::size_t i) {
  return i + 1 < tags.size() && tags[i + 1].depth > tags[i].depth;
}

std::uint64_t row_salt(ObjRef id) { return std::uint64_t{id.num} << 16 | id.gen; }

// The id the row of `tag` has in `list`, so that the keys can hand it the focus before it
// is drawn.
gui::Id row_id(const gui::Ui& list, const TagInfo& tag) {
  return gui::derive_id(gui::derive_id(list.id(), row_salt(tag.id)), "tag");
}

void choose(Frame& f, const TagInfo& tag) {
  f.state.selected = tag.id;
  f.state.start_draft(tag);
  if (tag.page) f.out.page = *tag.page;
}

// One row at `y`: the indent, the fold button or its room, and the tag's button.
void row(Frame& f, gui::Ui& list, std::size_t index, float y, bool parent, bool searching) {
  const TagInfo& tag = f.tags[index];
  gui::Ui ui = list.child(row_salt(tag.id), Rect{list.rect().x0, y, list.rect().x1, y + kRowHeight});
  const bool selected = f.state.selected == tag.id;
  // While the draft holds changes only its own tag can be chosen.
  if (f.dirty && !selected) ui.set_enabled(false);
  float x = ui.rect().x0 + indent(tag.depth);
  if (parent && !searching) {
    const bool folded = f.state.collapsed.contains(tag.id);
    const auto fold = icons::button(ui, {x, y + (kRowHeight - kFold) / 2},
                                    folded ? "chevron-right" : "chevron-down", kFold, false,
                                    i18n::t(folded ? "Expand tag" : "Collapse tag"));
    if (fold.clicked && !f.state.collapsed.erase(tag.id)) f.state.collapsed.insert(tag.id);
  }
  x += kFold + 2;
  const std::string text = row_text(tag);
  const Rect r{x, y, std::max(x + 1, ui.rect().x1), y + kRowHeight};
  gui::WidgetFlags flags;
  flags.selected = selected;
  const gui::Response resp = ui.interact("tag", r, Role::Button, text, {}, flags);
  if (selected || resp.hovered)
    ui.painter().rect_filled(r, selected ? f.tokens.accent_tint : f.tokens.hover, 4);
  if (resp.has_focus) ui.painter().rect_stroke(r, f.tokens.accent, 1, 4);
  widgets::row_text(ui, r.x0 + 6, y + kRowHeight / 2, text, theme::proportional(12.5f),
                    !ui.enabled() ? f.tokens.text_faint
                                  : selected ? f.tokens.accent_text : f.tokens.text,
                    r.width() - 12);
  if (resp.hovered) ui.ctx().set_cursor(gui::Cursor::PointingHand);
  if (!resp.clicked) return;
  // The clicked row takes the keys: the arrows, Home and End then browse from it. The row
  // being edited keeps its draft.
  ui.ctx().request_focus(resp.id);
  if (selected) {
    if (tag.page) f.out.page = *tag.page;
    return;
  }
  choose(f, tag);
}

// The keys of the focused selected row at `at` in `shown`: Up and Down move the selection,
// Home and End go to the ends, Right unfolds, Left folds or goes to the parent. True when
// the selection moved (and the focus with it).
bool row_keys(Frame& f, gui::Ui& list, const std::vector<std::size_t>& shown, std::size_t at,
              bool searching) {
  gui::Context& ctx = list.ctx();
  const TagInfo& tag = f.tags[shown[at]];
  const gui::Id id = row_id(list, tag);
  if (ctx.focused() != id) return false;
  ctx.lock_arrow_keys(id);
  std::ptrdiff_t to = static_cast<std::ptrdiff_t>(at);
  to += ctx.count_and_consume(gui::Key::Down);
  to -= ctx.count_and_consume(gui::Key::Up);
  if (ctx.consume_key(gui::Key::Home)) to = 0;
  if (ctx.consume_key(gui::Key::End)) to = static_cast<std::ptrdiff_t>(shown.size()) - 1;
  const bool folded = f.state.collapsed.contains(tag.id);
  if (ctx.count_and_consume(gui::Key::Right) > 0 && folded && !searching)
    f.state.collapsed.erase(tag.id);
  if (ctx.count_and_consume(gui::Key::Left) > 0) {
    if (has_children(f.tags, shown[at]) && !folded && !searching) {
      f.state.collapsed.insert(tag.id);
    } else if (tag.parent) {
      for (std::size_t k = at; k-- > 0;)
        if (f.tags[shown[k]].id == *tag.parent) {
          to = static_cast<std::ptrdiff_t>(k);
          break;
        }
    }
  }
  to = std::clamp<std::ptrdiff_t>(to, 0, static_cast<std::ptrdiff_t>(shown.size()) - 1);
  const auto next = static_cast<std::size_t>(to);
  // A draft with changes holds its tag, as the rows do.
  if (next == at || f.dirty) return false;
  const TagInfo& chosen = f.tags[shown[next]];
  choose(f, chosen);
  ctx.request_focus(row_id(list, chosen));
  return true;
}

// The rows in a scroll area at most 100 points high, only those in view laid out. The wheel
// over it scrolls the rows, and a selection made by the keys or from outside is scrolled
// into view.
void row_list(Frame& f, const std::vector<std::size_t>& shown, bool searching) {
  panels::Column& col = f.col;
  const float pitch = kRowHeight + kRowGap;
  const float content = pitch * static_cast<float>(shown.size());
  const float height = std::min(kListHeight, content);
  const Rect area{col.x0(), col.y, col.x0() + col.width(), col.y + height};
  gui::Ui list = col.ui.child("tag-rows", area);
  gui::Context& ctx = list.ctx();
  panels::claim_wheel(ctx, area);
  float& scroll = ctx.memory<float>(gui::derive_id(list.id(), "scroll"));
  if (area.contains(ctx.mouse())) scroll -= ctx.wheel_points().y;
  const auto at = std::ranges::find_if(
      shown, [&](std::size_t i) { return f.state.selected == f.tags[i].id; });
  if (at != shown.end()) {
    const auto k = static_cast<std::size_t>(at - shown.begin());
    bool reveal = std::exchange(f.state.reveal, false);
    reveal |= row_keys(f, list, shown, k, searching);
    const auto now = std::ranges::find_if(
        shown, [&](std::size_t i) { return f.state.selected == f.tags[i].id; });
    if (reveal && now != shown.end()) {
      const float top = pitch * static_cast<float>(now - shown.begin());
      if (top < scroll) scroll = top;
      if (top + kRowHeight > scroll + height) scroll = top + kRowHeight - height;
    }
  }
  scroll = std::clamp(scroll, 0.0f, std::max(content - height, 0.0f));
  const auto first = static_cast<std::size_t>(std::floor(scroll / pitch));
  const auto last = std::min(shown.size(), static_cast<std::size_t>(std::ceil((scroll + height) / pitch)));
  for (std::size_t k = first; k < last; ++k)
    row(f, list, shown[k], area.y0 - scroll + pitch * static_cast<float>(k), has_children(f.tags, shown[k]),
        searching);
  col.space(height + 6);
}

void search_field(Frame& f) {
  panels::Column& col = f.col;
  const std::string_view find = i18n::t("Find a tag");
  panels::label(col, find, theme::proportional(12.5f), f.tokens.text_muted);
  col.space(2);
  const float h = theme::text_size(col.ui.ctx(), theme::proportional(12.5f), "Ag").y + 12;
  const float w = std::min(col.width(), 240.0f);
  (void)widgets::text_field(col.ui, Rect{col.x0(), col.y, col.x0() + w, col.y + h}, find,
                            f.state.query, std::size_t{1} << 20);
  col.space(h + 4);
}

void editor(Frame& f, const TagInfo& tag, bool editable) {
  panels::Column& col = f.col;
  const std::string ref = std::to_string(tag.id.num) + " " + std::to_string(tag.id.gen) + " R";
  panels::label(col, ref, theme::proportional(12), f.tokens.text_muted);
  col.space(4);
  if (tag.page) {
    const std::string go =
        i18n::fmt(i18n::t("Go to page {p}"), {{"p", std::to_string(*tag.page + 1)}});
    const auto pressed = widgets::pill_button(col.ui, {col.x0(), col.y}, go, false);
    if (pressed.clicked) f.out.page = *tag.page;
    col.space(pressed.rect.height() + 8);
  }
  panels::Column fields(col.ui.child("tag-fields", Rect{col.x0(), col.y, col.x0() + col.width(),
                                                        std::max(col.y, col.ui.rect().y1)}));
  fields.ui.set_enabled(editable);
  Draft& d = f.state.draft;
  field(fields, i18n::t("Tag type"), d.tag_type, false);
  field(fields, i18n::t("Title"), d.title, false);
  field(fields, i18n::t("Actual text"), d.actual_text, true);
  field(fields, i18n::t("Alternate text"), d.alt, true);
  field(fields, i18n::t("Language"), d.lang, false);
  col.y = fields.y;
  std::optional<Edit> pending = d.edit(tag, f.state.base);
  const bool dirty = pending.has_value();
  gui::Ui save_cell = col.ui.child("tag-save", col.ui.rect());
  save_cell.set_enabled(editable && !d.tag_type.empty() && dirty);
  const auto save =
      widgets::pill_button(save_cell, {col.x0(), col.y}, i18n::t("Save tag properties"), true);
  gui::Ui revert_cell = col.ui.child("tag-revert", col.ui.rect());
  revert_cell.set_enabled(dirty);
  const auto revert = widgets::pill_button(revert_cell, {save.rect.x1 + 8, col.y},
                                           i18n::t("Revert changes"), false);
  col.space(save.rect.height() + 6);
  if (save.clicked && save_cell.enabled()) f.out.edit = std::move(pending);
  if (revert.clicked && revert_cell.enabled()) f.state.start_draft(tag);
}

}  // namespace

TabOut tab(panels::Column& col, const theme::Tokens& tokens, State& state,
           folium_engine::DocId doc, const std::vector<TagInfo>& tags, bool editable) {
  if (state.doc != doc) {
    // Another document's tab: its search, selection, draft and folding start afresh.
    state.doc = doc;
    state.query.clear();
    state.draft = Draft{};
    state.base = Draft{};
    state.collapsed.clear();
    state.selected.reset();
    state.shown.reset();
  }
  Frame f{col, tokens, state, tags, false, {}};
  if (tags.empty()) {
    panels::label(col, i18n::t("This document has no editable structure tags."),
                  theme::proportional(13), tokens.text_muted);
    return {};
  }
  if (!state.selected || find_tag(tags, *state.selected) == nullptr) {
    state.selected = tags.front().id;
    state.start_draft(tags.front());
  }
  if (const TagInfo* tag = find_tag(tags, *state.selected)) {
    // The document changed under the draft (another tool, an undo): what the user did not
    // touch shows the tag as it is now, so that a save never writes back what was there.
    Draft fresh = Draft::from_tag(*tag);
    if (fresh != state.base) {
      state.draft = state.draft.rebased(state.base, fresh);
      state.base = std::move(fresh);
    }
  }
  search_field(f);
  auto& kept = state.shown;
  if (!kept || kept->listing != &tags || kept->size != tags.size() || kept->query != state.query ||
      kept->collapsed != state.collapsed)
    kept = State::Shown{&tags, tags.size(), state.query, state.collapsed,
                        rows(tags, state.query, state.collapsed)};
  const std::vector<std::size_t>& shown = kept->rows;
  f.dirty = unsaved(state, tags);
  panels::label(col, i18n::fmt(i18n::t("{n} tags"), {{"n", std::to_string(shown.size())}}),
                theme::proportional(12), tokens.text_muted);
  col.space(4);
  row_list(f, shown, !state.query.empty());
  col.ui.painter().line({col.x0(), col.y}, {col.x0() + col.width(), col.y}, tokens.border, 1);
  col.space(8);
  if (const TagInfo* tag = state.selected ? find_tag(tags, *state.selected) : nullptr)
    editor(f, *tag, editable);
  return std::move(f.out);
}

}  // namespace folium_ui::tags_ui
