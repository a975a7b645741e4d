#pragma once
// Font files of the system and byte-level patches of them for the font tests.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "folium/fonts/sfnt.hpp"
#include "folium/testing/tools.hpp"

namespace font_files {

using Font = std::vector<std::uint8_t>;

inline const char* const DEJAVU = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline const char* const NOTO_ARABIC = "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf";
inline const char* const NOTO_THAI = "/usr/share/fonts/truetype/noto/NotoSansThai-Regular.ttf";
inline const char* const INTER_OTF = FOLIUM_TEST_INTER_FILE;

inline Font load(const char* path) {
  const std::string s = folium_testing::read_file(path);
  return Font(s.begin(), s.end());
}

#define FONT_OR_SKIP(var, path)                                             \
  if (!std::filesystem::exists(path)) GTEST_SKIP() << path << " is absent"; \
  const font_files::Font var = font_files::load(path)

inline std::span<const std::uint8_t> span(const Font& f) { return {f.data(), f.size()}; }

inline void put16(Font& f, std::size_t at, std::uint16_t v) {
  f[at] = static_cast<std::uint8_t>(v >> 8);
  f[at + 1] = static_cast<std::uint8_t>(v);
}
inline void put32(Font& f, std::size_t at, std::uint32_t v) {
  put16(f, at, static_cast<std::uint16_t>(v >> 16));
  put16(f, at + 2, static_cast<std::uint16_t>(v));
}

// The position of the table record tagged `t`.
inline std::optional<std::size_t> record(const Font& f, std::string_view t) {
  const std::size_t n = folium_fonts::sfnt::u16(span(f), 4);
  for (std::size_t i = 0; i < n; ++i) {
    if (folium_fonts::sfnt::u32(span(f), 12 + 16 * i) == folium_fonts::sfnt::tag(t))
      return 12 + 16 * i;
  }
  return std::nullopt;
}

// The file offset of table `t` (the record must exist).
inline std::size_t table_at(const Font& f, std::string_view t) {
  return folium_fonts::sfnt::u32(span(f), *record(f, t) + 8);
}

// Renames the record of `from` to `to`.
inline Font retag(Font f, std::string_view from, std::string_view to) {
  put32(f, *record(f, from), folium_fonts::sfnt::tag(to));
  return f;
}

// Sets the length of the table `t`.
inline Font resize_table(Font f, std::string_view t, std::uint32_t length) {
  put32(f, *record(f, t) + 12, length);
  return f;
}

// Points the record of `t` at `data`, appended at the end of the file.
inline Font replace_table(Font f, std::string_view t, const std::vector<std::uint8_t>& data) {
  while (f.size() % 4) f.push_back(0);
  const auto at = *record(f, t);
  put32(f, at + 8, static_cast<std::uint32_t>(f.size()));
  put32(f, at + 12, static_cast<std::uint32_t>(data.size()));
  f.insert(f.end(), data.begin(), data.end());
  return f;
}

// A one-font collection holding `f`.
inline Font collection(const Font& f) {
  Font out{'t', 't', 'c', 'f', 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 16};
  Font body = f;
  const std::size_t n = folium_fonts::sfnt::u16(span(body), 4);
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t at = 12 + 16 * i + 8;
    put32(body, at, folium_fonts::sfnt::u32(span(body), at) + 16);
  }
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// A format 12 (3,10) cmap table with one group per (code, glyph).
inline std::vector<std::uint8_t> cmap12(
    const std::vector<std::pair<std::uint32_t, std::uint32_t>>& pairs) {
  Font t(28 + 12 * pairs.size());
  put16(t, 2, 1);
  put16(t, 4, 3);
  put16(t, 6, 10);
  put32(t, 8, 12);
  put16(t, 12, 12);
  put32(t, 16, static_cast<std::uint32_t>(16 + 12 * pairs.size()));
  put32(t, 24, static_cast<std::uint32_t>(pairs.size()));
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    put32(t, 28 + 12 * i, pairs[i].first);
    put32(t, 32 + 12 * i, pairs[i].first);
    put32(t, 36 + 12 * i, pairs[i].second);
  }
  return t;
}

}  // namespace font_files
