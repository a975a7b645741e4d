/*
 * Turns one JSON request into an Outcome that frame_step acts on: an answer or error now, a value
 * held back for some passes, or a screenshot to wait for. The method name picks a branch, and the
 * branches that read parameters here do so before they change the window. Window, file and command
 * work goes through the Window or a Host made for the call, while pointer and keyboard methods
 * work through FrameShared.
 */
#include "folium/ui/control/dispatch.hpp"

#include <cmath>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>
#include "folium/ui/control/dock.hpp"
#include "folium/ui/control/host.hpp"
#include "folium/ui/control/input.hpp"
#include "folium/ui/control/params.hpp"
#include "folium/ui/control/queries.hpp"
#include "folium/ui/control/window.hpp"
#include "folium/ui/control/wire.hpp"
#include "loom/ui/gui/context.hpp"
#include "loom/ui/gui/window_metrics.hpp"

namespace folium_ui::control {

namespace {

using nlohmann::json;

// The window's drawing area in points and its pixels per point.
json window_member_json(loom_ui::gui::Context& ctx) {
  // Without metrics the reply still has all three members: a size of 0 by 0 at 1 pixel per point.
  float w = 0, h = 0, ppp = 1;
  if (const auto metrics = loom_ui::gui::window_metrics(ctx))
    w = metrics->size.x, h = metrics->size.y, ppp = metrics->pixels_per_point;
  return json{{"height", measure(h)}, {"pixels_per_point", measure(ppp)}, {"width", measure(w)}};
}

// Host and dock calls end in a Reply; its two sides become AnswerNow and ErrorNow, which
// frame_step sends back in the same step.
Outcome finished_reply(Reply reply) {
  if (reply) return AnswerNow{std::move(*reply)};
  return ErrorNow{std::move(reply.error())};
}

template <typename T>
std::optional<ErrorNow> reader_failed(const std::expected<T, std::string>& value) {
  if (value) return std::nullopt;
  return ErrorNow{value.error()};
}

}  // namespace

Outcome dispatch(Window& window, loom_ui::gui::Context& ctx, FrameShared& shared,
                 const json& request) {
  // Static, because params below is a reference and is bound to it when the request has no params.
  static const json kNull = nullptr;
  // A request that is no object, or whose method is absent or not a string, gives an empty name
  // and so ends in the unknown method error.
  const auto method_it = request.is_object() ? request.find("method") : request.end();
  const std::string method = method_it != request.end() && method_it->is_string()
                                 ? method_it->get<std::string>()
                                 : std::string();
  const auto params_it = request.is_object() ? request.find("params") : request.end();
  const json& params = params_it != request.end() ? *params_it : kNull;
  Host host(window);

  if (method == "ui.dock" || method == "ui.dock.reset")
    if (auto reply = dock_method(window, method, params)) return finished_reply(std::move(*reply));
  if (method == "ui.state") {
    json state = host.state();
    state["window"] = window_member_json(ctx);
    // Asked for only: the counts walk every document.
    if (const auto memory = params.is_object() ? params.find("memory") : params.end();
        memory != params.end() && memory->is_boolean() && memory->get<bool>())
      state["memory"] = host.memory(ctx);
    return AnswerNow{std::move(state)};
  }
  if (method == "ui.commands") return AnswerNow{host.commands()};
  if (method == "ui.command") {
    auto id = string_param(params, method, "id");
    if (auto e = reader_failed(id)) return *e;
    // Host::command searches only the command table, and Host::commands lists ui.dock apart from
    // that table, so this id goes to dock_method first.
    if (*id == "ui.dock") {
      if (auto reply = dock_method(window, method, params)) return finished_reply(std::move(*reply));
    }
    return finished_reply(host.command(*id));
  }
  if (method == "ui.set") {
    const auto value = params.is_object() ? params.find("value") : params.end();
    // An explicit null counts as given; only an absent value, or params that are no object, is
    // refused, before key is looked at.
    if (value == params.end()) return ErrorNow{"ui.set: missing parameter value"};
    const std::string text = value->is_string() ? value->get<std::string>() : compact(*value);
    auto key = string_param(params, method, "key");
    if (auto e = reader_failed(key)) return *e;
    return finished_reply(host.set(*key, text));
  }
  if (method == "ui.open") {
    auto path = string_param(params, method, "path");
    if (auto e = reader_failed(path)) return *e;
    return finished_reply(host.open(*path));
  }
  if (method == "ui.quit") {
    if (auto checked = only_params(params, method, {}); !checked) return ErrorNow{checked.error()};
    const bool quitting = host.quit(ctx);
    return AnswerNow{json{{"needs_confirmation", !quitting}, {"quitting", quitting}}};
  }
  if (method == "ui.resize") {
    if (auto checked = only_params(params, method, {"width", "height"}); !checked)
      return ErrorNow{checked.error()};
    auto width = size_param(params, "width");
    if (auto e = reader_failed(width)) return *e;
    auto height = size_param(params, "height");
    if (auto e = reader_failed(height)) return *e;
    // Both sizes have been read by now, so a bad height leaves the window as it was.
    window.set_window_size(*width, *height);
    ctx.request_repaint();
    // The reply gives the size asked for, not the one reached. frame_step adds 2 to the passes
    // counted so far: at 40, it answers once 42 is reached.
    return AfterFrames{json{{"requested", json::array({static_cast<double>(*width),
                                                       static_cast<double>(*height)})}},
                       2};
  }
  if (method == "ui.screenshot") {
    // Params that are no object, a missing region and a null region all mean the whole window.
    if (params.is_object())
      if (auto region = params.find("region"); region != params.end() && !region->is_null()) {
        auto rect = rect_param(*region);
        if (auto e = reader_failed(rect)) return *e;
        return TakeScreenshot{*rect};
      }
    return TakeScreenshot{};
  }
  if (method == "ui.inspect") return inspect(shared, params);
  if (method == "ui.click") return click(shared, params);
  if (method == "ui.focus") return focus(shared, params);
  if (method == "ui.type") return type_text(shared, params);
  if (method == "ui.key") return press_key(shared, params);
  if (method == "ui.move") return move_pointer(shared, params);
  if (method == "ui.drag") return drag(shared, params);
  return ErrorNow{"unknown method " + json_quoted(method) +
                  " (ui.state, ui.inspect, ui.click, ui.focus, ui.resize, ui.quit, ui.move, "
                  "ui.drag, ui.type, ui.key, ui.command, ui.commands, ui.set, ui.open, "
                  "ui.screenshot)"};
}

}  // namespace folium_ui::control
