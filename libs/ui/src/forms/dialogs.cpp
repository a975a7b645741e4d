// The form dialogs: Duplicate Field, a field's properties and the Shared Field Properties.

#include "dialogs/parts.hpp"
#include "folium/engine/edit.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/app/services.hpp"
#include "folium/ui/dialogs/dialogs.hpp"
#include "folium/ui/dialogs/registry.hpp"
#include "folium/ui/forms/bulk_fields.hpp"
#include "folium/ui/forms/duplicate_field.hpp"
#include "folium/ui/forms/family.hpp"
#include "folium/ui/forms/field_props.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/theme.hpp"
#include "look/gui_names.hpp"

namespace folium_ui::dialogs {

namespace {

// Without a draft (the field went, or the opening failed) the dialog closes.
float field_props_body(Ui& ui, FoliumApp& app, DialogOutcome& outcome) {
  FieldDrafts& drafts = forms_of(app).drafts();
  if (!drafts.field) {
    outcome.close = true;
    return 0;
  }
  const auto answer = prepare::body(ui, *drafts.field, theme::Tokens::get(ui.ctx()));
  if (answer.apply)
    outcome.then(Stage::WhileOpen, [&drafts](StepContext&) { drafts.apply(); });
  outcome.close = answer.apply || answer.cancel;
  return answer.height;
}

float shared_field_props_body(Ui& ui, FoliumApp& app, DialogOutcome& outcome) {
  FieldDrafts& drafts = forms_of(app).drafts();
  if (!drafts.shared) {
    outcome.close = true;
    return 0;
  }
  const auto answer = bulk_fields::body(ui, *drafts.shared, theme::Tokens::get(ui.ctx()));
  outcome.close = answer.cancel;
  // OK applies the shared properties: an error keeps the dialog open and is shown in it.
  if (answer.ok)
    outcome.then(Stage::WhileOpen, [&drafts](StepContext& c) {
      std::optional<std::string> error;
      if (!drafts.shared)
        error = i18n::en("The field properties dialog is no longer open.");
      else
        error = drafts.apply_shared();
      if (error && drafts.shared) drafts.shared->problem = std::move(error);
      c.outcome.close = !error;
    });
  return answer.height;
}

// OK copies the field onto the draft's pages of the active document.
void duplicate_field_footer(Column& col, Host& host, DialogOutcome& outcome) {
  if (auto c = col.buttons({{i18n::t("OK"), true}, {i18n::t("Cancel"), false}})) {
    const auto* draft = host.draft<DuplicateDraft>(Dialog::DuplicateField);
    if (*c == 0 && draft && draft->name) {
      outcome.then(Stage::WhileOpen, [draft = *draft](StepContext& c) {
        const services::Documents& documents = c.host.services.documents;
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

void register_form_dialogs(DialogRegistry& r) {
  r.add(Dialog::DuplicateField, "DuplicateField",
        hosted(draw_duplicate_field, kDialogWidth, duplicate_field_footer));
  r.add(Dialog::FieldProps, "FieldProps", {field_props_body, 600});
  r.add(Dialog::BulkFieldProps, "BulkFieldProps", {shared_field_props_body, 600});
  // Started over by each opening from a field's menu.
  r.add_draft(Dialog::DuplicateField, draft_of<DuplicateDraft>());
}

}  // namespace folium_ui::dialogs
