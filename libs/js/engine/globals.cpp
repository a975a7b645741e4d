// The document-level globals: the nine functions, numFields, pageNum, numPages,
// documentFileName and info, and the order in which every global is installed.

#include <js/Array.h>
#include <js/Conversions.h>
#include <js/PropertyAndElement.h>

#include <cmath>

#include "host_functions.hpp"
#include "engine/values.hpp"

namespace folium_js {

// Looks for an exact name first, then for the first field below it in the dotted hierarchy:
// "address" finds "address.city" if no field is called "address". The object is bound to the full
// name that was found. No match gives null, not an error.
bool get_field(JSContext* cx, JS::CallArgs& args) {
  auto name = text(cx, args.get(0));
  if (!name) return false;
  std::string found;
  bool matched = false;
  {
    // The borrow lasts only for this block. The argument is converted before it and the field
    // object is built after it, so no engine work happens while the host is held.
    auto host = folium_js::host(cx, Borrow::Read);
    if (!host) return false;
    for (const FieldState& field : (*host)->fields) {
      if (field.name == *name) {
        found = field.name;
        matched = true;
        break;
      }
    }
    // A separate pass, so that an exact match late in the list still wins over a child that comes
    // earlier.
    if (!matched) {
      const std::string prefix = *name + ".";
      for (const FieldState& field : (*host)->fields) {
        if (field.name.starts_with(prefix)) {
          found = field.name;
          matched = true;
          break;
        }
      }
    }
  }
  if (!matched) {
    args.rval().setNull();
    return true;
  }
  JSObject* obj = field_object(cx, found);
  if (!obj) return false;
  args.rval().setObject(*obj);
  return true;
}

bool get_nth_field_name(JSContext* cx, JS::CallArgs& args) {
  double n = 0;
  if (!JS::ToNumber(cx, args.get(0), &n)) return false;
  const std::uint64_t index = to_index(n);
  std::string name;
  {
    auto host = folium_js::host(cx, Borrow::Read);
    if (!host) return false;
    // An index past the last field gives null, so a script can loop until it sees one.
    if (index >= (*host)->fields.size()) {
      args.rval().setNull();
      return true;
    }
    name = (*host)->fields[index].name;
  }
  return set_text(cx, args.rval(), name);
}

// Resets nothing itself; the converted names go into a request.
bool reset_form(JSContext* cx, JS::CallArgs& args) {
  auto names = strings(cx, args.get(0));
  if (!names) return false;
  args.rval().setUndefined();
  return add_request(cx, request::Reset{std::move(*names)});
}

bool print(JSContext* cx, JS::CallArgs& args) {
  args.rval().setUndefined();
  return add_request(cx, request::Print{});
}

// Accepts the address directly or as the cURL member of an options object: submitForm("u") and
// submitForm({cURL: "u"}) file the same request.
bool submit_form(JSContext* cx, JS::CallArgs& args) {
  std::optional<std::string> url;
  bool plain_object = false;
  if (args.get(0).isObject()) {
    JS::RootedObject obj(cx, &args.get(0).toObject());
    bool is_array = false;
    if (!JS::IsArrayObject(cx, obj, &is_array)) return false;
    // Arrays are objects too, but they are converted as a whole below instead of being asked for
    // cURL.
    if (!is_array) {
      plain_object = true;
      JS::RootedValue member(cx);
      if (!JS_GetProperty(cx, obj, "cURL", &member)) return false;
      url = text(cx, member);
    }
  }
  if (!plain_object) url = text(cx, args.get(0));
  // Covers both paths: an empty optional means that the conversion to text failed.
  if (!url) return false;
  args.rval().setUndefined();
  return add_request(cx, request::Submit{std::move(*url)});
}

// Counts at each read rather than once at installation.
bool num_fields(JSContext* cx, JS::CallArgs& args) {
  auto host = folium_js::host(cx, Borrow::Read);
  if (!host) return false;
  args.rval().setNumber(static_cast<double>((*host)->fields.size()));
  return true;
}

bool page_num_get(JSContext* cx, JS::CallArgs& args) {
  auto host = folium_js::host(cx, Borrow::Read);
  if (!host) return false;
  args.rval().setNumber(static_cast<double>((*host)->doc.page));
  return true;
}

bool page_num_set(JSContext* cx, JS::CallArgs& args) {
  double n = 0;
  if (!JS::ToNumber(cx, args.get(0), &n)) return false;
  std::uint64_t page = to_index(n);
  // Room for the request is taken before the write borrow, so a refusal leaves both the page and
  // the request list untouched.
  if (!hold(cx, held(Request(request::Page{})))) return false;
  auto host = folium_js::host(cx, Borrow::Write);
  if (!host) return false;
  const std::uint64_t count = (*host)->doc.page_count;
  // Pages count from 0 and are clamped to the last one: with 5 pages, 9 becomes 4. The test for
  // zero pages keeps count - 1 from wrapping round. The same clamped page then goes into the
  // document state and the request, so a later read of pageNum agrees with what was requested.
  page = count == 0 ? 0 : std::min(page, count - 1);
  (*host)->doc.page = page;
  (*host)->requests.emplace_back(request::Page{page});
  args.rval().setUndefined();
  return true;
}

namespace {

// The new string is rooted because defining the property may allocate and so collect.
bool define_text(JSContext* cx, JS::HandleObject obj, const char* name, std::string_view value,
                 unsigned attrs) {
  JS::RootedString str(cx, new_string(cx, value));
  if (!str) return false;
  return JS_DefineProperty(cx, obj, name, str, attrs);
}

// Takes the result of a maker function directly: null means that the making failed and is passed
// on as false.
bool define_object(JSContext* cx, JS::HandleObject global, const char* name, JSObject* made,
                   unsigned attrs) {
  if (!made) return false;
  JS::RootedObject obj(cx, made);
  return JS_DefineProperty(cx, global, name, obj, attrs);
}

}  // namespace

// Fills a new global and hands back the event object through `event_out`. On false the global may
// be partly filled, as nothing already defined is removed.
bool install_globals(JSContext* cx, JS::HandleObject global, const Event& event,
                     JS::MutableHandleObject event_out) {
  static constexpr HostFunction kFunctions[] = {
      {"getField", native<get_field>, 1},
      {"getNthFieldName", native<get_nth_field_name>, 1},
      {"resetForm", native<reset_form>, 1},
      {"print", native<print>, 1},
      {"submitForm", native<submit_form>, 1},
      {"mailDoc", noop, 1},
      {"calculateNow", noop, 0},
      {"syncAnnotScan", noop, 0},
      {"dirty", noop, 0},
  };
  if (!define_functions(cx, global, kFunctions)) return false;

  // What is needed from the host is copied out under a short borrow, so that none is held while
  // the engine creates objects.
  std::string file_name;
  std::vector<std::pair<std::string, std::string>> info;
  std::uint64_t page_count = 0;
  {
    auto host = folium_js::host(cx, Borrow::Read);
    if (!host) return false;
    file_name = (*host)->doc.file_name;
    info = (*host)->doc.info;
    page_count = (*host)->doc.page_count;
  }

  JS::RootedObject info_obj(cx, JS_NewPlainObject(cx));
  if (!info_obj) return false;
  for (const auto& [key, value] : info) {
    JS::RootedString str(cx, new_string(cx, value));
    JS::RootedString key_str(cx, new_string(cx, key));
    if (!str || !key_str) return false;
    JS::RootedId id(cx);
    // Keys are document text, so they go through a string id instead of a char pointer, which
    // would not carry UTF-8 or an embedded zero. If a key occurs twice, the later value replaces
    // the earlier.
    if (!JS_StringToId(cx, key_str, &id)) return false;
    JS::RootedValue v(cx, JS::StringValue(str));
    if (!JS_DefinePropertyById(cx, info_obj, id, v, JSPROP_ENUMERATE)) return false;
  }

  // These are accessors because they read the live host; numPages and documentFileName below are
  // plain values taken once.
  if (!JS_DefineProperty(cx, global, "numFields", native<num_fields>, nullptr, 0) ||
      !JS_DefineProperty(cx, global, "pageNum", native<page_num_get>, native<page_num_set>, 0)) {
    return false;
  }
  constexpr unsigned kFixed = JSPROP_ENUMERATE | JSPROP_READONLY;
  if (!JS_DefineProperty(cx, global, "numPages", static_cast<double>(page_count), kFixed) ||
      !define_text(cx, global, "documentFileName", file_name, kFixed)) {
    return false;
  }
  // Configurable, neither writable nor enumerable.
  constexpr unsigned kHostObject = JSPROP_READONLY;
  // Each maker runs inside its own define call, so its object is rooted before the next one is
  // made. Creating them all first would leave raw pointers exposed to a collection.
  if (!JS_DefineProperty(cx, global, "info", info_obj, kHostObject) ||
      !define_object(cx, global, "app", app_object(cx), kHostObject) ||
      !define_object(cx, global, "util", util_object(cx), kHostObject) ||
      !define_object(cx, global, "console", console_object(cx), kHostObject) ||
      !define_object(cx, global, "display", display_object(cx), kHostObject) ||
      !define_object(cx, global, "color", color_object(cx), kHostObject)) {
    return false;
  }
  JS::RootedObject event_obj(cx, event_object(cx, event));
  if (!event_obj || !JS_DefineProperty(cx, global, "event", event_obj, JSPROP_ENUMERATE)) {
    return false;
  }
  // The caller gets the object itself because `event` is writable: a script that assigns to the
  // global does not change which object the caller reads.
  event_out.set(event_obj);
  return true;
}

}  // namespace folium_js
