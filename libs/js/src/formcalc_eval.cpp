// The FormCalc evaluator: statements, expressions and operators, each step charged against
// the run's budget, loops against the loop budget, and the nesting counted rather than left
// to the stack.

#include <cmath>
#include <limits>

#include "folium/js/formcalc.hpp"
#include "formcalc_text.hpp"

namespace folium_js::formcalc {

namespace {

using K = FormCalcErrorKind;

// Holds one nesting level of the interpreter for as long as it lives.
class Nest {
 public:
  // At the limit the level is not counted and the destructor leaves depth alone, so a refused
  // entry keeps the count balanced. The creator must test entered() and stop if it is false.
  explicit Nest(Interp& in) : in_(in) {
    if (in_.depth + 1 > in_.max_depth) return;
    ++in_.depth;
    entered_ = true;
  }
  ~Nest() {
    if (entered_) --in_.depth;
  }
  // A copy would lower depth a second time when destroyed.
  Nest(const Nest&) = delete;
  Nest& operator=(const Nest&) = delete;
  bool entered() const { return entered_; }

 private:
  Interp& in_;
  bool entered_ = false;
};

// Unordered stands for NaN and for null against a value. Of the six comparison operators only <>
// holds for it.
enum class Order : std::uint8_t { Less, Equal, Greater, Unordered };

Order compare_nums(double a, double b) {
  // NaN has to be caught first: both tests below are false for it, and it would end up as Equal.
  if (std::isnan(a) || std::isnan(b)) return Order::Unordered;
  if (a < b) return Order::Less;
  if (a > b) return Order::Greater;
  return Order::Equal;
}

// Compares byte by byte, without a locale, so "10" comes before "9".
Order compare_texts(std::string_view a, std::string_view b) {
  const int c = a.compare(b);
  return c < 0 ? Order::Less : c > 0 ? Order::Greater : Order::Equal;
}

// A text that, trimmed, converts in full to a finite number.
std::optional<double> whole_number(std::string_view text) {
  if (!is_numeric_text(text)) return std::nullopt;
  return parse_num(text);
}

}  // namespace

// Starts with one scope for the script's own variables. The host is kept as a plain pointer, so it
// must outlive the interpreter.
Interp::Interp(xfa::XHost& h) : scopes(1), host(&h) {}

// Adds n steps and fails once the total passes kMaxSteps. The sum sticks at the maximum instead of
// wrapping, so a huge charge cannot bring the count back under the limit.
Result<void> Interp::charge(std::uint64_t n) {
  const std::uint64_t old = steps;
  steps = n > std::numeric_limits<std::uint64_t>::max() - steps
              ? std::numeric_limits<std::uint64_t>::max()
              : steps + n;
  if (steps > kMaxSteps) return std::unexpected(FormCalcError::of(K::RanTooLong));
  // The clock is read only when the total crosses a multiple of 256, as from 255 to 256, which
  // keeps small charges cheap. A deadline can therefore be noticed up to 255 steps late.
  if (deadline && (old >> 8) != (steps >> 8) &&
      std::chrono::steady_clock::now() > *deadline)
    return std::unexpected(FormCalcError::of(K::RanTooLong));
  return {};
}

// Prices a value at one step per 256 bytes, so shorter texts are free. A list counts 16 bytes per
// element plus its contents: 1000 numbers make 16,000 bytes, or 62 steps. Nodes count the size of
// their current value, and dead ones nothing.
std::uint64_t Interp::cost(const Val& v) const {
  std::uint64_t bytes = 0;
  auto add = [&](std::uint64_t n) {
    bytes = n > std::numeric_limits<std::uint64_t>::max() - bytes
                ? std::numeric_limits<std::uint64_t>::max()
                : bytes + n;
  };
  // An explicit work list replaces recursion, so deeply nested lists cannot exhaust the stack.
  std::vector<const Val*> work{&v};
  while (!work.empty()) {
    const Val* p = work.back();
    work.pop_back();
    switch (p->kind) {
      case Val::Kind::Str:
        add(p->text.size());
        break;
      case Val::Kind::Node:
        if (xfa::live(host->nodes, p->node)) add(host->nodes[p->node].value.size());
        break;
      case Val::Kind::List:
        add(16 * static_cast<std::uint64_t>(p->list.size()));
        for (const Val& e : p->list) work.push_back(&e);
        break;
      default:
        break;
    }
  }
  return bytes / 256;
}

// Writes to the innermost scope only. Declaring a name again there replaces its value, while the
// same name in an outer scope is hidden, not changed.
void Interp::declare(std::vector<Scope>& scopes_in, const std::string& name, Val v) {
  if (scopes_in.empty()) return;
  scopes_in.back().insert_or_assign(name, std::move(v));
}

// Changes the innermost variable of that name, which may belong to a calling function. False means
// no scope has it, and assign then looks for a node instead.
bool Interp::set_var(std::vector<Scope>& scopes_in, const std::string& name, Val v) {
  for (auto it = scopes_in.rbegin(); it != scopes_in.rend(); ++it) {
    if (auto found = it->find(name); found != it->end()) {
      found->second = std::move(v);
      return true;
    }
  }
  return false;
}

// Returns a copy. An empty optional means the name is not declared, which differs from a variable
// holding null.
std::optional<Val> Interp::lookup(const std::vector<Scope>& scopes_in, const std::string& name) {
  for (auto it = scopes_in.rbegin(); it != scopes_in.rend(); ++it)
    if (auto found = it->find(name); found != it->end()) return found->second;
  return std::nullopt;
}

Result<void> Interp::list_push(std::vector<Val>& list, std::unordered_set<std::size_t>& seen,
                               Val v) {
  // A node already in seen is skipped without error or charge. Other values may repeat.
  if (v.kind == Val::Kind::Node && !seen.insert(v.node).second) return {};
  if (list.size() >= kMaxListLength) return std::unexpected(FormCalcError::of(K::ListTooLong));
  list.push_back(std::move(v));
  return charge(1);
}

// Runs statements in order and yields the value of the last one that had any, or null. Anything
// but normal flow stops the block at once and is passed up with the value so far. No scope is
// opened here, so a variable declared in the block outlives it.
Result<std::pair<Flow, Val>> Interp::block(const std::vector<Stmt>& stmts) {
  Nest nest(*this);
  if (!nest.entered()) return std::unexpected(FormCalcError::of(K::NestedTooDeeply));
  Val last;
  for (const Stmt& s : stmts) {
    if (auto r = charge(1); !r) return std::unexpected(r.error());
    auto done = exec(s);
    if (!done) return std::unexpected(done.error());
    if (done->first.kind != Flow::Kind::Normal) return std::pair{std::move(done->first), std::move(last)};
    if (done->second) last = std::move(*done->second);
    // Catches an exit that happened inside a function called by this statement, where exec itself
    // reports normal flow.
    if (exiting) return std::pair{Flow{Flow::Kind::Exit, {}}, std::move(last)};
  }
  return std::pair{Flow{}, std::move(last)};
}

// Runs one statement and returns its flow and an optional value. An empty optional leaves the
// block's last value as it was, whereas a null value replaces it.
Result<std::pair<Flow, std::optional<Val>>> Interp::exec(const Stmt& s) {
  using R = std::pair<Flow, std::optional<Val>>;
  // An expression's value, charged by its size and made plain.
  auto value_of = [&](const Expr& e) -> Result<Val> {
    auto v = eval(e);
    if (!v) return v;
    if (auto r = charge(cost(*v)); !r) return std::unexpected(r.error());
    return deref(std::move(*v));
  };
  switch (s.kind) {
    case Stmt::Kind::ExprStmt: {
      auto v = value_of(*s.expr);
      if (!v) return std::unexpected(v.error());
      return R{Flow{}, std::move(*v)};
    }
    // Without an initial value the variable is declared as null, even if the same scope already
    // held one of that name.
    case Stmt::Kind::Var: {
      Val v;
      if (s.expr) {
        auto got = value_of(*s.expr);
        if (!got) return std::unexpected(got.error());
        v = std::move(*got);
      }
      declare(scopes, s.name, v);
      return R{Flow{}, std::move(v)};
    }
    case Stmt::Kind::Assign: {
      auto v = value_of(*s.value);
      if (!v) return std::unexpected(v.error());
      // assign consumes the value, so a copy is kept as the statement's own result. The right side
      // is evaluated before the target.
      Val kept = *v;
      if (auto r = assign(*s.expr, std::move(*v)); !r) return std::unexpected(r.error());
      return R{Flow{}, std::move(kept)};
    }
    case Stmt::Kind::If: {
      // Conditions after the first true one are never evaluated. A taken branch with an empty body
      // yields null, while an if where nothing is taken yields no value.
      for (const auto& [cond, body] : s.branches) {
        auto c = eval(cond);
        if (!c) return std::unexpected(c.error());
        if (!truthy(*c)) continue;
        auto r = block(body);
        if (!r) return std::unexpected(r.error());
        return R{std::move(r->first), std::move(r->second)};
      }
      if (s.else_body) {
        auto r = block(*s.else_body);
        if (!r) return std::unexpected(r.error());
        return R{std::move(r->first), std::move(r->second)};
      }
      return R{Flow{}, std::nullopt};
    }
    case Stmt::Kind::While:
    case Stmt::Kind::For:
    case Stmt::Kind::Foreach:
      return exec_loop(s);
    case Stmt::Kind::Func: {
      std::string lower = s.name;
      for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      // Names are stored in lower case because call looks them up that way. The table is shared by
      // the whole run, not tied to a scope, and a later declaration replaces an earlier one.
      funcs.insert_or_assign(std::move(lower), s.func);
      return R{Flow{}, std::nullopt};
    }
    case Stmt::Kind::Return: {
      Flow f{Flow::Kind::Return, {}};
      if (s.expr) {
        auto v = value_of(*s.expr);
        if (!v) return std::unexpected(v.error());
        f.value = std::move(*v);
      }
      return R{std::move(f), std::nullopt};
    }
    case Stmt::Kind::Break:
      // Only the signal is produced here. It passes up through the enclosing blocks and ifs until
      // loop_body consumes it.
      return R{Flow{Flow::Kind::Break, {}}, std::nullopt};
    case Stmt::Kind::Continue:
      return R{Flow{Flow::Kind::Continue, {}}, std::nullopt};
    case Stmt::Kind::Exit:
      return R{Flow{Flow::Kind::Exit, {}}, std::nullopt};
    case Stmt::Kind::Throw: {
      auto v = value_of(*s.expr);
      if (!v) return std::unexpected(v.error());
      // A thrown text travels as an error, so it ends every enclosing block, loop and call on the
      // way out.
      return std::unexpected(FormCalcError::thrown(xfa::clip(to_str(*v))));
    }
  }
  return R{Flow{}, std::nullopt};
}

// Takes one pass from a budget shared by all loops. An outer loop of 10 passes around an inner one
// of 10 uses 110.
Result<void> Interp::take_loop() {
  if (loops_left == 0) return std::unexpected(FormCalcError::of(K::LoopedTooMany));
  --loops_left;
  return {};
}

// Runs one pass and turns its flow into what the loop must do. Break stops the loop but reports
// normal flow, so the statements after the loop still run. Return and exit stop it and are handed
// on. Continue has already ended the block, so the next pass simply follows.
Result<Flow> Interp::loop_body(const std::vector<Stmt>& body, bool& stop) {
  stop = false;
  auto r = block(body);
  if (!r) return std::unexpected(r.error());
  switch (r->first.kind) {
    case Flow::Kind::Break:
      stop = true;
      return Flow{};
    case Flow::Kind::Return:
    case Flow::Kind::Exit:
      stop = true;
      return std::move(r->first);
    default:
      return Flow{};
  }
}

// Runs the three loop forms, each taking from the loop budget before a pass. Loops yield no value
// of their own.
Result<std::pair<Flow, std::optional<Val>>> Interp::exec_loop(const Stmt& s) {
  using R = std::pair<Flow, std::optional<Val>>;
  bool stop = false;
  if (s.kind == Stmt::Kind::While) {
    while (true) {
      auto c = eval(*s.expr);
      if (!c) return std::unexpected(c.error());
      if (!truthy(*c)) break;
      if (auto t = take_loop(); !t) return std::unexpected(t.error());
      auto f = loop_body(s.body, stop);
      if (!f) return std::unexpected(f.error());
      if (stop) return R{std::move(*f), std::nullopt};
    }
    return R{Flow{}, std::nullopt};
  }
  if (s.kind == Stmt::Kind::For) {
    auto start = eval(*s.expr);
    if (!start) return std::unexpected(start.error());
    auto end = eval(*s.value);
    if (!end) return std::unexpected(end.error());
    double step = 1;
    if (s.step) {
      auto st = eval(*s.step);
      if (!st) return std::unexpected(st.error());
      step = to_num(*st);
      // A step of zero would never reach the end. The sign of the step is dropped below, since the
      // direction comes from s.up alone.
      if (step == 0 || std::isnan(step))
        return std::unexpected(FormCalcError::of(K::BadLoopBounds));
      step = std::fabs(step);
    }
    // Start, end and step are evaluated once, before the first pass, so changes made by the body
    // do not move the bounds.
    double current = to_num(*start);
    const double last = to_num(*end);
    if (!std::isfinite(current) || !std::isfinite(last))
      return std::unexpected(FormCalcError::of(K::BadLoopBounds));
    if (!s.up) step = -step;
    declare(scopes, s.name, Val::number(current));
    // Counts on current, not on the script's variable, so assigning to that variable inside the
    // body does not change the number of passes. From 1 up to 5 by 2 the passes see 1, 3 and 5,
    // and the variable then stays at 5. If a step is too small to change a huge number, the loop
    // budget ends the loop.
    while (s.up ? last >= current : current >= last) {
      if (auto t = take_loop(); !t) return std::unexpected(t.error());
      set_var(scopes, s.name, Val::number(current));
      auto f = loop_body(s.body, stop);
      if (!f) return std::unexpected(f.error());
      if (stop) return R{std::move(*f), std::nullopt};
      current += step;
    }
    return R{Flow{}, std::nullopt};
  }
  // The items are all collected before the first pass. Keeping references lets the body change a
  // node through the loop variable, as in setting one of its members.
  auto items = arg_values_keeping(s.items, true);
  if (!items) return std::unexpected(items.error());
  // Declared before the passes, so the variable exists, as null, even when there are no items.
  declare(scopes, s.name, Val::null());
  for (Val& item : *items) {
    if (auto t = take_loop(); !t) return std::unexpected(t.error());
    set_var(scopes, s.name, std::move(item));
    auto f = loop_body(s.body, stop);
    if (!f) return std::unexpected(f.error());
    if (stop) return R{std::move(*f), std::nullopt};
  }
  return R{Flow{}, std::nullopt};
}

// Decides where a value goes: a declared variable comes first, then the node a bare name stands
// for. Bare names, indexes and descents write the node's rawValue, and a member target writes the
// named member of its base. Literals, calls and operators cannot be assigned to.
Result<void> Interp::assign(const Expr& target, Val value) {
  switch (target.kind) {
    case Expr::Kind::Name: {
      // Passes a copy, since the value is still needed below when no variable has this name.
      if (set_var(scopes, target.text, value)) return {};
      auto node = ident(target.text);
      if (!node) return std::unexpected(node.error());
      return assign_to(std::move(*node), "rawValue", std::move(value));
    }
    case Expr::Kind::Member: {
      auto base = eval(*target.base);
      if (!base) return std::unexpected(base.error());
      return assign_to(std::move(*base), target.text, std::move(value));
    }
    case Expr::Kind::Index:
    case Expr::Kind::Descend: {
      auto whole = eval(target);
      if (!whole) return std::unexpected(whole.error());
      return assign_to(std::move(*whole), "rawValue", std::move(value));
    }
    default:
      return std::unexpected(FormCalcError::of(K::CannotAssign));
  }
}

// The entry point for each expression: one step and one nesting level are taken before anything is
// evaluated, so deep nesting ends in an error, not a stack overflow.
Result<Val> Interp::eval(const Expr& e) {
  if (auto r = charge(1); !r) return std::unexpected(r.error());
  Nest nest(*this);
  if (!nest.entered()) return std::unexpected(FormCalcError::of(K::NestedTooDeeply));
  switch (e.kind) {
    case Expr::Kind::Num:
      return Val::number(e.num);
    case Expr::Kind::Null:
      return Val::null();
    case Expr::Kind::Str:
      // Copying a long literal costs by its length, so repeating it in a loop uses up the budget.
      if (auto r = charge(e.text.size() / 256); !r) return std::unexpected(r.error());
      return Val::str(e.text);
    case Expr::Kind::Name: {
      auto v = ident(e.text);
      if (!v) return v;
      if (auto r = charge(cost(*v)); !r) return std::unexpected(r.error());
      return v;
    }
    case Expr::Kind::Member: {
      auto base = eval(*e.base);
      if (!base) return base;
      return member(std::move(*base), e.text);
    }
    case Expr::Kind::Index:
      return index(*e.base, e.idx);
    case Expr::Kind::Descend:
      return eval_descend(e);
    case Expr::Kind::Call:
      return call(*e.base, e.args);
    case Expr::Kind::Neg: {
      auto v = eval(*e.base);
      if (!v) return v;
      // Negating null gives null, not zero.
      if (is_null(*v)) return Val::null();
      return Val::number(-to_num(*v));
    }
    case Expr::Kind::Not: {
      auto v = eval(*e.base);
      if (!v) return v;
      return Val::number(truthy(*v) ? 0 : 1);
    }
    case Expr::Kind::Binary:
      return eval_binary(e);
  }
  return Val::null();
}

// Evaluates a chain of operators in a loop. The left operands nest, so 2 - 3 - 4 is stored as (2 -
// 3) - 4, and recursion would spend a nesting level per operator on a long sum. The walk down the
// left side collects the operators, outermost first, until it meets a first operand that is no
// operator.
Result<Val> Interp::eval_binary(const Expr& e) {
  std::vector<const Expr*> chain;
  const Expr* p = &e;
  while (p->kind == Expr::Kind::Binary) {
    chain.push_back(p);
    p = p->base.get();
  }
  auto acc = eval(*p);
  if (!acc) return acc;
  // Reversed, so the innermost operator runs first: acc goes from 2 to -1 to -5 in the example
  // above.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const Expr& op = **it;
    // The inner operators do not pass through eval, so their step is charged here.
    if (auto r = charge(1); !r) return std::unexpected(r.error());
    if (op.text == "|" || op.text == "&") {
      const bool left = truthy(*acc);
      // When the left side settles the result, the right side is not evaluated and its side
      // effects do not happen. The result is 0 or 1, not the operand.
      if (op.text == "|" ? left : !left) {
        acc = Val::number(left ? 1 : 0);
        continue;
      }
      auto right = eval(*op.right);
      if (!right) return right;
      acc = Val::number(truthy(*right) ? 1 : 0);
      continue;
    }
    auto right = eval(*op.right);
    if (!right) return right;
    // Charged before binary runs, because it may read and compare both texts in full.
    if (auto r = charge(cost(*acc) + cost(*right)); !r) return std::unexpected(r.error());
    acc = binary(op.text, std::move(*acc), std::move(*right));
    if (!acc) return acc;
  }
  return acc;
}

// Applies one arithmetic or comparison operator to plain values. The operator text must not be
// empty, and | and & are handled by eval_binary before this.
Result<Val> Interp::binary(std::string_view op, Val left_in, Val right_in) {
  const Val left = deref(std::move(left_in));
  const Val right = deref(std::move(right_in));
  const char c = op[0];
  if (op.size() == 1 && (c == '+' || c == '-' || c == '*' || c == '/')) {
    // Two nulls give null, even for division. A single null counts as 0, so null + 5 is 5 and 5 /
    // null fails as a division by zero.
    if (is_null(left) && is_null(right)) return Val::null();
    const double a = is_null(left) ? 0 : to_num(left);
    const double b = is_null(right) ? 0 : to_num(right);
    switch (c) {
      case '+':
        return Val::number(a + b);
      case '-':
        return Val::number(a - b);
      case '*':
        return Val::number(a * b);
      default:
        if (b == 0) return std::unexpected(FormCalcError::of(K::DivisionByZero));
        return Val::number(a / b);
    }
  }
  Order order = Order::Unordered;
  const bool ln = left.kind == Val::Kind::Null;
  const bool rn = right.kind == Val::Kind::Null;
  // Null equals null, so <= and >= hold for the pair as well. Null against a value is unordered,
  // so even < and > are false.
  if (ln && rn) {
    order = Order::Equal;
  } else if (ln || rn) {
    order = Order::Unordered;
  } else if ((left.kind == Val::Kind::Str && right.kind == Val::Kind::Num) ||
             (left.kind == Val::Kind::Num && right.kind == Val::Kind::Str)) {
    const bool text_left = left.kind == Val::Kind::Str;
    const Val& text = text_left ? left : right;
    const double number = text_left ? right.num : left.num;
    // A text that is a number is compared as one, so "10" is greater than 9. Otherwise the number
    // is turned into text and the two are compared by bytes. The operands keep their sides in both
    // cases, since swapping them would reverse < and >.
    if (auto n = whole_number(text.text)) {
      order = text_left ? compare_nums(*n, number) : compare_nums(number, *n);
    } else {
      order = text_left ? compare_texts(text.text, num_text(number))
                        : compare_texts(num_text(number), text.text);
    }
  } else if (left.kind == Val::Kind::Str && right.kind == Val::Kind::Str) {
    const auto n = whole_number(left.text);
    // Both texts must be numeric for a numeric comparison: "10" against "9" is greater, but "10a"
    // against "9" is less, because the bytes decide.
    if (n && is_numeric_text(right.text)) {
      order = compare_nums(*n, *parse_num(right.text));
    } else {
      order = compare_texts(left.text, right.text);
    }
  } else {
    // Takes two numbers and the remaining mixes of kinds, through to_num. A NaN on either side
    // leaves the pair unordered.
    order = compare_nums(to_num(left), to_num(right));
  }
  bool yes = false;
  if (op == "==") yes = order == Order::Equal;
  else if (op == "<>") yes = order != Order::Equal;
  else if (op == "<") yes = order == Order::Less;
  else if (op == ">") yes = order == Order::Greater;
  else if (op == "<=") yes = order == Order::Less || order == Order::Equal;
  else if (op == ">=") yes = order == Order::Greater || order == Order::Equal;
  return Val::number(yes ? 1 : 0);
}

// Collects the descendants with the given name below each node of the base. One base node can lie
// inside another and reach the same descendant, so a single seen set is passed to all the gather
// calls.
Result<Val> Interp::eval_descend(const Expr& e) {
  auto base = eval(*e.base);
  if (!base) return base;
  std::vector<std::size_t> found;
  std::unordered_set<std::size_t> seen;
  for (std::size_t n : nodes_list(*base)) {
    if (auto r = gather(found, seen, xfa::descendants_named(host->nodes, n, e.text, 0)); !r)
      return std::unexpected(r.error());
  }
  return set_val(found, false);
}

}  // namespace folium_js::formcalc
