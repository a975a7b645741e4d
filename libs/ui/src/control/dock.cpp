/*
 * Picks dock requests out of the control channel and passes them to Window::dock, whether they
 * name a dock method or wrap ui.dock in ui.command. with_dock_methods puts this test in front of
 * another handler, which sees only the requests left over.
 */
#include "folium/ui/control/dock.hpp"

#include <string>
#include <utility>

#include "folium/ui/control/window.hpp"

namespace folium_ui::control {

// An empty result means the request is not for the dock; a dock request that failed is a Reply
// holding an error.
std::optional<Reply> dock_method(Window& window, std::string_view method,
                                 const nlohmann::json& params) {
  if (method == "ui.dock") return window.dock(false, params);
  if (method == "ui.dock.reset") return window.dock(true, params);
  if (method != "ui.command") return std::nullopt;
  if (!params.is_object()) return std::nullopt;
  const auto id = params.find("id");
  // The type test must come before get_ref, which throws on a value that is not a string.
  if (id == params.end() || !id->is_string() || id->get_ref<const std::string&>() != "ui.dock")
    return std::nullopt;
  const auto inner = params.find("params");
  // {"id": "ui.dock", "params": {"action": "x"}} hands on the inner object; without inner params
  // the whole object goes, id included.
  return window.dock(false, inner != params.end() ? *inner : params);
}

Handler with_dock_methods(Handler next) {
  return [next = std::move(next)](Window& window, loom_ui::gui::Context& ctx,
                                  FrameShared& shared, const nlohmann::json& request) -> Outcome {
    if (request.is_object()) {
      const auto method = request.find("method");
      if (method != request.end() && method->is_string()) {
        static const nlohmann::json kNoParams = nlohmann::json::object();
        const auto params = request.find("params");
        if (auto reply = dock_method(window, method->get_ref<const std::string&>(),
                                     params != request.end() ? *params : kNoParams)) {
          if (*reply) return AnswerNow{std::move(**reply)};
          return ErrorNow{std::move(reply->error())};
        }
      }
    }
    if (next) return next(window, ctx, shared, request);
    return ErrorNow{"the control channel has no handler"};
  };
}

}  // namespace folium_ui::control
