// The Action Wizard dialog: the list of actions with the chosen one's steps, and the
// editor of the user's own actions. The dialog changes the saved actions itself; they
// reach the settings file with the application's next settings save.

#include <algorithm>

#include "look/ascii_text.hpp"
#include "folium/ui/shared/dialog_parts.hpp"
#include "folium/ui/actions/actions_ui.hpp"
#include "folium/ui/dialog_outcome.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/actions/action_wizard.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/fields.hpp"
#include "folium/ui/look/widgets.hpp"
#include "folium/ui/look/widgets_wrapped.hpp"

namespace folium_ui {

// Draws the dialog anew each frame from the wizard's shared state: the editor while an edit is
// pending, otherwise the list. The choice is held as an action's name, not an index, and is looked
// up again each frame. Edit and New fill a draft that only Save moves into the saved actions, so
// Cancel just drops it. Delete changes the saved actions at once, and Start closes the dialog and
// hands over to start_selected().
std::vector<folium_engine::actions::Action> ActionWizard::all() const {
  auto list = folium_engine::actions::builtin();
  // The built-in actions come first, so a lookup by name over this list meets them before any
  // saved one.
  list.insert(list.end(), actions_.begin(), actions_.end());
  return list;
}

namespace actions_ui {

namespace {

using folium_engine::actions::Kind;
using namespace loom_ui::gui;

constexpr float kListWidth = 220;
constexpr float kPaneGap = 12;
constexpr float kRow = 30;
constexpr std::size_t kNameChars = 200;
constexpr std::size_t kDescriptionChars = 1000;
constexpr std::size_t kStepTextChars = 100000;

// The built-in actions' names and descriptions as the catalogue holds them.
[[maybe_unused]] constexpr const char* kBuiltInTexts[] = {
    i18n::en("Prepare for Distribution"),
    i18n::en("Remove hidden information and flatten comments and form fields, so recipients "
             "see only the pages."),
    i18n::en("Optimize Scanned Documents"),
    i18n::en("Make scans searchable, then make them smaller."),
    i18n::en("Add Page Numbers"),
    i18n::en("Number every page in the footer."),
    i18n::en("Mark as Confidential"),
    i18n::en("A diagonal CONFIDENTIAL watermark on every page."),
    i18n::en("Sanitize Documents"),
    i18n::en("Remove hidden information, metadata, scripts and embedded content, and rewrite "
             "the files."),
};

// A left-aligned row of pill buttons from `x`; gives the index clicked.
std::optional<std::size_t> left_buttons(Ui& ui, float x, float y,
                                        const std::vector<std::string_view>& labels) {
  Context& ctx = ui.ctx();
  const theme::FontId font = theme::medium(12.5f);
  std::optional<std::size_t> clicked;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    const std::string_view shown_label = i18n::t(labels[i]);
    const float w = widgets::pill_size(theme::text_size(ctx, font, shown_label).x).x;
    // The cell's identity comes from the untranslated label, so it depends neither on the
    // interface language nor on which other buttons are in the row.
    Ui cell =
        ui.child(widgets::Salt("wizard-button", labels[i]).c_str(), Rect{x, y, x + w, y + kRow});
    if (widgets::pill_button(cell, {x, y + 1}, shown_label, false).clicked) clicked = i;
    x += w + 8;
  }
  return clicked;
}

// The result points into `list`, so it is valid only while the caller keeps that vector alive and
// unchanged. No name, or an unknown one, gives null.
const Action* find(const std::vector<Action>& list, const std::optional<std::string>& name) {
  if (!name) return nullptr;
  for (const auto& a : list)
    if (a.name == *name) return &a;
  return nullptr;
}

// The first saved action with that name.
std::optional<std::size_t> saved_position(const ActionWizard& w,
                                          const std::optional<std::string>& name) {
  // The index counts within the saved actions alone, not within the list from all(), and it goes
  // stale once an action is added or erased.
  if (!name) return std::nullopt;
  for (std::size_t i = 0; i < w.actions().size(); ++i)
    if (w.actions()[i].name == *name) return i;
  return std::nullopt;
}

// Compares with the stored name, not with the translated one that the list shows.
bool is_builtin_name(std::string_view name) {
  const auto list = folium_engine::actions::builtin();
  return std::any_of(list.begin(), list.end(), [&](const Action& a) { return a.name == name; });
}

// The list pane: one selectable per action; a click chooses it by name.
float action_list(Ui& ui, ActionWizard& w, const std::vector<Action>& list, float top,
                  const theme::Tokens& tokens) {
  constexpr float kMargin = 6;
  constexpr float kMinHeight = 260;
  const float x0 = ui.rect().x0;
  // The 2 added to each row is the gap between rows and must match the step of y in the loop
  // below, or the frame would not fit its rows.
  const float content = static_cast<float>(list.size()) * (kRow + 2);
  // A short list still gets a full pane: 3 actions need 96 and get 260, while 10 need 320 and get
  // it.
  const float inner = std::max(kMinHeight, content);
  const Rect frame{x0, top, x0 + kListWidth, top + inner + 2 * kMargin};
  ui.painter().rect_filled(frame, tokens.sunken, 6);
  // The width 208 is kListWidth less a margin of 6 on either side; change it together with those
  // two.
  Ui pane = ui.child("action-list", Rect{frame.x0 + kMargin, frame.y0 + kMargin,
                                         frame.x0 + kMargin + 208, frame.y1 - kMargin});
  float y = pane.rect().y0;
  for (std::size_t i = 0; i < list.size(); ++i) {
    Ui item = pane.child(static_cast<std::uint64_t>(i + 1), pane.rect());
    // Compares and stores the raw name although the row shows a translated one, so the choice
    // survives a change of language.
    const bool chosen = w.wizard().selected == list[i].name;
    if (widgets::selectable(item, {pane.rect().x0, y}, shown(list[i], list[i].name), chosen)
            .clicked)
      w.wizard().selected = list[i].name;
    y += kRow + 2;
  }
  return frame.y1;
}

// The chosen action's details right of the list.
float details(Ui& ui, const Action& action, float top, const theme::Tokens& tokens) {
  Context& ctx = ui.ctx();
  Ui pane = ui.child("action-details",
                     Rect{ui.rect().x0 + kListWidth + kPaneGap, top, ui.rect().x1, ui.rect().y1});
  dialogs::Column col{pane, top};
  col.text(shown(action, action.name), theme::semibold(15), tokens.text);
  if (!action.description.empty())
    col.text(shown(action, action.description), dialogs::body_font(ctx), tokens.text_muted);
  col.space(6);
  col.text(i18n::t("Steps"), theme::semibold(13), tokens.text);
  for (std::size_t i = 0; i < action.steps.size(); ++i) {
    Ui line = pane.child(static_cast<std::uint64_t>(i + 1), pane.rect());
    // Each step is drawn through a column of its own, on a child with its own id. Its end is
    // copied back to `col`, so a step that takes more height pushes the following ones down.
    dialogs::Column row{line, col.y};
    row.text(step_line(i + 1, action.steps[i]), dialogs::body_font(ctx), tokens.text);
    col.y = row.y + 2;
  }
  return col.y;
}

float list_body(Ui& ui, ActionWizard& w, dialogs::DialogOutcome& outcome) {
  Context& ctx = ui.ctx();
  const theme::Tokens tokens = theme::Tokens::get(ctx);
  dialogs::Column col{ui, ui.rect().y0};
  col.title(i18n::t("Action Wizard"));
  const std::vector<Action> list = w.all();
  // Repairs a choice that names nothing, as on first opening or after Delete, by taking the first
  // action. It must run before the panes are drawn, as both read the choice.
  if (!find(list, w.wizard().selected))
    w.wizard().selected = list.empty() ? std::nullopt : std::optional(list.front().name);

  const float list_bottom = action_list(ui, w, list, col.y, tokens);
  float details_bottom = col.y;
  if (const Action* chosen = find(list, w.wizard().selected))
    details_bottom = details(ui, *chosen, col.y, tokens);
  // Both panes start at the same height, so the buttons go below whichever reaches further down.
  col.y = std::max(list_bottom, details_bottom);
  col.space(10);

  // New, Edit and Delete on the left; Start and Close at the right end.
  const auto saved = saved_position(w, w.wizard().selected);
  // These are source texts, marked for the catalogue and translated in left_buttons. Their order
  // fixes the indices tested below: 0 is New, 1 is Edit and 2 is Delete.
  std::vector<std::string_view> left{i18n::en("New Action…")};
  if (saved) {
    left.push_back(i18n::en("Edit…"));
    left.push_back(i18n::en("Delete"));
  }
  // left_buttons gets the height by value and does not move the column, so the buttons on the
  // right start from the same col.y.
  const auto pressed = left_buttons(ui, col.x(), col.y, left);
  const std::string start(i18n::tr_ctx("action wizard", "Start"));
  const std::string close(i18n::t("Close"));
  const auto right = col.buttons({{start, true}, {close, false}});
  if (pressed == 0u) {
    w.wizard().editing = Editing{std::nullopt, Action{}};
  } else if (pressed == 1u && saved) {
    // Keeps the old name beside a copy of the action, so that Save can find the entry to replace
    // even after the name was edited.
    w.wizard().editing = Editing{w.actions()[*saved].name, w.actions()[*saved]};
  } else if (pressed == 2u && saved) {
    w.actions().erase(w.actions().begin() + static_cast<std::ptrdiff_t>(*saved));
    // The erased action's name must not stay chosen; the next frame picks the first action in the
    // list.
    w.wizard().selected.reset();
  }
  if (right == 0u) {
    // start_selected() reads the choice from the wizard's state and asks for the files itself, so
    // the dialog need not stay open.
    outcome.close = true;
    w.start_selected();
  } else if (right == 1u) {
    outcome.close = true;
  }
  return col.y - ui.rect().y0;
}

}  // namespace

// The switch has no default: a kind without a case here falls through to the step's own title,
// which is not passed through translation here.
std::string_view step_label(const Step& step) {
  switch (step.kind) {
    case Kind::RecognizeText:
      return i18n::t("Recognize text");
    case Kind::ReduceFileSize:
      return i18n::t("Reduce file size");
    case Kind::RemoveHiddenInformation:
      return i18n::t("Remove hidden information");
    case Kind::Sanitize:
      return i18n::t("Sanitize document");
    case Kind::FlattenComments:
      return i18n::t("Flatten comments");
    case Kind::FlattenFields:
      return i18n::t("Flatten form fields");
    case Kind::AddWatermark:
      return i18n::t("Add watermark");
    case Kind::AddFooter:
      return i18n::t("Add footer");
    case Kind::AddHeader:
      return i18n::t("Add header");
    case Kind::SetTitle:
      return i18n::t("Set document title");
    case Kind::DetectFormFields:
      return i18n::t("Detect form fields");
    case Kind::RunJavascript:
      return i18n::t("Run a JavaScript");
  }
  return step.title();
}

// Step 2 with the label "Add header" and the text "Draft" reads "2. Add header: Draft"; without a
// text it ends after the label.
std::string step_line(std::size_t number, const Step& step) {
  std::string line = std::to_string(number) + ". " + std::string(step_label(step));
  if (step.has_text() && !step.text.empty()) line += ": " + step.text;
  return line;
}

// For a user's action the result is a view of `text` itself, so the caller must keep that string
// alive; a temporary would leave it dangling. Only built-in texts go through the catalogue, so a
// user's wording is never translated.
std::string_view shown(const Action& action, const std::string& text) {
  return action.built_in ? i18n::t(text) : std::string_view(text);
}

namespace {

float edit_body(Ui& ui, ActionWizard& w) {
  Context& ctx = ui.ctx();
  const theme::Tokens tokens = theme::Tokens::get(ctx);
  // Requires a pending edit, which body() checks. Both references point into the wizard's
  // optional, so after editing.reset() neither may be used again.
  Editing& editing = *w.wizard().editing;
  Action& draft = editing.draft;
  const theme::FontId font = dialogs::body_font(ctx);
  dialogs::Column col{ui, ui.rect().y0};
  col.text(i18n::t(editing.previous ? "Edit Action" : "New Action"), theme::semibold(18),
           tokens.text);
  col.space(8);

  // The grid of the name and the description.
  {
    Ui grid = ui.child("action-edit", ui.rect());
    const std::string name_label(i18n::t("Action name:"));
    const std::string description_label(i18n::t("Description:"));
    // The wider of the two labels sets the column, so both fields start at the same x in any
    // language.
    const float label_w = std::max(theme::text_size(ctx, font, name_label).x,
                                   theme::text_size(ctx, font, description_label).x);
    const float fx = col.x() + label_w + 12;
    // The field edits the draft's string in place, and the row moves the shared column down by its
    // own height.
    const auto row = [&](const std::string& label, std::string& text, std::size_t max) {
      widgets::row_text(grid, col.x(), col.y + kRow / 2, label, font, tokens.text, label_w);
      (void)widgets::text_field(grid, Rect{fx, col.y + 1, fx + 320, col.y + kRow - 1}, label, text,
                                max);
      col.y += kRow;
    };
    row(name_label, draft.name, kNameChars);
    col.space(8);
    row(description_label, draft.description, kDescriptionChars);
  }
  col.space(6);
  col.text(i18n::t("Steps"), theme::semibold(13), tokens.text);
  col.space(4);

  // The steps, each with its text and Remove; a removal waits until the panel is drawn.
  {
    constexpr float kMargin = 8;
    // The background must be painted before the steps that lie on it, but its height is known only
    // after they are laid out. So the height measured in one frame is remembered and used in the
    // next; while it is zero, no background is drawn.
    auto& box_h = ctx.memory<float>(loom_ui::gui::derive_id(ui.id(), "action-steps-box"));
    const Rect frame{col.x(), col.y, ui.rect().x1, col.y + box_h};
    if (box_h > 0) ui.painter().rect_filled(frame, tokens.sunken, 6);
    // The panel reaches to the bottom of the dialog's area rather than of the box, so a remembered
    // height that is too small does not limit newly added steps.
    Ui panel = ui.child("action-steps", Rect{frame.x0 + kMargin, frame.y0 + kMargin,
                                             frame.x1 - kMargin, ui.rect().y1});
    float y = panel.rect().y0;
    std::optional<std::size_t> remove;
    if (draft.steps.empty()) {
      const auto r = widgets::wrapped_text(panel, {panel.rect().x0, y},
                                           i18n::t("Add the steps this action runs, in order."),
                                           font, tokens.text_muted, false);
      y = r.rect.y1;
    }
    const std::string remove_label(i18n::t("Remove"));
    const float remove_w =
        widgets::pill_size(theme::text_size(ctx, theme::medium(12.5f), remove_label).x).x;
    for (std::size_t i = 0; i < draft.steps.size(); ++i) {
      Step& step = draft.steps[i];
      Ui row = panel.child(static_cast<std::uint64_t>(i + 1), panel.rect());
      const std::string label = std::to_string(i + 1) + ". " + std::string(step_label(step));
      const float text_w = theme::text_size(ctx, font, label).x;
      const float right = panel.rect().x1 - remove_w;
      widgets::row_text(row, panel.rect().x0, y + kRow / 2, label, font, tokens.text,
                        right - panel.rect().x0 - 8);
      (void)row.interact("step", Rect{panel.rect().x0, y, panel.rect().x0 + text_w, y + kRow},
                         loom_ui::gui::Role::Label, label,
                         loom_ui::gui::Sense{false, false, false});
      if (step.has_text()) {
        // The field follows the label but never comes nearer than 8 to Remove. With the panel at 0
        // and `right` at 500, a label 100 wide puts it at 110, while one 300 wide gives 310 and is
        // held at 272.
        const float fx = std::min(panel.rect().x0 + text_w + 10, right - 8 - 220);
        (void)widgets::text_field(row, Rect{fx, y + 1, fx + 220, y + kRow - 1}, label, step.text,
                                  kStepTextChars);
      }
      Ui cell = row.child("remove", Rect{right, y, right + remove_w, y + kRow});
      if (widgets::pill_button(cell, {right, y + 1}, remove_label, false).clicked) remove = i;
      y += kRow + 4;
    }
    // Two steps make 8 + 2 * 34 + 8 = 84. Another frame is requested only when this differs from
    // the remembered height, so the repainting ends once the box fits.
    const float used = y + kMargin - frame.y0;
    if (used != box_h) {
      box_h = used;
      ctx.request_repaint();
    }
    col.y = frame.y0 + used;
    // The height above still counts the removed row; the next frame measures the box again without
    // it.
    if (remove) draft.steps.erase(draft.steps.begin() + static_cast<std::ptrdiff_t>(*remove));
  }
  col.space(8);

  // The kind to add and Add Step.
  {
    const auto all = Step::all();
    // Bounds the remembered index to the kinds there are. This relies on Step::all() not being
    // empty, since size() - 1 would wrap around at zero.
    const std::size_t chosen = std::min(w.wizard().add_choice, all.size() - 1);
    std::vector<widgets::ComboItem> items;
    for (std::size_t i = 0; i < all.size(); ++i)
      items.push_back({std::string(step_label(all[i])), i == chosen});
    Ui row = ui.child("action-add", ui.rect());
    (void)widgets::combo(row, {col.x(), col.y + 1}, 240, i18n::t("Steps"), step_label(all[chosen]),
                         items, [&w](std::size_t i) {
                           // `chosen` was already read for this frame, so a new pick shows in the
                           // box and applies to Add Step from the next frame on.
                           w.wizard().add_choice = i;
                           return true;
                         });
    const float bx = col.x() + 240 + 8;
    const std::string add_label(i18n::t("Add Step"));
    // From here to the end of the block `w` is the button's width and hides the wizard.
    const float w = widgets::pill_size(theme::text_size(ctx, theme::medium(12.5f), add_label).x).x;
    Ui cell = row.child("add-step", Rect{bx, col.y, bx + w, col.y + kRow});
    if (widgets::pill_button(cell, {bx, col.y + 1}, add_label, false).clicked)
      draft.steps.push_back(all[chosen]);
    col.y += kRow;
  }
  col.space(10);

  // Save only with a free, non-empty name and at least one step.
  const std::string name(ascii::trim(draft.name));
  // Compares the trimmed name, which is also the one stored, so spaces around a name do not make
  // it a different one.
  const bool saved_elsewhere = std::any_of(w.actions().begin(), w.actions().end(),
                                           [&](const Action& a) { return a.name == name; });
  // An edited action may keep its own name: "Stamp" saved again as "Stamp" passes, but renaming it
  // to another saved action's "Archive" conflicts. A new action has no previous name, so any match
  // counts.
  const bool conflict = is_builtin_name(name) ||
                        (saved_elsewhere && (!editing.previous || name != *editing.previous));
  if (conflict) {
    col.text(i18n::t("An action with this name already exists."), font, tokens.text_muted);
    col.space(6);
  }
  const bool can_save = !conflict && !name.empty() && !draft.steps.empty();
  const std::string save(i18n::t("Save"));
  const std::string cancel(i18n::t("Cancel"));
  const auto clicked = col.buttons({{save, true, 8, can_save}, {cancel, false}});
  if (clicked == 1u) {
    w.wizard().editing.reset();
  } else if (clicked == 0u && can_save) {
    // The draft is moved out first because the reset below destroys it, together with the previous
    // name.
    Action action = std::move(draft);
    action.name = name;
    // Keeps shown() from looking the user's own texts up in the catalogue.
    action.built_in = false;
    // Searches by the old name, which must happen before the reset and before the entry is
    // overwritten with the new name.
    const auto at = saved_position(w, editing.previous);
    w.wizard().editing.reset();
    w.wizard().selected = name;
    // An edited action is replaced in place and keeps its position in the list; a new one, or one
    // whose old entry is no longer found, goes to the end.
    if (at)
      w.actions()[*at] = std::move(action);
    else
      w.actions().push_back(std::move(action));
  }
  return col.y - ui.rect().y0;
}

}  // namespace
}  // namespace actions_ui

// The editor gets no outcome and so cannot close the dialog: Save and Cancel only end the edit,
// and the list is back in the next frame. Either way the height used is returned.
float ActionWizard::body(loom_ui::gui::Ui& ui, dialogs::DialogOutcome& outcome) {
  if (wizard_.editing) return edit_body(ui);
  return actions_ui::list_body(ui, *this, outcome);
}

float ActionWizard::edit_body(loom_ui::gui::Ui& ui) { return actions_ui::edit_body(ui, *this); }

}  // namespace folium_ui
