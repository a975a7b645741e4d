#pragma once
// What every codec shares: how a run fails, a small kind the caller maps into its own error
// with the codec's own words (or ours, for a limit) as the diagnostic; and the caller's
// limits on what a decoder may make.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace folium_codec {

enum class CodecErrorKind {
  TooLarge,    // the header claims more than the caller's limits allow; nothing was decoded
  CodecLimit,  // the codec stopped at one of the limits it was given (chunk memory, side)
  Truncated,   // the data ends before the picture does
  Corrupt,     // the codec refused the data
  NoMemory,    // memory for the samples or the output could not be had
  NotStarted,  // the codec's own state could not be made
  Layout,      // the samples are not of the shape asked for, or the input is too short
  NoPicture,   // the file holds no picture at all
};

struct CodecError {
  CodecErrorKind kind = CodecErrorKind::Corrupt;
  std::string message;
};

// Each caller holds its own figures, applied to the header before any sample memory is
// taken. A zero side leaves the format's own.
struct Limits {
  std::uint32_t max_side = 0;
  std::uint64_t max_pixels = std::numeric_limits<std::uint64_t>::max();
  // The decoded samples, in bytes.
  std::uint64_t max_bytes = std::numeric_limits<std::uint64_t>::max();
};

}  // namespace folium_codec
