/*
 * Turns the JSON parameters of control requests into typed values, or into an error text that a
 * handler can send back as it is. The functions share no state and report bad input through
 * std::expected, so a caller tests the result and passes the error on. Numbers bound for floats
 * are narrowed with care, and names taken from the request are quoted before they enter a message.
 */
#include "folium/ui/control/params.hpp"

#include <cmath>
#include <limits>
#include <vector>

namespace folium_ui::control {

using nlohmann::json;

namespace {

// A JSON number in single precision; beyond its range it becomes infinite.
float single_precision(const json& number) {
  // The range is tested before the cast because converting a double that a float can't hold is
  // undefined: 1e39 must not reach the static_cast.
  const double v = number.get<double>();
  constexpr double kMax = std::numeric_limits<float>::max();
  if (v > kMax) return std::numeric_limits<float>::infinity();
  if (v < -kMax) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(v);
}

}  // namespace

std::string json_quoted(std::string_view text) {
  // Dumping as JSON adds the quotes and escapes, so a"b comes out as "a\"b". The replace handler
  // matters for malformed UTF-8, on which dump would otherwise throw.
  return json(std::string(text)).dump(-1, ' ', false, json::error_handler_t::replace);
}

std::expected<std::string, std::string> string_param(const json& params, std::string_view method,
                                                     std::string_view name) {
  if (params.is_object())
    if (auto it = params.find(name); it != params.end() && it->is_string())
      return it->get<std::string>();
  return std::unexpected(std::string(method) + ": missing string parameter " + std::string(name));
}

std::expected<void, std::string> only_params(const json& params, std::string_view method,
                                             std::initializer_list<std::string_view> allowed) {
  // Absent params pass only for a method that takes none; with any allowed name, null falls
  // through to the object check and fails.
  if (params.is_null() && allowed.size() == 0) return {};
  if (!params.is_object())
    return std::unexpected(std::string(method) + ": params must be an object");
  // The object keeps its names in byte order, so the first offender is the smallest.
  for (const auto& [name, value] : params.items()) {
    bool known = false;
    for (std::string_view a : allowed) known = known || a == name;
    if (!known)
      return std::unexpected(std::string(method) + ": unknown parameter " + json_quoted(name));
  }
  return {};
}

std::expected<Region, std::string> rect_param(const json& value) {
  const std::string fault = "region must be [x0, y0, x1, y1] in points";
  if (!value.is_array()) return std::unexpected(fault);
  std::vector<float> numbers;
  for (const auto& member : value)
    if (member.is_number()) numbers.push_back(single_precision(member));
  // Written as negated less-than, so an empty region fails too: [10, 0, 10, 5] has x0 equal to x1.
  if (numbers.size() != 4 || !(numbers[0] < numbers[2]) || !(numbers[1] < numbers[3]))
    return std::unexpected(fault);
  return Region{numbers[0], numbers[1], numbers[2], numbers[3]};
}

std::expected<PointerButton, std::string> pointer_button(const json& params,
                                                         std::string_view method) {
  // A missing or non-string button means the primary one. Only an unrecognised string is an error,
  // and case counts: "left" passes, "Left" does not.
  if (!params.is_object()) return PointerButton::Primary;
  const auto it = params.find("button");
  if (it == params.end() || !it->is_string()) return PointerButton::Primary;
  const auto& name = it->get_ref<const std::string&>();
  if (name == "left" || name == "primary") return PointerButton::Primary;
  if (name == "right" || name == "secondary") return PointerButton::Secondary;
  if (name == "middle") return PointerButton::Middle;
  return std::unexpected(std::string(method) + ": unknown button " + json_quoted(name) +
                         " (primary, secondary, middle)");
}

std::expected<KeyModifiers, std::string> modifiers(const json& value) {
  KeyModifiers out;
  if (!value.is_array()) return out;
  for (const auto& member : value) {
    // A member that isn't a string becomes the empty name, which matches no branch, so ["shift",
    // 3] fails as a whole.
    const std::string name = member.is_string() ? member.get<std::string>() : std::string();
    if (name == "alt" || name == "option") {
      out.alt = true;
    } else if (name == "ctrl" || name == "control") {
      out.ctrl = true;
    } else if (name == "shift") {
      out.shift = true;
    } else if (name == "cmd" || name == "command") {
      // Sets two flags, so code that tests ctrl also sees a command chord.
      out.command = true;
      out.ctrl = true;
    } else if (name == "mac_cmd") {
      out.mac_cmd = true;
    } else {
      return std::unexpected("ui.key: unknown modifier " + json_quoted(name) +
                             " (command, shift, alt, ctrl)");
    }
  }
  return out;
}

std::expected<float, std::string> coordinate_param(const json& params, std::string_view name) {
  if (params.is_object())
    if (auto it = params.find(name); it != params.end() && it->is_number()) {
      const float v = single_precision(*it);
      // Catches numbers that narrowing made infinite, such as 1e39.
      if (std::isfinite(v)) return v;
    }
  return std::unexpected("ui.move: " + std::string(name) +
                         " must be a finite coordinate in points");
}

std::expected<float, std::string> size_param(const json& params, std::string_view name) {
  if (params.is_object())
    if (auto it = params.find(name); it != params.end() && it->is_number()) {
      const double v = it->get<double>();
      // Compared as a double, before narrowing: 8192.0001 is refused here, though as a float it
      // would round to 8192 and pass.
      if (v >= 320 && v <= 8192) return static_cast<float>(v);
    }
  return std::unexpected("ui.resize: " + std::string(name) +
                         " must be between 320 and 8192 logical points");
}

}  // namespace folium_ui::control
