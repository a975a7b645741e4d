#pragma once
// The texts users see for a command's keyboard shortcut: the shortcut itself in the
// interface language ("Ctrl+Shift+S", German "Strg+Umschalt+S") and tooltips that put
// the shortcut into a translated sentence.

#include <string>
#include <string_view>

#include "folium/ui/command_table.hpp"
#include "folium/ui/forward.hpp"

namespace folium_ui::commands {

// The Ctrl form: "Ctrl" once for the command or the Control flag, then "Shift", then the
// key, joined with "+", each name through the catalogue's "key" context. The desktop
// this runs on is never macOS, so the symbol form is not used here.
std::string shortcut_label(loom_ui::gui::Context& ctx,
                           const folium_ui::commands::Shortcut& shortcut);

// `templ` (already translated) with every "{key}" replaced by the shortcut text of the
// command `id`, or by nothing when the table has no such id or it has no shortcut.
std::string command_tip(loom_ui::gui::Context& ctx, std::string_view templ, std::string_view id);

}  // namespace folium_ui::commands
