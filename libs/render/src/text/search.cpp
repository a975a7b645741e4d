// Search over one page's text: the page is flattened into one character sequence that remembers
// each character's glyph, and the needle is compared at every start position.

#include <unicode/uchar.h>

#include <algorithm>
#include <limits>
#include <utility>

#include "folium/render/text/search.hpp"
#include "text/fold_case_char.hpp"
#include "text/utf8_chars.hpp"

namespace folium_render::text {

namespace {

struct HayChar {
  char32_t ch;
  std::size_t glyph;
};

void append_chars(std::u32string& out, std::string_view text, bool match_case) {
  detail::for_each_char(text, [&](char32_t cp) {
    if (match_case) {
      out.push_back(cp);
    } else {
      detail::append_folded(out, cp);
    }
  });
}

std::u32string build_needle(std::string_view query, bool match_case) {
  std::u32string chars;
  append_chars(chars, query, match_case);
  std::u32string needle;
  bool pending_space = false;
  for (const char32_t c : chars) {
    if (detail::is_white_space(c)) {
      pending_space = !needle.empty();
      continue;
    }
    if (pending_space) needle.push_back(U' ');
    pending_space = false;
    needle.push_back(c);
  }
  return needle;
}

std::vector<HayChar> build_haystack(const PageText& page, bool match_case) {
  const auto glyphs = page.glyphs();
  const auto lines = page.lines();
  const auto spaces = page.space_before();
  const std::size_t n = std::min({glyphs.size(), lines.size(), spaces.size()});
  std::vector<HayChar> hay;
  hay.reserve(n + n / 4);
  const auto ends_with_space = [&] { return !hay.empty() && hay.back().ch == U' '; };
  std::u32string chars;
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0 && (spaces[i] != 0 || lines[i] != lines[i - 1])) {
      if (!hay.empty() && !ends_with_space()) hay.push_back({U' ', i});
    }
    chars.clear();
    append_chars(chars, glyphs[i].text, match_case);
    for (const char32_t c : chars) {
      if (detail::is_white_space(c)) {
        if (!ends_with_space()) hay.push_back({U' ', i});
      } else {
        hay.push_back({c, i});
      }
    }
  }
  return hay;
}

bool is_alphanumeric(char32_t c) noexcept {
  if (c < 0x80) {
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9');
  }
  const auto cp = static_cast<UChar32>(c);
  if (u_hasBinaryProperty(cp, UCHAR_ALPHABETIC)) return true;
  const auto type = u_charType(cp);
  return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

}  // namespace

std::vector<GlyphRange> find_opts_limited(const PageText& page, std::string_view query,
                                          bool match_case, bool whole_words, std::size_t limit) {
  std::vector<GlyphRange> hits;
  if (limit == 0) return hits;
  const std::u32string needle = build_needle(query, match_case);
  if (needle.empty()) return hits;
  const std::vector<HayChar> hay = build_haystack(page, match_case);
  const std::size_t n = hay.size();
  const std::size_t m = needle.size();
  if (n < m) return hits;

  std::size_t p = 0;
  while (p + m <= n) {
    if (whole_words && ((p > 0 && is_alphanumeric(hay[p - 1].ch)) ||
                        (p + m < n && is_alphanumeric(hay[p + m].ch)))) {
      ++p;
      continue;
    }
    bool equal = true;
    for (std::size_t k = 0; k < m; ++k) {
      if (hay[p + k].ch != needle[k]) {
        equal = false;
        break;
      }
    }
    if (!equal) {
      ++p;
      continue;
    }
    hits.push_back(GlyphRange{hay[p].glyph, hay[p + m - 1].glyph + 1});
    if (hits.size() >= limit) break;
    // Hits never share a character, so "aa" in "aaaa" is two hits, not three.
    p += m;
  }
  return hits;
}

std::vector<GlyphRange> find_opts(const PageText& page, std::string_view query, bool match_case,
                                  bool whole_words) {
  return find_opts_limited(page, query, match_case, whole_words,
                           std::numeric_limits<std::size_t>::max());
}

}  // namespace folium_render::text
