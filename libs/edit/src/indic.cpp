/*
 * Converts Indic text between logical order, where a vowel sign follows its consonant cluster, and
 * visual order, where a sign drawn to the left of the cluster comes first. Both directions decode
 * the UTF-8 text, walk it from left to right and append to a new string, moving whole clusters and
 * signs without adding or dropping a character. They share one definition of a cluster, so both
 * agree on how far a sign travels.
 */
#include "folium/edit/indic.hpp"

#include <string>

#include "code_points.hpp"

namespace folium_edit::indic {

namespace {

using code_points::step;

bool in(char32_t c, char32_t lo, char32_t hi) { return c >= lo && c <= hi; }

bool consonant(char32_t c) {
  return in(c, 0x0915, 0x0939) || in(c, 0x0958, 0x095F) || in(c, 0x0978, 0x097F) ||  // Devanagari
         in(c, 0x0995, 0x09B9) || in(c, 0x09DC, 0x09DF) ||                          // Bengali
         in(c, 0x0A15, 0x0A39) || in(c, 0x0A59, 0x0A5E) ||                          // Gurmukhi
         in(c, 0x0A95, 0x0AB9) ||                                                   // Gujarati
         in(c, 0x0B15, 0x0B39) || in(c, 0x0B5C, 0x0B5F) ||                          // Oriya
         in(c, 0x0B95, 0x0BB9) ||                                                   // Tamil
         in(c, 0x0C15, 0x0C39) || in(c, 0x0C58, 0x0C5A) ||                          // Telugu
         in(c, 0x0C95, 0x0CB9) || c == 0x0CDE ||                                    // Kannada
         in(c, 0x0D15, 0x0D3A);                                                     // Malayalam
}

bool nukta(char32_t c) {
  return c == 0x093C || c == 0x09BC || c == 0x0A3C || c == 0x0ABC || c == 0x0B3C;
}

bool virama(char32_t c) {
  return c == 0x094D || c == 0x09CD || c == 0x0A4D || c == 0x0ACD || c == 0x0B4D || c == 0x0BCD ||
         c == 0x0C4D || c == 0x0CCD || c == 0x0D4D;
}

bool joiner(char32_t c) { return c == 0x200C || c == 0x200D; }

bool pre_base(char32_t c) {
  return c == 0x093F || c == 0x09BF || c == 0x09C7 || c == 0x09C8 || c == 0x0A3F ||
         c == 0x0ABF || c == 0x0B3F || in(c, 0x0BC6, 0x0BC8) || in(c, 0x0D46, 0x0D48);
}

// Signs that sit on the vowel sign and travel with it when it moves.
bool trailing(char32_t c) {
  return in(c, 0x0901, 0x0903) || in(c, 0x0981, 0x0983) || in(c, 0x0A01, 0x0A03) ||
         in(c, 0x0A81, 0x0A83) || in(c, 0x0B01, 0x0B03);
}

// Every character these functions move lies between U+0900 and U+0D7F or is a joiner, and
// a joiner moves only inside a cluster: text without a character of that block is returned
// as it came.
bool has_indic(std::u32string_view chars) {
  for (const char32_t c : chars) {
    step();
    if (in(c, 0x0900, 0x0D7F)) return true;
  }
  return false;
}

std::size_t after_trailing(const std::u32string& s, std::size_t from) {
  while (from < s.size() && trailing(s[from])) {
    step();
    ++from;
  }
  return from;
}

template <typename Reorder>
std::string convert(std::string_view text, Reorder reorder) {
  const auto decoded = code_points::decode(text);
  if (!has_indic(decoded.chars)) {
    // Valid text comes back byte for byte. Invalid text is encoded again from what the decoder
    // made of it, so the result does not carry the broken bytes.
    return decoded.valid ? std::string(text) : code_points::encode(decoded.chars);
  }
  std::u32string out;
  out.reserve(decoded.chars.size());
  reorder(decoded.chars, out);
  return code_points::encode(out);
}

}  // namespace

// A cluster is a consonant with an optional nukta, continued by a virama, an optional joiner and
// another consonant. 0915 094D 0937 gives 3 from 0; a virama with no consonant after it still
// belongs, so 0915 094D gives 2. Returning `start` means that no cluster begins there.
std::size_t cluster_end(const char32_t* chars, std::size_t length, std::size_t start) {
  std::size_t i = start;
  if (chars == nullptr || i >= length || !consonant(chars[i])) return start;
  for (;;) {
    step();
    ++i;  // the consonant
    if (i < length && nukta(chars[i])) ++i;
    if (i >= length || !virama(chars[i])) return i;
    ++i;
    if (i < length && joiner(chars[i])) ++i;
    if (i >= length || !consonant(chars[i])) return i;
  }
}

std::string to_logical(std::string_view visual) {
  return convert(visual, [](const std::u32string& s, std::u32string& out) {
    std::size_t p = 0;
    while (p < s.size()) {
      step();
      if (!pre_base(s[p])) {
        out.push_back(s[p]);
        ++p;
        continue;
      }
      const std::size_t q = after_trailing(s, p + 1);
      const std::size_t e = cluster_end(s.data(), s.size(), q);
      // A sign with no cluster after it has nothing to move behind and stays in place.
      if (e == q) {
        out.push_back(s[p]);
        ++p;
        continue;
      }
      // The cluster goes first, then the sign with its trailing marks: 093F 0902 0915 becomes 0915
      // 093F 0902.
      out.append(s, q, e - q);
      out.append(s, p, q - p);
      p = e;
    }
  });
}

std::string to_visual(std::string_view logical) {
  return convert(logical, [](const std::u32string& s, std::u32string& out) {
    std::size_t p = 0;
    while (p < s.size()) {
      step();
      if (!consonant(s[p])) {
        out.push_back(s[p]);
        ++p;
        continue;
      }
      const std::size_t e = cluster_end(s.data(), s.size(), p);
      // The sign goes in front of the whole cluster: 0915 094D 0937 093F becomes 093F 0915 094D
      // 0937.
      if (e < s.size() && pre_base(s[e])) {
        const std::size_t g = after_trailing(s, e + 1);
        out.append(s, e, g - e);
        out.append(s, p, e - p);
        p = g;
      } else {
        // Copied as a unit. Going on by one character would take a consonant inside the cluster
        // for the start of a new one.
        out.append(s, p, e - p);
        p = e;
      }
    }
  });
}

}  // namespace folium_edit::indic
