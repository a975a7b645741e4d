// The standard AF calls: recognition from script text, the native formats, keystroke
// checks, range checks and calculations.

#include <gtest/gtest.h>

#include <chrono>
#include <map>

#include "folium/forms/af.hpp"
#include "form_fixture.hpp"

namespace {

namespace af = folium_forms::af;
using af::Format;

// The words of a refusal, if there is one.
std::optional<std::string> said(const std::optional<folium_forms::FormError>& refusal) {
  // No refusal stays distinct from a refusal with empty words, so a test can compare against
  // nullopt.
  if (!refusal) return std::nullopt;
  return refusal->message();
}

// A call is recognised by its whole name: my or an underscore glued to the front spoils it, while
// a semicolon does not. A _Keystroke call is no format, but AFSpecial_KeystrokeEx yields a mask.
TEST(AfRecognition, CallsAndArgumentLists) {
  struct Case {
    const char* script;
    std::optional<Format> format;
  };
  const Case cases[] = {
      {"myAFNumber_Format(2, 0, 0, 0, \"$\", true);", std::nullopt},
      {"_AFNumber_Format(2);", std::nullopt},
      {";AFNumber_Format(2, 0, 0, 0, \"$\", true);", Format{Format::Number{"$", true, 2, 0, 0}}},
      {"AFNumber_Format(300, 1, 2, 0, '\\u20AC', false)", Format{Format::Number{"\u20AC", false, 255, 1, 2}}},
      {"AFNumber_Format(-1, 0, 0, 0, 5)", Format{Format::Number{"5", true, 0, 0, 0}}},
      {"AFNumber_Format(2, 0, 0, 0, \"\",)", Format{Format::Number{"", true, 2, 0, 0}}},
      {"AFNumber_Format(2, 0, 0", std::nullopt},
      {"AFSpecial_Format(7);", Format{Format::Special{3}}},
      {"AFDate_Format(14);", std::nullopt},
      {"AFTime_Format(4);", std::nullopt},
      {"AFDate_Format(2);", Format{Format::Date{"mm/dd/yy"}}},
      {"AFTime_Format(1);", Format{Format::Time{"h:MM tt"}}},
      {"AFDate_FormatEx(\"dd.mm.yyyy\");", Format{Format::Date{"dd.mm.yyyy"}}},
      {"AFPercent_Format(1, 4)", Format{Format::Percent{1, 4}}},
      {"AFNumber_Keystroke(2, 0, 0, 0, \"\", true);", std::nullopt},
      {"AFSpecial_KeystrokeEx(\"999-AA\")", Format{Format::Mask{"999-AA"}}},
      {"AFNumber_Format(new Array(1, [2]), 0, 0)", Format{Format::Number{"", true, 0, 0, 0}}},
      {"AFNumber_Format(new Array 1)", std::nullopt},
      {"AFDate_FormatEx(\"\\u12\")", std::nullopt},
  };
  // The script is printed on failure, since the loop gives the rows no other name.
  for (const auto& c : cases) EXPECT_EQ(af::parse_format(c.script), c.format) << c.script;
}

TEST(AfRecognition, RangesAndCalculations) {
  using R = af::Validate::Range;
  // Each bound follows its own flag, so the 0 after false means no upper bound, not a bound at
  // zero.
  EXPECT_EQ(af::parse_validate("AFRange_Validate(true, 0, false, 0);"),
            (af::Validate{R{0.0, std::nullopt}}));
  // A quoted number serves as a bound, but a list does not, even though its flag is true.
  EXPECT_EQ(af::parse_validate("AFRange_Validate(true, \"10\", true, [1]);"),
            (af::Validate{R{10.0, std::nullopt}}));
  // With both flags off the call is still recognised: the result is a range without bounds, not
  // nullopt.
  EXPECT_EQ(af::parse_validate("AFRange_Validate(false, 0, false, 0);"),
            (af::Validate{R{std::nullopt, std::nullopt}}));

  using C = af::Calculate;
  // A string of names is split at commas, the names are trimmed and the empty piece between two
  // commas is dropped.
  EXPECT_EQ(af::parse_calculate("AFSimple_Calculate(\"SUM\", \"A, B,,C \");"),
            (C{C::Simple{C::Op::Sum, {"A", "B", "C"}}}));
  // Operation names are matched with their case.
  EXPECT_EQ(af::parse_calculate("AFSimple_Calculate(\"sum\", \"A\");"), std::nullopt);
  // Array elements are whole names. The number 3 becomes the name "3", while true is dropped.
  EXPECT_EQ(af::parse_calculate("AFSimple_Calculate(\"AVG\", new Array(\"x.y\", 3, true));"),
            (C{C::Simple{C::Op::Avg, {"x.y", "3"}}}));
  // A bare number is neither a string nor a list of names, so the call is not recognised.
  EXPECT_EQ(af::parse_calculate("AFSimple_Calculate(\"MAX\", 3);"), std::nullopt);
  // The expression is the trimmed text between BVCALC and EVCALC, wherever the comment around them
  // starts. The markers must come in that order.
  EXPECT_EQ(af::parse_calculate("/** BVCALC  A + B EVCALC **/"), (C{C::Notation{"A + B"}}));
  EXPECT_EQ(af::parse_calculate("EVCALC A BVCALC"), std::nullopt);
}

// A megabyte of nested "new Array(" is refused past 64 nested lists, quickly.
TEST(AfRecognition, DeeplyNestedListsAreRefused) {
  // The opening call is 16 characters and each "new Array(" adds 10, so the text reaches 1,048,576
  // characters with 104,856 open lists.
  std::string script = "AFNumber_Format(";
  while (script.size() < (1u << 20)) script += "new Array(";
  // The time limit is generous for a slow machine. It catches work that grows much faster than the
  // length of the script.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(af::parse_format(script), std::nullopt);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));

  // The script above is also never closed, so it cannot show that depth alone decides. This pair
  // is properly closed and differs by one level: 64 parses, 65 does not.
  std::string ok = "AFNumber_Format(";
  for (int i = 0; i < 64; ++i) ok += "[";
  for (int i = 0; i < 64; ++i) ok += "]";
  ok += ")";
  EXPECT_TRUE(af::parse_format(ok).has_value());
  std::string deep = "AFNumber_Format(";
  for (int i = 0; i < 65; ++i) deep += "[";
  for (int i = 0; i < 65; ++i) deep += "]";
  deep += ")";
  EXPECT_FALSE(af::parse_format(deep).has_value());
}

TEST(AfFormat, DisplayTexts) {
  // The last number is the negative style: 0 writes a minus sign and 3 puts the amount in
  // parentheses without one.
  const Format euro{Format::Number{"\u20AC", false, 2, 0, 0}};
  const Format euro_paren{Format::Number{"\u20AC", false, 2, 0, 3}};
  const Format dollar{Format::Number{"$", true, 2, 0, 0}};
  struct Case {
    Format format;
    const char* value;
    const char* shown;
  };
  // Parentheses enclose the currency too, and a minus goes before a leading currency sign.
  // Separator style 2 swaps point and comma, and style 4 groups with apostrophes. Rounding -0.001
  // to two decimals keeps its minus. Percent multiplies by 100, so 0.125 with one decimal shows
  // 12.5%. Text that is no number is shown unchanged, and a phone number already in shape comes
  // out the same.
  const Case cases[] = {
      {euro, "1234.5", "1,234.50\u20AC"},
      {euro_paren, "-1234.5", "(1,234.50\u20AC)"},
      {dollar, "-1234.5", "-$1,234.50"},
      {Format{Format::Number{"", true, 2, 2, 0}}, "1234567.5", "1.234.567,50"},
      {Format{Format::Number{"", true, 2, 4, 0}}, "1234567.5", "1'234'567.50"},
      {Format{Format::Number{"", true, 2, 0, 0}}, "-0.001", "-0.00"},
      {dollar, "abc", "abc"},
      {Format{Format::Percent{1, 0}}, "0.125", "12.5%"},
      {Format{Format::Special{2}}, "5551234567", "(555) 123-4567"},
      {Format{Format::Special{2}}, "(555) 123-4567", "(555) 123-4567"},
      {Format{Format::Date{"dddd, mmmm d, yyyy"}}, "3/5/2024", "Tuesday, March 5, 2024"},
      {Format{Format::Date{"yy"}}, "2005", "05"},
      {Format{Format::None{}}, "as is", "as is"},
  };
  for (const auto& c : cases) EXPECT_EQ(af::format_value(c.format, c.value), c.shown) << c.value;
}

// A text must name a real date or time and fit what its pattern holds; otherwise there is no
// result, rather than the nearest valid date.
TEST(AfFormat, DatesReadAsTheyExist) {
  using D = af::DateTime;
  struct Case {
    const char* text;
    const char* pattern;
    std::optional<D> date;
  };
  // Two-digit years up to 49 fall in the 2000s and 50 in the 1900s. Separators may differ from the
  // pattern, and mmm also takes a full month name. A time is refused when the pattern has none. A
  // pattern without a date fills in 1 January 2000. With am, 12:15 becomes 0:15, and a lone p adds
  // twelve hours to 3:00.
  const Case cases[] = {
      {"12/31/49", "mm/dd/yy", D{2049, 12, 31, 0, 0, 0}},
      {"12/31/50", "mm/dd/yy", D{1950, 12, 31, 0, 0, 0}},
      {"2/29/2023", "m/d/yyyy", std::nullopt},
      {"2/29/2024", "m/d/yyyy", D{2024, 2, 29, 0, 0, 0}},
      {"Mar 5, 2024", "mmm d, yyyy", D{2024, 3, 5, 0, 0, 0}},
      {"5 March 2024", "d-mmm-yyyy", D{2024, 3, 5, 0, 0, 0}},
      {"1/2/2024 10:30", "m/d/yyyy", std::nullopt},
      {"12:15 am", "h:MM tt", D{2000, 1, 1, 0, 15, 0}},
      {"3:00 p", "h:MM tt", D{2000, 1, 1, 15, 0, 0}},
      {"12:15 a", "h:MM tt", D{2000, 1, 1, 12, 15, 0}},
      {"25:00", "HH:MM", std::nullopt},
      {"13/01/2024", "mm/dd/yyyy", std::nullopt},
      {"4/31/2024", "m/d/yyyy", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(af::parse_date(c.text, c.pattern), c.date) << c.text;
  // The weekday is not part of the stored date, so it is worked out from year, month and day.
  EXPECT_EQ(af::format_date(D{2024, 3, 5, 0, 0, 0}, "dddd, mmmm d, yyyy"), "Tuesday, March 5, 2024");
}

// A keystroke check returns either the text to store or a refusal. Numbers are stored plain,
// without grouping, so that later formatting and calculations can read them.
TEST(AfFormat, KeystrokesStoreWhatTheFormatReads) {
  const Format number{Format::Number{"", true, 2, 0, 0}};
  EXPECT_EQ(af::keystroke(number, "n", "1,234.50").accepted, std::optional<std::string>("1234.5"));
  // Parentheses mean a negative amount and are stored as a minus sign.
  EXPECT_EQ(af::keystroke(number, "n", "(12)").accepted, std::optional<std::string>("-12"));
  // Blank input is accepted as the empty value, which lets a user clear a formatted field.
  EXPECT_EQ(af::keystroke(number, "n", "   ").accepted, std::optional<std::string>(""));
  EXPECT_EQ(said(af::keystroke(number, "n", "x").error),
            "The value entered does not match the format of the field [ n ]");
  const Format date{Format::Date{"mm/dd/yyyy"}};
  const auto bad = af::keystroke(date, "when", "13/45/2024");
  EXPECT_FALSE(bad.accepted);
  EXPECT_EQ(said(bad.error),
            "Invalid date/time: please ensure that the date/time exists. Field [ when ] should "
            "match format mm/dd/yyyy");
  // A valid date is stored as typed, only trimmed. Compare the next check, where a field without a
  // format keeps its outer spaces.
  EXPECT_EQ(af::keystroke(date, "when", " 01/02/2024 ").accepted,
            std::optional<std::string>("01/02/2024"));
  EXPECT_EQ(af::keystroke(Format{Format::None{}}, "t", " raw ").accepted,
            std::optional<std::string>(" raw "));

  struct Number {
    const char* text;
    std::optional<double> value;
  };
  // When both separators occur, the later one is the decimal mark. A lone comma groups if three
  // digits follow, so 1,234 is 1234, but 12,5 is 12.5. Currency signs, spaces and a percent sign
  // are skipped without scaling, so 12% is 12. The word inf is refused although C's strtod would
  // read it.
  const Number numbers[] = {{"1,234.50", 1234.5}, {"1.234,50", 1234.5}, {"1,234", 1234},
                            {"12,5", 12.5},       {"(12)", -12},        {"$ 1 000", 1000},
                            {"12%", 12},          {"", std::nullopt},   {"inf", std::nullopt}};
  for (const auto& n : numbers) EXPECT_EQ(af::make_number(n.text), n.value) << n.text;
  // Plain numbers use the digits needed to read the same double back, and no exponent even at
  // 1e15.
  EXPECT_EQ(af::plain_number(0.1), "0.1");
  EXPECT_EQ(af::plain_number(1e15), "1000000000000000");
  EXPECT_EQ(af::plain_number(333.3333333333333), "333.3333333333333");
}

TEST(AfFormat, ScriptsAreWrittenBack) {
  EXPECT_EQ(af::format_js(Format{Format::Number{"\u00E9", true, 2, 0, 1}}),
            (std::pair<std::string, std::string>{
                "AFNumber_Format(2, 0, 1, 0, \"\\u00E9\", true);",
                "AFNumber_Keystroke(2, 0, 1, 0, \"\\u00E9\", true);"}));
  // A mask has no display script of its own, so the first half stays empty and the keystroke call
  // carries it.
  EXPECT_EQ(af::format_js(Format{Format::Mask{"99"}}),
            (std::pair<std::string, std::string>{"", "AFSpecial_KeystrokeEx(\"99\");"}));
  EXPECT_EQ(af::format_js(Format{}), std::nullopt);
  EXPECT_EQ(af::js_str("a\"\\\n\U0001F600"), "\"a\\\"\\\\\\n\\uD83D\\uDE00\"");
}

TEST(AfCalculate, RangesAndCalculations) {
  const af::Validate upto{af::Validate::Range{std::nullopt, 100.0}};
  EXPECT_EQ(said(af::validate(upto, "100.5")),
            std::optional<std::string>("Invalid value: must be less than or equal to 100."));
  // Range checks judge numbers alone: text that is no number and an empty value both pass.
  EXPECT_EQ(said(af::validate(upto, "abc")), std::nullopt);
  EXPECT_EQ(said(af::validate(upto, "")), std::nullopt);
  const af::Validate both{af::Validate::Range{0.5, 2.0}};
  EXPECT_EQ(said(af::validate(both, "3")),
            std::optional<std::string>(
                "Invalid value: must be greater than or equal to 0.5 and less than or equal to 2."));
  // Both flags are true because both bounds exist, and 2.0 is written as 2.
  EXPECT_EQ(af::validate_js(both), std::optional<std::string>("AFRange_Validate(true, 0.5, true, 2);"));

  // The values cover grouped digits, a blank, a word and a name with a space, so the calculations
  // below show how each kind counts.
  std::map<std::string, std::vector<std::string>> values{
      {"A", {"1,000"}}, {"B", {""}}, {"C", {"x"}}, {"X", {"2"}}, {"Unit price", {"3"}}};
  const af::Lookup lookup = [&](std::string_view name) {
    auto it = values.find(std::string(name));
    // An unknown name gives no values at all, unlike B, which has one blank value.
    return it == values.end() ? std::vector<std::string>{} : it->second;
  };
  using C = af::Calculate;
  const auto simple = [&](C::Op op, std::vector<std::string> names) {
    return af::calculate(C{C::Simple{op, std::move(names)}}, lookup);
  };
  EXPECT_EQ(simple(C::Op::Sum, {"A", "B", "C"}), std::optional<std::string>("1000"));
  // The blank and the word count as 0 but still count as entries: 1000 / 3, not 1000 / 1.
  EXPECT_EQ(simple(C::Op::Avg, {"A", "B", "C"}), std::optional<std::string>("333.3333333333333"));
  // With no fields the minimum is 0, while the product below is its neutral 1.
  EXPECT_EQ(simple(C::Op::Min, {}), std::optional<std::string>("0"));
  EXPECT_EQ(simple(C::Op::Prd, {}), std::optional<std::string>("1"));
  const auto notation = [&](const char* e) { return af::calculate(C{C::Notation{e}}, lookup); };
  // X is 2 and multiplication binds tighter, so 2 + 2 * 2 is 6; the parentheses on the next line
  // make it 8.
  EXPECT_EQ(notation("X + X * 2"), std::optional<std::string>("6"));
  EXPECT_EQ(notation("(X + X) * 2"), std::optional<std::string>("8"));
  // Unary minus may repeat and cancels out, but the unary plus tried below is refused.
  EXPECT_EQ(notation("--X"), std::optional<std::string>("2"));
  // A backslash keeps the space inside the name instead of ending it there.
  EXPECT_EQ(notation("Unit\\ price * 2"), std::optional<std::string>("6"));
  EXPECT_EQ(notation("+X"), std::nullopt);
  // Division by zero gives no result, so neither infinity nor NaN reaches a field.
  EXPECT_EQ(notation("A / 0"), std::nullopt);
  EXPECT_EQ(notation("A B"), std::nullopt);
  EXPECT_EQ(notation("1.2.3"), std::nullopt);
  std::string deep(65, '(');
  // The temporary string lives until the end of this whole expression, so the pointer stays valid
  // during the call. Nesting of 65 parentheses is refused even though they balance.
  EXPECT_EQ(notation((deep + "1" + std::string(65, ')')).c_str()), std::nullopt);
  EXPECT_EQ(af::calculate_js(C{C::Simple{C::Op::Sum, {"a", "b"}}}),
            std::optional<std::string>("AFSimple_Calculate(\"SUM\", new Array(\"a\", \"b\"));"));
}

// A script becomes a named action only when its whole effect is understood; otherwise it is kept
// unchanged as a script.
TEST(AfButtons, OneLinersAreRecognised) {
  using B = af::ButtonAction;
  struct Case {
    const char* script;
    B action;
  };
  // Spaces around tokens and repeated semicolons do not matter, and this. may be left out. An
  // alert followed by print still counts as printing. Without its parentheses, print is no call,
  // and an alert without text stays a script. A string given to resetForm is one name even with a
  // comma in it, and the number 5 given as an address becomes the text 5.
  const Case cases[] = {
      {"print();", B{B::Named{"Print"}}},
      {"app.alert('x'); this.print();", B{B::Named{"Print"}}},
      {"this.print", B{B::Script{"this.print"}}},
      {"this . pageNum ++ ;;", B{B::Named{"NextPage"}}},
      {"this.pageNum = 0", B{B::Named{"FirstPage"}}},
      {"pageNum--", B{B::Named{"PrevPage"}}},
      {"this.resetForm(['a', 'b'])", B{B::ResetForm{{"a", "b"}, false}}},
      {"this.resetForm('a,b')", B{B::ResetForm{{"a,b"}, false}}},
      {"app.alert()", B{B::Script{"app.alert()"}}},
      {"app.launchURL(5, true)", B{B::Uri{"5"}}},
      {" event.target.buttonImportIcon(); ", B{B::ImportIcon{}}},
      {"app.alert(\"Done\")", B{B::Alert{"Done"}}},
      {"app.alert('Done'); ", B{B::Alert{"Done"}}},
      // A script that goes on after its alert or address runs whole.
      {"app.alert('Saved'); this.getField('x').value = 1;",
       B{B::Script{"app.alert('Saved'); this.getField('x').value = 1;"}}},
      {"if (x) app.alert('a')", B{B::Script{"if (x) app.alert('a')"}}},
      {"app.launchURL('https://a.example/'); this.getField('x').value = 2",
       B{B::Script{"app.launchURL('https://a.example/'); this.getField('x').value = 2"}}},
  };
  // Comparing whole actions also checks that an unrecognised script is carried over character for
  // character.
  for (const auto& c : cases) EXPECT_EQ(af::button_script(c.script), c.action) << c.script;
}

}  // namespace
