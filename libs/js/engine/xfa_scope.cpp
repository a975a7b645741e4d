// One JavaScript script of an XFA form: a fresh context and global per script, the objects
// of an XFA viewer bound in it, the names of nearby form nodes as variables, and the script
// run by a direct eval inside a function whose `this` is the script's own node.

#include <js/CompilationAndEvaluation.h>
#include <js/Conversions.h>
#include <js/Exception.h>
#include <js/PropertyAndElement.h>
#include <js/RealmOptions.h>
#include <jsfriendapi.h>

#include <algorithm>
#include <array>
#include <mutex>
#include <stdexcept>
#include <unordered_set>

#include "engine/engine.hpp"
#include "engine_module.hpp"
#include "folium/js/run.hpp"
#include "host_functions.hpp"
#include "run_parts.hpp"
#include "engine/values.hpp"
#include "xfa_objects.hpp"

namespace folium_js::xfa {
namespace {

// Carried only as the text of InternalFault; run_xfa discards it and reports the error kind
// instead.
constexpr const char* kInternalError = "the script stopped with an internal error";

// Names a node may never take as a variable: the scope's own objects and the built-ins.
constexpr std::array<std::string_view, 51> kReserved = {
    "xfa",        "event",      "app",          "console",     "util",
    "this",       "__xfa_this", "__xfa_src",    "eval",        "arguments",
    "globalThis", "window",     "undefined",    "NaN",         "Infinity",
    "Object",     "Function",   "Array",        "Number",      "String",
    "Boolean",    "Symbol",     "Date",         "RegExp",      "Error",
    "TypeError",  "RangeError", "SyntaxError",  "Math",        "JSON",
    "Map",        "Set",        "WeakMap",      "WeakSet",     "Promise",
    "Proxy",      "Reflect",    "parseInt",     "parseFloat",  "isNaN",
    "isFinite",   "encodeURIComponent", "decodeURIComponent", "encodeURI", "decodeURI",
    "escape",     "unescape",   "BigInt",       "ArrayBuffer", "DataView",
    "Intl"};
// is_identifier refuses these, because a global property with such a name could not be read as a
// plain variable.
constexpr std::array<std::string_view, 15> kKeywords = {
    "if",    "var",   "let",    "for",    "new",      "else",      "null", "true",
    "const", "while", "false",  "return", "typeof",   "function",  "undefined"};

// What a viewer would say of itself, kept in one place: scripts test these to pick their
// code paths.
struct Identity {
  // Shown as xfa.host.name only; app_type and variation are shown twice, under different member
  // names on xfa.host and app.
  std::string_view host_name = "Acrobat";
  std::string_view app_type = "Exchange-Pro";
  std::string_view version = "11";
  std::string_view variation = "Full";
  // The two objects give the language in different forms: xfa.host.language reads this one and
  // app.language reads app_language.
  std::string_view host_language = "en";
  std::string_view platform = "WIN";
  double viewer_version = 24;
  std::string_view app_language = "ENU";
};
constexpr Identity kIdentity;

// The source is read from a global property instead of being pasted in here, so its quotes and
// braces cannot break the wrapper. Because the eval is direct, a script's `var` becomes a local of
// this function and may reuse the name of a read-only global. The completion value of the last
// statement comes back as the result. All this needs `eval` to be the built-in, which is one
// reason kReserved lists it.
constexpr std::string_view kProgram =
    "(function () { return eval(__xfa_src); }).call(__xfa_this)";

// Thrown when the engine, not the script, failed. It must not leave run_xfa, whose catch turns it
// into an InternalError outcome.
struct InternalFault : std::runtime_error {
  InternalFault() : std::runtime_error(kInternalError) {}
};

struct Fn {
  const char* name;
  JSNative call;
  unsigned length;
};

// Like the helpers built on it, returns false when the engine refuses, so callers chain them with
// && and stop at the first failure.
bool def(JSContext* cx, JS::HandleObject obj, const char* name, JS::HandleValue v,
         unsigned attrs) {
  return JS_DefineProperty(cx, obj, name, v, attrs);
}
bool def_text(JSContext* cx, JS::HandleObject obj, const char* name, std::string_view t,
              unsigned attrs) {
  // Rooted because making the string allocates, and the collector may run before the property
  // holds it.
  JS::RootedValue v(cx);
  return set_text(cx, &v, t) && def(cx, obj, name, v, attrs);
}
bool def_number(JSContext* cx, JS::HandleObject obj, const char* name, double x,
                unsigned attrs) {
  JS::RootedValue v(cx, JS::NumberValue(x));
  return def(cx, obj, name, v, attrs);
}
bool def_bool(JSContext* cx, JS::HandleObject obj, const char* name, bool b, unsigned attrs) {
  JS::RootedValue v(cx, JS::BooleanValue(b));
  return def(cx, obj, name, v, attrs);
}
bool def_object(JSContext* cx, JS::HandleObject obj, const char* name, JSObject* member,
                unsigned attrs) {
  // A null member means its maker has already failed, so callers can pass a maker's result
  // straight in and let the && chain carry the failure.
  if (!member) return false;
  // The member arrives as a raw pointer and is rooted only here, so nothing may allocate in the
  // engine between making it and this line.
  JS::RootedValue v(cx, JS::ObjectValue(*member));
  return def(cx, obj, name, v, attrs);
}
// By default the functions cannot be overwritten and, lacking JSPROP_ENUMERATE, stay out of a
// for-in over the object.
bool def_fns(JSContext* cx, JS::HandleObject obj, std::initializer_list<Fn> fns,
             unsigned attrs = JSPROP_READONLY) {
  for (const Fn& f : fns)
    if (!JS_DefineFunction(cx, obj, f.name, f.call, f.length, attrs)) return false;
  return true;
}

// Without JSPROP_PERMANENT the property stays configurable: plain assignment does not change it,
// but a script can still delete or redefine it. kFixedForGood rules that out too.
constexpr unsigned kFixed = JSPROP_READONLY | JSPROP_ENUMERATE;
constexpr unsigned kFixedForGood = JSPROP_READONLY | JSPROP_ENUMERATE | JSPROP_PERMANENT;

// Page numbers and title are copied when the scope is built, so a later change to the host does
// not show in them during the same script. Members bound to noop are there so that a script
// calling them finds a function instead of ending in a TypeError.
JSObject* host_object(JSContext* cx, const XHost& h) {
  JS::RootedObject obj(cx, JS_NewPlainObject(cx));
  if (!obj) return nullptr;
  const bool ok =
      def_fns(cx, obj,
              {{"messageBox", native<message_box>, 4}, {"resetData", native<reset_data>, 1},
               {"print", native<print>, 8}, {"beep", native<beep>, 1},
               {"gotoURL", native<goto_url>, 2}, {"setFocus", native<set_focus>, 1},
               {"response", folium_js::response, 4}, {"openList", folium_js::noop, 1},
               {"exportData", folium_js::noop, 2}, {"importData", folium_js::noop, 1},
               {"pageDown", folium_js::noop, 0}, {"pageUp", folium_js::noop, 0},
               {"getFocus", folium_js::noop, 0}}) &&
      def_number(cx, obj, "currentPage", static_cast<double>(h.page), kFixed) &&
      def_number(cx, obj, "numPages", static_cast<double>(h.page_count), kFixed) &&
      def_text(cx, obj, "name", kIdentity.host_name, kFixedForGood) &&
      def_text(cx, obj, "appType", kIdentity.app_type, kFixedForGood) &&
      def_text(cx, obj, "version", kIdentity.version, kFixedForGood) &&
      def_text(cx, obj, "variation", kIdentity.variation, kFixedForGood) &&
      def_text(cx, obj, "language", kIdentity.host_language, kFixedForGood) &&
      def_text(cx, obj, "platform", kIdentity.platform, kFixedForGood) &&
      def_bool(cx, obj, "calculationsEnabled", true, kFixed) &&
      def_bool(cx, obj, "validationsEnabled", true, kFixed) &&
      def_text(cx, obj, "title", h.title, kFixed);
  return ok ? obj.get() : nullptr;
}

// Several members share one native: both page counts use layout_page_count, both relayout calls
// use relayout, and the size and position members use zero. A change to one of these natives
// therefore changes all its members.
JSObject* layout_object(JSContext* cx) {
  JS::RootedObject obj(cx, JS_NewPlainObject(cx));
  if (!obj) return nullptr;
  const bool ok =
      def_fns(cx, obj,
              {{"page", native<layout_page>, 1}, {"absPage", native<layout_page0>, 1},
               {"pageCount", native<layout_page_count>, 0},
               {"absPageCount", native<layout_page_count>, 0},
               {"relayout", native<relayout>, 0}, {"relayoutPageArea", native<relayout>, 0},
               {"h", native<zero>, 2}, {"w", native<zero>, 2}, {"x", native<zero>, 2},
               {"y", native<zero>, 2}, {"pageSpan", native<zero>, 1}}) &&
      def_bool(cx, obj, "ready", true, kFixedForGood);
  return ok ? obj.get() : nullptr;
}

// Members are writable here, unlike on the other objects, but run_in_context reads none of them
// back after the script. The field event.change fills newText and fullText, while the member named
// `change` starts as empty text.
JSObject* event_object(JSContext* cx, const XfaEvent& event, std::size_t current) {
  JS::RootedObject obj(cx, JS_NewPlainObject(cx));
  if (!obj) return nullptr;
  constexpr unsigned kOpen = JSPROP_ENUMERATE;
  bool ok = def_text(cx, obj, "name", event.activity, kOpen) &&
            def_text(cx, obj, "newText", event.change, kOpen) &&
            def_text(cx, obj, "prevText", event.second, kOpen) &&
            def_text(cx, obj, "fullText", event.change, kOpen) &&
            def_text(cx, obj, "change", "", kOpen) &&
            def_object(cx, obj, "target", node_object(cx, current), kOpen) &&
            def_number(cx, obj, "selStart", 0, kOpen) && def_number(cx, obj, "selEnd", 0, kOpen);
  // `ok` is tested first so that no further engine call is made once one has failed.
  for (const char* flag : {"cancelAction", "reenter", "shift", "modifier", "keyDown"})
    ok = ok && def_bool(cx, obj, flag, false, kOpen);
  ok = ok && def_number(cx, obj, "commitKey", 0, kOpen) &&
       def_fns(cx, obj, {{"emit", folium_js::noop, 0}, {"reset", folium_js::noop, 0}}, 0);
  return ok ? obj.get() : nullptr;
}

// alert, response and launchURL use the same natives as messageBox, response and gotoURL of
// xfa.host, so both routes behave alike.
JSObject* app_object(JSContext* cx) {
  JS::RootedObject obj(cx, JS_NewPlainObject(cx));
  if (!obj) return nullptr;
  const bool ok =
      def_fns(cx, obj,
              {{"alert", native<message_box>, 4}, {"beep", native<beep>, 1},
               {"response", folium_js::response, 1}, {"launchURL", native<goto_url>, 2},
               {"execMenuItem", native<exec_menu_item>, 1},
               {"setTimeOut", folium_js::noop, 2}, {"setInterval", folium_js::noop, 2},
               {"clearTimeOut", folium_js::noop, 1}, {"clearInterval", folium_js::noop, 1}}) &&
      def_text(cx, obj, "viewerType", kIdentity.app_type, kFixedForGood) &&
      def_text(cx, obj, "viewerVariation", kIdentity.variation, kFixedForGood) &&
      def_number(cx, obj, "viewerVersion", kIdentity.viewer_version, kFixedForGood) &&
      def_text(cx, obj, "platform", kIdentity.platform, kFixedForGood) &&
      def_text(cx, obj, "language", kIdentity.app_language, kFixedForGood);
  return ok ? obj.get() : nullptr;
}

JSObject* console_object(JSContext* cx) {
  JS::RootedObject obj(cx, JS_NewPlainObject(cx));
  if (!obj) return nullptr;
  const bool ok = def_fns(cx, obj,
                          {{"println", native<console_println>, 1},
                           {"show", folium_js::noop, 0},
                           {"hide", folium_js::noop, 0},
                           {"clear", folium_js::noop, 0}});
  return ok ? obj.get() : nullptr;
}

// The event object is passed in, not made here, so that xfa.event and the global `event` are one
// object and a write through either is seen through both. form, record and datasets.data all stand
// for node 0, while the two resolve functions start from the script's own node.
JSObject* xfa_object(JSContext* cx, const XHost& h, JS::HandleObject event) {
  JS::RootedObject obj(cx, JS_NewPlainObject(cx));
  JS::RootedObject datasets(cx, JS_NewPlainObject(cx));
  if (!obj || !datasets) return nullptr;
  JS::RootedValue event_value(cx, JS::ObjectValue(*event));
  const bool ok =
      def_object(cx, datasets, "data", node_object(cx, 0), kFixed) &&
      def_object(cx, obj, "form", node_object(cx, 0), kFixed) &&
      def_object(cx, obj, "host", host_object(cx, h), kFixed) &&
      def_object(cx, obj, "layout", layout_object(cx), kFixed) &&
      def(cx, obj, "event", event_value, kFixed) &&
      def_object(cx, obj, "datasets", datasets, kFixed) &&
      def_object(cx, obj, "record", node_object(cx, 0), kFixed) &&
      def_object(cx, obj, "template", sink(cx), kFixed) &&
      def_object(cx, obj, "resolveNode", resolver(cx, h.current, false), kFixed) &&
      def_object(cx, obj, "resolveNodes", resolver(cx, h.current, true), kFixed) &&
      def_fns(cx, obj, {{"recalculate", native<recalculate>, 1}, {"remerge", native<relayout>, 0}});
  return ok ? obj.get() : nullptr;
}

// The names of the nodes near the script's own: its children, then its parent's, and so on
// up; a nearer node hides a farther one of the same name, and no node hides a reserved name.
bool bind_nodes(JSContext* cx, JS::HandleObject global, const XHost& h) {
  // The views point into kReserved and into the names held by h.nodes, so the node table must not
  // grow or be renamed while this set is in use.
  std::unordered_set<std::string_view> taken(kReserved.begin(), kReserved.end());
  std::vector<std::size_t> chain{h.current};
  // Climbs at most 64 parents above the script's node, giving 65 holders. The cap also ends the
  // walk if parent links form a loop, and the range check stops it at a parent index outside the
  // table.
  while (chain.size() <= 64 && h.nodes[chain.back()].parent &&
         *h.nodes[chain.back()].parent < h.nodes.size())
    chain.push_back(*h.nodes[chain.back()].parent);
  for (std::size_t holder : chain) {
    for (std::size_t child : h.nodes[holder].children) {
      if (child >= h.nodes.size()) continue;
      const HNode& c = h.nodes[child];
      // With current node Row under Table, a child Qty of Row is bound first, and a Qty directly
      // under Table is then skipped. Among siblings of one name the first in child order wins.
      if (!is_identifier(c.name) || taken.contains(c.name)) continue;
      if (!def_object(cx, global, c.name.c_str(), node_object(cx, child), JSPROP_READONLY))
        return false;
      // A repeatable node Row also gets `_Row`, the instance manager for that name under the
      // holder where it was found.
      if (c.repeatable && !c.removed &&
          !def_object(cx, global, ("_" + c.name).c_str(), instance_manager(cx, holder, c.name),
                      JSPROP_READONLY))
        return false;
      // Marked only after binding; a name skipped as no identifier never gets here.
      taken.insert(c.name);
    }
  }
  return true;
}

bool build_scope(JSContext* cx, JS::HandleObject global, const XHost& h, const XfaEvent& event,
                 std::string_view source) {
  // Made first because xfa_object stores it. The handlers and run.proxy must already be set, since
  // its target is a node object.
  JS::RootedObject event_obj(cx, event_object(cx, event, h.current));
  if (!event_obj) return false;
  JS::RootedObject xfa(cx, xfa_object(cx, h, event_obj));
  JS::RootedValue event_value(cx, JS::ObjectValue(*event_obj));
  return xfa && def_object(cx, global, "xfa", xfa, JSPROP_READONLY) &&
         def(cx, global, "event", event_value, JSPROP_READONLY) &&
         def_object(cx, global, "__xfa_this", node_object(cx, h.current), JSPROP_READONLY) &&
         def_object(cx, global, "app", app_object(cx), JSPROP_READONLY) &&
         def_object(cx, global, "console", console_object(cx), JSPROP_READONLY) &&
         def_object(cx, global, "util", folium_js::util_object(cx), JSPROP_READONLY) &&
         bind_nodes(cx, global, h) && def_text(cx, global, "__xfa_src", source, JSPROP_READONLY);
}

std::chrono::steady_clock::time_point deadline_of(const detail::XfaLimits& limits) {
  // The engine's loop budget is one microsecond per iteration; the script's time limit
  // caps it, so that a script its session stopped waiting for stops too.
  const auto now = std::chrono::steady_clock::now();
  // The longest wait that can be added to now without overflowing the clock.
  const auto room = std::chrono::steady_clock::time_point::max() - now;
  auto budget = std::chrono::duration_cast<std::chrono::nanoseconds>(room);
  // Compared in microseconds before converting, because a very large loop budget would overflow as
  // nanoseconds. A budget of 100,000 gives 100 ms; one too large to fit keeps the full room.
  if (limits.loop_budget < static_cast<std::uint64_t>(budget.count() / 1000))
    budget = std::chrono::microseconds(static_cast<std::int64_t>(limits.loop_budget));
  // The smaller limit wins: a loop budget of 5,000,000 (5 s) with a time limit of 1 s gives 1 s. A
  // negative time limit counts as zero, so the deadline is now.
  budget = std::min(budget, std::max(limits.time, std::chrono::nanoseconds(0)));
  return now + budget;
}

// What a script left behind, in plain C++ values so that it outlives the context. All three stay
// empty when the script ends in undefined; a boolean sets both truth and value.
struct Ended {
  std::optional<ScriptError> error;
  std::optional<std::string> value;
  std::optional<bool> truth;
};

void run_in_context(JSContext* cx, detail::RunState& state, XHost& h, std::string_view source,
                    const XfaEvent& event, const detail::XfaLimits& limits, Ended& ended) {
  JS::RealmOptions options;
  options.creationOptions().setSharedMemoryAndAtomicsEnabled(false);
  JS::RootedObject global(cx, JS_NewGlobalObject(cx, &detail::kGlobalClass, nullptr,
                                                 JS::FireOnNewGlobalHook, options));
  if (!global) throw InternalFault();
  JSAutoRealm realm(cx, global);
  JS::PersistentRootedObject memory_info(cx, js::gc::NewMemoryInfoObject(cx));
  if (!memory_info) throw InternalFault();
  XfaRun run(cx, h);
  state.memory_info = &memory_info;
  // state now points at locals of this function, so the pointers must be cleared before those
  // locals die.
  state.xfa = &run;
  // Declared after memory_info and run, so it is destroyed before them and clears the pointers on
  // every way out, exceptions included.
  struct Release {
    detail::RunState& state;
    ~Release() {
      state.memory_info = nullptr;
      state.xfa = nullptr;
    }
  } release{state};

  // Declared after release, so it is destroyed first, while the pointers in state are still valid.
  detail::Budget budget(cx, state);
  auto failed = [&] {
    if (state.stop == detail::Stop::Fault) throw InternalFault();
    ended.error = detail::failure(cx, state);
    // Tested again because building the error works in the engine and may itself record a fault.
    if (state.stop == detail::Stop::Fault) throw InternalFault();
  };
  // Armed before the handlers and scope are built, so the time a large form takes to bind counts
  // against the script's limit.
  budget.arm(deadline_of(limits));
  JS::RootedValue proxy(cx);
  if (!JS_GetProperty(cx, global, "Proxy", &proxy) || !proxy.isObject()) throw InternalFault();
  // Taken before the script runs, so a script that replaces the global Proxy does not affect node
  // objects made later.
  run.proxy = &proxy.toObject();
  if (!make_handlers(cx, run) || !build_scope(cx, global, h, event, source)) return failed();
  JS::RootedValue completion(cx);
  if (!detail::evaluate(cx, kProgram, "xfa", &completion)) return failed();
  if (completion.isUndefined()) return;
  // No return here: a boolean also goes on to be turned into text below.
  if (completion.isBoolean()) ended.truth = completion.toBoolean();
  // Null gives an empty result, unlike undefined, which gives none.
  if (completion.isNull()) {
    ended.value = std::string();
    return;
  }
  auto shown = text(cx, completion);
  // A failed conversion is not a script error: its exception is dropped and the result is empty
  // text. If the run was stopped meanwhile, state.stop still says so and the stop is reported.
  if (!shown) {
    JS_ClearPendingException(cx);
    if (state.stop != detail::Stop::None) return failed();
  }
  ended.value = shown.value_or(std::string());
}

// Holds the error kind alone, so changes the host recorded before the fault are not passed on.
XfaOutcome internal_error() {
  XfaOutcome out;
  out.error = ScriptError::of(ScriptErrorKind::InternalError);
  return out;
}

}  // namespace

// ASCII only: `Row_1` and `$x` pass, while `1Row`, `Line-2`, `for`, an empty name and names with
// accented letters do not.
bool is_identifier(std::string_view name) {
  auto letter = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$';
  };
  if (name.empty() || !letter(name[0])) return false;
  for (char c : name.substr(1))
    if (!letter(c) && !(c >= '0' && c <= '9')) return false;
  return std::find(kKeywords.begin(), kKeywords.end(), name) == kKeywords.end();
}

// Makes the engine ready once per process, so that the first script of a document does
// not pay for it inside its own time limit.
void warm_up() {
  static std::once_flag once;
  // If the body throws, the flag stays unset and the next call tries again.
  std::call_once(once, [] {
    if (!detail::start_engine()) throw InternalFault();
    // Declared before the context, so it outlives it.
    detail::RunState state;
    state.held_cap = kMaxHeapBytes;
    detail::ContextPtr cx = detail::new_context(state, detail::stack_quota(64));
    if (!cx) throw InternalFault();
    JS::RealmOptions options;
    JS::RootedObject global(cx.get(), JS_NewGlobalObject(cx.get(), &detail::kGlobalClass, nullptr,
                                                         JS::FireOnNewGlobalHook, options));
    // Returning normally counts as done: the engine has started, and only the trial script below
    // is skipped for good.
    if (!global) return;
    JSAutoRealm realm(cx.get(), global);
    JS::RootedValue ignored(cx.get());
    // Has the same shape as kProgram, a direct eval inside a called function, so it takes the path
    // real scripts will take.
    if (!detail::evaluate(cx.get(), "(function () { return eval('0'); }).call({})", "warm",
                          &ignored))
      JS_ClearPendingException(cx.get());
  });
}

XfaOutcome run_xfa(std::string_view source, XfaNode root, const XfaEvent& event,
                   const detail::XfaDoc& doc, const detail::XfaLimits& limits) {
  try {
    // Must come before run_in_context, which sets the deadline.
    warm_up();
    XHost h(std::move(root), event.target, std::string(doc.title), doc.page, doc.page_count);
    detail::RunState state;
    state.held_cap = kMaxHeapBytes;
    Ended ended;
    {
      // The context lives only in this block, while h and state outlive it because its native
      // functions reach both.
      detail::ContextPtr cx = detail::new_context(state, detail::stack_quota(limits.depth));
      if (!cx) throw InternalFault();
      run_in_context(cx.get(), state, h, source, event, limits, ended);
    }
    // Catches a fault recorded without run_in_context throwing, including one from closing the
    // context.
    if (state.stop == detail::Stop::Fault) throw InternalFault();
    // Taken even when the script failed, so what the host recorded before a script error is
    // returned along with that error.
    XfaOutcome out = h.take_outcome();
    out.error = std::move(ended.error);
    out.truth = ended.truth;
    // Tests presence, not length: a script ending in null sets an empty result, one ending in
    // undefined sets none.
    if (ended.value) {
      auto [shown, cut] = clip_value(*ended.value);
      out.result = std::move(shown);
      if (cut)
        out.notes.push_back(ScriptNote::of(ScriptNoteKind::ResultCut, kMaxValueChars));
    }
    return out;
  } catch (...) {
    // Catches everything, allocation failures included, which is how the call keeps its promise
    // never to fail.
    return internal_error();
  }
}

}  // namespace folium_js::xfa
