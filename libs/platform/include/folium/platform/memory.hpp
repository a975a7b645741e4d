#pragma once
// The process's allocator policy. Pages are rendered and read with a few megabytes of
// working memory each; with the C library's default thresholds that memory goes back to the
// system after every page and is faulted in again for the next one, which cost more time
// than reading the page. Call once at start, before other threads run.

namespace folium_platform {

// Keeps freed working memory (up to 32 MiB per allocation arena) for the next page, and
// serves blocks below 16 MiB from the heap instead of fresh mappings.
void keep_working_memory() noexcept;

// Hands the free memory inside the heap back to the system, not only what lies at its top:
// what a closed document held is spread between blocks still in use. It walks the whole
// heap, so it runs off the UI thread, once after a document is closed.
void give_back_free_memory() noexcept;

}  // namespace folium_platform
