/*
 * Turns a language's tab-separated catalogue text into lookup tables from English source to
 * translation. parse walks the text line by line and hands each entry to check_line, which
 * unescapes the columns and compares the translation with the English. Entries that pass are
 * sorted into tables by their context, and for a right-to-left language the values are then put in
 * display order. A bad line costs only its own entry: its message joins the result's errors, which
 * report can log.
 */
#include "folium/ui/i18n/catalog.hpp"

#include <algorithm>
#include <set>
#include <utility>

#include "folium/cos/split.hpp"
#include "folium/cos/utf8.hpp"
#include "folium/platform/log.hpp"
#include "folium/ui/i18n/bidi.hpp"
#include "i18n/utf8.hpp"

namespace folium_ui::i18n::catalog {

namespace {

using folium_cos::text::split_at;

constexpr std::string_view ELLIPSIS = "\xe2\x80\xa6";  // U+2026

bool ends_with_ellipsis(std::string_view text) { return text.ends_with(ELLIPSIS); }

// One line's checks; the message on failure, the entry otherwise.
std::expected<Entry, std::string> check_line(std::string_view line, std::size_t forms) {
  // Splitting comes before unescaping, so a tab written as \t inside a column is not taken for a
  // separator.
  const auto columns = split_at(line, '\t');
  if (columns.size() != 3)
    return std::unexpected(std::string("expected `context<TAB>source<TAB>translation`"));
  auto context = unescape(columns[0]);
  if (!context) return std::unexpected(context.error());
  auto source = unescape(columns[1]);
  if (!source) return std::unexpected(source.error());
  auto translation = unescape(columns[2]);
  if (!translation) return std::unexpected(translation.error());
  if (source->empty() || translation->empty())
    return std::unexpected(std::string("source and translation must be nonempty"));

  // The forms are split at |, which has no escape, so a form cannot contain one. With forms at 3,
  // the source "{n} byte|{n} bytes" needs a translation of three nonempty parts, each with {n}
  // exactly once.
  if (*context == "@plural") {
    const auto english = split_at(*source, '|');
    if (english.size() != 2) return std::unexpected(std::string("plural source must be one|other"));
    const auto other = placeholders(english[1]);
    if (english[0].empty() || english[1].empty() || placeholders(english[0]) != other)
      return std::unexpected(
          std::string("English plural forms must be nonempty and have matching placeholders"));
    const auto translated = split_at(*translation, '|');
    if (translated.size() != forms || std::any_of(translated.begin(), translated.end(),
                                                  [](std::string_view f) { return f.empty(); }))
      return std::unexpected("expected " + std::to_string(forms) + " nonempty plural forms");
    for (const auto form : translated)
      if (placeholders(form) != other)
        return std::unexpected(std::string("plural placeholders differ from the English source"));
  } else if (*context == "@id") {
    // A command id's label may say anything.
  } else if (context->starts_with('@')) {
    // Without this refusal a misspelt "@plurals" would pass as an ordinary context, and its entry
    // would skip the plural checks.
    return std::unexpected("unknown reserved context " + folium_cos::utf8::quoted(*context));
  } else {
    // Reached for an empty context as well as a named one.
    if (placeholders(*source) != placeholders(*translation))
      return std::unexpected(std::string("placeholders differ from the English source"));
    // Only the single character U+2026 counts; three full stops at the end do not.
    if (ends_with_ellipsis(*source) != ends_with_ellipsis(*translation))
      return std::unexpected(std::string("trailing ellipsis differs from the English source"));
  }
  // The line number stays 0 here; parse fills it in once the key is known to be new.
  return Entry{std::move(*context), std::move(*source), std::move(*translation), 0};
}

void to_display_order(std::string& text) {
  if (bidi::has_rtl(text)) text = bidi::catalog_value(text);
}

}  // namespace

// The view points into the catalogue's own string, so it must not outlive the catalogue. A missing
// source gives nullopt, leaving the fallback to the caller.
std::optional<std::string_view> Catalog::plain_of(std::string_view source) const {
  if (auto it = plain.find(source); it != plain.end()) return std::string_view(it->second);
  return std::nullopt;
}

// An unknown context and an unknown source both give nullopt; the plain table is not tried.
std::optional<std::string_view> Catalog::contextual(std::string_view context,
                                                    std::string_view source) const {
  const auto table = by_context.find(context);
  if (table == by_context.end()) return std::nullopt;
  if (auto it = table->second.find(source); it != table->second.end())
    return std::string_view(it->second);
  return std::nullopt;
}

// Works in one pass from left to right, so an escaped backslash cannot start another escape: the
// three characters \\n become a backslash and the letter n, not a line break.
std::expected<std::string, std::string> unescape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out.push_back(text[i]);
      continue;
    }
    if (i + 1 == text.size())
      return std::unexpected(std::string("trailing backslash; use \\\\ for a literal backslash"));
    const char next = text[i + 1];
    if (next == 'n') {
      out.push_back('\n');
    } else if (next == 't') {
      out.push_back('\t');
    } else if (next == '\\') {
      out.push_back('\\');
    } else {
      // Steps over the whole UTF-8 character after the backslash, so that the message does not
      // quote just its first byte.
      std::size_t end = i + 1;
      utf8::next(text, end);
      return std::unexpected("unknown escape \\" + std::string(text.substr(i + 1, end - i - 1)) +
                             "; use \\n, \\t or \\\\");
    }
    ++i;
  }
  return out;
}

// Names are sorted because a translation may reorder them: "{a} of {b}" and "{b}: {a}" both give
// a, b. Repeats are kept, so using a name twice differs from using it once. An unclosed brace ends
// the search.
std::vector<std::string> placeholders(std::string_view text) {
  std::vector<std::string> names;
  std::size_t pos = 0;
  for (;;) {
    const auto open = text.find('{', pos);
    if (open == std::string_view::npos) break;
    const auto close = text.find('}', open + 1);
    if (close == std::string_view::npos) break;
    names.emplace_back(text.substr(open + 1, close - open - 1));
    pos = close + 1;
  }
  std::sort(names.begin(), names.end());
  return names;
}

Parsed parse(std::string_view text, std::size_t forms, bool rtl) {
  Parsed result;
  std::vector<Entry> entries;
  std::set<std::pair<std::string, std::string>, std::less<>> seen;

  std::uint32_t number = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    // Counted before any line is skipped, so messages give the position in the file, comments and
    // blank lines included.
    ++number;
    auto end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    auto line = text.substr(start, end - start);
    // For a last line without a newline this goes one past the size and ends the loop.
    start = end + 1;
    if (line.ends_with('\r')) line.remove_suffix(1);

    if (utf8::is_blank(line) || line.front() == '#') continue;
    auto entry = check_line(line, forms);
    if (!entry) {
      result.errors.push_back("line " + std::to_string(number) + ": " + entry.error());
      continue;
    }
    auto key = std::make_pair(entry->context, entry->source);
    // The first entry with a key wins. Keys are compared unescaped, and a line that failed its
    // checks does not reserve its key.
    if (seen.contains(key)) {
      result.errors.push_back("line " + std::to_string(number) + ": duplicate key " +
                              folium_cos::utf8::quoted(entry->context) + " / " +
                              folium_cos::utf8::quoted(entry->source));
      continue;
    }
    seen.insert(std::move(key));
    entry->line = number;
    entries.push_back(std::move(*entry));
  }

  auto& catalog = result.catalog;
  for (auto& entry : entries) {
    if (entry.context.empty()) {
      catalog.plain.emplace(std::move(entry.source), std::move(entry.translation));
    } else if (entry.context == "@id") {
      catalog.by_id.emplace(std::move(entry.source), std::move(entry.translation));
    } else if (entry.context == "@plural") {
      std::vector<std::string> translated;
      for (const auto form : split_at(entry.translation, '|')) translated.emplace_back(form);
      catalog.plural.emplace(std::move(entry.source), std::move(translated));
    } else {
      catalog.by_context[std::move(entry.context)].emplace(std::move(entry.source),
                                                           std::move(entry.translation));
    }
  }

  // Done last, after the checks and the plural split, so each form is reordered by itself. The
  // keys stay as written, since lookups use the English source.
  if (rtl) {
    for (auto& [_, value] : catalog.plain) to_display_order(value);
    for (auto& [_, value] : catalog.by_id) to_display_order(value);
    for (auto& [_, table] : catalog.by_context)
      for (auto& [__, value] : table) to_display_order(value);
    for (auto& [_, forms_of] : catalog.plural)
      for (auto& value : forms_of) to_display_order(value);
  }
  return result;
}

void report(std::string_view code, const std::vector<std::string>& errors) {
  for (const auto& message : errors)
    folium_platform::log::warn("folium_ui::i18n", std::string(code) + " interface catalog: " +
                                                      message + "; that entry shows in English");
}

}  // namespace folium_ui::i18n::catalog
