// Writes the calendar names of the date languages other than English and Polish (which
// are written by hand) from ICU's Gregorian calendar data, as C++ initialisers for
// src/date_languages.cpp. Run once when the list changes; the output is checked in.
//
//   g++ -std=c++20 date_languages_gen.cpp $(pkg-config --cflags --libs icu-i18n icu-uc) -o gen &&
//   ./gen
//
// Months are ICU's stand-alone forms (nominative); the genitive months, for the
// languages that have them, are ICU's format forms; weekdays are format forms.

#include <unicode/dtfmtsym.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <cstdio>
#include <string>

namespace {

std::string utf8(const icu::UnicodeString& s) {
  std::string out;
  s.toUTF8String(out);
  return out;
}

void list(const icu::UnicodeString* names, int32_t count, int first, int n) {
  std::printf("{");
  for (int i = 0; i < n && first + i < count; ++i)
    std::printf("%s\"%s\"", i ? ", " : "", utf8(names[first + i]).c_str());
  std::printf("}");
}

}  // namespace

int main() {
  struct Lang {
    const char* icu;
    const char* code;
    const char* name;
    bool genitive;
  } langs[] = {
      {"ja", "ja", "日本語", false},
      {"zh_Hans", "zh-hans", "简体中文", false},
      {"zh_Hant", "zh-hant", "繁體中文", false},
      {"cs", "cs", "Čeština", true},
      {"pt_BR", "pt-br", "Português (Brasil)", false},
      {"de", "de", "Deutsch", false},
      {"es", "es", "Español", false},
      {"fr", "fr", "Français", false},
      {"ru", "ru", "Русский", true},
      {"kk", "kk", "Қазақша", false},
      {"bg", "bg", "Български", false},
      {"te", "te", "తెలుగు", false},
      {"hu", "hu", "Magyar", false},
      {"uk", "uk", "Українська", true},
      {"it", "it", "Italiano", false},
      {"ar", "ar", "العربية", false},
      {"sl", "sl", "Slovenščina", true},
      {"el", "el", "Ελληνικά", true},
      {"tr", "tr", "Türkçe", false},
      {"lt", "lt", "Lietuvių", true},
  };
  using S = icu::DateFormatSymbols;
  for (const auto& l : langs) {
    UErrorCode status = U_ZERO_ERROR;
    S symbols(icu::Locale(l.icu), status);
    if (U_FAILURE(status)) return 1;
    int32_t n = 0;
    std::printf("    // %s\n    {\"%s\", \"%s\",\n     ", l.icu, l.code, l.name);
    const auto* months = symbols.getMonths(n, S::STANDALONE, S::WIDE);
    list(months, n, 0, 12);
    std::printf(",\n     ");
    const auto* short_months = symbols.getMonths(n, S::STANDALONE, S::ABBREVIATED);
    list(short_months, n, 0, 12);
    std::printf(",\n     ");
    const auto* weekdays = symbols.getWeekdays(n, S::FORMAT, S::WIDE);
    list(weekdays, n, 1, 7);  // ICU's weekday arrays start at index 1 (Sunday)
    std::printf(",\n     ");
    const auto* short_weekdays = symbols.getWeekdays(n, S::FORMAT, S::ABBREVIATED);
    list(short_weekdays, n, 1, 7);
    std::printf(",\n     ");
    if (l.genitive) {
      const auto* genitive = symbols.getMonths(n, S::FORMAT, S::WIDE);
      std::printf("Months");
      list(genitive, n, 0, 12);
    } else {
      std::printf("std::nullopt");
    }
    std::printf("},\n");
  }
  return 0;
}
