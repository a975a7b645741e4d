/*
 * Checks the parser of the tab-separated translation catalogues, mostly through one table of lines
 * that is used in two ways. Joined together, the table is the text given to the parser; read for
 * its messages, it yields the errors expected back, numbered by position. The same fixture then
 * drives the test of the log records. Smaller tests cover empty text, right-to-left storage,
 * escapes and placeholder names.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "folium/ui/i18n/catalog.hpp"
#include "i18n_test_support.hpp"

namespace {

using namespace folium_ui::i18n::catalog;

// One line of the fixture with the message it must produce, without the "line N: " prefix, which
// expected_errors() adds.
struct Case {
  std::string line;
  std::string error;  // empty: the line is accepted or ignored
};

// One fixture line per case, parsed as a Czech catalogue (three plural forms). The
// line number of each case is its place in the table.
const std::vector<Case>& cases() {
  // Order matters: a row's position is its line number, and row 7 is a duplicate only because row
  // 2 has already stored "Open". A row inserted near the top moves the numbers written out in the
  // tests below. Note that " # x" is an error while "   " is ignored: a comment needs its # in the
  // first column.
  static const std::vector<Case> table = {
      {"# a comment", ""},
      {"\tOpen\tOtevřít", ""},
      {" # x", "expected `context<TAB>source<TAB>translation`"},
      {"\tSave\tUložit\tnavíc", "expected `context<TAB>source<TAB>translation`"},
      {"\t\tprázdný", "source and translation must be nonempty"},
      {"\tEmpty translation\t", "source and translation must be nonempty"},
      {"\tOpen\tOtevřít znovu", "duplicate key \"\" / \"Open\""},
      {"@plural\t{n} page\t{n} stránka|{n} stránky|{n} stránek", "plural source must be one|other"},
      {"@plural\t{n} a|{m} b\tx|y|z",
       "English plural forms must be nonempty and have matching placeholders"},
      {"@plural\t|{n} b\tx|y|z",
       "English plural forms must be nonempty and have matching placeholders"},
      {"@plural\t{n} file|{n} files\t{n} soubor|{n} souborů", "expected 3 nonempty plural forms"},
      {"@plural\t{n} row|{n} rows\t{n} řádek||{n} řádků", "expected 3 nonempty plural forms"},
      {"@plural\t{n} cell|{n} cells\t{n} buňka|{count} buňky|{n} buněk",
       "plural placeholders differ from the English source"},
      {"@Plural\t{n} x|{n} xs\ta|b|c", "unknown reserved context \"@Plural\""},
      {"\tHello {name}\tAhoj {jmeno}", "placeholders differ from the English source"},
      {"\t{a} and {b}\t{b} a {a}", ""},
      {"\tPrint…\tTisk", "trailing ellipsis differs from the English source"},
      {"\tPrint\tTisk…", "trailing ellipsis differs from the English source"},
      {"\tWait...\tČekejte…", "trailing ellipsis differs from the English source"},
      {"\tMore...\tVíce...", ""},
      {"\tPath\\\tCesta", "trailing backslash; use \\\\ for a literal backslash"},
      {"\tA\\qB\tC", "unknown escape \\q; use \\n, \\t or \\\\"},
      {"\tLine\\\\n\tŘádek\\\\n", ""},
      {"@id\tfile.open\tOtevřít {x}…", ""},
      {"key\tOpen\tOtevřít klávesou", ""},
      {"", ""},
      {"   ", ""},
      {"@plural\t{n} page|{n} pages\t{n} stránka|{n} stránky|{n} stránek", ""},
      {"\tTab\\there\tTab\\tzde", ""},
      {"ctx\tOpen\tOtevřít v kontextu", ""},
      {"\tClose\tZavřít\r", ""},
      {"\t\\ttab\tx\\z", "unknown escape \\z; use \\n, \\t or \\\\"},
  };
  return table;
}

std::string fixture() {
  std::string text;
  // Every row ends with a line feed and holds none of its own, so the row at index i is line i + 1
  // of the text.
  for (const auto& c : cases()) text += c.line + "\n";
  return text;
}

// Builds the list in table order, so comparing it with the parser's list checks the order and the
// number of errors along with the wording.
std::vector<std::string> expected_errors() {
  std::vector<std::string> errors;
  for (std::size_t i = 0; i < cases().size(); ++i)
    if (!cases()[i].error.empty())
      errors.push_back("line " + std::to_string(i + 1) + ": " + cases()[i].error);
  return errors;
}

TEST(CatalogParse, EachBadLineGivesItsMessageAndTheRestStaysUsable) {
  // Three plural forms, as Czech needs, and false so that translations are stored as written
  // instead of in display order.
  const auto parsed = parse(fixture(), 3, false);
  EXPECT_EQ(parsed.errors, expected_errors());
  ASSERT_FALSE(parsed.errors.empty());
  EXPECT_EQ(parsed.errors[4], "line 7: duplicate key \"\" / \"Open\"");

  const auto& c = parsed.catalog;
  EXPECT_EQ(c.plain_of("Open"), "Otevřít");  // the first line wins
  // The same source may appear once in each context: these two and the plain "Open" are three
  // separate entries.
  EXPECT_EQ(c.contextual("key", "Open"), "Otevřít klávesou");
  EXPECT_EQ(c.contextual("ctx", "Open"), "Otevřít v kontextu");
  EXPECT_EQ(c.contextual("ctx", "Save"), std::nullopt);
  // The plain table does hold "Open", so an empty result shows that contextual() doesn't fall back
  // to it.
  EXPECT_EQ(c.contextual("nope", "Open"), std::nullopt);
  // Placeholders are compared as a collection, so a translation may put them in another order.
  EXPECT_EQ(c.plain_of("{a} and {b}"), "{b} a {a}");
  EXPECT_EQ(c.plain_of("More..."), "Více...");
  EXPECT_EQ(c.plain_of("Line\\n"), "Řádek\\n");
  // Keys are stored unescaped: the file spells a backslash and "t", while the lookup uses a real
  // tab.
  EXPECT_EQ(c.plain_of("Tab\there"), "Tab\tzde");
  // This row ends in a carriage return, which must not become part of the translation.
  EXPECT_EQ(c.plain_of("Close"), "Zavřít");
  // An id is no English text, so the {x} and the ellipsis in its translation are not held against
  // "file.open".
  EXPECT_EQ(c.by_id.at("file.open"), "Otevřít {x}…");
  // The key is the whole English pair with its bar, and the forms keep the order of the file.
  EXPECT_EQ(c.plural.at("{n} page|{n} pages"),
            (std::vector<std::string>{"{n} stránka", "{n} stránky", "{n} stránek"}));
  // Sources of rejected rows, written as they would be looked up after unescaping. None may be
  // stored, or a faulty translation would reach the screen.
  for (const auto* dropped :
       {"Save", "Hello {name}", "Print…", "Print", "Wait...", "Path\\", "AqB"})
    EXPECT_EQ(c.plain_of(dropped), std::nullopt) << dropped;
  EXPECT_FALSE(c.plural.contains("{n} file|{n} files"));
  // A misspelt reserved name must not turn into an ordinary context.
  EXPECT_FALSE(c.by_context.contains("@Plural"));
  EXPECT_EQ(c.plain.size(), 6u);  // Open, {a} and {b}, More..., Line\n, Tab\there, Close
}

TEST(CatalogParse, FailuresAreLoggedAsWarningsInLineOrder) {
  auto& log = i18n_test::capture();
  const auto parsed = parse(fixture(), 3, false);
  // The captured log is shared, so it may already hold matching records from earlier. Counting
  // them before report() lets the test set them aside.
  const auto before = log.containing("cs interface catalog: ").size();
  report("cs", parsed.errors);
  auto records = log.containing("cs interface catalog: ");
  // Drops the earlier records, so that index i in both lists means the same error.
  records.erase(records.begin(), records.begin() + static_cast<std::ptrdiff_t>(before));
  ASSERT_EQ(records.size(), parsed.errors.size());
  EXPECT_EQ(records[0].message,
            "cs interface catalog: line 3: expected `context<TAB>source<TAB>translation`; that "
            "entry shows in English");
  EXPECT_EQ(records[0].target, "folium_ui::i18n");
  EXPECT_EQ(records[0].level, folium_platform::log::Level::Warn);
  for (std::size_t i = 0; i < records.size(); ++i)
    EXPECT_EQ(records[i].message,
              "cs interface catalog: " + parsed.errors[i] + "; that entry shows in English");
}

TEST(CatalogParse, EmptyTextGivesEmptyTables) {
  const auto parsed = parse("", 2, false);
  EXPECT_TRUE(parsed.errors.empty());
  EXPECT_TRUE(parsed.catalog.plain.empty() && parsed.catalog.by_context.empty() &&
              parsed.catalog.by_id.empty() && parsed.catalog.plural.empty());
}

TEST(CatalogParse, ArabicTranslationsAreStoredInDisplayOrder) {
  // Six plural forms for Arabic, and true to have right-to-left translations reordered once, while
  // parsing. "OK" has no right-to-left letter and stays as it is.
  const auto parsed = parse("\tOpen {name}\tافتح {name}\n\tOK\tOK\n", 6, true);
  ASSERT_TRUE(parsed.errors.empty());
  EXPECT_EQ(parsed.catalog.plain_of("Open {name}"), "{name} افتح");
  EXPECT_EQ(parsed.catalog.plain_of("OK"), "OK");
}

TEST(CatalogUnescape, Escapes) {
  EXPECT_EQ(unescape("a\\nb\\tc\\\\d"), "a\nb\tc\\d");
  EXPECT_EQ(unescape("\\\\n"), "\\n");  // a backslash and "n", not a line feed
  EXPECT_EQ(unescape("end\\").error(), "trailing backslash; use \\\\ for a literal backslash");
  // The message quotes the whole character, though "é" takes two bytes in UTF-8; cutting after the
  // first byte would leave broken text.
  EXPECT_EQ(unescape("\\é").error(), "unknown escape \\é; use \\n, \\t or \\\\");
}

TEST(CatalogPlaceholders, SortedNamesWithDuplicates) {
  using V = std::vector<std::string>;
  // Sorting lets two texts be compared whatever their word order, and keeping duplicates makes a
  // placeholder used twice differ from one used once.
  EXPECT_EQ(placeholders("{b} {a} and {a}"), (V{"a", "a", "b"}));
  EXPECT_EQ(placeholders("{} x"), (V{""}));
  EXPECT_EQ(placeholders("{a} {open"), (V{"a"}));
  // A name runs from an opening brace to the next closing one, so the inner brace belongs to the
  // name and the rest, "c}", opens nothing.
  EXPECT_EQ(placeholders("x{a{b}c}"), (V{"a{b"}));
  EXPECT_EQ(placeholders("no braces }{"), V{});
}

}  // namespace
