#pragma once
// Small text helpers the start-up needs: Unicode white space trimming.

#include <string>
#include <string_view>

namespace folium::text {

// Removes Unicode white space (White_Space property) from the start and the end.
std::string_view trim(std::string_view s);
std::string_view trim_end(std::string_view s);
// True for a text that is empty or holds only white space.
bool is_blank(std::string_view s);

}  // namespace folium::text
