#pragma once
// The outside tools' figures that a benchmark prints beside its own as counters: each peer is
// timed on the same input, net of its process start-up (its processor time on the whole input
// less that on a one-page input, or its own timing line), best of a few runs. Processor time
// rather than wall time, so that a busy machine does not tilt the comparison either way.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "folium/testing/bench_tools.hpp"

namespace folium_bench {

// A file written for the peers, removed with its folder when the value goes.
class PeerFile {
 public:
  PeerFile(const std::string& name, const std::string& bytes)
      : path_(folium_testing::temp_file(name, bytes)) {}
  PeerFile(const PeerFile&) = delete;
  PeerFile& operator=(const PeerFile&) = delete;
  ~PeerFile() {
    if (!path_.empty()) {
      std::error_code ec;
      std::filesystem::remove_all(std::filesystem::path(path_).parent_path(), ec);
    }
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

constexpr int PEER_RUNS = 5;

// The processor seconds (user and system) that `command` and its children took; nothing when
// it failed. On a shared machine this, unlike the wall time, does not count waiting for a core.
inline std::optional<double> cpu_seconds(const std::string& command) {
  const auto children = [] {
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
  };
  const double before = children();
  if (!folium_testing::run_command(command)) return std::nullopt;
  return children() - before;
}

// Processor seconds of `whole` less those of `one`, each the best of a few runs; nothing when
// either command fails (the tool is missing). The best of each side is what the command costs
// when nothing else got in its way; the best of their differences would instead reward a run
// of `one` that happened to be slow, and on a busy machine swing by more than the pages cost.
inline std::optional<double> net_seconds(const std::string& whole, const std::string& one) {
  std::optional<double> best_one;
  std::optional<double> best_whole;
  for (int i = 0; i < PEER_RUNS; ++i) {
    const auto a = cpu_seconds(one);
    const auto b = cpu_seconds(whole);
    if (!a || !b) return std::nullopt;
    best_one = best_one ? std::min(*best_one, *a) : *a;
    best_whole = best_whole ? std::min(*best_whole, *b) : *b;
  }
  return std::max(*best_whole - *best_one, 0.0);
}

// Processor seconds this thread has run.
inline double thread_seconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Processor seconds per page of `mutool draw` handling the pages `list` (`pages` of them, at
// least two) of `path` at `dpi`, less its time on the first of them alone, best of a few runs.
// `format` empty draws without output; "txt" extracts text instead.
inline std::optional<double> mutool_draw_seconds(const std::string& path, int dpi,
                                                 const std::string& list, int pages,
                                                 const std::string& format = {}) {
  const std::string output = format.empty() ? "-c rgba" : "-F " + format + " -o /dev/null";
  const std::string command =
      "mutool draw -q -r " + std::to_string(dpi) + " " + output + " " + path + " ";
  const std::string first = list.substr(0, list.find_first_of(",-"));
  const auto net = net_seconds(command + list + " 2>&1", command + first + " 2>&1");
  if (!net || pages < 2) return std::nullopt;
  return *net / (pages - 1);
}

// The same page `count` times, as mutool's page list.
inline std::string repeated_page(int page, int count) {
  std::string list = std::to_string(page);
  for (int i = 1; i < count; ++i) list += "," + std::to_string(page);
  return list;
}

// Wall seconds since `start`.
inline double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Processor seconds per item of the loop's best stretch: the items' times (processor seconds
// each) cut into PEER_RUNS runs of consecutive items, and the lowest mean of a run, as the
// peers are measured by their best run.
inline double best_run_seconds(const std::vector<double>& items) {
  if (items.empty()) return 0.0;
  const std::size_t runs = std::min<std::size_t>(PEER_RUNS, items.size());
  const std::size_t per_run = items.size() / runs;
  double best = 0.0;
  for (std::size_t r = 0; r < runs; ++r) {
    double sum = 0.0;
    for (std::size_t i = r * per_run; i < (r + 1) * per_run; ++i) sum += items[i];
    const double mean = sum / static_cast<double>(per_run);
    if (r == 0 || mean < best) best = mean;
  }
  return best;
}

// Processor seconds of this thread since `start` (a `thread_seconds` reading).
inline double thread_seconds_since(double start) { return thread_seconds() - start; }

// Runs `run` once an iteration and reports as "cpu_ms" the processor milliseconds of the
// best stretch of iterations (`best_run_seconds`), as the peers are measured.
template <class State, class F>
void timed_best_run(State& state, F&& run) {
  std::vector<double> times;
  for (auto _ : state) {
    const double start = thread_seconds();
    run();
    times.push_back(thread_seconds_since(start));
  }
  state.counters["cpu_ms"] = best_run_seconds(times) * 1000.0;
}

// Processor seconds of this thread per iteration of the benchmark's loop since `start`.
template <class State>
double seconds_per_iteration(const State& state, double start) {
  return thread_seconds_since(start) / static_cast<double>(state.iterations());
}

// Keeps a written file from being optimised away; false, with the run skipped, when the
// write failed.
template <class State, class Written>
bool keep_written(State& state, const Written& written) {
  if (!written) {
    state.SkipWithError("the write failed");
    return false;
  }
  benchmark::DoNotOptimize(written->size());
  return true;
}

// Says in the output how a ratio to `peer` was taken: our processor time inside this
// process beside the peer's processor time as a process of its own, net of its start-up.
// Whole-process pairs of both sides come from `quire_probe` (README, developer notes).
template <class State>
void label_net_peer(State& state, const std::string& peer) {
  state.SetLabel("ours in-process, " + peer + " net of its process start");
}

// The peer's net seconds printed beside `our_seconds` as <peer>_ms and x_<peer> (ours over
// the peer's); nothing when the peer could not be timed.
template <class State>
void peer_beside(State& state, const std::string& peer, std::optional<double> peer_seconds,
                 double our_seconds) {
  if (!peer_seconds || *peer_seconds <= 0) return;
  state.counters[peer + "_ms"] = *peer_seconds * 1000.0;
  state.counters["x_" + peer] = our_seconds / *peer_seconds;
  label_net_peer(state, peer);
}

// `qpdf --show-npages` on `file` less on `one_page` (the same kind of file with one page): its
// processor time for the same work without start-up, printed beside `our_seconds` as qpdf_ms
// and x_qpdf (ours over qpdf's).
template <class State>
void qpdf_pages_beside(State& state, const std::string& file, const std::string& one_page,
                       double our_seconds) {
  const PeerFile whole("whole.pdf", file);
  const PeerFile one("one.pdf", one_page);
  peer_beside(state, "qpdf",
              net_seconds("qpdf --show-npages " + whole.path(), "qpdf --show-npages " + one.path()),
              our_seconds);
}

// Runs `frame` twice (what the first frames make is kept for the later ones), then once an
// iteration, and reports as "slowest_frame_ms" the processor milliseconds of the slowest.
template <class State, class F>
void slowest_kept_frame(State& state, F&& frame) {
  frame();
  frame();
  double slowest = 0;
  for (auto _ : state) {
    const double t0 = thread_seconds();
    frame();
    slowest = std::max(slowest, thread_seconds() - t0);
  }
  state.counters["slowest_frame_ms"] = slowest * 1e3;
}

}  // namespace folium_bench
