#pragma once
// The per-character steps of case folding and of the search's letter mapping, for callers
// that fold into a character sequence.

#include <unicode/utf16.h>
#include <unicode/utypes.h>

#include <array>
#include <cstdint>
#include <string>

namespace folium_render::text::detail {

/// Appends the folded form of `cp` (one or more characters) to `out`.
void append_folded(std::u32string& out, char32_t cp);

/// Appends to `out` the characters an ICU string mapping makes of `cp` alone: `map(dst, room,
/// src, src_len, status)` writes the mapping of the UTF-16 `src` into `dst` (`room` units)
/// and returns its length, as u_strToLower and unorm2_normalize do. False, with nothing
/// appended, when the mapping fails, makes nothing or does not fit (the longest mapping of
/// one character, U+FDFA's compatibility form, is 18 units).
template <class Map>
bool append_mapped(std::u32string& out, char32_t cp, Map&& map) {
  std::array<UChar, 2> src{};
  int32_t src_len = 0;
  UBool error = false;
  U16_APPEND(src.data(), src_len, 2, static_cast<UChar32>(cp), error);
  if (error) return false;
  std::array<UChar, 32> dst{};
  UErrorCode status = U_ZERO_ERROR;
  const int32_t len =
      map(dst.data(), static_cast<int32_t>(dst.size()), src.data(), src_len, &status);
  if (U_FAILURE(status) || len <= 0 || len > static_cast<int32_t>(dst.size())) return false;
  for (int32_t i = 0; i < len;) {
    UChar32 c = 0;
    U16_NEXT(dst.data(), i, len, c);
    out.push_back(static_cast<char32_t>(c));
  }
  return true;
}

}  // namespace folium_render::text::detail
