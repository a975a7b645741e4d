/*
 * Checks the catalogues listed in LANGUAGES against fixed lists of English texts that must have an
 * entry. The main test parses each catalogue's raw text for errors and reads its header, then
 * takes the table from info.catalog() and looks up the three lists below. A text missing from a
 * catalogue fails here by name, whereas the lookup functions would quietly give back the English.
 * A second test pins the first entry, English, as having empty tables.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "folium/ui/i18n/catalog.hpp"
#include "folium/ui/i18n/languages.hpp"

namespace {

using namespace folium_ui::i18n;

// Each string is a key of the plural table: the English singular and plural joined by "|", spelled
// exactly as in the catalogue. The last entry is one key built from four adjacent literals, so a
// comma added between them would split it into keys that match nothing.
const std::vector<std::string> PLURALS = {"{n} page|{n} pages",
                                          "{n} file|{n} files",
                                          "{n} field|{n} fields",
                                          "{n} comment|{n} comments",
                                          "{n} result|{n} results",
                                          "{n} byte|{n} bytes",
                                          "{n} pixel|{n} pixels",
                                          "{n} object selected|{n} objects selected",
                                          "{n} item discarded|{n} items discarded",
                                          "{n} image optimized|{n} images optimized",
                                          "Downloaded {n} PDF|Downloaded {n} PDFs",
                                          "Delete {n} field|Delete {n} fields",
                                          "{n} field name collides with earlier files and will be "
                                          "renamed: {list}|{n} field names collide with earlier "
                                          "files and will be renamed: {list}"};
// Looked up under the context "key", apart from the plain table, so a plain translation of
// "Delete" or "Home" is not what is being asked for.
const std::vector<std::string> KEYS = {"Ctrl", "Shift", "Esc", "Space", "Delete", "Home", "End"};
const std::vector<std::string> PLAIN = {"Undo {action}",
                                        "Redo {action}",
                                        "Undo",
                                        "Redo",
                                        "Cancel",
                                        "Insert pages from {name}",
                                        "Fill in {name}",
                                        "Set the image of {name}",
                                        "Edit script of {name}",
                                        "Import {name}",
                                        "Change {key}",
                                        "Title",
                                        "Author",
                                        "Subject",
                                        "Creator",
                                        "Keywords",
                                        "Producer",
                                        "Float panel",
                                        "Close panel",
                                        "Move to group",
                                        "Panels",
                                        "Resize panels",
                                        "Resize panel window",
                                        "Document",
                                        "Tools",
                                        "Inspector"};

// Starts at 1 because entry 0 is English, which has no catalogue to parse.
TEST(ShippedCatalogs, EveryCatalogueParsesCleanlyAndIsComplete) {
  for (std::size_t i = 1; i < LANGUAGES.size(); ++i) {
    const auto& info = LANGUAGES[i];
    SCOPED_TRACE(std::string(info.code));
    // The language's plural rule fixes how many forms an entry needs; the parser is given that
    // number and the entries are measured against it again below.
    const auto forms = plural_forms(info.plural);
    const auto parsed = catalog::parse(info.catalog_text, forms, info.rtl);
    EXPECT_TRUE(parsed.errors.empty()) << (parsed.errors.empty() ? "" : parsed.errors.front());

    // The header restates the format and the two authoring conventions.
    EXPECT_TRUE(info.catalog_text.starts_with("# Interface catalogue: "));
    // The header runs up to the first blank line. With no blank line, find gives npos and substr
    // takes the whole text.
    const auto header = info.catalog_text.substr(0, info.catalog_text.find("\n\n"));
    // These must appear letter for letter: "\\n" here is a backslash followed by an n in the
    // catalogue, not a line break.
    for (const auto* part : {"context<TAB>English source<TAB>translation", "\\n (line feed)",
                             "Latin letters", "\"…\""})
      EXPECT_NE(header.find(part), std::string_view::npos) << part;

    const auto& c = info.catalog();
    for (const auto& key : PLURALS) {
      auto it = c.plural.find(key);
      // Stops the test on a miss, because the next line dereferences the iterator.
      ASSERT_NE(it, c.plural.end()) << key;
      EXPECT_EQ(it->second.size(), forms) << key;
    }
    for (const auto& key : KEYS) EXPECT_TRUE(c.contextual("key", key).has_value()) << key;
    for (const auto& text : PLAIN) EXPECT_TRUE(c.plain_of(text).has_value()) << text;
  }
}

TEST(ShippedCatalogs, EnglishHasNoCatalogue) {
  const auto& c = LANGUAGES[0].catalog();
  EXPECT_TRUE(c.plain.empty() && c.plural.empty() && c.by_id.empty() && c.by_context.empty());
}

}  // namespace
