// The form dialogs: Duplicate Field (onto all pages or a range of pages; OK makes the one
// "Duplicate field" edit), a field's properties and the Shared Field Properties.

#include <algorithm>
#include <string>

#include "folium/ui/shared/dialog_parts.hpp"
#include "folium/engine/edit.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/app/services.hpp"
#include "folium/ui/shared/dialog_services.hpp"
#include "folium/ui/shared/dialog_registry.hpp"
#include "folium/ui/forms/bulk_fields.hpp"
#include "folium/ui/forms/duplicate_field.hpp"
#include "folium/ui/forms/family.hpp"
#include "folium/ui/forms/field_props.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/fields.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/look/widgets.hpp"
#include "folium/ui/look/widgets_wrapped.hpp"
#include "look/gui_names.hpp"

namespace folium_ui::dialogs {

// Turns the draft's one-based, inclusive range into ascending zero-based indices. From 2 to 4 in a
// document of 3 pages gives 1 and 2; a start past the last page gives an empty list.
std::vector<std::size_t> duplicate_pages(const DuplicateDraft& draft, std::uint64_t pages) {
  std::vector<std::size_t> out;
  if (draft.all_pages) {
    for (std::uint64_t i = 0; i < pages; ++i) out.push_back(static_cast<std::size_t>(i));
    return out;
  }
  // A start of 0 counts as 1; otherwise the unsigned subtraction below would wrap to a huge index.
  const std::uint64_t from = std::max<std::uint64_t>(draft.from, 1);
  for (std::uint64_t i = from - 1; i < std::min(draft.to, pages); ++i)
    out.push_back(static_cast<std::size_t>(i));
  return out;
}

namespace {

constexpr float kDuplicateRow = 30;

// Draws the body and writes each change straight into the host's draft, which
// duplicate_field_footer reads when OK is pressed. Returns the height used, measured from the top
// of the area.
float draw_duplicate_field(Ui& ui, Host& host, DialogOutcome& outcome) {
  using i18n::fmt;
  using i18n::t;
  auto& ctx = ui.ctx();
  const theme::Tokens tokens = theme::Tokens::get(ctx);
  DuplicateDraft* kept = host.draft<DuplicateDraft>("DuplicateField");
  if (kept == nullptr || !kept->name) {
    outcome.close = true;
    return 0;
  }
  DuplicateDraft& draft = *kept;
  const auto id = host.services.documents.active();
  const folium_engine::Document* doc = id ? host.services.documents.document(*id) : nullptr;
  // At least one page is assumed, even without a document, so that the limits of the number fields
  // stay in order.
  const std::uint64_t pages = doc != nullptr ? std::max<std::size_t>(doc->info.pages.size(), 1) : 1;
  // The number fields work on int, so the page count is capped before the cast; the "of" label
  // still shows the full count.
  const int n = static_cast<int>(std::min<std::uint64_t>(pages, 1'000'000));
  Column col{ui, ui.rect().y0};
  col.title(t("Duplicate Field"));
  const auto font = body_font(ctx);
  // A capital and a descender give the full line height, which centers the labels beside the
  // taller fields.
  const float line = theme::text_size(ctx, font, "Ag").y;
  // The field's name is shown as it is written.
  col.text(fmt(t("Duplicate \"{name}\" onto:"), {{"name", *draft.name}}), font, tokens.text);
  col.space(8);
  {
    Ui cell = ui.child("duplicate-all", ui.rect());
    // Both radio buttons edit the same boolean: this one stands for true, the one labelled From
    // stands for false.
    bool all = draft.all_pages;
    (void)widgets::radio_value(cell, {col.x(), col.y + 6}, all, true, t("All pages"));
    draft.all_pages = all;
  }
  col.space(kDuplicateRow + 4);
  {
    Ui cell = ui.child("duplicate-range", ui.rect());
    bool all = draft.all_pages;
    const auto from_choice =
        widgets::radio_value(cell, {col.x(), col.y + 6}, all, false, t("From"));
    // Written back before the number fields are drawn, so that choosing From enables them in the
    // same frame.
    draft.all_pages = all;
    // The fields start at least 60 past the column's edge, and further right when a translated
    // label is longer.
    float x = std::max(from_choice.rect.x1, col.x() + 60) + 12;
    // The clamped values are only for display. The draft changes when the user edits a field, so a
    // stored end of 10 is shown as 4 in a document of 4 pages but stays 10.
    int from =
        static_cast<int>(std::clamp<std::uint64_t>(draft.from, 1, static_cast<std::uint64_t>(n)));
    int to =
        static_cast<int>(std::clamp<std::uint64_t>(draft.to, 1, static_cast<std::uint64_t>(n)));
    Ui a = ui.child("duplicate-from", ui.rect());
    a.set_enabled(!draft.all_pages);
    if (widgets::number_field(a, Rect{x, col.y, x + 80, col.y + kDuplicateRow}, t("From"), from, 1, n, "")
            .changed)
      draft.from = static_cast<std::uint64_t>(from);
    x += 80 + 12;
    Ui to_label = ui.child("duplicate-to-label", ui.rect());
    x = widgets::wrapped_text(to_label, {x, col.y + (kDuplicateRow - line) / 2}, t("to"), font,
                              tokens.text_muted, false)
            .rect.x1 +
        12;
    Ui b = ui.child("duplicate-to", ui.rect());
    b.set_enabled(!draft.all_pages);
    if (widgets::number_field(b, Rect{x, col.y, x + 80, col.y + kDuplicateRow}, t("to"), to, 1, n, "")
            .changed)
      draft.to = static_cast<std::uint64_t>(to);
    Ui of = ui.child("duplicate-of", ui.rect());
    (void)widgets::wrapped_text(of, {x + 80 + 12, col.y + (kDuplicateRow - line) / 2},
                                fmt(t("of {name}"), {{"name", std::to_string(pages)}}), font,
                                tokens.text_muted, false);
  }
  // The range never runs backwards: the last page follows the first.
  if (draft.from > draft.to) draft.to = draft.from;
  col.space(kDuplicateRow + 12);
  return dialog_footer(ui, col.y, host, outcome) - ui.rect().y0;
}



// Without a draft (the field went, or the opening failed) the dialog closes.
float field_props_body(Ui& ui, FieldDrafts& drafts, DialogOutcome& outcome) {
  if (!drafts.field) {
    outcome.close = true;
    return 0;
  }
  const auto answer = prepare::body(ui, *drafts.field, theme::Tokens::get(ui.ctx()));
  // The work is queued as a step, not done while the body is being drawn. The step holds drafts by
  // reference, so that object has to outlive it.
  if (answer.apply)
    outcome.then(Stage::WhileOpen, [&drafts](StepContext&) { drafts.apply(); });
  outcome.close = answer.apply || answer.cancel;
  return answer.height;
}

float shared_field_props_body(Ui& ui, FieldDrafts& drafts, DialogOutcome& outcome) {
  if (!drafts.shared) {
    outcome.close = true;
    return 0;
  }
  const auto answer = bulk_fields::body(ui, *drafts.shared, theme::Tokens::get(ui.ctx()));
  // Only Cancel closes the dialog from here; after OK the step below decides.
  outcome.close = answer.cancel;
  // OK applies the shared properties: an error keeps the dialog open and is shown in it.
  if (answer.ok)
    outcome.then(Stage::WhileOpen, [&drafts](StepContext& c) {
      std::optional<bulk_fields::SharedPropsError> error;
      // The draft is tested again because it may have gone between the drawing and the running of
      // this step.
      if (!drafts.shared)
        error = bulk_fields::SharedPropsError::of(bulk_fields::SharedPropsErrorKind::DialogClosed);
      else
        error = drafts.apply_shared();
      // Moving from the optional leaves it engaged, so the line below still sees that there was an
      // error. The stored problem is there for the next drawing of the body.
      if (error && drafts.shared) drafts.shared->problem = std::move(error);
      c.outcome.close = !error;
    });
  return answer.height;
}

// OK copies the field onto the draft's pages of the active document.
void duplicate_field_footer(Column& col, Host& host, DialogOutcome& outcome) {
  if (auto c = col.buttons({{i18n::t("OK"), true}, {i18n::t("Cancel"), false}})) {
    const auto* draft = host.draft<DuplicateDraft>("DuplicateField");
    // Choice 0 is OK, by its place in the button list. Cancel, or a draft without a name, queues
    // no edit.
    if (*c == 0 && draft && draft->name) {
      // The draft is captured by value, since the dialog closes on this same click and the step
      // must not depend on the host still keeping it.
      outcome.then(Stage::WhileOpen, [draft = *draft](StepContext& c) {
        const services::Documents& documents = c.host.services.documents;
        // The active document is looked up when the step runs, so the page range is cut to the
        // page count of that moment.
        const auto id = documents.active();
        const auto* doc = id ? documents.document(*id) : nullptr;
        (void)c.services.apply_edit(folium_engine::Edit{folium_engine::Edit::DuplicateField{
            *draft.name, duplicate_pages(draft, doc ? doc->info.pages.size() : 1)}});
      });
    }
    outcome.close = true;
  }
}

}  // namespace

// The names are the link between the parts: the host's draft is fetched as "DuplicateField", and
// the two bound dialogs get their bodies under the same names in Forms::bind_dialogs.
void register_form_dialogs(DialogRegistry& r) {
  r.add("DuplicateField", hosted(draw_duplicate_field, kDialogWidth, duplicate_field_footer));
  r.add("FieldProps", bound(600));
  r.add("BulkFieldProps", bound(600));
  // Started over by each opening from a field's menu.
  r.add_draft("DuplicateField", draft_of<DuplicateDraft>());
}

}  // namespace folium_ui::dialogs

namespace folium_ui {

void Forms::bind_dialogs(dialogs::DialogBindings& bindings) {
  using dialogs::DialogOutcome;
  using loom_ui::gui::Ui;
  // Both bodies work on drafts_, which field_properties opens. The lambdas keep this, so the Forms
  // object has to outlive the bindings. The body functions are in an unnamed namespace, so the
  // binding has to stay in their source file.
  bindings.bind("FieldProps", {.body = [this](Ui& ui, DialogOutcome& outcome) {
                  return dialogs::field_props_body(ui, drafts_, outcome);
                }});
  bindings.bind("BulkFieldProps", {.body = [this](Ui& ui, DialogOutcome& outcome) {
                  return dialogs::shared_field_props_body(ui, drafts_, outcome);
                }});
}

}  // namespace folium_ui
