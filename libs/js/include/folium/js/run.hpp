#pragma once
// Running document JavaScript. A run is given one event script, the event, the document
// facts, the fields and the document-level scripts, and gives back an Outcome: nothing a
// script does reaches the document, a file, the network or the window.
//
// Limits. Sources over 256 KiB, or nested too deeply for the parser, are refused before
// anything runs. The loop limit is a time budget of one microsecond per iteration (the
// engine has no loop counter), counted from the first evaluation; the recursion limit is a
// native stack quota of 32 KiB per level; each run's heap is capped at 64 MiB, and so is
// what the host keeps for the scripts beyond what the run was given (messages, console
// lines, requests, field values). A script that reaches one is stopped with its own
// "RuntimeLimitError: ..." text.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "folium/js/records.hpp"
#include "folium/js/script_error.hpp"

namespace folium_js {

inline constexpr std::size_t kMaxSourceBytes = 262'144;
inline constexpr std::size_t kMaxHeapBytes = 64u << 20;

// Runs the event script after the document scripts on a fresh "folium-js" worker thread,
// in a fresh engine context, and waits for it. Never fails: every failure is in the outcome.
Outcome run(std::string_view source, const Event& event, const DocInfo& doc,
            const std::vector<FieldState>& fields, const std::vector<std::string>& doc_scripts,
            std::uint64_t loop_limit, std::uint64_t recursion_limit);

// The same run on the calling thread, which must have a stack of at least the recursion
// quota plus a margin. It is the worker's body; it applies no refusal scan.
Outcome run_here(std::string_view source, const Event& event, const DocInfo& doc,
                 const std::vector<FieldState>& fields, const std::vector<std::string>& doc_scripts,
                 std::uint64_t loop_limit, std::uint64_t recursion_limit);

// The refusal message for a source too long or too deeply nested to parse safely, or
// nothing when it may run. One linear pass, no engine.
std::optional<std::string> refuse(std::string_view source);
// The same refusal as its kind, for the XFA script output, which says it in the user's
// language.
std::optional<ScriptError> refuse_script(std::string_view source);

}  // namespace folium_js
