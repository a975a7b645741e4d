// What FormCalc names mean: variables, the special names, instance managers and the form's
// nodes through the script host; members of values, indexes into sets of instances, and
// assignment to node properties, instance counts and field values.

#include <cmath>
#include <limits>
#include <span>

#include "formcalc_text.hpp"
#include "folium/cos/ascii.hpp"
#include "folium/js/formcalc.hpp"

namespace folium_js::formcalc {

namespace {

using xfa::HNode;

using folium_cos::ascii::ascii_lower;

// Gives names their meaning while a script runs, reading and changing the form through host. Nodes
// are handled as indexes into host->nodes, and a removed node keeps its index, so code here tests
// xfa::live before using one that a script may have held for a while. ident starts a path from a
// bare name, member takes each further step, and index picks from the full set that all_of
// gathers. Assignment goes through assign_to, which sorts by the kind of target and leaves nodes
// to assign_node. Reading a missing thing often gives null, while an unknown bare name is an
// error.
constexpr std::string_view kPresences[] = {"visible", "hidden", "invisible", "inactive"};
// Compared exactly, case included: readOnly is accepted, readonly is not.
constexpr std::string_view kAccesses[] = {"open", "readOnly", "protected", "nonInteractive"};

// A number cut toward zero to an unsigned count, when it is finite and not negative.
std::optional<std::uint64_t> count_of(double n) {
  // NaN and both infinities stop here as well; -0.5 has no count, while 2.9 goes on and is cut to
  // 2.
  if (!std::isfinite(n) || n < 0) return std::nullopt;
  // Converting a double of 2^64 or more to a 64-bit integer is undefined behaviour, so it is
  // capped before the cast.
  if (n >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(n);
}

}  // namespace

// Without plural the result takes the simplest form: no node gives null, one gives the bare node,
// more give a list. With plural it is a list even for no node or one, so the script gets the same
// shape whatever the count.
Val Interp::set_val(const std::vector<std::size_t>& found, bool plural) const {
  if (!plural && found.empty()) return Val::null();
  if (!plural && found.size() == 1) return Val::node_ref(found.front());
  std::vector<Val> items;
  items.reserve(found.size());
  for (std::size_t n : found) items.push_back(Val::node_ref(n));
  return Val::list_of(std::move(items));
}

// Appends the nodes not yet in seen, in the order given. out and seen must be passed together from
// call to call, as seen is what keeps out free of duplicates. A duplicate is skipped before the
// length test, so it cannot cause ListTooLong on a full list. The charge is one per call, however
// many nodes are added.
Result<void> Interp::gather(std::vector<std::size_t>& out, std::unordered_set<std::size_t>& seen,
                            const std::vector<std::size_t>& add) {
  for (std::size_t n : add) {
    if (!seen.insert(n).second) continue;
    if (out.size() >= kMaxListLength)
      return std::unexpected(FormCalcError::of(FormCalcErrorKind::ListTooLong));
    out.push_back(n);
  }
  return charge(1);
}

// Flattens nested lists with its own stack, so deep nesting does not use up the call stack.
// Numbers, strings and other non-node values are dropped; duplicates and removed nodes stay in.
// The stack holds pointers into v.
std::vector<std::size_t> Interp::nodes_of(const Val& v) const {
  std::vector<std::size_t> out;
  std::vector<const Val*> work{&v};
  while (!work.empty()) {
    const Val* p = work.back();
    work.pop_back();
    if (p->kind == Val::Kind::Node) {
      out.push_back(p->node);
    } else if (p->kind == Val::Kind::List) {
      // Pushed back to front because the stack pops from the back: for [a, [b, c], d] the pops
      // yield a, b, c, d.
      for (auto it = p->list.rbegin(); it != p->list.rend(); ++it) work.push_back(&*it);
    }
  }
  return out;
}

// The first occurrence keeps its place: nodes 3, 5, 3 give 3, 5.
std::vector<std::size_t> Interp::nodes_list(const Val& v) const {
  std::vector<std::size_t> out;
  std::unordered_set<std::size_t> seen;
  for (std::size_t n : nodes_of(v))
    if (seen.insert(n).second) out.push_back(n);
  return out;
}

// Tries variables first, then the special names, then instance managers, then the form. A script
// variable therefore hides a special name or a node of the same name. Special names match in any
// case, but lookup and resolve_som are given the name as written.
Result<Val> Interp::ident(const std::string& name) {
  if (auto v = lookup(scopes, name)) return std::move(*v);
  const std::string lower = ascii_lower(name);
  if (lower == "$" || lower == "this") return Val::node_ref(host->current);
  if (lower == "xfa" || lower == "$xfa" || lower == "$template") return Val::of(Val::Kind::Xfa);
  if (lower == "$host") return Val::of(Val::Kind::Host);
  if (lower == "$event") return Val::of(Val::Kind::Event);
  if (lower == "$layout") return Val::of(Val::Kind::Layout);
  if (lower == "$form" || lower == "$data" || lower == "$dataset" || lower == "$datasets")
    return Val::node_ref(0);
  // Node 1 stands for the record; when there is none, or it was removed, the root takes its place.
  if (lower == "$record")
    return Val::node_ref(host->nodes.size() >= 2 && !host->nodes[1].removed ? 1 : 0);
  if (name.starts_with("_")) {
    const std::string rest = name.substr(1);
    const auto found = xfa::resolve_som(*host, host->current, rest);
    // A manager is kept as a name and a parent node, so at least one live instance with a parent
    // must be found to tell where it belongs. _Row looks up Row, and the error names Row without
    // the underscore.
    if (!found.empty() && xfa::live(host->nodes, found.front()) &&
        host->nodes[found.front()].parent)
      return Val::manager(rest, *host->nodes[found.front()].parent);
    return std::unexpected(FormCalcError::about(FormCalcErrorKind::UnknownInstanceManager, rest));
  }
  const auto found = xfa::resolve_som(*host, host->current, name);
  if (found.empty())
    return std::unexpected(FormCalcError::about(FormCalcErrorKind::UnknownName, name));
  return set_val(found, false);
}

// Takes one step of a path. Null, numbers and strings have no members and give an error, so a path
// that reached null fails at the next step.
Result<Val> Interp::member(Val base, const std::string& name) {
  switch (base.kind) {
    case Val::Kind::Null:
      return std::unexpected(FormCalcError::about(FormCalcErrorKind::NoObjectToTake, name));
    case Val::Kind::Num:
    case Val::Kind::Str:
      return std::unexpected(
          FormCalcError::member(FormCalcErrorKind::NoSuchProperty, to_str(base), name));
    case Val::Kind::List: {
      std::vector<Val> out;
      std::unordered_set<std::size_t> seen;
      // A list answers with the members of all its elements: nulls are dropped, lists are merged
      // into out, and an error from one element ends the whole step. The result then shrinks as in
      // set_val: none is null, one stands bare.
      for (Val& e : base.list) {
        auto m = member(std::move(e), name);
        if (!m) return m;
        if (m->kind == Val::Kind::Null) continue;
        if (m->kind == Val::Kind::List) {
          for (Val& x : m->list)
            if (auto r = list_push(out, seen, std::move(x)); !r) return std::unexpected(r.error());
        } else if (auto r = list_push(out, seen, std::move(*m)); !r) {
          return std::unexpected(r.error());
        }
      }
      if (out.empty()) return Val::null();
      if (out.size() == 1) return std::move(out.front());
      return Val::list_of(std::move(out));
    }
    case Val::Kind::Node:
      // A node removed since the script took hold of it reads as null, not as an error.
      if (!xfa::live(host->nodes, base.node)) return Val::null();
      return node_member(base.node, name);
    case Val::Kind::Layout:
    case Val::Kind::Opaque:
      // Opaque answers any further name with Opaque, so a long path through something not modelled
      // runs on without an error.
      return Val::of(Val::Kind::Opaque);
    default:
      // The name is lowered here, so the members of these objects match in any case, while
      // node_member compares names exactly.
      return object_member(base, ascii_lower(name));
  }
}

// Answers for the host, event, xfa and instance manager objects. lower must already be in lower
// case. A name that no branch knows falls through to Opaque at the end, not to an error.
Result<Val> Interp::object_member(const Val& base, const std::string& lower) const {
  const auto& nodes = host->nodes;
  const Val record = Val::node_ref(nodes.size() >= 2 && !nodes[1].removed ? 1 : 0);
  if (base.kind == Val::Kind::Host) {
    // Most host answers are fixed strings; the title, the current page and the page count come
    // from the host's own state.
    if (lower == "name") return Val::str("Acrobat");
    if (lower == "apptype") return Val::str("Exchange-Pro");
    if (lower == "variation") return Val::str("Full");
    if (lower == "version") return Val::str("11");
    if (lower == "language") return Val::str("en");
    if (lower == "platform") return Val::str("WIN");
    if (lower == "title") return Val::str(host->title);
    if (lower == "currentpage") return Val::number(static_cast<double>(host->page));
    if (lower == "numpages") return Val::number(static_cast<double>(host->page_count));
    if (lower == "validationsenabled" || lower == "calculationsenabled") return Val::number(1);
  } else if (base.kind == Val::Kind::Event) {
    if (lower == "name") return Val::str(event_name);
    if (lower == "newtext" || lower == "fulltext") return Val::str(event_new_text);
    if (lower == "prevtext") return Val::str(event_prev_text);
    if (lower == "change") return Val::str("");
    if (lower == "target") return Val::node_ref(host->current);
    static constexpr std::string_view kZero[] = {"shift",   "selend",   "selstart",  "reenter",
                                                 "keydown", "modifier", "commitkey", "cancelaction"};
    for (std::string_view z : kZero)
      if (lower == z) return Val::number(0);
  } else if (base.kind == Val::Kind::Xfa) {
    if (lower == "form" || lower == "data" || lower == "datasets") return Val::node_ref(0);
    if (lower == "record") return record;
    if (lower == "host") return Val::of(Val::Kind::Host);
    if (lower == "event") return Val::of(Val::Kind::Event);
    if (lower == "layout") return Val::of(Val::Kind::Layout);
  } else if (base.kind == Val::Kind::InstanceManager) {
    // The instances are looked up anew at each access, so count follows additions and removals
    // made by the script.
    const auto list = xfa::instances(nodes, base.node, base.text);
    if (lower == "count") return Val::number(static_cast<double>(list.size()));
    // The limits are read from the first instance. With no instance min is 0 and max is -1, and -1
    // also stands for an instance that has no maximum.
    if (lower == "min")
      return Val::number(list.empty() ? 0 : static_cast<double>(nodes[list.front()].min));
    if (lower == "max")
      return Val::number(list.empty() || !nodes[list.front()].max
                             ? -1
                             : static_cast<double>(*nodes[list.front()].max));
    if (lower == "classname") return Val::str("instanceManager");
  }
  return Val::of(Val::Kind::Opaque);
}

// Built-in property names are tried before children, so a child called name or parent is not
// reached by this route. The caller must have checked that the node is live.
Result<Val> Interp::node_member(std::size_t node, const std::string& name) {
  const HNode& n = host->nodes[node];
  if (name == "rawValue" || name == "value" || name == "formattedValue")
    return deref(Val::node_ref(node));
  // An empty string value counts as null: isNull is 1 for it and 0 for any other text.
  if (name == "isNull") return Val::number(n.value.empty() ? 1 : 0);
  if (name == "name") return Val::str(n.name);
  if (name == "className") return Val::str(std::string(xfa::class_name(n.kind)));
  if (name == "somExpression") return Val::str(n.som);
  if (name == "presence") return Val::str(n.presence);
  if (name == "access") return Val::str(n.access);
  if (name == "mandatory") return Val::str("disabled");
  if (name == "index" || name == "instanceIndex") return Val::number(static_cast<double>(n.index));
  if (name == "parent") return n.parent ? Val::node_ref(*n.parent) : Val::null();
  if (name == "nodes") {
    std::vector<std::size_t> kids;
    for (std::size_t c : n.children)
      if (xfa::live(host->nodes, c)) kids.push_back(c);
    return set_val(kids, true);
  }
  if (name == "all") {
    // A node without a parent has no siblings to collect, so it answers with itself as a bare
    // node, not a list.
    if (!n.parent) return Val::node_ref(node);
    return set_val(xfa::instances(host->nodes, *n.parent, n.name), true);
  }
  if (name == "instanceManager")
    return n.parent ? Val::manager(n.name, *n.parent) : Val::null();
  // Known properties that are not modelled must be caught before the child lookup, which would
  // otherwise report them as null.
  if (xfa::unmodelled_property(name)) return Val::of(Val::Kind::Opaque);
  if (name.starts_with("_")) {
    const std::string rest = name.substr(1);
    // Unlike a bare _name in ident, a missing manager here gives null and no error.
    if (!xfa::instances(host->nodes, node, rest).empty()) return Val::manager(rest, node);
    return Val::null();
  }
  return set_val(xfa::instances(host->nodes, node, name), false);
}

// Collects the nodes an index chooses from, without duplicates. Evaluating the base alone may give
// too few, since a bare name can resolve to one instance while Row[2] needs every Row beside it.
Result<std::vector<std::size_t>> Interp::all_of(const Expr& base) {
  std::vector<std::size_t> out;
  std::unordered_set<std::size_t> seen;
  // Variables, names starting with $ and xfa are not looked up as form names; they fall through to
  // plain evaluation at the end.
  if (base.kind == Expr::Kind::Name && !lookup(scopes, base.text) && !base.text.starts_with("$") &&
      ascii_lower(base.text) != "xfa") {
    for (std::size_t m : xfa::resolve_som(*host, host->current, base.text)) {
      if (auto r = charge(1); !r) return std::unexpected(r.error());
      if (xfa::live(host->nodes, m) && host->nodes[m].parent) {
        // Each match is widened to the instances of its name under the same parent. gather drops
        // the repeats when several matches share that parent.
        const auto all = xfa::instances(host->nodes, *host->nodes[m].parent, host->nodes[m].name);
        if (auto r = gather(out, seen, all); !r) return std::unexpected(r.error());
      } else if (seen.insert(m).second) {
        if (out.size() >= kMaxListLength)
          return std::unexpected(FormCalcError::of(FormCalcErrorKind::ListTooLong));
        out.push_back(m);
      }
    }
    return out;
  }
  if (base.kind == Expr::Kind::Member || base.kind == Expr::Kind::Descend) {
    auto inner = eval(*base.base);
    if (!inner) return std::unexpected(inner.error());
    for (std::size_t n : nodes_list(*inner)) {
      // Children are looked up directly here, so for an indexed path a child wins over a built-in
      // property of the same name.
      const auto add = base.kind == Expr::Kind::Member
                           ? xfa::instances(host->nodes, n, base.text)
                           : xfa::descendants_named(host->nodes, n, base.text, 0);
      if (auto r = gather(out, seen, add); !r) return std::unexpected(r.error());
    }
    // No child of that name means it may be a property that yields nodes, such as nodes or parent,
    // so member gets a try. inner can be moved from now, as the loop over it is done.
    if (base.kind == Expr::Kind::Member && out.empty()) {
      auto m = member(std::move(*inner), base.text);
      if (!m) return std::unexpected(m.error());
      return nodes_list(*m);
    }
    return out;
  }
  auto v = eval(base);
  if (!v) return std::unexpected(v.error());
  // A value that holds no nodes gives an empty set, and a numbered index into that is null.
  return nodes_list(*v);
}

// The base is evaluated before the index expression, which matters when either has side effects. A
// position outside the set gives null, not an error.
Result<Val> Interp::index(const Expr& base, const Idx& idx) {
  auto set = all_of(base);
  if (!set) return std::unexpected(set.error());
  if (idx.kind == Idx::Kind::All) return set_val(*set, true);
  if (idx.kind == Idx::Kind::At) {
    auto v = eval(*idx.at);
    if (!v) return v;
    // Positions count from 0 and are cut toward zero: with three nodes, [1.9] picks the second,
    // [3] gives null and so does [-1].
    const auto at = count_of(to_num(*v) == 0 ? 0.0 : to_num(*v));
    if (!at || *at >= set->size()) return Val::null();
    return Val::node_ref((*set)[*at]);
  }
  std::uint64_t position = 0;
  bool found = false;
  // A relative index counts from where the script runs: the first member of the set that is the
  // current node or one of its ancestors. For set 4, 7, 9 and current node 8 with parent 7,
  // position is 1, so [+1] gives 9, [-1] gives 4 and [-2] gives null. If nothing matches, counting
  // starts at 0.
  for (std::size_t i = 0; i < set->size() && !found; ++i) {
    std::optional<std::size_t> up = host->current;
    // The climb looks at 64 nodes at most, the current one included, so it ends even if the parent
    // links are very long.
    for (int k = 0; k <= 63 && up; ++k) {
      if ((*set)[i] == *up) {
        position = i;
        found = true;
        break;
      }
      up = *up < host->nodes.size() ? host->nodes[*up].parent : std::nullopt;
    }
  }
  const std::int64_t n = idx.offset;
  std::uint64_t target = 0;
  if (n >= 0) {
    const auto add = static_cast<std::uint64_t>(n);
    // Held at the maximum instead of wrapping; a wrapped sum could land on a valid position.
    target = position > std::numeric_limits<std::uint64_t>::max() - add
                 ? std::numeric_limits<std::uint64_t>::max()
                 : position + add;
  } else {
    const auto sub = static_cast<std::uint64_t>(-n);
    // Tested before the subtraction, which is unsigned and would wrap.
    if (sub > position) return Val::null();
    target = position - sub;
  }
  if (target >= set->size()) return Val::null();
  return Val::node_ref((*set)[target]);
}

// Sorts an assignment by its target. Targets that cannot be assigned, removed nodes and unusable
// instance counts are passed over without an error.
Result<void> Interp::assign_to(Val target, const std::string& name, Val value) {
  switch (target.kind) {
    case Val::Kind::List:
      // value is passed as a copy because each later element needs it too. An error stops the
      // loop, but the elements already assigned keep their new value.
      for (Val& e : target.list)
        if (auto r = assign_to(std::move(e), name, value); !r) return r;
      return {};
    case Val::Kind::InstanceManager:
      if (ascii_lower(name) == "count") {
        // A negative, infinite or NaN count leaves the instances as they are; 2.9 asks for 2.
        if (const auto k = count_of(to_num(value)))
          host->set_instances(target.node, target.text, *k);
      }
      return {};
    case Val::Kind::Node:
      if (!xfa::live(host->nodes, target.node)) return {};
      return assign_node(target.node, name, std::move(value));
    default:
      return {};
  }
}

// Tries the value properties, then presence and access, then _name for an instance count, and last
// takes the name as a child whose value is set. The node must be live.
Result<void> Interp::assign_node(std::size_t node, const std::string& name, Val value) {
  HNode& n = host->nodes[node];
  if (name == "value" || name == "rawValue" || name == "formattedValue") {
    if (host->set_value(node, to_str(value))) return {};
    const std::string& som = host->nodes[node].som;
    return std::unexpected(som.empty() ? FormCalcError::of(FormCalcErrorKind::FormNotAField)
                                       : FormCalcError::member(FormCalcErrorKind::NotAField, som));
  }
  if (name == "presence" || name == "access") {
    const std::string text = to_str(value);
    const bool presence = name == "presence";
    bool allowed = false;
    for (std::string_view t : presence ? std::span<const std::string_view>(kPresences)
                                       : std::span<const std::string_view>(kAccesses))
      allowed = allowed || text == t;
    // An unlisted word is ignored: the node stays as it was and no effect is pushed.
    if (!allowed) return {};
    if (presence) {
      // The node is changed as well as the effect pushed, so a later read in the script sees the
      // new state.
      n.presence = text;
      host->push(xfa::effect::SetPresence{n.som, text});
    } else {
      n.access = text;
      host->push(xfa::effect::SetAccess{n.som, text});
    }
    return {};
  }
  if (name.starts_with("_")) {
    const std::string rest = name.substr(1);
    if (xfa::instances(host->nodes, node, rest).empty()) return {};
    // Setting _Row to 3 on a node sets the instance count of Row below it to 3, if Row has an
    // instance there.
    return assign_to(Val::manager(rest, node), "count", std::move(value));
  }
  const auto kids = xfa::instances(host->nodes, node, name);
  if (kids.empty()) {
    // The root has no SOM path of its own: it is named as scripts reach it.
    const std::string& som = host->nodes[node].som;
    const std::string& own = host->nodes[node].name;
    const std::string subject = !som.empty() ? som : !own.empty() ? own : std::string("$form");
    return std::unexpected(FormCalcError::member(FormCalcErrorKind::NothingToAssign, subject, name));
  }
  // All children of that name get the value. The recursion goes one level down, since rawValue is
  // handled by the first branch.
  for (std::size_t k : kids)
    if (auto r = assign_to(Val::node_ref(k), "rawValue", value); !r) return r;
  return {};
}

}  // namespace folium_js::formcalc
