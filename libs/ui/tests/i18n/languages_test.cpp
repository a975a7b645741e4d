/*
 * Checks the language table, the lookups into it, the plural rules and the per-thread current
 * language. The lookups differ in strictness: from_code and normalize_pref answer nullopt for
 * unknown text, while from_pref turns it into the fallback language. Plural rules are plain
 * functions from a count to a form index, so tables of counts and indexes cover them. The last two
 * tests start threads, to show that the current language belongs to a thread while a parsed
 * catalog is shared between threads.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "folium/ui/i18n/catalog.hpp"
#include "folium/ui/i18n/languages.hpp"
#include "i18n_test_support.hpp"

namespace {

using namespace folium_ui::i18n;

TEST(Languages, TableOrderAndDefault) {
  const std::vector<std::string_view> codes = {
      "en", "ja", "zh-hans", "zh-hant", "cs", "pt-br", "de", "es", "fr", "ru", "kk",
      "bg", "te", "hu",      "uk",      "it", "ar",    "pl", "sl", "el", "tr", "lt"};
  ASSERT_EQ(LANGUAGES.size(), codes.size());
  for (std::size_t i = 0; i < codes.size(); ++i) EXPECT_EQ(LANGUAGES[i].code, codes[i]);
  // Two defaults exist: the fallback for an unusable preference is Portuguese, while a
  // default-built Lang is English, the table's first entry.
  EXPECT_EQ(Lang::fallback().code(), "pt-br");
  EXPECT_EQ(Lang().code(), "en");
  EXPECT_TRUE(LANGUAGES[0].catalog_text.empty());
  for (const auto& info : LANGUAGES) EXPECT_EQ(info.rtl, info.code == "ar") << info.code;
}

TEST(Languages, FromCode) {
  EXPECT_EQ(Lang::from_code("ZH-HANT")->code(), "zh-hant");
  EXPECT_EQ(Lang::from_code("pt-BR")->code(), "pt-br");
  // Case is folded, but nothing is trimmed and no prefix is matched: "zh" could be zh-hans or
  // zh-hant and gives neither.
  EXPECT_EQ(Lang::from_code("zh"), std::nullopt);
  EXPECT_EQ(Lang::from_code(" de"), std::nullopt);
  EXPECT_EQ(Lang::from_code(""), std::nullopt);
  EXPECT_TRUE(*Lang::from_code("de") == *Lang::from_code("DE"));  // compared by identity
}

TEST(Languages, FromPref) {
  const std::vector<std::pair<std::string_view, std::string_view>> rows = {
      {"Auto", "pt-br"}, {"", "pt-br"},      {"  \t", "pt-br"},     {"xx", "pt-br"},
      {"pt", "pt-br"},   {"PT-BR", "pt-br"}, {"EN", "en"},          {"de", "de"},
      {" de", "pt-br"},  {"ar", "ar"},       {"Zh-Hans", "zh-hans"}};
  for (const auto& [pref, code] : rows)
    EXPECT_EQ(Lang::from_pref(pref).code(), code) << '"' << pref << '"';
}

TEST(Languages, NormalizePref) {
  EXPECT_EQ(normalize_pref("AUTO"), "auto");
  EXPECT_EQ(normalize_pref("Uk"), "uk");
  EXPECT_EQ(normalize_pref("PT-BR"), "pt-br");
  // Unlike from_pref, which answers pt-br for "pt", this reports the text as unusable.
  EXPECT_EQ(normalize_pref("pt"), std::nullopt);
  EXPECT_EQ(normalize_pref(""), std::nullopt);
}

struct RuleRows {
  const char* name;
  PluralRule rule;
  // Row i of counts pairs with row i of forms, so the two lists must have equal length; the loop
  // below is bounded by counts alone.
  std::vector<std::uint64_t> counts;
  std::vector<std::size_t> forms;
};

TEST(Languages, PluralRules) {
  // The counts sit where the rules turn. Russian gives 21 form 0 but 11 and 111 form 2, since a
  // remainder of 11 by 100 overrides the final 1; Polish likewise gives 22 form 1 but 12 form 2.
  const std::vector<RuleRows> rows = {
      {"russian", plural_russian, {1, 2, 5, 11, 21, 22, 111}, {0, 1, 2, 2, 0, 1, 2}},
      {"polish", plural_polish, {1, 2, 12, 22, 25}, {0, 1, 2, 1, 2}},
      {"lithuanian", plural_lithuanian, {1, 2, 10, 11, 12, 21}, {0, 1, 2, 2, 2, 0}},
      {"sl", plural_sl, {1, 2, 3, 5, 101, 102}, {0, 1, 2, 3, 0, 1}},
      {"arabic", plural_arabic, {0, 1, 2, 3, 11, 100, 102}, {0, 1, 2, 3, 4, 5, 5}},
      {"cs", plural_cs, {0, 1, 3, 5}, {2, 0, 1, 2}},
      {"fr", plural_fr, {0, 1, 2}, {0, 0, 1}},
      {"one_other", plural_one_other, {0, 1, 2}, {1, 0, 1}},
      {"none", plural_none, {0, 1, 2, 1000}, {0, 0, 0, 0}},
  };
  for (const auto& row : rows)
    for (std::size_t i = 0; i < row.counts.size(); ++i)
      EXPECT_EQ(row.rule(row.counts[i]), row.forms[i]) << row.name << " of " << row.counts[i];
  EXPECT_EQ(plural_arabic(UINT64_MAX), 4u);  // ...615 mod 100 = 15
}

TEST(Languages, FormCounts) {
  EXPECT_EQ(plural_forms(plural_none), 1u);
  EXPECT_EQ(plural_forms(plural_one_other), 2u);
  EXPECT_EQ(plural_forms(plural_fr), 2u);
  EXPECT_EQ(plural_forms(plural_cs), 3u);
  EXPECT_EQ(plural_forms(plural_russian), 3u);
  EXPECT_EQ(plural_forms(plural_polish), 3u);
  EXPECT_EQ(plural_forms(plural_lithuanian), 3u);
  EXPECT_EQ(plural_forms(plural_sl), 4u);
  EXPECT_EQ(plural_forms(plural_arabic), 6u);
}

TEST(Languages, CurrentIsPerThreadAndEnglishOnNewThreads) {
  i18n_test::LanguageScope scope("pt-br");
  EXPECT_EQ(current().code(), "pt-br");
  std::string seen;
  // join() comes before seen is read, so the write in the thread is finished and needs no lock.
  std::thread([&] { seen = std::string(current().code()); }).join();
  EXPECT_EQ(seen, "en");
}

TEST(Languages, ConcurrentFirstCallsParseOnce) {
  auto& log = i18n_test::capture();
  // A language entry of our own, so that no other test has parsed it yet; its one bad
  // line logs once per parse.
  static const LangInfo info{"xx-once", "Test", "\tOpen\tAbrir\nbad line\n", plural_one_other,
                             false};
  // Sized before the threads start, so each one writes its own element and the vector never
  // reallocates under them.
  std::vector<const catalog::Catalog*> seen(8);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < seen.size(); ++i)
    threads.emplace_back([&, i] { seen[i] = &info.catalog(); });
  for (auto& th : threads) th.join();
  for (const auto* c : seen) EXPECT_EQ(c, seen[0]);
  EXPECT_EQ(seen[0]->plain_of("Open"), "Abrir");
  EXPECT_EQ(log.containing("xx-once interface catalog: line 2:").size(), 1u);
  info.catalog();
  EXPECT_EQ(log.containing("xx-once interface catalog: line 2:").size(), 1u);
}

}  // namespace
