#pragma once
// Searching one page's text, and the case folding used wherever the program compares text
// ignoring case.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "folium/render/text/page_text.hpp"

namespace folium_render::text {

/// A range of glyph indices start..end, end excluded.
struct GlyphRange {
  std::size_t start = 0;
  std::size_t end = 0;

  friend bool operator==(const GlyphRange&, const GlyphRange&) = default;
};

/// Folds `text` for comparison ignoring case: every character is lower-cased on its own
/// (I, i, U+0130 and U+0131 all become i; every sigma becomes U+03C3); nothing is decomposed,
/// so U+00DF stays as it is. Malformed UTF-8 reads as U+FFFD.
[[nodiscard]] std::string fold_case(std::string_view text);

/// The hits of `query` on the page in reading order, at most `limit` of them, as the glyph
/// ranges their characters came from. White space in the query and every line or word break
/// read as one space; hits never overlap. An empty or blank query, or limit 0, finds nothing.
[[nodiscard]] std::vector<GlyphRange> find_opts_limited(const PageText& page,
                                                        std::string_view query, bool match_case,
                                                        bool whole_words, std::size_t limit);

/// A page's text prepared for searching: its characters in reading order (folded unless the
/// search matches case), each with the glyph it came from, every line or word break read as
/// one space. Preparing is most of a search's work; a caller that searches the same page
/// again and again, as the find does on every keystroke, keeps it.
class SearchText {
 public:
  SearchText() = default;
  SearchText(const PageText& page, bool match_case);

  [[nodiscard]] bool match_case() const noexcept { return match_case_; }
  [[nodiscard]] std::size_t size() const noexcept { return chars_.size(); }

 private:
  friend std::vector<GlyphRange> find_in(const SearchText& text, std::string_view query,
                                         bool whole_words, std::size_t limit);
  std::vector<char32_t> chars_;
  std::vector<std::uint32_t> glyphs_;
  bool match_case_ = false;
};

/// `find_opts_limited` over prepared text, matching case as the text was prepared.
[[nodiscard]] std::vector<GlyphRange> find_in(const SearchText& text, std::string_view query,
                                              bool whole_words, std::size_t limit);

/// `find_opts_limited` without a limit.
[[nodiscard]] std::vector<GlyphRange> find_opts(const PageText& page, std::string_view query,
                                                bool match_case, bool whole_words);

}  // namespace folium_render::text
