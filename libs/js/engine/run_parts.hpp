#pragma once
// The pieces of a run that the document runs and the XFA runs share: the global's class,
// the native stack quota for a recursion limit, the evaluation of one source and the text
// of why a step failed.

#include <jsapi.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "folium/js/script_error.hpp"
#include "run_state.hpp"

namespace folium_js::detail {

extern const JSClass kGlobalClass;

// The native stack quota for `recursion_limit` levels on this thread's stack.
std::size_t stack_quota(std::uint64_t recursion_limit);
// Evaluates `source` in the current realm, naming it `file` in error reports.
bool evaluate(JSContext* cx, std::string_view source, const char* file,
              JS::MutableHandleValue result);
// Why a step failed: a limit the run hit, or the script's error (which it takes from the
// context), kept in the engine's own words.
ScriptError failure(JSContext* cx, RunState& state);

}  // namespace folium_js::detail
