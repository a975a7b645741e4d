#include "folium/engine/jobs.hpp"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <map>
#include <system_error>
#include <thread>
#include <vector>

#include "folium/platform/memory.hpp"
#include "folium/platform/thread_name.hpp"

namespace folium_engine::jobs {

bool sleep_for(const Token& token, std::chrono::milliseconds d) {
  std::mutex m;
  std::condition_variable_any cv;
  std::unique_lock lock(m);
  return !cv.wait_for(lock, token, d, [&] { return token.stop_requested(); });
}

namespace {

std::optional<float> held_fraction(std::optional<float> f) {
  if (!f || std::isnan(*f)) return std::nullopt;
  return std::clamp(*f, 0.0f, 1.0f);
}

}  // namespace

void Reporter::report(Progress progress) {
  progress.fraction = held_fraction(progress.fraction);
  std::lock_guard lock(slot_->mutex);
  slot_->last = std::move(progress);
}

void Reporter::fraction(float done) {
  std::lock_guard lock(slot_->mutex);
  if (!slot_->last) slot_->last.emplace();
  slot_->last->fraction = held_fraction(done);
}

void Reporter::stage(std::string name) {
  std::lock_guard lock(slot_->mutex);
  if (!slot_->last) slot_->last.emplace();
  slot_->last->stage = std::move(name);
}

struct Spawner::Shared {
  struct Queued {
    std::uint64_t id = 0;
    std::string name;
    Jobs::Task task;
    std::function<void()> dropped;
  };
  struct Thread {
    std::thread thread;
    bool ended = false;
  };

  mutable std::mutex mutex;
  std::condition_variable wake;   // workers: a task came, or the stop
  std::condition_variable ended;  // shutdown: a thread ended
  std::deque<Queued> queue;
  // How to stop each job that is queued or running.
  std::map<std::uint64_t, std::function<void()>> cancels;
  std::uint64_t next_id = 0;
  std::size_t max_workers = 1;
  std::size_t workers = 0;
  std::size_t idle = 0;
  std::size_t alive = 0;                    // threads, workers and services, that have not ended
  std::map<std::uint64_t, Thread> threads;  // by the id of the job or worker
  bool stopping = false;
  Jobs::Starter starter;

  // The last thing a thread of the service does.
  void thread_ended(std::uint64_t key) {
    std::lock_guard lock(mutex);
    // After a shutdown let it go, its entry has gone with the others.
    if (auto it = threads.find(key); it != threads.end()) it->second.ended = true;
    --alive;
    ended.notify_all();
  }
  // Joins the threads that have ended (under the lock: they no longer need it), so that
  // services that come and go (a connection each) leave nothing behind.
  void reap() {
    for (auto it = threads.begin(); it != threads.end();) {
      if (!it->second.ended) {
        ++it;
        continue;
      }
      if (it->second.thread.joinable()) it->second.thread.join();
      it = threads.erase(it);
    }
  }
};

Jobs::Jobs(std::size_t workers) : state_(std::make_shared<State>()) {
  state_->max_workers = workers == 0 ? 1 : workers;
}

Jobs::~Jobs() {
  // An owner that did not shut the service down: a short wait, then the stragglers go.
  if (!shut_down()) (void)shutdown(std::chrono::milliseconds(500));
}

namespace {

void worker_loop(const std::shared_ptr<Jobs::State>& shared, std::uint64_t key) {
  folium_platform::set_thread_name("folium-jobs");
  std::unique_lock lock(shared->mutex);
  for (;;) {
    ++shared->idle;
    shared->wake.wait(lock, [&] { return shared->stopping || !shared->queue.empty(); });
    --shared->idle;
    if (shared->stopping) break;
    auto job = std::move(shared->queue.front());
    shared->queue.pop_front();
    lock.unlock();
    folium_platform::set_thread_name(job.name);
    const std::uint64_t id = job.id;
    job.task();  // the task keeps its own faults
    job = {};    // the job's captures go before the next one
    folium_platform::set_thread_name("folium-jobs");
    lock.lock();
    shared->cancels.erase(id);
    if (shared->queue.empty() && !shared->stopping) {
      // Going idle: what the job freed at the top of this thread's arena goes back, which
      // only this thread can do (the working trim threshold keeps it while jobs follow).
      lock.unlock();
      folium_platform::give_back_thread_memory();
      lock.lock();
    }
  }
  lock.unlock();
  shared->thread_ended(key);
}

}  // namespace

Started Jobs::enqueue(std::string name, Task task, std::function<void()> cancel,
                     std::function<void()> dropped) {
  std::unique_lock lock(state_->mutex);
  if (state_->stopping) return std::unexpected(JobsError::shut_down());
  const std::uint64_t id = state_->next_id++;
  if (state_->starter) {
    auto starter = state_->starter;
    state_->cancels[id] = std::move(cancel);
    lock.unlock();
    auto started = starter([shared = state_, id, task = std::move(task)] {
      task();
      std::lock_guard l(shared->mutex);
      shared->cancels.erase(id);
    });
    if (!started) {
      dropped();
      std::lock_guard l(state_->mutex);
      state_->cancels.erase(id);
    }
    return started;
  }
  state_->queue.push_back({id, std::move(name), std::move(task), std::move(dropped)});
  state_->cancels[id] = std::move(cancel);
  if (state_->queue.size() > state_->idle && state_->workers < state_->max_workers) {
    const std::uint64_t key = state_->next_id++;
    try {
      std::thread t([shared = state_, key] { worker_loop(shared, key); });
      state_->threads[key] = {std::move(t), false};
      ++state_->workers;
      ++state_->alive;
    } catch (const std::system_error&) {
      if (state_->workers == 0) {
        // No worker will ever take it.
        auto job = std::move(state_->queue.back());
        state_->queue.pop_back();
        state_->cancels.erase(id);
        lock.unlock();
        job.dropped();
        return std::unexpected(JobsError::no_thread());
      }
    }
  }
  state_->wake.notify_one();
  return {};
}

Spawner Jobs::spawner() const { return Spawner(state_); }

std::expected<Service, JobsError> Jobs::service(std::string name,
                                                std::function<void(const Token&)> body,
                                                std::function<void()> on_stop) {
  return spawner().service(std::move(name), std::move(body), std::move(on_stop));
}

std::expected<Service, JobsError> Spawner::service(std::string name,
                                                   std::function<void(const Token&)> body,
                                                   std::function<void()> on_stop) const {
  auto done = std::make_shared<detail::SlotState<bool>>();
  std::stop_source stop = done->stop;
  std::unique_lock lock(state_->mutex);
  if (state_->stopping) return std::unexpected(JobsError::shut_down());
  const std::uint64_t id = state_->next_id++;
  state_->reap();
  try {
    std::thread t([shared = state_, id, done, name = std::move(name), body = std::move(body),
                   on_stop = std::move(on_stop)] {
      folium_platform::set_thread_name(name);
      {
        // The stop wakes whatever the body blocks on; it runs on the thread that stops.
        auto wake = [&on_stop]() noexcept {
          try {
            if (on_stop) on_stop();
          } catch (...) {
          }
        };
        std::stop_callback<decltype(wake)> callback(done->stop.get_token(), wake);
        try {
          body(done->stop.get_token());
        } catch (...) {
        }
      }
      {
        std::lock_guard l(done->mutex);
        done->ended = true;
      }
      {
        std::lock_guard l(shared->mutex);
        shared->cancels.erase(id);
      }
      shared->thread_ended(id);
    });
    state_->threads[id] = {std::move(t), false};
    ++state_->alive;
  } catch (const std::system_error&) {
    return std::unexpected(JobsError::no_thread());
  }
  state_->cancels[id] = [stop]() mutable { stop.request_stop(); };
  return Service(std::move(stop), std::move(done));
}

bool Jobs::shutdown(std::chrono::milliseconds deadline) {
  const auto until = std::chrono::steady_clock::now() + deadline;
  std::vector<std::function<void()>> cancels;
  std::deque<State::Queued> queued;
  {
    std::lock_guard lock(state_->mutex);
    state_->stopping = true;
    state_->starter = nullptr;
    for (auto& [id, cancel] : state_->cancels) cancels.push_back(cancel);
    queued = std::move(state_->queue);
    state_->queue.clear();
    for (const auto& q : queued) state_->cancels.erase(q.id);
  }
  // Outside the lock: a service's stop may close a socket or take a lock of its own.
  for (auto& cancel : cancels) cancel();
  for (auto& q : queued)
    if (q.dropped) q.dropped();
  queued.clear();
  state_->wake.notify_all();

  std::map<std::uint64_t, State::Thread> threads;
  bool all = false;
  {
    std::unique_lock lock(state_->mutex);
    all = state_->ended.wait_until(lock, until, [&] { return state_->alive == 0; });
    threads = std::move(state_->threads);
    state_->threads.clear();
  }
  for (auto& [key, t] : threads) {
    if (!t.thread.joinable()) continue;
    if (t.ended)
      t.thread.join();
    else
      t.thread.detach();
  }
  return all;
}

bool Jobs::shut_down() const {
  std::lock_guard lock(state_->mutex);
  return state_->stopping;
}

void Jobs::set_starter(Starter starter) {
  std::lock_guard lock(state_->mutex);
  state_->starter = std::move(starter);
}

std::size_t Jobs::threads_running() const {
  std::lock_guard lock(state_->mutex);
  return state_->alive;
}

}  // namespace folium_engine::jobs
