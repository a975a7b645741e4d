#pragma once
// Indic text between the order a one-glyph-per-character font draws it in (each pre-base
// vowel sign in front of its consonant cluster) and Unicode's logical order (the sign after
// the cluster). Characters outside the nine scripts' consonants, nukta, virama, joiners,
// pre-base and trailing signs pass through unchanged.
//
// Both take and give UTF-8 and cannot fail: a byte sequence that is not UTF-8 is read as
// U+FFFD.

#include <cstddef>
#include <string>
#include <string_view>

namespace folium_edit::indic {

// The end (exclusive) of the consonant cluster that starts at `start`: consonants, each with
// an optional nukta, joined by a virama and an optional joiner; `start` itself when no
// consonant is there.
std::size_t cluster_end(const char32_t* chars, std::size_t length, std::size_t start);

std::string to_logical(std::string_view visual);
std::string to_visual(std::string_view logical);

}  // namespace folium_edit::indic
