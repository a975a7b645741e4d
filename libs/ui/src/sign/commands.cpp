// The signing commands: the Signatures panel, signing and certifying with a digital ID and
// validating again.

#include "folium/engine/session.hpp"
#include "folium/ui/command_registry.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/sign/family.hpp"

namespace folium_ui::sign_ui {

std::span<const SignFamily::Entry> SignFamily::entries() {
  static constexpr Entry kEntries[] = {
      {{"sign.panel", when::Document, "Signatures panel", "signature", "View"},
       &SignFamily::show_panel},
      {{"sign.digital", when::Document, "Digitally sign", "signature"},
       &SignFamily::choose_sign_tool},
      {{"sign.certify", when::Document, "Certify (visible signature)", "badge-check"},
       &SignFamily::choose_certify_tool},
      {{"sign.certify_invisible", when::Document, "Certify (invisible signature)", "badge-check"},
       &SignFamily::certify_invisible},
      {{"sign.validate", when::Document, "Validate all signatures", "badge-check"},
       &SignFamily::validate},
  };
  return kEntries;
}

bool SignFamily::run(std::string_view id, canvas::DocView* view) {
  return run_family_command(*this, entries(), id, view);
}

void SignFamily::show_panel(canvas::DocView*) { workspace_.show_panel(RightPanel::Signatures); }

// A visible signature starts with its area drawn on a page; an invisible one at once.
void SignFamily::choose_sign_tool(canvas::DocView*) {
  workspace_.choose_page_tool(PageTool::Sign);
  notices_.notify("Drag to draw the area where the signature should appear.");
}

void SignFamily::choose_certify_tool(canvas::DocView*) {
  workspace_.choose_page_tool(PageTool::Certify);
  notices_.notify("Drag to draw the area where the signature should appear.");
}

void SignFamily::certify_invisible(canvas::DocView* view) {
  start_signing(view ? static_cast<std::uint32_t>(view->page) : 0, std::nullopt, std::nullopt,
                std::uint8_t{2});
}

// Every open document's signatures validated again against the trusted certificates.
void SignFamily::validate(canvas::DocView*) {
  set_trusted(trusted());
  workspace_.show_panel(RightPanel::Signatures);
}

void SignFamily::register_commands(CommandRegistry& r) {
  add_family_commands(r, *this, entries());
}

}  // namespace folium_ui::sign_ui
