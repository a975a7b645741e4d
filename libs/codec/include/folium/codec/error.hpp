#pragma once
// How a codec run fails: a small kind the caller maps into its own error, and the codec's
// own words (or ours, for a limit) as the diagnostic.

#include <string>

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

}  // namespace folium_codec
