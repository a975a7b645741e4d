#pragma once
// How many processors the process may run on. The machine's count is the wrong measure for
// sizing worker pools when the process is confined to a few of them (a CPU set, taskset, a
// container's limit): workers beyond the processors it may use only wait their turn, each
// with its own stack and allocation arena.

namespace folium_platform {

// The processors of the calling thread's affinity mask (which threads started later inherit),
// at least 1; the machine's online count when the mask cannot be read; 0 when neither is known.
unsigned usable_processors() noexcept;

}  // namespace folium_platform
