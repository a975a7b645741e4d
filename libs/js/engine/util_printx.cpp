// util.printx: a text through a mask of placeholders, literals and case switches.

#include "case_mapping.hpp"
#include "host_functions.hpp"
#include "engine/utf8.hpp"
#include "engine/values.hpp"

namespace folium_js {
namespace {

enum class Case { Keep, Upper, Lower };

bool is_alphabetic(char32_t c) { return unicode::is_alphabetic(c); }
bool is_numeric(char32_t c) { return unicode::is_numeric(c); }
bool is_ascii_digit(char32_t c) { return c >= '0' && c <= '9'; }

void append_cased(std::string& out, char32_t c, Case mode) {
  if (mode == Case::Keep) {
    detail::append_utf8(out, c);
    return;
  }
  // The mapping yields a sequence, so one source character may add several to the output.
  for (char32_t m : unicode::case_mapped(c, mode == Case::Upper)) detail::append_utf8(out, m);
}

// Decoding up front lets the mask and the source be indexed by character.
std::u32string chars_of(std::string_view s) {
  std::u32string out;
  for (std::size_t i = 0; i < s.size();) {
    std::size_t len = 1;
    out.push_back(detail::char_at(s, i, len));
    i += len;
  }
  return out;
}

}  // namespace

// The mask drives the loop while `at` moves through the source independently. Mask "(999) 999"
// over "555-1234" gives "(555) 123": the fourth 9 skips the hyphen, and the final 4 is left
// unused.
bool printx(JSContext* cx, JS::CallArgs& args) {
  auto mask_text = text(cx, args.get(0));
  if (!mask_text) return false;
  auto source_text = text(cx, args.get(1));
  if (!source_text) return false;
  const std::u32string mask = chars_of(*mask_text);
  const std::u32string source = chars_of(*source_text);
  std::size_t at = 0;
  Case mode = Case::Keep;
  std::string out;
  // Characters that do not match are dropped for good. Once the source runs out a placeholder adds
  // nothing, while the literals of the mask still come out.
  auto take_next = [&](bool (*wanted)(char32_t)) {
    while (at < source.size() && !wanted(source[at])) ++at;
    if (at < source.size()) append_cased(out, source[at++], mode);
  };
  for (std::size_t i = 0; i < mask.size(); ++i) {
    const char32_t m = mask[i];
    switch (m) {
      case '?':
        if (at < source.size()) append_cased(out, source[at++], mode);
        break;
      case 'X':
        take_next([](char32_t c) { return is_alphabetic(c) || is_numeric(c); });
        break;
      case 'A':
        take_next(is_alphabetic);
        break;
      case '9':
        take_next(is_ascii_digit);
        break;
      case '*':
        while (at < source.size()) append_cased(out, source[at++], mode);
        break;
      case '\\':
        if (i + 1 < mask.size()) {
          // Advancing `i` here keeps the escaped character from being read as a placeholder on the
          // next pass.
          detail::append_utf8(out, mask[++i]);
        } else {
          out.push_back('\\');
        }
        break;
      // A case switch holds until the next one and affects source characters, not the mask's
      // literals.
      case '>':
        mode = Case::Upper;
        break;
      case '<':
        mode = Case::Lower;
        break;
      case '=':
        mode = Case::Keep;
        break;
      default:
        detail::append_utf8(out, m);
        break;
    }
  }
  return set_text(cx, args.rval(), out);
}

}  // namespace folium_js
