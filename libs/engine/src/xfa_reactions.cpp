// The form's scripts reacting to the fields an edit changed.

#include "folium/engine/xfa_reactions.hpp"

#include <variant>

namespace folium_engine::xfa {
namespace {

std::string trimmed_value(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\r\n\f\v");
  if (first == std::string::npos) return {};
  const auto last = s.find_last_not_of(" \t\r\n\f\v");
  return s.substr(first, last - first + 1);
}

std::string joined_values(const std::vector<std::string>& values) {
  std::string out;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i) out += '\n';
    out += values[i];
  }
  return out;
}

}  // namespace

void react(xfa::Runner& runner, const std::vector<std::string>& names, js::JsOutput& output) {
  for (const std::string& name : names) {
    const auto node = runner.by_som(name);
    if (!node) continue;
    std::optional<std::string> value;
    if (auto values = runner.fields(*node)) value = joined_values(*values);
    for (const char* activity : {"change", "exit"}) {
      for (const xfa::Event& event : runner.events_of(*node, activity)) {
        const auto result = runner.run(event, value);
        if (const auto* failed = std::get_if<xfa::RunError>(&result)) {
          output.errors.push_back(failed->text);
          return;
        }
      }
    }
    for (const xfa::Event& event : runner.events_of(*node, "validate")) {
      const auto result = runner.run(event, value);
      if (const auto* failed = std::get_if<xfa::RunError>(&result)) {
        output.errors.push_back(failed->text);
        return;
      }
      const auto* outcome = std::get_if<xfa::Outcome>(&result);
      if (!outcome) continue;
      const bool invalid = (outcome->verdict && !*outcome->verdict) || outcome->error.has_value();
      if (!invalid || trimmed_value(value.value_or("")).empty()) continue;
      if (output.messages.size() < MAX_ALERTS)
        output.messages.push_back(event.message ? *event.message
                                                : name + ": the value is not valid");
      else
        runner.count_skipped();
    }
  }
  if (auto error = runner.calculates()) {
    output.errors.push_back(*error);
    return;
  }
  if (auto report = runner.finish()) output.errors.push_back(*report);
}

}  // namespace folium_engine::xfa
