#pragma once
// How much of a document a change can have touched, and so what its refresh recomputes.

#include <cstdint>

namespace folium_engine {

enum class Scope : std::uint8_t { Full = 0, Info = 1, Comments = 2, Fields = 3, Content = 4 };

// Which marker scans a content refresh runs, decided by the edit that caused it.
enum class Rescan : std::uint8_t { MarksAndAdded, Marks, Added, Neither };

}  // namespace folium_engine
