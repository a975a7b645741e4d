#pragma once
// The signing state, kept with the settings that name it: the saved signature and
// initials, the signing graphic, the digital ids and the certificates' names.

#include <optional>
#include <string>
#include <vector>

#include "folium/ui/app/records.hpp"

namespace folium_ui {

struct Signing {
  std::optional<fill_sign::SavedSig> signature;
  std::optional<fill_sign::SavedSig> initials;
  sign_ui::SignGraphic graphic = sign_ui::GraphicName{};
  std::vector<sign_ui::DigitalIdEntry> digital_ids;
  std::vector<std::string> certificate_names;
};

}  // namespace folium_ui
