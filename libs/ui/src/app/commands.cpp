// The application's own commands: undo and redo, full screen, read mode, the theme, and
// the Preferences, Shortcuts and About dialogs, the update check; opening Print.

#include "folium/engine/session.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/modes.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/command_registry.hpp"
#include "folium/ui/command_table.hpp"
#include "folium/ui/i18n/describe.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/chrome/family.hpp"
#include "folium/ui/updates/updates.hpp"

namespace folium_ui {

namespace {

// An application command: its declaration and what it does to the application.
struct AppCommand : commands::Declaration {
  // A plain function pointer, so the lambdas in the table cannot capture anything and receive the
  // application as their argument.
  void (*action)(FoliumApp& app);
};

// Each row serves twice: declare_app_commands hands out its declaration and register_app_commands
// its action, so both sides share one id.
constexpr AppCommand kAppCommands[] = {
    {{"edit.undo", when::Undo, "Undo", "undo-2", "Edit", commands::Shortcut{"Z", true}, false},
     [](FoliumApp& a) { a.undo(); }},
    {{"edit.redo", when::Redo, "Redo", "redo-2", "Edit", commands::Shortcut{"Z", true, true},
      false},
     [](FoliumApp& a) { a.redo(); }},
    {{"view.full_screen", when::Document, "Full screen mode", "maximize", "View",
      commands::Shortcut{"L", true}},
     [](FoliumApp& a) {
       // The chrome's flag flips first, because the shell is then told the new value.
       chrome_of(a).state().full_screen = !chrome_of(a).state().full_screen;
       // Without a context or a full screen hook, only the chrome's flag changes.
       if (a.ctx != nullptr && a.shell.set_full_screen)
         a.shell.set_full_screen(chrome_of(a).state().full_screen);
     }},
    {{"view.read_mode", when::Document, "Read mode", "book-open", "View",
      commands::Shortcut{"H", true, false, true}},
     [](FoliumApp& a) {
       // Leaving read mode lands in Mode::All, whatever mode was active before, as the earlier one
       // is not remembered here.
       modes::switch_mode(a, a.mode == Mode::Read ? Mode::All : Mode::Read, false);
     }},
    {{"view.theme", when::Always, "Switch light / dark theme", "moon"},
     [](FoliumApp& a) { a.set_theme_preference(a.dark ? Theme::Light : Theme::Dark); }},
    {{"view.theme.system", when::Always, "Use system setting", "settings"},
     [](FoliumApp& a) { a.set_theme_preference(Theme::System); }},
    {{"view.theme.light", when::Always, "Light gray", "sun"},
     [](FoliumApp& a) { a.set_theme_preference(Theme::Light); }},
    {{"view.theme.dark", when::Always, "Dark gray", "moon"},
     [](FoliumApp& a) { a.set_theme_preference(Theme::Dark); }},
    {{"app.preferences", when::Always, "Preferences…", "settings", "Edit",
      commands::Shortcut{",", true}},
     [](FoliumApp& a) { a.dialog = Dialog{"Preferences"}; }},
    {{"help.shortcuts", when::Always, "Keyboard shortcuts", "circle-help", "Help"},
     [](FoliumApp& a) { a.dialog = Dialog{"Shortcuts"}; }},
    // The one place that asks the releases' web address whether a newer version exists.
    {{"help.check_updates", when::Always, "Check for updates…", "cloud", "Help"},
     [](FoliumApp& a) { updates::check_for_updates(update_check_of(a), a.jobs); }},
    {{"help.about", when::Always, "About Folium", "info", "Help"},
     [](FoliumApp& a) { a.dialog = Dialog{"About"}; }},
};

}  // namespace

// Each registered action holds the application by reference, so it must outlive the registry's use
// of them. The function pointer is copied into the lambda, and the DocView argument is ignored
// because these commands act on the whole application.
void register_app_commands(CommandRegistry& r, FoliumApp& a) {
  for (const AppCommand& command : kAppCommands)
    r.add(command.id, [&a, action = command.action](canvas::DocView*) { action(a); });
}

// The command table reads declarations through pointers, which stay valid here because
// kAppCommands has static storage.
void declare_app_commands(commands::Declarations& out) { commands::declare(out, kAppCommands); }

// Goes through the command id, so print.dialog has to keep that exact spelling where it is
// declared and registered.
void FoliumApp::open_print() { run_command("print.dialog"); }

}  // namespace folium_ui
