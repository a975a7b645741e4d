#pragma once
// Thread names as log records show them. Linux keeps at most 15 bytes of a thread's
// name, so every role name is cut to its first 15 bytes (at a UTF-8 boundary) in the
// same way everywhere, and the cut name is the one records show.

#include <optional>
#include <string>
#include <string_view>

namespace folium_platform {

// Names the calling thread (for the system and for `thread_name`).
void set_thread_name(std::string_view name);
// The name given through `set_thread_name` on this thread, if any.
std::optional<std::string> thread_name();
// True on the process's main thread.
bool is_main_thread();
// The name cut to what the system keeps.
std::string short_thread_name(std::string_view name);

}  // namespace folium_platform
