// The system's reasons in the user's language, wherever a carrier kept the error number.
// The documents family says its own carriers (documents/reasons.cpp).

#include "folium/ui/i18n/system_reasons.hpp"

#include <cstring>

#include "folium/feature/kinds.hpp"
#include "folium/platform/error.hpp"
#include "folium/ui/i18n/translate.hpp"

namespace folium_ui::i18n {

std::string system_reason(int code) {
  for (const auto& row : kSystemReasons)
    if (row.code == code) return std::string(t(row.english));
  return folium_feature::data(std::strerror(code));
}

std::string system_reason(int code, std::string_view text) {
  if (code != 0 && text == std::strerror(code)) return system_reason(code);
  return folium_feature::data(text);
}

std::string describe(const folium_platform::Error& error) {
  if (error.kind == folium_platform::ErrorKind::System) return system_reason(error.code);
  return folium_platform::error_message(error);
}

}  // namespace folium_ui::i18n
