// The signing commands: the Signatures panel. Digital signatures, certifying, validating
// and the Fill & Sign marks as commands are not built yet (the Fill & Sign tools start
// from the quick bar).

#include "folium/ui/app.hpp"
#include "folium/ui/canvas/doc_view.hpp"
#include "folium/ui/app/command_registry.hpp"

namespace folium_ui {

void register_sign_commands(CommandRegistry& r) {
  r.add("sign.panel",
        [](FoliumApp& a, canvas::DocView*) { a.choose_right_panel(RightPanel::Signatures); });
  for (std::string_view id :
       {"sign.digital", "sign.certify", "sign.certify_invisible", "sign.validate", "sign.fill.text",
        "sign.fill.check", "sign.fill.cross", "sign.fill.dot", "sign.fill.line", "sign.fill.date",
        "sign.fill.signature", "sign.fill.initials", "sign.fill.signature.change",
        "sign.fill.signature.remove", "sign.fill.initials.remove", "sign.fill.initials.change"})
    r.not_built(id);
}

}  // namespace folium_ui
