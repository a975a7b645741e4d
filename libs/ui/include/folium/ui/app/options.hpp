#pragma once
// The options the command line and the control channel set by name and value
// (app/options.cpp).

#include <expected>
#include <string>
#include <string_view>

#include "folium/ui/forward.hpp"

namespace folium_ui {

namespace options {

// One option from the command line or the control channel; a failure changes nothing.
std::expected<void, std::string> set_option(FoliumApp& app, std::string_view name,
                                            std::string_view value);

}  // namespace options
}  // namespace folium_ui
