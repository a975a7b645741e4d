#pragma once
// The process's allocator policy. Pages are rendered and read with a few megabytes of
// working memory each; with the C library's default thresholds that memory goes back to the
// system after every page and is faulted in again for the next one, which cost more time
// than reading the page. Call once at start, before other threads run.

namespace folium_platform {

// Keeps freed working memory (up to 32 MiB per allocation arena) for the next page, and
// serves blocks below 16 MiB from the heap instead of fresh mappings.
void keep_working_memory() noexcept;

}  // namespace folium_platform
