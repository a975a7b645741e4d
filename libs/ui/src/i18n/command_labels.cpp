/*
 * Builds the shortcut text shown for commands, such as Ctrl+Shift+S, with each key's name passed
 * through key_name.
 */
#include "folium/ui/i18n/command_labels.hpp"

#include "folium/ui/i18n/translate.hpp"

namespace folium_ui::commands {

std::string shortcut_label(loom_ui::gui::Context&, const folium_ui::commands::Shortcut& shortcut) {
  std::string out;
  const auto add = [&out](std::string_view part) {
    if (!out.empty()) out += '+';
    out += part;
  };
  // Either flag gives one Ctrl, even when both are set.
  if (shortcut.command || shortcut.control) add(i18n::key_name("Ctrl"));
  if (shortcut.shift) add(i18n::key_name("Shift"));
  add(i18n::key_name(shortcut.key));
  return out;
}

std::string command_tip(loom_ui::gui::Context& ctx, std::string_view templ, std::string_view id) {
  std::string key;
  // An unknown id or a command without a shortcut fills {key} with nothing.
  if (const auto* spec = folium_ui::commands::command(id); spec && spec->shortcut)
    key = shortcut_label(ctx, *spec->shortcut);
  return i18n::fmt(templ, {{"key", key}});
}

}  // namespace folium_ui::commands
