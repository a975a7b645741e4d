/*
 * Resolves language codes and stored preferences against one fixed table, whose rows pair a
 * catalogue text with a plural rule. A plural rule maps a count to the index of a form, and the
 * catalogue's lists of forms are read by that index. A row's text is parsed on the first catalog()
 * call, and the result is kept from then on. The current language is held per thread, so
 * set_current on one thread leaves the others as they were.
 */
#include "folium/ui/i18n/languages.hpp"

#include <algorithm>

#include "folium/ui/i18n/catalog.hpp"
#include "i18n/catalog_texts.hpp"
#include "i18n/utf8.hpp"

namespace folium_ui::i18n {

std::size_t plural_none(std::uint64_t) { return 0; }
std::size_t plural_one_other(std::uint64_t n) { return n == 1 ? 0 : 1; }
std::size_t plural_fr(std::uint64_t n) { return n <= 1 ? 0 : 1; }
std::size_t plural_cs(std::uint64_t n) {
  if (n == 1) return 0;
  if (n >= 2 && n <= 4) return 1;
  return 2;
}
// Only 1 itself takes form 0, so 21 gives 2. 22 gives 1, but 12 gives 2 because the teens are
// excluded through n % 100.
std::size_t plural_polish(std::uint64_t n) {
  if (n == 1) return 0;
  const auto m10 = n % 10, m100 = n % 100;
  if (m10 >= 2 && m10 <= 4 && !(m100 >= 12 && m100 <= 14)) return 1;
  return 2;
}
// The teens must be tested first: 11 gives 2, while 21 gives 0 and 22 gives 1.
std::size_t plural_russian(std::uint64_t n) {
  const auto m10 = n % 10, m100 = n % 100;
  if (m100 >= 11 && m100 <= 14) return 2;
  if (m10 == 1) return 0;
  if (m10 >= 2 && m10 <= 4) return 1;
  return 2;
}
// Examples: 21 gives 0, 22 gives 1, and 10, 11 and 12 give 2.
std::size_t plural_lithuanian(std::uint64_t n) {
  const auto m10 = n % 10, m100 = n % 100;
  if (m10 == 0) return 2;
  if (m10 == 1) return m100 == 11 ? 2 : 0;
  return (m100 >= 12 && m100 <= 19) ? 2 : 1;
}
// The last two digits decide: 101 gives 0, 102 gives 1, 104 gives 2, and 5 or 100 gives 3.
std::size_t plural_sl(std::uint64_t n) {
  switch (n % 100) {
    case 1:
      return 0;
    case 2:
      return 1;
    case 3:
    case 4:
      return 2;
    default:
      return 3;
  }
}
// 0, 1 and 2 are their own indexes. Beyond them 103 gives 3, 111 gives 4 and 100 gives 5.
std::size_t plural_arabic(std::uint64_t n) {
  if (n <= 2) return static_cast<std::size_t>(n);
  const auto m100 = n % 100;
  if (m100 >= 3 && m100 <= 10) return 3;
  if (m100 >= 11) return 4;
  return 5;
}

// Finds the number of forms by trying the rule on 0 to 1000, so a rule must reach its highest
// index in that range. The Arabic rule first returns 5 at 100, which makes six forms.
std::size_t plural_forms(PluralRule rule) {
  std::size_t most = 0;
  for (std::uint64_t n = 0; n <= 1000; ++n) most = std::max(most, rule(n));
  return most + 1;
}

// The order is the chooser's; index 0 (English) is also every new thread's language.
const std::array<LangInfo, LANGUAGE_COUNT> LANGUAGES{{
    {"en", "English", {}, plural_one_other, false},
    {"ja", "日本語", texts::ja(), plural_none, false},
    {"zh-hans", "简体中文", texts::zh_hans(), plural_none, false},
    {"zh-hant", "繁體中文", texts::zh_hant(), plural_none, false},
    {"cs", "Čeština", texts::cs(), plural_cs, false},
    {"pt-br", "Português (Brasil)", texts::pt_br(), plural_fr, false},
    {"de", "Deutsch", texts::de(), plural_one_other, false},
    {"es", "Español", texts::es(), plural_one_other, false},
    {"fr", "Français", texts::fr(), plural_fr, false},
    {"ru", "Русский", texts::ru(), plural_russian, false},
    {"kk", "Қазақша", texts::kk(), plural_one_other, false},
    {"bg", "Български", texts::bg(), plural_one_other, false},
    {"te", "తెలుగు", texts::te(), plural_one_other, false},
    {"hu", "Magyar", texts::hu(), plural_one_other, false},
    {"uk", "Українська", texts::uk(), plural_russian, false},
    {"it", "Italiano", texts::it(), plural_one_other, false},
    {"ar", "العربية", texts::ar(), plural_arabic, true},
    {"pl", "Polski", texts::pl(), plural_polish, false},
    {"sl", "Slovenščina", texts::sl(), plural_sl, false},
    {"el", "Ελληνικά", texts::el(), plural_one_other, false},
    {"tr", "Türkçe", texts::tr(), plural_none, false},
    {"lt", "Lietuvių", texts::lt(), plural_lithuanian, false},
}};

const catalog::Catalog& LangInfo::catalog() const {
  // Threads may ask for the same catalogue at once; one parses while the others wait, so `parsed`
  // is set before anyone reads it.
  std::call_once(parsed_once, [this] {
    auto result = catalog::parse(catalog_text, plural_forms(plural), rtl);
    catalog::report(code, result.errors);
    // Lookups borrow from the catalogue for the rest of the process: never freed.
    parsed = new catalog::Catalog(std::move(result.catalog));
  });
  return *parsed;
}

namespace {

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  return true;
}

thread_local Lang current_lang{};

}  // namespace

std::optional<Lang> Lang::from_code(std::string_view code) {
  for (const auto& info : LANGUAGES)
    if (equals_ignoring_ascii_case(info.code, code)) return Lang(info);
  return std::nullopt;
}

// Dereferences without a check, so the table must keep its "pt-br" row.
Lang Lang::fallback() { return *from_code("pt-br"); }

// Always yields a language: blank, "auto" and unknown preferences all end at the fallback.
Lang Lang::from_pref(std::string_view pref) {
  if (equals_ignoring_ascii_case(pref, "pt-br") || equals_ignoring_ascii_case(pref, "pt"))
    return fallback();
  if (equals_ignoring_ascii_case(pref, "auto") || utf8::is_blank(pref)) return fallback();
  if (auto found = from_code(pref)) return *found;
  return fallback();
}

// Unlike from_pref this reports an unknown preference as nullopt. A known one comes back in the
// table's spelling, so "PT-BR" becomes "pt-br"; "pt" has no row and gives nullopt.
std::optional<std::string> normalize_pref(std::string_view pref) {
  if (equals_ignoring_ascii_case(pref, "auto")) return std::string("auto");
  if (auto found = Lang::from_code(pref)) return std::string(found->code());
  return std::nullopt;
}

Lang current() { return current_lang; }
void set_current(Lang lang) { current_lang = lang; }

}  // namespace folium_ui::i18n
