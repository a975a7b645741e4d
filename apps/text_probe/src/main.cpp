// quire_text_probe: one line of text through the orderings the page editor applies, printed
// as UTF-8 with a line feed.
//   bidi logical TEXT   the reading order of right-to-left text drawn in visual order
//   bidi visual TEXT    the order in which a page draws text of reading order
//   indic logical TEXT  Indic text drawn glyph by glyph put into Unicode order
//   indic visual TEXT   Indic text in the order a one-glyph-per-character font draws it

#include <cstdio>
#include <string>
#include <string_view>

#include "folium/edit/bidi.hpp"
#include "folium/edit/indic.hpp"

int main(int argc, char** argv) {
  if (argc == 4) {
    const std::string_view family = argv[1];
    const std::string_view direction = argv[2];
    const std::string_view text = argv[3];
    std::string out;
    bool known = true;
    if (family == "bidi" && direction == "logical") {
      out = folium_edit::bidi::to_logical(text);
    } else if (family == "bidi" && direction == "visual") {
      out = folium_edit::bidi::to_visual(text);
    } else if (family == "indic" && direction == "logical") {
      out = folium_edit::indic::to_logical(text);
    } else if (family == "indic" && direction == "visual") {
      out = folium_edit::indic::to_visual(text);
    } else {
      known = false;
    }
    if (known) {
      out += '\n';
      return std::fwrite(out.data(), 1, out.size(), stdout) == out.size() && std::fflush(stdout) == 0 ? 0 : 1;
    }
  }
  std::fputs("usage: quire_text_probe bidi logical|visual TEXT | indic logical|visual TEXT\n", stderr);
  return 2;
}
