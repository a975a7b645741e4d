#pragma once
// The dialog host: every frame it draws the pending prompts (the open password, saving
// before a close, a link a document wants to open, the update dialog, the permissions
// password) and the one open dialog, each on a modal layer of its own, and then carries
// out what the user decided there (the outcome and its steps: folium/ui/dialog_outcome.hpp).
// The operations tests watch are reached through `Services`; a dialog's body, footer and
// confirmation are found by its id in the dialog registry (folium/ui/shared/dialog_registry.hpp), or in
// the application's bindings where its family object draws it.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "folium/engine/doc_id.hpp"
#include "folium/engine/edit.hpp"
#include "folium/engine/protection.hpp"
#include "folium/organize/view.hpp"
#include "folium/render/inspect/doc_info.hpp"
#include "folium/ui/dialog.hpp"
#include "folium/ui/dialog_drafts.hpp"
#include "folium/ui/dialog_outcome.hpp"
#include "folium/ui/shared/dialog_parts.hpp"
#include "folium/ui/shared/dialog_registry.hpp"
#include "folium/ui/shared/dialog_services.hpp"
#include "folium/ui/shared/file_reading.hpp"
#include "folium/ui/forward.hpp"
#include "folium/ui/link_request.hpp"
#include "folium/ui/look/theme.hpp"
#include "loom/ui/gui/context.hpp"

namespace folium_ui {

namespace dialogs {

// What `password_modal` reports for one frame.
enum class PromptAction : std::uint8_t { Submit, Cancel, None };

// A change held back until the user agrees to break the document's certification, which
// permits no changes (`level` 1) or form filling and signing only (`level` 2);
// `reason_only` says how a refusal of it is told.
struct CertifiedChange {
  folium_engine::DocId doc;
  folium_engine::Edit edit;
  bool reason_only = false;
  std::uint8_t level = 1;
};

// The host's own slots in the application: the open dialog and how often it changed,
// whether the permissions prompt is up, the link waiting for its prompt and the last one
// handed on, the services, the clock, and the store of the dialogs' drafts (each
// draft's type belongs to the family of its dialog; folium/ui/dialog_drafts.hpp).
struct HostState {
  // The one open modal dialog; none while no dialog is open.
  std::optional<Dialog> dialog;
  // How many times the frame found another dialog than the frame before.
  std::uint64_t generation = 0;
  // Whether the permissions-password prompt is in front, as the frame last drew it.
  bool permissions_prompt_open = false;
  std::optional<LinkRequest> link_request;
  // The first change asked of a certified document that its certification does not permit,
  // waiting for the user's answer in its prompt.
  std::optional<CertifiedChange> certified_change;
  // The address last handed to the window system to open.
  std::optional<std::string> last_url;
  // The edits the Document Properties drafts hold (the Properties body provides it); no
  // function, as for every dialog but Properties, means no changes.
  std::function<std::vector<folium_engine::Edit>()> draft_changes;
  // The clock the recovery list reads, in whole seconds since 1970 (the system clock).
  std::function<std::int64_t()> now;
  Services services;
  DraftStore drafts;
  // The family objects' bodies, footers and confirmations, bound once they exist.
  DialogBindings bindings;
};

// Applies one frame's outcome; `at_start` is the dialog that was open when the frame
// began.
void apply_outcome(Host& host, DialogOutcome& outcome, std::optional<Dialog> at_start);
// The open dialog on its modal layer: its body, the closing by Escape or the backdrop (a
// backdrop click keeps a dialog whose drafts hold changes), then the frame's outcome.
// Nothing without an open dialog.
void draw_open(Host& host, loom_ui::gui::Context& ctx);
// What confirming the dialog does (its registration's `confirm`), given while it is open.
DialogStep confirmed_step(Dialog dialog);
// The width the host gives a dialog's content.
float content_width(Dialog dialog);
// The answer the keys give while a close waits: Enter saves, Escape cancels, Ctrl+D,
// Alt+D and Alt+N don't save. The key is consumed; nothing when none was pressed.
std::optional<SaveChoice> close_flow_keys(loom_ui::gui::Context& ctx);

// ---- Prompts ----
// The masked password prompt: a title, a message, the field over `buffer` and the
// optional error line (English; translated here). `topmost` decides whether the field
// takes the keyboard.
PromptAction password_modal(loom_ui::gui::Context& ctx, std::string_view id, std::string_view title,
                            std::string_view message, std::string_view confirm, std::string& buffer,
                            const std::optional<std::string>& error);
// A name for the save prompt's title: whole up to 80 characters, else its first 59,
// "…" and its last 20. A byte that does not start a valid UTF-8 sequence counts as one
// character and is shown as U+FFFD.
std::string shortened_name(std::string_view name);

// ---- Document Properties ----
// The edits the Properties drafts hold: each information text whose trimmed form
// differs from the document's, carrying the text as typed, then one initial-view edit
// carrying the whole view draft when any of its fields differs from the document's.
// Empty without an information draft or without the draft's document.
std::vector<folium_engine::Edit> draft_changes(const Host& host);
// "1024.0 KB (1048575 bytes)": the size in MB or KB with one decimal (or the byte count
// below 1 KB), then the byte count in parentheses.
std::string size_text(std::uint64_t bytes);
// The closed Magnification box: the entry's name, or "150%" for a custom zoom (English
// names; translated when drawn).
std::string magnification_text(const folium_organize::view::OpenZoom& zoom);
// The language field's text as stored: trimmed of white space at both ends, none when
// nothing is left.
std::optional<std::string> stored_language(std::string_view typed);
// The revisions the Advanced tab offers to open: N-1 down to 1, at most 12 of them.
std::vector<std::uint32_t> revision_buttons(std::size_t revisions);
// A font's value on the Fonts tab: its subtype, its encoding and how it is embedded.
std::string font_text(const folium_render::inspect::FontInfo& font);
// The Security tab's permission rows for a summary: (English label, value).
std::vector<std::pair<std::string, std::string>> permission_rows(
    const folium_engine::SecuritySummary& summary);

// The rows of the keyboard-shortcuts dialog, in order: (shortcut, action).
std::vector<std::pair<std::string, std::string>> shortcut_rows();

// Removes secrets from memory so that they do not linger once dropped.
void wipe(std::string& secret);

}  // namespace dialogs
}  // namespace folium_ui
