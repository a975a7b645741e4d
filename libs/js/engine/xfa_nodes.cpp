// Node objects, list objects and instance managers of XFA scripts. A node object is a proxy
// over a plain target holding only the node's index: every read goes to the host's node
// table, every write through the host, which records it as an effect. Nothing is cached,
// and no reference into the table is held while the engine runs other code.

#include <js/Array.h>
#include <js/Conversions.h>
#include <js/Object.h>
#include <js/PropertyAndElement.h>
#include <js/Proxy.h>
#include <jsfriendapi.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <span>
#include <string_view>

#include "run_state.hpp"
#include "engine/values.hpp"
#include "xfa_objects.hpp"

namespace folium_js::xfa {
namespace {


// Each of these names reads as a function that does nothing, where an unknown name would read as
// undefined and calling it would throw. They are tested before the children, so a child with such
// a name is not reached by a plain read.
constexpr std::string_view kNoops[] = {
    "clone",   "execEvent",    "execInitialize", "execCalculate", "execValidate",
    "getElement", "setElement", "getAttribute",  "setAttribute",  "loadXML",
    "saveXML", "isPropertySpecified"};

bool one_of(std::string_view key, std::span<const std::string_view> names) {
  for (std::string_view n : names)
    if (n == key) return true;
  return false;
}

// Answers a view into `s`, so the caller's text must outlive it. The probes give the byte length
// of one blank at an edge, or 0 to end the loop; a blank of several bytes is thus cut whole or not
// at all.
std::string_view trim_unicode(std::string_view s) {
  // ASCII blanks and the no-break and ideographic spaces a form's text may hold.
  auto blank_at_start = [](std::string_view t) -> std::size_t {
    if (t.empty()) return 0;
    const unsigned char c = static_cast<unsigned char>(t[0]);
    if (c == ' ' || (c >= '\t' && c <= '\r')) return 1;
    if (t.starts_with("\xC2\xA0")) return 2;
    if (t.starts_with("\xE3\x80\x80") || t.starts_with("\xE2\x80\xAF")) return 3;
    return 0;
  };
  auto blank_at_end = [](std::string_view t) -> std::size_t {
    if (t.empty()) return 0;
    const unsigned char c = static_cast<unsigned char>(t.back());
    if (c == ' ' || (c >= '\t' && c <= '\r')) return 1;
    if (t.ends_with("\xC2\xA0")) return 2;
    if (t.ends_with("\xE3\x80\x80") || t.ends_with("\xE2\x80\xAF")) return 3;
    return 0;
  };
  while (std::size_t n = blank_at_start(s)) s.remove_prefix(n);
  while (std::size_t n = blank_at_end(s)) s.remove_suffix(n);
  return s;
}

// Takes the text only when all of it is one finite number: `12` gives 12 and `1e3` gives 1000,
// while `12 kg` stops short of the end, `1e999` is out of range and `inf` parses but is not
// finite. from_chars ignores the locale, so `1,5` is refused everywhere.
std::optional<double> decimal(std::string_view text) {
  double x = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, x);
  if (ec != std::errc() || ptr != end || !std::isfinite(x)) return std::nullopt;
  return x;
}

JSObject* callee_of(const JS::CallArgs& args) { return &args.callee(); }

// A native function whose first reserved slot holds `slot`.
JSObject* bound_function(JSContext* cx, JSNative call, unsigned nargs, const char* name,
                         JS::HandleValue slot) {
  // Only a function made with reserved slots has room for `slot`. The native reads it back through
  // its callee, so one native can serve many nodes without depending on `this`.
  JSFunction* fn = js::NewFunctionWithReserved(cx, call, nargs, 0, name);
  if (!fn) return nullptr;
  JSObject* obj = JS_GetFunctionObject(fn);
  js::SetFunctionNativeReserved(obj, 0, slot);
  return obj;
}

// Position arguments: NaN, infinities and negative numbers give nothing.
std::optional<std::uint64_t> position(JSContext* cx, JS::HandleValue v, bool& ok) {
  // `ok` separates two ways of getting nothing: false means the conversion failed with its
  // exception pending, true means the argument is to be ignored. So undefined and -1 are ignored,
  // 2.7 gives 2, and null converts to 0.
  ok = true;
  if (v.isUndefined()) return std::nullopt;
  double x = 0;
  if (!JS::ToNumber(cx, v, &x)) {
    ok = false;
    return std::nullopt;
  }
  if (!std::isfinite(x) || x < 0) return std::nullopt;
  return to_index(x);
}

// ---- node object traps ----

bool node_has(JSContext*, JS::CallArgs& args) {
  // True even for names the node lacks, so `in` does not tell whether a child exists.
  args.rval().setBoolean(true);
  return true;
}

// Serves toString, valueOf and toJSON alike, so operators see text and not a number: on a numeric
// node holding `5`, node + 1 gives `51`, whereas node.rawValue + 1 gives 6. An index beyond the
// table gives the empty text.
bool node_to_string(JSContext* cx, JS::CallArgs& args) {
  auto index = node_index(cx, args.thisv());
  if (!index) return false;
  XHost* h = host(cx);
  if (!h) return false;
  std::string value = *index < h->nodes.size() ? h->nodes[*index].value : std::string();
  return set_text(cx, args.rval(), value);
}

// Answers the names a node has whatever its children are called. `found` is cleared only in the
// last branch, which sends node_get on to the children; a false result means failure, not an
// unknown name.
bool fixed_read(JSContext* cx, std::size_t index, const HNode& n, std::string_view key,
                JS::MutableHandleValue out, bool& found) {
  found = true;
  if (key == "name") return set_text(cx, out, n.name);
  if (key == "somExpression") return set_text(cx, out, n.som);
  if (key == "className") return set_text(cx, out, class_name(n.kind));
  if (key == "value" || key == "rawValue") return value_js(cx, &n, out);
  if (key == "formattedValue") return set_text(cx, out, n.value);
  if (key == "isNull") return out.setBoolean(n.value.empty()), true;
  if (key == "presence") return set_text(cx, out, n.presence);
  if (key == "access") return set_text(cx, out, n.access);
  if (key == "mandatory") return set_text(cx, out, "disabled");
  if (key == "index" || key == "instanceIndex") {
    out.setNumber(static_cast<double>(n.index));
    return true;
  }
  // The proxy's target holds this property as read-only and permanent, so the engine requires the
  // get trap to report the same number and throws a TypeError otherwise.
  if (key == "__xfaNode") return out.setNumber(static_cast<double>(index)), true;
  if (key == "parent") {
    if (!n.parent) return out.setNull(), true;
    JSObject* obj = node_object(cx, *n.parent);
    if (!obj) return false;
    return out.setObject(*obj), true;
  }
  JSObject* made = nullptr;
  // `nodes` lists the live children, `all` the nodes of the same name under the same parent. A
  // node without a parent has no such group, so its `all` holds just itself.
  if (key == "nodes" || key == "all") {
    XHost* h = host(cx);
    if (!h) return false;
    std::vector<std::size_t> list;
    if (key == "nodes") {
      for (std::size_t c : n.children)
        if (live(h->nodes, c)) list.push_back(c);
    } else if (n.parent) {
      list = instances(h->nodes, *n.parent, n.name);
    } else {
      list = {index};
    }
    made = list_object(cx, list);
  } else if (key == "instanceManager") {
    if (!n.parent) return out.setUndefined(), true;
    made = instance_manager(cx, *n.parent, n.name);
  } else if (key == "resolveNode" || key == "resolveNodes") {
    made = resolver(cx, index, key == "resolveNodes");
  } else if (key == "recalculate" || key == "remerge") {
    JSFunction* fn = JS_NewFunction(cx, key == "recalculate" ? native<recalculate> : native<relayout>, 0, 0,
                                    std::string(key).c_str());
    made = fn ? JS_GetFunctionObject(fn) : nullptr;
  } else if (key == "toString" || key == "valueOf" || key == "toJSON") {
    JSFunction* fn = JS_NewFunction(cx, native<node_to_string>, 0, 0, "toString");
    made = fn ? JS_GetFunctionObject(fn) : nullptr;
  } else if (one_of(key, kNoops)) {
    JSFunction* fn = JS_NewFunction(cx, folium_js::noop, 0, 0, std::string(key).c_str());
    made = fn ? JS_GetFunctionObject(fn) : nullptr;
  } else if (unmodelled_property(key)) {
    made = sink(cx);
  } else if (key == "length") {
    // Counts as found although undefined, so a child named length does not show through.
    return out.setUndefined(), true;
  } else {
    found = false;
    return true;
  }
  if (!made) return false;
  out.setObject(*made);
  return true;
}

// Tries the key as a fixed name, then as `_` plus a child's name, then as a child's name; anything
// else reads as undefined. With children named Row, node.Row gives the first live one and
// node._Row the instance manager of the group. A child named value stays hidden behind the fixed
// name.
bool node_get(JSContext* cx, JS::CallArgs& args) {
  auto index = node_index(cx, args.get(0));
  if (!index) return false;
  args.rval().setUndefined();
  // With symbols undefined, the engine's conversion of a node to a primitive falls back on valueOf
  // and toString.
  if (args.get(1).isSymbol()) return true;
  auto key = text(cx, args.get(1));
  if (!key) return false;
  XHost* h = host(cx);
  if (!h) return false;
  if (*index >= h->nodes.size()) return true;
  const HNode n = h->nodes[*index];
  bool found = false;
  if (!fixed_read(cx, *index, n, *key, args.rval(), found)) return false;
  if (found) return true;
  if (key->starts_with("_")) {
    // The manager is reached this way only while a live child has the name; after that node._Row
    // is undefined.
    if (!child_named(h->nodes, *index, std::string_view(*key).substr(1))) return true;
    JSObject* obj = instance_manager(cx, *index, std::string_view(*key).substr(1));
    if (!obj) return false;
    args.rval().setObject(*obj);
    return true;
  }
  auto child = child_named(h->nodes, *index, *key);
  if (!child) return true;
  JSObject* obj = node_object(cx, *child);
  if (!obj) return false;
  args.rval().setObject(*obj);
  return true;
}

bool node_set(JSContext* cx, JS::CallArgs& args) {
  auto index = node_index(cx, args.get(0));
  if (!index) return false;
  // Answered before anything is decided, so a write to an unknown name, or of an unlisted presence
  // or access, is dropped silently. A false answer would throw a TypeError in strict code.
  args.rval().setBoolean(true);
  if (args.get(1).isSymbol()) return true;
  auto key = text(cx, args.get(1));
  if (!key) return false;
  // Both conversions can run script code and throw, so they come before the index is compared with
  // the table. Null and undefined become the empty text, so rawValue = null sets an empty value.
  auto value = text(cx, args.get(2));
  if (!value) return false;
  XHost* h = host(cx);
  if (!h) return false;
  if (*index >= h->nodes.size()) return true;
  if (*key == "value" || *key == "rawValue" || *key == "formattedValue") {
    h->set_value(*index, *value);
  } else if (*key == "presence") {
    if (*value == "visible" || *value == "invisible" || *value == "hidden" ||
        *value == "inactive") {
      // The table changes along with the pushed effect, so a later read in the same run gives the
      // new state.
      h->nodes[*index].presence = *value;
      h->push(effect::SetPresence{h->nodes[*index].som, *value});
    }
  } else if (*key == "access") {
    if (*value == "open" || *value == "readOnly" || *value == "protected" ||
        *value == "nonInteractive") {
      h->nodes[*index].access = *value;
      h->push(effect::SetAccess{h->nodes[*index].som, *value});
    }
  }
  return true;
}

// ---- sinks ----

bool sink_get(JSContext* cx, JS::CallArgs& args) {
  args.rval().setUndefined();
  if (args.length() < 2 || args[1].isSymbol()) return true;
  auto key = text(cx, args[1]);
  if (!key) return false;
  // Any other name gives a new sink, so a script can read on through properties the host does not
  // model: with s a sink, s.a.b.value makes two more sinks and ends in the empty text.
  if (*key == "toString" || *key == "valueOf" || *key == "value") {
    args.rval().setString(JS_GetEmptyString(cx));
    return true;
  }
  JSObject* obj = sink(cx);
  if (!obj) return false;
  args.rval().setObject(*obj);
  return true;
}

// Uses the constructor kept in the run and does not look it up by name on the global object, so a
// script that rebinds that name changes nothing here.
JSObject* make_proxy(JSContext* cx, JS::HandleObject target, JS::HandleObject handler) {
  XfaRun* run = xfa_run(cx);
  if (!run) return nullptr;
  JS::RootedValue ctor(cx, JS::ObjectValue(*run->proxy));
  JS::RootedValueArray<2> argv(cx);
  argv[0].setObject(*target);
  argv[1].setObject(*handler);
  JS::RootedObject made(cx);
  if (!JS::Construct(cx, ctor, JS::HandleValueArray(argv), &made)) return nullptr;
  return made;
}

// ---- lists ----

bool list_item(JSContext* cx, JS::CallArgs& args) {
  // The callee shares its slot with the result: read it first.
  JS::RootedObject entries(cx, &js::GetFunctionNativeReserved(callee_of(args), 0).toObject());
  // The position is cut toward zero, so item(1.9) is item(1). A missing argument converts to NaN
  // and gives null, as does a position at or past the length. That comparison is made on the
  // double, before a cast to uint32_t that a larger number would not fit.
  double x = 0;
  if (!JS::ToNumber(cx, args.get(0), &x)) return false;
  args.rval().setNull();
  if (std::isnan(x) || std::isinf(x) || x < 0) return true;
  uint32_t length = 0;
  if (!JS::GetArrayLength(cx, entries, &length)) return false;
  const double at = std::trunc(x);
  if (at >= length) return true;
  JS::RootedValue entry(cx);
  if (!JS_GetElement(cx, entries, static_cast<uint32_t>(at), &entry)) return false;
  JSObject* obj = node_object(cx, to_index(entry.toNumber()));
  if (!obj) return false;
  args.rval().setObject(*obj);
  return true;
}

// ---- resolvers ----

bool resolve(JSContext* cx, JS::CallArgs& args, bool list) {
  auto expression = text(cx, args.get(0));
  if (!expression) return false;
  // The index of the node the search starts from, stored by resolver.
  const std::size_t from =
      to_index(js::GetFunctionNativeReserved(callee_of(args), 0).toNumber());
  XHost* h = host(cx);
  if (!h) return false;
  std::vector<std::size_t> found = resolve_som(*h, from, *expression);
  JSObject* obj = nullptr;
  // No match is null for resolveNode but an empty list for resolveNodes, whose length can be read
  // without a test. Of several matches resolveNode takes the first.
  if (list) {
    obj = list_object(cx, found);
  } else if (found.empty()) {
    args.rval().setNull();
    return true;
  } else {
    obj = node_object(cx, found.front());
  }
  if (!obj) return false;
  args.rval().setObject(*obj);
  return true;
}
bool resolve_one(JSContext* cx, JS::CallArgs& args) { return resolve(cx, args, false); }
bool resolve_list(JSContext* cx, JS::CallArgs& args) { return resolve(cx, args, true); }

// ---- instance managers ----

struct Target {
  // An index in the host's table. With `name` it stands for the group of same-named children,
  // which may be empty.
  std::size_t parent = 0;
  std::string name;
};

// Reads back the pair that instance_manager stored in the object its functions share. Callers run
// it first, because it needs the callee, which a result would overwrite. Nothing means that an
// exception is pending.
std::optional<Target> target_of(JSContext* cx, const JS::CallArgs& args) {
  JS::RootedObject state(cx, &js::GetFunctionNativeReserved(callee_of(args), 0).toObject());
  JS::RootedValue member(cx);
  if (!JS_GetProperty(cx, state, "parent", &member)) return std::nullopt;
  double parent = 0;
  if (!JS::ToNumber(cx, member, &parent)) return std::nullopt;
  if (!JS_GetProperty(cx, state, "name", &member)) return std::nullopt;
  auto name = text(cx, member);
  if (!name) return std::nullopt;
  return Target{static_cast<std::size_t>(to_index(parent < 0 ? 0 : parent)), std::move(*name)};
}

bool add_instance(JSContext* cx, JS::CallArgs& args) {
  auto t = target_of(cx, args);
  if (!t) return false;
  XHost* h = host(cx);
  if (!h) return false;
  // An empty answer becomes null for the script; otherwise it gets a node object for the new
  // index.
  auto added = h->add_instance(t->parent, t->name);
  if (!added) return args.rval().setNull(), true;
  JSObject* obj = node_object(cx, *added);
  if (!obj) return false;
  args.rval().setObject(*obj);
  return true;
}

// An instance manager's call that takes one position or count: one that is not a usable
// number does nothing.
using CountedOp = void (XHost::*)(std::size_t, std::string_view, std::uint64_t);
// A failed conversion passes its exception on, while an unusable number returns normally with the
// host untouched, so setInstances() without an argument changes nothing.
bool counted(JSContext* cx, JS::CallArgs& args, CountedOp op) {
  auto t = target_of(cx, args);
  if (!t) return false;
  bool ok = true;
  auto n = position(cx, args.get(0), ok);
  if (!ok) return false;
  args.rval().setUndefined();
  if (!n) return true;
  XHost* h = host(cx);
  if (!h) return false;
  (h->*op)(t->parent, t->name, *n);
  return true;
}

bool remove_instance(JSContext* cx, JS::CallArgs& args) {
  return counted(cx, args, &XHost::remove_instance);
}

bool set_instances(JSContext* cx, JS::CallArgs& args) {
  return counted(cx, args, &XHost::set_instances);
}

bool instance_count(JSContext* cx, JS::CallArgs& args) {
  auto t = target_of(cx, args);
  if (!t) return false;
  XHost* h = host(cx);
  if (!h) return false;
  // Worked out at each read, whereas min and max keep the values they had when the manager was
  // made.
  args.rval().setNumber(static_cast<double>(instances(h->nodes, t->parent, t->name).size()));
  return true;
}

}  // namespace

// The context's private pointer has no type, so the tag is compared before the XFA part is read.
// No state, another tag and a run without an XFA part all leave the same error pending.
XfaRun* xfa_run(JSContext* cx) {
  auto* state = static_cast<detail::RunState*>(JS_GetContextPrivate(cx));
  if (!state || state->tag != detail::RunState::kTag || !state->xfa) {
    folium_js::fail(cx, kNoHost);
    return nullptr;
  }
  return state->xfa;
}

// Without a run the error is already pending, so callers only pass the failure on.
XHost* host(JSContext* cx) {
  XfaRun* run = xfa_run(cx);
  return run ? run->host : nullptr;
}

// Has to succeed before node_object or sink is used, since both take their handler from the run.
// The run is changed only after all traps are defined, so a failure here leaves its handlers as
// they were.
bool make_handlers(JSContext* cx, XfaRun& run) {
  JS::RootedObject nodes(cx, JS_NewPlainObject(cx));
  JS::RootedObject sinks(cx, JS_NewPlainObject(cx));
  if (!nodes || !sinks) return false;
  // Operations without a trap fall through to the plain target. The sinks' set trap borrows
  // node_has, whose true means that the write was accepted; the value is dropped.
  if (!JS_DefineFunction(cx, nodes, "get", native<node_get>, 3, 0) ||
      !JS_DefineFunction(cx, nodes, "set", native<node_set>, 4, 0) ||
      !JS_DefineFunction(cx, nodes, "has", native<node_has>, 2, 0) ||
      !JS_DefineFunction(cx, sinks, "get", native<sink_get>, 3, 0) ||
      !JS_DefineFunction(cx, sinks, "set", native<node_has>, 4, 0)) {
    return false;
  }
  run.node_handler = nodes;
  run.sink_handler = sinks;
  return true;
}

// Makes a new proxy at each call, so two reads of one node carry the same index but are not equal
// under ===. The index is not compared with the table here; the traps do that when they run.
JSObject* node_object(JSContext* cx, std::size_t index) {
  XfaRun* run = xfa_run(cx);
  if (!run) return nullptr;
  JS::RootedObject target(cx, JS_NewPlainObject(cx));
  if (!target) return nullptr;
  JS::RootedValue number(cx, JS::NumberValue(static_cast<double>(index)));
  // Not enumerable, so Object.keys on a node object, which looks at the target, lists nothing.
  if (!JS_DefineProperty(cx, target, "__xfaNode", number, JSPROP_READONLY | JSPROP_PERMANENT))
    return nullptr;
  JS::RootedObject handler(cx, run->node_handler);
  return make_proxy(cx, target, handler);
}

// Works on a node object and on its bare target. On a node object the property read runs node_get,
// which calls this function again with the target; there the property is a plain number and the
// recursion ends. The upper bound is not checked, so callers compare the answer with the table's
// size before using it.
std::optional<std::size_t> node_index(JSContext* cx, JS::HandleValue value) {
  if (!value.isObject()) {
    folium_js::fail(cx, kNotANode);
    return std::nullopt;
  }
  JS::RootedObject obj(cx, &value.toObject());
  JS::RootedValue member(cx);
  if (!JS_GetProperty(cx, obj, "__xfaNode", &member)) return std::nullopt;
  // An object without the property leaves this NaN in place and so ends in the same error as a
  // value that is not an object.
  double x = std::numeric_limits<double>::quiet_NaN();
  if (member.isNumber()) x = member.toNumber();
  else if (!member.isUndefined() && !JS::ToNumber(cx, member, &x)) return std::nullopt;
  if (!std::isfinite(x) || x < 0) {
    folium_js::fail(cx, kNotANode);
    return std::nullopt;
  }
  return static_cast<std::size_t>(to_index(x));
}

// Keeps indexes and not node objects: a list of 1000 nodes stores 1000 numbers, and list_item
// makes a proxy only for the one asked for. Membership and length are those of the moment of the
// call, but a node's properties are still read live.
JSObject* list_object(JSContext* cx, const std::vector<std::size_t>& nodes) {
  JS::RootedObject entries(cx, JS::NewArrayObject(cx, nodes.size()));
  if (!entries) return nullptr;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    if (!JS_SetElement(cx, entries, static_cast<uint32_t>(i), static_cast<double>(nodes[i])))
      return nullptr;
  }
  JS::RootedObject list(cx, JS_NewPlainObject(cx));
  if (!list) return nullptr;
  JS::RootedValue slot(cx, JS::ObjectValue(*entries));
  JS::RootedObject item(cx, bound_function(cx, native<list_item>, 1, "item", slot));
  if (!item) return nullptr;
  JS::RootedValue length(cx, JS::NumberValue(static_cast<double>(nodes.size())));
  JS::RootedValue item_value(cx, JS::ObjectValue(*item));
  if (!JS_DefineProperty(cx, list, "length", length, JSPROP_ENUMERATE) ||
      !JS_DefineProperty(cx, list, "item", item_value, JSPROP_ENUMERATE))
    return nullptr;
  return list;
}

// Builds a plain object whose functions act on the group of children called `name` under `parent`.
// It keeps no instance, so it goes on working as instances come and go.
JSObject* instance_manager(JSContext* cx, std::size_t parent, std::string_view name) {
  XHost* h = host(cx);
  if (!h) return nullptr;
  double min = 0;
  // Stays -1 when the first instance has no max or the group is empty; min is then 0 for an empty
  // group.
  double max = -1;
  if (auto first = instances(h->nodes, parent, name); !first.empty()) {
    const HNode& f = h->nodes[first.front()];
    min = static_cast<double>(f.min);
    if (f.max) max = static_cast<double>(*f.max);
  }
  // A reserved slot holds one value, so parent and name travel together in this object, shared by
  // the five functions below. It is not a property of the manager.
  JS::RootedObject state(cx, JS_NewPlainObject(cx));
  JS::RootedObject manager(cx, JS_NewPlainObject(cx));
  if (!state || !manager) return nullptr;
  JS::RootedValue member(cx, JS::NumberValue(static_cast<double>(parent)));
  if (!JS_DefineProperty(cx, state, "parent", member, JSPROP_ENUMERATE)) return nullptr;
  if (!set_text(cx, &member, name) || !JS_DefineProperty(cx, state, "name", member, JSPROP_ENUMERATE))
    return nullptr;
  JS::RootedValue slot(cx, JS::ObjectValue(*state));
  JS::RootedObject add(cx, bound_function(cx, native<add_instance>, 0, "addInstance", slot));
  JS::RootedObject remove(cx, bound_function(cx, native<remove_instance>, 1, "removeInstance", slot));
  JS::RootedObject set(cx, bound_function(cx, native<set_instances>, 1, "setInstances", slot));
  JS::RootedObject getter(cx, bound_function(cx, native<instance_count>, 0, "count", slot));
  JS::RootedObject setter(cx, bound_function(cx, native<set_instances>, 1, "count", slot));
  if (!add || !remove || !set || !getter || !setter) return nullptr;
  auto def_fn = [&](const char* n, JS::HandleObject fn) {
    JS::RootedValue v(cx, JS::ObjectValue(*fn));
    return JS_DefineProperty(cx, manager, n, v, JSPROP_ENUMERATE);
  };
  JS::RootedValue number(cx);
  number.setNumber(min);
  if (!JS_DefineProperty(cx, manager, "min", number, JSPROP_ENUMERATE)) return nullptr;
  number.setNumber(max);
  if (!JS_DefineProperty(cx, manager, "max", number, JSPROP_ENUMERATE)) return nullptr;
  // An accessor pair: reading count runs instance_count, and count = 3 runs set_instances with 3
  // as its argument, just like setInstances(3).
  if (!JS_DefineProperty(cx, manager, "count", getter, setter, JSPROP_ENUMERATE)) return nullptr;
  if (!def_fn("addInstance", add) || !def_fn("insertInstance", add) ||
      !def_fn("removeInstance", remove) || !def_fn("setInstances", set) ||
      !JS_DefineFunction(cx, manager, "moveInstance", folium_js::noop, 2, JSPROP_ENUMERATE))
    return nullptr;
  if (!set_text(cx, &member, "instanceManager") ||
      !JS_DefineProperty(cx, manager, "className", member, JSPROP_ENUMERATE))
    return nullptr;
  return manager;
}

// A sink has no state. The target is there because a proxy needs one, and sink_get does not look
// at it.
JSObject* sink(JSContext* cx) {
  XfaRun* run = xfa_run(cx);
  if (!run) return nullptr;
  JS::RootedObject target(cx, JS_NewPlainObject(cx));
  if (!target) return nullptr;
  JS::RootedObject handler(cx, run->sink_handler);
  return make_proxy(cx, target, handler);
}

// The slot holds an index and no reference into the table, and the native ignores `this`, so a
// script can store the function and call it on its own.
JSObject* resolver(JSContext* cx, std::size_t node, bool list) {
  JS::RootedValue slot(cx, JS::NumberValue(static_cast<double>(node)));
  return bound_function(cx, list ? native<resolve_list> : native<resolve_one>, 1,
                        list ? "resolveNodes" : "resolveNode", slot);
}

// No node or an empty value gives null. A numeric node gives a number when its trimmed text reads
// as one, else the text as stored, blanks included. Text that is no number is not an error; false
// comes only from set_text.
bool value_js(JSContext* cx, const HNode* node, JS::MutableHandleValue out) {
  if (!node || node->value.empty()) return out.setNull(), true;
  if (node->numeric) {
    const std::string_view t = trim_unicode(node->value);
    // A number would lose leading zeros, so `007` stays text, while `0` and `0.5` become numbers.
    const bool readable = !t.empty() && t[0] != '+' &&
                          (t.size() == 1 || t[0] != '0' || t.starts_with("0."));
    if (readable) {
      if (auto x = decimal(t)) return out.setNumber(*x), true;
    }
  }
  return set_text(cx, out, node->value);
}

// Compares names exactly and gives the first child not marked removed: if children 4, 7 and 9 are
// all named Row and 4 is removed, the answer is 7. An index outside the table gives nothing,
// without an exception.
std::optional<std::size_t> child_named(const std::vector<HNode>& nodes, std::size_t node,
                                       std::string_view name) {
  if (node >= nodes.size()) return std::nullopt;
  for (std::size_t c : nodes[node].children) {
    if (c < nodes.size() && !nodes[c].removed && nodes[c].name == name) return c;
  }
  return std::nullopt;
}

}  // namespace folium_js::xfa
