// One event of one form node run through a fresh runner.

#include "folium/engine/xfa_event.hpp"

#include <utility>
#include <variant>
#include <vector>

namespace folium_engine::xfa {

std::expected<void, Reason> on_event(folium_cos::document::Document& doc,
                                     std::shared_ptr<const folium_xfa::model::Template> form,
                                     const std::string& som, const std::string& event,
                                     RunnerShared& shared) {
  Runner runner(doc, std::move(form), shared, kEventBudgetMs);
  const std::vector<folium_xfa::script::ScriptEvent> events = runner.events_of(som, event);
  if (events.empty())
    return std::unexpected(
        Reason::of(ReasonKind::NoEventScript, {{"node", som}, {"event", event}}));
  // Each script is a run of its own; what a run said has already gone to `shared`. A run
  // whose effects could not be applied ends the event, the runner dropped unfinished.
  for (const auto& e : events) {
    auto ran = runner.run(e, "");
    if (auto* failed = std::get_if<ApplyFailed>(&ran))
      return std::unexpected(Reason::held(std::move(failed->error)));
  }
  runner.set_budget(kRunnerBudgetMs);
  if (auto failed = runner.calculates()) return std::unexpected(Reason::held(std::move(*failed)));
  auto finished = Runner::finish(std::move(runner));
  if (auto* failed = std::get_if<folium_feature::AnyError>(&finished))
    return std::unexpected(Reason::held(std::move(*failed)));
  return {};
}

}  // namespace folium_engine::xfa
