#pragma once
// Outside tools run by the benchmarks, beside our own code on the same input, and the
// program itself started as a process. Header-only and free of GoogleTest. Commands go
// through the shell: every part of them is the benchmark's own.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "folium/testing/spawn_args.hpp"

namespace folium_testing {

// What a command wrote to its standard output, and its wall time in seconds.
struct CommandRun {
  std::string out;
  double seconds = 0;
};

// Runs `command`; nothing when it could not start or did not exit with 0.
inline std::optional<CommandRun> run_command(const std::string& command) {
  const auto start = std::chrono::steady_clock::now();
  std::FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return std::nullopt;
  CommandRun run;
  char buffer[4096];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) run.out.append(buffer, n);
  if (pclose(p) != 0) return std::nullopt;
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return run;
}

// A folder of its own under /tmp holding `name` with `bytes`; the file's path, empty when it
// could not be written.
inline std::string temp_file(const std::string& name, std::string_view bytes) {
  char dir[] = "/tmp/folium-bench-XXXXXX";
  if (mkdtemp(dir) == nullptr) return {};
  const std::string path = std::string(dir) + "/" + name;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return {};
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return (std::fclose(f) == 0 && written) ? path : std::string();
}

// A private home for runs of the program, so that nothing touches the user's own folders;
// removed with everything in it at the end.
struct BenchHome {
  std::filesystem::path root;
  BenchHome() {
    char tmpl[] = "/tmp/quire-bench-XXXXXX";
    root = ::mkdtemp(tmpl);
    for (const char* d : {"home", "config", "data", "local", "run"})
      std::filesystem::create_directories(root / d);
    std::filesystem::permissions(root / "run", std::filesystem::perms::owner_all);
  }
  ~BenchHome() {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  BenchHome(const BenchHome&) = delete;
  BenchHome& operator=(const BenchHome&) = delete;

  // The environment pointing every per-user folder into this home, then `extra`.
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

// Starts `exe` with `args` and exactly `env`, its standard streams on /dev/null; the pid,
// or -1.
inline pid_t spawn_quiet(const std::string& exe, std::vector<std::string> args,
                         std::vector<std::string> env) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (int fd : {0, 1, 2})
    posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd ? O_WRONLY : O_RDONLY, 0);
  args.insert(args.begin(), exe);
  std::vector<char*> ap = null_terminated(args);
  std::vector<char*> ep = null_terminated(env);
  pid_t pid = -1;
  if (posix_spawn(&pid, ap[0], &actions, nullptr, ap.data(), ep.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Waits for `pid` to end; its exit status, or -1 when it did not exit normally.
inline int wait_exit(pid_t pid) {
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace folium_testing
