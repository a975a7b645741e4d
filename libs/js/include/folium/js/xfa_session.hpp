#pragma once
// The script session of one XFA document: a long-lived worker thread of its own that runs
// one FormCalc or JavaScript script at a time against the copy of the form tree the script
// brings, and hands back what the script asked for. The caller blocks for at most the
// script's time limit (plus the worker's start the first time); a script that outlives it
// is abandoned, and the session then refuses every later script with the same text. The
// worker never touches the document, a file, the network or a window.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "folium/js/xfa_host.hpp"

namespace folium_js::xfa_session {

inline constexpr std::size_t kMaxFormCalcBytes = 262'144;

// One request; moved to the worker, which owns it from then on.
struct Script {
  xfa::XfaNode root;
  std::string source;
  xfa::XfaEvent event;
  std::chrono::nanoseconds limit{std::chrono::seconds(1)};
  std::uint64_t loop_budget = 100'000;
  std::uint64_t depth_limit = 64;
  bool formcalc = false;
};

// Runs one script on the calling thread, as the worker does: the FormCalc interpreter, or
// the JavaScript engine after the refusal scan. It needs the worker's deep stack for
// JavaScript.
xfa::XfaOutcome run_here(Script& script, const std::string& title, std::uint64_t page,
                         std::uint64_t page_count);

namespace native {

struct Channel;

class XfaSession {
 public:
  XfaSession(std::string title = {}, std::uint64_t page = 0, std::uint64_t page_count = 1);
  XfaSession(const XfaSession&) = delete;
  XfaSession& operator=(const XfaSession&) = delete;
  // Drops the channels and joins the worker: an idle one ends at once, a busy one when its
  // script's time limit stops it.
  ~XfaSession();

  // Runs one script and waits for its outcome. Never fails as a call: every failure is the
  // outcome's error.
  xfa::XfaOutcome run(std::unique_ptr<Script> script);

  const std::optional<ScriptError>& dead() const { return dead_; }

  std::string title;
  std::uint64_t page = 0;
  std::uint64_t page_count = 1;

 private:
  std::optional<ScriptError> start();

  struct Worker;
  std::unique_ptr<Worker> worker_;
  std::optional<ScriptError> dead_;
};

}  // namespace native
}  // namespace folium_js::xfa_session
