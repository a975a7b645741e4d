// The form's scripts reacting to the fields an edit changed.

#include "folium/engine/xfa_reactions.hpp"

#include <variant>

#include "folium/engine/xfa_fields.hpp"
#include "folium/engine/xfa_notes.hpp"

namespace folium_engine::xfa {
namespace {

// Strips white space at both ends and keeps what is inside: " a b " gives "a b", and a string of
// white space only gives an empty one.
std::string trimmed_value(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\r\n\f\v");
  if (first == std::string::npos) return {};
  const auto last = s.find_last_not_of(" \t\r\n\f\v");
  return s.substr(first, last - first + 1);
}

using SessionRunner = folium_engine::xfa::Runner;

// Gives a Runner the shape of a Reactor by handing out indexes in place of objects. A node is an
// index into soms_ and names_, which grow together, and an event id is an index into events_.
// Entries are not removed, so an id stays good for the adapter's life. Once finish has emptied
// runner_, calls answer with nothing.
class RunnerReactions final : public Reactor {
 public:
  explicit RunnerReactions(SessionRunner runner) { runner_.emplace(std::move(runner)); }

  std::optional<std::uint64_t> by_som(const std::string& name) override {
    if (!runner_) return std::nullopt;
    // The map leads from path to field name, so the name is searched for among its values. It is
    // unordered: if several paths lead to one field, whichever comes first is used.
    for (const auto& [som, field] : runner_->by_som()) {
      if (field != name) continue;
      soms_.push_back(som);
      names_.push_back(name);
      return soms_.size() - 1;
    }
    return std::nullopt;
  }
  std::optional<std::vector<std::string>> fields(std::uint64_t node) override {
    if (!runner_ || node >= names_.size()) return std::nullopt;
    const auto& map = runner_->fields();
    const auto it = map.find(names_[node]);
    if (it == map.end()) return std::nullopt;
    return it->second.values;
  }
  std::vector<Event> events_of(std::uint64_t node, const std::string& activity) override {
    std::vector<Event> out;
    if (!runner_ || node >= soms_.size()) return out;
    for (auto& e : runner_->events_of(soms_[node], activity)) {
      // The id is the event's position, so it must be taken before the event is appended.
      out.push_back(Event{events_.size(), e.message});
      events_.push_back(std::move(e));
    }
    return out;
  }
  RunResult run(const Event& event, const std::optional<std::string>& value) override {
    if (!runner_ || event.id >= events_.size()) return Skip{};
    // A missing value reaches the script as an empty string.
    auto ran = runner_->run(events_[event.id], value.value_or(""));
    if (std::holds_alternative<Skipped>(ran)) return Skip{};
    if (auto* failed = std::get_if<ApplyFailed>(&ran)) return RunError{std::move(failed->error)};
    auto& outcome = std::get<folium_js::xfa::XfaOutcome>(ran);
    return Outcome{outcome.truth, outcome.error};
  }
  std::optional<folium_feature::AnyError> calculates() override {
    if (!runner_) return std::nullopt;
    return runner_->calculates();
  }
  // The runner ends here; its reports are already in the output, a failure is the answer.
  std::optional<folium_feature::AnyError> finish() override {
    if (!runner_) return std::nullopt;
    // The runner is moved out and the member reset before finishing, so a second call finds no
    // runner and reports nothing.
    SessionRunner last = std::move(*runner_);
    runner_.reset();
    auto finished = SessionRunner::finish(std::move(last));
    if (auto* failed = std::get_if<folium_feature::AnyError>(&finished)) return std::move(*failed);
    return std::nullopt;
  }
  void count_skipped() override {
    if (runner_) runner_->count_dropped();
  }

 private:
  std::optional<SessionRunner> runner_;
  std::vector<std::string> soms_;
  std::vector<std::string> names_;
  std::vector<folium_xfa::script::ScriptEvent> events_;
};

}  // namespace

std::unique_ptr<Reactor> reactions_over(Runner runner) {
  return std::make_unique<RunnerReactions>(std::move(runner));
}

// Runs change, exit and validate for each changed field in turn, then the calculations once, then
// the finish. An effect that could not be applied ends everything at once: later fields,
// calculations and finish are all left out, and the error goes to the output.
void react(xfa::Reactor& runner, const std::vector<std::string>& names, js::JsOutput& output) {
  for (const std::string& name : names) {
    const auto node = runner.by_som(name);
    if (!node) continue;
    std::optional<std::string> value;
    // Read once before the field's scripts run, so validate is given the value from before
    // anything that change or exit did to it.
    if (auto values = runner.fields(*node)) value = xfa_joined_values(*values);
    for (const char* activity : {"change", "exit"}) {
      for (const xfa::Event& event : runner.events_of(*node, activity)) {
        const auto result = runner.run(event, value);
        if (const auto* failed = std::get_if<xfa::RunError>(&result)) {
          output.errors.push_back(js::Line::note(failed->error));
          return;
        }
      }
    }
    for (const xfa::Event& event : runner.events_of(*node, "validate")) {
      const auto result = runner.run(event, value);
      if (const auto* failed = std::get_if<xfa::RunError>(&result)) {
        output.errors.push_back(js::Line::note(failed->error));
        return;
      }
      const auto* outcome = std::get_if<xfa::Outcome>(&result);
      // A skipped script has no verdict and so reports nothing.
      if (!outcome) continue;
      // Either a verdict of false or an error in the script makes the value invalid; a script that
      // gives no verdict raises no objection. A blank value is not reported, so a field that was
      // just emptied brings up no message.
      const bool invalid = (outcome->verdict && !*outcome->verdict) || outcome->error.has_value();
      if (!invalid || trimmed_value(value.value_or("")).empty()) continue;
      if (output.messages.size() < MAX_ALERTS)
        output.messages.push_back(event.message ? js::Line(*event.message)
                                                : js::Line::note(RunnerNote::not_valid(name)));
      else
        runner.count_skipped();
    }
  }
  if (auto error = runner.calculates()) {
    output.errors.push_back(js::Line::note(*error));
    return;
  }
  if (auto report = runner.finish()) output.errors.push_back(js::Line::note(*report));
}

}  // namespace folium_engine::xfa
