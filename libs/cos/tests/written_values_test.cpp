// Values as the writers write them and as the lenient readers take them from lists: numbers
// at fixed places with trailing zeros dropped, none cut short however long it prints; and
// the references and numbers an array entry lists, the entry (and for numbers each element)
// followed through references, other elements passed over.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "folium/cos/decimal.hpp"
#include "folium/cos/listed.hpp"
#include "folium/testing/cos_documents.hpp"

namespace {

using namespace folium_cos::document;
using namespace folium_cos::object;

// A document whose object 1, a catalog, holds `entry` as /L, with objects 2 .. from `more`;
// `entry` is the catalog's /L as a reader finds it.
struct Holding {
  Document doc;
  Dict catalog;
  const Object* entry() const { return catalog.get("L"); }
};

Holding holding(const std::string& entry, const std::vector<std::string>& more = {}) {
  std::vector<std::string> objects = {"<< /Type /Catalog /L " + entry + " >>"};
  objects.insert(objects.end(), more.begin(), more.end());
  Document doc = folium_testing::open_objects(objects);
  auto catalog = doc.dict(Object(ObjRef{1, 0}));
  EXPECT_TRUE(catalog);
  return {std::move(doc), catalog.value_or(Dict{})};
}

}  // namespace

TEST(Listed, ReferencesInTheirOrderWithOtherElementsPassedOver) {
  struct Row {
    const char* what;
    std::string entry;
    std::vector<std::string> more;
    std::vector<ObjRef> refs;
  };
  const Row rows[] = {
      {"a direct array", "[3 0 R 2 0 R]", {"<< >>", "<< >>"}, {{3, 0}, {2, 0}}},
      {"an array behind a reference", "2 0 R", {"[4 0 R 5 1 R]"}, {{4, 0}, {5, 1}}},
      {"numbers, names and nulls among them", "[1 /N 2 0 R null (s) [3 0 R]]", {"<< >>"},
       {{2, 0}}},
      {"an empty array", "[]", {}, {}},
      {"no array", "<< /K 2 0 R >>", {"<< >>"}, {}},
      {"a reference to no array", "2 0 R", {"<< /K [3 0 R] >>"}, {}},
      {"a reference to nothing", "9 0 R", {}, {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const Holding h = holding(r.entry, r.more);
    EXPECT_EQ(listed_refs(h.doc, h.entry()), r.refs);
  }
  EXPECT_TRUE(listed_refs(holding("[2 0 R]", {"<< >>"}).doc, nullptr).empty());
}

TEST(Listed, NumbersFollowedThroughReferencesWithOtherElementsPassedOver) {
  struct Row {
    const char* what;
    std::string entry;
    std::vector<std::string> more;
    std::optional<std::vector<double>> numbers;
  };
  const Row rows[] = {
      {"integers and reals", "[0 -1.5 612 792]", {}, std::vector<double>{0, -1.5, 612, 792}},
      {"an element behind a reference", "[0 2 0 R]", {"7"}, std::vector<double>{0, 7}},
      {"an array behind a reference", "2 0 R", {"[1 2]"}, std::vector<double>{1, 2}},
      {"names, strings and nulls passed over", "[1 /N (2) null 3]", {},
       std::vector<double>{1, 3}},
      {"a reference to no number passed over", "[1 2 0 R]", {"/Name"}, std::vector<double>{1}},
      {"an empty array", "[]", {}, std::vector<double>{}},
      {"no array", "5", {}, std::nullopt},
      {"a reference to no array", "2 0 R", {"<< >>"}, std::nullopt},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const Holding h = holding(r.entry, r.more);
    EXPECT_EQ(listed_numbers(h.doc, h.entry()), r.numbers);
  }
  EXPECT_EQ(listed_numbers(holding("[1]").doc, nullptr), std::nullopt);
}

TEST(Decimal, TrimmedToItsPlaces) {
  struct Row {
    double value;
    int places;
    std::string text;
  };
  const Row rows[] = {
      {1.5, 2, "1.5"},
      {3.0, 2, "3"},
      {12.3456, 2, "12.35"},
      {12.34567, 4, "12.3457"},
      {-3.25, 3, "-3.25"},
      {0.004, 2, "0"},
      // The sign of a value that rounds to zero stays: whether "-0" may stand is the writer's.
      {-0.001, 2, "-0"},
      // Without places there is no point, so the zeros of a whole number stay.
      {100, 0, "100"},
      {100, 3, "100"},
      {std::numeric_limits<double>::infinity(), 3, "inf"},
      // 2^200 prints 61 digits and four places: longer than a line buffer of 64 holds.
      {std::ldexp(1.0, 200), 4, "1606938044258990275541962092341162602522202993782792835301376"},
      {-std::ldexp(1.0, 1000), 2, "-" + std::string("1071508607186267320948425049060001810561404811"
                                                    "7055336074437503883703510511249361224931983788"
                                                    "1569585812759467291755314682518714528569231404"
                                                    "3598457757469857480393456777482423098542107460"
                                                    "5062371141877954182153046474983581941267398767"
                                                    "5591655439460770629145711964776865421676604298"
                                                    "31652624386837205668069376")},
  };
  for (const Row& r : rows)
    EXPECT_EQ(folium_cos::decimal::trimmed(r.value, r.places), r.text) << r.value;
}
