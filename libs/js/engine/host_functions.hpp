#pragma once
// The host functions that scripts call, in the engine's calling form through `native`,
// and the builders of the objects that hold them.

#include <jsapi.h>
#include <js/CallArgs.h>

#include <span>
#include <string_view>

#include "folium/js/records.hpp"

namespace folium_js {

// Document-level functions and accessors.
bool get_field(JSContext* cx, JS::CallArgs& args);
bool get_nth_field_name(JSContext* cx, JS::CallArgs& args);
bool reset_form(JSContext* cx, JS::CallArgs& args);
bool print(JSContext* cx, JS::CallArgs& args);
bool submit_form(JSContext* cx, JS::CallArgs& args);
bool num_fields(JSContext* cx, JS::CallArgs& args);
bool page_num_get(JSContext* cx, JS::CallArgs& args);
bool page_num_set(JSContext* cx, JS::CallArgs& args);

// app and console.
bool alert(JSContext* cx, JS::CallArgs& args);
bool beep(JSContext* cx, JS::CallArgs& args);
bool launch_url(JSContext* cx, JS::CallArgs& args);
bool timer(JSContext* cx, JS::CallArgs& args);
bool println(JSContext* cx, JS::CallArgs& args);
bool console_clear(JSContext* cx, JS::CallArgs& args);

// util.
bool printf(JSContext* cx, JS::CallArgs& args);
bool printd(JSContext* cx, JS::CallArgs& args);
bool printx(JSContext* cx, JS::CallArgs& args);

// A function scripts call by `name`, with the argument count its `length` reports.
struct HostFunction {
  const char* name;
  JSNative call;
  unsigned length;
};

// Defines each of `functions` on `obj`; false when the engine refused one.
bool define_functions(JSContext* cx, JS::HandleObject obj, std::span<const HostFunction> functions);

// Objects.
JSObject* field_object(JSContext* cx, std::string_view name);
JSObject* color_object(JSContext* cx);
JSObject* app_object(JSContext* cx);
JSObject* util_object(JSContext* cx);
JSObject* console_object(JSContext* cx);
JSObject* display_object(JSContext* cx);
JSObject* event_object(JSContext* cx, const Event& event);

// Installs every global of a run on `global` in order; false when the engine refused a
// definition (an exception is then pending). `event_out` receives the run's event object.
bool install_globals(JSContext* cx, JS::HandleObject global, const Event& event,
                     JS::MutableHandleObject event_out);

}  // namespace folium_js
