#pragma once
// Outside tools run by the benchmarks, beside our own code on the same input. Header-only and
// free of GoogleTest. Commands go through the shell: every part of them is the benchmark's own.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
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

}  // namespace folium_testing
