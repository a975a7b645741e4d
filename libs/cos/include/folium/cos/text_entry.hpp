#pragma once
// Reading a dictionary entry that holds text a person wrote (a title, an author, a reason):
// files give it as a string or, now and then, as a name.

#include <optional>
#include <string>
#include <string_view>

#include "folium/cos/document.hpp"
#include "folium/cos/object.hpp"
#include "folium/cos/utf8.hpp"

namespace folium_cos::document {

// The text of `dict`'s entry `key` (resolved): a string's text or a name's bytes as UTF-8,
// without NULs and Unicode white space at either end. Nothing when the entry is absent, is
// neither, or holds nothing else.
inline std::optional<std::string> text_entry(const Document& doc, const object::Dict& dict,
                                             std::string_view key) {
  const object::Object* entry = dict.get(key);
  if (!entry) return std::nullopt;
  const auto value = doc.resolve(*entry);
  std::string text;
  if (const auto* s = value->as_string()) {
    text = s->to_text();
  } else if (const auto name = value->as_name()) {
    text = utf8::lossy_utf8(*name);
  } else {
    return std::nullopt;
  }
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && text[begin] == '\0') ++begin;
  while (end > begin && text[end - 1] == '\0') --end;
  const auto trimmed = utf8::trim_white_space(std::string_view(text).substr(begin, end - begin));
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

}  // namespace folium_cos::document
