#pragma once
// The dialogs by kind, registered by the family each belongs to: the kind's name (the text
// the state report and the stand-in show), what the host draws for the open dialog, how
// wide it makes it, the buttons of its footer and what confirming it does, and how its
// draft is made. A kind without an entry gets the stand-in (its name and Close). A family adds its
// dialogs in its own `register_*_dialogs`; the list of those calls is in dialogs/registry.cpp.

#include <array>
#include <string_view>
#include <vector>

#include "folium/ui/app/state_names.hpp"
#include "folium/ui/dialogs/drafts.hpp"

namespace loom_ui::gui {
class Ui;
}  // namespace loom_ui::gui

namespace folium_ui {
class FoliumApp;
}  // namespace folium_ui

namespace folium_ui::dialogs {

struct DialogOutcome;
struct Services;
struct Column;
struct Host;

// A dialog's body: draws the content, writes the decision into the outcome (whose
// `dialog` is the open one) and gives the height it used.
using DialogBody = float (*)(loom_ui::gui::Ui& ui, FoliumApp& app, DialogOutcome& outcome);

// The width the host gives a dialog's content unless its entry says otherwise.
inline constexpr float kDialogWidth = 520;

// The buttons a dialog puts in the shared footer, from the column's y; none gives OK and
// Cancel while the Properties drafts hold changes, else Close.
using DialogFooter = void (*)(Column& col, const FoliumApp& app, DialogOutcome& outcome);
// What the host does once the dialog was confirmed (the step `confirmed_step` gives).
using DialogConfirm = void (*)(FoliumApp& app, Services& services);

// The same three in the host's form: drawn and run from the host (its services, the open
// dialog and the drafts), without the application. An entry gives one body, in either form.
using HostBody = float (*)(loom_ui::gui::Ui& ui, Host& host, DialogOutcome& outcome);
using HostFooter = void (*)(Column& col, Host& host, DialogOutcome& outcome);
using HostConfirm = void (*)(Host& host);

struct DialogEntry {
  DialogBody body = nullptr;
  float width = kDialogWidth;
  DialogFooter footer = nullptr;
  DialogConfirm confirm = nullptr;
  HostBody host_body = nullptr;
  HostFooter host_footer = nullptr;
  HostConfirm host_confirm = nullptr;
};

// An entry of the host's form.
inline DialogEntry hosted(HostBody body, float width = kDialogWidth, HostFooter footer = nullptr,
                          HostConfirm confirm = nullptr) {
  return {.width = width, .host_body = body, .host_footer = footer, .host_confirm = confirm};
}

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
float stand_in_body(loom_ui::gui::Ui& ui, FoliumApp& app, DialogOutcome& outcome);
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
