#pragma once
// The translation catalogue: one UTF-8 text per language, one entry per line, three
// TAB-separated columns (context, source, translation). Each line is validated on its
// own; a bad line is dropped with a message and its text shows in English.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace folium_ui::i18n::catalog {

/// Hashes any string-like key, so tables keyed by std::string answer a string_view
/// lookup without building a string.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const noexcept {
    return std::hash<std::string_view>{}(text);
  }
};

template <typename V>
using TextMap = std::unordered_map<std::string, V, TextHash, std::equal_to<>>;

/// One accepted line, all three texts unescaped.
struct Entry {
  std::string context;
  std::string source;
  std::string translation;
  std::uint32_t line = 0;
};

/// The parsed catalogue of one language, read-only once built.
class Catalog {
 public:
  TextMap<std::string> plain;                ///< English source -> translation
  TextMap<TextMap<std::string>> by_context;  ///< context -> source -> translation
  TextMap<std::string> by_id;                ///< command id -> translation
  TextMap<std::vector<std::string>> plural;  ///< "one|other" -> translated forms

  /// The plain translation of an English text.
  std::optional<std::string_view> plain_of(std::string_view source) const;
  /// The translation of an English text under a context.
  std::optional<std::string_view> contextual(std::string_view context,
                                             std::string_view source) const;
};

/// A parse's catalogue and its messages ("line N: …"), in line order.
struct Parsed {
  Catalog catalog;
  std::vector<std::string> errors;
};

/// Replaces "\n", "\t" and "\\"; any other backslash is an error message.
std::expected<std::string, std::string> unescape(std::string_view text);

/// The placeholder names of a text, sorted by byte value, duplicates kept. Every "{"
/// opens one that runs to the next "}"; a "{" with no later "}" ends the scan.
std::vector<std::string> placeholders(std::string_view text);

/// Parses a catalogue for a language with `forms` plural forms; `rtl` turns every
/// translation holding a right-to-left character into display order. Linear in the text.
Parsed parse(std::string_view text, std::size_t forms, bool rtl);

/// Logs each message at warning level under target "folium_ui::i18n" as
/// "{code} interface catalog: {message}; that entry shows in English".
void report(std::string_view code, const std::vector<std::string>& errors);

}  // namespace folium_ui::i18n::catalog
