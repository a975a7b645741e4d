#pragma once
// The signing state, kept with the settings that name it: the saved signature and
// initials with the pad that makes them, and the signing family's own state (the signing
// graphic, the digital ids, the certificates' names, the Signatures tab and the dialog).
// With the calls the screens that still hold the application make on the signing family.

#include <array>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "folium/ui/app/forward.hpp"
#include "folium/ui/app/records.hpp"
#include "folium/ui/fill_sign/fill_sign.hpp"
#include "folium/ui/forward.hpp"
#include "folium/ui/sign/family.hpp"
#include "folium/ui/sign/panel.hpp"
#include "folium/ui/sign/sign_ui.hpp"

namespace folium_ui {

struct Signing : sign_ui::SignState, fill_sign::FillSignState {};

}  // namespace folium_ui

// The signing family's calls on the application's one (app/signing.cpp); each does what the
// family's member of the same name does.
namespace folium_ui::sign_ui {

std::size_t add_digital_id(FoliumApp& app, std::string path,
                           const folium_sign::x509::Certificate& certificate);
SignDraft* draft(FoliumApp& app);
void drop_draft(FoliumApp& app);
std::expected<std::size_t, i18n::Text> create_digital_id(FoliumApp& app, const NewIdDraft& form);
std::expected<std::size_t, i18n::Text> import_digital_id(FoliumApp& app, const NewIdDraft& form);
void start_signing(FoliumApp& app, std::uint32_t page,
                   std::optional<std::array<double, 4>> placement,
                   std::optional<std::string> field, std::optional<std::uint8_t> certify);
std::expected<void, std::optional<i18n::Text>> finish_signing(FoliumApp& app);
void poll_signing(FoliumApp& app);
bool signing_running(const FoliumApp& app);
void pick_sign_graphic_image(FoliumApp& app);
void use_sign_graphic_image(FoliumApp& app, const std::string& path);
void carry_out(FoliumApp& app, PanelAction action);
void trust_certificate(FoliumApp& app, const Certificate& certificate);
void ask_trust(FoliumApp& app, Certificate certificate);
void trust_prompt(FoliumApp& app, loom_ui::gui::Context& ctx);
// Whether a signing waits for its token's password, and that password's prompt.
bool token_password_asked(const FoliumApp& app);
void token_password_prompt(FoliumApp& app, loom_ui::gui::Context& ctx);
void view_signed_version(FoliumApp& app, std::uint64_t length);
void open_revision(FoliumApp& app, std::uint32_t n);
void export_certificate(FoliumApp& app, const Certificate& certificate);
void show_certificates(FoliumApp& app, std::vector<Certificate> certificates);
void sign_field(FoliumApp& app, const std::string& field);

}  // namespace folium_ui::sign_ui

// The Fill & Sign family's calls on the application's one (app/fill_sign_commands.cpp);
// each does what the family's member of the same purpose does.
namespace folium_ui::fill_sign {

void take(FoliumApp& app, std::uint32_t page, PageInputResult result);
void open_pad(FoliumApp& app, bool initials, bool change);
void pick_signature_image(FoliumApp& app);
void use_signature_image(FoliumApp& app,
                         std::expected<SignatureImage, folium_engine::signature_image::SignatureImageError> image);
void use_signature_photo(FoliumApp& app,
                         std::expected<SignaturePhoto, folium_engine::signature_scan::ScanError> photo);
void take_waiting(FoliumApp& app, loom_ui::gui::Context& ctx, canvas::DocView& view);
void text_box(loom_ui::gui::Context& ctx, FoliumApp& app, canvas::DocView& view,
              const std::vector<PageInfo>& pages);
// A file dropped while the pad shows its Image or Scan tab, read within the pictures'
// bound; false when the pad does not take it.
bool take_dropped_picture(FoliumApp& app, const DroppedFile& file);

}  // namespace folium_ui::fill_sign
