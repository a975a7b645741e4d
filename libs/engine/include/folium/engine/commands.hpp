#pragma once
// What the session decides of the user commands: the kinds of rule that say whether a
// command can run for the active document, and how each kind reads the document. Each
// command's rule is declared with its label, icon, menu, shortcut and action by the
// screens' family it belongs to, beside the action; the order the commands are listed in
// and running a command by its id belong to the user interface.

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

// Whether a command with `rule` can run; `active` is null when there is no active
// document. Allocates nothing.
bool is_enabled(const Enablement& rule, const DocumentFacts* active);

// The label to show now for the command `id` whose own label is `label`: "Undo {}" /
// "Redo {}" with the newest step's text for edit.undo and edit.redo when there is one,
// else `label`.
std::string current_label(std::string_view id, std::string_view label,
                          const DocumentFacts* active);

// The same rules for the session's document `active` (none, or an id no document has,
// means no active document). Reads the document's editor, security handler, fields,
// comments, page marks and undo and redo stacks; allocates nothing except for the
// Encrypted kind, whose security summary is built and dropped.
bool is_enabled(const Enablement& rule, const Session& session, std::optional<DocId> active);
std::string current_label(std::string_view id, std::string_view label, const Session& session,
                          std::optional<DocId> active);

}  // namespace folium_engine::commands
