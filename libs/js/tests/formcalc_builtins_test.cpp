// FormCalc's calls and built-ins: script functions and methods of the host, layout, xfa
// and instance-manager objects; the arithmetic, financial, logical, date, time, text, unit
// and identifier built-ins, each row's result or message as the language gives it.

#include <gtest/gtest.h>

#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <string>

#include "formcalc_form.hpp"

namespace {

using namespace folium_js::xfa;
using formcalc_test::run;

// A script with what it must give. Rows are brace-initialised in this member order, so a new
// member belongs at the end with a default, or the tables below change meaning.
struct Case {
  std::string source;
  std::string result;
  // Left out, it means the script must succeed. When it is set, the result is not compared, which
  // is why failing rows hold "" in the middle.
  std::string error = {};
};

// Runs the rows one after another, each through its own call of run. The tables rely on a fresh
// form per row: after the row that sets the Item count to 2, the next row still finds 3 instances.
void expect_all(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    // The checks below do not stop at a failure, so the trace is what ties a message to its row.
    SCOPED_TRACE(c.source);
    const auto ran = run(c.source);
    EXPECT_EQ(ran.error(), c.error);
    if (c.error.empty()) {
      EXPECT_EQ(ran.result(), c.result);
    }
  }
}

// The first rows fix how names are found. Functions ignore case, so F(7) calls f, and a script's
// own sum hides the built-in: Sum(1, 2) gives 42, not 3. A body that assigns x changes the outer
// variable to 5, while a body that declares var x leaves the outer one at 1. A count of 2.9 is cut
// to 2, and a count of -1 leaves the three instances alone. A node that does not resolve is null,
// or an empty list that a foreach walks zero times.
TEST(FormCalcCalls, FunctionsAndMethods) {
  // 1048576 characters is the longest text allowed, and one more fails. In the Num2Date row the
  // pattern itself fits: 150000 times the 5 bytes of "MMMM." is 750000. Day 1 falls in January, so
  // the written result would need 150000 times the 8 bytes of "January.", which is 1200000 and
  // over the cap.
  expect_all({
      // & is the logical and: 1 and a missing (null) second parameter.
      {"func f(a, b) do a & b endfunc\nf(1)", "0"},
      {"func f(a, b) do a & b endfunc\nf(1, 1)", "1"},
      {"func f(a) do a endfunc\nF(7)", "7"},
      {"func sum(a, b) do 42 endfunc\nSum(1, 2)", "42"},
      {"var x = 1\nfunc f() do x = 5 endfunc\nf()\nx", "5"},
      {"var x = 1\nfunc f() do var x = 9 endfunc\nf()\nx", "1"},
      {"func f() do for i = 1 upto 5 do if (i == 3) then return i endif endfor 0 endfunc\nf()", "3"},
      {"$HOST.MESSAGEBOX(\"Hi\")", "1"},
      {"xfa.layout.page()", "3"},
      {"$layout.pageCount()", "5"},
      {"$layout.absPage()", "2"},
      {"$layout.h()", "0"},
      {"_Item.setInstances(2.9)\n_Item.count", "2"},
      {"_Item.setInstances(-1)\n_Item.count", "3"},
      {"_Item.moveInstance(0, 1) == null", "1"},
      {"xfa.resolveNode(\"Nothing\") == null", "1"},
      {"var n = 0\nforeach v in (xfa.resolveNodes(\"Nothing\")) do n = n + 1 endfor\nn", "0"},
      {"xfa.resolveNode(\"Total\")", "7"},
      {"Subform1.resolveNode(\"value\")", "inner"},
      {"Field1.font.size() == null", "1"},
      {"null.f()", "", "no object to call f on"},
      {"\"abc\".foo()", "", "abc has no method foo"},
      {"(1 + 2)(3)", "", "not a function"},
      {"Len(Space(1048576))", "1048576"},
      {"Concat(Space(1048576), \"x\")", "", "a string is too long"},
      // A built-in whose result outgrows the cap only as it is written is stopped by the call.
      {"Num2Date(1, Replace(Space(150000), \" \", \"MMMM.\"))", "", "a string is too long"},
      {"Summe(1)", "", "unknown function Summe"},
      {"x(1)", "", "unknown function x"},
  });
}

// Host calls are checked by the effects they leave in the outcome. Targets are recorded as full
// paths, whether the script names the node or passes it. A new instance takes the next free index,
// so inserting at position 0 of three Items is recorded as Item[3]. resetData trims its names and
// drops empty ones. An argument beyond the declared parameters is still evaluated, so the message
// "third" appears though f takes one parameter.
TEST(FormCalcCalls, MethodsRecordTheirEffects) {
  struct EffectCase {
    std::string source;
    // Listed in the order the script makes the calls; the comparison is of whole vectors, so an
    // extra, absent or swapped effect fails.
    std::vector<XfaEffect> effects;
  };
  const std::vector<EffectCase> cases = {
      {"$HOST.MESSAGEBOX(\"Hi\")", {effect::Message{"Hi"}}},
      {"$host.setFocus(\"Total\")", {effect::SetFocus{"form1[0].Total[0]"}}},
      {"$host.setFocus(Total)", {effect::SetFocus{"form1[0].Total[0]"}}},
      {"$host.setFocus()", {effect::SetFocus{""}}},
      {"$host.resetData(\" a ,  , b \")", {effect::ResetData{{"a", "b"}}}},
      {"$host.beep()\n$host.print()\n$host.gotoURL(\"https://example.org\")",
       {effect::Beep{}, effect::Print{}, effect::GotoUrl{"https://example.org"}}},
      {"xfa.layout.relayout()\nxfa.recalculate()\nField1.remerge()",
       {effect::Relayout{}, effect::Recalculate{}, effect::Relayout{}}},
      {"_Item.insertInstance(0)", {effect::AddInstance{"form1[0].Item[3]"}}},
      {"_Item.removeInstance(0)", {effect::RemoveInstance{"form1[0].Item[0]"}}},
      {"func f(a) do 1 endfunc\nf(1, $host.messageBox(\"third\"))", {effect::Message{"third"}}},
  };
  for (const EffectCase& c : cases) {
    SCOPED_TRACE(c.source);
    const auto ran = run(c.source);
    // Effects recorded before an error could still match, so the run must also be shown to have
    // succeeded.
    EXPECT_EQ(ran.error(), "");
    EXPECT_EQ(ran.outcome.effects, c.effects);
  }
}

// Drives the interpreter directly, because the scopes and the depth it leaves behind are what is
// checked. The error passes up through the nested calls, and each of them has to undo its own
// scope and depth on the way out; an early return that skipped this would show here.
TEST(FormCalcCalls, EndlessRecursionLeavesOnlyTheTopScope) {
  XHost host(formcalc_test::sample_form(), "", "", 0, 1);
  folium_js::formcalc::Interp in(host);
  in.loops_left = 100;
  in.max_depth = 64;
  const auto stmts = folium_js::formcalc::parse("func f() do f() endfunc\nf()");
  // Dereferencing the parse result is undefined when it holds an error, so the test must stop here
  // rather than go on.
  ASSERT_TRUE(stmts.has_value());
  const auto ran = in.block(*stmts);
  ASSERT_FALSE(ran.has_value());
  EXPECT_EQ(ran.error(), "the script is nested too deeply");
  // The one scope left is the top one, and the depth is back at zero, as before the call.
  EXPECT_EQ(in.scopes.size(), 1u);
  EXPECT_EQ(in.depth, 0u);
}

// Empty input differs by function: Sum() is 0, while Avg, Max and Min of nothing are null. Count
// skips null but counts an empty text, so Count(1, null, "") is 2, and an empty field counts as
// null. Text that holds no number adds 0 to a sum. Round takes halves away from zero, -2.5 to -3,
// and Mod keeps the sign of the dividend, so -7 by 3 leaves -1.
TEST(FormCalcBuiltins, ArithmeticFinancialAndLogical) {
  // The loan rows take a yearly rate and monthly periods: 1000 at 0.12 owes 1000 * 0.12 / 12 = 10
  // of interest in the first month, which leaves 90 of a payment of 100 for the principal. NPV
  // discounts period by period: 125 / 1.25 + 156.25 / 1.5625 = 200. With a zero rate FV, PV and
  // Pmt reduce to plain products and quotients. A return inside Eval ends the evaluated text, not
  // the function around it, so f goes on to 2.
  expect_all({
      {"Sum(1, 2)", "3"},
      {"SUM(1, 2)", "3"},
      {"sum(1, 2)", "3"},
      {"Sum()", "0"},
      {"Sum(null, null)", "0"},
      {"Sum(1, \"2\", \"abc\")", "3"},
      {"Sum(Item[*].Amount)", "60"},
      {"Avg() == null", "1"},
      {"Max() == null", "1"},
      {"Min() == null", "1"},
      {"Avg(Item[*].Amount)", "20"},
      {"Max(1, nan, 3)", "3"},
      {"Min(4, 2, 8)", "2"},
      {"Count(1, null, \"\")", "2"},
      {"Count(Empty)", "0"},
      {"Count(Subform1)", "1"},
      {"Count(Item[*])", "3"},
      {"Round(2.5)", "3"},
      {"Round(-2.5)", "-3"},
      {"Round(3.14159, 2)", "3.14"},
      {"Round(1.23456789012345678, 20)", "1.234567890123"},
      {"Round(2.5, -1)", "3"},
      {"Abs(-4)", "4"},
      {"Ceil(1.2)", "2"},
      {"Floor(-1.2)", "-2"},
      {"Mod(7, 3)", "1"},
      {"Mod(-7, 3)", "-1"},
      {"Mod(7, -3)", "1"},
      {"Mod(7.5, 2)", "1.5"},
      {"Mod(7, 0)", "", "division by zero"},
      {"FV(100, 0, 12)", "1200"},
      {"PV(100, 0, 12)", "1200"},
      {"Pmt(1000, 0, 10)", "100"},
      {"Pmt(1000, 0.1, 0)", "", "Pmt needs a positive number of periods"},
      {"Rate(0, 100, 2)", "", "Rate needs positive arguments"},
      {"Term(0, 0.1, 100)", "", "Term needs positive arguments"},
      {"CTerm(0.1, 0, 100)", "", "CTerm needs positive arguments"},
      {"Apr(1000, 100, 0)", "", "Apr needs positive arguments"},
      {"Round(Apr(1000, Pmt(1000, 0.01, 12), 12), 6)", "0.12"},
      {"Rate(121, 100, 2)", "0.1"},
      {"IPmt(1000, 0.12, 100, 1, 1)", "10"},
      {"PPmt(1000, 0.12, 100, 1, 1)", "90"},
      {"PPmt(100, 0, 1000, 1, 5)", "100"},
      {"NPV(0.25, 125)", "100"},
      {"NPV(0.25, 125, 156.25)", "200"},
      {"NPV(0.25)", "0"},
      {"Choose(2, \"a\", \"b\", \"c\")", "b"},
      {"Choose(1.9, \"a\", \"b\")", "a"},
      {"Choose(0, \"a\") == null", "1"},
      {"Choose(4, \"a\") == null", "1"},
      {"Choose(1, \"a\", $host.messageBox(\"no\"))", "a"},
      {"Exists(Item)", "1"},
      {"Exists(Nothing)", "0"},
      {"HasValue(\"  \")", "0"},
      {"HasValue(0)", "1"},
      {"HasValue(null)", "0"},
      {"HasValue()", "0"},
      {"Oneof(3, 1, 2, 3)", "1"},
      {"Oneof(30, Item[*].Amount)", "1"},
      {"Oneof(\"a\", \"A\")", "0"},
      {"Within(5, 1, 10)", "1"},
      {"Within(0, 1, 10)", "0"},
      {"Within(\"b\", \"a\", \"c\")", "1"},
      {"Eval(\"1 + 2\")", "3"},
      {"Eval(\"1 +\")", "", "line 1: unexpected end of line"},
      {"func f() do Eval(\"return 1\")\n2 endfunc\nf()", "2"},
      {"Ref(Total).somExpression", "form1[0].Total[0]"},
      {"Post(\"x\")", "", "Post: network access is not available to form scripts"},
      {"GET()", "", "GET: network access is not available to form scripts"},
      {"Put(\"a\", \"b\")", "", "Put: network access is not available to form scripts"},
  });
  // The network built-ins evaluate nothing.
  EXPECT_TRUE(run("Post($host.messageBox(\"sent\"))").outcome.effects.empty());
  using folium_js::formcalc::FormCalcError;
  using FK = folium_js::formcalc::FormCalcErrorKind;
  // Whether an error is a limit follows from its kind: running out of time is one, a failing
  // division is not.
  EXPECT_TRUE(FormCalcError::of(FK::RanTooLong).is_limit());
  EXPECT_FALSE(FormCalcError::of(FK::DivisionByZero).is_limit());
  // A thrown text that reads like a limit is the script's words, not a limit.
  EXPECT_FALSE(FormCalcError::thrown("the script ran too long").is_limit());
}

// Forms written in the language rely on these: a default date read back as written, basic
// ISO dates, times with a zone, reduced ISO dates, the annual rate of the loan built-ins and
// the entities of HTML and XML.
TEST(FormCalcBuiltins, GiveTheLanguagesResults) {
  // The two loan rows check each other: three payments of 295.50 make 886.50, which is 624.88 of
  // interest plus 261.62 of principal. Times are milliseconds from midnight: 13:13:13 is 46800 +
  // 780 + 13 seconds, so 47593000. A zone is read but does not shift the result. Format takes
  // eight digits as a date and "37499" as a day number. XML leaves &eacute; as written where HTML
  // decodes it, and references to 0, a surrogate or a value above 0x10FFFF stay as they are.
  expect_all({
      {"Date2Num(Num2Date(45355))", "45355"},
      {"Num2Date(45355)", "Mar 5, 2024"},
      {"Date2Num(\"Mar 15, 1996\")", "35138"},
      {"Date2Num(\"1996-03-15\")", "35138"},
      {"Format(\"MMM D, YYYY\", \"20020901\")", "Sep 1, 2002"},
      {"Format(\"MMM D, YYYY\", \"37499\")", "Sep 1, 2002"},
      {"Num2Time(Time2Num(\"13:13:13 GMT\", \"HH:MM:SS Z\"))", "13:13:13"},
      {"Time2Num(\"13:13:13 GMT\", \"HH:MM:SS Z\")", "47593000"},
      {"Num2Time(IsoTime2Num(\"T13:13:13Z\"))", "13:13:13"},
      {"Num2Time(IsoTime2Num(\"13:13:13+01:00\"))", "13:13:13"},
      {"Num2Time(Time2Num(\"13:13:13 UTC\"))", "13:13:13"},
      {"IsoDate2Num(\"1900\")", "1"},
      {"IsoDate2Num(\"1900-01\")", "1"},
      {"IsoDate2Num(\"1900-02\")", "32"},
      {"IsoDate2Num(\"19000201\")", "32"},
      {"IsoDate2Num(\"190\")", "0"},
      {"Round(IPmt(30000, 0.085, 295.50, 7, 3), 2)", "624.88"},
      {"Round(PPmt(30000, 0.085, 295.50, 7, 3), 2)", "261.62"},
      {"Decode(\"&lt;&#65;&#x42;&eacute;&nbsp;&euro;\", \"html\")",
       "<AB\xc3\xa9\xc2\xa0\xe2\x82\xac"},
      {"Decode(\"it&apos;s &quot;x&quot; &amp;amp;\", \"xml\")", "it's \"x\" &amp;"},
      {"Decode(\"&eacute; &#0; &#xD800; &bogus; & &#;\", \"xml\")",
       "&eacute; &#0; &#xD800; &bogus; & &#;"},
      {"Decode(\"&bogus; &#x110000; &copy\", \"html\")", "&bogus; &#x110000; &copy"},
  });
}

// A single built-in call can do a great deal of work, so it has to charge the step count itself;
// otherwise a short script could run long without the step budget noticing.
TEST(FormCalcBuiltins, IteratingBuiltinsPayForEachStep) {
  // A million periods are cut to ten thousand, one step each.
  folium_js::xfa::XHost host(formcalc_test::sample_form(), "", "", 0, 1);
  // Each part below gets an interpreter of its own, so steps charged by one call cannot help the
  // next one reach its lower bound.
  folium_js::formcalc::Interp in(host);
  // Ten loops are far fewer than the periods walked, so the run succeeds only if the periods are
  // charged as steps and not as loops.
  in.loops_left = 10;
  const auto stmts = folium_js::formcalc::parse("IPmt(1000000, 0, 1, 1, 1000000)");
  ASSERT_TRUE(stmts.has_value());
  ASSERT_TRUE(in.block(*stmts).has_value());
  EXPECT_GE(in.steps, 10'000u);
  // The upper bound proves the cut: without it the call would charge a million steps. The spare
  // hundred leaves room for evaluating the call and its arguments.
  EXPECT_LT(in.steps, 10'100u);
  // Eval pays one step per 16 bytes before it parses.
  folium_js::formcalc::Interp eval(host);
  const auto evaluated = folium_js::formcalc::parse("Eval(\"" + std::string(16'000, ' ') + "\")");
  ASSERT_TRUE(evaluated.has_value());
  ASSERT_TRUE(eval.block(*evaluated).has_value());
  // 16000 bytes at 16 per step are 1000 steps, charged although the text is blank and gives
  // nothing to run.
  EXPECT_GE(eval.steps, 1'000u);
  // A text result is paid for by its length.
  folium_js::formcalc::Interp space(host);
  const auto spaced = folium_js::formcalc::parse("Space(1048576)");
  ASSERT_TRUE(spaced.has_value());
  ASSERT_TRUE(space.block(*spaced).has_value());
  // 8192 steps for 1048576 characters is at least one step for every 128 of them.
  EXPECT_GE(space.steps, 4'096u * 2);
}

// Day 1 is January 1, 1900. January 1, 1970 is therefore 70 * 365 + 17 leap days + 1 = 25568. A
// pattern without month or day takes the first, but one without a year gives 0. A day past the
// month's end rolls over, February 31 to March 3 in 2023, while month 13 gives 0. Under YY, 49
// reads as 2049 and 99 as 1999; under YYYY, 0099 stays the year 99.
TEST(FormCalcBuiltins, DatesAndTimes) {
  // Time2Num does not wrap at a day, but Num2Time does: 25:00:00 gives 90000000, which is written
  // back as 01:00:00. In "x:30" the unreadable part is skipped and 30 becomes the hours, 30 *
  // 3600000 = 108000000. The Date() row depends on the machine's clock standing after January 1,
  // 2024, which is day 45291.
  expect_all({
      {"Date2Num(\"1900-01-01\")", "1"},
      {"Date2Num(\"1970-01-01\")", "25568"},
      {"Date2Num(\"2000-03-01\")", "36585"},
      {"Num2Date(1)", "Jan 1, 1900"},
      {"Num2Date(0)", "Dec 31, 1899"},
      {"Num2Date(25568, \"YYYY-MM-DD\")", "1970-01-01"},
      {"Num2Date(36585.9, \"D/M/YY\")", "1/3/00"},
      {"Num2Date(1e8) == null", "1"},
      {"Num2Date(nan) == null", "1"},
      {"Date2Num(\"20240229\") == Date2Num(\"2024-02-29\")", "1"},
      {"Date2Num(\"garbage\")", "0"},
      {"Date2Num(\"March 5, 2024\", \"MMMM D, YYYY\")", "45355"},
      {"Date2Num(\"mar 5, 2024\", \"MMM D, YYYY\")", "45355"},
      {"Date2Num(\"5.3.24\", \"D.M.YY\")", "45355"},
      {"Num2Date(Date2Num(\"99-1-1\", \"YY-M-D\"), \"YYYY-MM-DD\")", "1999-01-01"},
      {"Num2Date(Date2Num(\"49-1-1\", \"YY-M-D\"), \"YYYY-MM-DD\")", "2049-01-01"},
      {"Num2Date(Date2Num(\"0099-1-1\", \"YYYY-M-D\"), \"YYYY-MM-DD\")", "0099-01-01"},
      {"Num2Date(Date2Num(\"2024\", \"YYYY\"), \"YYYY-MM-DD\")", "2024-01-01"},
      {"Num2Date(Date2Num(\"12/2024\", \"MM/YYYY\"), \"YYYY-MM-DD\")", "2024-12-01"},
      {"Date2Num(\"12/31\", \"MM/DD\")", "0"},
      {"Date2Num(\"2024-13-01\")", "0"},
      {"Date2Num(\" 2024-01-05 \") == Date2Num(\"2024-01-05\")", "1"},
      {"Date2Num(\"2023-02-31\") == Date2Num(\"2023-03-03\")", "1"},
      {"Num2Date(45355, \"EEEE, MMMM D, YYYY\")", "EEEE, March 5, 2024"},
      {"DateFmt()", "MMM D, YYYY"},
      {"DateFmt(0)", "MMM D, YYYY"},
      {"DateFmt(1)", "M/D/YY"},
      {"DateFmt(4)", "EEEE, MMMM D, YYYY"},
      {"LocalDateFmt(3, $host.messageBox(\"locale\"))", "MMMM D, YYYY"},
      {"TimeFmt(1)", "HH:MM:SS"},
      {"Time2Num(\"12:30:15\")", "45015000"},
      {"Time2Num(\"1:2\")", "3720000"},
      {"Time2Num(\"x:30\")", "108000000"},
      {"Time2Num(\"\")", "0"},
      {"Time2Num(\"25:00:00\")", "90000000"},
      {"Num2Time(45015000)", "12:30:15"},
      {"Num2Time(90000000)", "01:00:00"},
      {"Num2Time(-1) == null", "1"},
      {"Num2Time(999)", "00:00:00"},
      {"Num2GMTime(3600000)", "01:00:00"},
      {"Date() > 45291", "1"},
      {"Time() >= 0 & Time() < 86400000", "1"},
  });
  // The table compares results only; this shows that the locale argument is not evaluated, since
  // its message box would leave an effect.
  EXPECT_TRUE(run("LocalDateFmt(3, $host.messageBox(\"locale\"))").outcome.effects.empty());
  const folium_js::formcalc::Civil leap{2024, 2, 29};
  // Converting a leap day to its number and back must land on the same day, not on March 1.
  EXPECT_EQ(folium_js::formcalc::civil_from_days(folium_js::formcalc::days_from_civil(leap)), leap);
  EXPECT_EQ(folium_js::formcalc::days_from_civil({2024, 1, 1}), 45291);
  // The sign takes one of the four places of YYYY, and YY is a remainder that is not negative: -5
  // becomes 95.
  EXPECT_EQ(folium_js::formcalc::format_date({-5, 1, 1}, "YYYY YY"), "-005 95");
}

// Positions start at 1 and count characters, not bytes: the six bytes of "h\xc3\xa9llo" have
// length 5. Ranges outside the text are clamped. Space cuts an oversized count to 1048576, whereas
// Replace fails when its result would pass that length. Str pads to 10 places by default and fills
// the width with stars when the number does not fit. Str and Format turn 2.5 into 2, where Round
// gives 3.
TEST(FormCalcBuiltins, TextsUnitsAndIdentifiers) {
  // Some literals are split, as in "\x9f" "e", because a hex escape would otherwise swallow the
  // letter after it. An unknown unit word counts as inches, so "2points" is 2 in. In Decode, "%+A"
  // reads as the byte 0x0A, an unfinished "%2" stays, and a byte that is not valid UTF-8 becomes
  // U+FFFD. WordNum rounds cents before it splits off the dollars, so 0.999 becomes one dollar and
  // no cents.
  expect_all({
      {"Len(\"h\xc3\xa9llo\")", "5"},
      {"At(\"abcabc\", \"c\")", "3"},
      {"At(\"abc\", \"\")", "0"},
      {"At(\"abc\", \"x\")", "0"},
      {"Left(\"abc\", 5)", "abc"},
      {"Left(\"abc\", -1)", ""},
      {"Right(\"abcdef\", 2)", "ef"},
      {"Substr(\"abcdef\", 0, 2)", "ab"},
      {"Substr(\"abcdef\", 3, 100)", "cdef"},
      {"Stuff(\"abcdef\", 2, 3, \"XY\")", "aXYef"},
      {"Stuff(\"abc\", 10, 1, \"Z\")", "abcZ"},
      {"Stuff(\"abc\", 2, 1)", "ac"},
      {"Space(3)", "   "},
      {"Len(Space(2000000))", "1048576"},
      {"Space(-1)", ""},
      {"Concat(\"a\", 1, null)", "a1"},
      {"Concat()", ""},
      {"Replace(\"aaa\", \"a\", \"bb\")", "bbbbbb"},
      {"Replace(\"abc\", \"\", \"x\")", "abc"},
      {"Replace(\"abc\", \"b\")", "ac"},
      {"Len(Replace(Space(600000), \" \", \"xx\"))", "", "a string is too long"},
      {"Upper(\"stra\xc3\x9f" "e\")", "STRASSE"},
      {"Lower(\"\xc3\x80" "B\")", "\xc3\xa0" "b"},
      {"Ltrim(\"  a  \")", "a  "},
      {"Rtrim(\"  a  \")", "  a"},
      {"Str(3.14159)", "         3"},
      {"Str(3.14159, 6, 2)", "  3.14"},
      {"Str(123456, 3)", "***"},
      {"Str(-1.5, 5, 1)", " -1.5"},
      {"Str(2.5, 1)", "2"},
      {"Str(7, 0)", ""},
      {"Format(\"$9,999.99\", -1234.5)", "-$1,234.50"},
      {"Format(\"999\", 2.5)", "2"},
      {"Format(\"Z,ZZ9.9Z\", 1234567)", "1,234,567.00"},
      {"Format(\"YYYY-MM-DD\", 45355)", "2024-03-05"},
      {"Format(\"DD.MM.YYYY\", \"2024-03-05\")", "05.03.2024"},
      {"Format(\"DD.MM.YYYY\", \"soon\")", "soon"},
      {"Format(\"MM/DD\", 45355)", "03/05"},
      {"Parse(\"YYYY-MM-DD\", \"2024-3-5\")", "2024-03-05"},
      {"Parse(\"MM/DD/YYYY\", \"13/01/2024\") == null", "1"},
      {"Parse(\"$9,999.99\", \"$1,234.50\")", "1234.5"},
      {"Parse(\"999\", \"abc\") == null", "1"},
      {"Parse(\"MM/DD\", \"03/05\")", "305"},
      {"Encode(\"a b&c\")", "a%20b%26c"},
      {"Encode(\"\xc3\xa9\")", "%C3%A9"},
      {"Encode(\"<a href=\"\"x\"\">&'\", \"html\")", "&lt;a href=&quot;x&quot;&gt;&amp;'"},
      {"Encode(\"a&b\", \"base64\")", "a%26b"},
      {"Decode(\"a%20b%2\")", "a b%2"},
      {"Decode(\"%41%+A\")", "A\n"},
      {"Decode(\"%C3%A9\")", "\xc3\xa9"},
      {"Decode(\"%FF\")", "\xef\xbf\xbd"},
      {"Decode(\"&amp;lt;\", \"xml\")", "&lt;"},
      {"Decode(\"a+b\")", "a+b"},
      {"UnitValue(\"72pt\", \"in\")", "1"},
      {"UnitValue(\"1in\", \"cm\")", "2.54"},
      {"UnitValue(\"10 mm\")", "10"},
      {"UnitValue(\"1 inches\", \"pt\")", "72"},
      {"UnitValue(\"2points\", \"in\")", "2"},
      {"UnitValue(\"\", \"cm\")", "0"},
      {"UnitType(\"12.5 Millimeters\")", "mm"},
      {"UnitType(\"3picas\")", "in"},
      {"UnitType(\"\")", "in"},
      {"UnitType(\"-1.5pt\")", "pt"},
      {"WordNum(123.45)", "One Hundred Twenty-Three"},
      {"WordNum(123.45, 2)", "One Hundred Twenty-Three Dollars And 45 Cents"},
      {"WordNum(1.01, 2)", "One Dollar And 01 Cent"},
      {"WordNum(0)", "Zero"},
      {"WordNum(1000000)", "One Million"},
      {"WordNum(-1)", ""},
      {"WordNum(1e12)", ""},
      {"WordNum(2000000005)", "Two Billion Five"},
      {"WordNum(0.999, 2)", "One Dollar And 00 Cents"},
      {"Len(Uuid())", "32"},
      {"Uuid() <> Uuid()", "1"},
  });
  const std::string first = run("Uuid()").result();
  // Identifiers differ within a run, as the last row of the table shows, yet a new run of the same
  // script repeats them.
  EXPECT_EQ(first, run("Uuid()").result());
  // Together with the length of 32 this pins the form: lowercase hex digits without hyphens.
  EXPECT_EQ(first.find_first_not_of("0123456789abcdef"), std::string::npos);
}

// A filter that ends the process at the first socket it would open or connect.
void forbid_the_network() {
  // The program loads the system call's number and compares it three times. A match jumps to the
  // last instruction, so the offsets 3, 2 and 1 count what lies between; adding a comparison means
  // raising the offsets above it. Without a match it falls through to the allowing return.
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_socket, 3, 0),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_connect, 2, 0),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_sendto, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
  };
  sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
  // The kernel refuses a filter from an unprivileged process that has not set this first. Exit
  // code 3 tells the parent that the setup failed, apart from 4 for a wrong message.
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) _exit(3);
  if (prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) _exit(3);
}

// The filter cannot be taken off again and a hit kills the whole process, so the scripts run in a
// forked child. The parent learns the result from how the child ends: code 0 when the three calls
// were refused by message, a signal when one of them reached a forbidden system call.
TEST(FormCalcBuiltins, TheNetworkBuiltinsOpenNoSocket) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    forbid_the_network();
    int refused = 0;
    for (const char* source : {"Post(\"https://example.org\", \"x\")", "Get(\"https://example.org\")",
                               "Put(\"https://example.org\", \"x\")"}) {
      const auto ran = run(source);
      refused += ran.error().ends_with(": network access is not available to form scripts");
    }
    // _exit skips the exit handlers and buffered output copied from the parent, which would
    // otherwise run or print a second time. A failed EXPECT in the child would not reach the
    // parent's report, so the count travels in the exit code.
    _exit(refused == 3 ? 0 : 4);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // A child killed by the filter did not exit normally. The message is built only on that failure,
  // when the status does hold a signal number.
  ASSERT_TRUE(WIFEXITED(status)) << "the run was stopped by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
