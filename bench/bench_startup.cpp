// Whole-process start-up times of the program: a start that only prints its version,
// and a start that hands a path to a running instance and exits.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A private home for the runs, so that nothing touches the user's own folders.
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
  std::vector<std::string> env(const std::vector<std::string>& extra = {}) const {
    std::vector<std::string> e = {"PATH=/usr/bin:/bin",
                                  "HOME=" + (root / "home").string(),
                                  "XDG_CONFIG_HOME=" + (root / "config").string(),
                                  "XDG_DATA_HOME=" + (root / "data").string(),
                                  "XDG_RUNTIME_DIR=" + (root / "run").string(),
                                  "LOCALAPPDATA=" + (root / "local").string()};
    e.insert(e.end(), extra.begin(), extra.end());
    return e;
  }
};

pid_t spawn(std::vector<std::string> args, std::vector<std::string> env) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (int fd : {0, 1, 2}) posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd ? O_WRONLY : O_RDONLY, 0);
  args.insert(args.begin(), QUIRE_EXE);
  std::vector<char*> ap, ep;
  for (auto& s : args) ap.push_back(s.data());
  ap.push_back(nullptr);
  for (auto& s : env) ep.push_back(s.data());
  ep.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, ap[0], &actions, nullptr, ap.data(), ep.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

int wait_exit(pid_t pid) {
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void BM_VersionStart(benchmark::State& state) {
  Home home;
  auto env = home.env();
  for (auto _ : state) {
    if (wait_exit(spawn({"--version"}, env)) != 0) state.SkipWithError("quire --version failed");
  }
}
BENCHMARK(BM_VersionStart)->Unit(benchmark::kMillisecond);

void BM_HandOverStart(benchmark::State& state) {
  Home home;
  pid_t server = spawn({}, home.env({"FOLIUM_TEST_HOLD_MS=60000", "FOLIUM_TEST_SHELL=placeholder"}));
  const fs::path socket = home.root / "run" / "Folium" / "instance.sock";
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!fs::exists(socket) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  auto env = home.env();
  for (auto _ : state) {
    if (wait_exit(spawn({"/tmp/bench.pdf"}, env)) != 0) state.SkipWithError("the hand-over start failed");
  }
  ::kill(server, SIGKILL);
  wait_exit(server);
}
BENCHMARK(BM_HandOverStart)->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace

BENCHMARK_MAIN();
