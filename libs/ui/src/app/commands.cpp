// The application's own commands: undo and redo, full screen, read mode, the theme, and
// the Preferences, Shortcuts and About dialogs; opening Print.

#include "folium/engine/session.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/modes.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/command_registry.hpp"
#include "folium/ui/i18n/describe.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/chrome/family.hpp"

namespace folium_ui {

void register_app_commands(CommandRegistry& r, FoliumApp& a) {
  r.add("edit.undo", [&a](canvas::DocView*) { a.undo(); });
  r.add("edit.redo", [&a](canvas::DocView*) { a.redo(); });
  r.add("view.full_screen", [&a](canvas::DocView*) {
    chrome_of(a).state().full_screen = !chrome_of(a).state().full_screen;
    if (a.ctx != nullptr && a.shell.set_full_screen) a.shell.set_full_screen(chrome_of(a).state().full_screen);
  });
  r.add("view.read_mode", [&a](canvas::DocView*) {
    modes::switch_mode(a, a.mode == Mode::Read ? Mode::All : Mode::Read, false);
  });
  r.add("view.theme",
        [&a](canvas::DocView*) { a.set_theme_preference(a.dark ? Theme::Light : Theme::Dark); });
  r.add("view.theme.system", [&a](canvas::DocView*) { a.set_theme_preference(Theme::System); });
  r.add("view.theme.light", [&a](canvas::DocView*) { a.set_theme_preference(Theme::Light); });
  r.add("view.theme.dark", [&a](canvas::DocView*) { a.set_theme_preference(Theme::Dark); });
  r.add("app.preferences", [&a](canvas::DocView*) { a.dialog = Dialog{"Preferences"}; });
  r.add("help.shortcuts", [&a](canvas::DocView*) { a.dialog = Dialog{"Shortcuts"}; });
  r.add("help.about", [&a](canvas::DocView*) { a.dialog = Dialog{"About"}; });
}

void FoliumApp::open_print() { run_command("print.dialog"); }

}  // namespace folium_ui
