#pragma once
// How the JPEG codec's failures come back to the code that called it: the codec's own
// error handler would end the process, so a fatal error keeps its message and jumps back to
// the caller's setjmp, and warnings say nothing.

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace folium_engine::detail {

// The codec's error manager first, so that the codec's pointer to it reaches the rest.
struct JpegJump {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

inline void jpeg_jump_back(j_common_ptr cinfo) {
  auto* jump = reinterpret_cast<JpegJump*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, jump->message);
  std::longjmp(jump->jump, 1);
}

inline void jpeg_say_nothing(j_common_ptr, int) {}

// The error manager a codec object takes to report through `jump`.
inline jpeg_error_mgr* reporting_to(JpegJump& jump) {
  jpeg_error_mgr* mgr = jpeg_std_error(&jump.mgr);
  jump.mgr.error_exit = jpeg_jump_back;
  jump.mgr.emit_message = jpeg_say_nothing;
  return mgr;
}

}  // namespace folium_engine::detail
