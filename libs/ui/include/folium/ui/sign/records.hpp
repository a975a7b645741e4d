#pragma once
// What the digital signing screens keep between runs: the appearance's graphic and the
// digital IDs the user added.

#include <optional>
#include <string>
#include <variant>

#include <nlohmann/json_fwd.hpp>

#include "folium/ui/shared/saved_signature.hpp"

namespace folium_ui::sign_ui {

struct GraphicName {
  friend bool operator==(const GraphicName&, const GraphicName&) = default;
};
struct GraphicFillSign {
  friend bool operator==(const GraphicFillSign&, const GraphicFillSign&) = default;
};
using SignGraphic = std::variant<GraphicName, GraphicFillSign, fill_sign::Image>;
nlohmann::json to_json(const SignGraphic& graphic);
std::optional<SignGraphic> sign_graphic_from_json(const nlohmann::json& value);

struct DigitalIdEntry {
  std::string path, name, issuer, email, expires;
  std::optional<std::string> unusable;
  // Identities of an operating-system certificate store, listed again at run time.
  bool in_system_store() const;
  friend bool operator==(const DigitalIdEntry&, const DigitalIdEntry&) = default;
};

}  // namespace folium_ui::sign_ui
