// The window under a display (run it inside xvfb-run): how long until the window is
// mapped, and how much processor time an idle window takes.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "folium/testing/bench_tools.hpp"

namespace {

using Home = folium_testing::BenchHome;

// DISPLAY must be set, since a string cannot be built from a null pointer; both benchmarks check
// it first. The caller owns the returned process and ends it with close_window.
pid_t start_window(const Home& home) {
  std::vector<std::string> extra = {"DISPLAY=" + std::string(std::getenv("DISPLAY")),
                                    "FOLIUM_RENDERER=gl"};
  if (const char* x = std::getenv("XAUTHORITY")) extra.push_back(std::string("XAUTHORITY=") + x);
  return folium_testing::spawn_quiet(QUIRE_EXE, {}, home.env(extra));
}

void close_window(pid_t pid) {
  // kill with 0 would signal this process's own group, and with -1 every process it may signal.
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  ::waitpid(pid, nullptr, 0);
}

// The search goes by title, not by process, so a window still open from an earlier iteration would
// answer at once. That is why close_window waits for its process to end.
bool wait_mapped() {
  return folium_testing::run_command(
             "timeout 10 xdotool search --sync --onlyvisible --name '^Quire$' >/dev/null")
      .has_value();
}

// User plus system time of a process, in seconds.
double cpu_seconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The process name stands in parentheses and may itself hold spaces or parentheses, so fields
  // are counted from the last one.
  auto close = text.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(text.substr(close + 2));
  std::string skip;
  for (int i = 0; i < 11; ++i) fields >> skip;  // state .. cmajflt
  double utime = 0, stime = 0;
  fields >> utime >> stime;
  // Both values are in clock ticks: at 100 ticks a second, 250 give 2.5 s.
  return (utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

void BM_WindowMapped(benchmark::State& state) {
  if (std::getenv("DISPLAY") == nullptr) {
    state.SkipWithError("needs a display: run under xvfb-run");
    return;
  }
  for (auto _ : state) {
    Home home;
    pid_t pid = start_window(home);
    if (!wait_mapped()) state.SkipWithError("the window did not appear");
    state.PauseTiming();
    close_window(pid);
    state.ResumeTiming();
  }
}
// The window's work happens in another process, so wall time is what counts here.
BENCHMARK(BM_WindowMapped)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_IdleWindowCpu(benchmark::State& state) {
  if (std::getenv("DISPLAY") == nullptr) {
    state.SkipWithError("needs a display: run under xvfb-run");
    return;
  }
  double percent = 0;
  for (auto _ : state) {
    Home home;
    pid_t pid = start_window(home);
    if (!wait_mapped()) state.SkipWithError("the window did not appear");
    // Start-up work gets a second to settle before the first reading.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    double before = cpu_seconds(pid);
    std::this_thread::sleep_for(std::chrono::seconds(10));
    // Percent of one core: 0.5 s of processor time over the 10 s gives 5.
    percent = (cpu_seconds(pid) - before) / 10.0 * 100.0;
    close_window(pid);
  }
  state.counters["cpu_percent"] = percent;
}
BENCHMARK(BM_IdleWindowCpu)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
