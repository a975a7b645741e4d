// What a pressed push button does, carried out by the document area in the frame of the
// press: the refusal it was given, or its action. Texts from the document (alert messages,
// field names, addresses) are shown as written; a submit button never sends anything.

#include <algorithm>
#include <type_traits>
#include <variant>

#include "folium/engine/edit.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/content/content_ui.hpp"
#include "folium/ui/documents/document_links.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/dialogs/dialogs.hpp"
#include "folium/ui/scripts/script_console.hpp"
#include "folium/ui/canvas/doc_view.hpp"
#include "folium/ui/forms/forms_ui.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/app/signing.hpp"
#include "folium/ui/sign/panel.hpp"
#include "folium/ui/sign/sign_ui.hpp"
#include "folium/ui/app/right_panel.hpp"

namespace folium_ui::forms_ui {

namespace {

using folium_forms::af::ButtonAction;
namespace E = folium_engine;

// The names of the fields `names` addresses (or does not, with `exclude`), in field order.
std::vector<std::string> selected_fields(const Fields& fields, const std::vector<std::string>& names,
                                         bool exclude) {
  std::vector<std::string> out;
  for (const auto& f : fields)
    if (addressed(f.name, names) != exclude) out.push_back(f.name);
  return out;
}

void not_built(FoliumApp& app, std::string_view what) {
  app.notify("{what} is not built yet", {{"what", i18n::t(what)}});
}

}  // namespace

bool addressed(std::string_view full_name, const std::vector<std::string>& names) {
  return std::ranges::any_of(names, [&](const std::string& l) {
    return full_name == l ||
           (full_name.size() > l.size() && full_name.starts_with(l) && full_name[l.size()] == '.');
  });
}

void run_button(FoliumApp& app, canvas::DocView& view, FormView& form) {
  if (auto refusal = std::exchange(form.button_refusal, std::nullopt)) {
    using K = ButtonRefusal::Kind;
    switch (refusal->kind) {
      case K::NotFillable:
        app.notify("The document's security settings don't allow filling in form fields");
        break;
      case K::ReadOnly:
        app.notify("{name} is read-only", {{"name", refusal->name}});
        break;
      case K::NoAction:
        app.notify("{name} has no action", {{"name", refusal->name}});
        break;
    }
  }
  auto pressed = std::exchange(form.pending_button, std::nullopt);
  if (!pressed) return;
  const std::string& name = pressed->first;
  const E::Document* doc = app.session.get(view.doc);
  const std::uint64_t pages = doc != nullptr ? doc->info.pages.size() : 0;
  const std::uint64_t last = pages == 0 ? 0 : pages - 1;
  static const Fields kNone;
  // The list is held here: a button's script or command may edit the document and replace it.
  const E::SharedFields held = doc != nullptr ? doc->fields : nullptr;
  const Fields& fields = held ? *held : kNone;
  std::visit(
      [&](const auto& a) {
        using T = std::decay_t<decltype(a)>;
        if constexpr (std::is_same_v<T, ButtonAction::ResetForm>) {
          form.focus.reset();
          E::Edit::ResetForm reset;
          if (!a.fields.empty()) reset.names = selected_fields(fields, a.fields, a.exclude);
          view.queued_edit = E::Edit(std::move(reset));
        } else if constexpr (std::is_same_v<T, ButtonAction::Named>) {
          if (a.name == "Print")
            (void)app.execute("file.print");
          else if (a.name == "SaveAs")
            (void)app.execute("file.save_as");
          else if (a.name == "NextPage")
            view.step_page(true);
          else if (a.name == "PrevPage")
            view.step_page(false);
          else if (a.name == "FirstPage")
            view.go_to_page(0);
          else if (a.name == "LastPage")
            view.go_to_page(last);
          else
            app.notify("{name}: the {other} action isn't supported yet",
                       {{"name", name}, {"other", a.name}});
        } else if constexpr (std::is_same_v<T, ButtonAction::Uri>) {
          // Checked, and asked about, before anything is opened.
          document_links::request_document_url(app, a.address, LinkSource::Button);
        } else if constexpr (std::is_same_v<T, ButtonAction::GoTo>) {
          view.go_to_page(std::min<std::uint64_t>(a.page, last));
        } else if constexpr (std::is_same_v<T, ButtonAction::Hide>) {
          const auto names = selected_fields(fields, a.fields, false);
          if (names.empty()) return;
          E::Edit::RunScript effects;
          for (const auto& n : names) {
            folium_forms::scripting::FieldChange change;
            change.name = n;
            change.display = a.hide ? 1u : 0u;
            effects.changes.push_back(std::move(change));
          }
          E::Edit::Batch batch;
          batch.name = a.hide ? i18n::en("Hide a field") : i18n::en("Show a field");
          batch.edits.emplace_back(std::move(effects));
          view.queued_edit = E::Edit(std::move(batch));
        } else if constexpr (std::is_same_v<T, ButtonAction::SetLayers>) {
          std::vector<E::LayerStateChange> changes;
          for (const auto& [op, ref] : a.changes)
            changes.push_back({static_cast<std::uint8_t>(op), {ref.num, ref.gen}});
          if (app.session.set_layer_state(view.doc, changes, a.preserve_radio))
            view.invalidate_content();
        } else if constexpr (std::is_same_v<T, ButtonAction::Alert>) {
          // The document's own words: not a catalogue text.
          app.notify(i18n::Text::quoting(a.message));
        } else if constexpr (std::is_same_v<T, ButtonAction::Submit>) {
          app.notify(
              "{name} submits the form to {url}; Folium doesn't send form "
              "data. Save the document to keep your entries.",
              {{"name", name}, {"url", a.target}});
        } else if constexpr (std::is_same_v<T, ButtonAction::ImportIcon>) {
          content_ui::choose_field_image(app, name);
        } else {
          app.scripts->run_button(view.doc, name, a.script);
        }
      },
      pressed->second.kind);
}

void sign_request(FoliumApp& app, canvas::DocView& view, FormView& form) {
  auto name = std::exchange(form.sign_request, std::nullopt);
  if (!name) return;
  // A signed field shows what its signature is worth; an empty one is to be signed.
  const auto* doc = app.session.get(view.doc);
  const bool is_signed = doc && doc->signatures &&
                         std::ranges::any_of(*doc->signatures, [&](const auto& s) {
                           return s.is_signed && s.field_name == *name;
                         });
  if (!is_signed) {
    sign_ui::start_signing(app, static_cast<std::uint32_t>(view.page), std::nullopt,
                           std::move(*name), std::nullopt);
    return;
  }
  app.choose_right_panel(RightPanel::Signatures);
  auto& expanded = app.signing->signatures.expanded;
  if (std::ranges::find(expanded, *name) == expanded.end()) expanded.push_back(*name);
}

}  // namespace folium_ui::forms_ui
