// The accessibility and standards commands: the PDF/A dialog, the check with its options
// and its report, the alternate-text dialog, the Tags panel and the reading options.

#include "folium/ui/a11y/checker.hpp"
#include "folium/ui/a11y/standards_ui.hpp"
#include "folium/ui/app/services.hpp"
#include "folium/ui/command_registry.hpp"
#include "folium/ui/command_table.hpp"

namespace folium_ui {

namespace {

// An accessibility command: its declaration and what it does with the services; none for
// a command that is not built yet.
struct A11yCommand : commands::Declaration {
  void (*action)(services::Services& services) = nullptr;
};

constexpr A11yCommand kA11yCommands[] = {
    {{"standards.pdfa", when::Document, "PDF/A…", "file-check"}},
    {{"a11y.check", when::Document, "Check for accessibility…", "accessibility"}},
    {{"a11y.report", when::Document, "Open accessibility report", "file-text"}},
    {{"a11y.reading_options", when::Document, "Change reading options…", "book-open"},
     [](services::Services& s) { s.dialogs.show(Dialog::on_page("Properties", "Advanced")); }},
    {{"a11y.alt_text", when::Modify, "Add alternate text…", "image"}},
    {{"a11y.tags", when::Document, "Tags panel", "tag"},
     [](services::Services& s) { s.workspace.show_panel(RightPanel::Tags); }},
};

}  // namespace

void register_a11y_commands(CommandRegistry& r, services::Services& services,
                            Standards& standards, Accessibility& accessibility) {
  r.add("standards.pdfa", [&standards](canvas::DocView*) { standards.open(); });
  r.add("a11y.check", [&accessibility](canvas::DocView*) { accessibility.check_command(); });
  r.add("a11y.report",
        [&accessibility](canvas::DocView*) { accessibility.show_accessibility_report(); });
  r.add("a11y.alt_text", [&accessibility](canvas::DocView*) { accessibility.start_alt_text(); });
  for (const A11yCommand& command : kA11yCommands) {
    const std::string_view id = command.id;
    if (id == "standards.pdfa" || id == "a11y.check" || id == "a11y.report" ||
        id == "a11y.alt_text")
      continue;
    if (command.action == nullptr) {
      r.not_built(command.id);
      continue;
    }
    r.add(command.id, [&services, action = command.action](canvas::DocView*) { action(services); });
  }
}

void declare_a11y_commands(commands::Declarations& out) { commands::declare(out, kA11yCommands); }

}  // namespace folium_ui
