// The comment properties dialog: the draft, the edits OK makes of it, the review history,
// the dialog's three tabs, and the copy of a comment's look into its tool's style.

#include "folium/ui/comments/props.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "folium/ui/shared/dialog_parts.hpp"
#include "folium/engine/edit.hpp"
#include "folium/render/inspect/inspect.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/comments/prefs.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/annot/annot.hpp"
#include "folium/ui/comments/comment_props.hpp"
#include "folium/ui/comments/family.hpp"
#include "folium/ui/comments/panel.hpp"
#include "folium/ui/comments/quick_controls.hpp"
#include "folium/ui/comments/swatches.hpp"
#include "folium/ui/comments/tools.hpp"
#include "folium/ui/dialog_outcome.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/fields.hpp"
#include "folium/ui/look/widgets.hpp"
#include "folium/ui/look/widgets_wrapped.hpp"
#include "look/gui_names.hpp"

namespace folium_ui::comment_props {

using namespace folium_annot;
using folium_engine::Edit;
using i18n::fmt;
using i18n::t;

// Turns a comment's properties into a draft, lets the dialog's tabs edit that draft, and compares
// its two copies to find what to write back. CommentProps::open() fills draft_ and then opens the
// dialog; body() draws and edits it; OK runs apply(), which checks that the place still holds the
// same comment and sends a single Edit to the documents. Until then the document is untouched.
// make_default() takes a separate path: it reads a comment's properties and writes them to the
// preferences, not the document.
PropsDraft draft_of(const folium_annot::Props& props, std::size_t page, std::size_t index,
                    std::optional<folium_cos::object::ObjRef> object) {
  PropsDraft d;
  d.initial = props;
  d.edited = props;
  // Clamped in the edited copy alone: initial keeps the width as it was read, which is how
  // changes() later recognises a difference that came from clamping.
  if (d.edited.border_width) d.edited.border_width = comments::clamp_width(*d.edited.border_width);
  d.page = page;
  d.index = index;
  d.object = object;
  return d;
}

// Compares initial with edited and gives the edits in the order they must be applied; the result
// is empty when nothing differs. It only reads the draft. Page and index are repeated in each
// edit, so all of them address the same place.
std::vector<Edit> changes(const PropsDraft& draft) {
  const folium_annot::Props& was = draft.initial;
  const folium_annot::Props& now = draft.edited;
  const std::size_t page = draft.page;
  const std::size_t index = draft.index;
  std::vector<Edit> edits;
  // Unlocked first, so that what follows may change the comment.
  if (was.locked && !now.locked) edits.push_back(Edit::SetLocked{page, index, false});
  // A width the file held outside the slider's range is stored clamped only beside another
  // change: an untouched OK writes nothing.
  bool width_only_clamped = false;
  // A comment that can't be restyled yields no style or fill edit, whatever the draft holds; lock
  // and information changes are still collected.
  if (now.can_restyle) {
    Edit::SetAnnotationStyle style{page, index};
    // Only a colour that is present can be written. An absent one in the edited copy means nothing
    // to set, not a removal.
    if (now.color && (!was.color || *was.color != *now.color)) style.stroke = now.color;
    if (now.border_width && (!was.border_width || *was.border_width != *now.border_width)) {
      style.width = now.border_width;
      // With 20 in the file, the draft starts at 12, and clamping 20 gives 12 again, so the flag
      // is set. If the slider is then moved to 5, 12 differs from 5 and the width counts as a real
      // change.
      width_only_clamped =
          was.border_width && comments::clamp_width(*was.border_width) == *now.border_width;
    }
    // The tolerance absorbs the rounding of the trip through per cent and back, so a slider
    // returned to its old place isn't taken for a change.
    if (std::abs(now.opacity - was.opacity) > 1e-6) style.opacity = now.opacity;
    if (!now.line_endings.empty() && now.line_endings != was.line_endings)
      style.endings = now.line_endings;
    const bool look = style.stroke || style.width || style.opacity || style.endings;
    if (look) edits.push_back(std::move(style));
    if (now.fillable) {
      // Unlike the colour, a fill can be taken away: an empty fill in the draft is a change if the
      // comment had one, and the edit then carries the empty value.
      const bool fill_changed = now.fill ? (!was.fill || *was.fill != *now.fill) : was.fill.has_value();
      if (fill_changed) edits.push_back(Edit::SetAnnotationFill{page, index, now.fill});
    }
  }
  // Each field is set only when it differs, and the test below asks whether it is set, not whether
  // it has text. Clearing the author to an empty string is therefore still written.
  Edit::SetAnnotationInfo info{page, index};
  if (now.author != was.author) info.author = now.author;
  if (now.subject != was.subject) info.subject = now.subject;
  if (now.icon && now.icon != was.icon) info.icon = now.icon;
  if (info.author || info.subject || info.icon) edits.push_back(std::move(info));
  // Locked last, after the other changes.
  if (!was.locked && now.locked) edits.push_back(Edit::SetLocked{page, index, true});
  // Drops the edit only if it stands alone and carries nothing but the clamped width. With a lock
  // change beside it there are two edits, and the width is stored along with the lock.
  if (width_only_clamped && edits.size() == 1) {
    const auto* style = edits.front().get_if<Edit::SetAnnotationStyle>();
    if (style && !style->stroke && !style->opacity && !style->endings) edits.clear();
  }
  return edits;
}

// Gives apply() one Edit at most: none for an unchanged draft, the edit itself when there is just
// one, otherwise a named batch that keeps the order from changes().
std::optional<Edit> confirmation(const PropsDraft& draft) {
  std::vector<Edit> edits = changes(draft);
  if (edits.empty()) return std::nullopt;
  if (edits.size() == 1) return std::move(edits.front());
  return folium_engine::batch_of("Change comment properties", std::move(edits));
}

std::string ending_label(LineEnding ending) {
  switch (ending.value) {
    case LineEnding::Square:
      return std::string(t("Square"));
    case LineEnding::Circle:
      return std::string(t("Circle"));
    case LineEnding::Diamond:
      return std::string(t("Diamond"));
    case LineEnding::OpenArrow:
      return std::string(t("Open arrow"));
    case LineEnding::ClosedArrow:
      return std::string(t("Closed arrow"));
    case LineEnding::Butt:
      return std::string(t("Butt"));
    case LineEnding::ROpenArrow:
      return std::string(t("Reverse open arrow"));
    case LineEnding::RClosedArrow:
      return std::string(t("Reverse closed arrow"));
    case LineEnding::Slash:
      return std::string(t("Slash"));
    // Also catches a value outside the named endings, so a label is always returned.
    default:
      return std::string(t("None"));
  }
}

// Collects the status replies to one comment, in the order of the annotation list rather than by
// date. Only direct replies count: a status set on a reply to the comment is left out.
std::vector<HistoryEntry> review_history(
    const std::vector<folium_render::inspect::Annotation>& annotations, std::size_t page,
    std::size_t index) {
  const auto own = std::find_if(annotations.begin(), annotations.end(), [&](const auto& a) {
    return a.page == page && a.index == index && !a.in_reply_to;
  });
  // Replies are matched by the comment's name. Without this test an absent name would equal the
  // absent in_reply_to of unrelated annotations, and their states would be listed here.
  if (own == annotations.end() || !own->name) return {};
  std::vector<HistoryEntry> out;
  for (const auto& a : annotations) {
    if (!a.state || a.in_reply_to != own->name) continue;
    // A missing author or date becomes an empty string, so the entry is kept.
    out.push_back({*a.state, a.author.value_or(""),
                   a.modified ? folium_render::inspect::pretty_date(*a.modified) : std::string()});
  }
  return out;
}

// The state is stored untranslated and serves here as the translation key; author and date are
// shown as they are.
std::string history_line(const HistoryEntry& entry) {
  return std::string(t(entry.state)) + " \u2014 " + entry.author + "  " + entry.date;
}

// Copies into the tool's existing style, or into one added for it. What the comment doesn't have,
// such as a border width, leaves the style's value alone.
void copy_look(comments::CommentPrefs& prefs, canvas::CommentTool tool,
               const folium_annot::Props& props) {
  comments::ToolStyle* style = prefs.style(comments::command(tool));
  if (style == nullptr) {
    prefs.styles.push_back(comments::style_for(prefs, tool));
    // Taken after the push_back, since growing the vector may move its elements.
    style = &prefs.styles.back();
  }
  if (props.color) style->color = *props.color;
  if (props.border_width) style->width = *props.border_width;
  style->opacity = props.opacity;
  // Both the comment and the tool must support a fill. When they do, an absent fill is copied too
  // and clears the tool's fill.
  if (props.fillable && comments::fill_tool(tool)) style->fill = props.fill;
}

// ---- The dialog ----

namespace {

using dialogs::Column;

// The drop-down's positions index this array, and the current icon's numeric value is used as its
// position, so the order here has to agree with the values of NoteIcon.
constexpr std::array<NoteIcon::Value, 7> kIcons{NoteIcon::Comment,      NoteIcon::Note,
                                                NoteIcon::Help,         NoteIcon::Insert,
                                                NoteIcon::Key,          NoteIcon::NewParagraph,
                                                NoteIcon::Paragraph};
constexpr float kLabelColumn = 110;
constexpr float kControlRow = 30;
constexpr float kRowGap = 10;

// Layout state for rows of a label and a control. It holds its own copy of y, which the caller
// advances after each row and hands back at the end; label() leaves y alone. The Ui is held by
// reference and must outlive the grid.
struct Grid {
  Ui& ui;
  float y;
  float value_x;
  theme::Tokens tokens;
  // A muted label level with a control row of height `row` from the current y.
  void label(std::string_view text, float row = kControlRow) {
    // The label's text is part of its id, so labels within one grid need different texts.
    Ui r = ui.child(widgets::Salt("label", text).c_str(), ui.rect());
    auto& ctx = ui.ctx();
    // One line's height centres the text in the row: a 16 high line in a row of 30 starts 7 below
    // y. The max keeps a line taller than its row from starting above it.
    const float line = theme::text_size(ctx, dialogs::body_font(ctx), "Ag").y;
    (void)widgets::wrapped_text(r, {ui.rect().x0, y + std::max(0.0f, (row - line) / 2)}, text,
                                dialogs::body_font(ctx), tokens.text_muted, false);
  }
};

// A drop-down of `labels` in the value column, closed on the current one.
template <class Choose>
void drop_down(Ui& ui, Vec2 at, float width, std::string_view label,
               const std::vector<std::string>& labels, std::size_t current, Choose&& choose) {
  std::vector<widgets::ComboItem> items;
  // If current lies past the end, no item is marked and the closed control shows an empty text.
  for (std::size_t i = 0; i < labels.size(); ++i) items.push_back({labels[i], i == current});
  (void)widgets::combo(ui, at, width, label, current < labels.size() ? labels[current] : "", items,
                       [&](std::size_t i) {
                         // A choice made while the control is disabled is dropped here, so
                         // callers' callbacks need no check of their own.
                         if (ui.enabled()) choose(i);
                         return true;
                       });
}

// Draws the look controls straight onto d.edited and moves y below them. Rows appear only for what
// the comment has: no icon, fill, border width or line endings means no such row. When restyling
// isn't possible, the note comes first and the controls still follow, disabled.
void appearance(Ui& ui, float& y, PropsDraft& d, const theme::Tokens& tokens) {
  auto& ctx = ui.ctx();
  folium_annot::Props& p = d.edited;
  if (!p.can_restyle) {
    Ui note = ui.child("note", ui.rect());
    const auto r = widgets::wrapped_text(note, {ui.rect().x0, y},
                                         t("This comment's appearance can't be changed yet."),
                                         dialogs::body_font(ctx), tokens.text_muted, false);
    y = r.rect.y1 + 8;
  }
  Ui grid_ui = ui.child("comment-appearance", ui.rect());
  Grid g{grid_ui, y, ui.rect().x0 + kLabelColumn + 12, tokens};
  // The icon is author information rather than the look: it stays open to change.
  if (p.icon) {
    const std::string label(t("Icon"));
    g.label(label);
    std::vector<std::string> names;
    for (const auto icon : kIcons) names.emplace_back(NoteIcon(icon).name());
    // This cell hangs from the grid and not from the look child below, which is what keeps it out
    // of the disabling.
    Ui cell = g.ui.child("icon", g.ui.rect());
    drop_down(cell, {g.value_x, g.y}, 188, label, names, static_cast<std::size_t>(p.icon->value),
              [&](std::size_t i) { p.icon = NoteIcon(kIcons[i]); });
    g.y += kControlRow + kRowGap;
  }
  Ui look = g.ui.child("look", g.ui.rect());
  look.set_enabled(p.can_restyle);
  // Read once and tested before each pick or slider value is stored, so a disabled control can't
  // alter the draft.
  const bool enabled = look.enabled();
  {
    g.label(t("Colour"), comments::kSwatchCell);
    Ui cell = look.child("colour", look.rect());
    const auto pick = comments::swatch_grid(cell, {g.value_x, g.y}, p.color);
    if (pick.chosen && enabled) p.color = *pick.chosen;
    g.y += pick.size.y + kRowGap;
  }
  if (p.fillable) {
    g.label(t("Fill colour"), comments::kSwatchCell);
    Ui cell = look.child("fill", look.rect());
    const auto pick = comments::fill_picker(cell, {g.value_x, g.y}, p.fill);
    if (enabled) {
      // A choice that is neither NoFill nor a colour means nothing was picked in this frame, and
      // the fill stays as it was.
      if (std::holds_alternative<comments::NoFill>(pick.choice))
        p.fill.reset();
      else if (const auto* c = std::get_if<comments::Rgb>(&pick.choice))
        p.fill = *c;
    }
    g.y += pick.size.y + kRowGap;
  }
  const float slider_w = 260;
  {
    const std::string label(t("Opacity"));
    g.label(label, 24);
    Ui cell = look.child("opacity", look.rect());
    // The slider works on a local copy that is written back only when it reports a change. An
    // opacity of 0.333 therefore keeps its exact value until the user moves the slider.
    double percent = p.opacity * 100;
    if (comments::slider(cell, Rect{g.value_x, g.y, g.value_x + slider_w, g.y + 24}, label, percent,
                         0, 100, 1, 0, "%") &&
        enabled)
      p.opacity = percent / 100;
    g.y += 24 + kRowGap;
  }
  if (p.border_width) {
    const std::string label(t("Thickness"));
    g.label(label, 24);
    Ui cell = look.child("thickness", look.rect());
    double width = *p.border_width;
    if (comments::slider(cell, Rect{g.value_x, g.y, g.value_x + slider_w, g.y + 24}, label, width,
                         kMinWidth, kMaxWidth, 0.5, 1, " pt") &&
        enabled)
      p.border_width = width;
    g.y += 24 + kRowGap;
  }
  if (!p.line_endings.empty()) {
    const std::string label(t("Line ending"));
    g.label(label);
    std::vector<std::string> names;
    // Built in order of the enum's values, 0 to 9, so a position in the list and a LineEnding
    // value are interchangeable in both directions below.
    for (int e = 0; e <= 9; ++e) names.push_back(ending_label(static_cast<LineEnding::Value>(e)));
    float x = g.value_x;
    for (std::size_t i = 0; i < p.line_endings.size(); ++i) {
      // The ending's index is part of the id, which keeps apart the drop-downs that share one
      // label and one row.
      Ui cell = look.child(widgets::Salt("line-ending", std::to_string(i)).c_str(), look.rect());
      drop_down(cell, {x, g.y}, 188, label, names, static_cast<std::size_t>(p.line_endings[i].value),
                [&](std::size_t k) { p.line_endings[i] = static_cast<LineEnding::Value>(k); });
      x += 188 + 8;
    }
    g.y += kControlRow + kRowGap;
  }
  // The grid advanced its own copy, so the caller's y has to be set here or whatever follows would
  // be drawn over the rows.
  y = g.y;
}

// Edits author and subject and shows the modification date, which can't be changed here.
void general(Ui& ui, float& y, PropsDraft& d, const theme::Tokens& tokens) {
  auto& ctx = ui.ctx();
  Ui grid_ui = ui.child("comment-general", ui.rect());
  Grid g{grid_ui, y, ui.rect().x0 + kLabelColumn + 12, tokens};
  // Each pair joins an untranslated key with a pointer into the draft, so typing changes d.edited
  // directly. The key also forms the field's id, which therefore stays the same in every language.
  const std::array<std::pair<const char*, std::string*>, 2> fields{
      {{i18n::en("Author"), &d.edited.author}, {i18n::en("Subject"), &d.edited.subject}}};
  for (auto& [key, text] : fields) {
    const std::string label(t(key));
    g.label(label);
    Ui cell = g.ui.child(widgets::Salt("field", key).c_str(), g.ui.rect());
    (void)widgets::text_field(cell, Rect{g.value_x, g.y, g.value_x + 280, g.y + kControlRow}, label,
                              *text, 4096);
    g.y += kControlRow + kRowGap;
  }
  const float line = theme::text_size(ctx, dialogs::body_font(ctx), "Ag").y;
  g.label(t("Modified"), line);
  Ui value = g.ui.child("modified", g.ui.rect());
  // A comment without a modification date shows a dash in place of an empty value.
  const std::string date = d.edited.modified
                               ? folium_render::inspect::pretty_date(*d.edited.modified)
                               : std::string("\u2014");
  const auto r = widgets::wrapped_text(value, {g.value_x, g.y}, date, dialogs::body_font(ctx),
                                       tokens.text, false);
  y = r.rect.y1 + kRowGap;
}

// Draws one line for each entry, in the given order, or a single muted note when there are none,
// and leaves y below what was drawn.
void history(Ui& ui, float& y, const std::vector<HistoryEntry>& entries,
             const theme::Tokens& tokens) {
  auto& ctx = ui.ctx();
  if (entries.empty()) {
    Ui none = ui.child("no-history", ui.rect());
    const auto r = widgets::wrapped_text(none, {ui.rect().x0, y}, t("No status has been set."),
                                         dialogs::body_font(ctx), tokens.text_muted, false);
    y = r.rect.y1;
    return;
  }
  for (std::size_t i = 0; i < entries.size(); ++i) {
    Ui row = ui.child(static_cast<std::uint64_t>(i + 1), ui.rect());
    const auto r = widgets::wrapped_text(row, {ui.rect().x0, y}, history_line(entries[i]),
                                         dialogs::body_font(ctx), tokens.text, false);
    y = r.rect.y1 + 4;
  }
}

}  // namespace

}  // namespace folium_ui::comment_props

namespace folium_ui {

namespace {

// The object the page's annotation list names at `index`; none for an inline dictionary
// or a place that holds nothing.
std::optional<folium_cos::object::ObjRef> comment_object(const folium_cos::document::Document& store,
                                                 std::size_t page, std::size_t index) {
  // open() and apply() both come through here, so the reference kept in the draft can be compared
  // with the one found later at the same place.
  const auto pages = folium_annot::page_refs(store);
  if (!pages || page >= pages->size()) return std::nullopt;
  const auto list = folium_annot::annots(store, (*pages)[page]);
  if (index >= list.size()) return std::nullopt;
  return list[index].as_ref();
}

}  // namespace

// Draws the whole dialog from draft_ each frame: title, tabs, the chosen tab's content, the lock
// box and the buttons. Edits go into the draft and reach the document through apply() alone.
float CommentProps::body(loom_ui::gui::Ui& ui, dialogs::DialogOutcome& outcome) {
  using namespace comment_props;
  using i18n::fmt;
  using i18n::t;
  auto& ctx = ui.ctx();
  const theme::Tokens tokens = theme::Tokens::get(ctx);
  Column col{ui, ui.rect().y0};
  // Without a draft there is nothing to show, so the dialog asks to be closed.
  if (!draft_) {
    outcome.close = true;
    return 0;
  }
  // A reference into draft_, which apply() empties; it must not be used after that.
  PropsDraft& d = *draft_;
  std::vector<HistoryEntry> entries;
  // Gathered anew from the active document in each frame, so a status added while the dialog is
  // open shows up. With no document the list stays empty.
  if (const auto active = documents_.active()) {
    if (const auto* doc = documents_.document(*active))
      entries = review_history(doc->info.annotations, d.page, d.index);
  }
  const std::string kind(t(comments_panel::subtype_label(d.edited.subtype)));
  col.text(fmt(t("{kind} Properties"), {{"kind", kind}}), theme::semibold(18), tokens.text);
  col.space(6);
  // The position in this array is the value stored in d.tab, and the switch below relies on it: 1
  // is General, 2 is Review History, and the rest falls to Appearance.
  constexpr std::array<const char*, 3> kTabs{i18n::en("Appearance"), i18n::en("General"),
                                             i18n::en("Review History")};
  float x = col.x();
  float tab_h = 0;
  for (std::size_t i = 0; i < kTabs.size(); ++i) {
    Ui cell = ui.child(widgets::Salt("tab", kTabs[i]).c_str(), ui.rect());
    const auto r = widgets::mode_tab(cell, {x, col.y}, t(kTabs[i]), d.tab == i, Role::Tab);
    if (r.clicked) d.tab = static_cast<std::uint8_t>(i);
    x = r.rect.x1 + 4;
    // The tallest tab sets where the dividing line goes, so tabs of unequal height can't overlap
    // it.
    tab_h = std::max(tab_h, r.rect.height());
  }
  col.y += tab_h;
  ui.painter().line({col.x(), col.y}, {col.x() + col.width(), col.y}, tokens.border, 1);
  col.space(6);
  switch (d.tab) {
    case 1:
      general(ui, col.y, d, tokens);
      break;
    case 2:
      history(ui, col.y, entries, tokens);
      break;
    default:
      appearance(ui, col.y, d, tokens);
      break;
  }
  col.space(12);
  {
    // Drawn after the switch, so the lock box is there on all three tabs. It is bound to the
    // draft, and ticking it doesn't disable the other controls.
    Ui cell = ui.child("locked", ui.rect());
    const auto r = widgets::toggle(cell, {col.x(), col.y}, true,
                                   widgets::CheckBox{&d.edited.locked, std::string(t("Locked"))},
                                   std::uint8_t{3});
    col.y = r.rect.y1 + 12;
  }
  return col.confirm_or_cancel(outcome, dialogs::Stage::WhileOpen,
                               [this](dialogs::StepContext&) { apply(); }, {t("OK"), true});
}

// Takes a snapshot of the comment and then shows the dialog. Without an active document, an editor
// or properties at that place it returns without opening anything.
void CommentProps::open(std::size_t page, std::size_t index) {
  const auto active = documents_.active();
  if (!active) return;
  const folium_engine::Document* doc = documents_.document(*active);
  if (doc == nullptr || !doc->editor) return;
  const auto props = doc->comment_props(page, index);
  if (!props) return;
  draft_ = comment_props::draft_of(*props, page, index,
                                   comment_object(doc->editor->store, page, index));
  // draft_of() isn't told the document, so its id is added here; apply() needs it to notice that
  // another document has become active.
  draft_->doc = doc->id;
  // Comes after the draft is filled, because body() closes the dialog when it finds none.
  dialogs_.open("CommentProps");
}

void CommentProps::apply() {
  if (!draft_) return;
  // The draft is used up before the checks, so it is gone even when one of them fails, and a
  // second call does nothing.
  const comment_props::PropsDraft draft = std::move(*draft_);
  draft_.reset();
  const auto active = documents_.active();
  // Page and index mean something only in the document they were read from, so a switch to another
  // document discards the changes.
  if (!active || *active != draft.doc) return;
  const folium_engine::Document* doc = documents_.document(draft.doc);
  if (doc == nullptr || !doc->editor) return;
  // An undo, a reload or a deletion may have put another comment at that place: the
  // changes are for the one the dialog showed, or for none.
  const auto now = doc->comment_props(draft.page, draft.index);
  // The subtype is a first cheap test; the object reference below then tells apart two comments of
  // the same kind.
  if (!now || now->subtype != draft.initial.subtype) return;
  if (comment_object(doc->editor->store, draft.page, draft.index) != draft.object) return;
  // An inline comment has no reference, and two absent references compare equal. Here all the
  // properties must still match the snapshot, so any change made meanwhile discards the draft.
  if (!draft.object && *now != draft.initial) return;
  if (auto edit = comment_props::confirmation(draft)) (void)documents_.apply(std::move(*edit));
}

// Makes one comment's look the default for the tool that draws its kind. The annotation list
// serves to find the tool, and the editor's properties supply the look. A reply, or a comment that
// no tool matches, changes nothing and gives no notice.
void CommentProps::make_default(std::size_t page, std::size_t index) {
  const auto active = documents_.active();
  if (!active) return;
  const folium_engine::Document* doc = documents_.document(*active);
  if (doc == nullptr) return;
  const auto& list = doc->info.annotations;
  const auto own = std::find_if(list.begin(), list.end(), [&](const auto& a) {
    return a.page == page && a.index == index && !a.in_reply_to;
  });
  if (own == list.end()) return;
  const auto tool = comments::tool_for(*own);
  if (!tool || !doc->editor) return;
  const auto props = doc->comment_props(page, index);
  if (!props) return;
  comment_props::copy_look(prefs_, *tool, *props);
  notices_.notify("New {tool} comments will look like this one",
                  {{"tool", i18n::in_sentence(i18n::t(comments::label(*tool)))}});
}

}  // namespace folium_ui
