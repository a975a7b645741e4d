// The jobs service: typed results taken once without waiting, the bound on workers, a
// body's fault, cancellation seen through the token, service threads stopped through
// their wake, and shutdown's deadline with jobs that cooperate and one that does not.
// The names hold "Thread" so the ThreadSanitizer run picks them.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <vector>
#include <stdexcept>
#include <thread>

#include "folium/engine/jobs.hpp"
#include "job_polling.hpp"

namespace folium_engine::jobs_test {
namespace {

using folium_engine::jobs::Jobs;
using folium_engine::jobs::Result;
using folium_engine::jobs::Token;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A job's value, polled for at most a few seconds.
template <class T>
std::optional<T> drain(Result<T>& r) {
  return test::drain(r, 10s);
}

TEST(JobsThread, ResultsArriveTypedOnceAndAFaultEndsTheJobWithoutValue) {
  Jobs jobs(2);
  auto number = jobs.submit("n", [](const Token&) { return 42; });
  auto text = jobs.submit("t", [](const Token&) { return std::string("done"); });
  auto fault = jobs.submit("f", [](const Token&) -> int { throw std::runtime_error("x"); });
  ASSERT_TRUE(number && text && fault);
  EXPECT_EQ(drain(*number), 42);
  EXPECT_EQ(drain(*text), std::string("done"));
  EXPECT_EQ(number->try_take(), std::nullopt);  // taken once
  EXPECT_TRUE(number->ended());
  EXPECT_FALSE(number->failed());
  EXPECT_EQ(drain(*fault), std::nullopt);
  EXPECT_TRUE(fault->ended());
  EXPECT_TRUE(fault->failed());
  EXPECT_TRUE(jobs.shutdown(2s));
  EXPECT_EQ(jobs.threads_running(), 0u);
}

TEST(JobsThread, NoMoreJobsRunAtOnceThanThereAreWorkers) {
  Jobs jobs(2);
  std::atomic<int> running{0};
  std::atomic<int> most{0};
  std::vector<Result<int>> results;
  for (int i = 0; i < 8; ++i) {
    auto r = jobs.submit("w", [&running, &most, i](const Token&) {
      const int now = ++running;
      int seen = most.load();
      while (now > seen && !most.compare_exchange_weak(seen, now)) {
      }
      std::this_thread::sleep_for(5ms);
      --running;
      return i;
    });
    ASSERT_TRUE(r);
    results.push_back(*r);
  }
  for (int i = 0; i < 8; ++i) EXPECT_EQ(drain(results[i]), i);
  EXPECT_LE(most.load(), 2);
  EXPECT_LE(jobs.threads_running(), 2u);
  EXPECT_TRUE(jobs.shutdown(2s));
}

TEST(JobsThread, ACancelledJobSeesItThroughItsToken) {
  Jobs jobs(1);
  auto r = jobs.submit("c", [](const Token& token) {
    int rounds = 0;
    while (jobs::sleep_for(token, 1ms)) ++rounds;
    return token.stop_requested() ? std::string("stopped") : std::string("ran out");
  });
  ASSERT_TRUE(r);
  std::this_thread::sleep_for(5ms);
  r->cancel();
  EXPECT_EQ(drain(*r), std::string("stopped"));
  // A sleep nobody stops runs its whole length.
  std::stop_source never;
  EXPECT_TRUE(jobs::sleep_for(never.get_token(), 1ms));
}

TEST(JobsThread, ShutdownStopsCooperatingJobsAndServicesWithinTheDeadline) {
  auto jobs = std::make_unique<Jobs>(2);
  auto waits = jobs->submit("wait", [](const Token& token) {
    while (jobs::sleep_for(token, 10ms)) {
    }
    return 1;
  });
  // Queued behind the two busy workers: dropped unrun.
  auto waits2 = jobs->submit("wait2", [](const Token& token) {
    while (jobs::sleep_for(token, 10ms)) {
    }
    return 2;
  });
  auto queued = jobs->submit("queued", [](const Token&) { return 3; });
  // A listener blocked on something only its wake ends.
  auto woken = std::make_shared<std::atomic<bool>>(false);
  auto listener = jobs->service(
      "listen",
      [woken](const Token&) {
        while (!woken->load()) std::this_thread::sleep_for(1ms);
      },
      [woken] { woken->store(true); });
  ASSERT_TRUE(waits && waits2 && queued && listener);
  std::this_thread::sleep_for(20ms);
  EXPECT_FALSE(listener->ended());
  const auto start = Clock::now();
  EXPECT_TRUE(jobs->shutdown(2s));
  EXPECT_LT(Clock::now() - start, 2s);
  EXPECT_EQ(jobs->threads_running(), 0u);
  EXPECT_TRUE(listener->ended());
  EXPECT_TRUE(queued->ended());
  EXPECT_TRUE(queued->failed());
  EXPECT_EQ(drain(*waits), 1);
  // Nothing starts on a service that shut down.
  EXPECT_FALSE(jobs->submit("late", [](const Token&) { return 0; }));
  EXPECT_FALSE(jobs->service("late", [](const Token&) {}));
  // The refusal says why: the service has shut down, not that a thread failed.
  EXPECT_EQ(jobs->submit("late", [](const Token&) { return 0; }).error(),
            folium_engine::jobs::JobsError::shut_down());
  EXPECT_EQ(jobs->spawner().service("late", [](const Token&) {}).error(),
            folium_engine::jobs::JobsError::shut_down());
  EXPECT_TRUE(jobs->shutdown(10ms));
}

// A listener that serves each connection on a service of its own, as the control
// channel does: the ended ones are joined as new ones come, and none starts after the
// shutdown even through a spawner kept by a thread.
TEST(JobsThread, AServiceStartsServicesOfItsOwnThatComeAndGo) {
  auto jobs = std::make_unique<Jobs>(1);
  auto served = std::make_shared<std::atomic<int>>(0);
  auto spawner = jobs->spawner();
  auto listener = jobs->service("listen", [spawner, served](const Token& token) {
    for (int i = 0; i < 20 && !token.stop_requested(); ++i) {
      auto conn = spawner.service("conn", [served](const Token&) { ++*served; });
      if (!conn) return;
      while (!conn->ended()) std::this_thread::sleep_for(1ms);
    }
  });
  ASSERT_TRUE(listener);
  const auto until = Clock::now() + 10s;
  while (!listener->ended() && Clock::now() < until) std::this_thread::sleep_for(1ms);
  EXPECT_EQ(served->load(), 20);
  EXPECT_TRUE(jobs->shutdown(2s));
  EXPECT_FALSE(spawner.service("late", [](const Token&) {}));
  jobs.reset();
  EXPECT_FALSE(spawner.service("later", [](const Token&) {}));
}

TEST(JobsThread, AJobThatIgnoresItsTokenIsLetGoAtTheDeadlineAndTouchesNothingFreed) {
  auto release = std::make_shared<std::atomic<bool>>(false);
  auto started = std::make_shared<std::atomic<bool>>(false);
  Result<std::vector<int>> stuck;
  {
    Jobs jobs(1);
    auto r = jobs.submit("stuck", [release, started](const Token&) {
      started->store(true);
      started->notify_all();
      while (!release->load()) std::this_thread::sleep_for(1ms);
      return std::vector<int>(1000, 7);
    });
    ASSERT_TRUE(r);
    stuck = *r;
    // The job must be running, not still queued, when the shutdown begins, or there is no
    // straggler to let go: a fixed pause did not ensure that on a loaded machine.
    started->wait(false);
    const auto start = Clock::now();
    EXPECT_FALSE(jobs.shutdown(100ms));
    const auto took = Clock::now() - start;
    EXPECT_GE(took, 100ms);
    EXPECT_LT(took, 600ms);
    EXPECT_EQ(jobs.threads_running(), 1u);
  }
  // The service is gone; the late job still finishes into its own slot.
  release->store(true);
  const auto value = drain(stuck);
  ASSERT_TRUE(value);
  EXPECT_EQ(value->size(), 1000u);
}

TEST(JobsThread, AStarterRunsTheTasksInsteadOfTheWorkers) {
  Jobs jobs(1);
  std::vector<Jobs::Task> held;
  jobs.set_starter([&held](Jobs::Task task) -> folium_engine::jobs::Started {
    held.push_back(std::move(task));
    return {};
  });
  auto r = jobs.submit("held", [](const Token&) { return 5; });
  ASSERT_TRUE(r);
  EXPECT_FALSE(r->ended());
  ASSERT_EQ(held.size(), 1u);
  held[0]();
  EXPECT_EQ(r->try_take(), 5);
  EXPECT_EQ(jobs.threads_running(), 0u);

  jobs.set_starter([](Jobs::Task) -> folium_engine::jobs::Started {
    return std::unexpected(folium_engine::jobs::JobsError::no_thread());
  });
  auto refused = jobs.submit("refused", [](const Token&) { return 0; });
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), folium_engine::jobs::JobsError::no_thread());
}

// A job that reports: the owner reads the last report without waiting, while the job
// runs and after it ended; fractions are held to 0..1, and a stage and a fraction given
// apart make one report. The job goes on only when the test lets it, so each read sees
// exactly what was reported before it.
TEST(JobsThread, AJobReportsItsProgressAndTheOwnerReadsTheLastReport) {
  using folium_engine::jobs::Progress;
  using folium_engine::jobs::Reporter;
  Jobs jobs(1);
  struct Steps {
    std::mutex mutex;
    std::condition_variable_any changed;
    int allowed = -1;
    int reached = -1;
  };
  auto steps = std::make_shared<Steps>();
  // Step `n` says the job got there, then waits until the test allows it to go on.
  auto step = [steps](const Token& token, int n) {
    std::unique_lock lock(steps->mutex);
    steps->reached = n;
    steps->changed.notify_all();
    (void)steps->changed.wait(lock, token, [&] { return steps->allowed >= n; });
  };
  // Lets step `n` go on and waits until the job is held at the next one.
  auto allow_and_wait = [steps](int n) {
    std::unique_lock lock(steps->mutex);
    steps->allowed = n;
    steps->changed.notify_all();
    steps->changed.wait(lock, [&] { return steps->reached >= n + 1; });
  };
  auto r = jobs.submit("reports", [step](const Token& token, Reporter& report) {
    step(token, 0);
    report.stage("reading");
    step(token, 1);
    report.fraction(0.25f);
    step(token, 2);
    report.report({1.5f, "writing"});
    step(token, 3);
    report.fraction(std::nanf(""));
    step(token, 4);
    return std::string("done");
  });
  ASSERT_TRUE(r);
  {
    std::unique_lock lock(steps->mutex);
    steps->changed.wait(lock, [&] { return steps->reached >= 0; });
  }
  EXPECT_EQ(r->progress(), std::nullopt);
  const std::vector<Progress> seen = {
      {std::nullopt, "reading"}, {0.25f, "reading"}, {1.0f, "writing"}, {std::nullopt, "writing"}};
  for (int i = 0; i < 4; ++i) {
    allow_and_wait(i);
    EXPECT_EQ(r->progress(), seen[static_cast<std::size_t>(i)]) << "after step " << i;
  }
  {
    std::lock_guard lock(steps->mutex);
    steps->allowed = 4;
    steps->changed.notify_all();
  }
  EXPECT_EQ(drain(*r), std::string("done"));
  // The last report stays readable once the value is taken.
  EXPECT_EQ(r->progress(), seen.back());
}

// A reporting job cancelled while it works ends with what it made so far; at a shutdown a
// running one stops within the deadline and one still queued never runs nor reports.
TEST(JobsThread, AReportingJobStopsOnCancelAndAtShutdown) {
  using folium_engine::jobs::Reporter;
  auto jobs = std::make_unique<Jobs>(1);
  auto pages = jobs->submit("pages", [](const Token& token, Reporter& report) {
    int done = 0;
    for (; done < 1000000 && !token.stop_requested(); ++done) {
      report.fraction(static_cast<float>(done) / 1000000.0f);
      (void)jobs::sleep_for(token, 1ms);
    }
    return done;
  });
  ASSERT_TRUE(pages);
  while (!pages->progress()) std::this_thread::sleep_for(1ms);
  pages->cancel();
  const auto stopped_at = drain(*pages);
  ASSERT_TRUE(stopped_at);
  EXPECT_LT(*stopped_at, 1000000);
  ASSERT_TRUE(pages->progress() && pages->progress()->fraction);
  EXPECT_LT(*pages->progress()->fraction, 1.0f);

  auto forever = jobs->submit("forever", [](const Token& token, Reporter& report) {
    report.stage("waiting");
    while (jobs::sleep_for(token, 5ms)) {
    }
    return 1;
  });
  auto queued = jobs->submit("queued", [](const Token&, Reporter& report) {
    report.stage("never");
    return 2;
  });
  ASSERT_TRUE(forever && queued);
  while (!forever->progress()) std::this_thread::sleep_for(1ms);
  const auto start = Clock::now();
  EXPECT_TRUE(jobs->shutdown(2s));
  EXPECT_LT(Clock::now() - start, 2s);
  EXPECT_EQ(drain(*forever), 1);
  EXPECT_TRUE(queued->ended() && queued->failed());
  EXPECT_EQ(queued->progress(), std::nullopt);
}

}  // namespace
}  // namespace folium_engine::jobs_test
