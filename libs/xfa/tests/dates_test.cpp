// Date pictures: tokens, ISO dates shown in a picture and read back from it, and the
// picture of a field's format action.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "folium/xfa/data.hpp"
#include "xfa_fixtures.hpp"

namespace {

using namespace folium_xfa::data;

TEST(DateTokens, RunsOfDayMonthYear) {
  using V = std::vector<std::string>;
  // Runs of the same letter form one token and separators stay as tokens, so that joining the
  // tokens gives back the picture in lower case.
  EXPECT_EQ(date_tokens("mm/dd/yyyy"), (V{"mm", "/", "dd", "/", "yyyy"}));
  EXPECT_EQ(date_tokens("D.M.YY"), (V{"d", ".", "m", ".", "yy"}));
  EXPECT_EQ(date_tokens("yyyymmdd"), (V{"yyyy", "mm", "dd"}));
  // Case is folded before runs are counted, so "Mm" is one token. The two bytes of a UTF-8
  // character stay together.
  EXPECT_EQ(date_tokens("Mm MMM \xC3\xA9"), (V{"mm", " ", "mmm", " ", "\xC3\xA9"}));
  EXPECT_TRUE(date_tokens("").empty());
}

TEST(IsoToPattern, TableOfValues) {
  struct Row {
    std::string value, picture, shown;
  };
  // Single letters drop the leading zero: 05 shows as 5. A run of three m's is not a month form
  // and is copied through. "99-13-40" passes with no range check, its year padded to 0099. Text
  // that does not read as a date comes back unchanged, whereas a date in an empty picture gives an
  // empty string.
  const std::vector<Row> rows = {
      {"2024-03-05", "d.m.yy", "5.3.24"},
      {"2024-03-05", "yyyy", "2024"},
      {"2024-03-05", "dd mmm yyyy", "05 mmm 2024"},
      {"2024-03-05", "mm/dd/yyyy", "03/05/2024"},
      {"2024-3-5T10:00", "mm/dd/yyyy", "2024-3-5T10:00"},
      {"99-13-40", "mm/dd/yyyy", "13/40/0099"},
      {" 2024-03-05 ", "", ""},
      {"not a date", "", "not a date"},
  };
  for (const Row& r : rows)
    EXPECT_EQ(iso_to_pattern(r.value, r.picture), r.shown) << r.value << " " << r.picture;
}

TEST(PatternToIso, TableOfTexts) {
  struct Row {
    std::string text, picture;
    std::optional<std::string> iso;
  };
  // "dd" needs two digits, so "5/3/2024" fails, while "d" and "m" take one or two. Two-digit years
  // up to 49 fall in 2000 and later, from 50 in 1900 and later; "yyyy" given 24 means the year 24.
  // Months outside 1 to 12 fail, but the day is not checked against its month: 31/02 passes.
  // Left-over text such as the "x" fails the whole match.
  const std::vector<Row> rows = {
      {"5.3.24", "d.m.yy", "2024-03-05"},
      {"05.03.1999x", "dd.mm.yyyy", std::nullopt},
      {"31/02/2024", "dd/mm/yyyy", "2024-02-31"},
      {"1/13/2024", "m/d/yyyy", "2024-01-13"},
      {"1/13/2024", "d/m/yyyy", std::nullopt},
      {"12/5/49", "m/d/yy", "2049-12-05"},
      {"12/5/50", "m/d/yy", "1950-12-05"},
      {"20240305", "yyyymmdd", "2024-03-05"},
      {"5/3/2024", "dd/mm/yyyy", std::nullopt},
      {"05/03/24", "dd/mm/yyyy", "0024-03-05"},
      {"03/05/2024", "mm/dd/yyyy", "2024-03-05"},
      {"3/5", "mm/dd/yyyy", std::nullopt},
      {"0/5/2024", "m/d/yyyy", std::nullopt},
      {"2024-03-05", "", std::nullopt},
  };
  for (const Row& r : rows)
    EXPECT_EQ(pattern_to_iso(r.text, r.picture), r.iso) << r.text << " " << r.picture;
}

TEST(DatePatternOf, FormatActionScripts) {
  using namespace xfa_fixtures;
  struct Row {
    std::string js;
    std::optional<std::string> picture;
  };
  // The picture is the first double-quoted text in a script that calls the date format function,
  // even if it is not the argument, as the third row shows. Single quotes are not recognised.
  const std::vector<Row> rows = {
      {"AFDate_FormatEx(\"dd.mm.yyyy\");", "dd.mm.yyyy"},
      {"AFDate_FormatEx('dd.mm.yyyy')", std::nullopt},
      {"AFDate_FormatEx(x); var s = \"mm\";", "mm"},
      {"AFNumber_Format(2)", std::nullopt},
  };
  for (const Row& r : rows) {
    Document store;
    Dict format;
    format.set("S", Object::name("JavaScript"));
    format.set("JS", PdfString::text(r.js));
    const ObjRef f = store.add(format);
    Dict aa;
    // Here the action is reached through a reference, while AA itself is a direct dictionary.
    aa.set("F", f);
    Dict field;
    field.set("AA", Object(std::move(aa)));
    const ObjRef id = store.add(field);
    EXPECT_EQ(date_pattern_of(store, id), r.picture) << r.js;
  }
  Document empty;
  // A field with no AA has no picture.
  EXPECT_EQ(date_pattern_of(empty, empty.add(Dict{})), std::nullopt);
}

}  // namespace
