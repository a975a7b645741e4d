#pragma once
// What an XFA script sees of the form and of its viewer: node objects (proxies over the
// script host's node table), list objects, instance managers, the sink that stands for the
// parts of the object model this program does not model, and the host functions. None of
// them touches the document: changes are recorded by the host as effects.

#include <jsapi.h>
#include <js/CallArgs.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine_module.hpp"
#include "folium/js/xfa_host.hpp"

namespace folium_js::xfa {

// One XFA run as its native functions see it, reached through the run's state.
struct XfaRun {
  explicit XfaRun(JSContext* cx, XHost& h)
      : host(&h), node_handler(cx), sink_handler(cx), proxy(cx) {}
  XHost* host;
  JS::PersistentRootedObject node_handler;
  JS::PersistentRootedObject sink_handler;
  JS::PersistentRootedObject proxy;  // the Proxy constructor of the run's global
};

inline constexpr const char* kNoHost = "the XFA script host is not set up";
inline constexpr const char* kNotANode = "not an XFA node";

// The run's XFA state, or a pending "the XFA script host is not set up".
XfaRun* xfa_run(JSContext* cx);
XHost* host(JSContext* cx);

// Makes the proxy handlers of node objects and sinks; false with an exception pending.
bool make_handlers(JSContext* cx, XfaRun& run);

// A new node object for `index`; null with an exception pending.
JSObject* node_object(JSContext* cx, std::size_t index);
// The node index of a node object, or a pending "not an XFA node".
std::optional<std::size_t> node_index(JSContext* cx, JS::HandleValue value);
// A snapshot list of nodes with "length" and "item".
JSObject* list_object(JSContext* cx, const std::vector<std::size_t>& nodes);
// The instance manager of `name` under `parent`.
JSObject* instance_manager(JSContext* cx, std::size_t parent, std::string_view name);
// A new sink: every member read gives another sink, every write is dropped.
JSObject* sink(JSContext* cx);
// The resolve function bound to `node`: one node object (or null), or a list.
JSObject* resolver(JSContext* cx, std::size_t node, bool list);
// The script value of a node's value: null when empty, a number for a numeric field
// whose text reads as one, else the text.
bool value_js(JSContext* cx, const HNode* node, JS::MutableHandleValue out);

// The first live child of `node` named exactly `name`.
std::optional<std::size_t> child_named(const std::vector<HNode>& nodes, std::size_t node,
                                       std::string_view name);

// Host functions, as bodies for `native`.
bool message_box(JSContext* cx, JS::CallArgs& args);
bool beep(JSContext* cx, JS::CallArgs& args);
bool print(JSContext* cx, JS::CallArgs& args);
bool goto_url(JSContext* cx, JS::CallArgs& args);
bool exec_menu_item(JSContext* cx, JS::CallArgs& args);
bool console_println(JSContext* cx, JS::CallArgs& args);
bool set_focus(JSContext* cx, JS::CallArgs& args);
bool reset_data(JSContext* cx, JS::CallArgs& args);
bool recalculate(JSContext* cx, JS::CallArgs& args);
bool relayout(JSContext* cx, JS::CallArgs& args);
bool layout_page(JSContext* cx, JS::CallArgs& args);
bool layout_page0(JSContext* cx, JS::CallArgs& args);
bool layout_page_count(JSContext* cx, JS::CallArgs& args);
bool zero(JSContext* cx, JS::CallArgs& args);

// Whether a node name may become a global variable of a script.
bool is_identifier(std::string_view name);

// One JavaScript script in a fresh context with the XFA scope; never fails as a call.
XfaOutcome run_xfa(std::string_view source, XfaNode root, const XfaEvent& event,
                   const detail::XfaDoc& doc, const detail::XfaLimits& limits);

}  // namespace folium_js::xfa
