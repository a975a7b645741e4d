// The FormCalc values and evaluator: conversions, operators with FormCalc's null rules,
// statements, and the budgets that turn runaway scripts into errors.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "formcalc_form.hpp"

namespace {

using namespace folium_js::formcalc;
using formcalc_test::run;

// A number and the text that num_text must write for it.
struct NumTextCase {
  double x;
  std::string text;
};

// Numbers are written without an exponent, rounded to 12 decimals and stripped of trailing zeros.
// So 0.1 + 0.2 is "0.3", 1e21 is written out in full, and 1e-13 rounds to "0". A value that rounds
// to zero loses its sign too, as -1e-13 and -0.0 show.
TEST(FormCalcValues, NumbersAsText) {
  const NumTextCase cases[] = {
      {-0.0, "0"},
      {100, "100"},
      {1e20, "100000000000000000000"},
      {0.000001, "0.000001"},
      {0.1 + 0.2, "0.3"},
      {1.0 / 3, "0.333333333333"},
      {2.0 / 3, "0.666666666667"},
      {1e21, "1000000000000000000000"},
      {1e15, "1000000000000000"},
      {1.5, "1.5"},
      {1e-13, "0"},
      {-1e-13, "0"},
      {-42, "-42"},
      {std::numeric_limits<double>::quiet_NaN(), "NaN"},
      {std::numeric_limits<double>::infinity(), "Infinity"},
      {-std::numeric_limits<double>::infinity(), "-Infinity"},
  };
  for (const NumTextCase& c : cases) EXPECT_EQ(num_text(c.x), c.text) << c.x;
}

// parse_num reads the longest number at the start of the text, after blanks that include U+00A0
// and U+3000. "4,2" stops at the comma and gives 4, "1e" drops the unfinished exponent and gives
// 1, and "0x10" gives 0. Text with no leading number gives none, as does 1e999, which overflows.
// The words inf and nan are not numbers here.
TEST(FormCalcValues, TextsAsNumbers) {
  struct Case {
    std::string text;
    std::optional<double> number;
    // True when nothing but blanks surrounds the number, so "12abc" has a number but is not
    // numeric.
    bool whole;  // is_numeric_text
  };
  const Case cases[] = {
      {"  42  ", 42, true},  {"4,2", 4, false},     {"-", std::nullopt, false},
      {"12abc", 12, false},  {"-3.5kg", -3.5, false}, {".5", 0.5, true},
      {"5.", 5, true},       {"1e5", 100000, true},  {"1e", 1, false},
      {"1.2.3", 1.2, false}, {"0x10", 0, false},     {"1e999", std::nullopt, false},
      {"abc", std::nullopt, false}, {"e5", std::nullopt, false}, {"+", std::nullopt, false},
      {"", std::nullopt, false}, {"inf", std::nullopt, false}, {"nan", std::nullopt, false},
      {"\xc2\xa0" "7\xe3\x80\x80", 7, true}, {"+8", 8, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parse_num(c.text), c.number);
    EXPECT_EQ(is_numeric_text(c.text), c.whole);
  }
}

// The conversions go through an interpreter because a node reference is only an index, whose value
// and numeric flag are looked up in the host at that moment.
TEST(FormCalcValues, ConversionsOfEveryKind) {
  folium_js::xfa::XHost host(formcalc_test::sample_form(), "", "", 0, 1);
  Interp in(host);
  EXPECT_EQ(in.to_num(Val::str("  42  ")), 42);
  EXPECT_EQ(in.to_num(Val::str("4,2")), 4);
  // Where parse_num finds no number, to_num falls back to 0.
  EXPECT_EQ(in.to_num(Val::str("-")), 0);
  EXPECT_EQ(in.to_num(Val::list_of({})), 0);
  // Nested lists are unwrapped down to the number inside.
  EXPECT_EQ(in.to_num(Val::list_of({Val::list_of({Val::number(3)})})), 3);
  EXPECT_EQ(in.to_str(Val::number(-0.0)), "0");
  EXPECT_EQ(in.to_str(Val::of(Val::Kind::InstanceManager)), "instanceManager");
  EXPECT_EQ(in.to_str(Val::of(Val::Kind::Opaque)), "");
  // A text's truth is that of the number it starts with: "0.0" and "abc" are false, "12abc" is
  // true.
  EXPECT_FALSE(in.truthy(Val::str("0.0")));
  EXPECT_FALSE(in.truthy(Val::str("NaN")));
  EXPECT_FALSE(in.truthy(Val::str("abc")));
  EXPECT_TRUE(in.truthy(Val::str(" 1 ")));
  EXPECT_TRUE(in.truthy(Val::str("12abc")));
  // A list is not unwrapped here: one that holds only 0 is still true.
  EXPECT_TRUE(in.truthy(Val::list_of({Val::number(0)})));
  EXPECT_TRUE(in.truthy(Val::of(Val::Kind::Host)));
  // An empty text and NaN are values, not null, unlike the empty field below.
  EXPECT_FALSE(in.is_null(Val::str("")));
  EXPECT_FALSE(in.is_null(Val::number(std::nan(""))));
  // Node 4 is Num, a numeric field holding 12abc; node 5 the empty field.
  ASSERT_EQ(host.nodes[4].name, "Num");
  EXPECT_EQ(in.to_num(Val::node_ref(4)), 12);
  EXPECT_EQ(in.to_str(Val::node_ref(4)), "12");
  EXPECT_TRUE(in.is_null(Val::node_ref(5)));
  // The index one past the last node must read as null instead of reaching outside the node list.
  EXPECT_TRUE(in.is_null(Val::node_ref(host.nodes.size())));
  // The same stored value is now read as plain text, so the letters that the numeric field dropped
  // come back.
  host.nodes[4].numeric = false;
  EXPECT_EQ(in.to_str(Val::node_ref(4)), "12abc");
  // As a numeric field the value passes through a number on its way to text, which loses the
  // leading zeros.
  host.nodes[4].value = "007";
  host.nodes[4].numeric = true;
  EXPECT_EQ(in.to_str(Val::node_ref(4)), "7");
}

// A script under a readable name, with either its result or its error.
struct RunCase {
  std::string name;
  std::string source;
  std::string result;      // when error is empty
  std::string error = {};  // the run's error
};

// The short-circuit rows use an unknown name as a probe, since evaluating it would fail. A loop's
// range is fixed at its start: setting i to 10 inside still gives three rounds, and a step of -1
// with upto counts 1, 2, 3. Plus is arithmetic even on texts, so the downto row adds 3 + 2 + 1 to
// an empty text and gets 6. Functions ignore case but variables do not. A top-level break or exit
// keeps the last value, and a thrown text is cut to 4096 characters plus an ellipsis.
const std::vector<RunCase> kRunCases = {
    {"sum", "1 + 2", "3"},
    {"var gives its value", "var x = 5", "5"},
    {"func alone gives null", "func f() do 1 endfunc", ""},
    {"null plus null is null", "if (null + null == null) then \"null\" else \"not\" endif", "null"},
    {"null plus one", "null + 1", "1"},
    {"minus null is null", "if (-null == null) then 1 else 0 endif", "1"},
    {"not null", "not null", "1"},
    {"division by zero", "5 / 0", "", "division by zero"},
    {"division by minus zero", "5 / -0", "", "division by zero"},
    {"texts compare by bytes", "\"abc\" < \"abd\"", "1"},
    {"numeric text equals its number", "\"10\" == 10", "1"},
    {"numeric texts compare as numbers", "\"10\" == \"10.0\"", "1"},
    {"case counts", "\"a\" == \"A\"", "0"},
    {"null equals null", "null == null", "1"},
    {"null differs from zero", "null <> 0", "1"},
    {"null is not less", "null < 0", "0"},
    {"or does not evaluate its right side", "1 | NoSuchThing", "1"},
    {"and does not evaluate its right side", "0 & NoSuchThing", "0"},
    {"and gives one", "2 & 3", "1"},
    {"or evaluates when it must", "0 | NoSuchThing", "", "unknown name NoSuchThing"},
    {"for upto leaves the last", "for i = 1 upto 3 do endfor\ni", "3"},
    {"for that never runs", "for i = 3 upto 1 do endfor\ni", "3"},
    {"for step zero", "for i = 1 upto 3 step 0 do endfor", "", "bad for loop bounds"},
    {"for step nan", "for i = 1 upto 3 step nan do endfor", "", "bad for loop bounds"},
    {"for infinite bound", "for i = 1 upto infinity do endfor", "", "bad for loop bounds"},
    {"negative step with upto", "var n = 0\nfor i = 1 upto 3 step -1 do n = n + 1 endfor\nn", "3"},
    {"downto", "var s = \"\"\nfor i = 3 downto 1 do s = s + i endfor\ns", "6"},
    {"loop variable kept by the loop",
     "var n = 0\nfor i = 1 upto 3 do n = n + 1 i = 10 endfor\nn", "3"},
    {"while and break", "var i = 0\nwhile (1) do i = i + 1 if (i == 4) then break endif endwhile\ni",
     "4"},
    {"continue", "var n = 0\nforeach v in (1, 2, 3) do if (v == 2) then continue endif n = n + v endfor\nn",
     "4"},
    {"endless loop runs out of loops", "while (1) do endwhile", "", "the script looped too many times"},
    {"throw", "throw \"stop\"", "", "stop"},
    {"an if that runs nothing keeps the last value", "7\nif (0) then 5 endif", "7"},
    {"an if with an empty body gives null", "7\nif (1) then endif", ""},
    {"elseif", "if (0) then 1 elseif (1) then 2 else 3 endif", "2"},
    {"do end", "do 4 end", "4"},
    {"a function declared later is not yet known", "f()\nfunc f() do 1 endfunc", "",
     "unknown function f"},
    {"functions take their arguments", "func f(a, b) do a + b endfunc\nF(1, 2, 3)", "3"},
    {"missing arguments are null", "func f(a, b) do b endfunc\nif (f(1) == null) then 1 endif", "1"},
    {"return", "func f() do return 5\n6 endfunc\nf()", "5"},
    {"a variable is case-sensitive", "var x = 1\nX", "", "unknown name X"},
    {"a top-level break ends the run with the last value", "3\nbreak\n4", "3"},
    {"exit in a function ends the run after the call", "func f() do 8\nexit\n9 endfunc\n1\nf()\n2", "8"},
    {"a top-level exit ends the run", "5\nexit\n6", "5"},
    {"cannot assign to a literal", "1 = 2", "", "cannot assign to that"},
    {"a thrown text is cut like a message", "throw \"" + std::string(5000, 'x') + "\"", "",
     std::string(4096, 'x') + "\u2026"},
};

TEST(FormCalcEval, ScriptsGiveTheirResultOrError) {
  for (const RunCase& c : kRunCases) {
    SCOPED_TRACE(c.name);
    const auto ran = run(c.source);
    EXPECT_EQ(ran.error(), c.error);
    // A failing row has no result worth comparing, so its result member stays empty.
    if (c.error.empty()) {
      EXPECT_EQ(ran.result(), c.result);
    }
  }
}

// The loop allowance is set to its maximum and the time to ten minutes, so that the step count is
// what ends the loop. The message differs from the one for too many loops, which shows which
// budget ran out.
TEST(FormCalcEval, TheStepBudgetEndsAnEndlessLoop) {
  Limits roomy{std::chrono::seconds(600), std::numeric_limits<std::uint64_t>::max(), 64};
  const auto ran = run("while (1) do endwhile", "", roomy);
  EXPECT_EQ(ran.error(), "the script ran too long");
  // The deadline too: a run whose time is already up stops at the first block of 256 steps.
  Limits no_time{std::chrono::nanoseconds(0), std::numeric_limits<std::uint64_t>::max(), 64};
  EXPECT_EQ(run("while (1) do endwhile", "", no_time).error(), "the script ran too long");
}

// With a limit of 8, six minus signs and their number fit, and a seventh sign goes over. Six signs
// cancel out, so the accepted script gives 3 again.
TEST(FormCalcEval, NestingIsCountedAgainstTheLimit) {
  Limits eight{std::chrono::seconds(1), 100, 8};
  EXPECT_EQ(run("------3", "", eight).result(), "3");
  EXPECT_EQ(run("-------3", "", eight).error(), "the script is nested too deeply");
  // Parentheses leave no node, so they add nothing at run time.
  EXPECT_EQ(run("-(-(-(-(-(-3)))))", "", eight).result(), "3");
  // The limit is held to 8 at least.
  Limits two{std::chrono::seconds(1), 100, 2};
  // A limit of 2 taken literally would refuse this script; it runs just as under 8.
  EXPECT_EQ(run("------3", "", two).result(), "3");
  // Endless recursion stops on the count, not on the stack.
  Limits deep{std::chrono::seconds(5), 100, 256};
  EXPECT_EQ(run("func f(n) do f(n + 1) endfunc\nf(1)", "", deep).error(),
            "the script is nested too deeply");
}

// The limit is inclusive: a source of exactly kMaxSourceBytes runs, and one byte more is refused.
// Blanks keep the accepted source free of statements, so length is the only thing tested.
TEST(FormCalcEval, LongSourcesAreRefusedBeforeParsing) {
  const std::string big(folium_js::kMaxSourceBytes + 1, ' ');
  EXPECT_EQ(run(big).error(), "the script is too long to run");
  EXPECT_EQ(run(std::string(folium_js::kMaxSourceBytes, ' ')).error(), "");
}

}  // namespace
