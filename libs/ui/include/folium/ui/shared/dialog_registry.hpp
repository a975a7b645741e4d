#pragma once
// The dialogs by id, registered by the family each belongs to: the id (its name, the text
// the state report and the stand-in show), what the host draws for the open dialog, how
// wide it makes it, its pages, the buttons of its footer and what confirming it does, and
// how its draft is made. An id without an entry gets the stand-in (its name and Close). A
// family adds its dialogs in its own registration, which the composition root calls once.
// These are facts of the dialogs, the same for every application. What a family object
// draws itself it binds in each application as its own member, capturing itself
// (`DialogBindings`), once the composition root has made it.

#include <functional>
#include <map>
#include <span>
#include <string_view>
#include <vector>

#include "folium/ui/dialog.hpp"
#include "folium/ui/dialog_drafts.hpp"
#include "folium/ui/forward.hpp"

namespace folium_ui::dialogs {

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

// A dialog's entry: how wide its content is, what the host draws for it and the names of
// its pages, in their order, for a dialog that has pages. A dialog whose content is its
// family object's own is `bound`: that object binds its body (and its footer or
// confirmation) in each application, once it exists (`DialogBindings`).
struct DialogEntry {
  float width = kDialogWidth;
  HostBody host_body = nullptr;
  HostFooter host_footer = nullptr;
  HostConfirm host_confirm = nullptr;
  bool bound = false;
  std::span<const std::string_view> pages{};

  // The same entry with its pages, named as the state report gives them.
  DialogEntry with_pages(std::span<const std::string_view> names) const {
    DialogEntry entry = *this;
    entry.pages = names;
    return entry;
  }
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

// One application's bindings by id, made by its family objects once they exist. The host
// draws a bound part in place of the entry's own.
class DialogBindings {
 public:
  // Binding an id a second time is a programming error, and so is binding an id that was
  // not registered or binding nothing: the first binding stays and the id is listed in
  // `refused`.
  void bind(DialogId kind, DialogBinding binding);
  // The id's binding; none for an id nobody bound.
  const DialogBinding* find(DialogId kind) const;
  const std::vector<DialogId>& refused() const { return refused_; }

 private:
  std::map<DialogId, DialogBinding> bound_;
  std::vector<DialogId> refused_;
};

class DialogRegistry {
 public:
  // The dialog's entry under its id. Registering an id a second time is a programming
  // error, and so is the empty id: the first registration stays and the id is listed in
  // `duplicates` (the empty one is dropped).
  void add(DialogId kind, DialogEntry entry);
  // The id alone, for a dialog not built yet (the stand-in shows its name).
  void add_name(DialogId kind);
  // The id's entry; none for an id nobody registered an entry for.
  const DialogEntry* find(DialogId kind) const;
  // Whether `kind` was registered, with an entry or alone.
  bool has(DialogId kind) const;
  // Every registered id, in the order the families registered them.
  const std::vector<DialogId>& ids() const { return ids_; }
  // The names of the id's pages, in their order; none for a dialog without pages.
  std::span<const std::string_view> pages(DialogId kind) const;
  // The id's draft, registered once like its entry, after it (a second one, or one for an
  // id not registered, is listed too).
  void add_draft(DialogId kind, DraftKind draft);
  // How the id's draft is made; none for a dialog without a draft.
  const DraftKind* draft(DialogId kind) const;
  const std::vector<DialogId>& duplicates() const { return duplicates_; }

 private:
  struct Slot {
    DialogEntry entry;
    DraftKind draft;
  };
  Slot* slot(DialogId kind);
  const Slot* slot(DialogId kind) const;

  std::map<DialogId, Slot> slots_;
  std::vector<DialogId> ids_;
  std::vector<DialogId> duplicates_;
};

// Every family's registrations, made once on first use by the composition root.
const DialogRegistry& dialog_registry();

// The body of a dialog not built yet: its name and one "Close".
float stand_in(loom_ui::gui::Ui& ui, Host& host, DialogOutcome& outcome);

}  // namespace folium_ui::dialogs
