#pragma once

// The jobs service for long work: a bounded number of workers take submitted jobs in
// order, each job hands its value to a typed result slot that the owner drains once a
// frame without waiting, and each job gets a stop token its body checks and, when it
// asks for one, a reporter whose last report the owner reads with the result. Long-lived
// listeners run as service jobs on a thread of their own that the service also owns.
// `shutdown` asks every job to stop, joins the threads that end within the deadline and
// lets go of the others; everything a thread touches is shared, so one that outlives the
// service touches nothing freed.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <stop_token>
#include <string>
#include <type_traits>
#include <utility>

#include "folium/feature/error_base.hpp"

namespace folium_engine::jobs {

// Why the service did not take a job: it has shut down (the window is closing), or no
// thread could start to run it.
enum class JobsErrorKind : std::uint8_t {
  ShutDown,
  NoThread,
};

inline constexpr folium_feature::Templates<JobsErrorKind, 2> kJobsTemplates{{
    {JobsErrorKind::ShutDown, "the jobs service has shut down"},
    {JobsErrorKind::NoThread, "no thread could start"},
}};
static_assert(folium_feature::in_kind_order(kJobsTemplates));

class JobsError : public folium_feature::ErrorBase<JobsError, JobsErrorKind, kJobsTemplates> {
 public:
  static JobsError shut_down() { return JobsError(Kind::ShutDown); }
  static JobsError no_thread() { return JobsError(Kind::NoThread); }

  friend std::ostream& operator<<(std::ostream& out, const JobsError& e) {
    return out << e.message();
  }

 private:
  using ErrorBase::ErrorBase;
};

// A job or a service taken, or why not.
using Started = std::expected<void, JobsError>;

// What a job's body checks: `stop_requested()`, or a wait that ends early on a stop.
using Token = std::stop_token;

// Sleeps for `d` or until `token` is stopped; false when it was stopped.
bool sleep_for(const Token& token, std::chrono::milliseconds d);

// How far a job has come: the share of its work done (0 to 1) and the stage it is at (an
// English name its owner translates), either or both. Each report replaces the last one.
struct Progress {
  std::optional<float> fraction;
  std::string stage;
  bool operator==(const Progress&) const = default;
};

namespace detail {

// The last report of a job, shared by its reporter and its result.
struct ProgressSlot {
  mutable std::mutex mutex;
  std::optional<Progress> last;
};

// The state a job's result slot and its body share.
template <class T>
struct SlotState {
  std::mutex mutex;
  std::optional<T> value;
  bool ended = false;   // the body returned or threw, or never ran
  bool failed = false;  // the body threw, or the job never ran
  std::stop_source stop;
  std::shared_ptr<ProgressSlot> progress = std::make_shared<ProgressSlot>();
};

}  // namespace detail

// The job's end of its progress: cheap to call often (a lock and a copy, never a wait); a
// fraction outside 0 to 1 is held to it, and one that is not a number is dropped.
class Reporter {
 public:
  explicit Reporter(std::shared_ptr<detail::ProgressSlot> slot) : slot_(std::move(slot)) {}
  void report(Progress progress);
  // Changes the fraction and keeps the stage, or the other way round.
  void fraction(float done);
  void stage(std::string name);

 private:
  std::shared_ptr<detail::ProgressSlot> slot_;
};

namespace detail {

// What a job's body gives back: bodies take the token, or the token and a reporter.
template <class F, bool = std::is_invocable_v<F&, const Token&, Reporter&>>
struct JobValue {
  using type = std::invoke_result_t<F&, const Token&, Reporter&>;
};
template <class F>
struct JobValue<F, false> {
  using type = std::invoke_result_t<F&, const Token&>;
};

}  // namespace detail

// The owner's end of one job: the value once it has arrived, taken without waiting.
template <class T>
class Result {
 public:
  Result() = default;
  explicit Result(std::shared_ptr<detail::SlotState<T>> state) : state_(std::move(state)) {}

  // The value when it has arrived (once); nothing while the job runs or after it was taken.
  std::optional<T> try_take() {
    if (!state_) return std::nullopt;
    std::lock_guard lock(state_->mutex);
    return std::exchange(state_->value, std::nullopt);
  }
  // Whether the job has ended: its body returned or threw, or it was dropped unrun.
  bool ended() const {
    if (!state_) return true;
    std::lock_guard lock(state_->mutex);
    return state_->ended;
  }
  // Whether the job ended without a value: its body threw, or it never ran.
  bool failed() const {
    if (!state_) return false;
    std::lock_guard lock(state_->mutex);
    return state_->failed;
  }
  // The job's last report, read without waiting; nothing before its first one.
  std::optional<Progress> progress() const {
    if (!state_) return std::nullopt;
    std::lock_guard lock(state_->progress->mutex);
    return state_->progress->last;
  }
  // Asks the job's body to stop; it sees it through its token.
  void cancel() {
    if (state_) state_->stop.request_stop();
  }
  bool valid() const { return state_ != nullptr; }

 private:
  std::shared_ptr<detail::SlotState<T>> state_;
};

// The owner's end of a service job: its stop, and whether its thread has ended.
class Service {
 public:
  Service() = default;
  Service(std::stop_source stop, std::shared_ptr<detail::SlotState<bool>> state)
      : stop_(std::move(stop)), state_(std::move(state)) {}
  void cancel() { stop_.request_stop(); }
  bool ended() const {
    if (!state_) return true;
    std::lock_guard lock(state_->mutex);
    return state_->ended;
  }

 private:
  std::stop_source stop_{std::nostopstate};
  std::shared_ptr<detail::SlotState<bool>> state_;
};

class Jobs;

// What a thread of the service keeps to start service jobs of its own (a listener, one
// per connection): it holds the shared state, never the service, and is refused once the
// service has shut down.
class Spawner {
 public:
  std::expected<Service, JobsError> service(std::string name,
                                            std::function<void(const Token&)> body,
                                            std::function<void()> on_stop = {}) const;
  // The service's shared state; defined in the source.
  struct Shared;

 private:
  friend class Jobs;
  explicit Spawner(std::shared_ptr<Shared> state) : state_(std::move(state)) {}
  std::shared_ptr<Shared> state_;
};

class Jobs {
 public:
  // A task as the service runs it: the job's body wrapped with its slot.
  using Task = std::function<void()>;
  // Who runs a task instead of the workers (tests run tasks on the calling thread, or
  // hold them to run later); an error when it cannot take the task.
  using Starter = std::function<Started(Task)>;

  // At most `workers` threads take the submitted jobs (at least one); they start when
  // the first jobs come.
  explicit Jobs(std::size_t workers = 2);
  ~Jobs();
  Jobs(const Jobs&) = delete;
  Jobs& operator=(const Jobs&) = delete;

  // Queues `body(token)`, or `body(token, reporter)`; its return value lands in the
  // result, its reports in the result's progress. `ended` runs on the job's thread once
  // the value or the fault is in the result (an owner's wake: a frame it wakes finds the
  // value). An error when the service has shut down or no thread could start.
  template <class F>
  auto submit(std::string name, F body, std::function<void()> ended = {})
      -> std::expected<Result<typename detail::JobValue<F>::type>, JobsError> {
    using T = typename detail::JobValue<F>::type;
    static_assert(!std::is_void_v<T>, "a job hands back a value");
    auto state = std::make_shared<detail::SlotState<T>>();
    Task task = [state, body = std::move(body), ended = std::move(ended)]() mutable {
      std::optional<T> value;
      try {
        if constexpr (std::is_invocable_v<F&, const Token&, Reporter&>) {
          Reporter reporter(state->progress);
          value.emplace(body(state->stop.get_token(), reporter));
        } else {
          value.emplace(body(state->stop.get_token()));
        }
      } catch (...) {
      }
      {
        std::lock_guard lock(state->mutex);
        state->failed = !value;
        state->value = std::move(value);
        state->ended = true;
      }
      try {
        if (ended) ended();
      } catch (...) {
      }
    };
    auto cancel = [state] { state->stop.request_stop(); };
    auto dropped = [state] {
      std::lock_guard lock(state->mutex);
      if (!state->ended) state->failed = state->ended = true;
    };
    auto queued = enqueue(std::move(name), std::move(task), std::move(cancel), std::move(dropped));
    if (!queued) return std::unexpected(std::move(queued.error()));
    return Result<T>(std::move(state));
  }

  // Runs `body(token)` on a thread of its own until it returns; `on_stop` runs once when
  // the service or the owner stops it (to wake a blocking call: close a socket, signal a
  // channel). The thread is owned and joined by the service like its workers.
  std::expected<Service, JobsError> service(std::string name,
                                            std::function<void(const Token&)> body,
                                            std::function<void()> on_stop = {});

  // A handle that starts service jobs here from another thread.
  Spawner spawner() const;

  // Asks every job to stop, drops the queued ones, and waits until `deadline` for the
  // threads to end; true when all of them ended in time. Threads that did not are let
  // go and end on their own later. Later submissions are refused.
  bool shutdown(std::chrono::milliseconds deadline);
  bool shut_down() const;

  // Tests: tasks go to `starter` instead of the workers (nothing when it is empty).
  void set_starter(Starter starter);

  // How many threads (workers and services) are running now.
  std::size_t threads_running() const;

  // What the workers and the owner share; defined in the source.
  using State = Spawner::Shared;

 private:
  Started enqueue(std::string name, Task task, std::function<void()> cancel,
                  std::function<void()> dropped);
  std::shared_ptr<State> state_;
};

}  // namespace folium_engine::jobs
