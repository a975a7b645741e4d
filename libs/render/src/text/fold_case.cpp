// Case folding for comparisons that ignore case. Each character is only lower-cased, on its own:
// search hits map characters back to glyphs, so folding must never merge or split characters
// across glyphs (no decomposition, no ß to ss).

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <array>

#include "folium/render/text/search.hpp"
#include "text/fold_case_char.hpp"
#include "text/utf8_chars.hpp"

namespace folium_render::text {

namespace detail {

void append_folded(std::u32string& out, char32_t cp) {
  // The Turkish and Azeri i forms fold together so that a query finds the word whichever of
  // the four the document used; all sigmas fold together since the final form depends only
  // on position in the word.
  if (cp == U'I' || cp == U'i' || cp == 0x0130 || cp == 0x0131) {
    out.push_back(U'i');
    return;
  }
  if (cp == 0x03A3 || cp == 0x03C2 || cp == 0x03C3) {
    out.push_back(0x03C3);
    return;
  }
  if (cp < 0xC0) {
    out.push_back(cp >= U'A' && cp <= U'Z' ? cp + (U'a' - U'A') : cp);
    return;
  }
  const bool lowered = append_mapped(
      out, cp, [](UChar* dst, int32_t room, const UChar* src, int32_t src_len, UErrorCode* status) {
        return u_strToLower(dst, room, src, src_len, "root", status);
      });
  if (!lowered) out.push_back(cp);
}

}  // namespace detail

std::string fold_case(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::u32string folded;
  detail::for_each_char(text, [&](char32_t cp) {
    folded.clear();
    detail::append_folded(folded, cp);
    for (const char32_t c : folded) detail::append_char(out, c);
  });
  return out;
}

}  // namespace folium_render::text
