#pragma once
// Large byte buffers that are about to be filled. First touching fresh memory page by page
// costs more than filling it (a 100 MB copy spends most of its time in page faults), so
// buffers of 8 MiB or more ask the system for huge pages where it offers them.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace folium_filters {

// Hints huge pages for the untouched capacity of `out`; call right after reserving it.
void advise_large(std::vector<std::uint8_t>& out) noexcept;
// The same for `bytes` bytes of untouched memory at `data`.
void advise_large(void* data, std::size_t bytes) noexcept;

}  // namespace folium_filters
