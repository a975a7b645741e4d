#pragma once
// The catalogue texts embedded in the program, one per translated language.

#include <string_view>

namespace folium_ui::i18n::texts {

std::string_view ja();
std::string_view zh_hans();
std::string_view zh_hant();
std::string_view cs();
std::string_view pt_br();
std::string_view de();
std::string_view es();
std::string_view fr();
std::string_view ru();
std::string_view kk();
std::string_view bg();
std::string_view te();
std::string_view hu();
std::string_view uk();
std::string_view it();
std::string_view ar();
std::string_view pl();
std::string_view sl();
std::string_view el();
std::string_view tr();
std::string_view lt();

}  // namespace folium_ui::i18n::texts
