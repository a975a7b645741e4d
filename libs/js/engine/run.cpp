// A run: the refusal scan, the worker thread, the context with its limits, the
// evaluation of the scripts and the outcome read back from the context.

#include <js/CompilationAndEvaluation.h>
#include <js/Conversions.h>
#include <js/ErrorReport.h>
#include <js/Exception.h>
#include <js/PropertyAndElement.h>
#include <js/RealmOptions.h>
#include <js/SourceText.h>
#include <js/friend/ErrorMessages.h>
#include <pthread.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <expected>
#include <stdexcept>
#include <system_error>

#include "engine/engine.hpp"
#include "run_parts.hpp"
#include "folium/js/run.hpp"
#include "folium/platform/sized_thread.hpp"
#include "src/hooks.hpp"
#include "host_functions.hpp"
#include "engine/values.hpp"

namespace folium_js {
namespace detail {
const JSClass kGlobalClass = {"global", JSCLASS_GLOBAL_FLAGS, &JS::DefaultGlobalClassOps};
}  // namespace detail
namespace {

using detail::kGlobalClass;

constexpr const char* kInternalError = "the script stopped with an internal error";

// The stack is reserved, not committed: pages are touched only as deep as scripts go.
constexpr std::size_t kWorkerStack = std::size_t{1} << 30;
// Used when the system refuses the reservation (strict overcommit, a low ulimit -v); the
// native stack quota still fits inside it.
constexpr std::size_t kFallbackStack = std::size_t{64} << 20;
constexpr std::size_t kQuotaPerLevel = 32 * 1024;
constexpr std::size_t kMinQuota = 256 * 1024;
// What the engine and our host functions need below the quota's end.
constexpr std::size_t kStackMargin = 2u << 20;

std::size_t current_stack_size() {
  pthread_attr_t attr;
  std::size_t size = 8u << 20;
  if (pthread_getattr_np(pthread_self(), &attr) == 0) {
    pthread_attr_getstacksize(&attr, &size);
    pthread_attr_destroy(&attr);
  }
  return size;
}

}  // namespace

std::size_t detail::stack_quota(std::uint64_t recursion_limit) {
  const std::size_t stack = current_stack_size();
  const std::size_t room = stack > kStackMargin + kMinQuota ? stack - kStackMargin : kMinQuota;
  const std::size_t wanted = recursion_limit > room / kQuotaPerLevel
                                 ? room
                                 : static_cast<std::size_t>(recursion_limit) * kQuotaPerLevel;
  return std::clamp(wanted, kMinQuota, room);
}

namespace {

std::chrono::steady_clock::time_point deadline_after(std::uint64_t loop_limit) {
  // One microsecond per loop iteration of the limit, saturating.
  const auto now = std::chrono::steady_clock::now();
  const auto room = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::time_point::max() - now);
  const auto budget = loop_limit >= static_cast<std::uint64_t>(room.count())
                          ? room
                          : std::chrono::microseconds(static_cast<std::int64_t>(loop_limit));
  return now + budget;
}

std::string trimmed_error(std::string text) {
  const std::size_t colon = text.find(": ");
  if (colon == std::string::npos) return text;
  std::string_view message = std::string_view(text).substr(colon + 2);
  const auto first = message.find_first_not_of(" \t\n\r\f\v");
  if (first == std::string_view::npos) return text.substr(0, colon);
  const auto last = message.find_last_not_of(" \t\n\r\f\v");
  return text.substr(0, colon) + ": " + std::string(message.substr(first, last - first + 1));
}

}  // namespace

ScriptError detail::failure(JSContext* cx, detail::RunState& state) {
  using K = ScriptErrorKind;
  if (state.stop == detail::Stop::Time) return ScriptError::of(K::LoopLimit);
  if (state.stop == detail::Stop::Memory || state.out_of_memory) return ScriptError::of(K::MemoryLimit);
  if (!JS_IsExceptionPending(cx)) return ScriptError::of(K::InternalError);
  JS::ExceptionStack exn(cx);
  if (!JS::StealPendingExceptionStack(cx, &exn)) return ScriptError::of(K::InternalError);
  JS::ErrorReportBuilder report(cx);
  const bool built = report.init(cx, exn, JS::ErrorReportBuilder::WithSideEffects);
  JS_ClearPendingException(cx);
  // Describing the error may run script code (a thrown object's toString), which the
  // limits still watch.
  if (state.stop == detail::Stop::Time) return ScriptError::of(K::LoopLimit);
  if (state.stop == detail::Stop::Memory || state.out_of_memory) return ScriptError::of(K::MemoryLimit);
  if (!built || !report.toStringResult()) return ScriptError::of(K::Uncaught);
  if (report.report() && report.report()->errorNumber == JSMSG_OVER_RECURSED &&
      report.report()->exnType == JSEXN_INTERNALERR) {
    return ScriptError::of(K::RecursionLimit);
  }
  return ScriptError::failed(trimmed_error(report.toStringResult().c_str()));
}

bool detail::evaluate(JSContext* cx, std::string_view source, const char* file,
                      JS::MutableHandleValue result) {
  JS::CompileOptions options(cx);
  options.setFileAndLine(file, 1);
  JS::SourceText<mozilla::Utf8Unit> text;
  if (!text.init(cx, source.data(), source.size(), JS::SourceOwnership::Borrowed)) return false;
  return JS::Evaluate(cx, options, text, result);
}

namespace {

using detail::evaluate;
using detail::failure;
using detail::stack_quota;

// Why a run stopped, on its outcome: the English for logs and probes, and, where the program
// said it (a limit, a fault), its kind and values as the note the screens say in the user's
// language. A script that threw keeps the engine's words alone: they are not ours to translate.
void say_stop(Outcome& out, const ScriptError& why) {
  out.error = why.message();
  if (why.kind() != ScriptErrorKind::Failed) out.error_note = folium_feature::AnyError(why);
}

Outcome stopped_by(const Event& event, const ScriptError& why) {
  Outcome out = stopped(event, why.message());
  say_stop(out, why);
  return out;
}

struct InternalFault : std::runtime_error {
  InternalFault() : std::runtime_error(kInternalError) {}
};

// Everything of a run that needs the context, in one scope so that the roots, the realm
// and the watchdog's hold on the context are gone before the context is destroyed.
void run_in_context(JSContext* cx, detail::RunState& state, Outcome& out, std::string_view source,
                    const std::vector<std::string>& doc_scripts, const Event& event,
                    std::uint64_t loop_limit) {
  JS::RealmOptions options;
  options.creationOptions().setSharedMemoryAndAtomicsEnabled(false);
  JS::RootedObject global(
      cx, JS_NewGlobalObject(cx, &kGlobalClass, nullptr, JS::FireOnNewGlobalHook, options));
  if (!global) throw InternalFault();
  JSAutoRealm realm(cx, global);
  JS::PersistentRootedObject memory_info(cx, js::gc::NewMemoryInfoObject(cx));
  if (!memory_info) throw InternalFault();
  state.memory_info = &memory_info;
  struct Release {
    detail::RunState& state;
    ~Release() { state.memory_info = nullptr; }
  } release{state};

  detail::Budget budget(cx, state);
  auto failed = [&] {
    if (state.stop == detail::Stop::Fault) throw InternalFault();
    say_stop(out, failure(cx, state));
    if (state.stop == detail::Stop::Fault) throw InternalFault();
  };

  JS::RootedObject event_obj(cx);
  if (!install_globals(cx, global, event, &event_obj)) return failed();
  budget.arm(deadline_after(loop_limit));
  JS::RootedValue completion(cx);
  for (std::size_t i = 0; i < doc_scripts.size(); ++i) {
    if (!evaluate(cx, doc_scripts[i], "document", &completion)) return failed();
  }
  completion.setUndefined();
  if (!evaluate(cx, source, "event", &completion)) return failed();

  if (!completion.isUndefined()) {
    auto result = text(cx, completion);
    if (!result) return failed();
    out.result = std::move(*result);
  }
  JS::RootedValue member(cx);
  if (!JS_GetProperty(cx, event_obj, "rc", &member)) return failed();
  out.rc = JS::ToBoolean(member);
  for (auto [name, slot] : {std::pair{"value", &out.value}, std::pair{"change", &out.change}}) {
    if (!JS_GetProperty(cx, event_obj, name, &member)) return failed();
    auto read_back = text(cx, member);
    if (!read_back) return failed();
    *slot = std::move(*read_back);
  }
}

}  // namespace

Outcome run_here(std::string_view source, const Event& event, const DocInfo& doc,
                 const std::vector<FieldState>& fields, const std::vector<std::string>& doc_scripts,
                 std::uint64_t loop_limit, std::uint64_t recursion_limit) {
  try {
    if (detail::hooks().fault_on_worker.exchange(false)) throw InternalFault();
    detail::RunState state;
    state.host.fields = fields;
    state.host.doc = doc;
    for (const FieldState& field : fields) state.held_bytes += held(field);
    state.held_cap = state.held_bytes + kMaxHeapBytes;
    Outcome out;
    out.value = event.value;
    out.change = event.change;
    out.rc = true;
    {
      detail::ContextPtr cx = detail::new_context(state, stack_quota(recursion_limit));
      if (!cx) throw InternalFault();
      run_in_context(cx.get(), state, out, source, doc_scripts, event, loop_limit);
    }
    if (state.stop == detail::Stop::Fault) throw InternalFault();
    Host& host = state.host;
    out.fields.reserve(host.changed.size());
    for (std::size_t index : host.changed) out.fields.push_back(host.fields[index]);
    out.messages = std::move(host.messages);
    out.console = std::move(host.console);
    out.requests = std::move(host.requests);
    return out;
  } catch (...) {
    return stopped_by(event, ScriptError::of(ScriptErrorKind::InternalError));
  }
}

namespace {

struct Job {
  std::string_view source;
  const Event& event;
  const DocInfo& doc;
  const std::vector<FieldState>& fields;
  const std::vector<std::string>& doc_scripts;
  std::uint64_t loop_limit;
  std::uint64_t recursion_limit;
  std::optional<Outcome> outcome;
};

// A run that throws leaves no outcome, which the caller reports as an internal error: the
// thread ends quietly on a throw.
std::expected<folium_platform::SizedThread, int> start_worker(Job& job, std::size_t stack) {
  if (detail::hooks().refuse_thread_start()) return std::unexpected(EAGAIN);
  return folium_platform::SizedThread::start(stack, [&job] {
    pthread_setname_np(pthread_self(), "folium-js");
    job.outcome = run_here(job.source, job.event, job.doc, job.fields, job.doc_scripts,
                           job.loop_limit, job.recursion_limit);
  });
}

}  // namespace

Outcome run(std::string_view source, const Event& event, const DocInfo& doc,
            const std::vector<FieldState>& fields, const std::vector<std::string>& doc_scripts,
            std::uint64_t loop_limit, std::uint64_t recursion_limit) {
  if (auto message = refuse(source)) return stopped(event, std::move(*message));
  for (const std::string& script : doc_scripts) {
    if (auto message = refuse(script)) return stopped(event, std::move(*message));
  }
  Job job{source, event, doc, fields, doc_scripts, loop_limit, recursion_limit, std::nullopt};
  auto thread = start_worker(job, kWorkerStack);
  if (!thread) thread = start_worker(job, kFallbackStack);
  if (!thread) {
    return stopped_by(event, ScriptError::not_started(
                                 std::error_code(thread.error(), std::generic_category()).message()));
  }
  thread->join();
  if (!job.outcome) return stopped_by(event, ScriptError::of(ScriptErrorKind::InternalError));
  return std::move(*job.outcome);
}

}  // namespace folium_js
