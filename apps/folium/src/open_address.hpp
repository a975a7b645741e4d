#pragma once
// Opens an address (a web page, a mail address, a file) with the desktop's handler.

#include <expected>
#include <string>

#include "folium/engine/jobs.hpp"

namespace folium {

// Starts "xdg-open" with the address as its one argument, found through PATH and run
// without a shell, and does not wait for it: a service job of `jobs` reaps it. Refuses an
// empty address, one that starts with "-" (it would read as an option) and one holding
// control characters.
std::expected<void, std::string> open_address(const std::string& address,
                                              folium_engine::jobs::Jobs& jobs);

}  // namespace folium
