#pragma once
// The few things every developer probe does: a failure said on standard error, a file read
// whole, and an output file written through a temporary file beside it, so that a run that
// fails halfway leaves the target as it was (a test never reads half of one).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "folium/cos/bytes.hpp"

namespace folium_probe {

// Writes `message` and a line end to standard error; gives the exit status of a failure, 1.
int fail(std::string_view message);

// The bytes of the file at `path`; nothing when it cannot be opened or read.
std::optional<std::vector<std::uint8_t>> read_bytes(const std::string& path);
// The same bytes as a buffer, for a session to open.
std::optional<folium_cos::bytes::Buffer> read_buffer(const std::string& path);

// Writes `bytes` to `path` through a temporary file renamed over it; 0, or the exit status
// of `fail` with "cannot write PATH: why".
int write_out(const std::string& path, std::span<const std::uint8_t> bytes);
int write_out(const std::string& path, std::string_view bytes);

// The words of a command line after the program's name, the command's name first.
using Words = std::vector<std::string>;

// One command of a probe: its name, how many words it takes after its name (at least, at
// most) and what runs it, given all the words, its name first.
struct Command {
  std::string_view name;
  std::size_t least = 0;
  std::size_t most = 0;
  std::function<int(const Words&)> run;
};
inline constexpr std::size_t kAnyCount = std::numeric_limits<std::size_t>::max();

// Runs the first of `commands` whose name and count of words fit the command line, and
// gives its exit status; `fail` with `usage` when none fits.
int run_command(int argc, char** argv, std::span<const Command> commands, std::string_view usage);

}  // namespace folium_probe
