// FormCalc calls: functions the script declared, methods of the host, layout, xfa, node and
// instance-manager objects, and the ways calls take their arguments.

#include <cmath>
#include <limits>

#include "folium/cos/ascii.hpp"
#include "folium/js/formcalc.hpp"
#include "formcalc_text.hpp"

namespace folium_js::formcalc {

namespace {

using folium_cos::ascii::ascii_lower;

// Turns a script number into an instance count by cutting the fraction, so 2.9 gives 2. Negative
// numbers, NaN and infinities give no count at all. The 2^64 test has to come before the cast,
// because converting a double outside the target range is undefined behaviour in C++.
std::optional<std::uint64_t> count_of(double n) {
  if (!std::isfinite(n) || n < 0) return std::nullopt;
  if (n >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(n);
}

}  // namespace

// Charges for the value's size before deref runs, so a script that is out of budget stops before a
// large node value is read.
Result<Val> Interp::take(Val v) {
  if (auto r = charge(cost(v)); !r) return std::unexpected(r.error());
  return deref(std::move(v));
}

// Evaluates argument i at the moment it is asked for, so a built-in that never asks for an
// argument never runs its side effects, and asking twice runs them twice. An argument past the end
// is null, not an error.
Result<Val> Interp::arg(const std::vector<Expr>& args, std::size_t i) {
  if (i >= args.size()) return Val::null();
  auto v = eval(args[i]);
  if (!v) return v;
  return take(std::move(*v));
}

Result<double> Interp::arg_num(const std::vector<Expr>& args, std::size_t i) {
  auto v = arg(args, i);
  if (!v) return std::unexpected(v.error());
  return to_num(*v);
}

Result<std::string> Interp::arg_str(const std::vector<Expr>& args, std::size_t i) {
  auto v = arg(args, i);
  if (!v) return std::unexpected(v.error());
  return to_str(*v);
}

// Flattens the arguments into one list: a list argument is opened one level and nulls are dropped,
// so the result can be shorter than args. With keep set, values skip take and node references stay
// references, which the foreach loop relies on.
Result<std::vector<Val>> Interp::arg_values_keeping(std::span<const Expr> args, bool keep) {
  std::vector<Val> out;
  for (const Expr& a : args) {
    auto v = eval(a);
    if (!v) return std::unexpected(v.error());
    if (!keep) {
      v = take(std::move(*v));
      if (!v) return std::unexpected(v.error());
    }
    if (v->kind == Val::Kind::List) {
      for (Val& e : v->list)
        if (e.kind != Val::Kind::Null) out.push_back(std::move(e));
    } else if (v->kind != Val::Kind::Null) {
      out.push_back(std::move(*v));
    }
    // Checked after each argument, so the list passes the limit by at most one argument's values
    // before the call fails. Exactly kMaxListLength values are still accepted.
    if (out.size() > kMaxListLength)
      return std::unexpected(FormCalcError::of(FormCalcErrorKind::ListTooLong));
  }
  return out;
}

// Picks the target in a fixed order: a member callee goes to method, then a function the script
// declared, then the built-ins. A script function therefore hides a built-in of the same name.
Result<Val> Interp::call(const Expr& callee, const std::vector<Expr>& args) {
  if (callee.kind == Expr::Kind::Member) return method(*callee.base, callee.text, args);
  if (callee.kind != Expr::Kind::Name)
    return std::unexpected(FormCalcError::of(FormCalcErrorKind::NotAFunction));
  if (!funcs.empty()) {
    if (auto f = funcs.find(ascii_lower(callee.text)); f != funcs.end()) {
      // The body may declare a function of the same name again, which replaces the entry in funcs.
      // This extra shared owner keeps the running Func alive until the call returns.
      const std::shared_ptr<Func> held = f->second;
      return call_user(*held, args);
    }
  }
  auto v = builtin_inner(callee.text, args);
  if (!v) return v;
  if (v->kind == Val::Kind::Str) {
    if (v->text.size() > kMaxTextBytes)
      return std::unexpected(FormCalcError::of(FormCalcErrorKind::StringTooLong));
    if (auto r = charge(v->text.size() / 256); !r) return std::unexpected(r.error());
  }
  return v;
}

// Evaluates all the arguments in the caller's scopes before the new frame is pushed. Surplus
// arguments are evaluated and then dropped, and missing ones become null. Variable lookup walks
// the whole scope stack, so the body also sees its callers' variables.
Result<Val> Interp::call_user(const Func& f, const std::vector<Expr>& args) {
  std::vector<Val> values;
  values.reserve(args.size());
  for (std::size_t i = 0; i < args.size(); ++i) {
    auto v = arg(args, i);
    if (!v) return v;
    values.push_back(std::move(*v));
  }
  // The scope stack starts with one entry, so this allows max_depth calls to be active at once:
  // with a limit of 3, sizes 1 to 3 pass and 4 is refused.
  if (scopes.size() > max_depth)
    return std::unexpected(FormCalcError::of(FormCalcErrorKind::FunctionsTooDeep));
  Scope frame;
  for (std::size_t i = 0; i < f.params.size(); ++i)
    frame.insert_or_assign(f.params[i], i < values.size() ? std::move(values[i]) : Val::null());
  scopes.push_back(std::move(frame));
  auto r = block(f.body);
  // Popped before the result is looked at, so a failing body leaves the scope stack balanced too.
  scopes.pop_back();
  if (!r) return std::unexpected(r.error());
  if (r->first.kind == Flow::Kind::Return) return std::move(r->first.value);
  // A call sits inside an expression and can only hand back a value, so the exit is left in this
  // flag. Each enclosing block reads it once its current statement is done.
  if (r->first.kind == Flow::Kind::Exit) exiting = true;
  return std::move(r->second);
}

// Evaluates the object first, then chooses by its kind and the lower-cased method name. Host
// methods mostly queue effects on the host. A name that the host, xfa, a node or an instance
// manager does not know yields null, and its arguments are not evaluated.
Result<Val> Interp::method(const Expr& base_expr, const std::string& name,
                           const std::vector<Expr>& args) {
  auto base = eval(base_expr);
  if (!base) return base;
  const std::string m = ascii_lower(name);
  switch (base->kind) {
    case Val::Kind::Null:
      return std::unexpected(FormCalcError::about(FormCalcErrorKind::NoObjectToCall, name));
    case Val::Kind::Num:
    case Val::Kind::Str:
      return std::unexpected(
          FormCalcError::member(FormCalcErrorKind::NoSuchMethod, to_str(*base), name));
    case Val::Kind::Host: {
      if (m == "beep") host->push(xfa::effect::Beep{});
      else if (m == "print") host->push(xfa::effect::Print{});
      else if (m == "gotourl" || m == "resetdata" || m == "messagebox") {
        auto text = arg_str(args, 0);
        if (!text) return std::unexpected(text.error());
        if (m == "gotourl") host->push(xfa::effect::GotoUrl{std::move(*text)});
        if (m == "resetdata") xfa::reset_data(*host, *text);
        if (m == "messagebox") {
          host->push(xfa::effect::Message{std::move(*text)});
          return Val::number(1);
        }
      } else if (m == "setfocus") {
        std::string som;
        if (!args.empty()) {
          auto target = eval(args[0]);
          if (!target) return target;
          auto found = nodes_of(*target);
          // The argument may be a node or a text naming one. If neither leads to a live node, the
          // effect is still queued, with an empty som.
          if (found.empty()) found = xfa::resolve_som(*host, host->current, to_str(*target));
          if (!found.empty() && xfa::live(host->nodes, found.front()))
            som = host->nodes[found.front()].som;
        }
        host->push(xfa::effect::SetFocus{std::move(som)});
      }
      return Val::null();
    }
    case Val::Kind::Layout:
      // page counts from one and abspage from zero: with host->page at 0 they give 1 and 0.
      if (m == "page") return Val::number(static_cast<double>(host->page) + 1);
      if (m == "abspage") return Val::number(static_cast<double>(host->page));
      if (m == "pagecount" || m == "abspagecount")
        return Val::number(static_cast<double>(host->page_count));
      if (m == "relayout" || m == "relayoutpagearea") {
        host->push(xfa::effect::Relayout{});
        return Val::null();
      }
      return Val::number(0);
    case Val::Kind::Xfa:
    case Val::Kind::Node: {
      if (base->kind == Val::Kind::Node && !xfa::live(host->nodes, base->node)) return Val::null();
      if (m == "remerge") host->push(xfa::effect::Relayout{});
      if (m == "recalculate") host->push(xfa::effect::Recalculate{});
      if (m == "resolvenode" || m == "resolvenodes") {
        auto text = arg_str(args, 0);
        if (!text) return std::unexpected(text.error());
        // xfa has no node of its own, so its paths are resolved from the current node.
        const std::size_t from = base->kind == Val::Kind::Xfa ? host->current : base->node;
        return set_val(xfa::resolve_som(*host, from, *text), m == "resolvenodes");
      }
      return Val::null();
    }
    case Val::Kind::InstanceManager: {
      if (m == "addinstance" || m == "insertinstance") {
        const auto made = host->add_instance(base->node, base->text);
        return made ? Val::node_ref(*made) : Val::null();
      }
      if (m == "setinstances" || m == "removeinstance") {
        auto n = arg_num(args, 0);
        if (!n) return std::unexpected(n.error());
        // A number that is no count, such as -1, is ignored without an error and the call still
        // gives null.
        if (const auto k = count_of(*n)) {
          if (m == "setinstances") host->set_instances(base->node, base->text, *k);
          else host->remove_instance(base->node, base->text, *k);
        }
      }
      return Val::null();
    }
    default:
      return Val::null();
  }
}

}  // namespace folium_js::formcalc
