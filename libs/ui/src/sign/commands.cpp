// The signing commands: the Signatures panel and the Fill & Sign marks. Digital
// signatures, certifying and validating are not built yet.

#include "folium/ui/app.hpp"
#include "folium/ui/app/signing.hpp"
#include "folium/ui/canvas/doc_view.hpp"
#include "folium/ui/app/command_registry.hpp"
#include "folium/ui/canvas/quick_bar.hpp"
#include "folium/ui/fill_sign/fill_sign.hpp"

namespace folium_ui {

void register_sign_commands(CommandRegistry& r) {
  r.add("sign.panel",
        [](FoliumApp& a, canvas::DocView*) { a.choose_right_panel(RightPanel::Signatures); });
  for (std::string_view id :
       {"sign.digital", "sign.certify", "sign.certify_invisible", "sign.validate"})
    r.not_built(id);
  // Each Fill & Sign command chooses its tool; without a saved signature or initials the
  // pad comes up to make one.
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
