#pragma once
// The Signatures tab: every signature field of the active document with what validating it
// said, signed ones first, each row expandable to its details and the actions on it. The
// panel changes nothing but the expanded rows; a click comes back as a `PanelAction` that
// the inspector carries out once the tab is drawn.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "folium/engine/document.hpp"
#include "folium/sign/pdf.hpp"
#include "folium/ui/forward.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/sign/cert_viewer.hpp"

namespace folium_ui::sign_ui {

using folium_sign::pdf::SignatureInfo;
using folium_sign::x509::Certificate;

struct PanelAction {
  struct ValidateAll {};
  struct GoToPage {
    std::uint64_t page = 0;
  };
  struct Trust {
    Certificate certificate;
  };
  struct ViewSigned {
    std::uint64_t length = 0;
  };
  struct Sign {
    std::string field;
  };
  struct Export {
    Certificate certificate;
  };
  struct ShowCertificates {
    std::vector<Certificate> certificates;
  };
  std::variant<ValidateAll, GoToPage, Trust, ViewSigned, Sign, Export, ShowCertificates> value;
};

// What the window keeps of the tab and the viewer while it runs (never saved).
struct SignaturesState {
  // The expanded rows by field name, shared by every tab.
  std::vector<std::string> expanded;
  std::optional<CertViewer> viewer;
  // The certificate waiting for the user to confirm that it is to be trusted.
  std::optional<Certificate> trust_asked;
};

// The entries in the order they are listed: signed ones by revision, then the unsigned,
// equal keys in the document's order.
std::vector<const SignatureInfo*> listed_order(const std::vector<SignatureInfo>& list);
// The row's title, translated.
std::string entry_title(const SignatureInfo& entry);
// A signature's PDF date as the interface writes dates, with its seconds and its offset:
// "D:20230615120550+02'00'" as "2023-06-15 12:05:50 +02:00"; a text that is no date as
// the file has it.
std::string signing_time_text(std::string_view pdf_date);
// A click on a row's chevron or title: every copy of the name leaves, or one is added.
void toggle_expanded(std::vector<std::string>& expanded, std::string_view field);
// The action buttons the details offer a signed entry, in order (English labels).
std::vector<std::string_view> signed_actions(const SignatureInfo& entry);
// What "Show certificate…" hands the viewer: the signer, then every chain certificate
// whose DER differs from the signer's, in chain order.
std::vector<Certificate> viewer_list(const SignatureInfo& entry);
// "report (signed version).pdf" for "report.pdf": every trailing ".pdf" dropped.
std::string signed_version_name(std::string_view name);

// Draws the tab into the column; the frame's last click.
std::optional<PanelAction> panel(panels::Column& col, const theme::Tokens& tokens,
                                 const folium_engine::SharedSignatures& list,
                                 std::vector<std::string>& expanded);

}  // namespace folium_ui::sign_ui
