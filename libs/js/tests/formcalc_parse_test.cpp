// The FormCalc lexer and parser: what parses, the tree it makes where the form matters, and
// the exact message of each failure, with the line it names.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "folium/js/formcalc.hpp"

namespace {

using namespace folium_js::formcalc;

std::string repeat(std::string_view s, std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += s;
  return out;
}

struct ParseCase {
  std::string name;
  std::string source;
  std::string error;  // empty: it parses
  std::size_t statements = 0;
};

// Prefix minus signs nest: the top block, the statement's expression and each prefix level
// count one each, so n minus signs before an operand reach n + 3 levels.
const std::vector<ParseCase> kParseCases = {
    {"empty source", "", "", 0},
    {"only comments and line ends", "; one\n// two\n\n", "", 0},
    {"two statements on one line", "a = 1 b = 2", "", 2},
    {"unclosed string", "x = \"abc", "line 1: unterminated string"},
    {"line end hidden in parentheses", "a = (1 +\n2)", "", 1},
    {"operator left at a line end", "a = 1 +\n2", "line 2: unexpected end of line"},
    {"bad number", "x = 1.2.3", "line 1: bad number 1.2.3"},
    {"keywords in capitals", "IF x THEN y ENDIF", "", 1},
    {"then on the next line", "if x\nthen y endif", "line 2: expected then"},
    {"then on the next line inside parentheses", "if (x\n) then y endif", "", 1},
    {"missing endif", "if x then y", "line 1: expected endif"},
    {"missing endwhile", "while x do y", "line 1: expected endwhile"},
    {"for without a variable", "for 1 = 1 upto 2 do endfor", "line 1: expected a variable after for"},
    {"for without upto", "for i = 1 to 2 do endfor", "line 1: expected upto or downto"},
    {"foreach without in", "foreach v (1) do endfor", "line 1: expected in"},
    {"func with a trailing comma", "func f(a,) do 1 endfunc", "line 1: expected a parameter name"},
    {"func without a name", "func (a) do 1 endfunc", "line 1: expected a name after func"},
    {"while without do", "while x y endwhile", "line 1: expected do"},
    {"missing endfor", "for i = 1 upto 2 do y", "line 1: expected endfor"},
    {"foreach over no items", "foreach v in () do endfor", "", 1},
    {"foreach list left open", "foreach v in (1, 2 do endfor", "line 1: expected )"},
    {"foreach without do", "foreach v in (1) endfor", "line 1: expected do"},
    {"func of no parameters", "func f() do 1 endfunc", "", 1},
    {"func without do", "func f(a) a endfunc", "line 1: expected do"},
    {"missing endfunc", "func f(a, b) do a", "line 1: expected endfunc"},
    {"var without a name", "var 1", "line 1: expected a name after var"},
    {"member without a name", "x = a.(1)", "line 1: expected a name after ."},
    {"descendant without a name", "x = a..(1)", "line 1: expected a name after .."},
    {"a stray parenthesis on line 3", "\n\n)", "line 3: unexpected \")\""},
    {"an unexpected character", "a = 1 # 2", "line 1: unexpected character '#'"},
    {"an empty argument", "f(1,,2)", "line 1: unexpected \",\""},
    {"exit is a statement word", "exit = 1", "line 1: unexpected \"=\""},
    {"return before a line end has no value", "return\n5", "", 2},
    {"do block", "do a = 1 end", "", 1},
    {"64 levels", "x = " + repeat("-", 61) + "1", "", 1},
    {"65 levels", "x = " + repeat("-", 62) + "1", "the script is nested too deeply"},
    {"1000 operators", "x = 1" + repeat(" + 1", 1000), "", 1},
    {"the 1001st operator", "x = 1" + repeat(" + 1", 1001), "line 1: an expression is too long"},
    {"operators inside call arguments count", "x = f(1" + repeat(" + 1", 1000) + ")",
     "line 1: an expression is too long"},
    {"each statement counts afresh", "x = 1" + repeat(" + 1", 1000) + "\ny = 1" + repeat(" + 1", 1000),
     "", 2},
};

TEST(FormCalcParse, CasesParseOrFailWithTheirMessage) {
  for (const ParseCase& c : kParseCases) {
    SCOPED_TRACE(c.name);
    const auto parsed = parse(c.source);
    if (c.error.empty()) {
      ASSERT_TRUE(parsed.has_value()) << parsed.error();
      EXPECT_EQ(parsed->size(), c.statements);
    } else {
      ASSERT_FALSE(parsed.has_value());
      EXPECT_EQ(parsed.error(), c.error);
    }
  }
}

TEST(FormCalcParse, StringLiteralsAndTheirCap) {
  auto parsed = parse("\"say \"\"hi\"\"\"");
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ((*parsed)[0].expr->text, "say \"hi\"");
  // A text of exactly the cap is a string; one byte more is refused while it is read.
  EXPECT_TRUE(parse("\"" + std::string(kMaxTextBytes, 'a') + "\"").has_value());
  EXPECT_EQ(parse("\"" + std::string(kMaxTextBytes + 1, 'a') + "\"").error(),
            "line 1: a string is too long");
  // The line of an unclosed string is where the source ends.
  EXPECT_EQ(parse("x = \"a\nb").error(), "line 2: unterminated string");
}

TEST(FormCalcParse, NumbersLexAsTheLanguageCutsThem) {
  const auto range = lex("1..5");
  ASSERT_TRUE(range.has_value());
  ASSERT_GE(range->size(), 3u);
  EXPECT_EQ((*range)[0].tok.kind, Tok::Kind::Num);
  EXPECT_EQ((*range)[1].tok.text, "..");
  EXPECT_EQ((*range)[2].tok.num, 5);
  const auto exp = lex("1e");
  ASSERT_TRUE(exp.has_value());
  EXPECT_EQ((*exp)[0].tok.num, 1);
  EXPECT_EQ((*exp)[1].tok.kind, Tok::Kind::Name);
  EXPECT_EQ((*exp)[1].tok.text, "e");
  const auto big = lex("1e999 .5 2E+3");
  ASSERT_TRUE(big.has_value());
  EXPECT_TRUE(std::isinf((*big)[0].tok.num));
  EXPECT_EQ((*big)[1].tok.num, 0.5);
  EXPECT_EQ((*big)[2].tok.num, 2000);
  // Line ends inside brackets are hidden; the last tokens carry the last line.
  const auto lines = lex("(a\nb)\nc");
  ASSERT_TRUE(lines.has_value());
  std::size_t newlines = 0;
  for (const Token& t : *lines) newlines += t.tok.kind == Tok::Kind::Newline;
  EXPECT_EQ(newlines, 2u);
  EXPECT_EQ(lines->back().line, 3u);
  // A Unicode letter starts a name.
  const auto name = lex("Caf\xc3\xa9 = 1");
  ASSERT_TRUE(name.has_value());
  EXPECT_EQ((*name)[0].tok.text, "Caf\xc3\xa9");
}

TEST(FormCalcParse, TheTreeOfIndexesPrefixesAndWords) {
  struct IdxCase {
    std::string source;
    Idx::Kind kind;
    std::int64_t offset;
  };
  const IdxCase cases[] = {{"a[-1]", Idx::Kind::Relative, -1}, {"a[+2]", Idx::Kind::Relative, 2},
                           {"a[-n]", Idx::Kind::At, 0},        {"a[1.5]", Idx::Kind::At, 0},
                           {"a[-1000000]", Idx::Kind::At, 0},  {"a[*]", Idx::Kind::All, 0},
                           {"a[2]", Idx::Kind::At, 0}};
  for (const IdxCase& c : cases) {
    SCOPED_TRACE(c.source);
    const auto parsed = parse(c.source);
    ASSERT_TRUE(parsed.has_value());
    const Expr& e = *(*parsed)[0].expr;
    ASSERT_EQ(e.kind, Expr::Kind::Index);
    EXPECT_EQ(e.idx.kind, c.kind);
    EXPECT_EQ(e.idx.offset, c.offset);
  }
  // "not" directly followed by "!" is one negation; two minus signs are two.
  const auto notnot = parse("not !x");
  ASSERT_TRUE(notnot.has_value());
  EXPECT_EQ((*notnot)[0].expr->kind, Expr::Kind::Not);
  EXPECT_EQ((*notnot)[0].expr->base->kind, Expr::Kind::Name);
  const auto negneg = parse("--3");
  ASSERT_TRUE(negneg.has_value());
  EXPECT_EQ((*negneg)[0].expr->base->kind, Expr::Kind::Neg);
  // Word operators map to their symbols, and chains lean left.
  const auto words = parse("a eq b or c - d - e");
  ASSERT_TRUE(words.has_value());
  const Expr& top = *(*words)[0].expr;
  EXPECT_EQ(top.text, "|");
  EXPECT_EQ(top.base->text, "==");
  EXPECT_EQ(top.right->text, "-");
  EXPECT_EQ(top.right->base->text, "-");
  // In an expression, statement words are ordinary names.
  const auto names = parse("x = then + do");
  ASSERT_TRUE(names.has_value());
  EXPECT_EQ((*names)[0].value->base->text, "then");
}

}  // namespace
