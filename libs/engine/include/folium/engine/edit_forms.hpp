#pragma once
// Form field, tab order, document script and form data edits.
// Each edit type names its traits, the one place the session learns how to route it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "folium/engine/edit_family.hpp"
#include "folium/engine/edit_traits.hpp"
#include "folium/engine/edit_values.hpp"
#include "folium/forms/author.hpp"
#include "folium/forms/forms.hpp"
#include "folium/forms/scripting.hpp"

namespace folium_engine::edits {

// The traits the form edits share, one set per way of routing them.
// Filling in: the fields' values change, their scripts react and their widgets redraw.
inline constexpr EditTraits SCRIPTED_FILL{.scope = Scope::Fields,
                                          .errors = ErrorFamily::Form,
                                          .need = Need::Fill,
                                          .scripts = true,
                                          .redraw = Redraw::Fields};
inline constexpr EditTraits PICTURE_FILL{.scope = Scope::Fields,
                                         .errors = ErrorFamily::Form,
                                         .need = Need::Fill,
                                         .redraw = Redraw::Fields};
// Authoring fields: the form changes and the widgets it touches redraw.
inline constexpr EditTraits FIELD_CHANGE{.scope = Scope::Full,
                                         .errors = ErrorFamily::Form,
                                         .need = Need::Modify,
                                         .redraw = Redraw::Fields};
inline constexpr EditTraits FIELD_SCRIPT_CHANGE{.scope = Scope::Full,
                                                .errors = ErrorFamily::Form,
                                                .need = Need::Modify,
                                                .scripts = true,
                                                .redraw = Redraw::Fields};
// A change of the form that no widget shows.
inline constexpr EditTraits FORM_CHANGE{
    .scope = Scope::Full, .errors = ErrorFamily::Form, .need = Need::Modify};
inline constexpr EditTraits FORM_EVENT{
    .scope = Scope::Full, .errors = ErrorFamily::Failed, .need = Need::Fill};
inline constexpr EditTraits DATA_IMPORT{
    .scope = Scope::Full, .errors = ErrorFamily::Data, .need = Need::Modify, .scripts = true};

struct SetFieldValue {
  static constexpr EditTraits traits = SCRIPTED_FILL;
  std::string name;  // full name
  folium_forms::FieldValue value;
  friend bool operator==(const SetFieldValue&, const SetFieldValue&) = default;
};
struct ResetForm {
  // The calculated fields follow the restored values, scripted ones included.
  static constexpr EditTraits traits = SCRIPTED_FILL;
  std::optional<std::vector<std::string>> names;  // absent: every field
  friend bool operator==(const ResetForm&, const ResetForm&) = default;
};
struct AddField {
  static constexpr EditTraits traits = FIELD_CHANGE;
  std::size_t page = 0;
  Rect rect{};
  folium_forms::author::NewField field;
  std::optional<std::string> name;  // absent: the forms layer chooses
  static Pages named_pages(const AddField& e) { return {e.page}; }
  friend bool operator==(const AddField&, const AddField&) = default;
};
struct SetFieldProps {
  static constexpr EditTraits traits = FIELD_CHANGE;
  std::string name;
  folium_forms::author::FieldProps props;
  friend bool operator==(const SetFieldProps&, const SetFieldProps&) = default;
};
struct SetFieldImage {
  static constexpr EditTraits traits = PICTURE_FILL;
  std::string name;
  SharedBytes picture;
  friend bool operator==(const SetFieldImage&, const SetFieldImage&) = default;
};
struct DuplicateField {
  static constexpr EditTraits traits = FIELD_CHANGE;
  std::string name;
  Pages pages;
  static Pages named_pages(const DuplicateField& e) { return e.pages; }
  friend bool operator==(const DuplicateField&, const DuplicateField&) = default;
};
struct DeleteField {
  static constexpr EditTraits traits = FIELD_CHANGE;
  std::string name;
  friend bool operator==(const DeleteField&, const DeleteField&) = default;
};
struct SetTabOrder {
  static constexpr EditTraits traits = FORM_CHANGE;
  Pages pages;
  folium_forms::TabOrder order = folium_forms::TabOrder::Rows;  // Unset removes the order
  static Pages named_pages(const SetTabOrder& e) { return e.pages; }
  friend bool operator==(const SetTabOrder&, const SetTabOrder&) = default;
};
struct MoveInTabOrder {
  static constexpr EditTraits traits = FORM_CHANGE;
  std::string name;
  bool earlier = true;  // clear: one place later
  friend bool operator==(const MoveInTabOrder&, const MoveInTabOrder&) = default;
};
struct SetDocumentScript {
  static constexpr EditTraits traits = FORM_CHANGE;
  std::string name;
  std::optional<std::string> script;  // absent deletes it
  friend bool operator==(const SetDocumentScript&, const SetDocumentScript&) = default;
};
struct SetFieldScript {
  static constexpr EditTraits traits = FIELD_SCRIPT_CHANGE;
  std::string name;
  std::string kind;  // "keystroke", "format", "validate", "calculate" or "mouse_up"
  std::optional<std::string> script;  // absent removes it
  friend bool operator==(const SetFieldScript&, const SetFieldScript&) = default;
};
struct RunScript {
  static constexpr EditTraits traits = SCRIPTED_FILL;
  std::vector<folium_forms::scripting::FieldChange> changes;
  friend bool operator==(const RunScript&, const RunScript&) = default;
};
struct RunFormScript {
  static constexpr EditTraits traits = FORM_EVENT;
  std::string path;   // the form element
  std::string event;  // the event to run
  friend bool operator==(const RunFormScript&, const RunFormScript&) = default;
};
struct ImportData {
  // The calculated fields follow the imported values, scripted ones included.
  static constexpr EditTraits traits = DATA_IMPORT;
  std::string name;
  SharedBytes data;
  friend bool operator==(const ImportData&, const ImportData&) = default;
};

// The family's edits, copied, moved, destroyed and compared by code compiled once, in the
// family's own source file.
struct FormEdit
    : Family<
          std::variant<SetFieldValue, ResetForm, AddField, SetFieldProps, SetFieldImage,
                       DuplicateField, DeleteField, SetTabOrder, MoveInTabOrder, SetDocumentScript,
                       SetFieldScript, RunScript, RunFormScript, ImportData>> {
  using Family::Family;
};

}  // namespace folium_engine::edits
