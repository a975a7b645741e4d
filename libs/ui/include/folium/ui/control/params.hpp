#pragma once
// The readers of a control request's params: each checks one part of the params and gives
// its value or the message the client sees. The method name goes into the messages.

#include <expected>
#include <initializer_list>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "folium/ui/control/frames.hpp"

namespace folium_ui::control {

// `text` in double quotes with JSON's escapes, as messages quote names the client gave.
std::string json_quoted(std::string_view text);

// params["name"] as a string; else "{method}: missing string parameter {name}".
std::expected<std::string, std::string> string_param(const nlohmann::json& params,
                                                     std::string_view method,
                                                     std::string_view name);

// Null (when nothing is allowed) or an object holding only allowed names; else
// "{method}: params must be an object" or "{method}: unknown parameter "{name}"" naming
// the first offending name in byte order.
std::expected<void, std::string> only_params(const nlohmann::json& params, std::string_view method,
                                             std::initializer_list<std::string_view> allowed);

// An array whose numbers (other members skipped) are exactly x0 < x1, y0 < y1 in points;
// else "region must be [x0, y0, x1, y1] in points".
std::expected<Region, std::string> rect_param(const nlohmann::json& value);

enum class PointerButton : std::uint8_t { Primary, Secondary, Middle };

// params["button"]: "left"/"primary", "right"/"secondary", "middle"; primary when absent
// or not a string; another name fails "{method}: unknown button "…" (primary, secondary,
// middle)".
std::expected<PointerButton, std::string> pointer_button(const nlohmann::json& params,
                                                         std::string_view method);

struct KeyModifiers {
  bool alt = false;
  bool ctrl = false;
  bool shift = false;
  bool command = false;  // the platform's command key, which is Ctrl here
  bool mac_cmd = false;
  friend bool operator==(const KeyModifiers&, const KeyModifiers&) = default;
};

// The "modifiers" member (null when absent): no modifiers unless it is an array, whose
// members must each name one ("cmd" and "command" set ctrl as well).
std::expected<KeyModifiers, std::string> modifiers(const nlohmann::json& value);

// params[name] as a finite single-precision coordinate in points (ui.move).
std::expected<float, std::string> coordinate_param(const nlohmann::json& params,
                                                   std::string_view name);

// params[name] as a window size from 320 to 8192 points (ui.resize).
std::expected<float, std::string> size_param(const nlohmann::json& params, std::string_view name);

}  // namespace folium_ui::control
