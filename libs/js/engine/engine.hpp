#pragma once
// The engine's process-wide start and the per-run context with its limits.

#include <jsapi.h>

#include <chrono>
#include <cstdint>
#include <memory>

#include "run_state.hpp"

namespace folium_js::detail {

// JS_Init, once per process; false when the engine cannot start.
bool start_engine();

struct ContextDeleter {
  void operator()(JSContext* cx) const;
};
using ContextPtr = std::unique_ptr<JSContext, ContextDeleter>;

// A fresh context for this thread: its heap capped, its native stack quota set, wasm off,
// the self-hosted code in place, the limit callbacks installed and `state` as its private
// record. Null when the engine refuses.
ContextPtr new_context(RunState& state, std::size_t stack_quota);

// The run's time budget, watched by the process's "folium-js-watch" thread from the
// moment it is armed until it is destroyed (before its context is).
class Budget {
 public:
  Budget(JSContext* cx, RunState& state) : cx_(cx), state_(state) {}
  Budget(const Budget&) = delete;
  Budget& operator=(const Budget&) = delete;
  ~Budget();
  void arm(std::chrono::steady_clock::time_point deadline);

 private:
  JSContext* cx_;
  RunState& state_;
  bool armed_ = false;
};

}  // namespace folium_js::detail
