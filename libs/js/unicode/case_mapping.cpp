/*
 * Answers character questions through ICU, one code point at a time. Case mapping goes through
 * UTF-16, which ICU's string functions work on, and comes back as code points.
 */
#include "case_mapping.hpp"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

namespace folium_js::unicode {

bool is_alphabetic(char32_t c) {
  return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC);
}

// The mask covers decimal digits, letter numbers and other numbers, so Ⅷ and ½ count too.
bool is_numeric(char32_t c) { return (U_GET_GC_MASK(static_cast<UChar32>(c)) & U_GC_N_MASK) != 0; }

std::u32string case_mapped(char32_t c, bool upper) {
  UChar src[2];
  int32_t src_len = 0;
  U16_APPEND_UNSAFE(src, src_len, static_cast<UChar32>(c));
  UChar dest[16];
  UErrorCode status = U_ZERO_ERROR;
  // The root locale: no language's special rules.
  const int32_t n = upper ? u_strToUpper(dest, 16, src, src_len, "", &status)
                          : u_strToLower(dest, 16, src, src_len, "", &status);
  // When ICU reports a failure the character maps to itself.
  if (U_FAILURE(status)) return std::u32string(1, c);
  std::u32string out;
  for (int32_t k = 0; k < n;) {
    UChar32 u;
    U16_NEXT(dest, k, n, u);
    out.push_back(static_cast<char32_t>(u));
  }
  return out;
}

}  // namespace folium_js::unicode
