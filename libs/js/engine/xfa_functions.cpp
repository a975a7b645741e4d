// The viewer functions of XFA scripts. Each asks the script host to record an effect, or
// answers from the session's page data; none touches the document, a file, the network or
// a window: printing, saving, opening an address and moving the focus come back as
// requests the runner may honour.

#include <js/PropertyAndElement.h>

#include "engine/values.hpp"
#include "xfa_objects.hpp"

namespace folium_js::xfa {
namespace {

bool record(JSContext* cx, JS::CallArgs& args, XfaEffect e) {
  XHost* h = host(cx);
  if (!h) return false;
  h->push(std::move(e));
  args.rval().setUndefined();
  return true;
}

bool page_number(JSContext* cx, JS::CallArgs& args, std::uint64_t (*of)(const XHost&)) {
  XHost* h = host(cx);
  if (!h) return false;
  args.rval().setNumber(static_cast<double>(of(*h)));
  return true;
}

}  // namespace

bool message_box(JSContext* cx, JS::CallArgs& args) {
  auto said = text(cx, args.get(0));
  if (!said) return false;
  XHost* h = host(cx);
  if (!h) return false;
  h->push(effect::Message{clip(*said)});
  args.rval().setInt32(1);
  return true;
}

bool beep(JSContext* cx, JS::CallArgs& args) { return record(cx, args, effect::Beep{}); }
bool print(JSContext* cx, JS::CallArgs& args) { return record(cx, args, effect::Print{}); }
bool recalculate(JSContext* cx, JS::CallArgs& args) {
  return record(cx, args, effect::Recalculate{});
}
bool relayout(JSContext* cx, JS::CallArgs& args) { return record(cx, args, effect::Relayout{}); }

bool goto_url(JSContext* cx, JS::CallArgs& args) {
  auto address = text(cx, args.get(0));
  if (!address) return false;
  return record(cx, args, effect::GotoUrl{std::move(*address)});
}

bool exec_menu_item(JSContext* cx, JS::CallArgs& args) {
  auto item = text(cx, args.get(0));
  if (!item) return false;
  if (*item == "Save" || *item == "SaveAs") return record(cx, args, effect::Save{});
  if (*item == "Print") return record(cx, args, effect::Print{});
  args.rval().setUndefined();
  return true;
}

bool console_println(JSContext* cx, JS::CallArgs& args) {
  auto line = text(cx, args.get(0));
  if (!line) return false;
  XHost* h = host(cx);
  if (!h) return false;
  h->console_line(*line);
  args.rval().setUndefined();
  return true;
}

bool set_focus(JSContext* cx, JS::CallArgs& args) {
  std::optional<std::string> target;
  if (args.get(0).isObject()) {
    if (auto index = node_index(cx, args.get(0))) {
      XHost* h = host(cx);
      if (!h) return false;
      target = *index < h->nodes.size() ? h->nodes[*index].som : std::string();
    } else {
      // An object that is not a node object names its target by its text.
      JS_ClearPendingException(cx);
    }
  }
  if (!target) {
    auto named = text(cx, args.get(0));
    if (!named) return false;
    XHost* h = host(cx);
    if (!h) return false;
    const std::vector<std::size_t> found = resolve_som(*h, h->current, *named);
    target = found.empty() ? *named : h->nodes[found.front()].som;
  }
  return record(cx, args, effect::SetFocus{std::move(*target)});
}

bool reset_data(JSContext* cx, JS::CallArgs& args) {
  auto names = text(cx, args.get(0));
  if (!names) return false;
  XHost* h = host(cx);
  if (!h) return false;
  folium_js::xfa::reset_data(*h, *names);
  args.rval().setUndefined();
  return true;
}

bool layout_page(JSContext* cx, JS::CallArgs& args) {
  return page_number(cx, args, [](const XHost& h) { return h.page + 1; });
}
bool layout_page0(JSContext* cx, JS::CallArgs& args) {
  return page_number(cx, args, [](const XHost& h) { return h.page; });
}
bool layout_page_count(JSContext* cx, JS::CallArgs& args) {
  return page_number(cx, args, [](const XHost& h) { return h.page_count; });
}
bool zero(JSContext*, JS::CallArgs& args) {
  args.rval().setInt32(0);
  return true;
}

}  // namespace folium_js::xfa
