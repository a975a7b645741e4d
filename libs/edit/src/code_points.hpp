#pragma once
// Text of the ordering functions as code points and back. Page text comes from files, so a
// byte sequence that is not UTF-8 is read as one U+FFFD per maximal bad subpart (the
// practice Unicode recommends), never guessed at or skipped.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace folium_edit::code_points {

// The code points of the text; `valid` tells whether every byte was well-formed UTF-8.
struct Decoded {
  std::u32string chars;
  bool valid = true;
};

Decoded decode(std::string_view text);
void append(std::string& out, char32_t c);
std::string encode(std::u32string_view chars);

// Work done by the ordering functions' loops on this thread: every step of every scan adds
// one, so a test can bound the work by the text's length instead of by a clock.
inline thread_local std::uint64_t step_count = 0;
inline std::uint64_t& steps() { return step_count; }
inline void step() { ++step_count; }

}  // namespace folium_edit::code_points
