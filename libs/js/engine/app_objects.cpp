// The app, util, console, display, color and event objects. None of their members
// reaches the user or the system: alerts, beeps and addresses come back as data.

#include <js/Array.h>
#include <js/PropertyAndElement.h>

#include <variant>

#include "host_functions.hpp"
#include "engine/values.hpp"

namespace folium_js {

bool alert(JSContext* cx, JS::CallArgs& args) {
  auto msg = message(cx, args.get(0), "cMsg");
  // The size is taken while the string is still whole, before the move below. A failure here or in
  // the borrow leaves `messages` untouched.
  if (!msg || !hold(cx, held(*msg))) return false;
  auto host = folium_js::host(cx, Borrow::Write);
  if (!host) return false;
  (*host)->messages.push_back(std::move(*msg));
  // The script gets its answer at once and always the same one; arguments after the first are not
  // read.
  args.rval().setInt32(1);
  return true;
}

bool beep(JSContext* cx, JS::CallArgs& args) {
  args.rval().setUndefined();
  return add_request(cx, request::Beep{});
}

bool launch_url(JSContext* cx, JS::CallArgs& args) {
  // Only the first argument is used, although the function is registered with a length of 2. A
  // missing one arrives as undefined, since CallArgs::get does not read past the end.
  auto url = message(cx, args.get(0), "cURL");
  if (!url) return false;
  args.rval().setUndefined();
  return add_request(cx, request::LaunchUrl{std::move(*url)});
}

// Timers are accepted and never fire: the code given is never evaluated.
bool timer(JSContext* cx, JS::CallArgs& args) {
  // Each call returns a new empty object for the script to keep as its handle. It needs no
  // identity, because clearTimeOut and clearInterval are registered as noop.
  JSObject* obj = JS_NewPlainObject(cx);
  if (!obj) return false;
  args.rval().setObject(*obj);
  return true;
}

bool println(JSContext* cx, JS::CallArgs& args) {
  auto line = text(cx, args.get(0));
  if (!line || !hold(cx, held(*line))) return false;
  auto host = folium_js::host(cx, Borrow::Write);
  if (!host) return false;
  (*host)->console.push_back(std::move(*line));
  args.rval().setUndefined();
  return true;
}

bool console_clear(JSContext* cx, JS::CallArgs& args) {
  auto host = folium_js::host(cx, Borrow::Write);
  if (!host) return false;
  // Added up with the same held() measure that println uses for each line, so clearing gives back
  // what printing took. The sum must be complete before the list is emptied.
  std::size_t freed = 0;
  for (const std::string& line : (*host)->console) freed += held(line);
  rehold(cx, freed, 0);
  (*host)->console.clear();
  args.rval().setUndefined();
  return true;
}

bool define_functions(JSContext* cx, JS::HandleObject obj,
                      std::span<const HostFunction> functions) {
  // The length only sets the function's `length` property and does not enforce an argument count.
  // Attributes of 0 leave the members writable and configurable but hidden from for-in. On failure
  // the object may be left with part of its members; object_with then drops it.
  for (const HostFunction& f : functions)
    if (!JS_DefineFunction(cx, obj, f.name, f.call, f.length, 0)) return false;
  return true;
}

namespace {

// Defining a function can trigger garbage collection, so the object stays rooted while it is
// filled. The returned pointer is no longer rooted, and the caller must root it before anything
// else allocates.
JSObject* object_with(JSContext* cx, std::span<const HostFunction> functions) {
  JS::RootedObject obj(cx, JS_NewPlainObject(cx));
  if (!obj || !define_functions(cx, obj, functions)) return nullptr;
  return obj;
}

// Constants scripts read: read-only, not enumerable, not configurable.
constexpr unsigned kConstant = JSPROP_READONLY | JSPROP_PERMANENT;

bool define_string(JSContext* cx, JS::HandleObject obj, const char* name, std::string_view value,
                   unsigned attrs) {
  // Rooted because defining the property can itself allocate and collect. A failed string makes
  // the result false without touching the object.
  JS::RootedString str(cx, new_string(cx, value));
  return str && JS_DefineProperty(cx, obj, name, str, attrs);
}

}  // namespace

JSObject* app_object(JSContext* cx) {
  // native<> adapts functions written against CallArgs to the type of HostFunction::call, while
  // response and noop are entered as they are. Both timer names share one function.
  static constexpr HostFunction kMembers[] = {
      {"alert", native<alert>, 1},      {"beep", native<beep>, 0},
      {"response", response, 1},        {"launchURL", native<launch_url>, 2},
      {"setTimeOut", native<timer>, 2}, {"setInterval", native<timer>, 2},
      {"clearTimeOut", noop, 1},        {"clearInterval", noop, 1},
  };
  JS::RootedObject app(cx, object_with(cx, kMembers));
  if (!app) return nullptr;
  // The values scripts test to learn which viewer runs them; kept as those scripts expect.
  if (!define_string(cx, app, "viewerType", "Exchange-Pro", kConstant) ||
      !define_string(cx, app, "viewerVariation", "Full", kConstant) ||
      !JS_DefineProperty(cx, app, "viewerVersion", 24, kConstant) ||
      !JS_DefineProperty(cx, app, "formsVersion", 24, kConstant) ||
      !define_string(cx, app, "platform", "WIN", kConstant) ||
      !define_string(cx, app, "language", "ENU", kConstant)) {
    return nullptr;
  }
  return app;
}

JSObject* util_object(JSContext* cx) {
  static constexpr HostFunction kMembers[] = {
      {"printf", native<printf>, 1},
      {"printd", native<printd>, 2},
      {"printx", native<printx>, 2},
  };
  return object_with(cx, kMembers);
}

JSObject* console_object(JSContext* cx) {
  static constexpr HostFunction kMembers[] = {
      {"println", native<println>, 1},
      {"show", noop, 0},
      {"hide", noop, 0},
      {"clear", native<console_clear>, 0},
  };
  return object_with(cx, kMembers);
}

JSObject* display_object(JSContext* cx) {
  JS::RootedObject display(cx, JS_NewPlainObject(cx));
  if (!display) return nullptr;
  static constexpr std::pair<const char*, int> kValues[] = {
      {"visible", 0}, {"hidden", 1}, {"noPrint", 2}, {"noView", 3}};
  for (const auto& [name, value] : kValues) {
    // Read-only and permanent like the constants of app, but enumerable, so a for-in loop lists
    // them.
    if (!JS_DefineProperty(cx, display, name, value, JSPROP_ENUMERATE | kConstant)) {
      return nullptr;
    }
  }
  return display;
}

JSObject* color_object(JSContext* cx) {
  using Component = std::variant<int, double>;
  struct Colour {
    const char* name;
    const char* space;
    // An initializer_list does not own its elements. Initialising the static table with nested
    // braces gives them the lifetime of the table; assigning a braced list to this member later
    // would leave it dangling.
    std::initializer_list<Component> components;
  };
  static const Colour kColours[] = {
      {"transparent", "T", {}},
      {"black", "G", {0}},
      {"white", "G", {1}},
      {"red", "RGB", {1, 0, 0}},
      {"green", "RGB", {0, 1, 0}},
      {"blue", "RGB", {0, 0, 1}},
      {"cyan", "CMYK", {1, 0, 0, 0}},
      {"magenta", "CMYK", {0, 1, 0, 0}},
      {"yellow", "CMYK", {0, 0, 1, 0}},
      {"dkGray", "G", {0.25}},
      {"gray", "G", {0.5}},
      {"ltGray", "G", {0.75}},
  };
  JS::RootedObject color(cx, JS_NewPlainObject(cx));
  if (!color) return nullptr;
  for (const Colour& c : kColours) {
    // The vector roots what is appended, so the string survives the allocation of the array. Red
    // becomes ["RGB", 1, 0, 0], dkGray ["G", 0.25], and transparent just ["T"].
    JS::RootedValueVector items(cx);
    JSString* space = JS_NewStringCopyZ(cx, c.space);
    if (!space || !items.append(JS::StringValue(space))) return nullptr;
    for (const Component& part : c.components) {
      const JS::Value v = std::holds_alternative<int>(part)
                              ? JS::Int32Value(std::get<int>(part))
                              : JS::DoubleValue(std::get<double>(part));
      if (!items.append(v)) return nullptr;
    }
    JS::RootedObject array(cx, JS::NewArrayObject(cx, items));
    // Without kConstant, scripts can replace a colour or change its array, and later readers of
    // this object see the change.
    if (!array || !JS_DefineProperty(cx, color, c.name, array, JSPROP_ENUMERATE)) return nullptr;
  }
  return color;
}

JSObject* event_object(JSContext* cx, const Event& event) {
  JS::RootedObject obj(cx, JS_NewPlainObject(cx));
  if (!obj) return nullptr;
  // Enumerable and nothing more: scripts can assign to each member, as in event.rc = false.
  constexpr unsigned kMember = JSPROP_ENUMERATE;
  // Stays null when the event names no target, while targetName is then an empty string.
  JS::RootedValue target(cx, JS::NullValue());
  if (event.target_name) {
    JSObject* field = field_object(cx, *event.target_name);
    if (!field) return nullptr;
    // The raw field pointer goes into the rooted value before anything else can allocate.
    target.setObject(*field);
  }
  const std::string target_name = event.target_name.value_or(std::string());
  // change and changeEx carry the same text, and rc starts out true. The selection, commitKey,
  // modifier and shift members are fixed at 0 or false, whatever the event.
  if (!define_string(cx, obj, "name", event.name, kMember) ||
      !define_string(cx, obj, "type", event.type_name, kMember) ||
      !define_string(cx, obj, "value", event.value, kMember) ||
      !define_string(cx, obj, "change", event.change, kMember) ||
      !define_string(cx, obj, "changeEx", event.change, kMember) ||
      !JS_DefineProperty(cx, obj, "willCommit",
                         event.will_commit ? JS::TrueHandleValue : JS::FalseHandleValue, kMember) ||
      !JS_DefineProperty(cx, obj, "rc", JS::TrueHandleValue, kMember) ||
      !JS_DefineProperty(cx, obj, "target", target, kMember) ||
      !define_string(cx, obj, "targetName", target_name, kMember) ||
      !JS_DefineProperty(cx, obj, "selStart", 0, kMember) ||
      !JS_DefineProperty(cx, obj, "selEnd", 0, kMember) ||
      !JS_DefineProperty(cx, obj, "commitKey", 0, kMember) ||
      !JS_DefineProperty(cx, obj, "modifier", JS::FalseHandleValue, kMember) ||
      !JS_DefineProperty(cx, obj, "shift", JS::FalseHandleValue, kMember)) {
    return nullptr;
  }
  return obj;
}

}  // namespace folium_js
