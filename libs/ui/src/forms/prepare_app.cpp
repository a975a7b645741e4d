// The forms family's side of preparing a form: opening and applying a field's properties.

#include <algorithm>
#include <utility>

#include "folium/engine/edit.hpp"
#include "folium/engine/session.hpp"
#include "folium/forms/actions.hpp"
#include "folium/forms/author.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/forms/field_drafts.hpp"
#include "folium/ui/forms/prepare.hpp"
#include "folium/ui/i18n/translate.hpp"

namespace folium_ui {

canvas::DocView* FieldDrafts::active_view() {
  const auto id = documents_.active();
  return id ? documents_.view(*id) : nullptr;
}

void FieldDrafts::open(const std::string& name, std::size_t widget) {
  canvas::DocView* shown = active_view();
  if (shown == nullptr) return;
  canvas::DocView& view = *shown;
  // Several selected fields, this one among them, share one dialog of their own.
  const std::vector<std::string> selected = preparing_[view.doc].names();
  if (selected.size() > 1 && std::find(selected.begin(), selected.end(), name) != selected.end()) {
    const folium_engine::Document* doc = documents_.document(view.doc);
    if (doc == nullptr) {
      notices_.notify("The document is no longer open.");
      return;
    }
    auto draft = bulk_fields::Draft::create(*doc, selected);
    if (!draft) {
      notices_.notify(std::move(draft.error()));
      return;
    }
    this->field.reset();
    shared = std::move(*draft);
    dialogs_.open("BulkFieldProps");
    return;
  }
  shared.reset();
  const folium_engine::Document* doc = documents_.document(view.doc);
  if (doc == nullptr || !doc->fields) return;
  const folium_forms::Field* field = nullptr;
  for (const auto& f : *doc->fields)
    if (f.name == name) field = &f;
  if (field == nullptr) return;
  prepare::FieldDraft draft = prepare::FieldDraft::create(*field, widget);
  // What the field record does not carry is read from the document, into the draft and
  // its snapshot alike.
  if (doc->editor) {
    const auto& store = doc->editor->store;
    draft.look = folium_forms::author::look(store, *field);
    if (field->kind == folium_forms::FieldKind::CheckBox || field->kind == folium_forms::FieldKind::Radio)
      draft.check_style = folium_forms::author::check_style(store, *field);
    draft.field_actions = folium_forms::actions::field_actions(store, name).value_or(
        folium_forms::actions::ActionList{});
  }
  for (const auto& f : *doc->fields)
    if (f.name != name) draft.other_names.push_back(f.name);
  draft.doc = view.doc;
  draft.snapshot.set(draft);
  this->field = std::move(draft);
  dialogs_.open("FieldProps");
}

void FieldDrafts::apply() {
  if (!field) return;
  const prepare::FieldDraft draft = std::move(*field);
  field.reset();
  // The edit is for the document the dialog showed, or for none.
  if (!draft.doc || documents_.document(*draft.doc) == nullptr) {
    notices_.notify("The document is no longer open.");
    return;
  }
  canvas::DocView* view = active_view();
  if (view == nullptr || view->doc != *draft.doc) {
    notices_.notify("The document changed while you were editing field properties.");
    return;
  }
  auto props = draft.props();
  if (!props) return;
  if (!documents_.apply(folium_engine::Edit{folium_engine::Edit::SetFieldProps{draft.full_name, std::move(*props)}}))
    return;
  const auto dot = draft.full_name.rfind('.');
  const std::string parent = dot == std::string::npos ? std::string() : draft.full_name.substr(0, dot + 1);
  preparing_[view->doc].primary =
      prepare::WidgetKey{parent + std::string(prepare::trimmed(draft.partial_name)), draft.widget};
}

std::optional<bulk_fields::SharedPropsError> FieldDrafts::apply_shared() {
  using bulk_fields::SharedPropsError;
  using K = bulk_fields::SharedPropsErrorKind;
  if (!shared) return SharedPropsError::of(K::DialogClosed);
  const bulk_fields::Draft& draft = *shared;
  const canvas::DocView* view = active_view();
  if (view == nullptr || view->doc != draft.doc) return SharedPropsError::of(K::DocumentChanged);
  const folium_engine::Document* doc = documents_.document(draft.doc);
  if (doc == nullptr) return SharedPropsError::of(K::DocumentClosed);
  auto edits = draft.edits(*doc);
  if (!edits) return std::move(edits.error());
  if (edits->empty()) return std::nullopt;
  // One batch, so that one undo restores every field, and a field the batch refuses
  // leaves every other one as it was. The refusal is the dialog's to show, not the
  // notice's.
  auto refused = documents_.apply_or_reason(
      folium_engine::batch_of("Change field properties", std::move(*edits)));
  if (!refused) return std::nullopt;
  if (refused->shown().empty()) return SharedPropsError::of(K::NotChanged);
  return SharedPropsError::with(K::Refused, "reason", refused->shown());
}

}  // namespace folium_ui
