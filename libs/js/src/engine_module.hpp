#pragma once
// The boundary between folium_js and the script engine module, which is loaded the first
// time a script runs: SpiderMonkey linked into the program cost every process milliseconds
// before main, and most processes never run a script. Only standard types and the records
// cross this boundary, and no exception does.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "folium/js/records.hpp"
#include "folium/js/xfa_host.hpp"
#include "src/hooks.hpp"

namespace folium_js::detail {

// Bumped whenever this header or the records change, so that a stale module is refused
// instead of misread.
inline constexpr std::uint32_t kEngineInterface = 2;

using RunFunction = Outcome (*)(std::string_view source, const Event& event, const DocInfo& doc,
                                const std::vector<FieldState>& fields,
                                const std::vector<std::string>& doc_scripts,
                                std::uint64_t loop_limit, std::uint64_t recursion_limit);

// What an XFA script reads of its document, and the limits of its run: the time limit also
// bounds the engine's interrupt budget, so that a script its session gave up on stops.
struct XfaDoc {
  std::string_view title;
  std::uint64_t page = 0;
  std::uint64_t page_count = 0;
};
struct XfaLimits {
  std::chrono::nanoseconds time{std::chrono::seconds(1)};
  std::uint64_t loop_budget = 100'000;
  std::uint64_t depth = 64;
};
using XfaRunFunction = xfa::XfaOutcome (*)(std::string_view source, xfa::XfaNode root,
                                           const xfa::XfaEvent& event, const XfaDoc& doc,
                                           const XfaLimits& limits);

struct EngineEntry {
  std::uint32_t version = 0;
  RunFunction run = nullptr;
  RunFunction run_here = nullptr;
  XfaRunFunction run_xfa = nullptr;
};

// One JavaScript XFA script on the calling thread, through the module (loaded on first use);
// the refusal scan has been made. Defined by the library's loader.
xfa::XfaOutcome run_xfa_script(std::string_view source, xfa::XfaNode root,
                               const xfa::XfaEvent& event, const XfaDoc& doc,
                               const XfaLimits& limits);

// The one symbol the module exports. It is given the program's test hooks, which the
// module's runs then read.
inline constexpr const char* kEngineEntrySymbol = "folium_js_engine_entry";
using EngineEntryFunction = const EngineEntry* (*)(Hooks* hooks);

}  // namespace folium_js::detail
