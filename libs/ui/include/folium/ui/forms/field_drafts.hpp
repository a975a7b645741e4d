#pragma once
// The field properties dialogs as the forms family keeps them: the draft of one field's
// properties and of the shared properties of several, with the operations that open and
// apply them (forms/prepare_app.cpp). It reaches the documents, the notice and the dialog
// through the narrow services.

#include <cstddef>
#include <optional>
#include <string>

#include "folium/ui/app/services.hpp"
#include "folium/ui/forms/bulk_fields.hpp"
#include "folium/ui/forms/field_props.hpp"
#include "folium/ui/forms/prepare.hpp"

namespace folium_ui {

class FieldDrafts : services::Uses<services::Documents, services::Notices, services::Dialogs> {
 public:
  // `preparing` is the family's record of each tab's selection in Prepare a form.
  FieldDrafts(services::Services& services, services::PerTab<prepare::PrepareView>& preparing)
      : Uses(services),
        preparing_(preparing) {}
  FieldDrafts(const FieldDrafts&) = delete;
  FieldDrafts& operator=(const FieldDrafts&) = delete;

  // The properties of widget `widget` of the field `name` in the active tab: the field
  // properties dialog over a draft of it (nothing when the field is not in the document).
  void open(const std::string& name, std::size_t widget);
  // OK in that dialog: the draft's one "Change field properties" edit, sent only to the
  // document the dialog was opened on while it is the active one; the field stays
  // selected under its new name.
  void apply();
  // OK in the Shared Field Properties dialog: the checks, then every field's edit as the
  // one undo step "Change field properties". Gives why nothing was changed, which the
  // dialog shows; nothing on success, or when no ticked row changes a field.
  std::optional<bulk_fields::SharedPropsError> apply_shared();

  // The open field properties dialog's draft (kept after Cancel until the next opening).
  std::optional<prepare::FieldDraft> field;
  // The Shared Field Properties dialog's draft, while that dialog is open.
  std::optional<bulk_fields::Draft> shared;

 private:
  // The view of the active tab; null on the home tab.
  canvas::DocView* active_view();
  services::PerTab<prepare::PrepareView>& preparing_;
};

}  // namespace folium_ui
