// The application's side of preparing a form: arming a field tool from its command,
// entering the mode, Ctrl+A over the current page, and opening and applying a field's
// properties.

#include <algorithm>
#include <utility>

#include "folium/engine/edit.hpp"
#include "folium/forms/actions.hpp"
#include "folium/forms/author.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/forms/prepare_app.hpp"
#include "folium/ui/app/modes.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/forms/field_drafts.hpp"
#include "folium/ui/canvas/doc_view.hpp"
#include "folium/ui/canvas/quick_tool.hpp"
#include "folium/ui/dialogs/dialogs.hpp"
#include "folium/ui/forms/prepare.hpp"
#include "folium/ui/i18n/translate.hpp"

namespace folium_ui {

bool prepare::start_field_tool(FoliumApp& app, std::string_view command) {
  const auto tool = prepare::FieldTool::from_command(command);
  if (!tool) return false;
  canvas::QuickTool armed;
  armed.kind = canvas::QuickTool::Kind::Field;
  armed.sub = std::string(tool->command());
  app.quick_tool = std::move(armed);
  app.comment_tool.reset();
  app.active_page_tool = PageTool::None;
  app.pointer.tool = PointerTool::Other;
  modes::select_tool(app, "form");
  if (const auto tab = app.active_document()) app.tabs[*tab]->view.drop_form_focus();
  app.notify("Click on the page to add a {tool}, or drag to set its size",
             {{"tool", i18n::in_sentence(i18n::t(tool->notice_name()))}});
  return true;
}

void prepare::start_preparing(FoliumApp& app) {
  modes::select_tool(app, "form");
  app.choose_right_panel(RightPanel::Fields);
  const auto tab = app.active_document();
  if (!tab) return;
  const folium_engine::Document* doc = app.session.get(app.tabs[*tab]->view.doc);
  if (doc == nullptr || document_read_only(*doc) || (doc->fields && !doc->fields->empty())) return;
  app.detect_fields();
}

void FieldDrafts::open(const std::string& name, std::size_t widget) {
  const auto tab = app.active_document();
  if (!tab) return;
  canvas::DocView& view = app.tabs[*tab]->view;
  // Several selected fields, this one among them, share one dialog of their own.
  const std::vector<std::string> selected = view.prepare.names();
  if (selected.size() > 1 && std::find(selected.begin(), selected.end(), name) != selected.end()) {
    const folium_engine::Document* doc = app.session.get(view.doc);
    if (doc == nullptr) {
      app.notify("The document is no longer open.");
      return;
    }
    auto draft = bulk_fields::Draft::create(*doc, selected);
    if (!draft) {
      app.notify(std::move(draft.error()));
      return;
    }
    this->field.reset();
    shared = std::move(*draft);
    app.dialog = Dialog{Dialog::BulkFieldProps};
    return;
  }
  shared.reset();
  const folium_engine::Document* doc = app.session.get(view.doc);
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
  app.dialog = Dialog{Dialog::FieldProps};
}

void FieldDrafts::apply() {
  if (!field) return;
  const prepare::FieldDraft draft = std::move(*field);
  field.reset();
  // The edit is for the document the dialog showed, or for none.
  if (!draft.doc || app.session.get(*draft.doc) == nullptr) {
    app.notify("The document is no longer open.");
    return;
  }
  const auto tab = app.active_document();
  if (!tab || app.tabs[*tab]->view.doc != *draft.doc) {
    app.notify("The document changed while you were editing field properties.");
    return;
  }
  auto props = draft.props();
  if (!props) return;
  if (!app.apply_edit(folium_engine::Edit{folium_engine::Edit::SetFieldProps{draft.full_name, std::move(*props)}}))
    return;
  const auto dot = draft.full_name.rfind('.');
  const std::string parent = dot == std::string::npos ? std::string() : draft.full_name.substr(0, dot + 1);
  app.tabs[*tab]->view.prepare.primary =
      prepare::WidgetKey{parent + std::string(prepare::trimmed(draft.partial_name)), draft.widget};
}

std::optional<std::string> FieldDrafts::apply_shared() {
  if (!shared) return std::string(i18n::en("The field properties dialog is no longer open."));
  const bulk_fields::Draft& draft = *shared;
  const auto tab = app.active_document();
  if (!tab || app.tabs[*tab]->view.doc != draft.doc)
    return std::string(i18n::en("The document changed while you were editing field properties."));
  const folium_engine::Document* doc = app.session.get(draft.doc);
  if (doc == nullptr) return std::string(i18n::en("The document is no longer open."));
  auto edits = draft.edits(*doc);
  if (!edits) return std::move(edits.error());
  if (edits->empty()) return std::nullopt;
  // One batch, so that one undo restores every field, and a field the batch refuses
  // leaves every other one as it was.
  std::optional<std::string> shown = std::exchange(app.notification, std::nullopt);
  const bool applied = dialogs::services(app).apply_edit(
      folium_engine::Edit{folium_engine::Edit::Batch{"Change field properties", std::move(*edits)}});
  // The refusal is the dialog's to show, not the notification's.
  std::optional<std::string> left = std::exchange(app.notification, std::nullopt);
  if (applied) {
    app.notification = left ? std::move(left) : std::move(shown);
    return std::nullopt;
  }
  app.notification = std::move(shown);
  return left ? std::move(*left) : std::string(i18n::en("The field properties could not be changed."));
}

namespace prepare {

void select_all(FoliumApp& app, folium_engine::DocId doc) {
  for (auto& view : views_of(app.tabs)) {
    if (view.doc != doc) continue;
    const folium_engine::Document* d = app.session.get(doc);
    static const Fields kNone;
    select_all(view.prepare, d != nullptr && d->fields ? *d->fields : kNone, view.page);
    return;
  }
}

}  // namespace prepare

}  // namespace folium_ui
