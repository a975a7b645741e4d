#pragma once
// The runner through which the forms layer runs a field's own keystroke, validate,
// calculate and format scripts during one edit. Each run turns the fields into the
// states scripts see, runs the script on its own worker within fixed limits, keeps what
// it showed, printed or asked for, and hands back the fields it changed.

#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "folium/cos/document.hpp"
#include "folium/engine/js_output.hpp"
#include "folium/forms/scripting.hpp"
#include "folium/js/records.hpp"

namespace folium_engine::js {

// The limits of every AcroForm script run.
inline constexpr std::uint64_t LOOP_LIMIT = 1'000'000;
inline constexpr std::uint64_t RECURSION_LIMIT = 256;
// The script time one runner (one edit) may spend in all: a form whose calculate scripts
// all loop must not hold the window for one loop limit per script.
inline constexpr std::chrono::milliseconds RUNNER_BUDGET{3000};
inline constexpr const char* BUDGET_NOTE =
    "the form's scripts took longer than 3 s in this change; the rest were not run";

class JsRunner final : public folium_forms::scripting::Scripts {
 public:
  JsRunner(const folium_cos::document::Document& document, std::string file_name);

  folium_forms::scripting::ScriptResult run(folium_forms::scripting::FieldEvent event,
                                            const std::string& source,
                                            const folium_forms::Field& target,
                                            const std::string& value,
                                            const std::vector<folium_forms::Field>& fields) override;

  folium_js::DocInfo info;
  std::vector<std::string> scripts;  // document-level sources, ordered by script name
  JsOutput output;
  folium_cos::document::Document document;  // read only: the widget flags
  // Script time spent so far and the budget; past it no script runs.
  std::chrono::steady_clock::duration spent{};
  std::chrono::steady_clock::duration budget = RUNNER_BUDGET;
  bool over_budget = false;
};

// A form field as scripts see it; `document` gives its first widget's flags.
folium_js::FieldState field_state(const folium_cos::document::Document& document,
                                  const folium_forms::Field& field);
// The value, display, read-only and required changes from `before` to `after`.
std::vector<folium_forms::scripting::FieldChange> changes(
    const std::vector<folium_js::FieldState>& before, const std::vector<folium_js::FieldState>& after);
// The document information entries whose values are strings, keys lower-cased.
std::vector<std::pair<std::string, std::string>> info(const folium_cos::document::Document& document);

// `after` as a run leaves it: each state of `before` replaced by the first state of
// `changed` with its name.
std::vector<folium_js::FieldState> states_after(const std::vector<folium_js::FieldState>& before,
                                                const std::vector<folium_js::FieldState>& changed);

}  // namespace folium_engine::js
