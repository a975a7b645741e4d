// The command table: the families' declarations, each with its rule, in the order of the
// families here. The composition root knows every family, so it gathers their tables here
// once; the families and the rest of the screens read the result.

#include "folium/ui/command_table.hpp"

#include "folium/ui/actions/action_wizard.hpp"
#include "folium/ui/app/family_entries.hpp"
#include "folium/ui/canvas/family.hpp"
#include "folium/ui/chrome/family.hpp"
#include "folium/ui/combine/workspace.hpp"
#include "folium/ui/command_registry.hpp"
#include "folium/ui/comments/family.hpp"
#include "folium/ui/content/family.hpp"
#include "folium/ui/documents/family.hpp"
#include "folium/ui/export/family.hpp"
#include "folium/ui/fill_sign/family.hpp"
#include "folium/ui/forms/family.hpp"
#include "folium/ui/home/family.hpp"
#include "folium/ui/measure/family.hpp"
#include "folium/ui/camera/capture.hpp"
#include "folium/ui/ocr/recognition.hpp"
#include "folium/ui/pages/page_operations.hpp"
#include "folium/ui/panels/panels.hpp"
#include "folium/ui/print/family.hpp"
#include "folium/ui/redaction/family.hpp"
#include "folium/ui/scripts/script_console.hpp"
#include "folium/ui/sign/family.hpp"

namespace folium_ui::commands {

namespace {

// Every family's declarations; their order here is the order the commands are listed in
// (the files' own commands and printing first, as the File menu and the shortcuts list
// begin with them).
Declarations declarations() {
  Declarations out;
  declare(out, DocumentFiles::entries());
  declare(out, PrintFamily::entries());
  declare_app_commands(out);
  declare(out, ViewCommands::entries());
  declare(out, chrome::Chrome::entries());
  panels::declare_commands(out);
  declare(out, PageCommands::entries());
  declare(out, PageCommands::not_built());
  declare(out, CommentCommands::entries());
  declare(out, Forms::entries());
  declare(out, HomeScreen::entries());
  declare(out, CombineWorkspace::entries());
  declare(out, ScriptConsole::entries());
  declare(out, ActionWizard::entries());
  ContentTools::declare_commands(out);
  declare_security_commands(out);
  declare(out, Redaction::entries());
  declare(out, Redaction::not_built());
  declare(out, sign_ui::SignFamily::entries());
  declare(out, fill_sign::FillSign::entries());
  declare_a11y_commands(out);
  declare(out, Measuring::entries());
  declare(out, ExportFamily::entries());
  declare_optimize_commands(out);
  declare(out, TextRecognition::entries());
  declare(out, TextRecognition::not_built());
  declare(out, CameraCapture::entries());
  declare_compare_commands(out);
  return out;
}

std::vector<CommandSpec> make_table() {
  std::vector<CommandSpec> table;
  for (const Declaration* declaration : declarations()) table.push_back(CommandSpec{*declaration});
  return table;
}

}  // namespace

std::string Shortcut::label(bool mac) const {
  std::string out;
  if (mac) {
    if (control) out += "\u2303";
    if (shift) out += "\u21E7";
    if (command) out += "\u2318";
    out += key;
    return out;
  }
  // Both modifiers are Ctrl on this platform: name it once.
  if (command || control) out += "Ctrl+";
  if (shift) out += "Shift+";
  out += key;
  return out;
}

std::span<const CommandSpec> table() {
  static const std::vector<CommandSpec> kTable = make_table();
  return kTable;
}

const CommandSpec* command(std::string_view id) {
  for (const CommandSpec& spec : table())
    if (spec.id == id) return &spec;
  return nullptr;
}

const CommandSpec* match_shortcut(std::string_view key, bool ctrl, bool shift,
                                  bool text_field_focused) {
  for (int modifiers = 3; modifiers >= 0; --modifiers) {
    for (const CommandSpec& spec : table()) {
      if (!spec.shortcut || spec.shortcut->modifier_count() != modifiers) continue;
      if (text_field_focused && !spec.while_typing) continue;
      const Shortcut& s = *spec.shortcut;
      if (s.key != key || (s.command || s.control) != ctrl) continue;
      if (s.shift && !shift) continue;
      return &spec;
    }
  }
  return nullptr;
}

}  // namespace folium_ui::commands
