#pragma once
// Jobs that run when the test says: the application's jobs service is handed a starter
// that holds every task, so a test makes results that are still running, that ended with
// a value, or that ended without one, and runs the held work at the point it checks. Or a
// starter that runs each task in place until the test starts holding them.

#include <cstddef>
#include <deque>
#include <expected>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "folium/engine/jobs.hpp"

namespace folium_ui::testing {

class HeldJobs {
 public:
  explicit HeldJobs(folium_engine::jobs::Jobs& jobs) : jobs_(jobs) {
    jobs_.set_starter(
        [this](folium_engine::jobs::Jobs::Task task) -> folium_engine::jobs::Started {
          held_.push_back(std::move(task));
          return {};
        });
  }
  ~HeldJobs() { jobs_.set_starter(nullptr); }
  HeldJobs(const HeldJobs&) = delete;
  HeldJobs& operator=(const HeldJobs&) = delete;

  // How many tasks are held and not yet run.
  std::size_t held() const { return held_.size(); }
  // Runs the held tasks in order, those they submit too.
  void run_all() {
    while (!held_.empty()) {
      auto task = std::move(held_.front());
      held_.erase(held_.begin());
      task();
    }
  }
  // A job that is still running (held, never run unless the test runs it).
  template <class T>
  folium_engine::jobs::Result<T> running() {
    return *jobs_.submit("held", [](const folium_engine::jobs::Token&) -> T {
      throw std::logic_error("a held job the test never meant to run");
    });
  }
  // A job that ended with `value`.
  template <class T>
  folium_engine::jobs::Result<T> ended_with(T value) {
    auto r = *jobs_.submit("done", [value = std::move(value)](const folium_engine::jobs::Token&) {
      return value;
    });
    run_last();
    return r;
  }
  // A job whose body failed: it ended without a value.
  template <class T>
  folium_engine::jobs::Result<T> ended_without() {
    auto r = *jobs_.submit("broken", [](const folium_engine::jobs::Token&) -> T {
      throw std::runtime_error("the job broke");
    });
    run_last();
    return r;
  }

 private:
  void run_last() {
    auto task = std::move(held_.back());
    held_.pop_back();
    task();
  }
  folium_engine::jobs::Jobs& jobs_;
  std::vector<folium_engine::jobs::Jobs::Task> held_;
};

// Runs every task in place, as it is started, until the test sets `hold`; from then each
// waits in `held` until the test runs it (one by one, or all through `release`).
class HoldableJobs {
 public:
  explicit HoldableJobs(folium_engine::jobs::Jobs& jobs) : jobs_(jobs) {
    jobs_.set_starter(
        [this](folium_engine::jobs::Jobs::Task task) -> folium_engine::jobs::Started {
          if (hold)
            held.push_back(std::move(task));
          else
            task();
          return {};
        });
  }
  ~HoldableJobs() { jobs_.set_starter(nullptr); }
  HoldableJobs(const HoldableJobs&) = delete;
  HoldableJobs& operator=(const HoldableJobs&) = delete;

  bool hold = false;
  std::deque<folium_engine::jobs::Jobs::Task> held;  // started while held, not run yet

  // Runs the held tasks in order, those they hold in turn too.
  void release() {
    while (!held.empty()) {
      auto task = std::move(held.front());
      held.pop_front();
      task();
    }
  }

 private:
  folium_engine::jobs::Jobs& jobs_;
};

// Makes `jobs` keep every task it is given in `held` instead of starting it, for a test that
// runs them itself; `held` outlives the starter, which the test replaces or leaves to the end.
inline void hold_jobs(folium_engine::jobs::Jobs& jobs, std::vector<std::function<void()>>& held) {
  jobs.set_starter([&held](folium_engine::jobs::Jobs::Task task) -> folium_engine::jobs::Started {
    held.push_back(std::move(task));
    return {};
  });
}

}  // namespace folium_ui::testing
