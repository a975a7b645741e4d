// The Fill & Sign commands: each chooses its tool, and without a saved signature or
// initials the pad comes up to make one; changing and removing the saved ones. They act on
// the application's Fill & Sign state and pad, which the composition root still holds.

#include "folium/ui/app.hpp"
#include "folium/ui/app/command_registry.hpp"
#include "folium/ui/app/signing.hpp"
#include "folium/ui/canvas/quick_bar.hpp"
#include "folium/ui/fill_sign/fill_sign.hpp"

namespace folium_ui {

void register_fill_sign_commands(CommandRegistry& r) {
  for (std::string_view id :
       {"sign.fill.text", "sign.fill.check", "sign.fill.cross", "sign.fill.dot", "sign.fill.line",
        "sign.fill.date", "sign.fill.signature", "sign.fill.initials"})
    r.add(id, [id](FoliumApp& a, canvas::DocView*) {
      canvas::start_quick_tool(a, id);
      const auto tool = fill_sign::from_command(id);
      if (tool == fill_sign::FillTool::Signature && !a.signing->signature)
        fill_sign::open_pad(a, false, false);
      if (tool == fill_sign::FillTool::Initials && !a.signing->initials)
        fill_sign::open_pad(a, true, false);
    });
  r.add("sign.fill.signature.change",
        [](FoliumApp& a, canvas::DocView*) { fill_sign::open_pad(a, false, true); });
  r.add("sign.fill.initials.change",
        [](FoliumApp& a, canvas::DocView*) { fill_sign::open_pad(a, true, true); });
  r.add("sign.fill.signature.remove",
        [](FoliumApp& a, canvas::DocView*) { a.signing->signature.reset(); });
  r.add("sign.fill.initials.remove",
        [](FoliumApp& a, canvas::DocView*) { a.signing->initials.reset(); });
}

}  // namespace folium_ui
