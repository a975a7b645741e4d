#pragma once
// A strict UTF-8 reader for password text.

#include <string>
#include <string_view>
#include <vector>

namespace folium_crypt::detail {

// The characters of `text`; each byte that does not start a valid, shortest-form
// sequence (or a surrogate) becomes U+FFFD, so no input is refused.
std::vector<char32_t> decode_utf8(std::string_view text);

// `bytes` as UTF-8 text, each invalid sequence replaced by U+FFFD.
std::string lossy_utf8(std::string_view bytes);

}  // namespace folium_crypt::detail
