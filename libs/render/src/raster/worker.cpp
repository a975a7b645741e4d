// The render worker loop: take a request, announce it, get the document, run the job, hand the
// result back with the tokens that decide whether it may still be delivered.

#include "folium/render/raster/worker.hpp"

#include <chrono>

namespace folium_render::raster {
namespace {

using Clock = std::chrono::steady_clock;

// Only the key and the error are set here; the timing and warnings that finish() receives play no
// part, since no job ran.
RenderedPage bare_failure(const RenderRequest& request, std::string message) {
  RenderedPage out;
  out.key = work_queue::Key::of(request);
  out.error = std::move(message);
  return out;
}

// An exception from the job becomes a JobFailed marked as crashed, which run_worker treats more
// severely than an ordinary failure. The message counts pages from one, so a throw while rendering
// request.page 4 reads "renderer crashed on page 5: ".
PageJobResult run_guarded(const WorkerInputs& in, WorkerDocument& doc,
                          const InterpreterSettings& settings, const RenderRequest& request) {
  // A request with this bit in its generation is run without the configured reading colors.
  const bool own_colors = (request.generation & no_reading_colors_bit) != 0;
  const std::optional<reading::ReadingColors> colors =
      own_colors ? std::nullopt : in.config.reading_colors;
  try {
    return in.job->run(doc.document, doc.cache, settings, in.config, colors, request);
  } catch (...) {
    const char* what = request.kind == RequestKind::Text ? "text extraction crashed on page "
                                                         : "renderer crashed on page ";
    return JobFailed{
        what + std::to_string(request.page + 1) + ": " + panic_message(std::current_exception()),
        true};
  }
}

// The loop itself; `false` from a step ends the worker.
void run_worker(const WorkerInputs& in) {
  Shared& shared = *in.shared;
  work_queue::WorkQueue& queue = *in.queue;
  auto warnings = std::make_shared<WarningList>();
  const InterpreterSettings base = [&] {
    InterpreterSettings s = in.config.settings();
    s.layers = in.config.layers;
    s.hide_comments = in.config.hide_comments;
    return s;
  }();
  std::optional<WorkerDocument> doc;

  for (;;) {
    // Checked before the worker may block in the wait below, so that an idle worker does not hold
    // on to a document of a retired shared parser.
    if (doc && doc->shared && !shared.parser.alive->load(std::memory_order_acquire)) {
      doc.reset();
    }
    std::optional<RenderRequest> popped = queue.pop();
    if (!popped) {
      // An idle worker ends rather than keep its document's caches and reader for work that
      // may never come (a tab in the background keeps its pool); the pool starts another.
      const WakeChannel::Waited waited = in.wake->wait_or_end(in.idle_end);
      if (waited == WakeChannel::Waited::Idle && in.life) {
        in.life->idled.store(true, std::memory_order_release);
      }
      // A message only says that the queue is worth another look. The pop may still find nothing,
      // and then the worker waits again.
      if (waited != WakeChannel::Waited::Message) return;
      continue;
    }
    const RenderRequest request = *popped;
    const work_queue::Key key = work_queue::Key::of(request);
    if (queue.cancel_obsolete(key)) continue;

    // Both flags are made anew for each request, so setting one cannot touch a later job. The busy
    // slot shares them: cancel reaches the job through its settings, valid goes out as a token
    // with the result.
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    auto valid = std::make_shared<std::atomic<bool>>(true);

    if (failed_before(shared, request)) {
      if (queue.send_valid_with_tokens(bare_failure(request, skipped_earlier_message(request.page)),
                                       {})) {
        return;
      }
      continue;
    }

    const Clock::time_point started = Clock::now();
    {
      const BusyStage stage = !doc          ? BusyStage::Preparing
                              : doc->shared ? BusyStage::RenderingShared
                                            : BusyStage::RenderingOwn;
      const std::lock_guard lock(shared.busy_mutex);
      if (in.n < shared.busy.size()) {
        shared.busy[in.n] = Busy{key, Clock::now(), cancel, valid, stage};
      }
    }

    // Asked again because the request may have become obsolete since the first check. From here on
    // the busy slot is filled, so it has to be taken back before moving on.
    if (queue.cancel_obsolete(key)) {
      if (!take_busy(shared, in.n)) return;
      continue;
    }

    if (!doc) {
      const DocumentStep step = obtain_document(in, *cancel, doc);
      if (step == DocumentStep::EndWorker) return;
      if (step == DocumentStep::Dropped) continue;
    }

    const bool on_shared = doc->shared;
    if (!set_busy_stage(shared, in.n,
                        on_shared ? BusyStage::RenderingShared : BusyStage::RenderingOwn)) {
      return;
    }

    if (queue.cancel_obsolete(key)) {
      if (!take_busy(shared, in.n)) return;
      continue;
    }

    // This one flag serves the check before the job, the check after it and the delivery token, so
    // all three speak of the same parser.
    const std::shared_ptr<std::atomic<bool>> alive = shared.parser.alive;
    if (on_shared && !alive->load(std::memory_order_acquire)) {
      if (!take_busy(shared, in.n)) return;
      // Not marked as crashed, so the page is not remembered as failed and a later request may
      // still render it.
      RenderedPage page =
          finish(request, started, JobFailed{"the shared parser was retired", false}, {});
      doc.reset();
      if (queue.send_valid_with_tokens(std::move(page), {valid, alive})) return;
      continue;
    }

    InterpreterSettings settings = warning_settings(base, warnings);
    settings.cancel = cancel;
    {
      // The list is shared by all jobs of this worker; without clearing it, warnings left by an
      // earlier job would be reported for this page.
      const std::lock_guard lock(warnings->mutex);
      warnings->warnings.clear();
    }

    PageJobResult outcome =
        doc->document ? run_guarded(in, *doc, settings, request)
                      : PageJobResult{JobFailed{"the document could not be parsed", false}};
    std::vector<RenderWarning> taken = warnings->take();

    // The slot is given up before anything is sent. On false the outcome is discarded and the
    // worker ends.
    if (!take_busy(shared, in.n)) return;

    const auto* failed = std::get_if<JobFailed>(&outcome);
    // After a crash the document is dropped and the page remembered, so that failed_before can
    // answer a repeat without rendering. The shared parser is retired even if this worker used its
    // own document. The alive token is left out, so the report does not depend on the parser just
    // retired.
    if (failed != nullptr && failed->crashed) {
      shared.parser.retire();
      remember_failure(shared, request);
      RenderedPage page = finish(request, started, std::move(outcome), std::move(taken));
      doc.reset();
      if (queue.send_valid_with_tokens(std::move(page), {valid})) return;
      continue;
    }

    std::vector<work_queue::Token> tokens;
    tokens.reserve(2);
    tokens.push_back(valid);
    // A page made from the shared document depends on that parser staying alive; one from the
    // worker's own document depends on valid alone.
    if (on_shared) tokens.push_back(alive);
    RenderedPage page = finish(request, started, std::move(outcome), std::move(taken));
    if (on_shared && !alive->load(std::memory_order_acquire)) doc.reset();
    if (queue.send_valid_with_tokens(std::move(page), std::move(tokens))) return;
  }
}

}  // namespace

std::string skipped_earlier_message(std::size_t page) {
  return "page " + std::to_string(page + 1) +
         " was skipped earlier because rendering failed or took too long";
}

// Sends made before the worker wakes merge into one message: two requests may give a single
// Message, so the receiver must empty its queue, as run_worker does. False means the worker has
// ended idle and will not see the message; a closed channel still returns true.
bool WakeChannel::try_send() {
  {
    const std::lock_guard lock(mutex_);
    if (ended_) return false;
    // Withdraws a rest() the worker has not acted on yet, since there is work again.
    resting_ = false;
    if (closed_ || pending_) return true;
    pending_ = true;
  }
  cv_.notify_one();
  return true;
}

void WakeChannel::close() {
  {
    const std::lock_guard lock(mutex_);
    closed_ = true;
  }
  cv_.notify_all();
}

// Unlike try_send, this leaves no message for a worker that is busy, and it does not withdraw a
// rest().
bool WakeChannel::try_wake_waiting() {
  {
    const std::lock_guard lock(mutex_);
    if (!waiting_ || pending_ || closed_ || ended_) return false;
    pending_ = true;
  }
  cv_.notify_one();
  return true;
}

bool WakeChannel::wait() {
  std::unique_lock lock(mutex_);
  waiting_ = true;
  cv_.wait(lock, [this] { return pending_ || closed_; });
  waiting_ = false;
  // A pending message wins over closing, so one sent before close() is still received and the next
  // wait reports the end.
  if (pending_) {
    pending_ = false;
    return true;
  }
  return false;
}

// The idle end is decided under the same lock as try_send: a sender either sets pending_ first and
// is heard, or finds ended_ and gets false. No message is lost between the two.
WakeChannel::Waited WakeChannel::wait_or_end(std::chrono::nanoseconds idle) {
  std::unique_lock lock(mutex_);
  waiting_ = true;
  const auto woken = [this] { return pending_ || closed_ || resting_; };
  // wait_for adds the duration to the current time, which would overflow for max(), so that value
  // waits without a deadline.
  if (idle == std::chrono::nanoseconds::max()) {
    cv_.wait(lock, woken);
  } else {
    (void)cv_.wait_for(lock, idle, woken);
  }
  waiting_ = false;
  if (pending_) {
    pending_ = false;
    return Waited::Message;
  }
  if (closed_) return Waited::Closed;
  ended_ = true;
  return Waited::Idle;
}

// If the worker is busy, the flag stays set and ends its next wait_or_end at once, unless try_send
// clears it first. A plain wait() ignores it.
void WakeChannel::rest() {
  {
    const std::lock_guard lock(mutex_);
    if (closed_ || ended_ || resting_) return;
    resting_ = true;
  }
  cv_.notify_all();
}

bool WakeChannel::ended() const {
  const std::lock_guard lock(mutex_);
  return ended_;
}

WakeChannel::Look WakeChannel::look() {
  const std::lock_guard lock(mutex_);
  if (pending_) {
    pending_ = false;
    return Look::Message;
  }
  return closed_ ? Look::Closed : Look::Empty;
}

// Exceptions are swallowed before mark_finished, so the end is recorded however the loop stopped.
void worker(WorkerInputs inputs) {
  try {
    run_worker(inputs);
  } catch (...) {
    // A fault outside any job (an allocation in the bookkeeping) ends this worker only.
  }
  if (inputs.life) detail::mark_finished(*inputs.life);
}

}  // namespace folium_render::raster
