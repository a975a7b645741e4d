#pragma once
// Outside tools run by the benchmarks, beside our own code on the same input. Header-only and
// free of GoogleTest. Commands go through the shell: every part of them is the benchmark's own.

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>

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

}  // namespace folium_testing
