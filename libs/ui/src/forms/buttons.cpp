// What a pressed push button does, carried out by the document area in the frame of the
// press: the refusal it was given, or its action. Texts from the document (alert messages,
// field names, addresses) are shown as written; a submit button never sends anything.

#include <algorithm>
#include <type_traits>
#include <variant>

#include "folium/engine/edit.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/app/services.hpp"
#include "folium/ui/link_request.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/forms/family.hpp"
#include "folium/ui/forms/forms_ui.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/sign/pdf.hpp"

namespace folium_ui::forms_ui {

namespace {

using folium_forms::af::ButtonAction;
namespace E = folium_engine;

// The names of the fields `names` addresses (or does not, with `exclude`), in field order.
std::vector<std::string> selected_fields(const Fields& fields, const std::vector<std::string>& names,
                                         bool exclude) {
  // With no names, nothing is addressed: the result is empty, or every field if `exclude` is set.
  // A field is listed once even if several names address it.
  std::vector<std::string> out;
  for (const auto& f : fields)
    if (addressed(f.name, names) != exclude) out.push_back(f.name);
  return out;
}

}  // namespace

// A name addresses the field itself and everything below it in the dotted hierarchy. "address"
// covers "address" and "address.city" but not "address2", because the next character has to be a
// dot. The length test comes first and keeps that index in range.
bool addressed(std::string_view full_name, const std::vector<std::string>& names) {
  return std::ranges::any_of(names, [&](const std::string& l) {
    return full_name == l ||
           (full_name.size() > l.size() && full_name.starts_with(l) && full_name[l.size()] == '.');
  });
}

}  // namespace folium_ui::forms_ui

namespace folium_ui {

void Forms::run_button(canvas::DocView& view, forms_ui::FormView& form) {
  using folium_forms::af::ButtonAction;
  using forms_ui::ButtonRefusal;
  using forms_ui::Fields;
  using forms_ui::selected_fields;
  namespace E = folium_engine;
  // Taken out of the form as it is read, so a refusal is reported once and not again on the next
  // call. The function goes on afterwards, since a pending action is stored separately.
  if (auto refusal = std::exchange(form.button_refusal, std::nullopt)) {
    using K = ButtonRefusal::Kind;
    switch (refusal->kind) {
      case K::NotFillable:
        notices_.notify("The document's security settings don't allow filling in form fields");
        break;
      case K::ReadOnly:
        notices_.notify("{name} is read-only", {{"name", refusal->name}});
        break;
      case K::NoAction:
        notices_.notify("{name} has no action", {{"name", refusal->name}});
        break;
    }
  }
  auto pressed = std::exchange(form.pending_button, std::nullopt);
  if (!pressed) return;
  const std::string& name = pressed->first;
  const E::Document* doc = documents_.document(view.doc);
  const std::uint64_t pages = doc != nullptr ? doc->info.pages.size() : 0;
  // With no pages, pages - 1 would wrap around to a huge number, so the last page is then 0.
  const std::uint64_t last = pages == 0 ? 0 : pages - 1;
  static const Fields kNone;
  // The list is held here: a button's script or command may edit the document and replace it.
  const E::SharedFields held = doc != nullptr ? doc->fields : nullptr;
  // With no document or no field list, the actions work on an empty list instead of a null
  // pointer.
  const Fields& fields = held ? *held : kNone;
  std::visit(
      [&](const auto& a) {
        using T = std::decay_t<decltype(a)>;
        if constexpr (std::is_same_v<T, ButtonAction::ResetForm>) {
          // Focus is dropped before the reset is queued. The edit isn't applied here; it is left
          // in view.queued_edit.
          form.focus.reset();
          E::Edit::ResetForm reset;
          // Names are filled in only if the action lists some. An action without a list leaves
          // `names` at its default, because selected_fields() would otherwise turn it into no
          // fields at all, or all of them with `exclude`.
          if (!a.fields.empty()) reset.names = selected_fields(fields, a.fields, a.exclude);
          view.queued_edit = E::Edit(std::move(reset));
        } else if constexpr (std::is_same_v<T, ButtonAction::Named>) {
          // The names are compared exactly, including case. Any other name leads to the notice
          // that it isn't supported.
          if (a.name == "Print")
            workspace_.run_command("file.print");
          else if (a.name == "SaveAs")
            workspace_.run_command("file.save_as");
          else if (a.name == "NextPage")
            view.step_page(true);
          else if (a.name == "PrevPage")
            view.step_page(false);
          else if (a.name == "FirstPage")
            view.go_to_page(0);
          else if (a.name == "LastPage")
            view.go_to_page(last);
          else
            notices_.notify("{name}: the {other} action isn't supported yet",
                       {{"name", name}, {"other", a.name}});
        } else if constexpr (std::is_same_v<T, ButtonAction::Uri>) {
          // Checked, and asked about, before anything is opened.
          dialogs_.ask_open_url(a.address, LinkSource::Button);
        } else if constexpr (std::is_same_v<T, ButtonAction::GoTo>) {
          // A target beyond the end goes to the last page: index 12 in a document of 5 pages
          // becomes 4.
          view.go_to_page(std::min<std::uint64_t>(a.page, last));
        } else if constexpr (std::is_same_v<T, ButtonAction::Hide>) {
          const auto names = selected_fields(fields, a.fields, false);
          // Leaves just this visitor. Nothing is queued, so an action that matches no field makes
          // no empty edit.
          if (names.empty()) return;
          E::Edit::RunScript effects;
          for (const auto& n : names) {
            folium_forms::scripting::FieldChange change;
            change.name = n;
            // 1 hides the field and 0 shows it; the batch name below follows the same test.
            change.display = a.hide ? 1u : 0u;
            effects.changes.push_back(std::move(change));
          }
          // The changes of all matched fields go into one edit, and the batch around it carries
          // the name for hiding or showing.
          E::Edit::Batch batch;
          batch.name = a.hide ? i18n::en("Hide a field") : i18n::en("Show a field");
          batch.edits.emplace_back(std::move(effects));
          view.queued_edit = E::Edit(std::move(batch));
        } else if constexpr (std::is_same_v<T, ButtonAction::SetLayers>) {
          std::vector<E::LayerStateChange> changes;
          for (const auto& [op, ref] : a.changes)
            changes.push_back({static_cast<std::uint8_t>(op), {ref.num, ref.gen}});
          // The page content is invalidated only if the call reports true.
          if (documents_.set_layer_state(view.doc, changes, a.preserve_radio))
            view.invalidate_content();
        } else if constexpr (std::is_same_v<T, ButtonAction::Alert>) {
          // The document's own words: not a catalogue text.
          notices_.notify(i18n::Text::quoting(a.message));
        } else if constexpr (std::is_same_v<T, ButtonAction::Submit>) {
          notices_.notify(
              "{name} submits the form to {url}; Folium doesn't send form "
              "data. Save the document to keep your entries.",
              {{"name", name}, {"url", a.target}});
        } else if constexpr (std::is_same_v<T, ButtonAction::ImportIcon>) {
          // Hooks may be unset, in which case the press does nothing.
          if (hooks_.choose_image) hooks_.choose_image(name);
        } else {
          // The branch for every alternative not named above. It needs a `script` member, so a new
          // kind of action without one fails to compile until it gets its own branch.
          if (hooks_.run_script) hooks_.run_script(view.doc, name, a.script);
        }
      },
      pressed->second.kind);
}

void Forms::sign_request(canvas::DocView& view, forms_ui::FormView& form) {
  // The request is taken out of the form, so it is handled once.
  auto name = std::exchange(form.sign_request, std::nullopt);
  if (!name) return;
  // A signed field shows what its signature is worth; an empty one is to be signed.
  const auto* doc = documents_.document(view.doc);
  // Without a document or a signature list, the field counts as unsigned. The entry has to be
  // signed as well as carry the field's name, so a listed but empty signature field still leads to
  // signing.
  const bool is_signed = doc && doc->signatures &&
                         std::ranges::any_of(*doc->signatures, [&](const auto& s) {
                           return s.is_signed && s.field_name == *name;
                         });
  if (!is_signed) {
    // `name` is moved from here, and the return after it keeps the code below from using the
    // emptied string.
    if (hooks_.sign) hooks_.sign(static_cast<std::uint32_t>(view.page), std::move(*name));
    return;
  }
  // The panel is opened first and doesn't depend on the hook, which then gets the name of the
  // field.
  workspace_.show_panel(RightPanel::Signatures);
  if (hooks_.show_signature) hooks_.show_signature(*name);
}

}  // namespace folium_ui
