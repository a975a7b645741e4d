#pragma once
// The forms family: the form commands declared beside their actions (clearing, flattening,
// the tab order, the Fields panel, Prepare a form with its field tools, field detection and
// a field's properties), and the field properties dialogs' drafts. It reaches the
// documents, the notice, the dialogs and the workspace through the narrow services; the
// object registers its commands itself, and the dialogs made once for every application
// reach it through the function below.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "folium/ui/app/services.hpp"
#include "folium/ui/forward.hpp"
#include "folium/ui/forms/field_drafts.hpp"
#include "folium/ui/forms/focus.hpp"
#include "folium/ui/forms/prepare.hpp"
#include "folium/ui/command_table.hpp"

namespace folium_ui {

class Forms : services::Uses<services::Documents, services::Notices, services::Dialogs, services::Workspace>,
              public commands::FamilyTable<Forms, std::string_view, canvas::DocView*> {
 public:
  explicit Forms(services::Services& services)
      : Uses(services),
        drafts_(services, preparing_) {}

  // Runs the family's command `id` with the active tab's view (none on the home tab);
  // false for an id this family has no action for.
  bool run(std::string_view id, canvas::DocView* view);

  // The family's commands with an action, in the table's order.
  static std::span<const Entry> entries();
  // Adds the family's commands to `registry`, each run on this object.
  void register_commands(CommandRegistry& registry);

  // Arms the field tool of a "form.add." command: the form tools show, typing in a field
  // ends and the notice says how to place it. False for another id.
  bool start_field_tool(std::string_view command);
  // Shows the form tools and the Fields panel; a form without fields that may be changed
  // starts with the fields detection finds.
  void start_preparing();
  // Adds the fields detection finds in the active document as one undo step; the notice
  // counts them, or says none were found.
  void detect();
  // Selects every field of the current page of `doc`'s view while a form is prepared.
  void select_all(folium_engine::DocId doc);

  // The field properties dialogs' drafts.
  FieldDrafts& drafts() { return drafts_; }
  // Binds the two field properties dialogs' bodies to this family's drafts.
  void bind_dialogs(dialogs::DialogBindings& bindings);

  // The family's records of each tab, which follow the tabs' lifecycle: filling the form
  // (the field being typed in, the focus last committed and the requests of pressed
  // buttons and signature fields) and preparing it (the selected widgets and the gesture on
  // the pages).
  services::PerTab<forms_ui::FormView>& filling() { return filling_; }
  const services::PerTab<forms_ui::FormView>& filling() const { return filling_; }
  services::PerTab<prepare::PrepareView>& preparing() { return preparing_; }

  // What a pressed button or a clicked signature field asks of the other families: running
  // a button's script, choosing a button's icon, signing a field on a page and showing a
  // signed field in the Signatures tab. The composition root gives them; one not given
  // does nothing.
  struct ButtonHooks {
    std::function<void(folium_engine::DocId doc, const std::string& field,
                       const std::string& script)>
        run_script;
    std::function<void(std::string field)> choose_image;
    std::function<void(std::uint32_t page, std::string field)> sign;
    std::function<void(const std::string& field)> show_signature;
  };
  void hook(ButtonHooks hooks) { hooks_ = std::move(hooks); }
  // Shows the refusal of the button pressed this frame in `view` (`form`, the tab's record),
  // then carries out its action. Texts from the document are shown as written; a submit
  // button sends nothing.
  void run_button(canvas::DocView& view, forms_ui::FormView& form);
  // The signature field clicked this frame in `view`: an empty one is signed, a signed one
  // shows what its signature is worth.
  void sign_request(canvas::DocView& view, forms_ui::FormView& form);

 private:
  void clear(std::string_view id, canvas::DocView* view);
  void flatten(std::string_view id, canvas::DocView* view);
  void tab_order(std::string_view id, canvas::DocView* view);
  void fields_panel(std::string_view id, canvas::DocView* view);
  void add_field(std::string_view id, canvas::DocView* view);
  void prepare(std::string_view id, canvas::DocView* view);
  void field_properties(std::string_view id, canvas::DocView* view);
  void detect_command(std::string_view id, canvas::DocView* view);
  services::PerTab<forms_ui::FormView> filling_;
  services::PerTab<prepare::PrepareView> preparing_;
  FieldDrafts drafts_;
  ButtonHooks hooks_;
};

}  // namespace folium_ui
