#pragma once
// The dialogs by kind, registered by the family each belongs to: the kind's name (the text
// the state report and the stand-in show), what the host draws for the open dialog, how
// wide it makes it, the buttons of its footer and what confirming it does, and how its
// draft is made. A kind without an entry gets the stand-in (its name and Close). A family adds its
// dialogs in its own `register_*_dialogs`; the list of those calls is in dialogs/registry.cpp.
// These are facts of the kinds, the same for every application. What a family object draws
// itself it binds in each application as its own member, capturing itself
// (`DialogBindings`), once the composition root has made it.

#include <array>
#include <functional>
#include <string_view>
#include <vector>

#include "folium/ui/app/state_names.hpp"
#include "folium/ui/dialogs/drafts.hpp"

namespace loom_ui::gui {
class Ui;
}  // namespace loom_ui::gui

namespace folium_ui::dialogs {

struct DialogOutcome;
struct Column;
struct Host;

// The width the host gives a dialog's content unless its entry says otherwise.
inline constexpr float kDialogWidth = 520;

// What the host draws and runs for a dialog, from the host (its services, the open dialog
// and the drafts): the body draws the content, writes the decision into the outcome (whose
// `dialog` is the open one) and gives the height it used; the footer puts its buttons in
// the shared footer from the column's y (none gives OK and Cancel while the Properties
// drafts hold changes, else Close); the confirmation is what the host does once the dialog
// was confirmed (the step `confirmed_step` gives).
using HostBody = float (*)(loom_ui::gui::Ui& ui, Host& host, DialogOutcome& outcome);
using HostFooter = void (*)(Column& col, Host& host, DialogOutcome& outcome);
using HostConfirm = void (*)(Host& host);

// A kind's entry: how wide its content is and what the host draws for it. A dialog whose
// content is its family object's own is `bound`: that object binds its body (and its
// footer or confirmation) in each application, once it exists (`DialogBindings`).
struct DialogEntry {
  float width = kDialogWidth;
  HostBody host_body = nullptr;
  HostFooter host_footer = nullptr;
  HostConfirm host_confirm = nullptr;
  bool bound = false;
};

// An entry of the host's form.
inline DialogEntry hosted(HostBody body, float width = kDialogWidth, HostFooter footer = nullptr,
                          HostConfirm confirm = nullptr) {
  return {.width = width, .host_body = body, .host_footer = footer, .host_confirm = confirm};
}

// An entry whose body its family object binds.
inline DialogEntry bound(float width = kDialogWidth) { return {.width = width, .bound = true}; }

// The part of a dialog a family object draws and does itself, capturing that object: the
// body and the footer as the host's are, without the host (the object keeps the services it
// needs), and the confirmation, given the host for its operations and the dialog's draft.
using DialogBody = std::function<float(loom_ui::gui::Ui& ui, DialogOutcome& outcome)>;
using DialogFooter = std::function<void(Column& col, DialogOutcome& outcome)>;
using DialogConfirm = std::function<void(Host& host)>;

struct DialogBinding {
  DialogBody body;
  DialogFooter footer;
  DialogConfirm confirm;
};

// The binding of a body that is a member of `object`.
template <class T>
DialogBinding drawn_by(T& object, float (T::*body)(loom_ui::gui::Ui&, DialogOutcome&)) {
  return {.body = [&object, body](loom_ui::gui::Ui& ui, DialogOutcome& outcome) {
    return (object.*body)(ui, outcome);
  }};
}

// One application's bindings by kind, made by its family objects once they exist. The
// host draws a bound part in place of the entry's own.
class DialogBindings {
 public:
  // Binding a kind a second time is a programming error, and so is binding a kind that was
  // not registered or binding nothing: the first binding stays and the kind is listed in
  // `refused`.
  void bind(Dialog::Kind kind, DialogBinding binding);
  // The kind's binding; none for a kind nobody bound.
  const DialogBinding* find(Dialog::Kind kind) const;
  const std::vector<Dialog::Kind>& refused() const { return refused_; }

 private:
  std::array<DialogBinding, Dialog::kKinds> bound_{};
  std::vector<Dialog::Kind> refused_;
};

class DialogRegistry {
 public:
  // The kind's entry under its name. Registering a kind a second time is a programming
  // error: the first registration stays and the kind is listed in `duplicates`.
  void add(Dialog::Kind kind, std::string_view name, DialogEntry entry);
  // The name alone, for a kind whose dialog is not built yet (the stand-in shows it).
  void add_name(Dialog::Kind kind, std::string_view name);
  // The kind's entry; none for a kind nobody registered.
  const DialogEntry* find(Dialog::Kind kind) const;
  // The kind's name; empty for a kind nobody named.
  std::string_view name(Dialog::Kind kind) const;
  // The kind's draft, registered once like its entry (a second one is listed too).
  void add_draft(Dialog::Kind kind, DraftKind draft);
  // How the kind's draft is made; none for a kind without a draft.
  const DraftKind* draft(Dialog::Kind kind) const;
  const std::vector<Dialog::Kind>& duplicates() const { return duplicates_; }

 private:
  std::array<DialogEntry, Dialog::kKinds> entries_{};
  std::array<std::string_view, Dialog::kKinds> names_{};
  std::array<DraftKind, Dialog::kKinds> drafts_{};
  std::vector<Dialog::Kind> duplicates_;
};

// Every family's registrations, made once on first use.
const DialogRegistry& dialog_registry();

// The body of a dialog not built yet: its name and one "Close".
float stand_in(loom_ui::gui::Ui& ui, Host& host, DialogOutcome& outcome);

// The families' registrations (each in its own folder).
void register_host_dialogs(DialogRegistry& registry);
void register_page_dialogs(DialogRegistry& registry);
void register_form_dialogs(DialogRegistry& registry);
void register_comment_dialogs(DialogRegistry& registry);
void register_script_dialogs(DialogRegistry& registry);
void register_action_dialogs(DialogRegistry& registry);
void register_print_dialogs(DialogRegistry& registry);
void register_redaction_dialogs(DialogRegistry& registry);
void register_export_dialogs(DialogRegistry& registry);
void register_fill_sign_dialogs(DialogRegistry& registry);
void register_ocr_dialogs(DialogRegistry& registry);
void register_signature_viewer_dialogs(DialogRegistry& registry);
void register_digital_id_dialogs(DialogRegistry& registry);

}  // namespace folium_ui::dialogs
