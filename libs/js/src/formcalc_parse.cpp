// The FormCalc parser: recursive descent over the token list. Blocks, expressions and prefix
// operators share one nesting counter held to 64 levels, and one statement's expression to
// 1000 operators, so a hostile source cannot exhaust the stack or make a huge tree.

#include <cmath>
#include <limits>

#include "formcalc_text.hpp"
#include "folium/js/formcalc.hpp"

namespace folium_js::formcalc {

namespace {

// Turns the lexer's tokens into a list of statements, each holding its expressions as trees. parse
// lexes the whole source first, then Parser walks the tokens with one cursor, pos_, and no step
// back. Each rule starts at the current token and leaves the cursor behind what it took; the first
// error passes up through every caller and ends the parse. Expressions go from expr through level,
// unary and primary, with postfix adding members, calls and indexes. Names are not resolved here,
// so an unknown name is no parse error.
bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    char y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

using K = FormCalcErrorKind;

Expr leaf(Expr::Kind k) {
  Expr e;
  e.kind = k;
  return e;
}

// base holds the sole operand, the same field that binary nodes use for their left side.
Expr unary_of(Expr::Kind k, Expr operand) {
  Expr e;
  e.kind = k;
  e.base = std::make_unique<Expr>(std::move(operand));
  return e;
}

// The eat_ methods move on only when they match, the expect_ methods turn a mismatch into an
// error. The tokens are not changed after construction, so references from cur() stay valid while
// pos_ moves.
class Parser {
 public:
  explicit Parser(std::vector<Token> tokens) : tokens_(std::move(tokens)) {}

  Result<std::vector<Stmt>> script() {
    auto stmts = block({});
    if (!stmts) return stmts;
    // With no end words, block can stop without an error at End alone, so this confirms that the
    // whole source was taken.
    if (cur().tok.kind != Tok::Kind::End) return unexpected_here();
    return stmts;
  }

 private:
  // Lowers the counter on every way out, error returns included. It must be declared before the
  // counter is raised, so that a refused level is given back too.
  struct DepthGuard {
    std::size_t& depth;
    ~DepthGuard() {
      if (depth > 0) --depth;
    }
  };

  const Token& cur() const {
    // Reading past the last token gives End again, so rules can look at cur() without a bounds
    // check.
    static const Token kEnd{Tok{Tok::Kind::End, 0, {}}, 0};
    return pos_ < tokens_.size() ? tokens_[pos_] : kEnd;
  }
  bool is_op(std::string_view op) const {
    // The kind is tested as well as the text, so a string that contains a bracket is not taken for
    // one.
    return cur().tok.kind == Tok::Kind::Op && cur().tok.text == op;
  }
  bool is_kw(std::string_view kw) const {
    // Keywords match in any case: EndIf closes a block as well as endif.
    return cur().tok.kind == Tok::Kind::Name && iequals(cur().tok.text, kw);
  }
  bool eat_kw(std::string_view kw) {
    if (!is_kw(kw)) return false;
    ++pos_;
    return true;
  }
  bool eat_op(std::string_view op) {
    if (!is_op(op)) return false;
    ++pos_;
    return true;
  }
  std::unexpected<FormCalcError> fail(K kind, std::string_view value = {}) const {
    return std::unexpected(FormCalcError::at_line(kind, cur().line, std::string(value)));
  }
  // The current token named as `describe` names it, each sort of token its own kind.
  std::unexpected<FormCalcError> unexpected_here() const {
    const Tok& t = cur().tok;
    switch (t.kind) {
      case Tok::Kind::Num:
        return fail(K::UnexpectedNumber, shortest_text(t.num));
      case Tok::Kind::Str:
        return fail(K::UnexpectedString, debug_quoted(t.text));
      case Tok::Kind::Name:
        return fail(K::UnexpectedName, t.text);
      case Tok::Kind::Op:
        return fail(K::UnexpectedOperator, t.text);
      case Tok::Kind::Newline:
        return fail(K::UnexpectedLineEnd);
      case Tok::Kind::End:
        break;
    }
    return fail(K::UnexpectedEnd);
  }
  Result<void> expect_kw(std::string_view kw) {
    if (eat_kw(kw)) return {};
    return fail(K::Expected, kw);
  }
  Result<void> expect_op(std::string_view op) {
    if (eat_op(op)) return {};
    return fail(K::Expected, op);
  }
  void skip_newlines() {
    while (cur().tok.kind == Tok::Kind::Newline) ++pos_;
  }
  // Raises the counter but does not lower it; the caller needs a DepthGuard in place first.
  Result<void> enter() {
    if (++depth_ > kMaxParseDepth) return std::unexpected(FormCalcError::of(K::NestedTooDeeply));
    return {};
  }
  Result<void> count_op(std::uint64_t line) {
    if (++ops_ > kMaxOperators)
      return std::unexpected(FormCalcError::at_line(K::ExpressionTooLong, line));
    return {};
  }
  // A name, or the error `missing` naming the `word` it should have followed.
  Result<std::string> name_after(K missing, std::string_view word = {}) {
    if (cur().tok.kind != Tok::Kind::Name) return fail(missing, word);
    return tokens_[pos_++].tok.text;
  }
  // A statement's expression: the operator count starts again.
  Result<Expr> top_expr() {
    ops_ = 0;
    return expr();
  }

  Result<std::vector<Stmt>> block(std::initializer_list<std::string_view> ends);
  // "do", the statements up to `end`, then `end`.
  Result<std::vector<Stmt>> do_block(std::string_view end) {
    if (auto r = expect_kw("do"); !r) return std::unexpected(r.error());
    // block stops in front of the end word without taking it, so it has to be expected afterwards.
    auto body = block({end});
    if (!body) return std::unexpected(body.error());
    if (auto r = expect_kw(end); !r) return std::unexpected(r.error());
    return body;
  }
  // "(", then `item` for each of a comma-separated list (none when ")" comes first), then ")".
  template <class Item>
  Result<void> parenthesized(Item&& item) {
    if (auto r = expect_op("("); !r) return std::unexpected(r.error());
    if (!is_op(")")) {
      while (true) {
        // A comma must be followed by another item: in (a,) the item rule meets the closing
        // parenthesis and fails.
        if (auto r = item(); !r) return std::unexpected(r.error());
        if (!eat_op(",")) break;
      }
    }
    return expect_op(")");
  }
  Result<Stmt> statement();
  Result<Stmt> if_stmt();
  Result<Stmt> for_stmt();
  Result<Stmt> foreach_stmt();
  Result<Stmt> func_stmt();
  Result<Expr> expr();
  Result<Expr> level(int n);
  Result<Expr> unary();
  Result<Expr> postfix(Expr base);
  Result<Expr> primary();
  Result<void> call_args(std::vector<Expr>& args);
  Result<Idx> index();

  std::vector<Token> tokens_;
  std::size_t pos_ = 0;
  std::size_t depth_ = 0;
  std::uint64_t ops_ = 0;
};

// Reads statements until one of the words in ends stands where a statement would begin, or until
// End. The word is left for the caller, which can tell from it what comes next. Running into End
// is no error here; the caller's expect_kw reports the missing word.
Result<std::vector<Stmt>> Parser::block(std::initializer_list<std::string_view> ends) {
  DepthGuard guard{depth_};
  if (++depth_ > kMaxParseDepth) return std::unexpected(FormCalcError::of(K::NestedTooDeeply));
  std::vector<Stmt> out;
  while (true) {
    // Line ends are skipped, not required, so two statements may share a line. They still matter
    // inside an expression: x followed by -1 on the next line is two statements, on the same line
    // it is a subtraction.
    skip_newlines();
    if (cur().tok.kind == Tok::Kind::End) break;
    bool at_end = false;
    for (std::string_view e : ends) at_end = at_end || is_kw(e);
    if (at_end) break;
    auto s = statement();
    if (!s) return std::unexpected(s.error());
    out.push_back(std::move(*s));
  }
  return out;
}

// Picks the rule by the first token; whatever is not a keyword here is an expression, or an
// assignment if = comes after it.
Result<Stmt> Parser::statement() {
  Stmt s;
  if (is_kw("if")) return if_stmt();
  if (is_kw("for")) return for_stmt();
  if (is_kw("foreach")) return foreach_stmt();
  if (is_kw("func")) return func_stmt();
  if (eat_kw("do")) {
    auto body = block({"end"});
    if (!body) return std::unexpected(body.error());
    if (auto r = expect_kw("end"); !r) return std::unexpected(r.error());
    s.kind = Stmt::Kind::If;
    // A plain do block becomes an if with the constant condition 1, so it needs no statement kind
    // of its own.
    Expr one = leaf(Expr::Kind::Num);
    one.num = 1;
    s.branches.emplace_back(std::move(one), std::move(*body));
    return s;
  }
  if (eat_kw("while")) {
    s.kind = Stmt::Kind::While;
    auto cond = top_expr();
    if (!cond) return std::unexpected(cond.error());
    s.expr = std::move(*cond);
    auto body = do_block("endwhile");
    if (!body) return std::unexpected(body.error());
    s.body = std::move(*body);
    return s;
  }
  if (eat_kw("var")) {
    s.kind = Stmt::Kind::Var;
    auto name = name_after(K::NameExpected, "var");
    if (!name) return std::unexpected(name.error());
    s.name = std::move(*name);
    // Without = the statement carries no initial expression.
    if (eat_op("=")) {
      auto init = top_expr();
      if (!init) return std::unexpected(init.error());
      s.expr = std::move(*init);
    }
    return s;
  }
  if (eat_kw("return")) {
    s.kind = Stmt::Kind::Return;
    // A value is read unless the line or the script ends right after the word.
    if (cur().tok.kind != Tok::Kind::Newline && cur().tok.kind != Tok::Kind::End) {
      auto v = top_expr();
      if (!v) return std::unexpected(v.error());
      s.expr = std::move(*v);
    }
    return s;
  }
  if (eat_kw("break")) return Stmt{.kind = Stmt::Kind::Break};
  if (eat_kw("continue")) return Stmt{.kind = Stmt::Kind::Continue};
  if (eat_kw("exit")) return Stmt{.kind = Stmt::Kind::Exit};
  if (eat_kw("throw")) {
    s.kind = Stmt::Kind::Throw;
    auto v = top_expr();
    if (!v) return std::unexpected(v.error());
    s.expr = std::move(*v);
    return s;
  }
  auto e = top_expr();
  if (!e) return std::unexpected(e.error());
  // = is not in the operator table, so the left side stops in front of it. The left side may be
  // any expression; whether it can be assigned is not decided here. Assignments do not chain: in a
  // = b = c the second = begins a new statement and is an unexpected operator.
  if (eat_op("=")) {
    auto v = top_expr();
    if (!v) return std::unexpected(v.error());
    s.kind = Stmt::Kind::Assign;
    s.expr = std::move(*e);
    s.value = std::move(*v);
    return s;
  }
  s.kind = Stmt::Kind::ExprStmt;
  s.expr = std::move(*e);
  return s;
}

// The caller has seen the keyword but not taken it, so the first step moves past it; the for,
// foreach and func rules begin the same way.
Result<Stmt> Parser::if_stmt() {
  ++pos_;
  Stmt s;
  s.kind = Stmt::Kind::If;
  while (true) {
    auto cond = top_expr();
    if (!cond) return std::unexpected(cond.error());
    if (auto r = expect_kw("then"); !r) return std::unexpected(r.error());
    // Any of three words may end this block. elseif goes round again with a new condition, else
    // adds the last body, and endif is required in each case.
    auto body = block({"elseif", "else", "endif"});
    if (!body) return std::unexpected(body.error());
    s.branches.emplace_back(std::move(*cond), std::move(*body));
    if (!eat_kw("elseif")) break;
  }
  if (eat_kw("else")) {
    auto body = block({"endif"});
    if (!body) return std::unexpected(body.error());
    s.else_body = std::move(*body);
  }
  if (auto r = expect_kw("endif"); !r) return std::unexpected(r.error());
  return s;
}

// Start goes into expr, end into value and the optional step into step. The start expression stops
// at upto or downto by itself, as neither word is an operator.
Result<Stmt> Parser::for_stmt() {
  ++pos_;
  Stmt s;
  s.kind = Stmt::Kind::For;
  auto var = name_after(K::VariableExpected, "for");
  if (!var) return std::unexpected(var.error());
  s.name = std::move(*var);
  if (auto r = expect_op("="); !r) return std::unexpected(r.error());
  auto start = top_expr();
  if (!start) return std::unexpected(start.error());
  s.expr = std::move(*start);
  if (eat_kw("upto")) {
    s.up = true;
  } else if (eat_kw("downto")) {
    s.up = false;
  } else {
    return fail(K::ExpectedUptoOrDownto);
  }
  auto end = top_expr();
  if (!end) return std::unexpected(end.error());
  s.value = std::move(*end);
  if (eat_kw("step")) {
    auto step = top_expr();
    if (!step) return std::unexpected(step.error());
    s.step = std::move(*step);
  }
  auto body = do_block("endfor");
  if (!body) return std::unexpected(body.error());
  s.body = std::move(*body);
  return s;
}

Result<Stmt> Parser::foreach_stmt() {
  ++pos_;
  Stmt s;
  s.kind = Stmt::Kind::Foreach;
  auto var = name_after(K::VariableExpected, "foreach");
  if (!var) return std::unexpected(var.error());
  s.name = std::move(*var);
  if (auto r = expect_kw("in"); !r) return std::unexpected(r.error());
  // Uses top_expr, so each item of the list has an operator count of its own.
  const auto item = [&]() -> Result<void> {
    auto e = top_expr();
    if (!e) return std::unexpected(e.error());
    s.items.push_back(std::move(*e));
    return {};
  };
  if (auto r = parenthesized(item); !r) return std::unexpected(r.error());
  // foreach closes with endfor, the same word as for.
  auto body = do_block("endfor");
  if (!body) return std::unexpected(body.error());
  s.body = std::move(*body);
  return s;
}

Result<Stmt> Parser::func_stmt() {
  ++pos_;
  Stmt s;
  s.kind = Stmt::Kind::Func;
  auto name = name_after(K::NameExpected, "func");
  if (!name) return std::unexpected(name.error());
  s.name = std::move(*name);
  // Filled while parsing and handed to the statement only when the body is complete; after an
  // error it is simply dropped.
  auto f = std::make_shared<Func>();
  const auto param = [&]() -> Result<void> {
    auto p = name_after(K::ParameterExpected);
    if (!p) return std::unexpected(p.error());
    f->params.push_back(std::move(*p));
    return {};
  };
  if (auto r = parenthesized(param); !r) return std::unexpected(r.error());
  auto body = do_block("endfunc");
  if (!body) return std::unexpected(body.error());
  f->body = std::move(*body);
  s.func = std::move(f);
  return s;
}

// Takes one nesting level and unary takes another, so each pair of parentheses uses two.
Result<Expr> Parser::expr() {
  DepthGuard guard{depth_};
  if (auto r = enter(); !r) return std::unexpected(r.error());
  return level(0);
}

// The binary levels, loosest first: or, and, comparison, additive, multiplicative. Each
// level is a loop, so a long chain costs one nesting level.
Result<Expr> Parser::level(int n) {
  struct Op {
    std::string_view text;
    std::string_view word;
  };
  // text is the form stored in the tree, so or and | give the same node, and later stages need to
  // know one spelling. The order of the rows sets the binding strength, and n is the row.
  static const std::vector<Op> kLevels[] = {
      {{"|", "or"}},
      {{"&", "and"}},
      {{"==", "eq"}, {"<>", "ne"}, {"<", "lt"}, {">", "gt"}, {"<=", "le"}, {">=", "ge"}},
      {{"+", ""}, {"-", ""}},
      {{"*", ""}, {"/", ""}},
  };
  // Each operand is read at the next tighter row, and below the last row by unary. In 1 + 2 * 3
  // the right operand of + takes in 2 * 3 before returning.
  auto operand = [&]() { return n + 1 < 5 ? level(n + 1) : unary(); };
  auto left = operand();
  if (!left) return left;
  while (true) {
    std::string_view found;
    for (const Op& op : kLevels[n]) {
      if (is_op(op.text) || (!op.word.empty() && is_kw(op.word))) {
        found = op.text;
        break;
      }
    }
    if (found.empty()) return left;
    ++pos_;
    if (auto r = count_op(cur().line); !r) return std::unexpected(r.error());
    // Line ends are not skipped after an operator, so outside brackets an expression cannot go on
    // to the next line.
    auto right = operand();
    if (!right) return right;
    Expr e;
    e.kind = Expr::Kind::Binary;
    e.text = std::string(found);
    // What was read so far becomes the left child, which makes chains group from the left: 8 - 3 -
    // 2 is (8 - 3) - 2.
    e.base = std::make_unique<Expr>(std::move(*left));
    e.right = std::make_unique<Expr>(std::move(*right));
    left = std::move(e);
  }
}

// Prefix operators bind tighter than the binary ones and looser than postfix: -a.b * c is (-(a.b))
// * c. Each prefix recurses, so a row of them is held by the nesting limit.
Result<Expr> Parser::unary() {
  DepthGuard guard{depth_};
  if (auto r = enter(); !r) return std::unexpected(r.error());
  if (eat_op("-")) {
    auto operand = unary();
    if (!operand) return operand;
    return unary_of(Expr::Kind::Neg, std::move(*operand));
  }
  // A plus sign leaves no node in the tree.
  if (eat_op("+")) return unary();
  if (eat_kw("not")) {
    eat_kw("!");
    auto operand = unary();
    if (!operand) return operand;
    return unary_of(Expr::Kind::Not, std::move(*operand));
  }
  if (eat_kw("!")) {
    auto operand = unary();
    if (!operand) return operand;
    return unary_of(Expr::Kind::Not, std::move(*operand));
  }
  auto p = primary();
  if (!p) return p;
  return postfix(std::move(*p));
}

// Wraps base once for each suffix, innermost first: a.b[0](x) is a call of an index of a member of
// a. As a loop it uses no nesting levels, so count_op is what limits long chains.
Result<Expr> Parser::postfix(Expr base) {
  while (true) {
    // Kept before the cursor moves, so a limit error names the line of the suffix itself.
    const std::uint64_t line = cur().line;
    Expr e;
    if (is_op(".") || is_op("..")) {
      const bool descend = is_op("..");
      ++pos_;
      if (auto r = count_op(line); !r) return std::unexpected(r.error());
      auto name = name_after(K::NameExpected, descend ? ".." : ".");
      if (!name) return std::unexpected(name.error());
      e.kind = descend ? Expr::Kind::Descend : Expr::Kind::Member;
      e.text = std::move(*name);
    } else if (is_op("(")) {
      ++pos_;
      if (auto r = count_op(line); !r) return std::unexpected(r.error());
      e.kind = Expr::Kind::Call;
      if (auto r = call_args(e.args); !r) return std::unexpected(r.error());
    } else if (is_op("[")) {
      ++pos_;
      if (auto r = count_op(line); !r) return std::unexpected(r.error());
      e.kind = Expr::Kind::Index;
      auto idx = index();
      if (!idx) return std::unexpected(idx.error());
      e.idx = std::move(*idx);
    } else {
      return base;
    }
    e.base = std::make_unique<Expr>(std::move(base));
    base = std::move(e);
  }
}

Result<void> Parser::call_args(std::vector<Expr>& args) {
  // The lexer drops line ends inside parentheses, but it adds one at the end of the source.
  // Skipping that one makes an unclosed f( report the end of the script and not the end of a line.
  skip_newlines();
  if (eat_op(")")) return {};
  while (true) {
    skip_newlines();
    auto a = expr();
    if (!a) return std::unexpected(a.error());
    args.push_back(std::move(*a));
    skip_newlines();
    if (!eat_op(",")) break;
  }
  return expect_op(")");
}

// Starts behind the opening bracket and takes the closing one.
Result<Idx> Parser::index() {
  Idx idx;
  if (eat_op("*")) {
    idx.kind = Idx::Kind::All;
    if (auto r = expect_op("]"); !r) return std::unexpected(r.error());
    return idx;
  }
  const Token& next = pos_ + 1 < tokens_.size() ? tokens_[pos_ + 1] : cur();
  const Token& after = pos_ + 2 < tokens_.size() ? tokens_[pos_ + 2] : cur();
  // A sign makes the index relative only when a single number and the closing bracket follow: [-1]
  // is one back, while [-1 + 2] is an ordinary expression giving position 1. A number of 1,000,000
  // or more also goes the ordinary way. The bound keeps the cast and the later negation in range.
  if ((is_op("+") || is_op("-")) && next.tok.kind == Tok::Kind::Num &&
      after.tok.kind == Tok::Kind::Op && after.tok.text == "]" && std::isfinite(next.tok.num) &&
      next.tok.num >= 0 && next.tok.num < 1'000'000) {
    const auto n = static_cast<std::int64_t>(next.tok.num);
    idx.kind = Idx::Kind::Relative;
    // The sign is read from the current token, so this must come before the cursor moves.
    idx.offset = is_op("-") ? -n : n;
    pos_ += 3;
    return idx;
  }
  auto at = expr();
  if (!at) return std::unexpected(at.error());
  idx.kind = Idx::Kind::At;
  idx.at = std::make_unique<Expr>(std::move(*at));
  if (auto r = expect_op("]"); !r) return std::unexpected(r.error());
  return idx;
}

Result<Expr> Parser::primary() {
  const Token& t = cur();
  if (t.tok.kind == Tok::Kind::Num) {
    Expr e = leaf(Expr::Kind::Num);
    e.num = t.tok.num;
    ++pos_;
    return e;
  }
  if (t.tok.kind == Tok::Kind::Str) {
    Expr e = leaf(Expr::Kind::Str);
    e.text = t.tok.text;
    ++pos_;
    return e;
  }
  // The ! mark arrives as a name token but is a prefix operator, so it is refused as an operand.
  if (t.tok.kind == Tok::Kind::Name && t.tok.text != "!") {
    struct Word {
      std::string_view word;
      Expr::Kind kind;
      double value;
    };
    static constexpr Word kWords[] = {
        {"true", Expr::Kind::Num, 1},
        {"false", Expr::Kind::Num, 0},
        {"nan", Expr::Kind::Num, std::numeric_limits<double>::quiet_NaN()},
        {"infinity", Expr::Kind::Num, std::numeric_limits<double>::infinity()},
        {"null", Expr::Kind::Null, 0},
    };
    // These words are matched in any case before plain names, so a variable called null or true
    // could not be read in an expression.
    for (const Word& w : kWords) {
      if (iequals(t.tok.text, w.word)) {
        Expr e = leaf(w.kind);
        e.num = w.value;
        ++pos_;
        return e;
      }
    }
    Expr e = leaf(Expr::Kind::Name);
    e.text = t.tok.text;
    ++pos_;
    return e;
  }
  if (is_op("(")) {
    ++pos_;
    skip_newlines();
    auto inner = expr();
    // The inner tree is returned as it is; grouping shows only in its shape, so (a) and a are the
    // same to later stages.
    if (!inner) return inner;
    skip_newlines();
    if (auto r = expect_op(")"); !r) return std::unexpected(r.error());
    return inner;
  }
  return unexpected_here();
}

}  // namespace

// The whole source is lexed before parsing starts, so a lexer error near the end is reported ahead
// of a syntax error on the first line.
Result<std::vector<Stmt>> parse(std::string_view source) {
  auto tokens = lex(source);
  if (!tokens) return std::unexpected(tokens.error());
  return Parser(std::move(*tokens)).script();
}

}  // namespace folium_js::formcalc
