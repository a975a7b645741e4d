/*
 * Words a byte count, choosing the plural template by n before filling it.
 */
#include "folium/ui/i18n/counts.hpp"

#include "folium/ui/i18n/translate.hpp"

namespace folium_ui::i18n {

std::string byte_count(std::uint64_t n) {
  return fmt(trn(current(), n, "{n} byte", "{n} bytes"), {{"n", std::to_string(n)}});
}

}  // namespace folium_ui::i18n
