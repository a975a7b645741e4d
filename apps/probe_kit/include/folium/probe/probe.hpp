#pragma once
// The few things every developer probe does: a failure said on standard error, a file read
// whole, and an output file written through a temporary file beside it, so that a run that
// fails halfway leaves the target as it was (a test never reads half of one).

#include <cstdint>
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

}  // namespace folium_probe
