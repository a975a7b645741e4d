// The names of split parts and extracted pages.

#include "folium/ui/pages/page_files.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <set>

#include "folium/cos/ascii.hpp"


namespace folium_ui::page_files {

namespace {

// Added after the name has been cut to length, so that shortening a long name can't remove the
// ending.
constexpr std::string_view kPdfEnding = ".pdf";
// Room kept in a first name for the " (2)" a clash adds, so that the usual counter does
// not cut the name again.
constexpr std::size_t kCounterRoom = 4;

// `head` then `tail`, the head cut so that both and ".pdf" fit with `reserve` to spare.
std::string fitted_name(std::string_view head, std::string_view tail, std::size_t reserve) {
  // The tail is kept whole and the head gives way. If the limit were 255 bytes, a reserve of 4
  // would leave 247, and the 10 bytes of " (page 12)" would leave 237 for the head.
  const std::size_t room = kMaxNameBytes - kPdfEnding.size() - reserve;
  const std::size_t head_room = tail.size() >= room ? 0 : room - tail.size();
  return cut_at_character(head, head_room) + std::string(tail);
}

}  // namespace

std::string base_name(std::string_view name) {
  // Removes one ending, in all lower or all upper case: "a.pdf.pdf" gives "a.pdf", and "a.Pdf"
  // stays whole.
  if (name.ends_with(".pdf") || name.ends_with(".PDF")) name.remove_suffix(4);
  return std::string(name);
}

std::string clean_title(std::string_view title) {
  std::string out;
  const auto* s = reinterpret_cast<const std::uint8_t*>(title.data());
  // U8_NEXT works with signed 32-bit offsets, so the length is held to what they can reach.
  const auto length = static_cast<std::int32_t>(std::min<std::size_t>(title.size(), INT32_MAX));
  std::int32_t i = 0;
  while (i < length) {
    const std::int32_t start = i;
    UChar32 c = 0;
    // Moves i past one character and sets c negative for malformed UTF-8, which then becomes an
    // underscore. "A/B: C" gives "A_B_ C".
    U8_NEXT(s, i, length, c);
    const bool kept = c >= 0 && (u_isalnum(c) || c == ' ' || c == '-' || c == '_' || c == '.' ||
                                 c == ',' || c == '(' || c == ')');
    if (kept)
      out.append(title.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
    else
      out += '_';
  }
  return out;
}

std::string cut_at_character(std::string_view text, std::size_t bytes) {
  if (text.size() <= bytes) return std::string(text);
  // Steps back over UTF-8 continuation bytes so that no character is split: a two-byte letter cut
  // at 1 byte gives an empty string.
  std::size_t cut = bytes;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return std::string(text.substr(0, cut));
}

std::vector<std::string> split_names(std::string_view base, const std::vector<PartPages>& parts,
                                     const std::vector<folium_engine::BookmarkSplit>& bookmarks) {
  std::vector<std::string> names;
  // Holds lower-cased names, because "Part.pdf" and "part.pdf" are the same file on a system that
  // ignores case.
  std::set<std::string> taken;
  for (const PartPages& part : parts) {
    std::string stem;
    // Bookmark pages count from 0 and parts from 1. The first bookmark on the part's opening page
    // gives the name.
    const auto mark = std::find_if(bookmarks.begin(), bookmarks.end(),
                                   [&](const auto& b) { return b.page + 1 == part.first; });
    if (mark != bookmarks.end()) {
      // A title from the file may be longer than a file name may be: the title goes first.
      stem = fitted_name(std::string(base) + " - " + clean_title(mark->title), "", kCounterRoom);
    } else if (part.first == part.last) {
      stem = fitted_name(base, " (page " + std::to_string(part.first) + ")", kCounterRoom);
    } else {
      stem = fitted_name(base,
                    " (pages " + std::to_string(part.first) + "-" + std::to_string(part.last) + ")",
                    kCounterRoom);
    }
    std::string name = stem + std::string(kPdfEnding);
    // Each try starts from the unnumbered stem, so a third clash gives "A (3)" and not "A (2)
    // (3)".
    for (std::uint64_t k = 2; taken.contains(folium_cos::ascii::ascii_lower(name)); ++k)
      name = fitted_name(stem, " (" + std::to_string(k) + ")", 0) + std::string(kPdfEnding);
    taken.insert(folium_cos::ascii::ascii_lower(name));
    names.push_back(std::move(name));
  }
  return names;
}

std::vector<std::string> extract_names(std::string_view stem, const std::vector<std::size_t>& pages,
                                       bool chosen_name) {
  std::vector<std::string> names;
  // With several pages a chosen name still needs the page number, or all the files would share one
  // name.
  if (chosen_name && pages.size() == 1) {
    names.push_back(fitted_name(stem, "", 0) + std::string(kPdfEnding));
    return names;
  }
  for (std::size_t page : pages)
    names.push_back(fitted_name(stem, " (page " + std::to_string(page + 1) + ")", 0) + std::string(kPdfEnding));
  return names;
}

}  // namespace folium_ui::page_files
