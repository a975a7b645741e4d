// Whole-process start-up times of the program: a start that only prints its version,
// and a start that hands a path to a running instance and exits.

#include <signal.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "folium/testing/bench_tools.hpp"

namespace {

namespace fs = std::filesystem;

using Home = folium_testing::BenchHome;
using folium_testing::wait_exit;

pid_t spawn(std::vector<std::string> args, std::vector<std::string> env) {
  return folium_testing::spawn_quiet(QUIRE_EXE, std::move(args), std::move(env));
}

void BM_VersionStart(benchmark::State& state) {
  Home home;
  auto env = home.env();
  for (auto _ : state) {
    // The time runs from the spawn to the exit of the process; an exit code other than 0 marks the
    // run as failed.
    if (wait_exit(spawn({"--version"}, env)) != 0) state.SkipWithError("quire --version failed");
  }
}
BENCHMARK(BM_VersionStart)->Unit(benchmark::kMillisecond);

void BM_HandOverStart(benchmark::State& state) {
  Home home;
  // The instance that takes the paths. The starts below use the same home, which is how they meet
  // its socket.
  pid_t server =
      spawn({}, home.env({"FOLIUM_TEST_HOLD_MS=60000", "FOLIUM_TEST_SHELL=placeholder"}));
  const fs::path socket = home.root / "run" / "Folium" / "instance.sock";
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Looks every 5 ms and goes on after ten seconds even without the socket.
  while (!fs::exists(socket) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // A Unix socket's file exists from bind on, before the listen that lets others connect; the
  // pause leaves time for that.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  auto env = home.env();
  for (auto _ : state) {
    if (wait_exit(spawn({"/tmp/bench.pdf"}, env)) != 0)
      state.SkipWithError("the hand-over start failed");
  }
  ::kill(server, SIGKILL);
  // Collects the killed process, so no zombie is left.
  wait_exit(server);
}
// With a fixed count the harness need not call the function again to find one, which would start a
// new server each time.
BENCHMARK(BM_HandOverStart)->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace

BENCHMARK_MAIN();
