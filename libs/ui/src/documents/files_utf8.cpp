// Names from the file system shown as text: a Linux file name is any bytes, the
// interface needs UTF-8.

#include <string>
#include <string_view>

#include "folium/cos/utf8.hpp"
#include "folium/ui/documents/opening.hpp"

namespace folium_ui::files {

// Each ill-formed sequence (its longest well-formed beginning, at least one byte) becomes
// one U+FFFD.
std::string valid_utf8(std::string_view text) { return folium_cos::utf8::lossy_utf8(text); }

}  // namespace folium_ui::files
