// Every text the program can show has its entry in each of the 21 catalogues. The list
// of texts is made by the build (xgettext over the sources and the list tool over the
// command table and the tool catalogue); the few texts that stay as they are in every
// language are in i18n/kept.tsv with the reason.

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "folium/ui/i18n/catalog.hpp"
#include "folium/ui/i18n/languages.hpp"

namespace {

using namespace folium_ui::i18n;

struct Listed {
  std::string context;  // "", "@plural" or a lookup context such as "key"
  std::string source;
  std::string where;
};

std::string read_file(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::vector<std::string> split(std::string_view line, char sep) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= line.size(); ++i)
    if (i == line.size() || line[i] == sep) {
      parts.emplace_back(line.substr(start, i - start));
      start = i + 1;
    }
  return parts;
}

std::vector<std::string> lines_of(std::string_view text) {
  auto lines = split(text, '\n');
  for (auto& l : lines)
    if (!l.empty() && l.back() == '\r') l.pop_back();
  return lines;
}

// The build's list: "context<TAB>source<TAB>where", in the catalogue's escapes.
std::vector<Listed> listed_texts() {
  std::vector<Listed> out;
  for (const auto& line : lines_of(read_file(FOLIUM_I18N_TEXTS))) {
    if (line.empty()) continue;
    const auto cols = split(line, '\t');
    if (cols.size() != 3) continue;
    auto context = catalog::unescape(cols[0]);
    auto source = catalog::unescape(cols[1]);
    if (context && source) out.push_back({*context, *source, cols[2]});
  }
  return out;
}

// The texts kept as they are: "text<TAB>reason"; "#" starts a comment.
std::set<std::string, std::less<>> kept_texts() {
  std::set<std::string, std::less<>> out;
  for (const auto& line : lines_of(read_file(FOLIUM_I18N_KEPT))) {
    if (line.empty() || line.front() == '#') continue;
    const auto cols = split(line, '\t');
    if (auto text = catalog::unescape(cols[0]); text && cols.size() == 2 && !cols[1].empty())
      out.insert(*text);
  }
  return out;
}

std::string in_quotes(std::string_view s) { return "\"" + std::string(s) + "\""; }

// What one catalogue text lacks, each message naming the language: parse errors (a
// dropped placeholder, a wrong number of plural forms, ...) and every listed text that
// has no entry.
std::vector<std::string> problems(const LangInfo& info, std::string_view text,
                                  const std::vector<Listed>& listed,
                                  const std::set<std::string, std::less<>>& kept) {
  std::vector<std::string> out;
  const std::string code(info.code);
  const auto forms = plural_forms(info.plural);
  const auto parsed = catalog::parse(text, forms, info.rtl);
  for (const auto& e : parsed.errors) out.push_back(code + ": " + e);
  const auto& c = parsed.catalog;
  for (const auto& l : listed) {
    if (kept.contains(l.source)) continue;
    bool found = false;
    if (l.context.empty()) {
      found = c.plain_of(l.source).has_value();
    } else if (l.context == "@plural") {
      const auto it = c.plural.find(l.source);
      found = it != c.plural.end();
      if (found && it->second.size() != forms)
        out.push_back(code + ": " + in_quotes(l.source) + " needs " + std::to_string(forms) +
                      " plural forms");
    } else {
      found = c.contextual(l.context, l.source).has_value();
    }
    if (!found)
      out.push_back(code + ": no entry for " + in_quotes(l.source) +
                    (l.context.empty() ? std::string() : " in context " + in_quotes(l.context)) +
                    " (" + l.where + ")");
  }
  return out;
}

const LangInfo& language(std::string_view code) {
  for (const auto& info : LANGUAGES)
    if (info.code == code) return info;
  return LANGUAGES[0];
}

TEST(CatalogueCompleteness, EveryLanguageHasAnEntryForEveryListedText) {
  const auto listed = listed_texts();
  // The list is made by the build; an empty one means the extraction broke.
  ASSERT_GT(listed.size(), 500u) << "text list " << FOLIUM_I18N_TEXTS;
  const auto kept = kept_texts();
  for (std::size_t i = 1; i < LANGUAGES.size(); ++i) {
    const auto& info = LANGUAGES[i];
    const auto found = problems(info, info.catalog_text, listed, kept);
    std::string shown;
    for (std::size_t k = 0; k < found.size() && k < 40; ++k) shown += "\n  " + found[k];
    if (found.size() > 40) shown += "\n  … and " + std::to_string(found.size() - 40) + " more";
    EXPECT_TRUE(found.empty()) << info.code << ": " << found.size()
                               << " problems; add the entries to libs/ui/i18n/" << info.code
                               << ".tsv:" << shown;
  }
}

TEST(CatalogueCompleteness, KeptTextsAreListedWithAReason) {
  // Every line of the allow-list gives its reason, and a kept text that no code shows
  // any more is taken out of the list.
  const auto listed = listed_texts();
  std::set<std::string, std::less<>> sources;
  for (const auto& l : listed) sources.insert(l.source);
  for (const auto& line : lines_of(read_file(FOLIUM_I18N_KEPT))) {
    if (line.empty() || line.front() == '#') continue;
    const auto cols = split(line, '\t');
    ASSERT_EQ(cols.size(), 2u) << line;
    EXPECT_FALSE(cols[1].empty()) << line;
    EXPECT_TRUE(sources.contains(*catalog::unescape(cols[0]))) << "no longer shown: " << cols[0];
  }
}

TEST(CatalogueCompleteness, TheCheckNamesTheLanguageAndTheTextThatIsMissing) {
  const auto listed = listed_texts();
  const auto kept = kept_texts();
  const auto& de = language("de");
  ASSERT_EQ(de.code, "de");
  const std::string text(de.catalog_text);
  ASSERT_TRUE(problems(de, text, listed, kept).empty());

  // A copy with the line of one listed text deleted fails, naming it.
  const std::string line = "\tInspector\t";
  const auto at = text.find("\n" + line);
  ASSERT_NE(at, std::string::npos);
  std::string copy = text;
  copy.erase(at + 1, text.find('\n', at + 1) - at);
  const auto found = problems(de, copy, listed, kept);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_TRUE(found[0].starts_with("de: no entry for \"Inspector\"")) << found[0];

  // A translation that renames a placeholder is dropped with its line and reported.
  std::string renamed = text;
  const std::string entry = "\tSaved {name}\t";
  const auto e = renamed.find(entry);
  ASSERT_NE(e, std::string::npos);
  const auto value = renamed.find("{name}", e + entry.size());
  renamed.replace(value, 6, "{file}");
  const auto renamed_found = problems(de, renamed, listed, kept);
  ASSERT_EQ(renamed_found.size(), 2u);
  EXPECT_NE(renamed_found[0].find("placeholders differ"), std::string::npos) << renamed_found[0];
  EXPECT_TRUE(renamed_found[1].starts_with("de: no entry for \"Saved {name}\""));

  // A plural with fewer forms than the rule needs is reported too.
  const auto& pl = language("pl");
  std::string plural(pl.catalog_text);
  const std::string key = "@plural\t{n} page|{n} pages\t";
  const auto p = plural.find(key);
  ASSERT_NE(p, std::string::npos);
  const auto end = plural.find('\n', p);
  plural.replace(p + key.size(), end - p - key.size(), "{n} strona|{n} stron");
  const auto plural_found = problems(pl, plural, listed, kept);
  ASSERT_FALSE(plural_found.empty());
  EXPECT_NE(plural_found[0].find("pl: line"), std::string::npos) << plural_found[0];
  EXPECT_NE(plural_found[0].find("expected 3 nonempty plural forms"), std::string::npos);
}

}  // namespace
