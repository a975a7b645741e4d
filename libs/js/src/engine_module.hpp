#pragma once
// The boundary between folium_js and the script engine module, which is loaded the first
// time a script runs: SpiderMonkey linked into the program cost every process milliseconds
// before main, and most processes never run a script. Only standard types and the records
// cross this boundary, and no exception does.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "folium/js/records.hpp"
#include "hooks.hpp"

namespace folium_js::detail {

// Bumped whenever this header or the records change, so that a stale module is refused
// instead of misread.
inline constexpr std::uint32_t kEngineInterface = 1;

using RunFunction = Outcome (*)(std::string_view source, const Event& event, const DocInfo& doc,
                                const std::vector<FieldState>& fields,
                                const std::vector<std::string>& doc_scripts,
                                std::uint64_t loop_limit, std::uint64_t recursion_limit);

struct EngineEntry {
  std::uint32_t version = 0;
  RunFunction run = nullptr;
  RunFunction run_here = nullptr;
};

// The one symbol the module exports. It is given the program's test hooks, which the
// module's runs then read.
inline constexpr const char* kEngineEntrySymbol = "folium_js_engine_entry";
using EngineEntryFunction = const EngineEntry* (*)(Hooks* hooks);

}  // namespace folium_js::detail
