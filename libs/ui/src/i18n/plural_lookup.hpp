#pragma once
// The plural lookup over a given catalogue and rule, shared by `trn` and its tests.

#include <cstdint>
#include <string>
#include <string_view>

#include "folium/ui/i18n/catalog.hpp"
#include "folium/ui/i18n/languages.hpp"

namespace folium_ui::i18n::detail {

std::string plural_text(const catalog::Catalog& catalog, PluralRule rule, std::uint64_t n,
                        std::string_view one, std::string_view other);

}  // namespace folium_ui::i18n::detail
