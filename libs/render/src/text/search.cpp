// Search over one page's text: the page is flattened into one character sequence that remembers
// each character's glyph, and the needle is compared wherever its first character appears.

#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <array>
#include <limits>
#include <utility>

#include "folium/cos/utf8.hpp"
#include "folium/render/text/search.hpp"
#include "text/fold_case_char.hpp"
#include "text/utf8_chars.hpp"

namespace folium_render::text {

namespace {

bool is_arabic_presentation_form(char32_t c) noexcept {
  return (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF);
}

constexpr char32_t kTatweel = 0x0640;

// Appends the letters an Arabic presentation form stands for (its compatibility
// composition: U+FEE3 MEEM INITIAL FORM is U+0645 MEEM, the lam-alef ligature is lam and
// alef), or the form itself when it has none. Fonts that shape Arabic draw these glyphs,
// and many files map them to the forms instead of the letters a user types.
void append_letters(std::u32string& out, char32_t cp) {
  UErrorCode status = U_ZERO_ERROR;
  const UNormalizer2* nfkc = unorm2_getNFKCInstance(&status);
  const std::size_t at = out.size();
  const bool mapped =
      U_SUCCESS(status) &&
      detail::append_mapped(
          out, cp, [nfkc](UChar* dst, int32_t room, const UChar* src, int32_t src_len,
                          UErrorCode* failure) {
            return unorm2_normalize(nfkc, src, src_len, dst, room, failure);
          });
  if (!mapped) {
    out.push_back(cp);
    return;
  }
  // A form standing for a spaced mark starts with a space: the mark alone is kept.
  if (out[at] == U' ') out.erase(at, 1);
}

void append_chars(std::u32string& out, std::string_view text, bool match_case) {
  detail::for_each_char(text, [&](char32_t cp) {
    // The tatweel only stretches a joined word (justified Arabic text is full of it); a
    // word is the same word with or without it.
    if (cp == kTatweel) return;
    if (is_arabic_presentation_form(cp)) {
      append_letters(out, cp);
    } else if (match_case) {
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
    if (folium_cos::utf8::is_white_space(c)) {
      pending_space = !needle.empty();
      continue;
    }
    if (pending_space) needle.push_back(U' ');
    pending_space = false;
    needle.push_back(c);
  }
  return needle;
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

SearchText::SearchText(const PageText& page, bool match_case) : match_case_(match_case) {
  const auto glyphs = page.glyphs();
  const auto lines = page.lines();
  const auto spaces = page.space_before();
  // The glyph index is kept in 32 bits; no page comes near that many glyphs.
  const std::size_t n = std::min({glyphs.size(), lines.size(), spaces.size(),
                                  std::size_t{std::numeric_limits<std::uint32_t>::max()}});
  chars_.reserve(n + n / 4);
  glyphs_.reserve(n + n / 4);
  const auto push = [this](char32_t c, std::size_t glyph) {
    chars_.push_back(c);
    glyphs_.push_back(static_cast<std::uint32_t>(glyph));
  };
  const auto ends_with_space = [this] { return !chars_.empty() && chars_.back() == U' '; };
  std::u32string chars;
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0 && (spaces[i] != 0 || lines[i] != lines[i - 1])) {
      if (!chars_.empty() && !ends_with_space()) push(U' ', i);
    }
    const std::string& text = glyphs[i].text;
    // Most glyphs are one ASCII character: fold it in place.
    if (text.size() == 1 && static_cast<unsigned char>(text[0]) < 0x80) {
      char32_t c = static_cast<unsigned char>(text[0]);
      if (folium_cos::utf8::is_white_space(c)) {
        if (!ends_with_space()) push(U' ', i);
        continue;
      }
      if (!match_case && c >= U'A' && c <= U'Z') c += U'a' - U'A';
      push(c, i);
      continue;
    }
    chars.clear();
    append_chars(chars, text, match_case);
    for (const char32_t c : chars) {
      if (folium_cos::utf8::is_white_space(c)) {
        if (!ends_with_space()) push(U' ', i);
      } else {
        push(c, i);
      }
    }
  }
}

std::vector<GlyphRange> find_in(const SearchText& text, std::string_view query, bool whole_words,
                                std::size_t limit) {
  std::vector<GlyphRange> hits;
  if (limit == 0) return hits;
  const std::u32string needle = build_needle(query, text.match_case_);
  if (needle.empty()) return hits;
  const std::vector<char32_t>& hay = text.chars_;
  const std::size_t n = hay.size();
  const std::size_t m = needle.size();
  if (n < m) return hits;

  const auto last_start = hay.begin() + static_cast<std::ptrdiff_t>(n - m + 1);
  std::size_t p = 0;
  while (p + m <= n) {
    // Only a place holding the needle's first character can start a hit.
    const auto at = std::find(hay.begin() + static_cast<std::ptrdiff_t>(p), last_start, needle[0]);
    if (at == last_start) break;
    p = static_cast<std::size_t>(at - hay.begin());
    if (whole_words &&
        ((p > 0 && is_alphanumeric(hay[p - 1])) || (p + m < n && is_alphanumeric(hay[p + m])))) {
      ++p;
      continue;
    }
    if (!std::equal(needle.begin() + 1, needle.end(), hay.begin() + static_cast<std::ptrdiff_t>(p + 1))) {
      ++p;
      continue;
    }
    hits.push_back(GlyphRange{text.glyphs_[p], std::size_t{text.glyphs_[p + m - 1]} + 1});
    if (hits.size() >= limit) break;
    // Hits never share a character, so "aa" in "aaaa" is two hits, not three.
    p += m;
  }
  return hits;
}

std::vector<GlyphRange> find_opts_limited(const PageText& page, std::string_view query,
                                          bool match_case, bool whole_words, std::size_t limit) {
  if (limit == 0) return {};
  if (build_needle(query, match_case).empty()) return {};
  return find_in(SearchText(page, match_case), query, whole_words, limit);
}

std::vector<GlyphRange> find_opts(const PageText& page, std::string_view query, bool match_case,
                                  bool whole_words) {
  return find_opts_limited(page, query, match_case, whole_words,
                           std::numeric_limits<std::size_t>::max());
}

}  // namespace folium_render::text
