// The render pool: pages per second through 1, 2, 4 and (usable cores - 1) workers, with the
// page render job on written documents (shapes, text pages, image pages) and with a CPU-bound
// stand-in job (which shows the pool's own scaling apart from the rasteriser's), and the p99
// time of the owner's two per-frame calls while every worker is busy. Each run prints
// `scaling`, its pages per second over those of one worker on the same pages, beside
// `target`, 0.8 per worker.
//
// On a machine shared with other work the wall clock mostly measures the wait for a core, so
// each run also reads the scheduler's account of every worker thread (Linux): `cpu_ms/page`,
// the processor time per page; `wait_share`, the part of the workers' time spent neither
// running nor waiting for a core (blocked on a lock, a page fault, the queue), which is what
// serialises them; and `idle_scaling`, the scaling the same runs would give on an idle machine,
// from the workers' time less their time waiting for a core (best run beside best run, as is
// `best_scaling` by the wall clock).
//
// Each page benchmark runs twice: cold, timing a new pool from its start (every worker opens
// its own reader and fills its own allocator arena inside the timed run, as when a document
// has just opened), and `/warm`, timing a pool whose workers have each drawn pages already
// (as when the user goes on scrolling through a document that is open) over eight pages a
// worker, so that the start of the run and its last pages, when some workers have nothing
// left to take, weigh as little for fourteen workers as for one. The warm pages are pages the
// timed run does not draw, so no worker finds a timed page in its caches. Scaling compares
// pages per second.

#include <sched.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "bench_pages.hpp"
#include "folium/render/raster/render_pool.hpp"
#include "folium/testing/buffers.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "keep_memory.hpp"

namespace {

using namespace folium_render::raster;
using Clock = std::chrono::steady_clock;

constexpr std::size_t PAGES = 64;
// The most workers a run has, and the pages a warm run times: eight a worker, at least PAGES.
constexpr std::size_t MOST_WORKERS = 16;
constexpr std::size_t TIMED_PAGES = 8 * MOST_WORKERS;
std::size_t timed_pages(std::size_t workers, bool warm) {
  return warm ? std::max(PAGES, 8 * workers) : PAGES;
}
// Pages past the timed ones, drawn to warm a pool up: three for each of the most workers a run
// has, so that every worker has taken one before the clock starts.
constexpr std::size_t WARM_PAGES = 3 * MOST_WORKERS;
// The pages of each benchmark's document.
constexpr std::size_t DOCUMENT_PAGES = TIMED_PAGES + WARM_PAGES;


// The scheduler's account of one thread: nanoseconds on a core and waiting for one.
struct ThreadTimes {
  double cpu_ns = 0;
  double queued_ns = 0;
};

// The render worker threads of this process, by thread id.
std::map<int, ThreadTimes> worker_times() {
  std::map<int, ThreadTimes> out;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task", ec)) {
    std::string comm;
    std::getline(std::ifstream(entry.path() / "comm"), comm);
    if (!comm.starts_with("folium-render-")) continue;
    ThreadTimes t;
    if (std::ifstream(entry.path() / "schedstat") >> t.cpu_ns >> t.queued_ns)
      out[std::stoi(entry.path().filename().string())] = t;
  }
  return out;
}

// One run: wall seconds, and the workers' processor and blocked seconds (neither running nor
// waiting for a core), summed over the workers.
struct RunTimes {
  double wall = 0;
  double cpu = 0;
  double blocked = 0;
};

// A document of `pages` pages, each with a few hundred filled shapes and some text.
SharedBytes document(std::size_t pages) {
  std::string content = "0.2 0.4 0.8 rg\n";
  for (int i = 0; i < 400; ++i) {
    content += std::to_string(i % 500) + " " + std::to_string((i * 7) % 700) + " 40 30 re f\n";
  }
  content += "BT /F1 12 Tf 72 720 Td (Render pool benchmark page) Tj ET\n";
  std::vector<std::string> objects;
  objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  objects.push_back("");  // the page tree, written last
  objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  objects.push_back(folium_testing::stream_object(content));
  for (std::size_t i = 0; i < pages; ++i) {
    objects.push_back(
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << "
        "/Font << /F1 3 0 R >> >> /Contents 4 0 R >>");
    kids += std::to_string(objects.size()) + " 0 R ";
  }
  objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>";
  const std::string out = folium_testing::write_pdf(objects);
  return folium_testing::buffer_of(out);
}

// About a millisecond of arithmetic per page.
SharedJob cpu_job() {
  auto job = std::make_shared<PoolJob>();
  job->parse = [](const SharedBytes&, const RenderConfig&) -> PoolDocument {
    return std::make_shared<int>(0);
  };
  job->run = [](const PoolDocument&, RenderCache&, const InterpreterSettings&, const RenderConfig&,
                const std::optional<folium_render::reading::ReadingColors>&,
                const RenderRequest& request) -> PageJobResult {
    double x = static_cast<double>(request.page);
    for (int i = 0; i < 400'000; ++i) x = std::sin(x) + 1.0;
    JobDone done;
    done.width = x > 100.0 ? 1 : 0;
    return done;
  };
  return job;
}

std::vector<RenderRequest> requests(std::size_t pages, float scale, std::size_t first = 0) {
  std::vector<RenderRequest> out;
  for (std::size_t i = 0; i < pages; ++i) {
    RenderRequest r;
    r.page = first + i;
    r.scale = scale;
    out.push_back(r);
  }
  return out;
}

void drain(RenderPool& pool, std::size_t want) {
  std::size_t got = 0;
  while (got < want) {
    if (auto r = pool.try_recv()) {
      ++got;
      benchmark::DoNotOptimize(r->pixels.size());
    } else {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  }
}

// The times of `workers` workers rendering the first pages (`timed_pages`), from the pool's
// start or, `warm`, after three warm-up pages a worker. Workers of earlier pools that have not ended yet
// are left out of the account, and so is the warm-up.
RunTimes pool_times(const SharedJob& job, const SharedBytes& bytes, std::size_t workers,
                    bool warm) {
  std::set<int> earlier;
  for (const auto& [tid, t] : worker_times()) earlier.insert(tid);
  auto start = Clock::now();
  PoolOptions options;
  options.job = job;
  auto pool = RenderPool::with_options(bytes, workers, {}, false, std::move(options));
  std::map<int, ThreadTimes> before;
  if (warm) {
    const std::size_t warm_pages = std::min(3 * workers, WARM_PAGES);
    pool.set_queue(requests(warm_pages, 1.0F, job ? 0 : TIMED_PAGES));
    drain(pool, warm_pages);
    before = worker_times();
    start = Clock::now();
  }
  const std::size_t pages = timed_pages(workers, warm);
  pool.set_queue(requests(pages, 1.0F));
  drain(pool, pages);
  RunTimes out;
  out.wall = std::chrono::duration<double>(Clock::now() - start).count();
  for (const auto& [tid, t] : worker_times()) {
    if (earlier.contains(tid)) continue;
    ThreadTimes spent = t;
    if (auto it = before.find(tid); it != before.end()) {
      spent.cpu_ns -= it->second.cpu_ns;
      spent.queued_ns -= it->second.queued_ns;
    }
    out.cpu += spent.cpu_ns / 1e9;
    out.blocked += std::max(out.wall - (spent.cpu_ns + spent.queued_ns) / 1e9, 0.0);
  }
  return out;
}

void run_pages(benchmark::State& state, const SharedJob& job, const SharedBytes& bytes) {
  const auto workers = static_cast<std::size_t>(state.range(0));
  const bool warm = state.range(1) != 0;
  double seconds = 0;
  RunTimes sum;
  // The best run by the wall clock and by the workers' time less their waiting for a core.
  double best_wall = 0;
  double best_busy = 0;
  for (auto _ : state) {
    const RunTimes t = pool_times(job, bytes, workers, warm);
    seconds += t.wall;
    sum.cpu += t.cpu;
    sum.blocked += t.blocked;
    if (best_wall == 0 || t.wall < best_wall) best_wall = t.wall;
    if (best_busy == 0 || t.cpu + t.blocked < best_busy) best_busy = t.cpu + t.blocked;
  }
  const std::size_t pages = timed_pages(workers, warm);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * pages));
  // One worker's times on the same pages, cold or warm like the run, measured once per
  // document and kind (best of three).
  static std::map<std::pair<const void*, bool>, std::pair<double, double>> one_worker;
  auto [it, fresh] = one_worker.try_emplace({bytes.get(), warm}, 0.0, 0.0);
  if (fresh) {
    for (int i = 0; i < 3; ++i) {
      const RunTimes t = pool_times(job, bytes, 1, warm);
      if (i == 0 || t.wall < it->second.first) it->second.first = t.wall;
      if (i == 0 || t.cpu + t.blocked < it->second.second) it->second.second = t.cpu + t.blocked;
    }
  }
  const auto runs = static_cast<double>(state.iterations());
  // Seconds a page: one worker's over this run's.
  const double one_pages = static_cast<double>(timed_pages(1, warm));
  const double one_wall = it->second.first / one_pages;
  const double one_busy = it->second.second / one_pages;
  const double per_page = seconds / runs / static_cast<double>(pages);
  if (per_page > 0) state.counters["scaling"] = one_wall / per_page;
  if (best_wall > 0) state.counters["best_scaling"] = one_wall / (best_wall / static_cast<double>(pages));
  state.counters["target"] = 0.8 * static_cast<double>(workers);
  // Each worker's share of the best run less its waiting for a core: the wall time of that
  // run on an idle machine, when the workers are evenly loaded.
  const double busy = best_busy / static_cast<double>(workers) / static_cast<double>(pages);
  if (busy > 0) state.counters["idle_scaling"] = one_busy / busy;
  state.counters["cpu_ms/page"] = sum.cpu / runs / static_cast<double>(pages) * 1000.0;
  if (sum.cpu + sum.blocked > 0)
    state.counters["wait_share"] = sum.blocked / (sum.cpu + sum.blocked);
}

// The cores this process may run on (taskset narrows them).
int usable_cores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof(set), &set) != 0) return 1;
  return std::max(CPU_COUNT(&set), 1);
}

// Every pool benchmark runs on 1, 2 and 4 workers and on as many workers as there are usable
// cores less one (the owner's thread polls on the last), timed by the wall clock.
void worker_counts(benchmark::internal::Benchmark* b) {
  std::set<int> counts{1, 2, 4};
  if (const int most = std::min(usable_cores() - 1, static_cast<int>(MOST_WORKERS)); most > 1)
    counts.insert(most);
  b->ArgNames({"workers", "warm"});
  for (int warm : {0, 1})
    for (int n : counts) b->Args({n, warm});
  b->Unit(benchmark::kMillisecond)->UseRealTime();
}

void BM_PoolRealPages(benchmark::State& state) {
  static const SharedBytes bytes = document(DOCUMENT_PAGES);
  run_pages(state, nullptr, bytes);
}
BENCHMARK(BM_PoolRealPages)->Apply(worker_counts);

void BM_PoolTextPages(benchmark::State& state) {
  static const SharedBytes bytes =
      folium_testing::buffer_of(folium_bench::text_pages(DOCUMENT_PAGES));
  run_pages(state, nullptr, bytes);
}
BENCHMARK(BM_PoolTextPages)->Apply(worker_counts);

void BM_PoolImagePages(benchmark::State& state) {
  static const SharedBytes bytes =
      folium_testing::buffer_of(folium_bench::image_pages(DOCUMENT_PAGES));
  run_pages(state, nullptr, bytes);
}
BENCHMARK(BM_PoolImagePages)->Apply(worker_counts);

void BM_PoolCpuJob(benchmark::State& state) {
  static const SharedJob job = cpu_job();
  static const SharedBytes bytes = document(1);
  run_pages(state, job, bytes);
}
BENCHMARK(BM_PoolCpuJob)->Apply(worker_counts);

// The owner's per-frame calls while the workers render: a changing wanted list, then polls.
void BM_PoolOwnerCallsP99(benchmark::State& state) {
  static const SharedBytes bytes = document(PAGES);
  std::vector<double> set_ns;
  std::vector<double> recv_ns;
  for (auto _ : state) {
    auto pool = RenderPool(bytes, 4, {});
    std::size_t got = 0;
    std::size_t frame = 0;
    while (got < PAGES) {
      // Every frame the list changes a little (scrolling): most wanted page rotates.
      auto list = requests(PAGES, 1.0F);
      std::rotate(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(frame % 3), list.end());
      auto t0 = Clock::now();
      pool.set_queue(list);
      set_ns.push_back(std::chrono::duration<double, std::nano>(Clock::now() - t0).count());
      for (int i = 0; i < 4; ++i) {
        t0 = Clock::now();
        auto r = pool.try_recv();
        recv_ns.push_back(std::chrono::duration<double, std::nano>(Clock::now() - t0).count());
        if (r) ++got;
      }
      ++frame;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  auto p99 = [](std::vector<double>& v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, v.size() * 99 / 100)];
  };
  state.counters["set_queue_p99_us"] = p99(set_ns) / 1000.0;
  state.counters["try_recv_p99_us"] = p99(recv_ns) / 1000.0;
}
BENCHMARK(BM_PoolOwnerCallsP99)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
