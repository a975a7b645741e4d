// The render pool with an injected job: workers, names, cancellation, budgets, time limits,
// worker replacement and the shared parse.

#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "folium/platform/log.hpp"
#include "folium/render/raster/render_pool.hpp"
#include "pool_collect.hpp"

namespace {

using namespace folium_render::raster;
using namespace std::chrono_literals;

// Replaces the page job with a scripted FakeJob, so that scheduling can be tested without drawing
// anything. A test fills in the behaviour per page, hands the fake to the pool through
// options_for, queues requests and then watches counters, thread names and results. The script
// must be complete before the pool exists, because workers read it without a lock; afterwards a
// test changes only the atomic release flag. Anything that depends on timing is polled with
// eventually or collect instead of being expected at once.
RenderRequest pool_req(std::size_t page, RequestKind kind = RequestKind::Raster,
                       float scale = 1.0F) {
  RenderRequest r;
  r.page = page;
  r.kind = kind;
  r.scale = scale;
  return r;
}

std::vector<RenderRequest> pages(std::size_t count) {
  std::vector<RenderRequest> out;
  for (std::size_t i = 0; i < count; ++i) out.push_back(pool_req(i));
  return out;
}

// Linux keeps at most 15 characters of a thread name, which "folium-render-0" fills exactly.
std::string thread_name() {
  char buf[32] = {};
  pthread_getname_np(pthread_self(), buf, sizeof buf);
  return buf;
}

// A job whose behaviour per page the test chooses.
struct FakeJob : std::enable_shared_from_this<FakeJob> {
  // Block waits for release or cancellation, Hold for release alone. BlockFirstCalls acts as Block
  // for the first block_first runs and as Done later. Throw fails only rasters and ThrowText only
  // text, so the other kind of the same page succeeds. Pages missing from acts are Done.
  enum class Act { Done, Block, BlockFirstCalls, Throw, Huge, Hold, ThrowText };
  std::map<std::size_t, Act> acts;
  // Counts runs across all pages together, not per page.
  int block_first = 0;
  std::atomic<int> parses{0};
  // runs rises on entry and returned on exit, so equal values mean no job is inside; entered
  // counts just the jobs that reached a Block or Hold wait.
  std::atomic<int> runs{0};
  std::atomic<int> returned{0};
  std::atomic<int> entered{0};
  std::atomic<bool> release{false};
  bool unreadable = false;
  std::chrono::milliseconds parse_delay{0};
  std::mutex mutex;
  std::set<std::string> names;
  // Filled by Block jobs that saw their cancel flag; like names, guarded by mutex.
  std::set<std::size_t> cancelled_pages;

  // The fake has to be owned by a shared_ptr already, or shared_from_this throws. The job owns the
  // fake but not the other way round, so no ownership cycle arises.
  SharedJob make() {
    // Workers may outlive the test's pool, so the job's lambdas keep the fake alive.
    auto self = shared_from_this();
    auto job = std::make_shared<PoolJob>();
    job->parse = [this, self](const SharedBytes&, const RenderConfig&) -> PoolDocument {
      // Counted before the delay, so a parse that is still hanging is already visible to the test.
      parses.fetch_add(1);
      if (parse_delay.count() > 0) std::this_thread::sleep_for(parse_delay);
      if (unreadable) return nullptr;
      return std::make_shared<int>(7);
    };
    job->run = [this, self](const PoolDocument&, RenderCache&, const InterpreterSettings& settings,
                            const RenderConfig&,
                            const std::optional<folium_render::reading::ReadingColors>&,
                            const RenderRequest& request) -> PageJobResult {
      // fetch_add returns the old value, so calls number from 0: with block_first at 3, calls 0, 1
      // and 2 block and call 3 goes through.
      const int call = runs.fetch_add(1);
      {
        const std::lock_guard lock(mutex);
        names.insert(thread_name());
      }
      // A destructor does the counting so that a throwing job is counted too. It runs after
      // cancelled_pages is written, so a test that has seen returned rise can rely on that set.
      struct Leave {
        std::atomic<int>& n;
        ~Leave() { n.fetch_add(1); }
      } leave{returned};
      Act act = Act::Done;
      if (auto it = acts.find(request.page); it != acts.end()) act = it->second;
      if (act == Act::BlockFirstCalls) act = call < block_first ? Act::Block : Act::Done;
      if (act == Act::Block) {
        entered.fetch_add(1);
        // Stops at the next "operator" once cancelled, like the content interpreter.
        while (!release.load() && !(settings.cancel && settings.cancel->load())) {
          std::this_thread::sleep_for(1ms);
        }
        // Checked again because the loop may have ended through release. A cancelled job still
        // goes on to return a normal result, which the pool must discard if nobody wants the page
        // any more.
        if (settings.cancel && settings.cancel->load()) {
          const std::lock_guard lock(mutex);
          cancelled_pages.insert(request.page);
        }
      }
      if (act == Act::Hold) {
        // A single operator that cannot be interrupted.
        entered.fetch_add(1);
        while (!release.load()) std::this_thread::sleep_for(1ms);
      }
      if (act == Act::Throw && request.kind == RequestKind::Raster) {
        throw std::runtime_error("boom");
      }
      // Not a std::exception, so the pool has no what() to quote and must report the crash in
      // general words.
      if (act == Act::ThrowText && request.kind == RequestKind::Text) throw 42;
      JobDone done;
      // Carries the page number into the result, letting tests check that a result belongs to its
      // key.
      done.width = static_cast<std::uint32_t>(request.page);
      done.height = 1;
      // 8 << 20 is 8,388,608 pixels, at four bytes each 32 MiB.
      if (act == Act::Huge) done.pixels = *folium_render::pixels::Pixels::zeroed(8U << 20);
      return done;
    };
    return job;
  }
};

// Asks the kernel rather than the pool, so it sees threads that have not run a job yet. A thread
// that ends during the walk has no readable name and is left out.
std::set<std::string> live_thread_names() {
  std::set<std::string> out;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream in(entry.path() / "comm");
    std::string name;
    if (std::getline(in, name)) out.insert(name);
  }
  return out;
}

// The content does not matter, since the fake's parse ignores it. Each call makes a new buffer.
SharedBytes some_bytes() {
  return folium_cos::bytes::make_buffer(std::vector<std::uint8_t>(10, 'x'));
}

// Each call wraps the same fake in a new PoolJob, so counters add up over all pools built from it.
PoolOptions options_for(FakeJob& job, std::chrono::nanoseconds limit = DEFAULT_TIME_LIMIT) {
  PoolOptions o;
  o.job = job.make();
  o.time_limit = limit;
  return o;
}

using pool_test::collect;
using pool_test::expect_every_answer_exhausted;

// Polls every millisecond for up to 60 s and returns false at the bound, which serves to catch a
// hang. The condition is tried before the clock is read, so it runs at least once, and it may run
// many times.
template <class Pred>
bool eventually(Pred pred) {
  const auto give_up = std::chrono::steady_clock::now() + 60s;
  while (!pred()) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

TEST(RenderPoolThreads, FortyRequestsArriveOnceEachFromThreeNamedWorkersAndOneParse) {
  auto job_owner = std::make_shared<FakeJob>();
  FakeJob& job = *job_owner;
  // Keeps the parse going while the other workers start, so they must wait for it instead of
  // parsing again.
  job.parse_delay = 20ms;
  auto pool = RenderPool::with_options(some_bytes(), 3, {}, false, options_for(job));
  // The others start when there is work for them.
  EXPECT_EQ(pool.threads(), 1U);
  pool.set_queue(pages(40));
  EXPECT_EQ(pool.threads(), 3U);
  auto results = collect(pool, 40);
  ASSERT_EQ(results.size(), 40U);
  std::set<std::size_t> seen;
  for (const auto& r : results) {
    EXPECT_FALSE(r.error.has_value());
    EXPECT_TRUE(seen.insert(r.key.page).second) << "page " << r.key.page << " twice";
    // FakeJob put the page in the width, so this catches results filed under the wrong key.
    EXPECT_EQ(r.width, r.key.page);
  }
  EXPECT_EQ(seen.size(), 40U);
  EXPECT_FALSE(pool.try_recv().has_value());
  EXPECT_EQ(job.parses.load(), 1);
  // Workers are still alive here and write names under the same lock.
  const std::lock_guard lock(job.mutex);
  for (const auto& n : job.names) {
    EXPECT_TRUE(n == "folium-render-0" || n == "folium-render-1" || n == "folium-render-2") << n;
  }
}

TEST(RenderPoolThreads, WorkersStartOnlyAsTheQueueNeedsThemUpToThePoolsSize) {
  auto job_owner = std::make_shared<FakeJob>();
  FakeJob& job = *job_owner;
  // Held pages pin one worker each, which makes the thread counts below exact.
  job.acts = {{0, FakeJob::Act::Hold}, {1, FakeJob::Act::Hold}};
  auto pool = RenderPool::with_options(some_bytes(), 4, {}, false, options_for(job));
  EXPECT_EQ(pool.threads(), 1U);
  // One request: the worker waiting takes it, nobody else is started.
  pool.set_queue({pool_req(0)});
  EXPECT_EQ(pool.threads(), 1U);
  ASSERT_TRUE(eventually([&] { return job.entered.load() == 1; }));
  // Polling alone must not start workers while the only wanted page is already being worked on.
  for (int i = 0; i < 20; ++i) EXPECT_FALSE(pool.try_recv().has_value());
  EXPECT_EQ(pool.threads(), 1U);
  // That worker is held: the next request needs a worker of its own.
  pool.set_queue({pool_req(0), pool_req(1)});
  EXPECT_EQ(pool.threads(), 2U);
  ASSERT_TRUE(eventually([&] { return job.entered.load() == 2; }));
  // Both held and five more wanted: the pool grows to its size and no further.
  pool.set_queue(pages(7));
  EXPECT_EQ(pool.threads(), 4U);
  // Pages 0 and 1 stayed in each new list, so their results are still wanted and count among the
  // seven.
  job.release = true;
  auto results = collect(pool, 7);
  ASSERT_EQ(results.size(), 7U);
  std::set<std::size_t> seen;
  for (const auto& r : results) {
    EXPECT_FALSE(r.error.has_value()) << *r.error;
    EXPECT_TRUE(seen.insert(r.key.page).second) << "page " << r.key.page << " twice";
  }
  EXPECT_EQ(pool.threads(), 4U);
  EXPECT_EQ(job.parses.load(), 1);
  const std::lock_guard lock(job.mutex);
  for (const auto& n : job.names) {
    EXPECT_TRUE(n == "folium-render-0" || n == "folium-render-1" || n == "folium-render-2" ||
                n == "folium-render-3")
        << n;
  }
}

TEST(RenderPoolThreads, GivenUpWorkersAreReplacedUnderTheNextNumbers) {
  auto job_owner = std::make_shared<FakeJob>();
  FakeJob& job = *job_owner;
  job.acts = {{0, FakeJob::Act::BlockFirstCalls},
              {1, FakeJob::Act::BlockFirstCalls},
              {2, FakeJob::Act::BlockFirstCalls}};
  // As many blocked runs as workers: each original worker gets stuck once, and the retries, calls
  // 3 to 5, finish.
  job.block_first = 3;
  auto pool = RenderPool::with_options(some_bytes(), 3, {}, false, options_for(job, 300ms));
  pool.set_queue(pages(3));
  ASSERT_TRUE(eventually([&] { return job.entered.load() == 3; }));
  // Jobs on the shared document are retried silently by the replacements.
  auto results = collect(pool, 3);
  ASSERT_EQ(results.size(), 3U);
  for (const auto& r : results) EXPECT_FALSE(r.error.has_value()) << *r.error;
  // Each given-up job sees its cancel flag at its next operator.
  EXPECT_TRUE(eventually([&] {
    const std::lock_guard lock(job.mutex);
    // The flag stops the abandoned run of each page even though the page is still wanted and is
    // drawn again elsewhere.
    return job.cancelled_pages == std::set<std::size_t>{0, 1, 2};
  }));
  // The system's own list of this process's threads names the replacements (each names
  // itself as it starts).
  EXPECT_TRUE(eventually([] {
    const std::set<std::string> live = live_thread_names();
    // The first three workers took numbers 0 to 2, and numbers are not reused for replacements.
    return live.contains("folium-render-3") && live.contains("folium-render-4") &&
           live.contains("folium-render-5");
  }));
  // Replacements parse their own copies once the shared parse was given up.
  EXPECT_GE(job.parses.load(), 2);
  // One shared parse plus at most one private copy for each of the three replacements.
  EXPECT_LE(job.parses.load(), 4);
  // Given-up workers end once their cancelled jobs return.
  EXPECT_TRUE(eventually([&] { return pool.threads() == 3U; }));
  // The count is asked without naming a pool, so it is left at zero here for the tests that
  // follow.
  EXPECT_TRUE(eventually([] { return stuck_workers() == 0U; }));
}

TEST(RenderPoolThreads, TimeOutOnOwnDocumentThenSkippedEarlier) {
  auto job_owner = std::make_shared<FakeJob>();
  FakeJob& job = *job_owner;
  // Page 9 crashes to move the pool off the shared document; page 0 then times out on a private
  // copy, where no silent retry follows.
  job.acts = {{9, FakeJob::Act::Throw}, {0, FakeJob::Act::Block}};
  auto pool = RenderPool::with_options(some_bytes(), 1, {}, false, options_for(job, 300ms));
  // A crash retires the shared parse, so the next job runs on the worker's own copy.
  pool.set_queue({pool_req(9)});
  auto crashed = collect(pool, 1);
  ASSERT_EQ(crashed.size(), 1U);
  // Index 9 is shown as page 10, followed by the text of the exception.
  EXPECT_EQ(crashed[0].error, "renderer crashed on page 10: boom");

  pool.set_queue({pool_req(0)});
  auto timed_out = collect(pool, 1);
  ASSERT_EQ(timed_out.size(), 1U);
  EXPECT_EQ(timed_out[0].error,
            "page 1 took longer than 1 s and was skipped; the page may be damaged or extremely "
            "complex");
  // A job that was given up has no finished drawing time, so the field stays 0.
  EXPECT_EQ(timed_out[0].elapsed_ms, 0U);

  // The replacement remembers the page, also at another scale, but not for its text.
  pool.set_queue({pool_req(0, RequestKind::Raster, 2.0F), pool_req(9, RequestKind::Text)});
  auto again = collect(pool, 2);
  ASSERT_EQ(again.size(), 2U);
  std::map<std::size_t, std::optional<std::string>> by_page;
  for (auto& r : again) by_page[r.key.page] = r.error;
  EXPECT_EQ(by_page[0], "page 1 was skipped earlier because rendering failed or took too long");
  // The raster of page 9 crashed earlier, but its text is a separate entry in the failure memory
  // and runs normally.
  EXPECT_EQ(by_page[9], std::nullopt);
  // The key has no scale, which is why the request at scale 2 was refused as well.
  EXPECT_TRUE(pool.failed_requests().contains(RequestFailureKey{0, RequestKind::Raster}));
}

TEST(RenderPoolThreads, CrashesAreReportedPerKindAndRememberedPerPageAndKind) {
  auto job_owner = std::make_shared<FakeJob>();
  FakeJob& job = *job_owner;
  job.acts = {{3, FakeJob::Act::ThrowText}};
  auto pool = RenderPool::with_options(some_bytes(), 1, {}, false, options_for(job));
  pool.set_queue({pool_req(3, RequestKind::Text)});
  auto first = collect(pool, 1);
  ASSERT_EQ(first.size(), 1U);
  // The thrown int carries no message, hence the fixed ending.
  EXPECT_EQ(first[0].error, "text extraction crashed on page 4: unknown panic");
  // The text request changes only its scale and is refused; the raster of the same page has not
  // failed and must be drawn.
  pool.set_queue({pool_req(3, RequestKind::Text, 3.0F), pool_req(3)});
  auto again = collect(pool, 2);
  ASSERT_EQ(again.size(), 2U);
  for (const auto& r : again) {
    if (r.key.kind == RequestKind::Text) {
      EXPECT_EQ(r.error, "page 4 was skipped earlier because rendering failed or took too long");
    } else {
      EXPECT_FALSE(r.error.has_value());
    }
  }
}

TEST(RenderPoolThreads, OneWorkerWithoutReplacementsAnswersWithExhaustion) {
  auto job_owner = std::make_shared<FakeJob>();
  FakeJob& job = *job_owner;
  job.acts = {{0, FakeJob::Act::Block}};
  auto pool = RenderPool::with_options(some_bytes(), 1, {}, false, options_for(job, 300ms))
                  .without_replacements();
  expect_every_answer_exhausted(pool, {pool_req(0), pool_req(1), pool_req(2)});
  // Block reacts to cancellation, so the given-up thread ends without release being set.
  EXPECT_TRUE(eventually([&] { return pool.threads() == 0U; }));
}

TEST(RenderPoolThreads, TimeOutMessageNamesKindPageAndWholeSeconds) {
  struct Case {
    RequestKind kind;
    std::size_t page;
    std::chrono::nanoseconds limit;
    const char* want;
  };
  // Indexes appear plus one (6 becomes page 7), and a limit of 300 ms is worded as 1 s, not 0 s.
  const Case cases[] = {
      {RequestKind::Raster, 6, 20s,
       "page 7 took longer than 20 s and was skipped; the page may be damaged or extremely "
       "complex"},
      {RequestKind::Text, 6, 20s,
       "text extraction for page 7 took longer than 20 s and was skipped; the page may be "
       "damaged or extremely complex"},
      {RequestKind::Raster, 0, 300ms,
       "page 1 took longer than 1 s and was skipped; the page may be damaged or extremely complex"},
  };
  for (const auto& c : cases) EXPECT_EQ(time_out_message(c.kind, c.page, c.limit), c.want);
}

TEST(RenderPoolThreads, EmptyListStopsResultsAndDroppedKeysNeverArrive) {
  auto job_owner = std::make_shared<FakeJob>();
  FakeJob& job = *job_owner;
  // Both jobs can be cancelled, and both workers are occupied until that happens or release is
  // set.
  job.acts = {{0, FakeJob::Act::Block}, {1, FakeJob::Act::Block}};
  auto pool = RenderPool::with_options(some_bytes(), 2, {}, false, options_for(job));
  pool.set_queue(pages(2));
  ASSERT_TRUE(eventually([&] { return job.entered.load() == 2; }));
  // Both calls return while the jobs hold both workers.
  pool.set_queue({pool_req(1)});
  // Page 1 is still blocked and page 0 is no longer wanted, so nothing may be delivered.
  EXPECT_FALSE(pool.try_recv().has_value());
  EXPECT_TRUE(eventually([&] { return job.returned.load() == 1; }));  // page 0 was cancelled
  {
    const std::lock_guard lock(job.mutex);
    EXPECT_EQ(job.cancelled_pages, (std::set<std::size_t>{0}));
  }
  // Page 1 was kept in the list and not cancelled, so it needs the release to finish.
  job.release = true;
  auto got = collect(pool, 1);
  ASSERT_EQ(got.size(), 1U);
  EXPECT_EQ(got[0].key.page, 1U);

  // The list is withdrawn right after it was set, perhaps with jobs already taken. Since release
  // stays true, pages 0 and 1 no longer block.
  pool.set_queue(pages(10));
  pool.set_queue({});
  // Once no job is inside, the polls below would reveal a late result for a dropped key.
  EXPECT_TRUE(eventually([&] { return job.returned.load() == job.runs.load(); }));
  for (int i = 0; i < 50; ++i) EXPECT_FALSE(pool.try_recv().has_value());
}

TEST(RenderPoolThreads, OwnerCallsReturnWhileAJobHoldsEveryWorker) {
  auto job_owner = std::make_shared<FakeJob>();
  FakeJob& job = *job_owner;
  // Hold ignores the cancel flag, so the single worker cannot be freed by changing the queue.
  job.acts = {{0, FakeJob::Act::Hold}};
  auto pool = RenderPool::with_options(some_bytes(), 1, {}, false, options_for(job));
  pool.set_queue(pages(3));
  ASSERT_TRUE(eventually([&] { return job.entered.load() == 1; }));
  pool.set_queue(pages(5));
  EXPECT_FALSE(pool.try_recv().has_value());
  pool.set_queue({});
  EXPECT_FALSE(pool.try_recv().has_value());
  // Page 0 is now out of the list while its job still runs. Its result must be thrown away once
  // the job returns, and page 2 must be the next to arrive.
  pool.set_queue({pool_req(2)});
  job.release = true;
  auto got = collect(pool, 1);
  ASSERT_EQ(got.size(), 1U);
  EXPECT_EQ(got[0].key.page, 2U);
}

TEST(RenderPoolThreads, ThirtyTwoWaitingResultsStopTakingWork) {
  auto job_owner = std::make_shared<FakeJob>();
  FakeJob& job = *job_owner;
  auto pool = RenderPool::with_options(some_bytes(), 1, {}, false, options_for(job));
  pool.set_queue(pages(40));
  ASSERT_TRUE(eventually([&] { return job.returned.load() == 32; }));
  // That no further job starts cannot be waited for, only sampled, so the worker gets 100 ms in
  // which it could overrun the bound.
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(job.runs.load(), 32);
  // Each result taken out makes room again, so the remaining eight pages get drawn during this
  // call.
  auto all = collect(pool, 40);
  EXPECT_EQ(all.size(), 40U);
}

TEST(RenderPoolThreads, OversizedResultIsAcceptedIntoAnEmptyQueue) {
  auto job_owner = std::make_shared<FakeJob>();
  FakeJob& job = *job_owner;
  // The result is far larger than the other fakes' and must still get through, or the page could
  // never be delivered.
  job.acts = {{0, FakeJob::Act::Huge}};
  auto pool = RenderPool::with_options(some_bytes(), 1, {}, false, options_for(job));
  pool.set_queue({pool_req(0)});
  auto got = collect(pool, 1);
  ASSERT_EQ(got.size(), 1U);
  EXPECT_EQ(got[0].pixels.size(), 8U << 20);
}

TEST(RenderPoolThreads, UnreadableBytesAreParsedOnceAndEveryJobSaysSo) {
  auto job_owner = std::make_shared<FakeJob>();
  FakeJob& job = *job_owner;
  job.unreadable = true;
  // Gives all three workers time to meet at the same parse, so the single count below shows that a
  // failed parse is shared too.
  job.parse_delay = 20ms;
  auto pool = RenderPool::with_options(some_bytes(), 3, {}, false, options_for(job));
  pool.set_queue(pages(6));
  auto results = collect(pool, 6);
  ASSERT_EQ(results.size(), 6U);
  for (const auto& r : results) EXPECT_EQ(r.error, "the document could not be parsed");
  EXPECT_EQ(job.parses.load(), 1);
  // Without a document the job itself is never called; the pool writes the answers.
  EXPECT_EQ(job.runs.load(), 0);
}

TEST(RenderPoolThreads, ParseThatHangsIsGivenUpAndReleasesWaiters) {
  auto job_owner = std::make_shared<FakeJob>();
  FakeJob& job = *job_owner;
  // Five times the limit below, so the parse is given up long before it returns.
  job.parse_delay = 1500ms;
  auto pool = RenderPool::with_options(some_bytes(), 2, {}, false, options_for(job, 300ms))
                  .without_replacements();
  // One request for each worker: one sits in the parse while the other waits for its outcome, and
  // both need an answer.
  pool.set_queue(pages(2));
  auto results = collect(pool, 2);
  ASSERT_EQ(results.size(), 2U);
  for (const auto& r : results) EXPECT_EQ(r.error, "the document could not be parsed");
  // Nobody waited for the hanging parse to finish.
  EXPECT_EQ(job.parses.load(), 1);
}

TEST(RenderPoolThreads, RetiredPoolThreadsEnd) {
  auto job_owner = std::make_shared<FakeJob>();
  FakeJob& job = *job_owner;
  job.acts = {{0, FakeJob::Act::Block}};
  auto pool = RenderPool::with_options(some_bytes(), 2, {}, false, options_for(job));
  pool.set_queue(pages(1));
  ASSERT_TRUE(eventually([&] { return job.entered.load() == 1; }));
  // Retiring consumes the pool and leaves a handle that counts the threads still running. The test
  // never sets release, so the blocked job can end only through its cancel flag.
  Retiring retiring = std::move(pool).retire();
  // The idle worker ends at once, the busy one when its cancelled job returns, without
  // taking the cancelled page up again.
  EXPECT_TRUE(eventually([&] { return retiring.running() == 0U; }));
  EXPECT_EQ(job.runs.load(), 1);
}

TEST(RenderPoolThreads, DroppingAPoolWithABusyWorkerIsSafe) {
  auto job_owner = std::make_shared<FakeJob>();
  FakeJob& job = *job_owner;
  job.acts = {{0, FakeJob::Act::Block}};
  SharedLife life;
  {
    // The pool is destroyed at the end of this block while page 0 is still running.
    auto pool = RenderPool::with_options(some_bytes(), 1, {}, false, options_for(job));
    pool.set_queue(pages(1));
    ASSERT_TRUE(eventually([&] { return job.entered.load() == 1; }));
  }
  // The worker keeps what it uses alive and ends on its own.
  EXPECT_TRUE(eventually([&] { return job.returned.load() == 1; }));
}

TEST(RenderPoolThreads, StuckThreadCapHoldsBackReplacements) {
  auto job_owner = std::make_shared<FakeJob>();
  FakeJob& job = *job_owner;
  job.acts = {{0, FakeJob::Act::Block}};
  auto options = options_for(job, 300ms);
  // Replacements are allowed in this pool, but a limit of zero stuck threads forbids one as soon
  // as the only worker is given up, so the answers match those of a pool without replacements.
  options.max_stuck_workers = 0;
  auto pool = RenderPool::with_options(some_bytes(), 1, {}, false, std::move(options));
  expect_every_answer_exhausted(pool, {pool_req(0), pool_req(1)});
  EXPECT_TRUE(eventually([&] { return pool.threads() == 0U; }));
}

TEST(RenderPoolThreads, ReplacingPoolOverTheSameBytesKeepsFailures) {
  auto job_owner = std::make_shared<FakeJob>();
  FakeJob& job = *job_owner;
  job.acts = {{4, FakeJob::Act::Throw}};
  // Kept in a variable because the second pool has to receive the very same buffer.
  auto bytes = some_bytes();
  auto old = RenderPool::with_options(bytes, 1, {}, false, options_for(job));
  old.set_queue({pool_req(4)});
  ASSERT_EQ(collect(old, 1).size(), 1U);
  auto same = RenderPool::replacing(old, bytes, 1, {});
  auto other = RenderPool::replacing(
      old, folium_cos::bytes::make_buffer(std::vector<std::uint8_t>(3, 'y')), 1, {});
  // Taken after the first crash, so the difference at the end counts only the runs of the two new
  // pools.
  const int runs_before = job.runs.load();
  same.set_queue({pool_req(4)});
  auto r = collect(same, 1);
  ASSERT_EQ(r.size(), 1U);
  EXPECT_EQ(r[0].error, "page 5 was skipped earlier because rendering failed or took too long");
  other.set_queue({pool_req(4)});
  auto o = collect(other, 1);
  ASSERT_EQ(o.size(), 1U);
  EXPECT_EQ(o[0].error, "renderer crashed on page 5: boom");
  // Just the pool over other bytes ran the page; the one over the same bytes answered from the
  // failures it inherited.
  EXPECT_EQ(job.runs.load(), runs_before + 1);
}

TEST(RenderPoolThreads, InlinePoolsRenderOnTheCallersThread) {
  auto job_owner = std::make_shared<FakeJob>();
  FakeJob& job = *job_owner;
  // Here the zero workers go with inline mode; the same number in threaded mode is checked further
  // down.
  auto pool = RenderPool::with_options(some_bytes(), 0, {}, true, options_for(job));
  EXPECT_TRUE(pool.is_inline());
  EXPECT_EQ(pool.threads(), 0U);
  EXPECT_FALSE(pool.try_recv().has_value());
  EXPECT_EQ(job.runs.load(), 0);
  pool.set_queue(pages(2));
  auto a = pool.try_recv();
  ASSERT_TRUE(a);
  EXPECT_EQ(a->key.page, 0U);
  // One poll does one job: page 1 is still waiting although it was queued together with page 0.
  EXPECT_EQ(job.runs.load(), 1);
  {
    const std::lock_guard lock(job.mutex);
    // The job saw the test's own thread name, so no worker was involved.
    EXPECT_EQ(job.names, (std::set<std::string>{thread_name()}));
  }
  // Zero workers in threaded mode still start one.
  auto other_owner = std::make_shared<FakeJob>();
  FakeJob& other = *other_owner;
  auto one = RenderPool::with_options(some_bytes(), 0, {}, false, options_for(other));
  EXPECT_FALSE(one.is_inline());
  EXPECT_EQ(one.threads(), 1U);
}

TEST(RenderPoolThreads, PoolWithoutThreadsFallsBackToInline) {
  auto job_owner = std::make_shared<FakeJob>();
  FakeJob& job = *job_owner;
  auto options = options_for(job);
  // Makes thread creation fail, so the pool has to switch to inline although three workers were
  // asked for.
  options.refuse_threads = true;
  auto pool = RenderPool::with_options(some_bytes(), 3, {}, false, std::move(options));
  EXPECT_TRUE(pool.is_inline());
  pool.set_queue(pages(3));
  // Works without threads because each try_recv inside collect draws one page.
  auto results = collect(pool, 3);
  EXPECT_EQ(results.size(), 3U);
}

// Keeps every record; the process-wide logger can be set only once, so one test owns it.
class CapturingLogger final : public folium_platform::log::Logger {
 public:
  // Accepts all levels and targets, so a missing record means that nothing was logged.
  bool enabled(folium_platform::log::Level, std::string_view) const override { return true; }
  void log(folium_platform::log::Level level, std::string_view target,
           std::string_view message) override {
    const std::lock_guard lock(mutex);
    // The views are copied into strings because the caller's text need not outlive the call.
    records.push_back({level, std::string(target), std::string(message)});
  }
  void flush() override {}
  struct Record {
    folium_platform::log::Level level;
    std::string target, message;
  };
  // Guards records; log may be called from several threads.
  std::mutex mutex;
  std::vector<Record> records;
};

TEST(RenderPoolThreads, AWorkerThatCannotStartIsLogged) {
  static CapturingLogger capture;  // lives until the process ends, as the facade requires
  ASSERT_TRUE(folium_platform::log::set_logger(&capture));
  // The logger alone is not enough: the global level must let records through as well.
  folium_platform::log::set_max_level(folium_platform::log::LevelFilter::Trace);
  auto job_owner = std::make_shared<FakeJob>();
  auto options = options_for(*job_owner);
  options.refuse_threads = true;
  auto pool = RenderPool::with_options(some_bytes(), 2, {}, false, std::move(options));
  EXPECT_TRUE(pool.is_inline());
  const std::lock_guard lock(capture.mutex);
  ASSERT_FALSE(capture.records.empty());
  // The failure to start worker 0 must be the first thing reported, with the system's text for
  // EAGAIN.
  const auto& first = capture.records.front();
  EXPECT_EQ(first.level, folium_platform::log::Level::Error);
  EXPECT_EQ(first.target, "folium_render::raster");
  EXPECT_EQ(first.message,
            std::string("could not spawn render worker 0: ") + std::strerror(EAGAIN));
}

// idle_end is how long a worker waits without work before its thread ends.
PoolOptions idle_options(FakeJob& job, std::chrono::nanoseconds idle) {
  PoolOptions o = options_for(job);
  o.idle_end = idle;
  return o;
}

TEST(RenderPoolIdle, WakeChannelEndsOnlyWhenIdleTimePassesWithNothingSent) {
  struct Case {
    const char* what;
    bool send_first;
    bool close_first;
    WakeChannel::Waited want;
  };
  // A waiting message wins over a close, so work sent just before closing is still noticed.
  const Case cases[] = {
      {"a wake-up waiting", true, false, WakeChannel::Waited::Message},
      {"a closed channel", false, true, WakeChannel::Waited::Closed},
      {"a wake-up and a close", true, true, WakeChannel::Waited::Message},
      {"nothing at all", false, false, WakeChannel::Waited::Idle},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WakeChannel wake;
    if (c.send_first) {
      EXPECT_TRUE(wake.try_send());
    }
    if (c.close_first) wake.close();
    EXPECT_EQ(wake.wait_or_end(1ms), c.want);
    // Only running out of idle time ends the channel. A closed one still accepts a send, so closed
    // and ended are different states.
    const bool ended = c.want == WakeChannel::Waited::Idle;
    EXPECT_EQ(wake.ended(), ended);
    // Once ended, a wake-up reports that nobody will read it.
    EXPECT_EQ(wake.try_send(), !ended);
    // No thread is blocked in a wait here, so there is nobody to wake, whatever state the channel
    // is in.
    EXPECT_FALSE(wake.try_wake_waiting());
  }
}

TEST(RenderPoolIdle, AWakeUpSentWhileWaitingIsNeverTakenForIdleness) {
  WakeChannel wake;
  // -1 is set before the thread starts, so a wait that never stored its outcome cannot pass for
  // one.
  std::atomic<int> got{-1};
  std::thread waiter([&] { got = static_cast<int>(wake.wait_or_end(60s)); });
  ASSERT_TRUE(eventually([&] {
    // Only a waiter can be woken this way, so this returns true once it blocks.
    return wake.try_wake_waiting();
  }));
  // Joining comes before the reads below, so the waiter has stored its outcome by then.
  waiter.join();
  EXPECT_EQ(got.load(), static_cast<int>(WakeChannel::Waited::Message));
  EXPECT_FALSE(wake.ended());
}

TEST(RenderPoolIdle, IdleWorkersEndAndWorkStartsThemAgainInTheirOwnSlots) {
  for (const std::size_t workers : {std::size_t{1}, std::size_t{3}}) {
    SCOPED_TRACE(workers);
    auto job_owner = std::make_shared<FakeJob>();
    FakeJob& job = *job_owner;
    auto pool = RenderPool::with_options(some_bytes(), workers, {}, false,
                                         idle_options(job, 20ms));
    std::set<std::size_t> seen;
    for (std::size_t round = 0; round < 4; ++round) {
      // Nothing to do: every worker ends, and the pool itself stays usable.
      ASSERT_TRUE(eventually([&] { return pool.threads() == 0U; })) << "round " << round;
      std::vector<RenderRequest> wanted;
      // Page numbers go on from round to round, ending at 3 * 12 + 11 = 47, so seen can detect a
      // repeat across all rounds.
      for (std::size_t i = 0; i < 12; ++i) wanted.push_back(pool_req(round * 12 + i));
      pool.set_queue(wanted);
      // The work brought every slot back at once, not one worker per poll.
      EXPECT_EQ(pool.threads(), workers);
      auto results = collect(pool, wanted.size());
      ASSERT_EQ(results.size(), wanted.size());
      for (const auto& r : results) {
        EXPECT_FALSE(r.error.has_value()) << *r.error;
        EXPECT_TRUE(seen.insert(r.key.page).second) << "page " << r.key.page << " twice";
        EXPECT_EQ(r.width, r.key.page);
      }
    }
    // The restarted workers took the old slots (their names) and the document parsed once
    // stayed with the pool for them.
    EXPECT_EQ(job.parses.load(), 1);
    const std::lock_guard lock(job.mutex);
    for (const auto& n : job.names) {
      bool known = false;
      // Only numbers below the pool size are allowed: a restart after idleness reuses a slot,
      // unlike the replacement of a given-up worker.
      for (std::size_t i = 0; i < workers; ++i) known |= n == "folium-render-" + std::to_string(i);
      EXPECT_TRUE(known) << n;
    }
  }
}

TEST(RenderPoolIdle, WorkHandedOverWhileWorkersAreEndingIsNeverLost) {
  // Workers end as soon as the queue is empty, so many hand-overs meet a worker on its way
  // out: every request must still come back, once.
  auto job_owner = std::make_shared<FakeJob>();
  FakeJob& job = *job_owner;
  // One microsecond makes workers leave almost as soon as they run out of work.
  auto pool = RenderPool::with_options(some_bytes(), 2, {}, false, idle_options(job, 1us));
  for (std::size_t round = 0; round < 200; ++round) {
    // Rounds stop at 199, so the second page, 1000 to 1199, never meets the first and no key comes
    // up twice in the test.
    pool.set_queue({pool_req(round), pool_req(round + 1000)});
    auto results = collect(pool, 2);
    ASSERT_EQ(results.size(), 2U) << "round " << round;
    std::set<std::size_t> pages_back;
    for (const auto& r : results) pages_back.insert(r.key.page);
    EXPECT_EQ(pages_back, (std::set<std::size_t>{round, round + 1000}));
  }
  EXPECT_FALSE(pool.try_recv().has_value());
}

TEST(RenderPoolIdle, ARestingPoolEndsItsWorkersOnceTheirWantedJobsAreDone) {
  auto job_owner = std::make_shared<FakeJob>();
  FakeJob& job = *job_owner;
  // Keeps one worker busy across the call to rest, while the others have nothing to do.
  job.acts = {{0, FakeJob::Act::Hold}};
  // The idle time is far beyond the test: only the rest can end the workers.
  auto pool = RenderPool::with_options(some_bytes(), 3, {}, false, idle_options(job, 1h));
  pool.set_queue({pool_req(0)});
  ASSERT_TRUE(eventually([&] { return job.entered.load() == 1; }));
  pool.rest();
  // The two idle workers end at once; the busy one finishes its job first, and its result
  // is still delivered.
  ASSERT_TRUE(eventually([&] { return pool.threads() == 1U; }));
  job.release = true;
  auto held = collect(pool, 1);
  ASSERT_EQ(held.size(), 1U);
  EXPECT_FALSE(held[0].error.has_value());
  ASSERT_TRUE(eventually([&] { return pool.threads() == 0U; }));
  // Polls of a resting pool with nothing wanted start nobody, however many.
  for (int i = 0; i < 100; ++i) EXPECT_FALSE(pool.try_recv().has_value());
  // Resting a second time, now with no thread left, must change nothing.
  pool.rest();
  EXPECT_EQ(pool.threads(), 0U);
  // Work brings every worker back, and they keep to the idle time again.
  pool.set_queue(pages(6));
  EXPECT_EQ(pool.threads(), 3U);
  auto results = collect(pool, 6);
  ASSERT_EQ(results.size(), 6U);
  // Still three after the work: the new queue ended the rest, and an idle time of one hour keeps
  // the threads.
  EXPECT_EQ(pool.threads(), 3U);
  // The parsed document stayed with the pool even while it had no thread at all.
  EXPECT_EQ(job.parses.load(), 1);
}

TEST(RenderPoolIdle, GivenUpWorkersAreNotStartedAgainByWork) {
  auto job_owner = std::make_shared<FakeJob>();
  FakeJob& job = *job_owner;
  // Hold cannot be cancelled, so both the first worker and its replacement stay stuck until
  // release.
  job.acts = {{0, FakeJob::Act::Hold}};
  auto options = idle_options(job, 1ms);
  options.time_limit = 300ms;
  auto pool = RenderPool::with_options(some_bytes(), 1, {}, false, std::move(options));
  pool.set_queue({pool_req(0)});
  // Given up on the shared document, then on the replacement's own copy.
  auto results = collect(pool, 1);
  ASSERT_EQ(results.size(), 1U);
  EXPECT_EQ(results[0].error, time_out_message(RequestKind::Raster, 0, 300ms));
  // Has to come before the wait below, as the two given-up threads cannot return without it.
  job.release = true;
  EXPECT_TRUE(eventually([&] { return pool.threads() == 0U && stuck_workers() == 0U; }));
  // Both slots were given up, not idle: new work gets the exhausted answer, no new thread.
  pool.set_queue({pool_req(5)});
  auto later = collect(pool, 1);
  ASSERT_EQ(later.size(), 1U);
  // A slot lost to a time-out differs from one emptied by idleness: the next request does not
  // refill it.
  EXPECT_EQ(later[0].error, EXHAUSTED_MESSAGE);
  EXPECT_EQ(pool.threads(), 0U);
}

}  // namespace
