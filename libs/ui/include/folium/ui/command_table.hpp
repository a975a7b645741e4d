#pragma once
// The command table: every user command with its menu, id, English label, icon, keyboard
// shortcut and the rule that decides whether it can run. Each family declares its
// commands, each with its rule, beside their actions (a `Declaration` at the head of each
// entry of its table); the session reads the document for the rule, and the order of the
// families in the composition root is the order the commands are listed in. Menus, the
// command palette, tooltips, shortcut handling, the shortcuts help and the control
// channel's command list are all built from the table the two make together.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "folium/engine/commands.hpp"
#include "folium/ui/forward.hpp"

namespace folium_ui::commands {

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
  constexpr int modifier_count() const { return int{command} + int{shift} + int{control}; }
  bool operator==(const Shortcut&) const = default;
};

// The rules a declaration names, as `when::Document`: the kinds of
// `folium_engine::commands::Enablement`, and one per kind of page mark.
namespace when {
using folium_engine::commands::Enablement;
using Kind = Enablement::Kind;
inline constexpr Enablement Always = Enablement::of(Kind::Always);
inline constexpr Enablement Document = Enablement::of(Kind::Document);
inline constexpr Enablement Assemble = Enablement::of(Kind::Assemble);
inline constexpr Enablement Modify = Enablement::of(Kind::Modify);
inline constexpr Enablement Annotate = Enablement::of(Kind::Annotate);
inline constexpr Enablement Copy = Enablement::of(Kind::Copy);
inline constexpr Enablement Fill = Enablement::of(Kind::Fill);
inline constexpr Enablement ModifyComments = Enablement::of(Kind::ModifyComments);
inline constexpr Enablement ModifyFields = Enablement::of(Kind::ModifyFields);
inline constexpr Enablement Redactions = Enablement::of(Kind::Redactions);
inline constexpr Enablement Editable = Enablement::of(Kind::Editable);
inline constexpr Enablement Encrypted = Enablement::of(Kind::Encrypted);
inline constexpr Enablement Restricted = Enablement::of(Kind::Restricted);
inline constexpr Enablement Undo = Enablement::of(Kind::Undo);
inline constexpr Enablement Redo = Enablement::of(Kind::Redo);
inline constexpr Enablement CoverPage = Enablement::of(Kind::CoverPage);
// A page mark of the kind is on the document (0 header and footer, 1 watermark,
// 2 background, as the editing layer numbers them).
inline constexpr Enablement HeaderFooter = Enablement::mark_of(folium_edit::MarkKind{0});
inline constexpr Enablement Watermark = Enablement::mark_of(folium_edit::MarkKind{1});
inline constexpr Enablement Background = Enablement::mark_of(folium_edit::MarkKind{2});
}  // namespace when

// What a family declares of one of its commands, beside its action.
struct Declaration {
  std::string_view id;  // dotted lower case, unique
  // When the command can run for the active document (the session reads the document).
  folium_engine::commands::Enablement enablement;
  std::string_view label;  // English; "…" (U+2026) ends labels of commands that open a dialog
  std::string_view icon;   // an icon-set name
  // "File", "Edit", "View", "Pages", "Help"; none for palette-only
  std::optional<std::string_view> menu = std::nullopt;
  std::optional<Shortcut> shortcut = std::nullopt;
  bool while_typing = true;  // the shortcut also works while a text field has the focus
  // What the family asks of the active tab's view beyond its rule (the cover
  // page needs two pages side by side); none when the rule alone decides.
  bool (*view_allows)(const canvas::DocView& view) = nullptr;
};

// What a family that keeps its commands as a table of entries declares: the entry, a
// declaration with the member of `Family` that carries it out, given `Args` (the id and the
// view, the view alone or nothing); and that the family is never copied, as its commands
// are bound to it where it is.
template <class Family, class... Args>
class FamilyTable {
 public:
  struct Entry : Declaration {
    void (Family::*action)(Args...);
  };
  FamilyTable(const FamilyTable&) = delete;
  FamilyTable& operator=(const FamilyTable&) = delete;

 protected:
  FamilyTable() = default;
};

// The declarations of the families' tables, gathered by the composition root.
using Declarations = std::vector<const Declaration*>;

// Adds each entry of a family's table (each a Declaration, with its action) to `out`.
template <class Table>
void declare(Declarations& out, const Table& table) {
  for (const auto& entry : table) out.push_back(&static_cast<const Declaration&>(entry));
}

// One entry of the table: a family's declaration.
struct CommandSpec : Declaration {};

// The commands in the families' order; menus list their entries in this order. The
// composition root makes it once from the families' declarations (app/command_table.cpp).
std::span<const CommandSpec> table();

// The entry whose id is exactly `id` (byte for byte: no trimming, case-sensitive).
const CommandSpec* command(std::string_view id);

// The entry whose shortcut matches a key pressed with Ctrl (the command modifier, which
// also stands for the Control key here) and Shift as given. An entry without Shift also
// matches with Shift held, so entries with more modifiers are tried first (Ctrl+Shift+Z
// before Ctrl+Z); while a text field has the focus, entries that are not `while_typing`
// are skipped so the text field gets those keys.
const CommandSpec* match_shortcut(std::string_view key, bool ctrl, bool shift,
                                  bool text_field_focused);

// The session's rules and label of the moment for an entry (folium/engine/commands.hpp).
inline bool is_enabled(const CommandSpec& spec,
                       const folium_engine::commands::DocumentFacts* active) {
  return folium_engine::commands::is_enabled(spec.enablement, active);
}
inline bool is_enabled(const CommandSpec& spec, const folium_engine::Session& session,
                       std::optional<folium_engine::DocId> active) {
  return folium_engine::commands::is_enabled(spec.enablement, session, active);
}
inline std::string current_label(const CommandSpec& spec,
                                 const folium_engine::commands::DocumentFacts* active) {
  return folium_engine::commands::current_label(spec.id, spec.label, active);
}
inline std::string current_label(const CommandSpec& spec, const folium_engine::Session& session,
                                 std::optional<folium_engine::DocId> active) {
  return folium_engine::commands::current_label(spec.id, spec.label, session, active);
}

}  // namespace folium_ui::commands

namespace folium_ui {
// The families name their commands' rules as `when::Document`.
namespace when = commands::when;
}  // namespace folium_ui
