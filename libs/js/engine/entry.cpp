// The engine module's entry point: the two runs, guarded so that no exception leaves the
// module, and the program's test hooks for them.

#include "engine_module.hpp"
#include "folium/js/run.hpp"
#include "xfa_objects.hpp"

namespace folium_js::detail {
namespace {

Hooks* program_hooks = nullptr;

Outcome failed(const Event& event) {
  return stopped(event, "the script stopped with an internal error");
}

template <RunFunction run>
Outcome guarded(std::string_view source, const Event& event, const DocInfo& doc,
                const std::vector<FieldState>& fields, const std::vector<std::string>& doc_scripts,
                std::uint64_t loop_limit, std::uint64_t recursion_limit) {
  try {
    return run(source, event, doc, fields, doc_scripts, loop_limit, recursion_limit);
  } catch (...) {
    return failed(event);
  }
}

constexpr EngineEntry kEntry{kEngineInterface, &guarded<&folium_js::run>,
                             &guarded<&folium_js::run_here>, &folium_js::xfa::run_xfa};

}  // namespace

Hooks& hooks() {
  static Hooks unset;
  return program_hooks != nullptr ? *program_hooks : unset;
}

}  // namespace folium_js::detail

extern "C" __attribute__((visibility("default"))) const folium_js::detail::EngineEntry*
folium_js_engine_entry(folium_js::detail::Hooks* hooks) {
  folium_js::detail::program_hooks = hooks;
  return &folium_js::detail::kEntry;
}
