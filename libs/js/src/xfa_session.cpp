// The XFA script session: its worker thread, the two channels between the worker and the
// thread that owns the document, and one script run on the worker.

#include "folium/js/xfa_session.hpp"

#include <cerrno>
#include <condition_variable>
#include <deque>
#include <expected>
#include <cstdio>
#include <mutex>
#include <system_error>
#include <utility>
#include <variant>

#include "engine_module.hpp"
#include "folium/js/formcalc.hpp"
#include "folium/js/run.hpp"
#include "folium/platform/sized_thread.hpp"
#include "folium/platform/thread_name.hpp"
#include "src/hooks.hpp"

namespace folium_js::xfa_session {
namespace {

using K = ScriptErrorKind;
constexpr std::chrono::seconds kStartWait{10};
// The stack is reserved, not committed: pages are touched only as deep as scripts go.
constexpr std::size_t kWorkerStack = std::size_t{1} << 30;
// Used when the system refuses the reservation (strict overcommit, a low ulimit -v).
constexpr std::size_t kFallbackStack = std::size_t{64} << 20;

xfa::XfaOutcome failure(ScriptError error, bool abandoned = false) {
  xfa::XfaOutcome out;
  out.error = std::move(error);
  out.abandoned = abandoned;
  return out;
}

std::string seconds_text(std::chrono::nanoseconds limit) {
  const auto whole = std::chrono::duration_cast<std::chrono::seconds>(limit);
  const double seconds =
      static_cast<double>(whole.count()) + static_cast<double>((limit - whole).count()) / 1e9;
  char shown[64];
  std::snprintf(shown, sizeof shown, "%.1f", seconds);
  return shown;
}

xfa::XfaOutcome run_formcalc(Script& script, const std::string& title, std::uint64_t page,
                             std::uint64_t page_count) {
  if (script.source.size() > kMaxFormCalcBytes) {
    return failure(ScriptError::source_too_long(script.source.size() / 1024, kMaxFormCalcBytes / 1024));
  }
  const formcalc::Limits limits{script.limit, script.loop_budget, script.depth_limit};
  return formcalc::run(script.source, std::move(script.root), script.event, limits, title, page,
                       page_count);
}

}  // namespace

xfa::XfaOutcome run_here(Script& script, const std::string& title, std::uint64_t page,
                         std::uint64_t page_count) {
  if (script.formcalc) return run_formcalc(script, title, page, page_count);
  if (auto refused = refuse_script(script.source)) return failure(std::move(*refused));
  return detail::run_xfa_script(script.source, std::move(script.root), script.event,
                                {title, page, page_count},
                                {script.limit, script.loop_budget, script.depth_limit});
}

namespace native {

// The two channels: requests towards the worker, replies back. An empty reply is the
// worker's "ready". Each side marks itself gone when it lets go, which the other side reads
// as the channel closing.
struct Channel {
  using Reply = std::optional<std::unique_ptr<xfa::XfaOutcome>>;
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<std::unique_ptr<Script>> requests;
  std::deque<Reply> replies;
  bool session_gone = false;
  bool worker_gone = false;
  std::string title;
  std::uint64_t page = 0;
  std::uint64_t page_count = 0;

  void reply(Reply r) {
    std::lock_guard lock(mutex);
    if (session_gone) return;
    replies.push_back(std::move(r));
    changed.notify_all();
  }
};

namespace {

// The worker's end of the channels; marks the worker gone however the thread ends.
struct WorkerEnd {
  std::shared_ptr<Channel> channel;
  ~WorkerEnd() {
    std::lock_guard lock(channel->mutex);
    channel->worker_gone = true;
    channel->changed.notify_all();
  }
};

struct WorkerDied {};

void serve(Channel& channel) {
  channel.reply(std::nullopt);
  for (;;) {
    std::unique_ptr<Script> script;
    {
      std::unique_lock lock(channel.mutex);
      channel.changed.wait(lock, [&] { return channel.session_gone || !channel.requests.empty(); });
      if (channel.session_gone) return;
      script = std::move(channel.requests.front());
      channel.requests.pop_front();
    }
    if (detail::hooks().xfa_worker_dies.exchange(false)) throw WorkerDied{};
    auto outcome = std::make_unique<xfa::XfaOutcome>(
        run_here(*script, channel.title, channel.page, channel.page_count));
    channel.reply(std::move(outcome));
  }
}

void work(const std::shared_ptr<Channel>& channel) {
  // The system keeps 15 bytes of a thread's name: this one shows as "folium-xfa-sess".
  folium_platform::set_thread_name("folium-xfa-session");
  WorkerEnd end{channel};
  try {
    serve(*end.channel);
  } catch (...) {
    // A worker that fails dies; its session sees the channel close and starts another.
  }
}

std::expected<folium_platform::SizedThread, int> start_thread(const std::shared_ptr<Channel>& channel,
                                                              std::size_t stack) {
  if (detail::hooks().refuse_thread_start()) return std::unexpected(EAGAIN);
  return folium_platform::SizedThread::start(stack, [channel] { work(channel); });
}

void let_go(std::shared_ptr<Channel>& channel) {
  if (!channel) return;
  {
    std::lock_guard lock(channel->mutex);
    channel->session_gone = true;
    channel->requests.clear();
    channel->changed.notify_all();
  }
  channel.reset();
}

}  // namespace

// The channel and the thread that serves it. The thread is joined when the session lets
// it go: an idle worker ends at once, and a busy one only after a script the session gave
// up on, which the script's own time limit stops at the moment the session gives up.
struct XfaSession::Worker {
  std::shared_ptr<Channel> channel;
  folium_platform::SizedThread thread;

  ~Worker() {
    let_go(channel);
    thread.join();
  }
};

XfaSession::XfaSession(std::string title_, std::uint64_t page_, std::uint64_t page_count_)
    : title(std::move(title_)), page(page_), page_count(page_count_) {}

XfaSession::~XfaSession() = default;

std::optional<ScriptError> XfaSession::start() {
  auto channel = std::make_shared<Channel>();
  channel->title = title;
  channel->page = page;
  channel->page_count = page_count;
  auto thread = start_thread(channel, kWorkerStack);
  if (!thread) thread = start_thread(channel, kFallbackStack);
  if (!thread) {
    return ScriptError::not_started(
        std::error_code(thread.error(), std::generic_category()).message());
  }
  std::unique_ptr<Worker> worker(new Worker{channel, std::move(*thread)});
  std::unique_lock lock(channel->mutex);
  const bool answered = channel->changed.wait_for(lock, kStartWait, [&] {
    return !channel->replies.empty() || channel->worker_gone;
  });
  std::optional<ScriptError> failed;
  if (!channel->replies.empty()) {
    if (channel->replies.front().has_value()) failed = ScriptError::of(K::EngineOutOfTurn);
    channel->replies.pop_front();
  } else if (!answered) {
    failed = ScriptError::timed(K::EngineSlowStart, std::to_string(kStartWait.count()));
  } else {
    failed = ScriptError::of(K::EngineStopped);
  }
  lock.unlock();
  if (failed) return failed;
  worker_ = std::move(worker);
  return std::nullopt;
}

xfa::XfaOutcome XfaSession::run(std::unique_ptr<Script> script) {
  if (dead_) return failure(*dead_, true);
  if (!script) return failure(ScriptError::of(K::EngineStopped));
  if (!worker_) {
    if (auto failed = start()) return failure(std::move(*failed));
  }
  const auto limit = script->limit;
  Channel& channel = *worker_->channel;
  std::unique_lock lock(channel.mutex);
  if (channel.worker_gone) {
    lock.unlock();
    worker_.reset();
    return failure(ScriptError::of(K::EngineStopped));
  }
  channel.requests.push_back(std::move(script));
  channel.changed.notify_all();
  const auto now = std::chrono::steady_clock::now();
  const bool fits = limit <= std::chrono::steady_clock::time_point::max() - now;
  auto has_outcome = [&] {
    while (!channel.replies.empty() && !channel.replies.front().has_value())
      channel.replies.pop_front();
    return !channel.replies.empty() || channel.worker_gone;
  };
  if (fits) {
    channel.changed.wait_until(lock, now + limit, has_outcome);
  } else {
    channel.changed.wait_for(lock, std::chrono::duration_cast<std::chrono::seconds>(limit),
                             has_outcome);
  }
  if (!channel.replies.empty()) {
    xfa::XfaOutcome out = std::move(**channel.replies.front());
    channel.replies.pop_front();
    return out;
  }
  const bool died = channel.worker_gone;
  lock.unlock();
  worker_.reset();
  if (died) return failure(ScriptError::of(K::InternalError));
  dead_ = ScriptError::timed(K::Abandoned, seconds_text(limit));
  return failure(*dead_, true);
}

}  // namespace native
}  // namespace folium_js::xfa_session
