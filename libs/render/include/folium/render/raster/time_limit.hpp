#pragma once
// The time limit of render jobs: its default, its messages and the process-wide bound on
// worker threads given up while still running.

#include <chrono>
#include <cstddef>
#include <string>

#include "folium/render/raster/request.hpp"

namespace folium_render::raster {

/// How long a job may render (or parse) before the pool gives it up.
inline constexpr std::chrono::nanoseconds DEFAULT_TIME_LIMIT = std::chrono::seconds(20);

/// How long a pool's worker waits for work before it ends; the pool starts it again when
/// work comes. Long enough that reading and scrolling keep their workers, short enough that a
/// tab left in the background soon gives back what its workers held.
inline constexpr std::chrono::nanoseconds DEFAULT_IDLE_END = std::chrono::seconds(3);

/// Timed-out worker threads that may still be running in the whole process before pools stop
/// starting replacements: every edit makes a new pool, so stuck threads would otherwise pile up.
inline constexpr std::size_t MAX_STUCK_WORKERS = 16;

/// The message for a job given up on a document its worker parsed itself.
[[nodiscard]] std::string time_out_message(RequestKind kind, std::size_t page,
                                           std::chrono::nanoseconds limit);

/// The answer to every remaining request once every worker has been given up.
inline constexpr const char* EXHAUSTED_MESSAGE =
    "all render workers exceeded their time limits; close and reopen the document to try again";

}  // namespace folium_render::raster
