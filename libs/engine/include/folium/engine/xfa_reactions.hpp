#pragma once
// The form's scripts reacting to the fields an edit changed: the change, exit and validate
// events of each, in the edit's order, then the calculations. An invalid value that is not
// blank gives an alert (at most `MAX_ALERTS` per edit, the rest only counted); a script
// that fails stops the rest, its error going to the output.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "folium/engine/js_output.hpp"
#include "folium/engine/run_edit_ctx.hpp"
#include "folium/engine/xfa_runner.hpp"

namespace folium_engine::xfa {

inline constexpr std::size_t MAX_ALERTS = 100;

// Runs the reactions to the fields of `names` (full names) through `runner`; a form reset
// (no names) runs only the calculations.
void react(Reactor& runner, const std::vector<std::string>& names, js::JsOutput& output);

// The reactions' view of a runner: fields by full name, their events, and the runner ended
// by `finish`.
std::unique_ptr<Reactor> reactions_over(Runner runner);

}  // namespace folium_engine::xfa
