#include "engine/engine.hpp"

#include <js/BuildId.h>
#include <js/ContextOptions.h>
#include <js/GCAPI.h>
#include <js/Initialization.h>
#include <js/Interrupt.h>
#include <js/MemoryCallbacks.h>
#include <js/PropertyAndElement.h>
#include <js/Exception.h>
#include <js/Stack.h>
#include <jsfriendapi.h>

#include <cstdlib>
#include <mutex>
#include <vector>

#include "folium/js/run.hpp"
#include "watchdog.hpp"

namespace folium_js::detail {
namespace {

// The self-hosted code (the engine's built-ins written in JavaScript) is compiled once,
// by the first context, and decoded from these bytes by every later one: compiling it
// costs a run more than everything else together. It lives until the process ends.
std::vector<std::uint8_t>& self_hosted_cache() {
  static auto* bytes = new std::vector<std::uint8_t>;
  return *bytes;
}

bool keep_self_hosted(JSContext*, JS::SelfHostedCache bytes) {
  self_hosted_cache().assign(bytes.begin(), bytes.end());
  return true;
}

// The cache never leaves this process, so one fixed build id serves.
bool build_id(JS::BuildIdCharVector* id) {
  static constexpr char kId[] = "quire-folium-js";
  return id->append(kId, sizeof kId - 1);
}

bool engine_ready = false;

void start_once() {
  if (!JS_Init()) return;
  JS::SetProcessBuildIdOp(build_id);
  // The first context must be made before any other, on one thread; it fills the cache.
  JSContext* cx = JS_NewContext(kMaxHeapBytes);
  if (!cx) return;
  const bool ok = JS::InitSelfHostedCode(cx, nullptr, keep_self_hosted);
  JS_DestroyContext(cx);
  if (!ok || self_hosted_cache().empty()) return;
  // The engine's helper threads must be gone before its static objects are destroyed.
  std::atexit([] { JS_ShutDown(); });
  engine_ready = true;
}

RunState* state_of(JSContext* cx) { return static_cast<RunState*>(JS_GetContextPrivate(cx)); }

bool over_memory(JSContext* cx, RunState& state) {
  if (!state.check_memory || !state.memory_info) return false;
  state.check_memory = false;
  JS::AutoSaveExceptionState saved(cx);
  JS::RootedObject memory_info(cx, *state.memory_info);
  double total = 0;
  for (const char* name : {"gcBytes", "mallocBytes"}) {
    JS::RootedValue v(cx);
    if (!JS_GetProperty(cx, memory_info, name, &v)) {
      JS_ClearPendingException(cx);
      return false;
    }
    if (v.isNumber()) total += v.toNumber();
  }
  return total > static_cast<double>(kMaxHeapBytes);
}

// Runs on the worker at the engine's interrupt checks. Answering false ends the script
// with nothing pending, which no try/catch can intercept.
bool on_interrupt(JSContext* cx) {
  RunState* state = state_of(cx);
  if (!state) return true;
  if (state->stop != Stop::None) return false;
  if (state->expired.load()) {
    state->stop = Stop::Time;
    return false;
  }
  if (state->out_of_memory || over_memory(cx, *state)) {
    state->stop = Stop::Memory;
    return false;
  }
  return true;
}

void on_out_of_memory(JSContext* cx, void*) {
  if (RunState* state = state_of(cx)) state->out_of_memory = true;
  JS_RequestInterruptCallback(cx);
}

// The heap cap bounds the collected heap only; memory held outside it (string
// characters, array elements, buffers) grows a collection, after which it is counted.
void on_collection(JSContext* cx, JSGCStatus status, JS::GCReason, void*) {
  if (status != JSGC_END) return;
  if (RunState* state = state_of(cx)) {
    state->check_memory = true;
    JS_RequestInterruptCallback(cx);
  }
}

}  // namespace

bool start_engine() {
  static std::once_flag once;
  std::call_once(once, start_once);
  return engine_ready;
}

void ContextDeleter::operator()(JSContext* cx) const { JS_DestroyContext(cx); }

ContextPtr new_context(RunState& state, std::size_t stack_quota) {
  if (!start_engine()) return nullptr;
  ContextPtr cx(JS_NewContext(kMaxHeapBytes));
  if (!cx) return nullptr;
  JS_SetNativeStackQuota(cx.get(), stack_quota);
  // Collections (after which memory is counted) start early and come often enough that a
  // script outgrowing the cap is seen near it rather than far beyond.
  JS_SetGCParameter(cx.get(), JSGC_MALLOC_THRESHOLD_BASE, 8);
  JS_SetGCParameter(cx.get(), JSGC_HIGH_FREQUENCY_SMALL_HEAP_GROWTH, 150);
  JS_SetGCParameter(cx.get(), JSGC_HIGH_FREQUENCY_LARGE_HEAP_GROWTH, 150);
  JS_SetGCParameter(cx.get(), JSGC_LOW_FREQUENCY_HEAP_GROWTH, 150);
  JS::ContextOptionsRef(cx.get()).setWasm(false).setAsmJS(false);
  // Promise reactions need a queue; nothing drains it, as no timer fires either.
  if (!js::UseInternalJobQueues(cx.get())) return nullptr;
  const auto& cache = self_hosted_cache();
  if (!JS::InitSelfHostedCode(cx.get(), JS::SelfHostedCache(cache.data(), cache.size()))) {
    return nullptr;
  }
  JS_SetContextPrivate(cx.get(), &state);
  if (!JS_AddInterruptCallback(cx.get(), on_interrupt)) return nullptr;
  JS::SetOutOfMemoryCallback(cx.get(), on_out_of_memory, nullptr);
  JS_SetGCCallback(cx.get(), on_collection, nullptr);
  return cx;
}

void Budget::arm(std::chrono::steady_clock::time_point deadline) {
  if (armed_) return;
  armed_ = true;
  watch({.cx = cx_, .deadline = deadline, .expired = &state_.expired});
}

Budget::~Budget() {
  if (armed_) unwatch(cx_);
}

}  // namespace folium_js::detail
