// Runs go to the script engine module (engine/), loaded by the first run of the process:
// nothing of SpiderMonkey is mapped before a script is to run.

#include "engine_module.hpp"
#include "folium/js/run.hpp"
#include "folium/platform/loaded_library.hpp"
#include "folium/platform/module.hpp"

namespace folium_js {
namespace detail {

Hooks& hooks() {
  static Hooks instance;
  return instance;
}

}  // namespace detail

namespace {

const detail::EngineEntry* load() {
  return static_cast<const detail::EngineEntry*>(folium_platform::modules::load(
      FOLIUM_JS_ENGINE_NAME, FOLIUM_JS_ENGINE_BUILT, detail::kEngineEntrySymbol,
      [](void* address) -> const void* {
        const detail::EngineEntry* found =
            reinterpret_cast<detail::EngineEntryFunction>(address)(&detail::hooks());
        const bool usable = found != nullptr && found->version == detail::kEngineInterface &&
                            found->run != nullptr && found->run_here != nullptr &&
                            found->run_xfa != nullptr;
        return usable ? found : nullptr;
      }));
}

// Loaded once for the process (thread-safe) and never unloaded; null when the module does
// not load, and then on every later run too.
const detail::EngineEntry* engine() { return folium_platform::loaded_library::once<load>(); }

// What a run gives back when there is no engine to run it: the event as it came, and why.
Outcome no_engine(const Event& event) {
  return stopped(event, "the script engine could not be loaded");
}

}  // namespace

namespace detail {

xfa::XfaOutcome run_xfa_script(std::string_view source, xfa::XfaNode root,
                               const xfa::XfaEvent& event, const XfaDoc& doc,
                               const XfaLimits& limits) {
  const EngineEntry* entry = engine();
  if (entry == nullptr) {
    xfa::XfaOutcome out;
    out.error = ScriptError::of(ScriptErrorKind::EngineMissing);
    return out;
  }
  return entry->run_xfa(source, std::move(root), event, doc, limits);
}

}  // namespace detail

Outcome run(std::string_view source, const Event& event, const DocInfo& doc,
            const std::vector<FieldState>& fields, const std::vector<std::string>& doc_scripts,
            std::uint64_t loop_limit, std::uint64_t recursion_limit) {
  const detail::EngineEntry* entry = engine();
  if (entry == nullptr) return no_engine(event);
  return entry->run(source, event, doc, fields, doc_scripts, loop_limit, recursion_limit);
}

Outcome run_here(std::string_view source, const Event& event, const DocInfo& doc,
                 const std::vector<FieldState>& fields, const std::vector<std::string>& doc_scripts,
                 std::uint64_t loop_limit, std::uint64_t recursion_limit) {
  const detail::EngineEntry* entry = engine();
  if (entry == nullptr) return no_engine(event);
  return entry->run_here(source, event, doc, fields, doc_scripts, loop_limit, recursion_limit);
}

}  // namespace folium_js
