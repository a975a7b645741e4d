#pragma once
// The one reader of a font's `name` table: its records with a language tag and their
// strings decoded to UTF-8.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "folium/fonts/sfnt.hpp"

namespace folium_fonts::name_table {

// One record of the table.
struct Record {
  std::uint16_t platform = 0;
  std::uint16_t encoding = 0;
  std::uint16_t language = 0;
  std::uint16_t name_id = 0;
  // The primary language as a lower-case tag ("en" for every English variant), empty
  // when unknown.
  std::string tag;
  sfnt::Bytes raw;  // the string bytes when they lie inside the table, else empty
  bool readable = false;
};

// The records in table order.
std::vector<Record> records(sfnt::Bytes name);

// The record's string as UTF-8: UTF-16BE for Unicode and Windows platforms, Mac Roman
// for Macintosh; nothing when it cannot be decoded.
std::optional<std::string> text(const Record& r);

// The name of `id`: the first record with that id tagged "en", else the first with that
// id; its text counts only when it is 1 to 128 bytes long.
std::optional<std::string> find(sfnt::Bytes name, std::uint16_t id);

}  // namespace folium_fonts::name_table
