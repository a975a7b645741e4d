#pragma once
// Find text and redact: what the dialog searches for, and the marks a search of the pages'
// text makes (one per hit, a quad per text line it spans), built with the tool's settings.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "folium/cos/bytes.hpp"
#include "folium/engine/edit.hpp"
#include "folium/render/raster/config.hpp"
#include "folium/render/inspect/page_info.hpp"
#include "folium/render/text/page_text.hpp"
#include "folium/render/text/search.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/redaction/prefs.hpp"

namespace folium_ui::redact_ui {

// Kept for the window's life; `marked` is cleared each time the dialog opens.
struct SearchDraft {
  // How many marks the last search made.
  std::optional<std::size_t> marked;
  // The last search went over glyphs that give no text, which no search can find.
  bool unsearchable = false;
  std::string text;
  // One term a line.
  std::string words;
  bool case_sensitive = false;
  bool whole_words = false;
  // 0 one word or phrase, 1 several, 2 a kind of personal data.
  std::uint8_t mode = 0;
  // The kind of personal data, in the order of `kPatternNames`.
  std::uint8_t pattern = 0;
};

// The kinds of personal data, by the patterns' kind numbers.
inline constexpr const char* kPatternNames[5] = {
    i18n::en("Phone Numbers"), i18n::en("Email Addresses"), i18n::en("Credit Cards"),
    i18n::en("Social Security Numbers"), i18n::en("Dates")};

// The terms searched for: the text (none when blank), or the word list's distinct terms;
// none for a pattern search.
std::vector<std::string> search_terms(const SearchDraft& draft);
// The number of distinct terms a word list holds.
std::size_t word_count(const std::string& words);
// A word list's distinct terms, one a line.
std::string word_lines(const std::string& text);

// The hits of one page as glyph ranges: every term's, one after the other, or the pattern's
// over the page's characters laid out in a row.
std::vector<folium_render::text::GlyphRange> page_hits(const SearchDraft& draft,
                                                       const std::vector<std::string>& terms,
                                                       const folium_render::text::PageText& text);

// One page's text to search, by page; a page whose text could not be had holds none.
struct SearchedPage {
  std::size_t page = 0;
  const folium_render::text::PageText* text = nullptr;
  const folium_render::inspect::PageInfo* info = nullptr;
};
// The marks the hits make on the pages, and the one edit "Mark for redaction" adding them
// all; none when nothing was hit. `unsearchable` when some page has glyphs without text.
struct SearchMarks {
  std::size_t count = 0;
  std::optional<folium_engine::Edit> edit;
  bool unsearchable = false;
};
SearchMarks search_marks(const SearchDraft& draft, const RedactPrefs& prefs,
                         const std::vector<SearchedPage>& pages, const std::string& author);
// The same over a whole document: each page's text read from `bytes` and searched before the
// next is read, so a long document never holds the text of all its pages at once.
SearchMarks search_document(const folium_cos::bytes::Buffer& bytes,
                            const folium_render::raster::RenderConfig& render,
                            const std::vector<folium_render::inspect::PageInfo>& infos,
                            const SearchDraft& draft, const RedactPrefs& prefs,
                            const std::string& author);

}  // namespace folium_ui::redact_ui
