// The signing commands: the Signatures panel, signing and certifying with a digital ID,
// validating again and the Fill & Sign marks.

#include "folium/ui/app.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/app/signing.hpp"
#include "folium/ui/canvas/doc_view.hpp"
#include "folium/ui/app/command_registry.hpp"
#include "folium/ui/canvas/quick_bar.hpp"
#include "folium/ui/fill_sign/fill_sign.hpp"
#include "folium/ui/sign/sign_ui.hpp"

namespace folium_ui {

void register_sign_commands(CommandRegistry& r) {
  r.add("sign.panel",
        [](FoliumApp& a, canvas::DocView*) { a.choose_right_panel(RightPanel::Signatures); });
  // A visible signature starts with its area drawn on a page; an invisible one at once.
  r.add("sign.digital", [](FoliumApp& a, canvas::DocView*) {
    canvas::choose_select(a);
    a.active_page_tool = PageTool::Sign;
    a.notify("Drag to draw the area where the signature should appear.");
  });
  r.add("sign.certify", [](FoliumApp& a, canvas::DocView*) {
    canvas::choose_select(a);
    a.active_page_tool = PageTool::Certify;
    a.notify("Drag to draw the area where the signature should appear.");
  });
  r.add("sign.certify_invisible", [](FoliumApp& a, canvas::DocView* v) {
    sign_ui::start_signing(a, v ? static_cast<std::uint32_t>(v->page) : 0, std::nullopt,
                           std::nullopt, std::uint8_t{2});
  });
  // Every open document's signatures validated again against the trusted certificates.
  r.add("sign.validate", [](FoliumApp& a, canvas::DocView*) {
    std::vector<folium_sign::x509::Certificate> trusted;
    if (a.session.trusted) trusted = a.session.trusted->certificates;
    a.session.set_trusted_certificates(std::move(trusted));
    a.choose_right_panel(RightPanel::Signatures);
  });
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
