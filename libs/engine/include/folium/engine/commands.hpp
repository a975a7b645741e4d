#pragma once
// The command table: every user command with its menu, id, English label, icon, keyboard
// shortcut and the rule that decides whether it can run for the active document. Menus,
// the command palette, tooltips, shortcut handling, the shortcuts help and the control
// channel's command list are all built from this one table; running a command by its id
// belongs to the user interface.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "folium/engine/doc_id.hpp"

namespace folium_engine {
class Session;
}  // namespace folium_engine

namespace folium_edit {
// The kinds of page marks a document can carry: 0 header and footer, 1 watermark,
// 2 background (declared in full by the editing layer).
enum class MarkKind : std::uint8_t;
}  // namespace folium_edit

namespace folium_engine::commands {

// A keyboard shortcut: the key's name (a capital letter, a digit or ","), the platform's
// command modifier (Ctrl here), Shift, and the Control key as such.
struct Shortcut {
  std::string_view key;
  bool command = false;
  bool shift = false;
  bool control = false;

  // The shortcut's text: "Ctrl+Shift+S" (Ctrl once even with both command and control),
  // or with `mac` the symbol form "⇧⌘S" (⌃ for control, ⇧ shift, ⌘ command).
  std::string label(bool mac) const;
  // The number of modifiers set; shortcuts with more are matched first.
  int modifier_count() const { return int{command} + int{shift} + int{control}; }
  bool operator==(const Shortcut&) const = default;
};

// The rule of `is_enabled`. Each kind has a stored value (3 to 19, 13 unused); `Mark`
// is stored as its mark kind (0 to 2).
struct Enablement {
  enum class Kind : std::uint8_t {
    Always = 3,
    Document = 4,
    Assemble = 5,
    Modify = 6,
    Annotate = 7,
    Copy = 8,
    Fill = 9,
    ModifyComments = 10,
    ModifyFields = 11,
    Redactions = 12,
    Mark = 0,  // with `mark`
    Editable = 14,
    Encrypted = 15,
    Restricted = 16,
    Undo = 17,
    Redo = 18,
    CoverPage = 19,
  };
  Kind kind = Kind::Always;
  folium_edit::MarkKind mark{};  // only for Mark

  static constexpr Enablement of(Kind kind) { return Enablement{kind, folium_edit::MarkKind{}}; }
  static constexpr Enablement mark_of(folium_edit::MarkKind mark) {
    return Enablement{Kind::Mark, mark};
  }
  // The stored value: the kind's number, or the mark kind for Mark.
  constexpr std::uint8_t stored_value() const {
    return kind == Kind::Mark ? static_cast<std::uint8_t>(mark) : static_cast<std::uint8_t>(kind);
  }
  constexpr bool operator==(const Enablement& other) const {
    return kind == other.kind && (kind != Kind::Mark || mark == other.mark);
  }
};

// One entry of the table.
struct CommandSpec {
  std::optional<std::string_view>
      menu;                // "File", "Edit", "View", "Pages", "Help"; none for palette-only
  std::string_view id;     // dotted lower case, unique
  std::string_view label;  // English; "…" (U+2026) ends labels of commands that open a dialog
  std::string_view icon;   // an icon-set name
  std::optional<Shortcut> shortcut;
  Enablement enablement;
  bool while_typing = true;  // the shortcut also works while a text field has the focus
};

inline constexpr std::size_t kCommandCount = 186;

// The 186 commands in table order; menus list their entries in this order.
extern const std::array<CommandSpec, kCommandCount> COMMANDS;

// The entry whose id is exactly `id` (byte for byte: no trimming, case-sensitive).
const CommandSpec* command(std::string_view id);

// What the enablement rules read of the active document. The session fills it from the
// document; tests fill it directly. Pointers and spans borrow from the document.
struct DocumentFacts {
  bool editable = false;    // the document has its editor (the object layer read it)
  bool restricted = false;  // its security handler was opened without the owner password
  std::uint32_t permissions = 0xFFFFFFFF;  // the P value; read only when restricted
  bool encrypted = false;                  // the store has a security handler
  bool has_fields = false;
  bool has_comments = false;
  bool has_redaction_marks = false;
  std::span<const folium_edit::MarkKind> marks;
  // The English texts of the newest undo and redo steps; null when a stack is empty.
  const std::string* newest_undo = nullptr;
  const std::string* newest_redo = nullptr;
};

// Permission bits of the standard security handler.
inline constexpr std::uint32_t kPermissionModify = 0x8;
inline constexpr std::uint32_t kPermissionCopy = 0x10;
inline constexpr std::uint32_t kPermissionAnnotate = 0x20;
inline constexpr std::uint32_t kPermissionFillForms = 0x100;
inline constexpr std::uint32_t kPermissionAssemble = 0x400;
// The eight permission bits a restricted document may withhold.
inline constexpr std::uint32_t kPermissionMask = 0xF3C;

// Whether `spec` can run; `active` is null when there is no active document. Allocates
// nothing.
bool is_enabled(const CommandSpec& spec, const DocumentFacts* active);

// The label to show now: "Undo {}" / "Redo {}" with the newest step's text for edit.undo
// and edit.redo when there is one, else the table label.
std::string current_label(const CommandSpec& spec, const DocumentFacts* active);

// The same rules for the session's document `active` (none, or an id no document has,
// means no active document). Reads the document's editor, security handler, fields,
// comments, page marks and undo and redo stacks; allocates nothing except for the
// Encrypted kind, whose security summary is built and dropped.
bool is_enabled(const CommandSpec& spec, const Session& session, std::optional<DocId> active);
std::string current_label(const CommandSpec& spec, const Session& session,
                          std::optional<DocId> active);

// The entry whose shortcut matches a key pressed with Ctrl (the command modifier, which
// also stands for the Control key here) and Shift as given. An entry without Shift also
// matches with Shift held, so entries with more modifiers are tried first (Ctrl+Shift+Z
// before Ctrl+Z); while a text field has the focus, entries that are not `while_typing`
// are skipped so the text field gets those keys.
const CommandSpec* match_shortcut(std::string_view key, bool ctrl, bool shift,
                                  bool text_field_focused);

}  // namespace folium_engine::commands
