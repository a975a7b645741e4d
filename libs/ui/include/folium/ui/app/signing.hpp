#pragma once
// The signing state, kept with the settings that name it: the saved signature and
// initials with the pad that makes them, the signing graphic, the digital ids and the
// certificates' names.

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "folium/ui/app/records.hpp"
#include "folium/ui/fill_sign/fill_sign.hpp"
#include "folium/ui/sign/panel.hpp"
#include "folium/ui/sign/sign_ui.hpp"

namespace folium_ui {

namespace sign_ui {
struct SigningRun;
}  // namespace sign_ui

struct Signing {
  std::optional<fill_sign::SavedSig> signature;
  std::optional<fill_sign::SavedSig> initials;
  sign_ui::SignGraphic graphic = sign_ui::GraphicName{};
  std::vector<sign_ui::DigitalIdEntry> digital_ids;
  std::vector<std::string> certificate_names;
  // The signature pad's draft, the previews of the saved signature and initials, and the
  // pad's typed or picture one.
  fill_sign::SigDraft sig_draft;
  std::array<fill_sign::PreviewCache, 2> previews;
  fill_sign::PreviewCache pad_preview;
  // The Signatures tab's expanded rows, the certificate viewer and the trust question.
  sign_ui::SignaturesState signatures;
  // The digital ID dialog's state, present while it is open.
  std::optional<sign_ui::SignDraft> sign_draft;
  fill_sign::PhotoTexture photo_texture;
  // The signing job under way, if any.
  std::shared_ptr<sign_ui::SigningRun> running;
};

}  // namespace folium_ui
