// The window under a display (run it inside xvfb-run): how long until the window is
// mapped, and how much processor time an idle window takes.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "folium/testing/bench_tools.hpp"

namespace {

namespace fs = std::filesystem;

struct Home {
  fs::path root;
  Home() {
    char tmpl[] = "/tmp/quire-bench-XXXXXX";
    root = ::mkdtemp(tmpl);
    for (const char* d : {"home", "config", "data", "local", "run"}) fs::create_directories(root / d);
    fs::permissions(root / "run", fs::perms::owner_all);
  }
  ~Home() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
};

pid_t start_window(const Home& home) {
  std::vector<std::string> env = {"PATH=/usr/bin:/bin",
                                  "HOME=" + (home.root / "home").string(),
                                  "XDG_CONFIG_HOME=" + (home.root / "config").string(),
                                  "XDG_DATA_HOME=" + (home.root / "data").string(),
                                  "XDG_RUNTIME_DIR=" + (home.root / "run").string(),
                                  "LOCALAPPDATA=" + (home.root / "local").string(),
                                  "DISPLAY=" + std::string(std::getenv("DISPLAY")),
                                  "FOLIUM_RENDERER=gl"};
  if (const char* x = std::getenv("XAUTHORITY")) env.push_back(std::string("XAUTHORITY=") + x);
  std::vector<std::string> args = {QUIRE_EXE};
  std::vector<char*> ap, ep;
  for (auto& s : args) ap.push_back(s.data());
  ap.push_back(nullptr);
  for (auto& s : env) ep.push_back(s.data());
  ep.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (int fd : {0, 1, 2}) posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd ? O_WRONLY : O_RDONLY, 0);
  pid_t pid = -1;
  if (posix_spawn(&pid, ap[0], &actions, nullptr, ap.data(), ep.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

void close_window(pid_t pid) {
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  ::waitpid(pid, nullptr, 0);
}

bool wait_mapped() {
  return folium_testing::run_command("timeout 10 xdotool search --sync --onlyvisible --name '^Quire$' >/dev/null")
      .has_value();
}

// User plus system time of a process, in seconds.
double cpu_seconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto close = text.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(text.substr(close + 2));
  std::string skip;
  for (int i = 0; i < 11; ++i) fields >> skip;  // state .. cmajflt
  double utime = 0, stime = 0;
  fields >> utime >> stime;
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
    std::this_thread::sleep_for(std::chrono::seconds(1));
    double before = cpu_seconds(pid);
    std::this_thread::sleep_for(std::chrono::seconds(10));
    percent = (cpu_seconds(pid) - before) / 10.0 * 100.0;
    close_window(pid);
  }
  state.counters["cpu_percent"] = percent;
}
BENCHMARK(BM_IdleWindowCpu)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
