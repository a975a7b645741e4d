#pragma once
// UTF-8 helpers of the inspector: lossy decoding of name bytes and trimming of texts.

#include <cstdint>
#include <string>
#include <string_view>

namespace folium_render::inspect::detail {

// `bytes` as UTF-8 with every invalid sequence replaced by U+FFFD (one replacement per
// maximal invalid subpart, as most decoders do).
std::string utf8_lossy(std::string_view bytes);
// `text` (valid UTF-8) without leading and trailing U+0000 and white-space characters.
std::string_view trim_text(std::string_view text);

}  // namespace folium_render::inspect::detail
