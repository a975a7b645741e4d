// Creating a render pool, starting its named worker threads, handing it the wanted list,
// polling it, and letting it go without joining any thread.

#include "folium/render/raster/render_pool.hpp"

#include "folium/platform/log.hpp"
#include "folium/platform/memory.hpp"

#include <pthread.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "folium/render/raster/render_pool_inner.hpp"

namespace folium_render::raster {
namespace {

constexpr std::size_t WORKER_STACK = std::size_t{2} * 1024 * 1024;

struct ThreadStart {
  WorkerInputs inputs;
  std::string name;
};

void* thread_main(void* arg) {
  std::unique_ptr<ThreadStart> start(static_cast<ThreadStart*>(arg));
  // The system keeps at most 15 bytes of a thread name.
  const std::string name = start->name.substr(0, 15);
  pthread_setname_np(pthread_self(), name.c_str());
  WorkerInputs inputs = std::move(start->inputs);
  start.reset();
  worker(std::move(inputs));
  // The free top of this thread's arena goes back now: the next thread to take the arena
  // would otherwise find it resident, and no other thread can trim it.
  folium_platform::give_back_thread_memory();
  // What the worker held (its caches and reader, and with the last worker the shared parse)
  // is free now but lies among blocks still in use, where the heap keeps it.
  folium_platform::give_back_free_memory_once();
  return nullptr;
}

// Starts a detached thread that owns `start`; the system's error code when it refuses.
int start_detached(std::unique_ptr<ThreadStart>& start) {
  pthread_attr_t attr;
  if (const int rc = pthread_attr_init(&attr); rc != 0) return rc;
  pthread_attr_setstacksize(&attr, WORKER_STACK);
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  pthread_t thread{};
  const int rc = pthread_create(&thread, &attr, thread_main, start.get());
  pthread_attr_destroy(&attr);
  if (rc != 0) return rc;
  (void)start.release();  // the thread owns it now
  return 0;
}

bool same_key_but_switch(const work_queue::Key& a, const work_queue::Key& b) {
  return a.page == b.page && a.kind == b.kind && a.tile == b.tile && a.scale_bits == b.scale_bits &&
         a.generation == b.generation;
}

}  // namespace

std::size_t Retiring::running() {
  std::erase_if(threads_, [](const WorkerHandle& h) { return !h || h->finished(); });
  return threads_.size();
}

RenderPool::RenderPool(SharedBytes bytes, std::size_t workers, RenderConfig config)
    : RenderPool(std::move(bytes), workers, std::move(config), false, PoolOptions{}) {}

RenderPool RenderPool::new_inline(SharedBytes bytes, RenderConfig config) {
  return RenderPool(std::move(bytes), 0, std::move(config), true, PoolOptions{});
}

RenderPool RenderPool::with_mode(SharedBytes bytes, std::size_t workers, RenderConfig config,
                                 bool inline_mode) {
  return RenderPool(std::move(bytes), workers, std::move(config), inline_mode, PoolOptions{});
}

RenderPool RenderPool::with_options(SharedBytes bytes, std::size_t workers, RenderConfig config,
                                    bool inline_mode, PoolOptions options) {
  return RenderPool(std::move(bytes), workers, std::move(config), inline_mode, std::move(options));
}

RenderPool RenderPool::replacing(const RenderPool& old, SharedBytes bytes, std::size_t workers,
                                 RenderConfig config) {
  PoolOptions options;
  if (old.inner_ && old.inner_->bytes && bytes &&
      (old.inner_->bytes == bytes || *old.inner_->bytes == *bytes)) {
    options.failures = old.failed_requests();
  }
  options.time_limit = old.inner_ ? old.inner_->time_limit : DEFAULT_TIME_LIMIT;
  options.idle_end = old.inner_ ? old.inner_->idle_end : DEFAULT_IDLE_END;
  if (old.inner_ && old.inner_->job != page_render_job()) options.job = old.inner_->job;
  return RenderPool(std::move(bytes), workers, std::move(config), false, std::move(options));
}

RenderPool::RenderPool(SharedBytes bytes, std::size_t workers, RenderConfig config,
                       bool inline_mode, PoolOptions options)
    : inner_(std::make_unique<Inner>()) {
  Inner& p = *inner_;
  const std::size_t to_start = inline_mode ? 0 : std::max<std::size_t>(workers, 1);
  p.queue = std::make_shared<work_queue::WorkQueue>();
  p.receiver.emplace(p.queue);
  p.shared = std::make_shared<Shared>(p.queue);
  p.shared->failures = std::move(options.failures);
  p.time_limit = options.time_limit;
  p.config = std::move(config);
  p.bytes = std::move(bytes);
  p.job = options.job ? std::move(options.job) : page_render_job();
  p.max_stuck_workers = options.max_stuck_workers;
  p.refuse_threads = options.refuse_threads;
  p.idle_end = options.idle_end;
  p.replacements_left = to_start;
  // One worker starts now (a pool that cannot have one renders inline); the others start
  // when the queue holds more than the running ones take.
  const std::size_t first = std::min<std::size_t>(to_start, 1);
  p.unstarted = to_start - first;
  for (std::size_t i = 0; i < first; ++i) (void)spawn_worker();
  bool none = false;
  {
    const std::lock_guard lock(p.threads_mutex);
    none = p.threads.empty();
  }
  if (none) {
    p.inline_mode = true;
    if (p.job == page_render_job()) {
      p.inline_renderer = std::make_unique<PageRenderer>(p.bytes, p.config);
    } else {
      try {
        p.inline_document = p.job->parse(p.bytes, p.config);
      } catch (...) {
        p.inline_document = nullptr;
      }
    }
  }
}

RenderPool::RenderPool(RenderPool&&) noexcept = default;

RenderPool& RenderPool::operator=(RenderPool&& other) noexcept {
  if (this != &other) {
    if (inner_) shut_down();
    inner_ = std::move(other.inner_);
  }
  return *this;
}

RenderPool::~RenderPool() {
  if (inner_) shut_down();
}

bool RenderPool::spawn_worker(std::optional<std::size_t> slot) {
  Inner& p = *inner_;
  Shared& shared = *p.shared;
  std::size_t n = 0;
  std::shared_ptr<std::atomic<bool>> stop;
  auto life = std::make_shared<WorkerLife>();
  {
    const std::lock_guard busy_lock(shared.busy_mutex);
    const std::lock_guard stop_lock(shared.stop_mutex);
    if (slot && *slot < shared.busy.size() && *slot < shared.stop_flags.size()) {
      // A worker that ended for being idle left its slot empty and its stop flag unset.
      n = *slot;
      shared.lives[n] = life;
      stop = shared.stop_flags[n];
    } else {
      n = shared.busy.size();
      stop = std::make_shared<std::atomic<bool>>(false);
      shared.busy.emplace_back();
      shared.lives.push_back(life);
      shared.stop_flags.push_back(stop);
    }
  }
  auto wake = std::make_shared<WakeChannel>();
  auto start = std::make_unique<ThreadStart>();
  start->inputs = WorkerInputs{n, p.shared, p.queue, p.bytes, p.config, stop, wake, p.job, life,
                               p.idle_end};
  start->name = "folium-render-" + std::to_string(n);
  // A refusing pool (a test option) fails the way a system out of threads does.
  if (const int rc = p.refuse_threads ? EAGAIN : start_detached(start); rc != 0) {
    folium_platform::log::error(
        "folium_render::raster",
        "could not spawn render worker " + std::to_string(n) + ": " + std::strerror(rc));
    // Nothing else uses this worker's slot or flag.
    wake->close();
    return false;
  }
  {
    const std::lock_guard lock(p.wakers_mutex);
    p.resting = false;
    auto same = std::find_if(p.wakers.begin(), p.wakers.end(),
                             [n](const Inner::Waker& w) { return w.n == n; });
    if (slot && same != p.wakers.end()) {
      same->wake = std::move(wake);
    } else {
      p.wakers.push_back(Inner::Waker{n, std::move(wake)});
    }
  }
  const std::lock_guard lock(p.threads_mutex);
  // Workers that ended for being idle are not waited for by anyone.
  std::erase_if(p.threads, [](const WorkerHandle& h) {
    return h->finished() && h->idled.load(std::memory_order_acquire);
  });
  p.threads.push_back(std::move(life));
  return true;
}

void RenderPool::start_for_queue(const std::vector<std::size_t>& ended,
                                 const std::vector<std::size_t>& live) {
  Inner& p = *inner_;
  const std::size_t pending = p.queue->pending_count();
  if (pending == 0) return;
  // A live worker that is not busy takes one waiting request when woken; a given-up one,
  // still finishing its cancelled job, takes none.
  std::size_t idle = 0;
  {
    Shared& shared = *p.shared;
    const std::lock_guard lock(shared.busy_mutex);
    for (const std::size_t n : live) {
      const bool running = n < shared.lives.size() && shared.lives[n] &&
                           shared.lives[n]->state.load(std::memory_order_acquire) ==
                               WorkerLife::Running;
      if (running && n < shared.busy.size() && !shared.busy[n]) ++idle;
    }
  }
  std::size_t wanted = pending > idle ? pending - idle : 0;
  for (const std::size_t n : ended) {
    if (wanted == 0) return;
    if (spawn_worker(n)) --wanted;
  }
  while (wanted > 0 && p.unstarted > 0) {
    if (!spawn_worker()) {
      // The system refused a thread: the running workers go on, and no poll asks again.
      p.unstarted = 0;
      return;
    }
    --p.unstarted;
    --wanted;
  }
}

void RenderPool::rest() {
  Inner& p = *inner_;
  const std::lock_guard lock(p.wakers_mutex);
  if (p.inline_mode || p.resting) return;
  p.resting = true;
  for (const auto& w : p.wakers) w.wake->rest();
}

void RenderPool::wake_workers() {
  Inner& p = *inner_;
  // With nothing to take a wake-up only costs the worker a turn, and would undo a rest.
  if (!p.queue->has_pending()) return;
  std::vector<std::size_t> ended;
  std::vector<std::size_t> live;
  {
    const std::lock_guard lock(p.wakers_mutex);
    p.resting = false;
    for (const auto& w : p.wakers) (w.wake->try_send() ? live : ended).push_back(w.n);
  }
  start_for_queue(ended, live);
}

void RenderPool::wake_one_waiting() {
  Inner& p = *inner_;
  std::vector<std::size_t> ended;
  std::vector<std::size_t> live;
  {
    const std::lock_guard lock(p.wakers_mutex);
    for (const auto& w : p.wakers) {
      if (w.wake->try_wake_waiting()) return;
      (w.wake->ended() ? ended : live).push_back(w.n);
    }
  }
  start_for_queue(ended, live);
}

void RenderPool::set_queue(const std::vector<RenderRequest>& requests) {
  Inner& p = *inner_;
  const std::vector<work_queue::Key> obsolete = p.queue->set_wanted(requests);
  if (!obsolete.empty()) {
    const std::lock_guard lock(p.shared->busy_mutex);
    for (auto& slot : p.shared->busy) {
      if (!slot) continue;
      const bool gone = std::any_of(obsolete.begin(), obsolete.end(), [&](const auto& k) {
        return same_key_but_switch(k, slot->key);
      });
      if (gone) {
        slot->cancel->store(true, std::memory_order_release);
        slot->valid->store(false, std::memory_order_release);
      }
    }
  }
  wake_workers();
}

std::optional<RenderedPage> RenderPool::try_recv() {
  Inner& p = *inner_;
  if (p.inline_mode) {
    std::optional<RenderRequest> request = p.queue->pop();
    if (!request) return std::nullopt;
    RenderedPage page;
    if (p.inline_renderer) {
      page = p.inline_renderer->render(*request);
    } else {
      const auto started = std::chrono::steady_clock::now();
      PageJobResult outcome = JobFailed{"the document could not be parsed", false};
      if (p.inline_document) {
        const bool own = (request->generation & no_reading_colors_bit) != 0;
        try {
          outcome = p.job->run(p.inline_document, p.inline_cache, p.config.settings(), p.config,
                               own ? std::nullopt : p.config.reading_colors, *request);
        } catch (...) {
          outcome = JobFailed{"renderer crashed on page " + std::to_string(request->page + 1) +
                                  ": " + panic_message(std::current_exception()),
                              true};
        }
      }
      page = finish(*request, started, std::move(outcome), {});
    }
    p.queue->finish_inline(work_queue::Key::of(*request));
    return page;
  }
  supervise();
  std::optional<RenderedPage> result = p.queue->take_result();
  // A result taken makes room for one more: waking every idle worker for it sent all of them
  // after the queue's lock at once, and the next result had to wait for the lot (with many
  // workers on quick pages the owner's call took a hundred times as long). A poll that finds
  // nothing wakes them all, so a worker that went idle just before the room was made is
  // never left waiting for longer than one poll.
  if (result) {
    wake_one_waiting();
    return result;
  }
  wake_workers();
  return exhausted_answer();
}

RenderPool RenderPool::without_replacements() && {
  {
    const std::lock_guard lock(inner_->replacements_mutex);
    inner_->replacements_left = 0;
  }
  return std::move(*this);
}

std::size_t RenderPool::threads() const {
  const std::lock_guard lock(inner_->threads_mutex);
  return static_cast<std::size_t>(
      std::count_if(inner_->threads.begin(), inner_->threads.end(),
                    [](const WorkerHandle& h) { return !h->finished(); }));
}

Retiring RenderPool::retire() && {
  std::vector<WorkerHandle> handles;
  {
    const std::lock_guard lock(inner_->threads_mutex);
    handles = std::move(inner_->threads);
    inner_->threads.clear();
  }
  shut_down();
  inner_.reset();
  return Retiring(std::move(handles));
}

FailureSet RenderPool::failed_requests() const {
  const std::lock_guard lock(inner_->shared->failures_mutex);
  return inner_->shared->failures;
}

bool RenderPool::is_inline() const noexcept { return inner_->inline_mode; }

void RenderPool::shut_down() {
  Inner& p = *inner_;
  // The queue closes first: a job cancelled below would otherwise find its result invalid,
  // put its request back for a retry and run it again on a pool nobody reads any more.
  p.receiver.reset();
  {
    const std::lock_guard lock(p.shared->busy_mutex);
    for (auto& slot : p.shared->busy) {
      if (!slot) continue;
      slot->cancel->store(true, std::memory_order_release);
      slot->valid->store(false, std::memory_order_release);
    }
  }
  {
    const std::lock_guard lock(p.shared->stop_mutex);
    for (auto& f : p.shared->stop_flags) f->store(true, std::memory_order_release);
  }
  {
    const std::lock_guard lock(p.wakers_mutex);
    for (auto& w : p.wakers) w.wake->close();
    p.wakers.clear();
  }
  inner_.reset();
}

}  // namespace folium_render::raster
