// The dispatch of FormCalc's built-in functions, and the arithmetic, aggregate, financial,
// logical and evaluation built-ins. Every built-in reads only the arguments it uses, in
// order, and each iteration of the ones that loop is paid for in steps.

#include "formcalc_builtins.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>

#include "formcalc_text.hpp"

namespace folium_js::formcalc {

namespace builtins {

// Brings a script's number into a whole count between `low` and `high`. NaN has to be caught
// first, because `std::clamp` would hand it back unchanged. Clamping before truncating lets an
// infinity end at a bound. With bounds 0 and 12, 2.7 gives 2, -5 gives 0 and 40 gives 12.
double clamp_count(double n, double low, double high) {
  if (std::isnan(n)) return low;
  return std::trunc(std::clamp(n, low, high));
}

namespace {

using Args = std::vector<Expr>;

// A function of one number: its argument read as a number, and `f` of that.
template <auto f>
Result<Val> of_number(Interp& in, const std::string&, const Args& a) {
  auto x = in.arg_num(a, 0);
  if (!x) return std::unexpected(x.error());
  return Val::number(f(*x));
}

// Each of these three is a plain function pointer made from the template, so it fits the table
// below like the hand-written built-ins. Arguments after the first are never evaluated.
constexpr Builtin abs_ = of_number<[](double x) { return std::fabs(x); }>;
constexpr Builtin ceil_ = of_number<[](double x) { return std::ceil(x); }>;
constexpr Builtin floor_ = of_number<[](double x) { return std::floor(x); }>;

// Halves round away from zero, so -2.5 gives -3. The optional second argument is the number of
// decimal places, held to 0 to 12: a negative one rounds to a whole number. For 3.14159 and 2
// places, f is 100, 314.159 rounds to 314, and the result is 3.14.
Result<Val> round_(Interp& in, const std::string&, const Args& a) {
  auto x = in.arg_num(a, 0);
  if (!x) return std::unexpected(x.error());
  if (a.size() < 2) return Val::number(std::round(*x));
  auto d = in.arg_num(a, 1);
  if (!d) return std::unexpected(d.error());
  const double f = std::pow(10.0, clamp_count(*d, 0, 12));
  return Val::number(std::round(*x * f) / f);
}

// The quotient is truncated toward zero, so the remainder takes the sign of the first argument:
// for -7 and 3 the quotient is -2 and the result -7 + 6 = -1. Both arguments are read before the
// zero test, so an error in reading either one is reported ahead of the division by zero.
Result<Val> mod_(Interp& in, const std::string&, const Args& a) {
  auto x = in.arg_num(a, 0);
  if (!x) return std::unexpected(x.error());
  auto y = in.arg_num(a, 1);
  if (!y) return std::unexpected(y.error());
  if (*y == 0) return std::unexpected(FormCalcError::of(FormCalcErrorKind::DivisionByZero));
  return Val::number(*x - std::trunc(*x / *y) * *y);
}

// Shared reader of the aggregates and of `npv_`: the arguments are expanded into values first,
// then each is converted, so one argument may yield several numbers or none. Callers must
// therefore test the result for emptiness, not the argument list.
Result<std::vector<double>> numbers(Interp& in, std::span<const Expr> a) {
  auto values = in.arg_values_keeping(a, false);
  if (!values) return std::unexpected(values.error());
  std::vector<double> out;
  out.reserve(values->size());
  for (const Val& v : *values) out.push_back(in.to_num(v));
  return out;
}

Result<Val> sum_(Interp& in, const std::string&, const Args& a) {
  auto ns = numbers(in, a);
  if (!ns) return std::unexpected(ns.error());
  // Negative zero is the exact identity of floating-point addition: starting from +0.0 would turn
  // a sum of only -0.0 into +0.0.
  double s = -0.0;
  for (double n : *ns) s += n;
  return Val::number(s);
}

Result<Val> avg_(Interp& in, const std::string&, const Args& a) {
  auto ns = numbers(in, a);
  if (!ns) return std::unexpected(ns.error());
  // With no values there is no mean; null is returned instead of dividing zero by zero.
  if (ns->empty()) return Val::null();
  double s = -0.0;
  for (double n : *ns) s += n;
  return Val::number(s / static_cast<double>(ns->size()));
}

// Common body of `max_` and `min_`. No values at all give null, while values that are all NaN give
// NaN.
Result<Val> extreme(Interp& in, const Args& a, bool largest) {
  auto ns = numbers(in, a);
  if (!ns) return std::unexpected(ns.error());
  if (ns->empty()) return Val::null();
  std::optional<double> best;
  for (double n : *ns) {
    // A NaN taken as the first `best` would stay there, since every comparison with it is false.
    // Skipping it makes the largest of NaN, 3 and 5 come out as 5.
    if (std::isnan(n)) continue;
    if (!best || (largest ? n > *best : n < *best)) best = n;
  }
  return Val::number(best.value_or(std::nan("")));
}

Result<Val> max_(Interp& in, const std::string&, const Args& a) { return extreme(in, a, true); }
Result<Val> min_(Interp& in, const std::string&, const Args& a) { return extreme(in, a, false); }

// Counts values, not arguments. A removed node, a field or exclusion group with empty text and an
// empty list are passed over; a node of another kind counts even when its value is empty, and a
// list with entries counts once.
Result<Val> count_(Interp& in, const std::string&, const Args& a) {
  auto values = in.arg_values_keeping(a, true);
  if (!values) return std::unexpected(values.error());
  double n = 0;
  const auto& nodes = in.host->nodes;
  for (const Val& v : *values) {
    if (v.kind == Val::Kind::Node) {
      // This must come before the table is indexed, as it also rejects a position outside the
      // table.
      if (!xfa::live(nodes, v.node)) continue;
      const auto kind = nodes[v.node].kind;
      if ((kind == xfa::NodeKind::Field || kind == xfa::NodeKind::ExclGroup) &&
          nodes[v.node].value.empty())
        continue;
    } else if (v.kind == Val::Kind::List && v.list.empty()) {
      continue;
    }
    ++n;
  }
  return Val::number(n);
}

// Reads the first `n` arguments as numbers, in order.
template <std::size_t N>
Result<std::array<double, N>> nums(Interp& in, const Args& a) {
  std::array<double, N> out{};
  for (std::size_t i = 0; i < N; ++i) {
    auto x = in.arg_num(a, i);
    // The first argument that fails ends the reading, so the ones after it are not evaluated.
    if (!x) return std::unexpected(x.error());
    out[i] = *x;
  }
  return out;
}

// Value of equal payments made at the end of each period, with `r` the rate per period. For 100,
// 0.1 and 2 it is 100 * (1.21 - 1) / 0.1 = 210. A zero rate needs its own branch because the
// formula would become 0 / 0.
Result<Val> fv_(Interp& in, const std::string&, const Args& a) {
  auto n = nums<3>(in, a);
  if (!n) return std::unexpected(n.error());
  const auto [pay, r, periods] = *n;
  if (r == 0) return Val::number(pay * periods);
  return Val::number(pay * (std::pow(1 + r, periods) - 1) / r);
}

// Present worth of the same payment series: 100, 0.1 and 2 give about 173.55. The zero rate is
// split off for the same reason as in `fv_`.
Result<Val> pv_(Interp& in, const std::string&, const Args& a) {
  auto n = nums<3>(in, a);
  if (!n) return std::unexpected(n.error());
  const auto [pay, r, periods] = *n;
  if (r == 0) return Val::number(pay * periods);
  return Val::number(pay * (1 - std::pow(1 + r, -periods)) / r);
}

// The level payment that repays `principal` over `periods`, the inverse of `pv_`: 1000 at 0.1 for
// one period gives 1100. Callers must rule out zero periods beforehand, since both branches would
// divide by zero.
double payment(double principal, double r, double periods) {
  if (r == 0) return principal / periods;
  return principal * r / (1 - std::pow(1 + r, -periods));
}

Result<Val> pmt_(Interp& in, const std::string&, const Args& a) {
  auto n = nums<3>(in, a);
  if (!n) return std::unexpected(n.error());
  const auto [principal, r, periods] = *n;
  if (periods <= 0)
    return std::unexpected(FormCalcError::about(FormCalcErrorKind::NeedsPositivePeriods, "Pmt"));
  return Val::number(payment(principal, r, periods));
}

// The first argument is the rate and the rest are cash flows. The first flow is already discounted
// by one period, hence `i + 1`: 0.1 with 110 and 121 gives 100 + 100 = 200.
Result<Val> npv_(Interp& in, const std::string&, const Args& a) {
  auto r = in.arg_num(a, 0);
  if (!r) return std::unexpected(r.error());
  auto ns = numbers(in, a.size() > 1 ? std::span<const Expr>(a).subspan(1) : std::span<const Expr>());
  if (!ns) return std::unexpected(ns.error());
  double s = -0.0;
  for (std::size_t i = 0; i < ns->size(); ++i)
    s += (*ns)[i] / std::pow(1 + *r, static_cast<double>(i + 1));
  return Val::number(s);
}

// `nums`, every one of them above zero, else the refusal that names the function `fn`.
template <std::size_t N>
Result<std::array<double, N>> positive_nums(Interp& in, const Args& a, std::string_view fn) {
  auto n = nums<N>(in, a);
  if (!n) return n;
  for (double x : *n)
    if (x <= 0)
      return std::unexpected(
          FormCalcError::about(FormCalcErrorKind::NeedsPositiveArguments, std::string(fn)));
  return n;
}

// Compound growth per period that takes `present` to `future`: 121, 100 and 2 give 0.1.
Result<Val> rate_(Interp& in, const std::string&, const Args& a) {
  auto n = positive_nums<3>(in, a, "Rate");
  if (!n) return std::unexpected(n.error());
  const auto [future, present, periods] = *n;
  return Val::number(std::pow(future / present, 1 / periods) - 1);
}

// Solves the `fv_` formula for the number of periods: 100, 0.1 and 210 give log(1.21) / log(1.1) =
// 2.
Result<Val> term_(Interp& in, const std::string&, const Args& a) {
  auto n = positive_nums<3>(in, a, "Term");
  if (!n) return std::unexpected(n.error());
  const auto [pay, r, future] = *n;
  return Val::number(std::log(future * r / pay + 1) / std::log(1 + r));
}

// Periods a single sum needs to grow from `present` to `future`. The rate comes first here: 0.1,
// 121 and 100 give 2.
Result<Val> cterm_(Interp& in, const std::string&, const Args& a) {
  auto n = positive_nums<3>(in, a, "CTerm");
  if (!n) return std::unexpected(n.error());
  const auto [r, future, present] = *n;
  return Val::number(std::log(future / present) / std::log(1 + r));
}

// No closed formula gives the rate, so it is found by bisection: `payment` rises with the rate,
// and each round halves the monthly range 0 to 1. For 1000, 1100 and 1, the first middle 0.5 costs
// 1500, so `hi` drops to 0.5; the search closes on 0.1 and returns 1.2 a year. The result cannot
// exceed 12.
Result<Val> apr_(Interp& in, const std::string&, const Args& a) {
  auto n = positive_nums<3>(in, a, "Apr");
  if (!n) return std::unexpected(n.error());
  const auto [principal, pay, periods] = *n;
  double lo = 0;
  double hi = 1;
  for (int i = 0; i < 200; ++i) {
    const double mid = (hi + lo) / 2;
    if (payment(principal, mid, periods) > pay) {
      hi = mid;
    } else {
      lo = mid;
    }
  }
  return Val::number((hi + lo) / 2 * 12);
}

// Interest or principal paid over `count_in` months starting at month `first_in`. Months before
// the window are still played through, because each balance depends on the one before. With 1000
// at 0.12 and payments of 100, month 1 takes 10 interest and repays 90, and month 2 takes 9.10 on
// the remaining 910.
Result<Val> amortised(Interp& in, const Args& a, bool interest_part) {
  auto n = nums<5>(in, a);
  if (!n) return std::unexpected(n.error());
  const auto [principal, r, pay, first_in, count_in] = *n;
  const double first_d = std::isnan(first_in) ? 1 : std::max(first_in, 1.0);
  const double count_d = std::isnan(count_in) ? 1 : std::max(count_in, 1.0);
  // First month 3 and count 2 end at month 4. The cap of 10,000 bounds the loop whatever the
  // script passes.
  const double last_d = std::clamp(count_d + first_d - 1, 0.0, 10'000.0);
  // Limited before the cast, because converting a double beyond the 32-bit range is undefined. A
  // first month after `last` leaves both totals at zero.
  const auto first = static_cast<std::uint32_t>(std::min(first_d, 4294967295.0));
  const auto last = static_cast<std::uint32_t>(last_d);
  // The rate is the annual one, as the language writes it; the periods are months.
  const double monthly = r / 12;
  double balance = principal;
  double interest_total = 0;
  double principal_total = 0;
  for (std::uint32_t k = 1; k <= last; ++k) {
    if (auto c = in.charge(1); !c) return std::unexpected(c.error());
    const double interest = monthly * balance;
    const double due = pay - interest;
    // The last payment repays no more than what is still owed. A payment smaller than the interest
    // makes `due` negative, and the balance then grows.
    const double repaid = std::fmin(due, balance);  // a NaN side is ignored
    if (k >= first) {
      interest_total += interest;
      principal_total += repaid;
    }
    balance -= repaid;
    if (balance <= 0) break;
  }
  return Val::number(interest_part ? interest_total : principal_total);
}

Result<Val> ipmt_(Interp& in, const std::string&, const Args& a) { return amortised(in, a, true); }
Result<Val> ppmt_(Interp& in, const std::string&, const Args& a) { return amortised(in, a, false); }

Result<Val> choose_(Interp& in, const std::string&, const Args& a) {
  auto i = in.arg_num(a, 0);
  if (!i) return std::unexpected(i.error());
  if (!std::isfinite(*i) || *i < 1) return Val::null();
  const double at = std::trunc(*i);
  if (at >= static_cast<double>(a.size())) return Val::null();
  return in.arg(a, static_cast<std::size_t>(at));
}

Result<Val> exists_(Interp& in, const std::string&, const Args& a) {
  if (a.empty()) return Val::number(0);
  auto set = in.all_of(a[0]);
  if (!set) {
    // A reference that cannot be resolved simply means "no", but a limit error has to travel on,
    // or a script could outrun its budget inside this call.
    if (set.error().is_limit()) return std::unexpected(set.error());
    return Val::number(0);
  }
  return Val::number(set->empty() ? 0 : 1);
}

Result<Val> hasvalue_(Interp& in, const std::string&, const Args& a) {
  Val v;
  if (!a.empty()) {
    auto e = in.eval(a[0]);
    if (!e) return e;
    auto t = in.take(std::move(*e));
    if (!t) return t;
    v = std::move(*t);
  }
  if (in.is_null(v)) return Val::number(0);
  // Text made only of blanks counts as no value.
  if (v.kind == Val::Kind::Str && trim_ascii(v.text).empty()) return Val::number(0);
  return Val::number(1);
}

// Every candidate is evaluated before the first comparison, so an error in a later one fails the
// call even if an earlier one would match.
Result<Val> oneof_(Interp& in, const std::string&, const Args& a) {
  auto v = in.arg(a, 0);
  if (!v) return v;
  auto candidates =
      in.arg_values_keeping(a.size() > 1 ? std::span<const Expr>(a).subspan(1) : std::span<const Expr>(), false);
  if (!candidates) return std::unexpected(candidates.error());
  for (Val& c : *candidates) {
    // The charge grows with the size of both operands, and the extra step makes even the cheapest
    // comparison cost something.
    if (auto r = in.charge(in.cost(*v) + in.cost(c) + 1); !r) return std::unexpected(r.error());
    auto same = in.binary("==", *v, std::move(c));
    // A comparison that fails is treated as no match and the search goes on.
    if (same && in.truthy(*same)) return Val::number(1);
  }
  return Val::number(0);
}

// Both bounds are inclusive, and all three arguments are read before anything is compared. A
// comparison that fails gives 0, not an error.
Result<Val> within_(Interp& in, const std::string&, const Args& a) {
  auto v = in.arg(a, 0);
  if (!v) return v;
  auto low = in.arg(a, 1);
  if (!low) return low;
  auto high = in.arg(a, 2);
  if (!high) return high;
  auto above = in.binary(">=", *v, std::move(*low));
  if (!above || !in.truthy(*above)) return Val::number(0);
  auto below = in.binary("<=", std::move(*v), std::move(*high));
  return Val::number(below && in.truthy(*below) ? 1 : 0);
}

// Runs the text in the same interpreter, so its steps come out of the same budget. Parsing is paid
// for beforehand at one step per 16 bytes: 100 bytes cost 6.
Result<Val> eval_(Interp& in, const std::string&, const Args& a) {
  auto source = in.arg_str(a, 0);
  if (!source) return std::unexpected(source.error());
  if (auto r = in.charge(source->size() / 16); !r) return std::unexpected(r.error());
  auto stmts = parse(*source);
  if (!stmts) return std::unexpected(stmts.error());
  auto ran = in.block(*stmts);
  if (!ran) return std::unexpected(ran.error());
  return std::move(ran->second);
}

Result<Val> ref_(Interp& in, const std::string&, const Args& a) {
  if (a.empty()) return Val::null();
  return in.eval(a[0]);
}

// Refuses without evaluating the arguments; the error carries the name as the script spelled it.
Result<Val> network_(Interp&, const std::string& name, const Args&) {
  return std::unexpected(FormCalcError::about(FormCalcErrorKind::NoNetwork, name));
}

// Names must be lower case and 2 to 12 characters long, or `builtin_inner` will not find them.
constexpr Entry kArithmetic[] = {
    {"abs", abs_},       {"ceil", ceil_},     {"floor", floor_},     {"round", round_},
    {"mod", mod_},       {"sum", sum_},       {"avg", avg_},         {"max", max_},
    {"min", min_},       {"count", count_},   {"fv", fv_},           {"pv", pv_},
    {"pmt", pmt_},       {"npv", npv_},       {"rate", rate_},       {"term", term_},
    {"cterm", cterm_},   {"apr", apr_},       {"ipmt", ipmt_},       {"ppmt", ppmt_},
    {"choose", choose_}, {"exists", exists_}, {"hasvalue", hasvalue_}, {"oneof", oneof_},
    {"within", within_}, {"eval", eval_},     {"ref", ref_},         {"get", network_},
    {"post", network_},  {"put", network_},
};

}  // namespace

std::span<const Entry> arithmetic() { return kArithmetic; }

}  // namespace builtins

// Finds a built-in regardless of ASCII case and runs it with the name as written. The table is
// built on the first call; `emplace` keeps the earlier entry, so on a duplicate name arithmetic
// wins over dates, and dates over texts.
Result<Val> Interp::builtin_inner(const std::string& name, const std::vector<Expr>& args) {
  static const std::unordered_map<std::string_view, builtins::Builtin> kTable = [] {
    std::unordered_map<std::string_view, builtins::Builtin> table;
    for (auto family : {builtins::arithmetic(), builtins::dates(), builtins::texts()})
      for (const builtins::Entry& e : family) table.emplace(e.name, e.run);
    return table;
  }();
  if (name.size() >= 2 && name.size() <= 12) {
    std::string lower = name;
    for (char& c : lower)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (auto it = kTable.find(lower); it != kTable.end()) return it->second(*this, name, args);
  }
  return std::unexpected(FormCalcError::about(FormCalcErrorKind::UnknownFunction, name));
}

}  // namespace folium_js::formcalc
