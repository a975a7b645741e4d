#pragma once
// The certificate viewer: a signer's certificate with the certificates of its chain, the
// chain as a column (top first), and the selected one's summary, details and trust. The
// viewer only draws and reports; trusting and exporting are its host's.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "folium/sign/x509.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/sign/sign_ui.hpp"
#include "loom/ui/gui/context.hpp"

namespace folium_ui::sign_ui {

// What the viewer shows: index 0 the signer, then each issuer above it.
struct CertViewer {
  std::vector<folium_sign::x509::Certificate> certs;
  std::size_t selected = 0;
  std::uint8_t tab = 0;  // 0 Summary, 1 Details, 2 Trust
};

// The viewer's request to its host, with a copy of the selected certificate.
struct CertAction {
  struct Trust {
    folium_sign::x509::Certificate certificate;
  };
  struct Export {
    folium_sign::x509::Certificate certificate;
  };
  std::variant<Trust, Export> value;
};

// "2024.03.05 14:07:09 UTC".
std::string cert_date(const folium_sign::der::Time& time);

// One label (English, translated when drawn) and its value.
using CertRow = std::pair<std::string_view, std::string>;
std::vector<CertRow> summary_rows(const folium_sign::x509::Certificate& cert);
std::vector<CertRow> details_rows(const folium_sign::x509::Certificate& cert);

// Where the selected certificate's trust comes from.
enum class TrustState : std::uint8_t { Trusted, ThroughChain, NotTrusted };
TrustState trust_state(const CertViewer& viewer,
                       std::span<const folium_sign::x509::Certificate> trusted);

// The chain column's rows, top of the chain first: (index into `certs`, indent in points).
std::vector<std::pair<std::size_t, float>> chain_rows(const CertViewer& viewer);

// The file an exported certificate is proposed under: its subject's display name and ".cer".
std::string export_name(const folium_sign::x509::Certificate& cert);

// One frame of the viewer: (OK clicked, the request of the frame).
std::pair<bool, std::optional<CertAction>> cert_viewer(
    loom_ui::gui::Ui& ui, CertViewer& viewer,
    std::span<const folium_sign::x509::Certificate> trusted, const theme::Tokens& tokens);

}  // namespace folium_ui::sign_ui
