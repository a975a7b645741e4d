#pragma once
// The names of the files that splitting and extracting pages write: the document's base
// name, bookmark titles made safe for a file name, and names kept unique regardless of
// letter case and short enough for a Linux file name.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "folium/engine/combine.hpp"

namespace folium_ui::page_files {

// The longest file name Linux file systems take, in bytes.
inline constexpr std::size_t kMaxNameBytes = 255;

// The name without a final ".pdf" or ".PDF" (exactly these two forms: "x.Pdf" stays).
std::string base_name(std::string_view name);

// Every character that is not a letter or digit (Unicode classes) and not one of space,
// "-", "_", ".", ",", "(", ")" becomes "_"; a byte that starts no valid UTF-8 character
// counts as one such character.
std::string clean_title(std::string_view title);

// The text cut to at most `bytes` bytes between two UTF-8 characters.
std::string cut_at_character(std::string_view text, std::size_t bytes);

// One part of a split: its first and last page, counted from 1.
struct PartPages {
  std::size_t first = 0;
  std::size_t last = 0;
};

// The file name of every part, in order: "{base} - {title}.pdf" where a bookmark (the
// first in list order) starts the part, else "{base} (page {n}).pdf" or
// "{base} (pages {a}-{b}).pdf"; a name already taken (letter case ignored) becomes
// "{name} ({k}).pdf" with k from 2. Titles, and the base where it must, are cut so that
// every name, counter included, fits in `kMaxNameBytes`.
std::vector<std::string> split_names(std::string_view base, const std::vector<PartPages>& parts,
                                     const std::vector<folium_engine::BookmarkSplit>& bookmarks);

// The names of pages extracted one file each (0-based pages, ascending): "{stem} (page
// {n}).pdf", or "{stem}.pdf" for a single page under a name the user chose.
std::vector<std::string> extract_names(std::string_view stem, const std::vector<std::size_t>& pages,
                                       bool chosen_name);

}  // namespace folium_ui::page_files
