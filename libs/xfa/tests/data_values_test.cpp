// Field values read out of the datasets and the values wanted back in them: check boxes by
// their on value, radio groups trimmed, dates through the field's picture.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "folium/xfa/data.hpp"
#include "folium/xfa/pdf.hpp"
#include "xfa_fixtures.hpp"

namespace {

using namespace xfa_fixtures;
namespace data = folium_xfa::data;

// Wraps `c` in a datasets packet with a fixed date beside it, so form1[0].c[0] and form1[0].d[0]
// both have data. `c` is pasted in unescaped and must be well-formed XML content.
std::string datasets(const std::string& c) {
  return "<xfa:datasets xmlns:xfa=\"http://www.xfa.org/schema/xfa-data/1.0/\"><xfa:data><form1>"
         "<c>" + c + "</c><d>2024-03-05</d></form1></xfa:data></xfa:datasets>";
}

// The form declares neither c nor d, so the items and pictures the tests rely on come from the
// field objects' own dictionaries.
const char* const kTemplate = "<template><subform name=\"form1\"/></template>";

// A field object bound to `som`, with the on and off values when given and a date picture.
ObjRef field(Document& doc, const std::string& som, std::vector<std::string> items = {},
             std::optional<std::string> picture = std::nullopt) {
  Dict d;
  d.set("FLSom", PdfString::text(som));
  // With no items the key is left out altogether; the check box test uses this for a box that has
  // no on value to compare with.
  if (!items.empty()) {
    Array a;
    for (const auto& i : items) a.push_back(PdfString::text(i));
    d.set("FLItems", a);
  }
  if (picture) {
    // The picture is not stored as such but as the argument of a format script under AA/F, where
    // the data code has to find it. It is pasted between double quotes, so it must not hold one
    // itself.
    Dict aa;
    aa.set("F", folium_xfa::pdf::js_action("AFDate_FormatEx(\"" + *picture + "\");"));
    d.set("AA", aa);
  }
  return doc.add(std::move(d));
}

TEST(ReadValues, JudgesCheckBoxesByTheirOnValue) {
  // The first item is the on value and the second the off value. "  Yes  " matches once trimmed,
  // while "1" does not stand in for "Yes". Where the on value is blank the data decides: "x" is
  // on, "false" is off.
  struct Case {
    const char* data;
    std::vector<std::string> items;
    bool on;
  } cases[] = {
      {"  Yes  ", {"Yes", "No"}, true}, {"OFF", {"Yes", "No"}, false},
      {"1", {"Yes", "No"}, false},      {"Yes", {}, false},
      {"x", {" ", ""}, true},           {"false", {" ", ""}, false},
      {"", {"Yes", "No"}, false},
  };
  for (const auto& c : cases) {
    Document doc = with_packets({{"template", kTemplate}, {"datasets", datasets(c.data)}});
    const ObjRef box = field(doc, "form1[0].c[0]", c.items);
    const auto got = data::read_values(doc, {{"box", data::Check{}, box}});
    // A box that is off, even from empty data, still gives an entry; the size check also guards
    // the index below.
    ASSERT_EQ(got.size(), 1u) << c.data;
    EXPECT_EQ(got[0].second, data::FieldData{data::Check{c.on}}) << c.data;
  }
}

TEST(ReadValues, TrimsRadioValuesAndShowsDatesInTheirPicture) {
  struct Case {
    const char* data;
    std::optional<std::string> value;
  } cases[] = {{"  \n ", std::nullopt}, {" b ", "b"}};
  for (const auto& c : cases) {
    Document doc = with_packets({{"template", kTemplate}, {"datasets", datasets(c.data)}});
    const ObjRef group = field(doc, "form1[0].c[0]");
    const ObjRef date = field(doc, "form1[0].d[0]", {}, "mm/dd/yyyy");
    // The path is well formed, but the datasets hold no such node, so this field must drop out of
    // the result.
    const ObjRef unbound = field(doc, "form1[0].missing[0]");
    const auto got = data::read_values(doc, {{"g", data::Radio{}, group},
                                             {"d", data::Text{}, date},
                                             {"m", data::Text{}, unbound}});
    ASSERT_EQ(got.size(), 2u) << "a field without data is left out";
    // Blank data gives a radio group with no choice, which is still an entry, unlike the field
    // without data.
    EXPECT_EQ(got[0].second, data::FieldData{data::Radio{c.value}});
    EXPECT_EQ(got[1].second, data::FieldData{data::Text{"03/05/2024"}});
  }
}

TEST(WantedValues, WriteDatesBackInIsoForm) {
  Document doc = with_packets({{"template", kTemplate}, {"datasets", datasets("1")}});
  const ObjRef date = field(doc, "form1[0].d[0]", {}, "mm/dd/yyyy");
  // "03/05/2024" fits the picture and turns into ISO form; "3/5" lacks a year and is passed on as
  // typed.
  struct Case {
    const char* shown;
    const char* stored;
  } cases[] = {{"03/05/2024", "2024-03-05"}, {"3/5", "3/5"}};
  for (const auto& c : cases) {
    const auto w = data::wanted(doc, {{"d", data::Text{c.shown}, date}}, nullptr);
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0].value, c.stored);
  }
  const auto written =
      data::write_datasets_with(doc, nullptr, {{"d", data::Text{"12/31/1999"}, date}}, std::nullopt);
  ASSERT_TRUE(written.has_value()) << written.error().message();
  EXPECT_TRUE(written->changed);
  // The write went into the document itself, so a plain read sees the new date and shows it in the
  // field's picture again.
  const auto again = data::read_values(doc, {{"d", data::Text{}, date}});
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0].second, data::FieldData{data::Text{"12/31/1999"}});
}

}  // namespace
