// The form commands: clearing, flattening and the tab order, the Fields panel, Prepare a
// form with its field tools, field detection and a field's properties.

#include <array>

#include "folium/engine/edit.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/command_registry.hpp"
#include "folium/ui/app/services.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/forms/family.hpp"
#include "folium/ui/forms/prepare.hpp"
#include "folium/ui/i18n/describe.hpp"
#include "folium/ui/i18n/languages.hpp"
#include "folium/ui/i18n/translate.hpp"

namespace folium_ui {

// The one table behind both run and register_commands. It is static, so the returned span stays
// valid after the call. The size has to follow the rows: too few rows would still compile and
// leave empty entries at the end. Handlers receive the id, which lets several commands share
// tab_order or add_field.
std::span<const Forms::Entry> Forms::entries() {
  static constexpr std::array<Entry, 18> kTable{{
      {{"form.clear", when::Fill, "Clear form", "eraser", "Edit"}, &Forms::clear},
      {{"form.flatten", when::ModifyFields, "Flatten form fields", "layers"}, &Forms::flatten},
      {{"form.tab_order.row", when::ModifyFields, "Tab order: by rows", "rows-3"},
       &Forms::tab_order},
      {{"form.tab_order.column", when::ModifyFields, "Tab order: by columns", "columns-3"},
       &Forms::tab_order},
      {{"form.tab_order.structure", when::ModifyFields, "Tab order: by document structure", "list"},
       &Forms::tab_order},
      {{"form.fields", when::Document, "Form fields panel", "list", "View"}, &Forms::fields_panel},
      {{"form.prepare", when::Modify, "Prepare a form", "text-cursor-input"}, &Forms::prepare},
      {{"form.field.properties", when::ModifyFields, "Field properties…", "settings-2"},
       &Forms::field_properties},
      {{"form.detect", when::Modify, "Detect form fields", "scan"}, &Forms::detect_command},
      {{"form.add.text", when::Modify, "Add a text field", "text-cursor-input"}, &Forms::add_field},
      {{"form.add.checkbox", when::Modify, "Add a checkbox", "check-circle-2"}, &Forms::add_field},
      {{"form.add.radio", when::Modify, "Add a radio button", "circle"}, &Forms::add_field},
      {{"form.add.combo", when::Modify, "Add a drop-down list", "chevron-down"}, &Forms::add_field},
      {{"form.add.list", when::Modify, "Add a list box", "list"}, &Forms::add_field},
      {{"form.add.button", when::Modify, "Add a button", "square"}, &Forms::add_field},
      {{"form.add.image", when::Modify, "Add an image field", "image"}, &Forms::add_field},
      {{"form.add.date", when::Modify, "Add a date field", "clock-3"}, &Forms::add_field},
      {{"form.add.signature", when::Modify, "Add a digital signature field", "signature"},
       &Forms::add_field},
  }};
  return kTable;
}

bool Forms::run(std::string_view id, canvas::DocView* view) {
  return run_family_command(*this, entries(), id, id, view);
}

// The typing in a field is dropped first, so that it cannot be committed into the cleared
// form afterwards.
void Forms::clear(std::string_view, canvas::DocView* view) {
  if (!view) return;
  filling_[view->doc].focus.reset();
  (void)documents_.apply(folium_engine::Edit::ResetForm{});
}

// Unlike clear, this commits the typing first, so that the text still in an editor is part of what
// is flattened. When the commit does not succeed, nothing is flattened.
void Forms::flatten(std::string_view, canvas::DocView*) {
  if (documents_.commit_typing())
    (void)documents_.apply(folium_engine::Edit::Flatten{false, true});
}

// The tab order of every page of the active document; nothing when the document is gone,
// so that no undo step is added that changes nothing.
void Forms::tab_order(std::string_view id, canvas::DocView* view) {
  if (!view) return;
  const folium_engine::Document* doc = documents_.document(view->doc);
  if (doc == nullptr || doc->info.pages.empty()) return;
  using folium_forms::TabOrder;
  // Any id other than the row and column ones means the structure order, so a new tab order
  // command needs its own branch here.
  const TabOrder order = id == "form.tab_order.row"      ? TabOrder::Rows
                         : id == "form.tab_order.column" ? TabOrder::Columns
                                                         : TabOrder::Structure;
  // The edit takes zero-based page indices; for three pages the list is 0, 1, 2.
  folium_engine::Pages pages(doc->info.pages.size());
  for (std::size_t i = 0; i < pages.size(); ++i) pages[i] = i;
  (void)documents_.apply(folium_engine::Edit::SetTabOrder{std::move(pages), order});
}

void Forms::fields_panel(std::string_view, canvas::DocView*) {
  workspace_.show_panel(RightPanel::Fields);
}

// An id without a field tool does nothing; start_field_tool's answer is dropped because a command
// handler returns nothing.
void Forms::add_field(std::string_view id, canvas::DocView*) { (void)start_field_tool(id); }

void Forms::prepare(std::string_view, canvas::DocView*) { start_preparing(); }

// The properties of the field selected in Prepare a form.
void Forms::field_properties(std::string_view, canvas::DocView* view) {
  if (!view) return;
  const prepare::PrepareView& prepared = preparing_[view->doc];
  if (!prepared.primary) return;
  // A copy of the key, so opening the draft does not rely on the selection in preparing_ staying
  // unchanged.
  const prepare::WidgetKey key = *prepared.primary;
  drafts_.open(key.name, key.widget);
}

void Forms::detect_command(std::string_view, canvas::DocView*) { detect(); }

// Returns false, with nothing armed or selected, when the command names no field tool. Otherwise
// the tool is armed with its own command as the sub-kind, and a notice tells how to place the
// field.
bool Forms::start_field_tool(std::string_view command) {
  const auto tool = prepare::FieldTool::from_command(command);
  if (!tool) return false;
  canvas::QuickTool armed;
  armed.kind = canvas::QuickTool::Kind::Field;
  armed.sub = std::string(tool->command());
  workspace_.arm(armed);
  workspace_.select_tool("form");
  // Closes the editor open in the active document; its typing is not committed here. The view is
  // checked first, so that no filling state is touched for a document without one.
  if (const auto id = documents_.active())
    if (documents_.view(*id) != nullptr) filling_[*id].focus.reset();
  // The tool's name is translated and fitted to the middle of a sentence before it goes into the
  // message.
  notices_.notify("Click on the page to add a {tool}, or drag to set its size",
                  {{"tool", i18n::in_sentence(i18n::t(tool->notice_name()))}});
  return true;
}

// The form tool and the Fields panel come up even without a document. Detection follows only for a
// document that may be changed and has no fields; a field list that is not there counts the same
// as an empty one.
void Forms::start_preparing() {
  workspace_.select_tool("form");
  workspace_.show_panel(RightPanel::Fields);
  const auto id = documents_.active();
  if (!id) return;
  const folium_engine::Document* doc = documents_.document(*id);
  if (doc == nullptr || !documents_.may_change(*id) || (doc->fields && !doc->fields->empty()))
    return;
  detect();
}

// Ends in exactly one notice once a document is active: the error, the message that nothing was
// found, or the count.
void Forms::detect() {
  const auto id = documents_.active();
  if (!id) return;
  auto names = documents_.detect_fields(*id);
  if (!names) {
    notices_.notify_error(names.error());
    return;
  }
  if (names->empty()) {
    notices_.notify("No form fields were detected");
    return;
  }
  // The count picks the plural form, so in English 1 gives "Detected 1 form field" and 3 gives
  // "Detected 3 form fields". The finished text is marked as translated, so that it is not looked
  // up again as a message.
  notices_.notify(i18n::Text::already_translated(
      i18n::fmt(i18n::trn(i18n::current(), names->size(), "Detected {n} form field",
                          "Detected {n} form fields"),
                {{"n", std::to_string(names->size())}})));
}

// Selects in Prepare a form, working on the page the document's view is at; without a view there
// is no such page and nothing happens.
void Forms::select_all(folium_engine::DocId doc) {
  canvas::DocView* view = documents_.view(doc);
  if (view == nullptr) return;
  const folium_engine::Document* d = documents_.document(doc);
  // Stands in for the list of a document that has none. It is static so that the reference handed
  // on never points to a temporary.
  static const prepare::Fields kNone;
  prepare::select_all(preparing_[doc], d != nullptr && d->fields ? *d->fields : kNone, view->page);
}

// Uses the same table as run, so a row added to entries is both registered and runnable.
void Forms::register_commands(CommandRegistry& r) {
  add_family_commands(r, *this, entries());
}

}  // namespace folium_ui
