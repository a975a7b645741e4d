#pragma once
// FormCalc, the XFA forms' own script language: a lexer and recursive-descent parser into a
// syntax tree, and a tree-walking interpreter bounded by a step budget, a loop budget, a
// deadline and a nesting limit, so that a runaway script ends as an ordinary error. Names
// reach the form through the XFA script host (folium/js/xfa_host.hpp); nothing here loads
// the JavaScript engine. Every failure is a FormCalcError (folium/js/formcalc_error.hpp), a
// kind and its values: parse failures carry their line, run-time failures none.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "folium/js/formcalc_error.hpp"
#include "folium/js/xfa_host.hpp"

namespace folium_js::formcalc {

template <class T>
using Result = std::expected<T, FormCalcError>;

inline constexpr std::size_t kMaxTextBytes = 1'048'576;
inline constexpr std::size_t kMaxListLength = 100'000;
inline constexpr std::uint64_t kMaxSteps = 5'000'000;
inline constexpr std::size_t kMaxParseDepth = 64;
inline constexpr std::size_t kMaxOperators = 1000;

// ---- tokens and syntax tree ----

struct Tok {
  enum class Kind : std::uint8_t { Num, Str, Name, Op, Newline, End };
  Kind kind = Kind::End;
  double num = 0;
  std::string text;  // a string's text, a name, or an operator
};

struct Token {
  Tok tok;
  std::uint64_t line = 0;
};

// The lexer alone: the whole source as tokens, ending in a line end and the end.
Result<std::vector<Token>> lex(std::string_view source);
// How a token is named inside messages ("number 1", "end of line", ...).
std::string describe(const Token& t);

struct Expr;
using ExprPtr = std::unique_ptr<Expr>;

struct Idx {
  enum class Kind : std::uint8_t { All, At, Relative };
  Kind kind = Kind::All;
  ExprPtr at;
  std::int64_t offset = 0;
};

struct Expr {
  enum class Kind : std::uint8_t {
    Num, Str, Null, Name, Member, Index, Descend, Call, Neg, Not, Binary
  };
  Kind kind = Kind::Null;
  double num = 0;
  std::string text;  // Str's text, Name's and Member's and Descend's name, Binary's operator
  ExprPtr base;      // Member/Index/Descend base, Call callee, Neg/Not operand, Binary left
  ExprPtr right;     // Binary right
  Idx idx;
  std::vector<Expr> args;
};

struct Stmt;

// A declared function, shared between its statement and the run's function table.
struct Func {
  std::vector<std::string> params;
  std::vector<Stmt> body;
};

struct Stmt {
  enum class Kind : std::uint8_t {
    Var, Assign, ExprStmt, If, While, For, Foreach, Func, Return, Break, Continue, Exit, Throw
  };
  Kind kind = Kind::ExprStmt;
  std::string name;                 // Var name, For/Foreach variable, Func name
  std::optional<Expr> expr;         // Var init, Assign target, ExprStmt, While cond, For start,
                                    // Return/Throw value
  std::optional<Expr> value;        // Assign value, For end
  std::optional<Expr> step;         // For step
  bool up = true;                   // For: upto
  std::vector<std::pair<Expr, std::vector<Stmt>>> branches;  // If
  std::optional<std::vector<Stmt>> else_body;                // If
  std::vector<Stmt> body;           // While, For, Foreach
  std::vector<Expr> items;          // Foreach
  std::shared_ptr<Func> func;       // Func
};

// The statements of a whole script, or the first failure.
Result<std::vector<Stmt>> parse(std::string_view source);

// ---- values ----

struct Val {
  enum class Kind : std::uint8_t {
    Null, Num, Str, Node, List, Host, Layout, Event, Xfa, InstanceManager, Opaque
  };
  Kind kind = Kind::Null;
  double num = 0;
  std::string text;      // Str's text, InstanceManager's name
  std::size_t node = 0;  // Node's index, InstanceManager's parent node
  std::vector<Val> list;

  static Val null() { return {}; }
  static Val number(double n) {
    Val v;
    v.kind = Kind::Num;
    v.num = n;
    return v;
  }
  static Val str(std::string s) {
    Val v;
    v.kind = Kind::Str;
    v.text = std::move(s);
    return v;
  }
  static Val node_ref(std::size_t i) {
    Val v;
    v.kind = Kind::Node;
    v.node = i;
    return v;
  }
  static Val of(Kind k) {
    Val v;
    v.kind = k;
    return v;
  }
  static Val manager(std::string name, std::size_t parent) {
    Val v;
    v.kind = Kind::InstanceManager;
    v.text = std::move(name);
    v.node = parent;
    return v;
  }
  static Val list_of(std::vector<Val> items) {
    Val v;
    v.kind = Kind::List;
    v.list = std::move(items);
    return v;
  }
};

// A number as FormCalc writes it: integers below 1e15 plainly, others with at most twelve
// decimals, never with an exponent.
std::string num_text(double x);
// The longest numeric prefix of a trimmed text ("12abc" is 12), when it is a finite number.
std::optional<double> parse_num(std::string_view text);
// Whether the whole trimmed text is a finite number.
bool is_numeric_text(std::string_view text);

// ---- the interpreter ----

struct Flow {
  enum class Kind : std::uint8_t { Normal, Break, Continue, Return, Exit };
  Kind kind = Kind::Normal;
  Val value;  // what a Return carries
};

using Scope = std::unordered_map<std::string, Val>;

class Interp {
 public:
  explicit Interp(xfa::XHost& host);

  std::vector<Scope> scopes;
  std::string event_name;
  std::string event_target;
  std::string event_new_text;
  std::string event_prev_text;
  std::optional<std::chrono::steady_clock::time_point> deadline;
  xfa::XHost* host;
  std::unordered_map<std::string, std::shared_ptr<Func>> funcs;
  std::uint64_t steps = 0;
  std::uint64_t loops_left = 0;
  std::uint64_t depth = 0;
  std::uint64_t max_depth = 64;
  bool exiting = false;

  // Runs statements; the flow they ended with and the last value.
  Result<std::pair<Flow, Val>> block(const std::vector<Stmt>& stmts);
  Result<Val> eval(const Expr& e);
  Result<Val> binary(std::string_view op, Val left, Val right);
  Result<void> charge(std::uint64_t n);
  std::uint64_t cost(const Val& v) const;

  // Conversions (never fail, never charge).
  double to_num(const Val& v) const;
  std::string to_str(const Val& v) const;
  bool truthy(const Val& v) const;
  bool is_null(const Val& v) const;

  // Names and nodes.
  static void declare(std::vector<Scope>& scopes, const std::string& name, Val v);
  static bool set_var(std::vector<Scope>& scopes, const std::string& name, Val v);
  static std::optional<Val> lookup(const std::vector<Scope>& scopes, const std::string& name);
  Result<Val> ident(const std::string& name);
  Result<Val> member(Val base, const std::string& name);
  Val deref(Val v) const;
  Result<Val> index(const Expr& base, const Idx& idx);
  Result<std::vector<std::size_t>> all_of(const Expr& base);
  std::vector<std::size_t> nodes_of(const Val& v) const;
  std::vector<std::size_t> nodes_list(const Val& v) const;
  Val set_val(const std::vector<std::size_t>& nodes, bool plural) const;
  Result<void> gather(std::vector<std::size_t>& out, std::unordered_set<std::size_t>& seen,
                      const std::vector<std::size_t>& add);
  Result<void> assign_to(Val target, const std::string& name, Val value);
  Result<void> list_push(std::vector<Val>& list, std::unordered_set<std::size_t>& seen, Val v);

  // Calls and their arguments.
  Result<Val> call(const Expr& callee, const std::vector<Expr>& args);
  Result<Val> arg(const std::vector<Expr>& args, std::size_t i);
  Result<double> arg_num(const std::vector<Expr>& args, std::size_t i);
  Result<std::string> arg_str(const std::vector<Expr>& args, std::size_t i);
  Result<std::vector<Val>> arg_values_keeping(std::span<const Expr> args, bool keep);
  Result<Val> take(Val v);
  // A built-in function by its name in any ASCII case; `UnknownFunction` otherwise.
  Result<Val> builtin_inner(const std::string& name, const std::vector<Expr>& args);

 private:
  Result<std::pair<Flow, std::optional<Val>>> exec(const Stmt& s);
  Result<std::pair<Flow, std::optional<Val>>> exec_loop(const Stmt& s);
  Result<void> take_loop();
  Result<Flow> loop_body(const std::vector<Stmt>& body, bool& stop);
  Result<void> assign(const Expr& target, Val value);
  Result<Val> eval_binary(const Expr& e);
  Result<Val> eval_descend(const Expr& e);
  Result<Val> node_member(std::size_t node, const std::string& name);
  Result<Val> object_member(const Val& base, const std::string& name) const;
  Result<void> assign_node(std::size_t node, const std::string& name, Val value);
  Result<Val> call_user(const Func& f, const std::vector<Expr>& args);
  Result<Val> method(const Expr& base, const std::string& name, const std::vector<Expr>& args);
};

// ---- shared by the built-ins ----

struct Civil {
  std::int64_t year = 0;
  std::uint32_t month = 1;
  std::uint32_t day = 1;
  friend bool operator==(const Civil&, const Civil&) = default;
};
// Day numbers count from 1900-01-01 as day 1, in the proleptic Gregorian calendar.
Civil civil_from_days(std::int64_t n);
std::int64_t days_from_civil(const Civil& c);
// A date read from `text` by a picture of D, M and Y runs (other characters literal).
std::optional<Civil> parse_date(std::string_view text, std::string_view picture);
// A date written by such a picture.
std::string format_date(const Civil& c, std::string_view picture);
// A number in words ("One Hundred Twenty-Three"), or with dollars and cents.
std::string word_num(double x, bool dollars);
std::string words_below_1000(std::uint32_t n);

// ---- one run ----

struct Limits {
  std::chrono::nanoseconds time_limit{std::chrono::seconds(1)};
  std::uint64_t loop_limit = 100'000;
  std::uint64_t recursion_limit = 64;
};

// The limits the XFA runner gives a script of `activity`: 3 s, 1,000,000 loop iterations and
// 256 levels for click, change, exit and enter; 1 s, 100,000 and 64 for every other event.
Limits limits_for(std::string_view activity);

// Runs one FormCalc script over `form` on the calling thread, as the XFA script session does:
// sources over 262,144 bytes are refused before parsing, the nesting limit is the recursion
// limit held to 8..128, and the last value is the result. Never fails: a failure is the
// outcome's error.
xfa::XfaOutcome run(std::string_view source, xfa::XfaNode form, const xfa::XfaEvent& event,
                    const Limits& limits, std::string title = {}, std::uint64_t page = 0,
                    std::uint64_t page_count = 1);

}  // namespace folium_js::formcalc
