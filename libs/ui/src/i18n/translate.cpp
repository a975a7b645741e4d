/*
 * Looks up English source text in the current thread's catalogue and falls back to the English
 * when there is no entry. Plain, contextual and plural lookups are the base; the menu and command
 * functions split a composed English phrase into a template and its variable part, translate these
 * and fill the result. Except for trn, which is handed its language, the results follow current(),
 * so the language must be set on the calling thread first.
 */
#include "folium/ui/i18n/translate.hpp"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <charconv>

#include "folium/feature/fill.hpp"
#include "folium/ui/i18n/catalog.hpp"
#include "i18n/plural_lookup.hpp"

namespace folium_ui::i18n {

namespace {

const catalog::Catalog& current_catalog() { return current().catalog(); }

std::string_view after(std::string_view text, std::string_view prefix) {
  return text.substr(prefix.size());
}

}  // namespace

std::string_view t(std::string_view english) {
  if (auto found = current_catalog().plain_of(english)) return *found;
  return english;
}

// Tries the entry for this context, then the plain one, then the English itself.
std::string_view tr_ctx(std::string_view context, std::string_view english) {
  const auto& catalog = current_catalog();
  if (auto found = catalog.contextual(context, english)) return *found;
  if (auto found = catalog.plain_of(english)) return *found;
  return english;
}

// Has no plain fallback, so an ordinary entry with the same English is not taken for a key's name.
std::string_view key_name(std::string_view english) {
  if (auto found = current_catalog().contextual("key", english)) return *found;
  return english;
}

std::string fmt(std::string_view templ, std::span<const Arg> args) {
  return folium_feature::fill(templ, args);
}

// The catalogue key is both English forms joined, as in "{n} field|{n} fields". Without an entry,
// English picks its own form by n == 1, whatever the rule says.
std::string detail::plural_text(const catalog::Catalog& catalog, PluralRule rule, std::uint64_t n,
                                std::string_view one, std::string_view other) {
  const std::size_t index = rule(n);
  std::string key;
  key.reserve(one.size() + 1 + other.size());
  key.append(one).append("|").append(other);
  std::string_view text = n == 1 ? one : other;
  // The clamp covers an entry with fewer forms than the rule has: index 2 in a list of two reads
  // the last one.
  if (auto it = catalog.plural.find(key); it != catalog.plural.end() && !it->second.empty())
    text = it->second[std::min(index, it->second.size() - 1)];
  // The largest 64-bit count has 20 digits, so 24 characters always hold it.
  std::array<char, 24> digits{};
  const auto written = std::to_chars(digits.data(), digits.data() + digits.size(), n);
  const std::string_view count(digits.data(),
                               static_cast<std::size_t>(written.ptr - digits.data()));
  return fmt(text, {Arg{"n", count}});
}

std::string trn(Lang lang, std::uint64_t n, std::string_view one, std::string_view other) {
  return detail::plural_text(lang.catalog(), lang->plural, n, one, other);
}

// German keeps its capitals, since its nouns have them inside a sentence too. The root locale
// makes the lowering independent of the machine's settings.
std::string in_sentence(std::string_view label) {
  if (current().code() == "de") return std::string(label);
  auto text = icu::UnicodeString::fromUTF8(
      icu::StringPiece(label.data(), static_cast<std::int32_t>(label.size())));
  text.toLower(icu::Locale::getRoot());
  std::string out;
  text.toUTF8String(out);
  return out;
}

std::string menu_label(std::string_view id, std::string_view english) {
  const auto& by_id = current_catalog().by_id;
  if (auto it = by_id.find(id); it != by_id.end()) return it->second;
  return command_label(english);
}

std::string command_label(std::string_view english) {
  struct Kind {
    std::string_view prefix;
    std::string_view templ;
    std::string_view word;
  };
  static constexpr std::array<Kind, 2> kinds{
      {{"Undo ", en("Undo {action}"), "Undo"}, {"Redo ", en("Redo {action}"), "Redo"}}};
  for (const auto& kind : kinds) {
    if (!english.starts_with(kind.prefix)) continue;
    // The action is translated first and then placed. If the template has no entry, the word and
    // the translated action are joined and t returns that text unless it finds an entry for it.
    const auto action = action_label(after(english, kind.prefix));
    if (auto templ = current_catalog().plain_of(kind.templ))
      return fmt(*templ, {Arg{"action", action}});
    std::string whole(kind.word);
    whole.append(" ").append(action);
    return std::string(t(whole));
  }
  return std::string(t(english));
}

// Recognises actions with a variable part; a file or field name goes into the template untouched.
// What matches no pattern is looked up whole at the end.
std::string action_label(std::string_view english) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 5> named{{
      {"Insert pages from ", "Insert pages from {name}"},
      {"Fill in ", "Fill in {name}"},
      {"Set the image of ", "Set the image of {name}"},
      {"Edit script of ", "Edit script of {name}"},
      {"Import ", "Import {name}"},
  }};
  for (const auto& [prefix, templ] : named)
    if (english.starts_with(prefix)) return fmt(t(templ), {Arg{"name", after(english, prefix)}});

  static constexpr std::array<std::string_view, 6> keys{
      en("Title"), en("Author"), en("Subject"), en("Creator"), en("Keywords"), en("Producer")};
  if (english.starts_with("Change ")) {
    const auto key = after(english, "Change ");
    // Another key after "Change " is left to the whole-phrase lookup.
    for (const auto known : keys)
      if (key == known) return fmt(t("Change {key}"), {Arg{"key", t(known)}});
  }

  // The two affixes take 14 characters, so the length test ensures something lies between them.
  // "Delete fields" matches both by sharing one space and would make the length below wrap around.
  if (english.size() > 14 && english.starts_with("Delete ") && english.ends_with(" fields")) {
    auto number = english.substr(7, english.size() - 7 - 7);
    // from_chars accepts no plus sign, so one is dropped first.
    if (number.starts_with('+')) number.remove_prefix(1);
    std::uint64_t n = 0;
    const auto* end = number.data() + number.size();
    const auto [ptr, ec] = std::from_chars(number.data(), end, n);
    // Trailing characters and overflow fail here. "Delete 1 fields" passes and comes out in the
    // singular.
    if (!number.empty() && ec == std::errc() && ptr == end)
      return trn(current(), n, "Delete {n} field", "Delete {n} fields");
  }
  return std::string(t(english));
}

}  // namespace folium_ui::i18n
